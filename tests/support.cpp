/*
 * Runs external programs to their end, reads and writes whole files, lists folders, strips stamps
 * from log lines, and builds real Subversion repositories or a scripted fake svn for the tests.
 * run_program underlies every external call; svn() wraps it and warns with svn's standard error on
 * failure. The repository builders go through create_repository, which makes folder/repo and a
 * checked-out folder/wc. They then write files into the working copy and commit them in a fixed
 * order, so each revision number and its content are known to the tests.
 */
#include "support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include "log/log.h"

using namespace Qt::StringLiterals;

int run_program(const QString& program, const QStringList& args, const QString& cwd,
                QByteArray* out, QByteArray* err, const QProcessEnvironment& env,
                const QString& stdin_file) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    // Without a given file, standard input is the null device, so a program that prompts reads end
    // of file at once instead of waiting.
    p.setStandardInputFile(stdin_file.isEmpty() ? QProcess::nullDevice() : stdin_file);
    p.start(program, args);
    // Waits with no timeout (-1); a program that cannot be started, such as one not found on PATH,
    // gives -1 instead of an exit code.
    if (!p.waitForStarted(-1))
        return -1;
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    const QByteArray e = p.readAllStandardError();
    if (err)
        *err = e;
    // A crash or a kill also gives -1, so a test expecting 0, 1 or 2 never takes it for a real
    // status.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// A missing or unreadable file gives the same empty array as an existing empty file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void write_file(const QString& path, const QByteArray& bytes) {
    // Parents are made first, so a path such as trunk/sub/deep.txt can be written into a fresh
    // working copy; a failed open or a short write only warns.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qWarning() << "cannot write" << path;
}

QStringList list_files(const QString& root) {
    QStringList files;
    // Hidden and system files count too, but folders themselves are not listed, so an empty folder
    // leaves no entry.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    // Sorted so that a test can compare with a literal list whatever order the iterator used.
    files.sort();
    return files;
}

QStringList log_messages(const QString& path) {
    QStringList messages;
    // The stamp is three two-digit date fields, three two-digit time fields, then a counter of at
    // least four digits, each part followed by ", "; the rest of the line is kept.
    static const QRegularExpression stamp(
        u"^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d, \\d{4,}, "_s);
    const QString text = QString::fromUtf8(read_file(path));
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = stamp.match(line);
        messages << (m.hasMatch() ? line.mid(m.capturedLength()) : u"?? "_s + line);
    }
    return messages;
}

void point_log_at(const QString& folder) {
    // qputenv changes this process's environment, so children started afterwards with
    // QProcessEnvironment::systemEnvironment() see the new TMPDIR as well.
    qputenv("TMPDIR", QFile::encodeName(folder));
    llines = -1;
}

namespace {

// True only for exit status 0; any other status, or -1 when svn cannot run, warns with what svn
// wrote to standard error.
bool svn(const QStringList& args, const QString& cwd) {
    QByteArray err;
    const int rc = run_program(u"svn"_s, args, cwd, nullptr, &err);
    if (rc != 0)
        qWarning() << "svn" << args << "failed:" << err;
    return rc == 0;
}

bool create_repository(const QString& folder, QString& url, QString& wc) {
    const QString repo = folder + u"/repo"_s;
    wc = folder + u"/wc"_s;
    QByteArray err;
    if (run_program(u"svnadmin"_s, {u"create"_s, repo}, {}, nullptr, &err) != 0) {
        qWarning() << "svnadmin create failed:" << err;
        return false;
    }
    url = QUrl::fromLocalFile(repo).toString();
    return svn({u"checkout"_s, u"-q"_s, url, wc}, {});
}

// Commits every pending change in wc; the builders make exactly one commit per revision, which
// keeps r1, r2 and r3 where the tests expect them.
bool commit(const QString& wc, const QString& message) {
    return svn({u"commit"_s, u"-q"_s, u"-m"_s, message}, wc);
}

// All 256 byte values starting at salt and wrapping, so salt 7 begins with byte 7 and ends with
// byte 6, then CR LF, a NUL and "end"; two salts give equal sizes with different bytes.
QByteArray all_bytes(int salt) {
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char((i + salt) & 0xff);
    return b + "\r\n\x00end"_ba;
}

}  // namespace

