/*
 * Runs the built tool as a child process and checks its exit status, standard output, standard
 * error, the files left in its working folder and its log lines. initTestCase builds one real
 * repository with twelve revisions shared by every test. init gives each test new temporary
 * folders for the log, the working folder and a fake svn, and a fresh copy of the system
 * environment with TMPDIR pointed at the log folder. Tests that must not reach real svn put the
 * fake's folder first on PATH; its calls.txt then shows whether svn ran, and its out, err and
 * status files script the answers.
 */
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support.h"

using namespace Qt::StringLiterals;

// The tool run as a program: arguments, exit statuses and what it prints where.
class tst_command_line : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void help();
    void usage_errors_data();
    void usage_errors();
    void silent_rejections_data();
    void silent_rejections();
    void location_beginning_with_dash_is_refused();
    void default_folder_uses_integer_value();
    void output_folder_used_verbatim();
    void missing_client();
    void unreadable_change_list();
    void full_disk_never_leaves_a_truncated_file();
    void svn_reads_the_tools_standard_input();
    void window_without_a_display_fails_plainly();
    void progress_line_only_on_a_terminal();

private:
    // Both streams are always captured and handed back only when a pointer is given; the tool runs
    // in cwd with env.
    int tool(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr);
    // The tool's log is read as tolvenar.log inside the folder that TMPDIR names.
    QStringList log() const { return log_messages(log_dir->filePath(u"tolvenar.log"_s)); }
    QTemporaryDir repo_dir;
    QString url;
    // Recreated by init before each test, so no test sees another's files, log lines or fake svn
    // answers.
    std::unique_ptr<QTemporaryDir> log_dir, cwd, fake_dir;
    QProcessEnvironment env;
};

void tst_command_line::initTestCase() {
    // Twelve revisions leave room for runs on revisions 3, 5 and 12; revision 40 lies beyond head.
    url = build_small_repository(repo_dir.path(), 12);
    QVERIFY(!url.isEmpty());
}

void tst_command_line::init() {
    log_dir = std::make_unique<QTemporaryDir>();
    cwd = std::make_unique<QTemporaryDir>();
    fake_dir = std::make_unique<QTemporaryDir>();
    write_fake_svn(fake_dir->path());
    env = QProcessEnvironment::systemEnvironment();
    // TMPDIR decides where the tool's log goes, keeping it inside log_dir.
    env.insert(u"TMPDIR"_s, log_dir->path());
}

int tst_command_line::tool(const QStringList& args, QByteArray* out, QByteArray* err) {
    QByteArray o, e;
    const int rc = run_program(QString::fromUtf8(TOLVENAR_EXE), args, cwd->path(), &o, &e, env);
    if (out)
        *out = o;
    if (err)
        *err = e;
    return rc;
}

void tst_command_line::help() {
    // Both spellings must exit 0, print only on standard output and offer no help-all or version
    // option.
    for (const QString& option : {u"-h"_s, u"--help"_s}) {
        QByteArray out, err;
        QCOMPARE(tool({option}, &out, &err), 0);
        QCOMPARE(err, QByteArray());
        const QString text = QString::fromUtf8(out);
        QVERIFY2(text.contains(u"tolvenar <repository location(url)> <revision>"_s),
                 qPrintable(text));
        QVERIFY(text.contains(u"Required string argument of repogistry path"_s));
        QVERIFY(text.contains(u"Required string argument of search keyword"_s));
        QVERIFY(text.contains(u"Output file path"_s));
        QVERIFY(text.contains(u"-o, --output"_s));
        QVERIFY(text.contains(u"-h, --help"_s));
        QVERIFY(!text.contains(u"help-all"_s));
        QVERIFY(!text.contains(u"version"_s));
    }
    // Each run logs a start line even when it only prints help, so two runs give exactly two
    // lines.
    QCOMPARE(log(), (QStringList{u"-, --- start"_s, u"-, --- start"_s}));
    QVERIFY(list_files(cwd->path()).isEmpty());
}

// Each row's message is what follows "tolvenar: error: " on the second line of standard error.
void tst_command_line::usage_errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("location only")
        << QStringList{u"file:///r"_s} << u"the following arguments are required: rev"_s;
    QTest::newRow("output without positionals")
        << QStringList{u"--output"_s, u"x"_s}
        << u"the following arguments are required: url, rev"_s;
    QTest::newRow("unknown short option")
        << QStringList{u"-x"_s, u"u"_s, u"5"_s} << u"Unknown option 'x'."_s;
    QTest::newRow("unknown long option")
        << QStringList{u"--bogus"_s, u"u"_s, u"5"_s} << u"Unknown option 'bogus'."_s;
    QTest::newRow("output without value")
        << QStringList{u"u"_s, u"5"_s, u"-o"_s} << u"Missing value after '-o'."_s;
    QTest::newRow("three positionals")
        << QStringList{u"u"_s, u"5"_s, u"extra"_s} << u"unrecognized arguments: extra"_s;
}

