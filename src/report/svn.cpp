/*
 * Runs the svn command-line client and turns its answers into report files. run is the single
 * gateway: it finds svn on the search path, starts it with the adjusted environment and waits
 * without a limit. It logs the standard error of a failed run and returns standard output only on
 * exit code 0. get_changed_files reads the verbose XML log for the changed paths, export_file
 * fetches one path at a revision into a folder, and save_commit_log and save_patch store text
 * output. Every call shares one run_outcome, and once its client_missing flag is set, all later
 * runs return at once.
 */
#include "report/svn.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include "log/log.h"
#include "report/client_process.h"
#include "report/files.h"

using namespace Qt::StringLiterals;

std::atomic<bool> client_stdin_forwarded{true};  // written by the main thread before runs start

namespace {

void save_output(const std::optional<QByteArray>& output, const QString& path,
                 run_outcome& outcome) {
    // Missing or empty output writes no file, so a failed or empty query leaves nothing in the
    // report.
    if (!output || output->isEmpty())
        return;
    QString error;
    if (!write_file_whole(path, *output, error))
        note_write_failure(outcome, path, error);
}

}  // namespace

std::optional<QByteArray> run(const QStringList& cmd, run_outcome& outcome,
                              QByteArray* stderr_bytes) {
    // An empty command, or a client already known to be missing, returns nullopt without starting
    // a process or adding a problem line.
    if (outcome.client_missing || cmd.isEmpty())
        return std::nullopt;
    // Resolving on the search path ourselves keeps the current folder out of the lookup
    // and tells a missing client apart from a failing one.
    const QString program = QStandardPaths::findExecutable(cmd.first());
    if (program.isEmpty()) {
        note_client_missing(outcome,
                            u"\""_s + cmd.first() + u"\" was not found on the search path"_s);
        return std::nullopt;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(cmd.mid(1));
    process.setProcessEnvironment(client_environment());
    // When the flag is true, svn shares the tool's own standard input; otherwise it reads the null
    // device, so any prompt meets end of file at once.
    if (client_stdin_forwarded)
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
    else
        process.setStandardInputFile(QProcess::nullDevice());
    // Platform settings are applied last, just before the start; on Windows this hides the console
    // window.
    prepare_client_process(process);
    process.start();
    // A process that cannot be launched counts as a missing client, which stops every later query.
    if (!process.waitForStarted(-1)) {
        note_client_missing(outcome, process.errorString());
        return std::nullopt;
    }
    // History queries on big repositories take long; no time-out.
    process.waitForFinished(-1);
    // Standard error is read only after the process ends, so both channels are buffered in memory
    // until then.
    QByteArray error = process.readAllStandardError();
    // A crash or any nonzero exit is a failure: standard error is logged as a byte literal and
    // handed to the caller when asked for, and standard output is dropped.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        dlog(u"e, "_s + render_byte_literal(error));
        if (stderr_bytes)
            *stderr_bytes = std::move(error);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString render_byte_literal(const QByteArray& bytes) {
    // Double quotes are chosen only when the bytes hold a single quote but no double quote, as in
    // it's, which becomes b"it's"; otherwise single quotes are used, and the chosen quote is
    // escaped inside.
    const char quote = bytes.contains('\'') && !bytes.contains('"') ? '"' : '\'';
    QString out;
    out.reserve(bytes.size() + 3);
    out += u'b';
    out += QLatin1Char(quote);
    static const char hex[] = "0123456789abcdef";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\\' || byte == static_cast<unsigned char>(quote)) {
            out += u'\\';
            out += QLatin1Char(ch);
        } else if (byte == '\t') {
            out += u"\\t"_s;
        } else if (byte == '\n') {
            out += u"\\n"_s;
        } else if (byte == '\r') {
            out += u"\\r"_s;
        } else if (byte < 0x20 || byte >= 0x7f) {
            out += u"\\x"_s;
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xf]);
        } else {
            out += QLatin1Char(ch);
        }
    }
    out += QLatin1Char(quote);
    return out;
}

QString file_location(const QString& repo_url, const QString& path, long long rev) {
    QString location = repo_url;
    while (location.endsWith(u'/'))
        location.chop(1);
    // Unreserved characters and "/" stay; "%" and "@" must not, or svn reads an escape or a peg.
    location += QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    return location + u'@' + QString::number(rev);
}