bool build_sample_repository(const QString& folder, sample_repository& repo) {
    QString wc;
    if (!create_repository(folder, repo.url, wc))
        return false;
    const QString t = wc + u"/trunk/"_s;
    // Non-ASCII letters, spaces, "@", "%" and an apostrophe test how locations are quoted and
    // pinned.
    const QString unicode = u"ünï cødé 日本.txt"_s;
    write_file(t + u"a.txt"_s, "alpha\n");
    write_file(t + u"space name.txt"_s, "space\n");
    write_file(t + u"at@sign.txt"_s, "at r1\n");
    // pct%41.txt sits beside pctA.txt, whose content differs, so a path that gets percent-decoded
    // somewhere would fetch the wrong file.
    write_file(t + u"pct%41.txt"_s, "percent r1\n");
    write_file(t + u"pctA.txt"_s, "the other file\n");
    write_file(t + u"it's.txt"_s, "apostrophe\n");
    write_file(t + unicode, "unicode r1\n");
    write_file(t + u"bin.dat"_s, all_bytes(0));
    write_file(t + u"emptied.txt"_s, "content\n");
    write_file(t + u"was_empty.txt"_s, "");
    write_file(t + u"repl.txt"_s, "old\n");
    write_file(t + u"gone.txt"_s, "bye\n");
    write_file(t + u"later_deleted.txt"_s, "v1\n");
    write_file(t + u"sub/deep.txt"_s, "deep r1\n");
    // Adding trunk adds it recursively, so r1 holds every file written above.
    if (!svn({u"add"_s, u"-q"_s, u"trunk"_s}, wc) || !commit(wc, u"r1"_s))
        return false;

    write_file(t + u"a.txt"_s, "alpha\nbeta\n");
    write_file(t + u"space name.txt"_s, "space r2\n");
    write_file(t + u"at@sign.txt"_s, "at r2\n");
    write_file(t + u"pct%41.txt"_s, "percent r2\n");
    write_file(t + u"it's.txt"_s, "apostrophe r2\n");
    write_file(t + unicode, "unicode r2\n");
    write_file(t + u"bin.dat"_s, all_bytes(7));
    write_file(t + u"emptied.txt"_s, "");
    write_file(t + u"was_empty.txt"_s, "now\n");
    write_file(t + u"later_deleted.txt"_s, "v2\n");
    write_file(t + u"sub/deep.txt"_s, "deep r2\n");
    // A path containing "@" needs a trailing "@" so that svn does not read it as a peg revision.
    if (!svn({u"rm"_s, u"-q"_s, u"trunk/repl.txt"_s, u"trunk/gone.txt"_s}, wc))
        return false;
    // repl.txt is removed and added again in the same commit, so r2 records it as replaced rather
    // than modified.
    write_file(t + u"repl.txt"_s, "new\n");
    write_file(t + u"new.txt"_s, "brand new\n");
    // write_file creates newdir, and adding trunk/newdir adds the folder with inner.txt, so r2
    // lists both entries.
    write_file(t + u"newdir/inner.txt"_s, "inner\n");
    if (!svn({u"add"_s, u"-q"_s, u"trunk/repl.txt"_s, u"trunk/new.txt"_s, u"trunk/newdir"_s}, wc) ||
        !commit(wc, u"r2: the revision under review"_s))
        return false;

    // r3 deletes files that r2 changed, so reading them at r1 or r2 works only when a peg revision
    // pins each path.
    if (!svn({u"rm"_s, u"-q"_s, u"trunk/later_deleted.txt"_s, u"trunk/at@sign.txt@"_s,
              u"trunk/pct%41.txt"_s},
             wc) ||
        !commit(wc, u"r3: deletes only"_s))
        return false;

    // svn lists a revision's changed paths sorted by path.
    QStringList changed{u"a.txt"_s,        u"at@sign.txt"_s, u"bin.dat"_s,
                        u"emptied.txt"_s,  u"it's.txt"_s,    u"later_deleted.txt"_s,
                        u"new.txt"_s,      u"newdir"_s,      u"newdir/inner.txt"_s,
                        u"pct%41.txt"_s,   u"repl.txt"_s,    u"space name.txt"_s,
                        u"sub/deep.txt"_s, unicode,          u"was_empty.txt"_s};
    // gone.txt, deleted in r2, is not listed, since only modified, added and replaced entries
    // count.
    repo.changed_in_r2.clear();
    for (const QString& c : changed)
        repo.changed_in_r2 << u"/trunk/"_s + c;
    // Sorting by UTF-16 code units moves the unicode name (its first letter is U+00FC) after
    // was_empty.txt.
    repo.changed_in_r2.sort();
    repo.older_side.clear();
    repo.newer_side.clear();
    for (const QString& path : repo.changed_in_r2) {
        // Only the folder entry itself ends with "newdir"; its file ends with "inner.txt".
        if (path.endsWith(u"newdir"_s))
            continue;
        repo.newer_side << path;
        if (path != u"/trunk/new.txt"_s && !path.startsWith(u"/trunk/newdir/"_s))
            repo.older_side << path;
    }
    return true;
}

