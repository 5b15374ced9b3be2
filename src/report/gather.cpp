#include "report/gather.h"

#include "log/log.h"
#include "report/files.h"
#include "report/notice.h"
#include "report/svn.h"

using namespace Qt::StringLiterals;

namespace {

// Asks svn for everything the report holds; stops early once svn cannot be started.
void query_revision(const QString& url, long long rev, long long prev, const QString& tpath,
                    const QString& base_dir, const QString& after_dir, run_outcome& outcome) {
    save_commit_log(url, QString::number(rev), tpath, u"message.txt"_s, outcome);
    save_commit_log(url, u"1:"_s + QString::number(rev), tpath, u"history.log"_s, outcome);
    save_patch(url, rev, tpath, outcome);
    if (outcome.client_missing)
        return;

    const QStringList files = get_changed_files(url, rev, outcome);
    dlog(u"-, changed files, "_s + QString::number(files.size()));
    for (const QString& path : files) {
        dlog(u"-, export, "_s + path);
        export_file(url, path, prev, base_dir, outcome);
        export_file(url, path, rev, after_dir, outcome);
        if (outcome.client_missing)
            return;
    }
}

}  // namespace

run_outcome gather_revision(const QString& url, long long rev, long long prev,
                            const QString& tpath) {
    run_outcome outcome;
    const QString base_dir = join_path(tpath, u"rev."_s + QString::number(prev));
    const QString after_dir = join_path(tpath, u"rev."_s + QString::number(rev));
    for (const QString& dir : {base_dir, after_dir}) {
        QString error;
        if (!make_folder(dir, error))
            note_folder_failure(outcome, dir, error);
    }
    dlog(u"-, output, "_s + tpath);

    query_revision(url, rev, prev, tpath, base_dir, after_dir, outcome);
    // The notice is written whatever the queries gave, so every folder says what it is.
    write_notice(tpath, url, rev, outcome);
    return outcome;
}
