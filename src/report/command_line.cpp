/*
 * Runs the tool in command-line mode. It parses a repository location, a revision and an optional
 * output folder, turns bad input into usage errors, and hands the run to gather_revision. While
 * the run goes on, each step is redrawn on one line of standard error when that is a terminal.
 * Afterwards any recorded problems are printed, and the outcome decides the exit status.
 */
#include "report/command_line.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <cstdio>

#include "identity.h"
#include "report/gather.h"
#include "report/outcome.h"
#include "report/revision.h"
#include "report/terminal.h"

using namespace Qt::StringLiterals;

namespace {

qsizetype progress_shown = 0;  // length of the progress line on screen; written by the main thread

void print(FILE* stream, const QString& text) {
    // Converted to the local 8-bit encoding, so the console gets the bytes its locale expects, and
    // flushed at once so each progress step shows before the next slow one.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// Redraws one line on a terminal's standard error; an empty step clears it.
void show_progress(const QString& step) {
    QString line = step.isEmpty() ? QString() : toolname + u": "_s + printable_text(step);
    // A line that wraps could not be redrawn in place.
    const qsizetype room = terminal_columns() - 1;
    // For example, 80 columns gives room 79, so a 100-character line keeps its first 76 characters
    // and gains three dots.
    if (line.size() > room)
        line = line.left(qMax<qsizetype>(room - 3, 0)) + u"..."_s;
    // When the new line is shorter than the one on screen, spaces cover the leftover characters
    // and the line is drawn again after a second carriage return, which leaves the cursor right
    // after it. For example, old length 30 and new length 20 gives 10 spaces.
    const qsizetype padding = qMax<qsizetype>(progress_shown - line.size(), 0);
    print(stderr, u'\r' + line + QString(padding, u' ') + (padding ? u"\r"_s + line : QString()));
    progress_shown = line.size();
}

int usage_error(const QCommandLineParser& parser, const QString& message) {
    // Only the first line of the help text, the usage line, is shown before the error line.
    print(stderr, parser.helpText().section(u'\n', 0, 0) + u'\n' + toolname + u": error: "_s +
                      message + u'\n');
    return usage_error_status;
}

}  // namespace

int run_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(toolname + u" <repository location(url)> <revision>"_s);
    parser.addPositionalArgument(u"url"_s, u"Required string argument of repogistry path"_s);
    parser.addPositionalArgument(u"rev"_s, u"Required string argument of search keyword"_s);
    // Built by hand: Qt's own help option also brings --help-all with Qt's generic options.
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"show this help message and exit"_s);
    const QCommandLineOption output({u"o"_s, u"output"_s}, u"Output file path"_s, u"output"_s,
                                    QString());
    parser.addOption(help);
    parser.addOption(output);

    if (!parser.parse(arguments))
        return usage_error(parser, parser.errorText());
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2) {
        // Names only the missing arguments: one positional gives "rev", none gives "url, rev".
        const QStringList missing = QStringList{u"url"_s, u"rev"_s}.mid(positional.size());
        return usage_error(parser,
                           u"the following arguments are required: "_s + missing.join(u", "_s));
    }
    if (positional.size() > 2)
        return usage_error(parser, u"unrecognized arguments: "_s + positional.mid(2).join(u' '));

    const QString& url = positional[0];
    const QString& rev_text = positional[1];
    // An empty argument, or a revision that does not read as an integer of at least 2, ends the
    // run quietly with status 0 and writes nothing.
    if (url.isEmpty() || rev_text.isEmpty() || !is_valid(rev_text))
        return 0;
    if (const QString refusal = location_refusal(url); !refusal.isEmpty())
        return usage_error(parser, refusal);

    // read_integer cannot fail here, because is_valid passed on the same text above; rev is at
    // least 2, so prev is at least 1.
    const long long rev = *read_integer(rev_text);
    const long long prev = rev - 1;
    const QDateTime now = QDateTime::currentDateTime();
    QString tpath = parser.value(output);
    // The default folder sits in the current folder and is named by a twelve-digit timestamp, the
    // tool name and the revision.
    if (tpath.isEmpty())
        tpath = u"./"_s + now.toString(u"yyMMddHHmmss") + u'_' + toolname + u"_rev."_s +
                QString::number(rev);

    const bool terminal = stderr_is_terminal();
    // Progress goes only to a terminal; otherwise an empty progress_fn makes the run skip
    // reporting.
    const run_outcome outcome =
        gather_revision(url, rev, prev, tpath, terminal ? show_progress : progress_fn{});
    // Clears the progress line before any problem text is printed.
    if (terminal)
        show_progress({});
    if (!outcome.problems.isEmpty())
        print(stderr, outcome_text(outcome) + u'\n');
    return exit_status(outcome);
}