void tst_command_line::usage_errors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QByteArray out, err;
    // A usage error gives status 2, nothing on standard output and exactly two lines on standard
    // error: a usage line, then the error.
    QCOMPARE(tool(args, &out, &err), 2);
    QCOMPARE(out, QByteArray());
    const QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"Usage: "_s), qPrintable(lines[0]));
    QCOMPARE(lines[1], u"tolvenar: error: "_s + message);
    QVERIFY(list_files(cwd->path()).isEmpty());
}

// Arguments that end the run with status 0 and no output: a revision of 1 or less, one that is not
// an integer, or an empty field; "--" lets "-5" and "-x" through as positionals.
void tst_command_line::silent_rejections_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("revision 1") << QStringList{u"file:///r"_s, u"1"_s};
    QTest::newRow("revision 0") << QStringList{u"file:///r"_s, u"0"_s};
    QTest::newRow("negative") << QStringList{u"--"_s, u"file:///r"_s, u"-5"_s};
    QTest::newRow("not a number") << QStringList{u"file:///r"_s, u"HEAD"_s};
    QTest::newRow("empty revision") << QStringList{u"file:///r"_s, QString()};
    QTest::newRow("empty location") << QStringList{QString(), u"5"_s};
    // The location "-x" would be refused loudly, so a silent exit shows that revision 1 is
    // rejected before the location is checked.
    QTest::newRow("dash location, bad revision") << QStringList{u"--"_s, u"-x"_s, u"1"_s};
}

