/*
 * Exercises the log written by dlog: each call appends one line made by format_log_line with a
 * time stamp and the caller's line number, and the file is moved to the _old name once it passes
 * 1000 lines. init gives each test a fresh folder and points the log at it; cleanup restores
 * TMPDIR and resets llines to -1 so the next dlog starts over. Further tests check that the log
 * never writes through a symbolic link or into a folder, is created readable and writable by the
 * owner only, writes nothing when its folder is missing, and keeps lines whole under two threads.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "log/log.h"
#include "support.h"

using namespace Qt::StringLiterals;

// Each test points the log at a fresh temporary folder and makes the next dlog set up again.
class tst_log : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void first_line_of_new_file();
    void line_number_padding_data();
    void line_number_padding();
    void caller_line_is_recorded();
    void switch_over_data();
    void switch_over();
    void switch_over_replaces_previous_log();
    void undecodable_log_switches_at_once();
    void unwritable_log_is_silent();
    void symbolic_link_is_never_followed();
    void created_private_to_owner();
    void missing_temporary_folder_logs_nothing();
    void concurrent_calls_never_interleave();

private:
    void start_log_in(const QString& folder);
    // The log being written and the file it is moved to on switch-over, both inside the test's
    // folder.
    QString current() const { return dir->filePath(u"tolvenar.log"_s); }
    QString previous() const { return dir->filePath(u"tolvenar_old.log"_s); }
    std::unique_ptr<QTemporaryDir> dir;
    QByteArray saved_tmpdir;
};

void tst_log::start_log_in(const QString& folder) {
    point_log_at(folder);
}

void tst_log::init() {
    saved_tmpdir = qgetenv("TMPDIR");
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    start_log_in(dir->path());
}

void tst_log::cleanup() {
    qputenv("TMPDIR", saved_tmpdir);
    llines = -1;
}

static QByteArray numbered_lines(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "old line " + QByteArray::number(i) + "\n";
    return text;
}

void tst_log::first_line_of_new_file() {
    dlog(u"-, --- start"_s);
    QCOMPARE(log_messages(current()), QStringList{u"-, --- start"_s});
    // llines follows the number of lines in the current file.
    QCOMPARE(llines, 1);
    QVERIFY(!QFile::exists(previous()));
    const QByteArray bytes = read_file(current());
    QVERIFY(bytes.endsWith('\n'));
    // Exactly one line break, at the end, so each message ends its line.
    QCOMPARE(bytes.count('\n'), 1);
}

void tst_log::line_number_padding_data() {
    QTest::addColumn<unsigned>("line");
    QTest::addColumn<QString>("shown");
    // The line number is padded with zeros to four digits; wider numbers are shown in full, so
    // 12345 stays 12345.
    QTest::newRow("one digit") << 7u << u"0007"_s;
    QTest::newRow("two digits") << 98u << u"0098"_s;
    QTest::newRow("four digits") << 1234u << u"1234"_s;
    QTest::newRow("five digits") << 12345u << u"12345"_s;
}

void tst_log::line_number_padding() {
    QFETCH(unsigned, line);
    QFETCH(QString, shown);
    const QString text = format_log_line(u"-, x, y"_s, line);
    // The prefix is six two-digit time fields, the padded line, then the message unchanged.
    QVERIFY2(QRegularExpression(u"^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d, "_s + shown +
                                u", -, x, y$"_s)
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void tst_log::caller_line_is_recorded() {
    dlog(u"-, here"_s);
    // The line of the dlog call just above: dlog records where it was called from, not a line
    // inside the log code.
    const int line = __LINE__ - 1;
    const QString text = QString::fromUtf8(read_file(current()));
    QVERIFY2(text.contains(u", %1, -, here\n"_s.arg(line, 4, 10, QLatin1Char('0'))),
             qPrintable(text));
}

void tst_log::switch_over_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("previous_lines");  // 0: no switch-over
    QTest::addColumn<int>("current_lines");

    QTest::newRow("no log yet, many calls") << -1 << 1000 << 0 << 1000;
    QTest::newRow("no log yet, one past the limit") << -1 << 1001 << 1001 << 0;
    QTest::newRow("exactly 1000 lines, one call") << 1000 << 1 << 1001 << 0;
    QTest::newRow("exactly 1000 lines, two calls") << 1000 << 2 << 1001 << 1;
    QTest::newRow("990 lines, ten calls") << 990 << 10 << 0 << 1000;
    QTest::newRow("990 lines, eleven calls") << 990 << 11 << 1001 << 0;
    QTest::newRow("990 lines, twelve calls") << 990 << 12 << 1001 << 1;
    // An empty existing file counts as zero lines, not as a missing log.
    QTest::newRow("empty file") << 0 << 3 << 0 << 3;
}

void tst_log::switch_over() {
    QFETCH(int, existing);
    QFETCH(int, calls);
    QFETCH(int, previous_lines);
    QFETCH(int, current_lines);
    // existing -1 leaves no file at all.
    if (existing >= 0)
        write_file(current(), numbered_lines(existing));
    for (int i = 0; i < calls; ++i)
        dlog(u"-, call "_s + QString::number(i));
    QCOMPARE(read_file(previous()).count('\n'), previous_lines);
    QCOMPARE(read_file(current()).count('\n'), current_lines);
    // After a switch-over llines restarts with the new file, 0 or 1 here.
    QCOMPARE(llines, current_lines);
    if (previous_lines > 0 && existing > 0)
        QVERIFY(read_file(previous()).startsWith("old line 1\n"));
}

void tst_log::switch_over_replaces_previous_log() {
    // An earlier _old file is replaced, not added to: the moved log holds only the 1000 old lines
    // and the new one.
    write_file(previous(), "an earlier generation\n");
    write_file(current(), numbered_lines(1000));
    dlog(u"-, last"_s);
    const QByteArray old = read_file(previous());
    QVERIFY(old.startsWith("old line 1\n"));
    QVERIFY(!old.contains("an earlier generation"));
    QCOMPARE(old.count('\n'), 1001);
    QVERIFY(!QFile::exists(current()));
}

void tst_log::undecodable_log_switches_at_once() {
    // Bytes that are not valid UTF-8 make the log switch over on the first call: that call's line
    // is appended to the broken content, the whole is moved to the _old name, and the second call
    // starts a new file.
    write_file(current(), "one\n\xff\xfe broken\n");
    dlog(u"-, first"_s);
    QVERIFY(!QFile::exists(current()));
    const QByteArray old = read_file(previous());
    QVERIFY(old.startsWith("one\n\xff\xfe broken\n"));
    QVERIFY(old.endsWith(", -, first\n"));
    dlog(u"-, second"_s);
    QCOMPARE(log_messages(current()), QStringList{u"-, second"_s});
}

void tst_log::unwritable_log_is_silent() {
    // A folder in the log's place cannot be opened for appending, whoever runs the test.
    QVERIFY(QDir().mkpath(current()));
    // Both calls fail quietly: the folder stays in place and no switch-over happens.
    dlog(u"-, lost"_s);
    dlog(u"-, lost too"_s);
    QVERIFY(QFileInfo(current()).isDir());
    QVERIFY(!QFile::exists(previous()));
}

void tst_log::symbolic_link_is_never_followed() {
#ifdef Q_OS_WIN
    QSKIP("symbolic links need privileges on Windows");
#endif
    const QString target = dir->filePath(u"elsewhere.txt"_s);
    write_file(target, "precious\n");
    // The log path is a link to another file, whose content must stay untouched by both calls.
    QVERIFY(QFile::link(target, current()));
    dlog(u"-, must not land"_s);
    dlog(u"-, nor this"_s);
    QCOMPARE(read_file(target), "precious\n"_ba);
    QVERIFY(QFileInfo(current()).isSymLink());
    QVERIFY(!QFile::exists(previous()));
}

void tst_log::created_private_to_owner() {
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions");
#endif
    dlog(u"-, x"_s);
    QCOMPARE(QFile::permissions(current()) & 0x0077,  // group and other bits
             QFileDevice::Permissions());
    QVERIFY(QFile::permissions(current()) & QFileDevice::ReadOwner);
    QVERIFY(QFile::permissions(current()) & QFileDevice::WriteOwner);
}

void tst_log::missing_temporary_folder_logs_nothing() {
    QTemporaryDir cwd;
    const QString old_cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    // The log is pointed at a folder that does not exist; the current directory is moved to an
    // empty folder so a fall-back to a relative name would show up there.
    start_log_in(dir->filePath(u"no/such/folder"_s));
    dlog(u"-, nowhere"_s);
    QDir::setCurrent(old_cwd);
    // lfname1 stays empty, and no log file appears in the working folder, the test folder or the
    // root.
    QVERIFY(lfname1.isEmpty());
    QVERIFY(list_files(cwd.path()).isEmpty());
    QVERIFY(list_files(dir->path()).isEmpty());
    QVERIFY(!QFile::exists(u"/tolvenar.log"_s));
}

void tst_log::concurrent_calls_never_interleave() {
    const int per_thread = 700;
    auto writer = [](QString tag) {
        for (int i = 0; i < per_thread; ++i)
            dlog(u"-, "_s + tag + u", "_s + QString::number(i));
    };
    std::thread a(writer, u"a"_s), b(writer, u"b"_s);
    a.join();
    b.join();
    // 1400 lines in all: the first 1001 are moved to the _old file, the other 399 stay in the
    // current one, and each message must come out whole.
    const QStringList all = log_messages(previous()) + log_messages(current());
    QCOMPARE(all.size(), 2 * per_thread);
    QCOMPARE(log_messages(previous()).size(), 1001);
    for (const QString& m : all)
        QVERIFY2(QRegularExpression(u"^-, [ab], \\d+$"_s).match(m).hasMatch(), qPrintable(m));
}

QTEST_GUILESS_MAIN(tst_log)
#include "tst_log.moc"
