#include "log/log.h"

#include <QDateTime>
#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <filesystem>
#include <mutex>

#include "fs_path.h"
#include "identity.h"
#include "log/log_file.h"

using namespace Qt::StringLiterals;

long long llines = -1;  // written by the thread calling dlog, under log_mutex
QString lfname1;        // written by the thread calling dlog, under log_mutex
QString lfname2;        // written by the thread calling dlog, under log_mutex

namespace {

std::mutex log_mutex;  // serialises every dlog call

long long count_lines(const QString& text) {
    long long n = text.count(QLatin1Char('\n'));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        ++n;
    return n;
}

void set_up_log() {
    llines = 0;
    lfname1.clear();
    lfname2.clear();
    // An empty temp path means Qt could not find the directory; logging into
    // the current or root folder instead would scatter files where they do not belong.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return;
    const QDir dir(temp);
    lfname1 = dir.filePath(toolname + u".log"_s);
    lfname2 = dir.filePath(toolname + u"_old.log"_s);

    QByteArray bytes;
    switch (read_log_file(lfname1, bytes)) {
        case log_read::absent:
            return;
        case log_read::failed:
            llines = lmax + 1;
            return;
        case log_read::ok:
            break;
    }
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    llines = decoder.hasError() ? lmax + 1 : count_lines(text);
}

}  // namespace

QString format_log_line(const QString& message, unsigned line) {
    return QDateTime::currentDateTime().toString(u"yy/MM/dd HH:mm:ss") + u", "_s +
           QString::number(line).rightJustified(4, QLatin1Char('0')) + u", "_s + message;
}

void dlog(const QString& message, std::source_location where) {
    const std::lock_guard lock(log_mutex);
    if (llines < 0)
        set_up_log();
    if (lfname1.isEmpty())
        return;

    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(format_log_line(message, where.line()));
    if (encoder.hasError())
        return;
    bytes += line_end;
    if (!append_log_file(lfname1, bytes))
        return;

    if (++llines > lmax) {
        // A replacing rename keeps exactly one earlier generation on every platform;
        // a failure only means the current file grows on.
        std::error_code ignored;
        std::filesystem::rename(to_fs_path(lfname1), to_fs_path(lfname2), ignored);
        llines = 0;
    }
}