void tst_command_line::silent_rejections() {
    QFETCH(QStringList, args);
    // With the fake svn first on PATH, the absence of calls.txt proves svn never ran.
    env.insert(u"PATH"_s, fake_dir->path() + u':' + env.value(u"PATH"_s));
    QByteArray out, err;
    QCOMPARE(tool(args, &out, &err), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(err, QByteArray());
    QCOMPARE(log(), QStringList{u"-, --- start"_s});
    QVERIFY(list_files(cwd->path()).isEmpty());
    // Unlike list_files, this also catches an empty folder left behind.
    QVERIFY(QDir(cwd->path()).isEmpty());
    QVERIFY(!QFile::exists(fake_dir->filePath(u"calls.txt"_s)));
}

void tst_command_line::location_beginning_with_dash_is_refused() {
    env.insert(u"PATH"_s, fake_dir->path() + u':' + env.value(u"PATH"_s));
    // A location beginning with "-" could reach svn as an option, so even after "--" it is refused
    // with status 2 before any svn call or folder is made.
    for (const QString& location : {u"--diff-cmd=/bin/sh"_s, u"-r"_s}) {
        QByteArray out, err;
        QCOMPARE(tool({u"-o"_s, u"out"_s, u"--"_s, location, u"5"_s}, &out, &err), 2);
        QCOMPARE(out, QByteArray());
        QVERIFY2(err.contains("must not begin with \"-\""), err.constData());
        QVERIFY(!QFile::exists(fake_dir->filePath(u"calls.txt"_s)));
        QVERIFY(QDir(cwd->path()).isEmpty());
    }
}

void tst_command_line::default_folder_uses_integer_value() {
    QByteArray out, err;
    // The spaces around 12 are accepted; the default folder is twelve digits, "_tolvenar_rev." and
    // 12.
    QCOMPARE(tool({url, u" 12 "_s}, &out, &err), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(err, QByteArray());
    const QStringList entries =
        QDir(cwd->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(entries.size(), 1);
    QVERIFY2(QRegularExpression(u"^\\d{12}_tolvenar_rev\\.12$"_s).match(entries[0]).hasMatch(),
             qPrintable(entries[0]));
    const QString tpath = cwd->filePath(entries[0]);
    // Revision 12 and the one before it are exported into rev.12 and rev.11.
    QCOMPARE(read_file(tpath + u"/rev.11/file.txt"_s), "revision 11\n"_ba);
    QCOMPARE(read_file(tpath + u"/rev.12/file.txt"_s), "revision 12\n"_ba);
    const QStringList messages = log();
    QCOMPARE(messages.value(0), u"-, --- start"_s);
    // The second log line records the output folder, with "./" before the default name.
    QCOMPARE(messages.value(1), u"-, output, ./"_s + entries[0]);
}

void tst_command_line::output_folder_used_verbatim() {
    QByteArray out, err;
    // The fullwidth digit U+FF13 counts as revision 3, the URL's trailing "/" changes nothing, and
    // the missing folders deep/out are created.
    QCOMPARE(tool({u"-o"_s, u"deep/out/"_s, url + u'/', u"\uff13"_s}, &out, &err), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(err, QByteArray());
    QCOMPARE(read_file(cwd->filePath(u"deep/out/rev.2/file.txt"_s)), "revision 2\n"_ba);
    QCOMPARE(read_file(cwd->filePath(u"deep/out/rev.3/file.txt"_s)), "revision 3\n"_ba);
    QVERIFY(QFile::exists(cwd->filePath(u"deep/out/history.log"_s)));
    // A given folder is logged as typed, trailing "/" kept and no "./" added.
    QCOMPARE(log().value(1), u"-, output, deep/out/"_s);
}

void tst_command_line::missing_client() {
    // PATH names a folder that does not exist, so svn cannot be found at all.
    env.insert(u"PATH"_s, fake_dir->filePath(u"nothing-here"_s));
    QByteArray out, err;
    QCOMPARE(tool({url, u"5"_s, u"-o"_s, u"out"_s}, &out, &err), 1);
    QCOMPARE(out, QByteArray());
    QVERIFY2(
        err.startsWith("tolvenar: svn could not be started (\"svn\" was not found on the search "
                       "path)"),
        err.constData());
    QCOMPARE(err.count('\n'), 1);
    // The output folder and README.txt already exist when svn fails to start, so they are written
    // before the first svn call.
    QVERIFY(QFileInfo(cwd->filePath(u"out/rev.5"_s)).isDir());
    QVERIFY(QFile::exists(cwd->filePath(u"out/README.txt"_s)));
}

void tst_command_line::unreadable_change_list() {
    QByteArray out, err;
    // Real svn fails for revision 40 of a twelve-revision repository; its error code follows the
    // tool's own message, and the status is 1.
    QCOMPARE(tool({url, u"40"_s, u"-o"_s, u"out"_s}, &out, &err), 1);
    QCOMPARE(out, QByteArray());
    QVERIFY2(err.startsWith("tolvenar: the changed files of revision 40 could not be read: svn: "
                            "E160006"),
             err.constData());
}

void tst_command_line::full_disk_never_leaves_a_truncated_file() {
#ifdef Q_OS_WIN
    QSKIP("uses a POSIX file size limit to stand in for a full disk");
#endif
    // A file size limit makes writes past 8 KiB fail as they would on a full disk.
    write_file(fake_dir->filePath(u"out.cat"_s), QByteArray(64 * 1024, 'x'));
    // The change list names one modified file, /big.bin; the fake answers it from out.xml because
    // the call includes --xml.
    write_file(fake_dir->filePath(u"out.xml"_s), "<log><path action=\"M\">/big.bin</path></log>");
    env.insert(u"PATH"_s, fake_dir->path() + u':' + env.value(u"PATH"_s));
    // An earlier file at the same path must survive the failed rewrite unchanged.
    write_file(cwd->filePath(u"out/rev.5/big.bin"_s), "earlier content");
    QByteArray out, err;
    // With sh -c the argument after the script becomes $0 and the rest $@, so exec runs the tool
    // itself with "u 5 -o out" under the limit; ignoring XFSZ makes an oversized write fail with
    // an error instead of killing the tool.
    const int rc = run_program(u"/bin/sh"_s,
                               {u"-c"_s, u"trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\""_s,
                                QString::fromUtf8(TOLVENAR_EXE), u"u"_s, u"5"_s, u"-o"_s, u"out"_s},
                               cwd->path(), &out, &err, env);
    QCOMPARE(rc, 1);
    QCOMPARE(out, QByteArray());
    // Both sides of the revision fail and each failure gets its own line.
    QVERIFY2(err.contains("tolvenar: could not write out/rev.4/big.bin"), err.constData());
    QVERIFY2(err.contains("tolvenar: could not write out/rev.5/big.bin"), err.constData());
    QCOMPARE(read_file(cwd->filePath(u"out/rev.5/big.bin"_s)), "earlier content"_ba);
    // rev.4/big.bin is absent, not short, and no partial or temporary file is left anywhere under
    // out.
    QCOMPARE(list_files(cwd->filePath(u"out"_s)),
             (QStringList{u"README.txt"_s, u"rev.5/big.bin"_s}));
}

void tst_command_line::svn_reads_the_tools_standard_input() {
#ifndef Q_OS_LINUX
    QSKIP("reads /proc");
#endif
    // On the command line svn may prompt for credentials, so it shares the tool's input.
    env.insert(u"PATH"_s, fake_dir->path() + u':' + env.value(u"PATH"_s));
    // An empty log answer gives an empty change list, so the run ends with status 0 after a few
    // svn calls.
    write_file(fake_dir->filePath(u"out.xml"_s), "<log/>");
    const QString input = cwd->filePath(u"input.txt"_s);
    write_file(input, "y\n");
    // The tool's standard input is input.txt instead of the null device run_program uses by
    // default.
    QCOMPARE(run_program(QString::fromUtf8(TOLVENAR_EXE), {u"u"_s, u"5"_s, u"-o"_s, u"out"_s},
                         cwd->path(), nullptr, nullptr, env, input),
             0);
    // The fake svn recorded what its descriptor 0 points to; matching input.txt shows svn shared
    // the tool's input.
    QCOMPARE(read_file(fake_dir->filePath(u"stdin.txt"_s)).trimmed(), QFile::encodeName(input));
}

void tst_command_line::window_without_a_display_fails_plainly() {
#ifndef Q_OS_LINUX
    QSKIP("X11 display");
#endif
    // With neither display variable and the xcb platform forced, Qt cannot open a display and ends
    // with a fatal message.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    QByteArray out, err;
    QCOMPARE(tool({}, &out, &err), 1);
    QCOMPARE(out, QByteArray());
    QVERIFY2(err.contains("tolvenar: the window could not be opened; give URL REV on the command "
                          "line instead\n"),
             err.constData());
    // No request ran, so only the start line is logged.
    QCOMPARE(log(), QStringList{u"-, --- start"_s});
}

void tst_command_line::progress_line_only_on_a_terminal() {
#ifndef Q_OS_LINUX
    QSKIP("uses script(1) for a pseudo-terminal");
#endif
    // script(1) gives the tool a terminal for standard error while standard output goes to a file.
    const QString transcript = cwd->filePath(u"transcript"_s);
    // Standard output goes to stdout.txt, so only standard error reaches the pseudo-terminal and
    // its transcript.
    const QString command =
        u"'"_s + QString::fromUtf8(TOLVENAR_EXE) + u"' '"_s + url + u"' 5 -o out > stdout.txt"_s;
    // -q drops script's own banner, -e returns the command's exit status and -c runs the command.
    QCOMPARE(run_program(u"script"_s, {u"-qec"_s, command, transcript}, cwd->path(), nullptr,
                         nullptr, env),
             0);
    QCOMPARE(read_file(cwd->filePath(u"stdout.txt"_s)), QByteArray());
    const QByteArray shown = read_file(transcript);
    // Each step starts with a carriage return, so it overwrites the previous step on the same row.
    for (const char* step :
         {"\rtolvenar: log of revision 5", "\rtolvenar: history up to revision 5",
          "\rtolvenar: patch", "\rtolvenar: changed files", "\rtolvenar: export 1/1 /file.txt",
          "\rtolvenar: notice"})
        QVERIFY2(shown.contains(step), shown.constData());
    // The line is cleared at the end: blanks over it and the cursor back at its start.
    QVERIFY2(QRegularExpression(u"\\r {10,}\\r(\\r?\\n)?(Script done.*)?$"_s)
                 .match(QString::fromUtf8(shown))
                 .hasMatch(),
             shown.constData());
    QCOMPARE(read_file(cwd->filePath(u"out/rev.5/file.txt"_s)), "revision 5\n"_ba);

    // On a narrow terminal each redraw stays within one row, or it could not be redrawn in place.
    const QString narrow = cwd->filePath(u"narrow"_s);
    // stty sets the pseudo-terminal to 30 columns before the tool starts.
    QCOMPARE(run_program(u"script"_s, {u"-qec"_s, u"stty cols 30; "_s + command, narrow},
                         cwd->path(), nullptr, nullptr, env),
             0);
    const QString narrow_text = QString::fromUtf8(read_file(narrow));
    // The path in a step is cut and ends with "..." when the whole line would not fit.
    QVERIFY2(narrow_text.contains(u"\rtolvenar: export 1/1 /file..."_s), qPrintable(narrow_text));
    // Every redrawn piece holds at most 29 characters, under the 30 columns, so it never wraps
    // onto a second row.
    for (const QString& piece : narrow_text.split(u'\r'))
        if (piece.startsWith(u"tolvenar: "_s))
            QVERIFY2(piece.size() <= 29, qPrintable(piece));

    // Without a terminal nothing extra is printed at all.
    QByteArray out, err;
    // With plain pipes standard error is not a terminal, so the same run prints nothing.
    QCOMPARE(tool({url, u"5"_s, u"-o"_s, u"out2"_s}, &out, &err), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(err, QByteArray());
}

// No QApplication is made in the test process; any window is opened only by the tool it runs.
QTEST_GUILESS_MAIN(tst_command_line)
#include "tst_command_line.moc"
