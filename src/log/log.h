#pragma once

#include <QString>
#include <source_location>

// Lines counted in the current log file; -1 until the first dlog sets the log up.
// Written under the log's lock by whichever thread calls dlog.
extern long long llines;

// The log switches over once llines exceeds this.
inline constexpr long long lmax = 1000;

// Current log file, set on first use; empty when no temporary directory is known.
// Written under the log's lock by whichever thread calls dlog.
extern QString lfname1;

// Previous log file, set on first use alongside lfname1.
// Written under the log's lock by whichever thread calls dlog.
extern QString lfname2;

// Appends one time-stamped line carrying the caller's source line to the log; never fails outward.
void dlog(const QString& message, std::source_location where = std::source_location::current());

// Renders the one log line dlog writes for a message from a given source line, without line end.
QString format_log_line(const QString& message, unsigned line);
