#pragma once

#include <QString>

// The tool's name, as it appears in titles, file names and the notice.
inline const QString toolname = QStringLiteral("tolvenar");

// The tool's version, as the notice shows it.
inline const QString version = QStringLiteral("1.00");

// The platform's line ending for the text files the tool writes.
#ifdef Q_OS_WIN
inline constexpr char line_end[] = "\r\n";
#else
inline constexpr char line_end[] = "\n";
#endif
