#include "report/gather.h"

#include "log/log.h"
#include "report/files.h"
#include "report/svn.h"

using namespace Qt::StringLiterals;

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

    // Each query notes a missing client in outcome; once it is missing, none of the rest can run.
    save_commit_log(url, QString::number(rev), tpath, u"message.txt"_s, outcome);
    save_commit_log(url, u"1:"_s + QString::number(rev), tpath, u"history.log"_s, outcome);
    save_patch(url, rev, tpath, outcome);
    if (outcome.client_missing)
        return outcome;

    const QStringList files = get_changed_files(url, rev, outcome);
    dlog(u"-, changed files, "_s + QString::number(files.size()));
    for (const QString& path : files) {
        dlog(u"-, export, "_s + path);
        export_file(url, path, prev, base_dir, outcome);
        export_file(url, path, rev, after_dir, outcome);
        if (outcome.client_missing)
            break;
    }
    return outcome;
}
