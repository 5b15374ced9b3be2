#pragma once

#include <QDateTime>
#include <QString>

#include "report/outcome.h"

// The notice's 50 lines for a run, without line endings, stamped with the given time.
QStringList notice_lines(const QString& url, long long rev, const QDateTime& stamp);

// Writes README.txt into tpath (always adding a separator) stamped now; a failure lands in outcome.
void write_notice(const QString& tpath, const QString& url, long long rev, run_outcome& outcome);
