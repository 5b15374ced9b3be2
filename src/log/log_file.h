#pragma once

#include <QByteArray>
#include <QString>

// How reading the current log file went.
enum class log_read { ok, absent, failed };

// Reads the whole log file at path into bytes, refusing anything but a plain file.
log_read read_log_file(const QString& path, QByteArray& bytes);

// Appends bytes to the log file at path, creating it private to the user; true only if all were
// written.
bool append_log_file(const QString& path, const QByteArray& bytes);