bool is_safe_repository_path(const QString& path) {
#ifdef Q_OS_WIN
    // A drive, a root name or a backslash would lead out of the folder on Windows.
    if (path.contains(u':') || path.contains(u'\\'))
        return false;
#endif
    // A path is refused when any slash-separated component is exactly "..", so a path from the
    // server cannot climb out of the export folder; "a..b" is still allowed.
    const QStringList components = path.split(u'/');
    return !components.contains(u".."_s);
}

QStringList get_changed_files(const QString& url, long long rev, run_outcome& outcome) {
    QByteArray error;
    const std::optional<QByteArray> output =
        run({u"svn"_s, u"log"_s, url, u"-r"_s, QString::number(rev), u"-v"_s, u"--xml"_s}, outcome,
            &error);
    if (!output) {
        // A missing client has already been recorded; otherwise the problem names svn's error
        // text.
        if (!outcome.client_missing)
            note_unreadable_change_list(outcome, rev, error);
        return {};
    }

    QStringList files;
    QXmlStreamReader xml(*output);
    bool root_seen = false;
    bool root_is_log = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first start element must be log; any other root ends parsing and is reported as
        // unreadable.
        if (!root_seen) {
            root_seen = true;
            root_is_log = xml.name() == u"log";
            if (!root_is_log)
                break;
            continue;
        }
        if (xml.name() != u"path")
            continue;
        // A copy: the attribute's view dies once the reader moves on to the text.
        const QString action = xml.attributes().value(u"action"_s).toString();
        // Gathers all text inside the element, including the text of any child elements.
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // Only modified, added and replaced paths are exported; paths with any other action, such
        // as deletions, are skipped.
        if (action == u"M" || action == u"A" || action == u"R")
            files << text;
    }
    // A malformed document or a wrong root discards the paths gathered so far and records a
    // problem with no svn text, which is worded as "svn did not answer with a log document".
    if (xml.hasError() || !root_is_log) {
        note_unreadable_change_list(outcome, rev, {});
        return {};
    }
    return files;
}

void export_file(const QString& repo_url, const QString& path, long long rev,
                 const QString& out_root, run_outcome& outcome) {
    // A refused path is only logged, not added to problems, so it does not change the exit status.
    if (!is_safe_repository_path(path)) {
        dlog(u"e, refused path, "_s + path);
        return;
    }
    const std::optional<QByteArray> output =
        run({u"svn"_s, u"cat"_s, file_location(repo_url, path, rev), u"-r"_s, QString::number(rev)},
            outcome);
    // An empty file that svn gave successfully is written, or an emptied file would look deleted.
    if (!output)
        return;

    QString relative = path;
    // Leading slashes are stripped so join_path keeps the file inside out_root; for example,
    // /trunk/src/a.c becomes trunk/src/a.c.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    QString error;
    const qsizetype slash = relative.lastIndexOf(u'/');
    // Parent folders are created for each file; a path without a slash goes straight into
    // out_root.
    if (slash >= 0) {
        const QString parent = join_path(out_root, relative.left(slash));
        if (!make_folder(parent, error)) {
            note_folder_failure(outcome, parent, error);
            return;
        }
    }
    const QString target = join_path(out_root, relative);
    if (!write_file_whole(target, *output, error))
        note_write_failure(outcome, target, error);
}

void save_commit_log(const QString& url, const QString& rev, const QString& out_dir,
                     const QString& out_fname, run_outcome& outcome) {
    // rev is text here, either a single revision or a range such as "1:42"; with -v, svn also
    // lists the changed paths.
    save_output(run({u"svn"_s, u"log"_s, url, u"-r"_s, rev, u"-v"_s}, outcome),
                join_path(out_dir, out_fname), outcome);
}

void save_patch(const QString& url, long long rev, const QString& out_dir, run_outcome& outcome) {
    // -x -p passes -p to svn's internal diff, which shows the enclosing function in each hunk
    // header.
    save_output(
        run({u"svn"_s, u"diff"_s, url, u"-c"_s, QString::number(rev), u"-x"_s, u"-p"_s}, outcome),
        join_path(out_dir, u"diff.patch"_s), outcome);
}
