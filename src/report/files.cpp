#include "report/files.h"

#include <QDir>
#include <QSaveFile>
#include <system_error>

#include "fs_path.h"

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
    error = ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("a file of that name is in the way");
    return false;
}

bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error) {
    // QSaveFile writes beside the target and renames over it, but its commit() has been
    // seen to succeed after a short write, so every write is checked here as well.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        if (error.isEmpty() || file.error() == QFileDevice::NoError)
            error = QStringLiteral("not every byte could be written");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
