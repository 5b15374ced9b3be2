#include "report/files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <system_error>

#include "fs_path.h"

using namespace Qt::StringLiterals;

namespace {

bool ends_with_separator(const QString& path) {
#ifdef Q_OS_WIN
    return path.endsWith(u'/') || path.endsWith(u'\\');
#else
    return path.endsWith(u'/');
#endif
}

}  // namespace

QString join_path(const QString& folder, const QString& name) {
    if (ends_with_separator(folder))
        return folder + name;
    return folder + QDir::separator() + name;
}

bool make_folder(const QString& folder, QString& error) {
    std::error_code ec;
    const std::filesystem::path path = to_fs_path(folder);
    std::filesystem::create_directories(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec))
        return true;
    error = ec ? QString::fromLocal8Bit(ec.message()) : u"a file of that name is in the way"_s;
    return false;
}

bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error) {
    // Written beside the target and renamed over it, so a full disk never leaves a truncated
    // file that looks complete. Every write is checked: QSaveFile's commit() has been seen to
    // succeed after a short write, and its sync to disk per file made a 300-file report
    // a fifth slower than svn alone.
    QFile temp;
    for (int attempt = 0;; ++attempt) {
        temp.setFileName(path + u".tolvenar-"_s +
                         QString::number(QRandomGenerator::global()->generate(), 36));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (attempt == 8 || !temp.exists()) {
            error = temp.errorString();
            return false;
        }
    }
    bool written = temp.write(bytes) == bytes.size();
    // close() clears an earlier write error, so the reason is taken first.
    QString reason = temp.error() != QFileDevice::NoError ? temp.errorString() : QString();
    temp.close();
    if (temp.error() != QFileDevice::NoError) {
        written = false;
        reason = temp.errorString();
    }
    if (written) {
        std::error_code ec;
        std::filesystem::rename(to_fs_path(temp.fileName()), to_fs_path(path), ec);
        if (!ec)
            return true;
        reason = QString::fromLocal8Bit(ec.message());
    }
    error = reason.isEmpty() ? u"not every byte could be written"_s : reason;
    temp.remove();
    return false;
}
