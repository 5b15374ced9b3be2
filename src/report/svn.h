#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

#include "report/outcome.h"

// True when svn reads standard input from the user's terminal; false gives it none, so a prompt
// fails at once. Written by the main thread before any run starts.
extern std::atomic<bool> client_stdin_forwarded;

// Runs svn with cmd ("svn" first), no shell, and returns its standard output, or nullopt when it
// exited with a failure (logged) or could not be started (recorded in outcome); stderr gets its
// errors.
std::optional<QByteArray> run(const QStringList& cmd, run_outcome& outcome,
                              QByteArray* stderr_bytes = nullptr);

// Renders bytes as an escaped byte literal such as b'E170000: x\n' for the log.
QString render_byte_literal(const QByteArray& bytes);

// The URL of one repository path at one revision: location without trailing "/", the path
// percent-encoded as UTF-8, then "@" and the revision, so later renames and odd names cannot
// mislead svn.
QString file_location(const QString& repo_url, const QString& path, long long rev);

// True when every component of a repository path stays below the folder it is placed in.
bool is_safe_repository_path(const QString& path);

// The paths that revision rev modified, added or replaced, in log order; empty (and recorded in
// outcome) when the change list could not be read.
QStringList get_changed_files(const QString& url, long long rev, run_outcome& outcome);

// Writes path as it was at rev below out_root, or nothing when svn cannot give it.
void export_file(const QString& repo_url, const QString& path, long long rev,
                 const QString& out_root, run_outcome& outcome);

// Saves the verbose log of rev (a revision or a range) as out_dir/out_fname unless it is empty.
void save_commit_log(const QString& url, const QString& rev, const QString& out_dir,
                     const QString& out_fname, run_outcome& outcome);

// Saves the patch of revision rev as out_dir/diff.patch unless it is empty.
void save_patch(const QString& url, long long rev, const QString& out_dir, run_outcome& outcome);
