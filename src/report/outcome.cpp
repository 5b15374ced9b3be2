/*
 * Turns each kind of failure in a run into a line for the user, appended to run_outcome::problems,
 * and logs most of them too. It also turns those problems into display text and an exit status.
 * printable_text is the shared filter that replaces control characters before any text reaches a
 * terminal.
 */
#include "report/outcome.h"

#include "identity.h"
#include "log/log.h"

using namespace Qt::StringLiterals;

void note_client_missing(run_outcome& outcome, const QString& cause) {
    // Only the first cause is logged and recorded; every later svn call would fail the same way
    // and repeat it.
    if (outcome.client_missing)
        return;
    outcome.client_missing = true;
    dlog(u"e, cannot start svn, "_s + cause);
    outcome.problems << u"svn could not be started (%1); install the Subversion command-line "
                        u"client and put it on the search path"_s.arg(cause);
}

void note_unreadable_change_list(run_outcome& outcome, long long rev, const QByteArray& error) {
    // Only svn's first error line is kept, trimmed. An empty one means svn gave no usable message,
    // for example when its output was not a log document.
    const QString first_line = QString::fromLocal8Bit(error).section(u'\n', 0, 0).trimmed();
    QString text = u"the changed files of revision %1 could not be read"_s.arg(rev);
    text +=
        first_line.isEmpty() ? u"; svn did not answer with a log document"_s : u": "_s + first_line;
    outcome.problems << text;
}

void note_folder_failure(run_outcome& outcome, const QString& folder, const QString& reason) {
    dlog(u"e, cannot create folder, "_s + folder + u", "_s + reason);
    outcome.problems << u"could not create the folder %1: %2"_s.arg(folder, reason);
}

void note_write_failure(run_outcome& outcome, const QString& path, const QString& reason) {
    dlog(u"e, cannot write, "_s + path + u", "_s + reason);
    outcome.problems << u"could not write %1: %2"_s.arg(path, reason);
}

QString location_refusal(const QString& url) {
    // svn would read such a location as an option, and some of its options run other programs.
    if (url.startsWith(u'-'))
        return u"the repository location must not begin with \"-\": "_s + url;
    return {};
}

QString printable_text(QString text) {
    // Paths come from the server; a control character among them could steer the terminal.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

int exit_status(const run_outcome& outcome) {
    return outcome.problems.isEmpty() ? 0 : 1;
}

QString outcome_text(const run_outcome& outcome) {
    QStringList lines;
    for (const QString& problem : outcome.problems)
        lines << toolname + u": "_s + printable_text(problem);
    return lines.join(u'\n');
}
