/*
 * Tests the layer that talks to svn. It covers rendering error bytes as a byte literal, building a
 * file location at a peg revision, and refusing repository paths with parent steps. It also covers
 * what gather_revision, get_changed_files, export_file and the save functions run and write. init
 * puts a fake client from write_fake_svn first on PATH and points the log at a fresh folder;
 * cleanup restores PATH, the locale variables and the log location. The fake records every call in
 * calls.txt, and the tests shape its answers through files named by kind and command, such as
 * out.xml, err.cat or status.cat.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "report/gather.h"
#include "report/svn.h"
#include "support.h"

using namespace Qt::StringLiterals;

// Unit behaviour of the queries, with a fake svn where the real one cannot show the case.
class tst_svn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void byte_literal_data();
    void byte_literal();
    void file_location_data();
    void file_location();
    void safe_paths_data();
    void safe_paths();
    void exact_argument_lists();
    void change_list_selection();
    void hostile_change_list();
    void unreadable_change_list_data();
    void unreadable_change_list();
    void error_output_is_logged_as_bytes();
    void empty_file_is_written_failed_export_is_not();
    void locale_given_to_svn_data();
    void locale_given_to_svn();
    void missing_client_stops_the_run();

private:
    // Path of a file in the fake client's folder. The same folder holds the answers set by a test
    // and the records the fake leaves behind.
    QString fake(const QString& name) const { return fake_dir->filePath(name); }
    QStringList calls() const;
    QStringList log() const { return log_messages(log_dir->filePath(u"tolvenar.log"_s)); }
    // Made fresh in init for each test, so no answer, record or output from one test can reach the
    // next.
    std::unique_ptr<QTemporaryDir> fake_dir, log_dir, out_dir;
    // Captured in init and put back in cleanup. saved_tmpdir is not written back to the
    // environment; it is only the log location to return to.
    QByteArray saved_path, saved_lc_all, saved_lc_ctype, saved_tmpdir;
};

void tst_svn::init() {
    saved_path = qgetenv("PATH");
    saved_lc_all = qgetenv("LC_ALL");
    saved_lc_ctype = qgetenv("LC_CTYPE");
    saved_tmpdir = qgetenv("TMPDIR");
    fake_dir = std::make_unique<QTemporaryDir>();
    log_dir = std::make_unique<QTemporaryDir>();
    out_dir = std::make_unique<QTemporaryDir>();
    write_fake_svn(fake_dir->path());
    // Putting the fake folder before the inherited PATH makes a lookup of svn find the fake first.
    qputenv("PATH", QFile::encodeName(fake_dir->path()) + ":" + saved_path);
    point_log_at(log_dir->path());
}

void tst_svn::cleanup() {
    qputenv("PATH", saved_path);
    qputenv("LC_ALL", saved_lc_all);
    qputenv("LC_CTYPE", saved_lc_ctype);
    point_log_at(QString::fromLocal8Bit(saved_tmpdir));
}

// Turns calls.txt into one string per call. It splits on the '--' line, drops the empty piece
// after the last separator, trims, and joins the argument lines with spaces. An argument
// containing a space therefore cannot be told apart here, which is why exact_argument_lists also
// checks the raw file.
QStringList tst_svn::calls() const {
    QStringList out;
    for (const QString& call : QString::fromUtf8(read_file(fake(u"calls.txt"_s))).split(u"--\n"_s))
        if (!call.isEmpty())
            out << call.trimmed().replace(u'\n', u' ');
    return out;
}

// Single quotes are used unless the bytes hold an apostrophe and no double quote; then double
// quotes are used. Backslash, CR, LF and tab get short escapes. Other bytes below 0x20, and bytes
// 0x7F and above, become \xNN, so UTF-8 text is shown byte by byte. Printable ASCII, including
// space and '~', stays as it is.
void tst_svn::byte_literal_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("rendered");
    QTest::newRow("empty") << QByteArray() << u"b''"_s;
    QTest::newRow("plain") << "svn: E170000: nope"_ba << u"b'svn: E170000: nope'"_s;
    QTest::newRow("crlf") << "a\r\n"_ba << u"b'a\\r\\n'"_s;
    QTest::newRow("tab") << "a\tb"_ba << u"b'a\\tb'"_s;
    QTest::newRow("backslash") << "C:\\x"_ba << u"b'C:\\\\x'"_s;
    QTest::newRow("apostrophe only: double quotes") << "don't"_ba << u"b\"don't\""_s;
    QTest::newRow("both quotes: single, escaped") << "'a' \"b\""_ba << u"b'\\'a\\' \"b\"'"_s;
    QTest::newRow("double quote only") << "say \"x\""_ba << u"b'say \"x\"'"_s;
    QTest::newRow("control bytes") << "\x00\x01\x1b\x1f"_ba << u"b'\\x00\\x01\\x1b\\x1f'"_s;
    QTest::newRow("delete and high bytes") << "\x7f\x80\xff"_ba << u"b'\\x7f\\x80\\xff'"_s;
    QTest::newRow("utf-8 text") << "\xe6\x97\xa5"_ba << u"b'\\xe6\\x97\\xa5'"_s;
    QTest::newRow("space and tilde stay") << " ~"_ba << u"b' ~'"_s;
}

void tst_svn::byte_literal() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, rendered);
    QCOMPARE(render_byte_literal(bytes), rendered);
}

void tst_svn::file_location_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("location");
    QTest::newRow("plain") << u"file:///r"_s << u"/trunk/a.c"_s << u"file:///r/trunk/a.c@5"_s;
    QTest::newRow("trailing slashes removed")
        << u"https://h/svn//"_s << u"/a"_s << u"https://h/svn/a@5"_s;
    QTest::newRow("at sign") << u"file:///r"_s << u"/a@b"_s << u"file:///r/a%40b@5"_s;
    QTest::newRow("percent") << u"file:///r"_s << u"/p%41"_s << u"file:///r/p%2541@5"_s;
    QTest::newRow("space and apostrophe")
        << u"file:///r"_s << u"/it's a"_s << u"file:///r/it%27s%20a@5"_s;
    QTest::newRow("non-ascii as utf-8")
        << u"file:///r"_s << u"/ü日"_s << u"file:///r/%C3%BC%E6%97%A5@5"_s;
    QTest::newRow("unreserved stay")
        << u"file:///r"_s << u"/a-b_c.d~e"_s << u"file:///r/a-b_c.d~e@5"_s;
    QTest::newRow("reserved encoded")
        << u"file:///r"_s << u"/a#b?c+d"_s << u"file:///r/a%23b%3Fc%2Bd@5"_s;
}

void tst_svn::file_location() {
    QFETCH(QString, url);
    QFETCH(QString, path);
    QFETCH(QString, location);
    QCOMPARE(::file_location(url, path, 5), location);
}

// A path is refused when any segment is exactly '..'; names that only contain dots pass.
// '/../rev.55/x', resolved under rev.54, lands in the sibling rev.55 folder, which is still under
// the report folder. A check on the report folder prefix alone would therefore accept it.
void tst_svn::safe_paths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("ordinary") << u"/trunk/a.c"_s << true;
    QTest::newRow("dots in a name") << u"/trunk/..a/b..c/..."_s << true;
    QTest::newRow("parent at start") << u"/../x"_s << false;
    QTest::newRow("parent inside") << u"/trunk/../../x"_s << false;
    QTest::newRow("parent at end") << u"/trunk/.."_s << false;
    QTest::newRow("passes a prefix test") << u"/../rev.55/x"_s << false;
#ifdef Q_OS_WIN
    QTest::newRow("drive") << u"/C:/x"_s << false;
    QTest::newRow("backslash") << u"/a\\..\\..\\x"_s << false;
#endif
}

void tst_svn::safe_paths() {
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(is_safe_repository_path(path), safe);
}

// One gather with a single changed file must record six calls in this order: the plain log, the
// log from revision 1, the diff, the XML log, then one cat per side at the previous and then the
// given revision. The URL keeps its trailing slash in the log and diff calls. It loses the slash
// when joined to the path, and the path 't/a b@c' is encoded so that the cat target ends in its
// own peg revision.
void tst_svn::exact_argument_lists() {
    write_file(fake(u"out.xml"_s),
               "<?xml version=\"1.0\"?><log><logentry revision=\"1234\"><paths>"
               "<path action=\"M\" kind=\"file\">/t/a b@c</path>"
               "</paths></logentry></log>");
    write_file(fake(u"out.cat"_s), "x");
    const QString url = u"https://host/repo/"_s;
    const run_outcome outcome = gather_revision(url, 1234, 1233, out_dir->path());
    QVERIFY(outcome.problems.isEmpty());
    QCOMPARE(calls(), (QStringList{
                          u"log https://host/repo/ -r 1234 -v"_s,
                          u"log https://host/repo/ -r 1:1234 -v"_s,
                          u"diff https://host/repo/ -c 1234 -x -p"_s,
                          u"log https://host/repo/ -r 1234 -v --xml"_s,
                          u"cat https://host/repo/t/a%20b%40c@1233 -r 1233"_s,
                          u"cat https://host/repo/t/a%20b%40c@1234 -r 1234"_s,
                      }));
    // Each argument arrives whole: one line per argument in the record.
    QVERIFY(
        read_file(fake(u"calls.txt"_s)).startsWith("log\nhttps://host/repo/\n-r\n1234\n-v\n--\n"));
}

// Only path elements with action M, A or R are returned, in document order and at any depth, with
// their entities decoded and duplicates kept, so '/z' appears twice. 'D', lower-case 'm' and a
// missing action are dropped. Text that only looks like a path inside msg is not read.
void tst_svn::change_list_selection() {
    write_file(fake(u"out.xml"_s),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log>\n"
               "<logentry revision=\"9\"><author>x</author><paths>\n"
               "<path action=\"M\" kind=\"file\">/z</path>\n"
               "<path action=\"D\" kind=\"file\">/deleted</path>\n"
               "<path kind=\"file\">/no-action</path>\n"
               "<path action=\"A\" copyfrom-path=\"/z\" copyfrom-rev=\"3\">/a</path>\n"
               "<path action=\"m\">/lower-case</path>\n"
               "<path action=\"R\">/r &amp; &lt;s&gt;</path>\n"
               "<path action=\"M\">/z</path>\n"
               "</paths><msg>a &lt;path&gt; in text</msg></logentry>\n"
               "<deeper><still><path action=\"A\">/nested</path></still></deeper>\n"
               "</log>\n");
    run_outcome outcome;
    QCOMPARE(get_changed_files(u"u"_s, 9, outcome),
             (QStringList{u"/z"_s, u"/a"_s, u"/r & <s>"_s, u"/z"_s, u"/nested"_s}));
    QVERIFY(outcome.problems.isEmpty());
}

// The three paths with parent steps are refused, and only ok.txt is exported, into both rev.54 and
// rev.55. No client call names a refused path, so the refusal comes before svn runs. Refusals are
// logged, twice per path to match the two revisions, but are not counted as problems.
void tst_svn::hostile_change_list() {
    const QString tpath = out_dir->filePath(u"report"_s);
    write_file(fake(u"out.xml"_s),
               "<log><logentry><paths>"
               "<path action=\"M\">/../escape.txt</path>"
               "<path action=\"A\">/trunk/../../../escape2.txt</path>"
               "<path action=\"M\">/../rev.55/x</path>"
               "<path action=\"M\">/trunk/ok.txt</path>"
               "</paths></logentry></log>");
    write_file(fake(u"out.cat"_s), "payload");
    const run_outcome outcome = gather_revision(u"file:///r"_s, 55, 54, tpath);
    QVERIFY(outcome.problems.isEmpty());
    QCOMPARE(list_files(out_dir->path()),
             (QStringList{u"report/README.txt"_s, u"report/rev.54/trunk/ok.txt"_s,
                          u"report/rev.55/trunk/ok.txt"_s}));
    // No client command was run for a refused path.
    for (const QString& call : calls())
        QVERIFY2(!call.contains(u"escape"_s) && !call.contains(u"rev.55"_s), qPrintable(call));
    const QStringList messages = log();
    QCOMPARE(messages.count(u"e, refused path, /../escape.txt"_s), 2);
    QCOMPARE(messages.count(u"e, refused path, /trunk/../../../escape2.txt"_s), 2);
    QCOMPARE(messages.count(u"e, refused path, /../rev.55/x"_s), 2);
}

// One row is a failing command whose problem keeps only the first line of svn's error output. The
// other rows succeed but give no complete log document: empty output, text that is not XML, a
// document cut short, and a different root element even though it holds path elements.
void tst_svn::unreadable_change_list_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("problem");
    QTest::newRow("command failed")
        << QByteArray() << "svn: E160006: No such revision 77\nsvn: E1: more\n"_ba << 1
        << u"the changed files of revision 77 could not be read: svn: E160006: No such revision 77"_s;
    QTest::newRow("empty output") << QByteArray() << QByteArray() << 0
                                  << u"the changed files of revision 77 could not be read; svn did "
                                     u"not answer with a log document"_s;
    QTest::newRow("not xml") << "Index: a\n"_ba << QByteArray() << 0
                             << u"the changed files of revision 77 could not be read; svn did not "
                                u"answer with a log document"_s;
    QTest::newRow("cut short") << "<log><logentry><paths><path action=\"M\">/a</path>"_ba
                               << QByteArray() << 0
                               << u"the changed files of revision 77 could not be read; svn did "
                                  u"not answer with a log document"_s;
    QTest::newRow("another document")
        << "<html><path action=\"M\">/a</path></html>"_ba << QByteArray() << 0
        << u"the changed files of revision 77 could not be read; svn "
           u"did not answer with a log document"_s;
}

// The fake gives the XML log the row's output, error and status, while the message and diff calls
// succeed. The run notes exactly one problem and exits with status 1, but it still writes the four
// files and makes rev.76. The log records zero changed files.
void tst_svn::unreadable_change_list() {
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    QFETCH(int, status);
    QFETCH(QString, problem);
    write_file(fake(u"out.xml"_s), output);
    write_file(fake(u"err.xml"_s), error);
    write_file(fake(u"status.xml"_s), QByteArray::number(status));
    write_file(fake(u"out.log"_s), "message");
    write_file(fake(u"out.diff"_s), "patch");
    const run_outcome outcome = gather_revision(u"u"_s, 77, 76, out_dir->path());
    QCOMPARE(outcome.problems, QStringList{problem});
    QCOMPARE(exit_status(outcome), 1);
    // The run goes on and writes what it can.
    QCOMPARE(list_files(out_dir->path()),
             (QStringList{u"README.txt"_s, u"diff.patch"_s, u"history.log"_s, u"message.txt"_s}));
    QVERIFY(QFileInfo(out_dir->filePath(u"rev.76"_s)).isDir());
    QVERIFY(log().contains(u"-, changed files, 0"_s));
}

// A failed cat sends its error output to the log as a byte literal. The UTF-8 bytes and CR LF are
// escaped, and double quotes are chosen because the text has an apostrophe. The failure is not a
// problem of the run, and nothing is written even though the client printed text before failing.
void tst_svn::error_output_is_logged_as_bytes() {
    write_file(fake(u"err.cat"_s), "svn: E170013: it's \xe6\x97\xa5\r\n");
    write_file(fake(u"status.cat"_s), "1");
    write_file(fake(u"out.cat"_s), "printed before failing");
    run_outcome outcome;
    export_file(u"file:///r"_s, u"/a"_s, 3, out_dir->path(), outcome);
    QVERIFY(outcome.problems.isEmpty());
    QCOMPARE(log(), QStringList{u"e, b\"svn: E170013: it's \\xe6\\x97\\xa5\\r\\n\""_s});
    QVERIFY(list_files(out_dir->path()).isEmpty());
}

// An export that succeeds with no output still creates a zero-byte file and its parent folder. A
// failed export creates neither the file nor its folder. With no output, save_commit_log and
// save_patch behave unlike export_file: they write no file.
void tst_svn::empty_file_is_written_failed_export_is_not() {
    run_outcome outcome;
    export_file(u"file:///r"_s, u"/d/empty"_s, 3, out_dir->path(), outcome);
    QVERIFY(QFileInfo::exists(out_dir->filePath(u"d/empty"_s)));
    QCOMPARE(QFileInfo(out_dir->filePath(u"d/empty"_s)).size(), 0);

    // Status 1 in status.cat makes the next cat fail.
    write_file(fake(u"status.cat"_s), "1");
    export_file(u"file:///r"_s, u"/d2/failed"_s, 3, out_dir->path(), outcome);
    QVERIFY(!QFileInfo::exists(out_dir->filePath(u"d2"_s)));
    QVERIFY(outcome.problems.isEmpty());

    // The three saved files are not written when svn printed nothing.
    save_commit_log(u"u"_s, u"3"_s, out_dir->path(), u"message.txt"_s, outcome);
    save_patch(u"u"_s, 3, out_dir->path(), outcome);
    QCOMPARE(list_files(out_dir->path()), QStringList{u"d/empty"_s});
}

// When LC_ALL or LC_CTYPE, with LANG set to C, names a bare C or POSIX locale, svn gets C.UTF-8 in
// LC_CTYPE. It also gets C.UTF-8 in LC_ALL when LC_ALL was the variable naming C. A value already
// in UTF-8, in either spelling, is passed on as given. An empty value shows as empty.
void tst_svn::locale_given_to_svn_data() {
    QTest::addColumn<QByteArray>("lc_all");
    QTest::addColumn<QByteArray>("lc_ctype");
    QTest::addColumn<QString>("seen");
    QTest::newRow("bare C") << "C"_ba << QByteArray() << u"LC_ALL=C.UTF-8 LC_CTYPE=C.UTF-8"_s;
    QTest::newRow("POSIX ctype") << QByteArray() << "POSIX"_ba << u"LC_ALL= LC_CTYPE=C.UTF-8"_s;
    QTest::newRow("utf-8 kept") << "C.UTF-8"_ba << QByteArray() << u"LC_ALL=C.UTF-8 LC_CTYPE="_s;
    QTest::newRow("utf-8 ctype kept")
        << QByteArray() << "C.utf8"_ba << u"LC_ALL= LC_CTYPE=C.utf8"_s;
}

void tst_svn::locale_given_to_svn() {
#ifdef Q_OS_WIN
    QSKIP("POSIX locales");
#endif
    QFETCH(QByteArray, lc_all);
    QFETCH(QByteArray, lc_ctype);
    QFETCH(QString, seen);
    // LANG is fixed to C so that only the two variables under test decide what svn sees; the fake
    // writes the two values it got to locale.txt.
    qputenv("LANG", "C");
    qputenv("LC_ALL", lc_all);
    qputenv("LC_CTYPE", lc_ctype);
    run_outcome outcome;
    QVERIFY(run({u"svn"_s, u"info"_s}, outcome));
    QCOMPARE(QString::fromUtf8(read_file(fake(u"locale.txt"_s))).trimmed(), seen);
}

// With PATH holding only an empty folder, gather_revision stops at the first failed start. It
// notes one problem, sets client_missing, and logs one 'cannot start svn' entry. No call is
// recorded and no changed-files count is logged, so the later steps are not tried.
void tst_svn::missing_client_stops_the_run() {
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    write_file(fake(u"out.xml"_s), "<log><path action=\"M\">/a</path></log>");
    const run_outcome outcome = gather_revision(u"u"_s, 5, 4, out_dir->path());
    QVERIFY(outcome.client_missing);
    QCOMPARE(outcome.problems.size(), 1);
    QVERIFY2(outcome.problems[0].startsWith(u"svn could not be started (\"svn\" was not found"_s),
             qPrintable(outcome.problems[0]));
    QCOMPARE(exit_status(outcome), 1);
    QVERIFY(calls().isEmpty());
    QCOMPARE(log().filter(u"e, cannot start svn"_s).size(), 1);
    QVERIFY(!log().contains(u"-, changed files, 0"_s));
}

QTEST_GUILESS_MAIN(tst_svn)
#include "tst_svn.moc"
