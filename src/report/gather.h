#pragma once

#include <QString>

#include "report/outcome.h"

// Fills tpath with the report of revision rev of the repository at url (prev is rev - 1), ending
// with the notice; returns what went wrong beyond the client failures the log records.
run_outcome gather_revision(const QString& url, long long rev, long long prev,
                            const QString& tpath);
