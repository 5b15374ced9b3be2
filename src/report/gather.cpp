/*
 * Drives one report run. It creates the before and after folders under tpath, then asks svn for
 * the commit message, the history, the patch and the two versions of each changed file, and writes
 * the notice last. A single run_outcome is passed through every call and collects the problems.
 * Once it marks svn as missing, the remaining queries stop.
 */
#include "report/gather.h"

#include "log/log.h"
#include "report/files.h"
#include "report/notice.h"
#include "report/svn.h"

using namespace Qt::StringLiterals;

namespace {

// An empty progress_fn is allowed and simply means that nothing is reported.
void report_step(const progress_fn& progress, const QString& step) {
    if (progress)
        progress(step);
}

// Asks svn for everything the report holds; stops early once svn cannot be started.
void query_revision(const QString& url, long long rev, long long prev, const QString& tpath,
                    const QString& base_dir, const QString& after_dir, run_outcome& outcome,
                    const progress_fn& progress) {
    report_step(progress, u"log of revision "_s + QString::number(rev));
    save_commit_log(url, QString::number(rev), tpath, u"message.txt"_s, outcome);
    report_step(progress, u"history up to revision "_s + QString::number(rev));
    save_commit_log(url, u"1:"_s + QString::number(rev), tpath, u"history.log"_s, outcome);
    report_step(progress, u"patch"_s);
    save_patch(url, rev, tpath, outcome);
    // Checked after the three whole-revision queries, so a missing client costs no change-list
    // request; calls after the flag is set return at once anyway.
    if (outcome.client_missing)
        return;

    report_step(progress, u"changed files"_s);
    const QStringList files = get_changed_files(url, rev, outcome);
    dlog(u"-, changed files, "_s + QString::number(files.size()));
    for (qsizetype k = 0; k < files.size(); ++k) {
        const QString& path = files[k];
        // Steps count from 1; for example, the third of twelve files reads "export 3/12
        // /trunk/a.c".
        report_step(progress, u"export %1/%2 "_s.arg(k + 1).arg(files.size()) + path);
        dlog(u"-, export, "_s + path);
        // The prev version goes to base_dir and the rev version to after_dir, so the two folders
        // hold each file before and after the commit.
        export_file(url, path, prev, base_dir, outcome);
        export_file(url, path, rev, after_dir, outcome);
        if (outcome.client_missing)
            return;
    }
}

}  // namespace

run_outcome gather_revision(const QString& url, long long rev, long long prev, const QString& tpath,
                            const progress_fn& progress) {
    run_outcome outcome;
    // For rev 42 the folders are rev.41 and rev.42.
    const QString base_dir = join_path(tpath, u"rev."_s + QString::number(prev));
    const QString after_dir = join_path(tpath, u"rev."_s + QString::number(rev));
    for (const QString& dir : {base_dir, after_dir}) {
        QString error;
        // A folder failure is only recorded; the run goes on so the other outputs and the notice
        // can still be written.
        if (!make_folder(dir, error))
            note_folder_failure(outcome, dir, error);
    }
    dlog(u"-, output, "_s + tpath);

    query_revision(url, rev, prev, tpath, base_dir, after_dir, outcome, progress);
    report_step(progress, u"notice"_s);
    // The notice is written whatever the queries gave, so every folder says what it is.
    write_notice(tpath, url, rev, outcome);
    return outcome;
}
