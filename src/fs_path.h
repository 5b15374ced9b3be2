#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

// Converts a Qt path to a standard-library path without losing characters on any platform.
inline std::filesystem::path to_fs_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
