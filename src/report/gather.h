#pragma once

#include <QString>
#include <functional>

#include "report/outcome.h"

// Told each step of a run as it starts ("patch", "export 3/12 /trunk/a.c", ...).
using progress_fn = std::function<void(const QString& step)>;

// Fills tpath with the report of revision rev of the repository at url (prev is rev - 1), ending
// with the notice, telling progress each step; returns what went wrong beyond the client failures
// the log records.
run_outcome gather_revision(const QString& url, long long rev, long long prev, const QString& tpath,
                            const progress_fn& progress = {});