// Revision N holds file.txt with the text "revision N\n" for N from 1 to head; with head 0 or less
// the loop never runs and the URL of an empty repository is returned.
QString build_small_repository(const QString& folder, int head) {
    QString url, wc;
    if (!create_repository(folder, url, wc))
        return {};
    for (int r = 1; r <= head; ++r) {
        write_file(wc + u"/file.txt"_s, "revision " + QByteArray::number(r) + "\n");
        // Only the first round needs svn add; later rounds modify a file that is already
        // versioned.
        if (r == 1 && !svn({u"add"_s, u"-q"_s, u"file.txt"_s}, wc))
            return {};
        if (!commit(wc, u"commit "_s + QString::number(r)))
            return {};
    }
    return url;
}

void write_fake_svn(const QString& folder) {
    // Each call appends its arguments, one a line, and a "--" line to calls.txt, and notes its
    // locale and standard input; it then sleeps for sleep.<subcommand> seconds and answers with
    // out.<subcommand>, err.<subcommand> and status.<subcommand> from its folder when present.
    const QString script = folder + u"/svn"_s;
    // The sleep file is looked up by the subcommand name, but "--xml" anywhere in the arguments
    // then switches the answer key to xml; readlink on /proc needs Linux.
    write_file(script,
               "#!/bin/sh\n"
               "d=\"$(dirname \"$0\")\"\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$d/calls.txt\"\n"
               "echo -- >> \"$d/calls.txt\"\n"
               "printf 'LC_ALL=%s LC_CTYPE=%s\\n' \"$LC_ALL\" \"$LC_CTYPE\" > \"$d/locale.txt\"\n"
               "readlink /proc/$$/fd/0 > \"$d/stdin.txt\"\n"
               "k=\"$1\"\n"
               "[ -f \"$d/sleep.$k\" ] && sleep \"$(cat \"$d/sleep.$k\")\"\n"
               "case \" $* \" in *' --xml '*) k=xml;; esac\n"
               "[ -f \"$d/out.$k\" ] && cat \"$d/out.$k\"\n"
               "[ -f \"$d/err.$k\" ] && cat \"$d/err.$k\" >&2\n"
               "[ -f \"$d/status.$k\" ] && exit \"$(cat \"$d/status.$k\")\"\n"
               "exit 0\n");
    // Without the execute bits the script could not be run from PATH in place of svn.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ExeOther);
}
