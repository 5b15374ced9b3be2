#include "report/client_process.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <cstring>

namespace {

// Asks the C library what character set the inherited environment selects, the way svn will.
bool environment_is_utf8() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return false;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    const bool utf8 =
        codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    freelocale(loc);
    return utf8;
}

}  // namespace

QProcessEnvironment client_environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt hands svn UTF-8 arguments; under a non-UTF-8 locale svn rejects non-ASCII names
    // (E000022) and strips accents from the names in its text output.
    if (!environment_is_utf8()) {
        env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
        if (!env.value(QStringLiteral("LC_ALL")).isEmpty())
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }
    return env;
}

void prepare_client_process(QProcess&) {}
