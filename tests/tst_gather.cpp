/*
 * Builds one sample repository with svnadmin and svn for the whole test case, then runs
 * gather_revision against it and checks the report folder it writes: the rev.<previous> and
 * rev.<revision> trees of the changed files, README.txt, diff.patch, history.log and message.txt.
 * Each test gets fresh output and log folders from init, and the log is pointed at the log folder
 * so log() reads only that test's messages. Results are checked against what the svn client itself
 * prints or exports, so the expected bytes come from svn rather than from the tool.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "report/gather.h"
#include "support.h"

using namespace Qt::StringLiterals;

// The report run against real repositories made with svnadmin and svn.
class tst_gather : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void report_matches_svn_byte_for_byte();
    void log_records_the_run_in_order();
    void trailing_slash_makes_no_difference();
    void second_run_replaces_files();
    void deleted_only_revision();
    void revision_two_uses_range_from_one();
    void sub_folder_location_fails_exports_only();
    void revision_beyond_head();
    void folder_in_the_way_data();
    void folder_in_the_way();

private:
    // Runs svn with the given arguments and returns its standard output; a non-zero exit only
    // warns, so the caller's comparison fails with the two outputs shown.
    QByteArray svn_output(const QStringList& args) const;
    // Reads the messages of the log file in the current test's log folder, as split by
    // log_messages.
    QStringList log() const { return log_messages(log_dir->filePath(u"tolvenar.log"_s)); }
    QTemporaryDir repo_dir;
    sample_repository repo;
    std::unique_ptr<QTemporaryDir> log_dir, out_dir;
    // TMPDIR as it was before any test, restored between tests by init and at the end by
    // cleanupTestCase.
    QByteArray saved_tmpdir;
};

void tst_gather::initTestCase() {
    saved_tmpdir = qgetenv("TMPDIR");
    QVERIFY(build_sample_repository(repo_dir.path(), repo));
}

void tst_gather::init() {
    // Temporary folders go where they always go, not into the previous test's log folder.
    point_log_at(QString::fromLocal8Bit(saved_tmpdir));
    log_dir = std::make_unique<QTemporaryDir>();
    out_dir = std::make_unique<QTemporaryDir>();
    // Only after both folders exist is the log moved into the new log folder.
    point_log_at(log_dir->path());
}

void tst_gather::cleanupTestCase() {
    point_log_at(QString::fromLocal8Bit(saved_tmpdir));
}

QByteArray tst_gather::svn_output(const QStringList& args) const {
    QByteArray out;
    if (run_program(u"svn"_s, args, {}, &out) != 0)
        qWarning() << "svn" << args << "failed";
    return out;
}

// Prefixes each path with the folder by plain concatenation, adding no separator, so the paths
// carry their own leading one; the result is sorted to match list_files order.
static QStringList under(const QString& folder, const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        out << folder + p;
    out.sort();
    return out;
}

void tst_gather::report_matches_svn_byte_for_byte() {
    const QString tpath = out_dir->filePath(u"report"_s);
    // Revision 2 against previous revision 1, written to a folder that does not exist yet.
    const run_outcome outcome = gather_revision(repo.url, 2, 1, tpath);
    QCOMPARE(outcome.problems, QStringList());

    // svn export gives each side's tree independently of the file locations the tool builds.
    const QString exported = out_dir->filePath(u"exported"_s);
    for (const char* r : {"1", "2"})
        QCOMPARE(
            run_program(u"svn"_s, {u"export"_s, u"-q"_s, u"-r"_s, QString::fromLatin1(r),
                                   repo.url + u"/trunk"_s,
                                   exported + u"/rev."_s + QString::fromLatin1(r) + u"/trunk"_s}),
            0);

    // The report should hold exactly the files that exist on each side of the change plus the four
    // report files, with nothing for paths missing on one side.
    QStringList expected = under(u"rev.1"_s, repo.older_side) + under(u"rev.2"_s, repo.newer_side);
    expected << u"README.txt"_s << u"diff.patch"_s << u"history.log"_s << u"message.txt"_s;
    expected.sort();
    QCOMPARE(list_files(tpath), expected);
    for (const QString& f : expected) {
        if (!f.startsWith(u"rev."_s))
            continue;
        // Only the revision trees have an exported counterpart; the four report files are checked
        // against svn's output further down.
        QCOMPARE(read_file(tpath + u'/' + f), read_file(exported + u'/' + f));
    }
    // Files that are empty on one side must still be written with zero bytes rather than skipped.
    QCOMPARE(QFileInfo(tpath + u"/rev.2/trunk/emptied.txt"_s).size(), 0);
    QCOMPARE(QFileInfo(tpath + u"/rev.1/trunk/was_empty.txt"_s).size(), 0);
    // Names with '%' and '@' must reach svn unchanged; pct%41.txt must not be read as an escaped
    // name.
    QCOMPARE(read_file(tpath + u"/rev.1/trunk/pct%41.txt"_s), "percent r1\n"_ba);
    QCOMPARE(read_file(tpath + u"/rev.2/trunk/at@sign.txt"_s), "at r2\n"_ba);
    QCOMPARE(read_file(tpath + u"/rev.2/trunk/later_deleted.txt"_s), "v2\n"_ba);
    // A folder added in revision 2 appears as a folder in the newer tree.
    QVERIFY(QFileInfo(tpath + u"/rev.2/trunk/newdir"_s).isDir());

    QCOMPARE(read_file(tpath + u"/message.txt"_s),
             svn_output({u"log"_s, repo.url, u"-r"_s, u"2"_s, u"-v"_s}));
    QCOMPARE(read_file(tpath + u"/history.log"_s),
             svn_output({u"log"_s, repo.url, u"-r"_s, u"1:2"_s, u"-v"_s}));
    QCOMPARE(read_file(tpath + u"/diff.patch"_s),
             svn_output({u"diff"_s, repo.url, u"-c"_s, u"2"_s, u"-x"_s, u"-p"_s}));
    QVERIFY(read_file(tpath + u"/message.txt"_s).contains("r2: the revision under review"));
}

void tst_gather::log_records_the_run_in_order() {
    const QString tpath = out_dir->filePath(u"report"_s);
    gather_revision(repo.url, 2, 1, tpath);
    // The expected log: output folder, count of changed files, then one export message per changed
    // path, each followed by one error for every side on which that path is absent.
    QStringList expected{u"-, output, "_s + tpath,
                         u"-, changed files, "_s + QString::number(repo.changed_in_r2.size())};
    for (const QString& path : repo.changed_in_r2) {
        expected << u"-, export, "_s + path;
        if (!repo.older_side.contains(path))
            expected << u"e"_s;
        if (!repo.newer_side.contains(path))
            expected << u"e"_s;
    }
    QStringList got = log();
    // Error messages starting with "e, b" are cut to a bare "e", so the comparison checks where
    // errors come in the order, not their wording.
    for (QString& m : got)
        if (m.startsWith(u"e, b"_s))
            m = u"e"_s;
    QCOMPARE(got, expected);
}

void tst_gather::trailing_slash_makes_no_difference() {
    const QString plain = out_dir->filePath(u"plain"_s);
    const QString slash = out_dir->filePath(u"slash"_s);
    gather_revision(repo.url, 2, 1, plain);
    // A doubled slash on the location and a trailing slash on the output folder must give the same
    // files and bytes as the plain form and report no problems.
    QCOMPARE(gather_revision(repo.url + u"//"_s, 2, 1, slash + u'/').problems, QStringList());
    const QStringList files = list_files(plain);
    QCOMPARE(list_files(slash), files);
    for (const QString& f : files)
        if (f.startsWith(u"rev."_s))
            QCOMPARE(read_file(slash + u'/' + f), read_file(plain + u'/' + f));
    // The log keeps the output folder exactly as given, trailing slash included.
    QVERIFY(log().contains(u"-, output, "_s + slash + u'/'));
}

void tst_gather::second_run_replaces_files() {
    const QString tpath = out_dir->filePath(u"report"_s);
    gather_revision(repo.url, 2, 1, tpath);
    // The stale text is longer than the real content, so a rewrite that did not truncate would
    // leave its tail behind.
    write_file(tpath + u"/rev.2/trunk/a.txt"_s, "stale and much longer than the real content\n");
    write_file(tpath + u"/message.txt"_s, "stale");
    // keep.txt is not a changed file; the second run overwrites what it writes and leaves other
    // files in the folder alone.
    write_file(tpath + u"/rev.2/keep.txt"_s, "left alone");
    QCOMPARE(gather_revision(repo.url, 2, 1, tpath).problems, QStringList());
    QCOMPARE(read_file(tpath + u"/rev.2/trunk/a.txt"_s), "alpha\nbeta\n"_ba);
    QVERIFY(read_file(tpath + u"/message.txt"_s).contains("r2: the revision under review"));
    QCOMPARE(read_file(tpath + u"/rev.2/keep.txt"_s), "left alone"_ba);
}

void tst_gather::deleted_only_revision() {
    const QString tpath = out_dir->filePath(u"report"_s);
    // Revision 3 only deletes, so no changed file is counted and both revision folders exist but
    // stay empty.
    QCOMPARE(gather_revision(repo.url, 3, 2, tpath).problems, QStringList());
    QCOMPARE(list_files(tpath),
             (QStringList{u"README.txt"_s, u"diff.patch"_s, u"history.log"_s, u"message.txt"_s}));
    QVERIFY(QFileInfo(tpath + u"/rev.2"_s).isDir());
    QVERIFY(QFileInfo(tpath + u"/rev.3"_s).isDir());
    QVERIFY(log().contains(u"-, changed files, 0"_s));
}

void tst_gather::revision_two_uses_range_from_one() {
    QTemporaryDir small;
    // A separate repository with three commits of file.txt directly under its root.
    const QString url = build_small_repository(small.path(), 3);
    QVERIFY(!url.isEmpty());
    const QString tpath = out_dir->filePath(u"report"_s);
    QCOMPARE(gather_revision(url, 2, 1, tpath).problems, QStringList());
    const QByteArray history = read_file(tpath + u"/history.log"_s);
    // The history ends at the requested revision: commit 3 exists in the repository but must not
    // be listed.
    QCOMPARE(history, svn_output({u"log"_s, url, u"-r"_s, u"1:2"_s, u"-v"_s}));
    QVERIFY(history.contains("commit 1") && history.contains("commit 2"));
    QVERIFY(!history.contains("commit 3"));
    QCOMPARE(read_file(tpath + u"/rev.1/file.txt"_s), "revision 1\n"_ba);
    QCOMPARE(read_file(tpath + u"/rev.2/file.txt"_s), "revision 2\n"_ba);
}

void tst_gather::sub_folder_location_fails_exports_only() {
    const QString tpath = out_dir->filePath(u"report"_s);
    // Pointing at /trunk makes the export paths wrong, yet the run reports no problem and still
    // writes the four report files.
    const run_outcome outcome = gather_revision(repo.url + u"/trunk"_s, 2, 1, tpath);
    QCOMPARE(outcome.problems, QStringList());
    QCOMPARE(list_files(tpath),
             (QStringList{u"README.txt"_s, u"diff.patch"_s, u"history.log"_s, u"message.txt"_s}));
    // Two error messages per changed file, one for each side's failed export.
    QCOMPARE(log().filter(u"e, "_s).size(), 2 * repo.changed_in_r2.size());
}

void tst_gather::revision_beyond_head() {
    const QString tpath = out_dir->filePath(u"report"_s);
    // Both revisions lie past the repository's head.
    const run_outcome outcome = gather_revision(repo.url, 99, 98, tpath);
    QCOMPARE(outcome.problems.size(), 1);
    // The single problem starts with this prefix and then carries svn's own error text.
    QVERIFY2(outcome.problems[0].startsWith(u"the changed files of revision 99 could not be read: "
                                            u"svn: E160006"_s),
             qPrintable(outcome.problems[0]));
    QCOMPARE(exit_status(outcome), 1);
    // Only README.txt is written, but both revision folders are still created.
    QCOMPARE(list_files(tpath), QStringList{u"README.txt"_s});
    QVERIFY(QFileInfo(tpath + u"/rev.98"_s).isDir());
    QVERIFY(QFileInfo(tpath + u"/rev.99"_s).isDir());
    QVERIFY(log().contains(u"-, changed files, 0"_s));
}

void tst_gather::folder_in_the_way_data() {
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("still_written");
    // Each row puts a file where the report needs a folder (or, in the last row, a folder where it
    // needs a file), and names another output that must still be written.
    QTest::newRow("revision folder") << u"rev.1"_s << u"rev.2/trunk/a.txt"_s;
    QTest::newRow("folder inside a revision") << u"rev.2/trunk"_s << u"rev.1/trunk/a.txt"_s;
    QTest::newRow("file name taken by a folder")
        << u"rev.2/trunk/a.txt/x"_s << u"rev.2/trunk/new.txt"_s;
}

void tst_gather::folder_in_the_way() {
    QFETCH(QString, blocker);
    QFETCH(QString, still_written);
    const QString tpath = out_dir->filePath(u"report"_s);
    // write_file creates the parent folders, so the blocker sits at the exact path given.
    write_file(tpath + u'/' + blocker, "in the way");
    const run_outcome outcome = gather_revision(repo.url, 2, 1, tpath);
    QVERIFY(!outcome.problems.isEmpty());
    QCOMPARE(exit_status(outcome), 1);
    QVERIFY(log().filter(u"e, cannot "_s).size() >= 1);
    // Every "e, cannot ..." log message matches exactly one reported problem.
    QCOMPARE(log().filter(u"e, cannot "_s).size(), outcome.problems.size());
    // The run goes on with the rest.
    QVERIFY(QFileInfo::exists(tpath + u'/' + still_written));
    QVERIFY(QFileInfo::exists(tpath + u"/diff.patch"_s));
}

QTEST_GUILESS_MAIN(tst_gather)
#include "tst_gather.moc"
