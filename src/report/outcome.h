#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What went wrong in one report run, beyond the client failures that only the log records.
struct run_outcome {
    bool client_missing = false;  // svn could not be started, so the run stopped asking it
    QStringList problems;         // one line for the user per failure, in the order they happened
};

// Records that svn could not be started, with the cause.
void note_client_missing(run_outcome& outcome, const QString& cause);

// Records that the change list of rev could not be read, naming svn's first error line if any.
void note_unreadable_change_list(run_outcome& outcome, long long rev, const QByteArray& error);

// Logs and records that a folder could not be created.
void note_folder_failure(run_outcome& outcome, const QString& folder, const QString& reason);

// Logs and records that a file could not be written.
void note_write_failure(run_outcome& outcome, const QString& path, const QString& reason);

// The reason a repository location is refused before svn sees it, or an empty text when it is fine.
QString location_refusal(const QString& url);

// The command line's exit status for a run: 0 when nothing went wrong, else 1.
int exit_status(const run_outcome& outcome);

// Text with every control character replaced by "?", safe to show on a terminal.
QString printable_text(QString text);

// All recorded problems as one printable text, a line each after the tool name, as both front
// ends show them.
QString outcome_text(const run_outcome& outcome);
