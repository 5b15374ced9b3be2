#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program (svn, svnadmin, the tool) to the end; returns its exit code, or -1 if it could not
// run.
int run_program(const QString& program, const QStringList& args, const QString& cwd = QString(),
                QByteArray* out = nullptr, QByteArray* err = nullptr,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                const QString& stdin_file = QString());

// Reads a whole file; an empty array for a missing one.
QByteArray read_file(const QString& path);

// Writes a whole file, creating its parent folders.
void write_file(const QString& path, const QByteArray& bytes);

// Every file below root as a path relative to root with "/" separators, sorted.
QStringList list_files(const QString& root);

// Lines of the log file at path, without time stamps and line numbers ("-, output, x").
QStringList log_messages(const QString& path);

// Points the diagnostic log at folder and makes the next dlog set it up afresh.
void point_log_at(const QString& folder);

// A real repository whose revisions cover what the report must handle:
//   r1 creates /trunk with every file below; r2 is the revision under review
//   (modified, added, emptied, filled, replaced, deleted and a new folder);
//   r3 only deletes files, among them two that r2 changed.
struct sample_repository {
    QString url;                // file:// URL of the repository root
    QStringList changed_in_r2;  // the M/A/R paths of r2, in the order svn lists them
    QStringList older_side;     // r2 paths that exist as files at r1
    QStringList newer_side;     // r2 paths that exist as files at r2
};

// Builds the sample repository below folder; false (with a warning) if svn is missing or failed.
bool build_sample_repository(const QString& folder, sample_repository& repo);

// Builds a repository with one file committed in r1 and changed in r2 (and more commits
// up to head), returning its URL; empty on failure.
QString build_small_repository(const QString& folder, int head = 2);

// Writes an executable fake svn into folder; it records its arguments and answers from files there.
void write_fake_svn(const QString& folder);
