/*
 * Drives the main window through its globals: entry1 and entry2 are filled and button is clicked.
 * The hooks choose_output_path, open_folder and show_information are replaced by lambdas that
 * record the proposed names, opened folders and message texts. initTestCase builds a real
 * repository with seven revisions and builds the window once. init gives each test fresh log,
 * output and fake-client folders and restores PATH, so a test uses the real svn unless it calls
 * use_fake_svn. main also serves as the child process of the close test, chosen by an environment
 * variable.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support.h"
#include "window/window.h"

using namespace Qt::StringLiterals;

// The window driven as a user would, with the save dialog, the file browser and the message
// boxes replaced so that nothing waits for a person.
class tst_window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layout_title_icon_and_fixed_size();
    void resource_path();
    void valid_request_runs_one_report();
    void second_submit_during_a_run();
    void invalid_request_only_logs_data();
    void invalid_request_only_logs();
    void cancelled_dialog_then_second_submit();
    void line_breaks_removed_spaces_kept();
    void revision_text_with_spaces();
    void location_beginning_with_dash();
    void failing_run_shows_the_outcome();
    void svn_gets_no_terminal();
    void closing_during_a_run_exits_with_zero();

private:
    void submit(const QString& url, const QString& rev);
    bool wait_for_idle();
    bool idle() const;
    void use_fake_svn() { qputenv("PATH", QFile::encodeName(fake_dir->path()) + ":" + saved_path); }
    QStringList log() const { return log_messages(log_dir->filePath(u"tolvenar.log"_s)); }

    QTemporaryDir repo_dir;
    QString url;  // a real repository with seven revisions
    std::unique_ptr<QTemporaryDir> log_dir, out_dir, fake_dir;
    QByteArray saved_path, saved_tmpdir;
    // What the replaced save dialog returns; an empty value acts as a cancelled dialog.
    QString next_choice;
    // One entry per call of the matching hook, cleared in init.
    QStringList proposals, opened, boxes;
};

void tst_window::initTestCase() {
    saved_path = qgetenv("PATH");
    saved_tmpdir = qgetenv("TMPDIR");
    url = build_small_repository(repo_dir.path(), 7);
    QVERIFY(!url.isEmpty());
    choose_output_path = [this](const QString& proposed) {
        proposals << proposed;
        return next_choice;
    };
    open_folder = [this](const QString& folder) { opened << folder; };
    show_information = [this](const QString& text) { boxes << text; };
    build_window();
    QVERIFY(QTest::qWaitForWindowExposed(root));
}

void tst_window::init() {
    // The log is pointed back at TMPDIR before the previous log folder is deleted by the
    // reassignment, so the log is never aimed at a removed folder.
    point_log_at(QString::fromLocal8Bit(saved_tmpdir));
    log_dir = std::make_unique<QTemporaryDir>();
    out_dir = std::make_unique<QTemporaryDir>();
    fake_dir = std::make_unique<QTemporaryDir>();
    write_fake_svn(fake_dir->path());
    point_log_at(log_dir->path());
    // Restores the inherited PATH so the real svn is used unless a test opts into the fake.
    qputenv("PATH", saved_path);
    proposals.clear();
    opened.clear();
    boxes.clear();
    next_choice = out_dir->filePath(u"report"_s);
    // Every test must start with no run active.
    QVERIFY(idle());
}

void tst_window::cleanup() {
    QVERIFY(wait_for_idle());
    qputenv("PATH", saved_path);
}

bool tst_window::idle() const {
    // Idle means no worker is running and all three inputs are enabled again; a run disables them,
    // as second_submit_during_a_run checks.
    return !thread_running && entry1->isEnabled() && entry2->isEnabled() && button->isEnabled();
}

bool tst_window::wait_for_idle() {
    // Polls for up to 60 seconds while processing events.
    return QTest::qWaitFor([this] { return idle(); }, 60000);
}

void tst_window::submit(const QString& location, const QString& rev) {
    entry1->setText(location);
    entry2->setText(rev);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Checks the window's look: the title, an icon with a 32x32 size, a fixed size, and no labels,
// menu bar or status bar.
void tst_window::layout_title_icon_and_fixed_size() {
    QCOMPARE(root->windowTitle(), u"tolvenar"_s);
    QVERIFY(!root->windowIcon().isNull());
    QVERIFY(root->windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(root->minimumSize(), root->maximumSize());
    QCOMPARE(root->size(), root->minimumSize());
    QCOMPARE(button->text(), u"Submit"_s);
    QVERIFY(root->findChildren<QLabel*>().isEmpty());
    QVERIFY(root->findChildren<QMenuBar*>().isEmpty());
    QVERIFY(root->findChildren<QStatusBar*>().isEmpty());

    // Widths follow the font: 40 and 30 average characters plus the same frame.
    const int average = entry1->fontMetrics().averageCharWidth();
    // Both entries share the same frame, so their widths differ by exactly 10 average characters;
    // with an average of 7 pixels, entry1 is 70 pixels wider.
    QCOMPARE(entry1->width() - entry2->width(), 10 * average);
    QVERIFY(entry2->width() > 30 * average);
    // entry1 is centred across both columns with 3 pixels around it; entry2 sits at the left.
    const QPoint e1 = entry1->mapTo(root, QPoint(0, 0));
    const QPoint e2 = entry2->mapTo(root, QPoint(0, 0));
    const QPoint b = button->mapTo(root, QPoint(0, 0));
    QVERIFY(qAbs((e1.x() + entry1->width() / 2) - root->width() / 2) <= 1);
    QCOMPARE(e1.y(), 3);
    QCOMPARE(e2.x(), 3);
    // 3 pixels below entry1 plus 3 above entry2 make a 6-pixel gap between the two rows.
    QCOMPARE(e2.y(), e1.y() + entry1->height() + 3 + 3);
    QVERIFY(b.x() >= e2.x() + entry2->width() + 3);
    // The window ends 3 pixels below whichever of entry2 and button reaches lower.
    QCOMPARE(root->height(), qMax(e2.y() + entry2->height(), b.y() + button->height()) + 3);
}

// A name found in the resources maps to its ':/' path; any other name resolves to an absolute path
// in the current directory.
void tst_window::resource_path() {
    QCOMPARE(get_resource_path(u"icon.ico"_s), u":/icon.ico"_s);
    QCOMPARE(get_resource_path(u"missing.txt"_s),
             QDir::current().absoluteFilePath(u"missing.txt"_s));
    QVERIFY(QDir::isAbsolutePath(get_resource_path(u"missing.txt"_s)));
}

// A real run for revision 3. The proposed name is twelve digits, then the fixed middle part and
// the revision text. The chosen folder gains a trailing separator and is opened once. rev.2 and
// rev.3 hold the file as it was at those revisions. The first log line records the request and the
// second the output folder.
void tst_window::valid_request_runs_one_report() {
    submit(url, u"3"_s);
    QVERIFY(wait_for_idle());
    const QString chosen = out_dir->filePath(u"report"_s);
    QCOMPARE(dpath, chosen + QDir::separator());
    QCOMPARE(opened, QStringList{dpath});
    QCOMPARE(boxes, QStringList());
    QCOMPARE(proposals.size(), 1);
    QVERIFY2(QRegularExpression(u"^\\d{12}_tolvenar_rev\\.3$"_s).match(proposals[0]).hasMatch(),
             qPrintable(proposals[0]));
    QCOMPARE(read_file(chosen + u"/rev.2/file.txt"_s), "revision 2\n"_ba);
    QCOMPARE(read_file(chosen + u"/rev.3/file.txt"_s), "revision 3\n"_ba);
    QVERIFY(QFile::exists(chosen + u"/README.txt"_s));
    QVERIFY(QFile::exists(chosen + u"/history.log"_s));
    const QStringList messages = log();
    QCOMPARE(messages.value(0), u"n, "_s + url + u", 3"_s);
    QCOMPARE(messages.value(1), u"-, output, "_s + dpath);
    QCOMPARE(root->cursor().shape(), Qt::ArrowCursor);
}

void tst_window::second_submit_during_a_run() {
    use_fake_svn();
    // A one-second pause in the fake's log call keeps the run busy long enough to try a second
    // submit.
    write_file(fake_dir->filePath(u"sleep.log"_s), "1");
    submit(u"file:///r"_s, u"5"_s);
    QVERIFY(thread_running);
    QVERIFY(!button->isEnabled() && !entry1->isEnabled() && !entry2->isEnabled());
    // The busy cursor may be set a little after the click, so it is polled for up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(root->cursor().shape(), Qt::BusyCursor, 10000);
    QCOMPARE(entry1->cursor().shape(), Qt::BusyCursor);

    QTest::mouseClick(button, Qt::LeftButton);  // disabled: nothing happens
    QCOMPARE(boxes, QStringList());
    on_button_click();  // reached anyway: the busy flag answers
    QCOMPARE(boxes, QStringList{u"処理中です"_s});

    QVERIFY(wait_for_idle());
    QCOMPARE(proposals.size(), 1);
    QCOMPARE(log().filter(QRegularExpression(u"^n, "_s)).size(), 1);
    QCOMPARE(root->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(entry1->cursor().shape(), Qt::IBeamCursor);
}

// Requests refused before any run: an empty location or revision, revision 1 (is_valid needs at
// least 2), a word instead of a number, and fields of only line breaks, which are removed before
// logging. Each is logged as 'n, location, revision', and no hook is called.
void tst_window::invalid_request_only_logs_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("rev");
    QTest::addColumn<QString>("logged");
    QTest::newRow("empty location") << QString() << u"5"_s << u"n, , 5"_s;
    QTest::newRow("empty revision") << u"file:///r"_s << QString() << u"n, file:///r, "_s;
    QTest::newRow("revision 1") << u"file:///r"_s << u"1"_s << u"n, file:///r, 1"_s;
    QTest::newRow("not a number") << u"file:///r"_s << u"HEAD"_s << u"n, file:///r, HEAD"_s;
    QTest::newRow("only line breaks") << u"\r\n"_s << u"\n"_s << u"n, , "_s;
}

void tst_window::invalid_request_only_logs() {
    QFETCH(QString, location);
    QFETCH(QString, rev);
    QFETCH(QString, logged);
    use_fake_svn();
    submit(location, rev);
    QVERIFY(wait_for_idle());
    QCOMPARE(log(), QStringList{logged});
    QCOMPARE(proposals, QStringList());
    QCOMPARE(boxes, QStringList());
    QCOMPARE(opened, QStringList());
    // No calls.txt means the fake client was never started.
    QVERIFY(!QFile::exists(fake_dir->filePath(u"calls.txt"_s)));
}

// An empty choice from the dialog ends the run after the request line is logged, with nothing
// written and no folder opened. A second click with the same fields proposes a name again and
// completes the run.
void tst_window::cancelled_dialog_then_second_submit() {
    next_choice.clear();
    submit(url, u"2"_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(proposals.size(), 1);
    QCOMPARE(opened, QStringList());
    QVERIFY(QDir(out_dir->path()).isEmpty());
    QCOMPARE(log().size(), 1);

    next_choice = out_dir->filePath(u"second"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(wait_for_idle());
    QCOMPARE(proposals.size(), 2);
    QCOMPARE(opened, QStringList{next_choice + QDir::separator()});
    QCOMPARE(read_file(next_choice + u"/rev.2/file.txt"_s), "revision 2\n"_ba);
}

void tst_window::line_breaks_removed_spaces_kept() {
    use_fake_svn();
    submit(u"file:///r \r\n"_s, u"5\n"_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(log().value(0), u"n, file:///r , 5"_s);
    QVERIFY(read_file(fake_dir->filePath(u"calls.txt"_s))
                .startsWith("log\nfile:///r \n-r\n5\n-v\n--\n"));
    const QByteArray notice = read_file(out_dir->filePath(u"report/README.txt"_s));
    QVERIFY(notice.contains(u"\u3000リポジトリ： file:///r \n"_s.toUtf8()) ||
            notice.contains(u"\u3000リポジトリ： file:///r \r\n"_s.toUtf8()));
}

// The revision text is used as typed in the proposed name and the log, while the run reads it as 7
// and exports rev.6 and rev.7.
void tst_window::revision_text_with_spaces() {
    submit(url, u" 7 "_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(proposals.size(), 1);
    QVERIFY2(proposals[0].endsWith(u"_tolvenar_rev. 7 "_s), qPrintable(proposals[0]));
    QCOMPARE(read_file(out_dir->filePath(u"report/rev.6/file.txt"_s)), "revision 6\n"_ba);
    QCOMPARE(read_file(out_dir->filePath(u"report/rev.7/file.txt"_s)), "revision 7\n"_ba);
    QCOMPARE(log().value(0), u"n, "_s + url + u",  7 "_s);
}

// A location starting with '-' gets a message box before the dialog or any svn call, so svn never
// receives it as an option.
void tst_window::location_beginning_with_dash() {
    use_fake_svn();
    submit(u"--diff-cmd=/bin/sh"_s, u"5"_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(u"must not begin with \"-\""_s), qPrintable(boxes[0]));
    QCOMPARE(proposals, QStringList());
    QVERIFY(!QFile::exists(fake_dir->filePath(u"calls.txt"_s)));
}

// With no svn on PATH, the outcome text appears in one box starting with the program name, and
// README.txt is still written.
void tst_window::failing_run_shows_the_outcome() {
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    submit(url, u"4"_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(u"tolvenar: svn could not be started"_s), qPrintable(boxes[0]));
    QVERIFY(QFile::exists(out_dir->filePath(u"report/README.txt"_s)));
}

// The fake records what its standard input refers to, read through /proc, so the test runs only on
// Linux and expects /dev/null rather than a terminal.
void tst_window::svn_gets_no_terminal() {
#ifndef Q_OS_LINUX
    QSKIP("reads /proc");
#endif
    use_fake_svn();
    submit(u"file:///r"_s, u"5"_s);
    QVERIFY(wait_for_idle());
    QCOMPARE(read_file(fake_dir->filePath(u"stdin.txt"_s)).trimmed(), "/dev/null"_ba);
}

// Runs this same program as a child, with TST_WINDOW_CLOSE_CHILD naming the output folder, the
// fake first on PATH and TMPDIR set to the log folder. The fake's diff sleeps for 60 seconds, so
// an exit status of 0 within 15 seconds shows that closing did not wait for the worker.
// history.log and rev.4 were written before the close; README.txt was not.
void tst_window::closing_during_a_run_exits_with_zero() {
    write_file(fake_dir->filePath(u"sleep.diff"_s), "60");
    write_file(fake_dir->filePath(u"out.log"_s), "a log entry\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TST_WINDOW_CLOSE_CHILD"_s, out_dir->filePath(u"report"_s));
    env.insert(u"PATH"_s, fake_dir->path() + u':' + QString::fromLocal8Bit(saved_path));
    env.insert(u"TMPDIR"_s, log_dir->path());
    QElapsedTimer timer;
    timer.start();
    QByteArray err;
    QCOMPARE(run_program(QCoreApplication::applicationFilePath(), {}, {}, nullptr, &err, env), 0);
    QVERIFY2(timer.elapsed() < 15000, "the process waited for the worker");
    // What was written before the close stays.
    QCOMPARE(read_file(out_dir->filePath(u"report/history.log"_s)), "a log entry\n"_ba);
    QVERIFY(QFileInfo(out_dir->filePath(u"report/rev.4"_s)).isDir());
    QVERIFY(!QFile::exists(out_dir->filePath(u"report/README.txt"_s)));
}

// The child of closing_during_a_run_exits_with_zero: starts a run that blocks in svn diff,
// then closes the window; reaching the end of this function is a failure.
static int close_during_run(int argc, char** argv, const QString& folder) {
    QApplication app(argc, argv);
    // The hooks accept the given folder and turn folder opening and message boxes into no-ops.
    choose_output_path = [folder](const QString&) { return folder; };
    open_folder = [](const QString&) {};
    show_information = [](const QString&) {};
    build_window();
    entry1->setText(u"file:///r"_s);
    entry2->setText(u"5"_s);
    button->click();
    // Closed from inside the event loop, as the title-bar button would.
    QTimer poll;
    // The poll waits for history.log, which shows the run has moved past the log calls. After 20
    // seconds it closes the window anyway.
    QDeadlineTimer deadline(20000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFile::exists(folder + u"/history.log"_s) || deadline.hasExpired()) {
            poll.stop();
            QTimer::singleShot(300, root, [] { root->close(); });  // svn diff is running by then
        }
    });
    poll.start(20);
    app.exec();
    return 3;
}

int main(int argc, char** argv) {
    // A non-empty TST_WINDOW_CLOSE_CHILD turns this process into the close test's child instead of
    // running the test slots, which is why main is defined here rather than by a QTest macro.
    const QString child = qEnvironmentVariable("TST_WINDOW_CLOSE_CHILD");
    if (!child.isEmpty())
        return close_during_run(argc, argv, child);
    QApplication app(argc, argv);
    tst_window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
