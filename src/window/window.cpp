#include "window/window.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "identity.h"
#include "log/log.h"
#include "report/gather.h"
#include "report/revision.h"
#include "report/svn.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

QMainWindow* root = nullptr;              // written by the window thread
QLineEdit* entry1 = nullptr;              // written by the window thread
QLineEdit* entry2 = nullptr;              // written by the window thread
QPushButton* button = nullptr;            // written by the window thread
std::atomic<bool> thread_running{false};  // set by the window thread, cleared by the worker
QString dpath;                            // written by the worker thread

// The three hooks below are written by the window thread, and only by tests before the window
// is built; the worker reaches them through on_window_thread.
std::function<QString(const QString&)> choose_output_path = [](const QString& proposed) {
    return QFileDialog::getSaveFileName(root, QString(), proposed);
};
std::function<void(const QString&)> open_folder = [](const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
};
std::function<void(const QString&)> show_information = [](const QString& text) {
    QMessageBox::information(root, toolname, text, QMessageBox::Ok);
};

namespace {

// Runs f on the window thread and waits for it, so that the worker never touches a widget.
template <typename F>
auto on_window_thread(F f) {
    using result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<result>) {
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::BlockingQueuedConnection);
    } else {
        result value{};
        QMetaObject::invokeMethod(qApp, std::move(f), Qt::BlockingQueuedConnection, &value);
        return value;
    }
}

void set_controls_enabled(bool enabled) {
    entry1->setEnabled(enabled);
    entry2->setEnabled(enabled);
    button->setEnabled(enabled);
}

void set_busy_cursor(bool busy) {
    for (QWidget* w : {static_cast<QWidget*>(root), static_cast<QWidget*>(entry1),
                       static_cast<QWidget*>(entry2), static_cast<QWidget*>(button)}) {
        if (busy)
            w->setCursor(Qt::BusyCursor);
        else
            w->unsetCursor();
    }
    // QLineEdit's own text cursor is lost by unsetCursor.
    if (!busy) {
        entry1->setCursor(Qt::IBeamCursor);
        entry2->setCursor(Qt::IBeamCursor);
    }
}

QString without_line_breaks(QString text) {
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

// Puts w into a cell of its own with the given padding around it.
QWidget* padded(QWidget* w, int horizontal, int vertical, Qt::Alignment alignment) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(0);
    layout->addWidget(w, 0, alignment);
    return cell;
}

// A line edit wide enough for the given number of average characters of its font.
void set_width_in_characters(QLineEdit* edit, int characters) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QFontMetrics metrics = edit->fontMetrics();
    const QSize text(metrics.averageCharWidth() * characters, metrics.height());
    const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit);
    edit->setFixedWidth(size.width());
}

// Runs the request itself; the caller brings the window back whatever happens here.
void handle_request() {
    const QString url = without_line_breaks(on_window_thread([] { return entry1->text(); }));
    const QString rev_text = without_line_breaks(on_window_thread([] { return entry2->text(); }));
    dlog(u"n, "_s + url + u", "_s + rev_text);
    const QDateTime now = QDateTime::currentDateTime();
    if (url.isEmpty() || rev_text.isEmpty() || !is_valid(rev_text))
        return;
    if (const QString refusal = location_refusal(url); !refusal.isEmpty()) {
        on_window_thread([&] { show_information(toolname + u": "_s + refusal); });
        return;
    }

    const QString proposed =
        now.toString(u"yyMMddHHmmss") + u'_' + toolname + u"_rev."_s + rev_text;
    const QString chosen = on_window_thread([&] { return choose_output_path(proposed); });
    if (chosen.isEmpty())
        return;
    dpath = chosen + QDir::separator();
    const long long rev = *read_integer(rev_text);
    on_window_thread([] { set_busy_cursor(true); });
    const run_outcome outcome = gather_revision(url, rev, rev - 1, dpath);
    on_window_thread([&] {
        set_busy_cursor(false);
        open_folder(dpath);
        if (!outcome.problems.isEmpty())
            show_information(outcome_text(outcome));
    });
}

// Qt ends the process with abort() on a fatal message, such as a display it cannot open;
// that is an ordinary failure to start, said plainly with status 1.
void exit_quietly_on_fatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "%s: the window could not be opened; give URL REV on the command "
                     "line instead\n",
                     toolname.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace

QString get_resource_path(const QString& relative_path) {
    const QString embedded = u":/"_s + relative_path;
    if (QFile::exists(embedded))
        return embedded;
    return QDir::current().absoluteFilePath(relative_path);
}

void build_window() {
    root = new QMainWindow;
    root->setWindowTitle(toolname);
    // The process ends with its window; on_close is reached through lastWindowClosed.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, on_close,
                     Qt::DirectConnection);
    root->setWindowIcon(QIcon(get_resource_path(u"icon.ico"_s)));

    entry1 = new QLineEdit;
    entry2 = new QLineEdit;
    button = new QPushButton(u"Submit"_s);
    set_width_in_characters(entry1, 40);
    set_width_in_characters(entry2, 30);
    QObject::connect(button, &QPushButton::clicked, button, on_button_click);

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(padded(entry1, 3, 3, Qt::AlignCenter), 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(padded(entry2, 3, 3, Qt::AlignLeft), 1, 0, Qt::AlignLeft);
    grid->addWidget(padded(button, 0, 3, Qt::AlignCenter), 1, 1, Qt::AlignCenter);
    root->setCentralWidget(central);
    root->layout()->setSizeConstraint(QLayout::SetFixedSize);
    root->show();
}

int run_window(int& argc, char** argv) {
    qInstallMessageHandler(exit_quietly_on_fatal);
    // Nobody watches a terminal for the window, so svn's prompts must fail at once.
    client_stdin_forwarded = false;
    QApplication app(argc, argv);
    build_window();
    app.exec();
    // Normally on_close has ended the process already; either way nothing is torn down
    // under a worker that may still be running.
    on_close();
    return 0;
}

void on_close() {
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 0);
#else
    // No clean-up: a worker may still be running, and the files it wrote stay.
    _exit(0);
#endif
}

void on_button_click() {
    if (thread_running) {
        show_information(u"処理中です"_s);
        return;
    }
    thread_running = true;
    set_controls_enabled(false);
    // Detached: the worker must not keep the process alive when the window closes.
    std::thread(long_running_task).detach();
}

void long_running_task() {
    try {
        handle_request();
    } catch (...) {
        dlog(u"e, the request ended unexpectedly"_s);
    }
    on_window_thread([] {
        set_busy_cursor(false);
        set_controls_enabled(true);
    });
    thread_running = false;
}
