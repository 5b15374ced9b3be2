#pragma once

#include <QStringList>

// Exit status for a command line the parser rejected.
inline constexpr int usage_error_status = 2;

// Runs the command-line mode on the whole argument list (program name first) and returns the exit
// status: 0 done or silently rejected, 1 a run that met failures, 2 a usage error.
int run_command_line(const QStringList& arguments);
