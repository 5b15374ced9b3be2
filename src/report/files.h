#pragma once

#include <QByteArray>
#include <QString>

// Joins folder and name with the platform separator, unless folder already ends with a separator.
QString join_path(const QString& folder, const QString& name);

// Creates folder with every missing parent (an existing folder is fine); on failure sets error.
bool make_folder(const QString& folder, QString& error);

// Writes bytes to path whole or not at all, replacing an existing file only once the new one is
// complete; on failure sets error and leaves any earlier file as it was.
bool write_file_whole(const QString& path, const QByteArray& bytes, QString& error);
