/*
 * Checks README.txt as written by write_notice: the whole Japanese text line by line with its time
 * stamp masked, UTF-8 without a byte order mark, CRLF line ends on Windows and LF elsewhere, and
 * exactly 50 lines. Other tests check that a second write replaces a longer older file, that
 * gather_revision still writes the notice when svn cannot be found, and that a folder in the
 * notice's place gives one problem, one log message and exit status 1. init and cleanup save and
 * restore TMPDIR and PATH around each test and point the log at a fresh folder.
 */
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "report/gather.h"
#include "report/notice.h"
#include "support.h"

using namespace Qt::StringLiterals;

// README.txt as a reader gets it.
class tst_notice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void whole_text_data();
    void whole_text();
    void second_run_replaces_the_notice();
    void written_when_every_query_failed();
    void unwritable_notice_data();
    void unwritable_notice();

private:
    std::unique_ptr<QTemporaryDir> out_dir, log_dir;
    QByteArray saved_tmpdir, saved_path;
};

void tst_notice::init() {
    saved_tmpdir = qgetenv("TMPDIR");
    saved_path = qgetenv("PATH");
    out_dir = std::make_unique<QTemporaryDir>();
    log_dir = std::make_unique<QTemporaryDir>();
    point_log_at(log_dir->path());
}

void tst_notice::cleanup() {
    qputenv("PATH", saved_path);
    point_log_at(QString::fromLocal8Bit(saved_tmpdir));
}

#ifdef Q_OS_WIN
// The notice's line end on each platform; expected_notice and the tests build and count lines with
// it.
static const QByteArray eol = "\r\n";
#else
static const QByteArray eol = "\n";
#endif

// The notice as a reader expects it, typed out line by line; "@STAMP@" stands for the time.
static QByteArray expected_notice(const QString& url, const QString& rev) {
    // The ideographic space that indents the notice's detail lines.
    const QString s = u"\u3000"_s;
    const QStringList lines{
        u"svn 特定のコミットに関する報告書"_s,
        u"                           Created by tolvenar(1.00) @ @STAMP@"_s,
        u"--------------------------------------------------------------------------------"_s,
        u""_s,
        u"--- はじめに"_s,
        u"tolvenar を用いて、下記の svn リポジトリ / リビジョン の コミットに対する情報 を"_s,
        u"svn から取得し、本フォルダ以下に配置しましたので、その内容を報告します"_s,
        s + u"リポジトリ： "_s + url,
        s + u"リビジョン： "_s + rev,
        u""_s,
        u""_s,
        u"--- フォルダ・ファイル構成"_s,
        u"本フォルダ内のフォルダ・ファイル構成を以下に記します"_s,
        s + u"README.txt       : 本書"_s,
        s + u"history.log      : 指定されたリビジョンまでのコミット履歴"_s,
        s + u"message.txt      : 指定されたリビジョンのコミットメッセージ"_s,
        s + u"diff.patch       : 指定されたリビジョンのパッチ（変更内容） "_s,
        s + u"rev.*            : 指定されたリビジョンとその１つ前のリビジョンのファイル群"_s,
        u""_s,
        u""_s,
        u"--- 補足"_s,
        u"補足事項になります"_s,
        u"・rev.* に出力されるファイルは 指定されたリビジョンで変更されたファイルを対象に"_s,
        s + u"指定されたリビジョンとその１つ前のリビジョンから取得したファイルになります"_s,
        s + u"（指定されたリビジョン で 変更されていないファイル は 含まれません）"_s,
        u"・指定されたリビジョンでの変更内容は diff.patch でご確認いただけます"_s,
        u"・また、WinMerge などのテキスト比較ツールで rev.* を比較・確認することもできます"_s,
        u"・比較・確認結果は dravelo/mostrane でエクセルに報告書としてまとめることができます"_s,
        u"・tolvenar, dravelo, mostrane はコマンド形式で実行できるように作られているため、"_s,
        s + u"バッチファイル等で簡単に自動化することが可能です"_s,
        u"・WinMerge, dravelo, mostrane は別途インストールが必要です"_s,
        u""_s,
        u""_s,
        u"--- 宣伝"_s,
        u"tolvenar は 平日に会社員をしているエンジニアが週末に１名で開発をしています"_s,
        u"tolvenar 以外にも多数の便利ツールのご用意がありますので、ご活用頂けますと幸いです"_s,
        u"・作者のホームページ（ツールの一覧とお知らせ）"_s,
        s + s + u"https://tolvenar.example/"_s,
        u"・dravelo：フォルダ比較の結果をエクセルの報告書にまとめるツール"_s,
        s + s + u"https://tolvenar.example/dravelo/"_s,
        u"・mostrane：テキスト比較の結果をエクセルの報告書にまとめるツール"_s,
        s + s + u"https://tolvenar.example/mostrane/"_s,
        u"・kessaran：svn のコミット履歴をエクセルの一覧表にまとめるツール"_s,
        s + s + u"https://tolvenar.example/kessaran/"_s,
        u"・pemuliro：フォルダ内のファイル一覧とハッシュ値を記録するツール"_s,
        s + s + u"https://tolvenar.example/pemuliro/"_s,
        u"・ツールのレビュー記事（利用者による紹介）"_s,
        s + s + u"https://review.example/tolvenar-tools/"_s,
        u""_s,
        u""_s,
    };
    // Every line, including the last empty one, is followed by eol, so the 50 lines give 50 line
    // ends.
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + eol;
    return text;
}

// Replaces the time stamp of line 2 by "@STAMP@" after checking it lies within [before, after].
static QByteArray without_stamp(QByteArray text, const QDateTime& before, const QDateTime& after) {
    // Captures the stamp that follows " @ " and ends its line, with or without a carriage return.
    static const QRegularExpression re(u" @ (\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d)\\r?\\n"_s);
    const QString decoded = QString::fromUtf8(text);
    const QRegularExpressionMatch m = re.match(decoded);
    if (!m.hasMatch())
        return "no time stamp";
    const QDateTime stamp = QDateTime::fromString(m.captured(1), u"yyyy/MM/dd HH:mm:ss");
    // The stamp has whole seconds, so before is cut to its second: with before at 12:00:00.700 a
    // stamp of 12:00:00 still passes. after needs no cut, since the stamp is never later than the
    // moment it was taken.
    if (stamp < before.addMSecs(-before.time().msec()) || stamp > after)
        return "time stamp out of range: " + m.captured(1).toUtf8();
    const QByteArray raw = m.captured(1).toUtf8();
    // Replaces the first occurrence of the stamp's bytes in the raw text, leaving every other byte
    // untouched.
    return text.replace(text.indexOf(raw), raw.size(), "@STAMP@");
}

void tst_notice::whole_text_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<qlonglong>("rev");
    QTest::addColumn<QString>("rev_text");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << u"https://svn.example/repo"_s << 1234LL << u"1234"_s << u"out"_s;
    QTest::newRow("trailing slash") << u"https://svn.example/repo/"_s << 2LL << u"2"_s << u"out/"_s;
    // A trailing space on the location or folder must be kept as given, not trimmed.
    QTest::newRow("trailing space") << u"file:///srv/repo "_s << 10LL << u"10"_s << u"out "_s;
    QTest::newRow("non-ascii") << u"file:///srv/リポジトリ/ünï"_s << 100000LL << u"100000"_s
                               << u"出力"_s;
    QTest::newRow("largest revision")
        << u"svn://h/r"_s << 9223372036854775807LL << u"9223372036854775807"_s << u"o"_s;
}

void tst_notice::whole_text() {
    QFETCH(QString, url);
    QFETCH(qlonglong, rev);
    QFETCH(QString, rev_text);
    QFETCH(QString, folder);
    const QString tpath = out_dir->filePath(folder);
    QVERIFY(QDir().mkpath(tpath));
    run_outcome outcome;
    const QDateTime before = QDateTime::currentDateTime();
    write_notice(tpath, url, rev, outcome);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(outcome.problems, QStringList());

    const QByteArray bytes = read_file(QDir(tpath).filePath(u"README.txt"_s));
    QCOMPARE(without_stamp(bytes, before, after), expected_notice(url, rev_text));
    // No UTF-8 byte order mark at the start.
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    QVERIFY(!utf8.hasError());
    // Counting both '\n' and eol at 50 shows that on Windows every line break is a CRLF pair.
    QCOMPARE(bytes.count('\n'), 50);
    QCOMPARE(bytes.count(eol), 50);
    QVERIFY(bytes.endsWith(eol));
    const QStringList lines = text.split(QString::fromLatin1(eol));
    QCOMPARE(lines.size(), 51);  // the last line break leaves an empty rest
    // The diff.patch line ends with a full-width parenthesis and a space, which must be kept.
    QVERIFY(lines[16].endsWith(u"） "_s));
    QCOMPARE(lines[1].indexOf(u'C'), 27);
    QCOMPARE(lines[2], QString(80, u'-'));
}

void tst_notice::second_run_replaces_the_notice() {
    const QString readme = out_dir->filePath(u"README.txt"_s);
    // A large old file, so a rewrite that did not truncate would leave '#' behind.
    write_file(readme, QByteArray(100000, '#'));
    run_outcome outcome;
    // Both calls share one outcome, which must still hold no problems after both.
    write_notice(out_dir->path(), u"u1"_s, 5, outcome);
    write_notice(out_dir->path(), u"u2"_s, 6, outcome);
    QCOMPARE(outcome.problems, QStringList());
    const QString text = QString::fromUtf8(read_file(readme));
    QVERIFY(!text.contains(u'#'));
    QVERIFY(!text.contains(u"u1"_s));
    QVERIFY(text.contains(u"\u3000リポジトリ： u2\n"_s) ||
            text.contains(u"\u3000リポジトリ： u2\r\n"_s));
    QCOMPARE(text.count(u'\n'), 50);
    // Only README.txt is written, without any side file left over.
    QCOMPARE(list_files(out_dir->path()), QStringList{u"README.txt"_s});
}

void tst_notice::written_when_every_query_failed() {
    // With no svn at all every query fails; a location with a trailing space keeps it.
    QTemporaryDir empty;
    // PATH holds only an empty folder, so svn cannot be found.
    qputenv("PATH", QFile::encodeName(empty.path()));
    const QString tpath = out_dir->filePath(u"report"_s);
    const QDateTime before = QDateTime::currentDateTime();
    const run_outcome outcome = gather_revision(u"file:///nowhere "_s, 77, 76, tpath);
    const QDateTime after = QDateTime::currentDateTime();
    // client_missing is set and the run ends with a single problem.
    QVERIFY(outcome.client_missing);
    QCOMPARE(outcome.problems.size(), 1);
    // README.txt is still written, and holds the location with its trailing space.
    QCOMPARE(list_files(tpath), QStringList{u"README.txt"_s});
    QCOMPARE(without_stamp(read_file(tpath + u"/README.txt"_s), before, after),
             expected_notice(u"file:///nowhere "_s, u"77"_s));
}

void tst_notice::unwritable_notice_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("named");
    QTest::newRow("no trailing separator") << u"report"_s << u"report/README.txt"_s;
    // The problem names the path as the folder plus "/README.txt", so a trailing separator shows
    // up as a doubled one.
    QTest::newRow("trailing separator") << u"report/"_s << u"report//README.txt"_s;
}

void tst_notice::unwritable_notice() {
#ifdef Q_OS_WIN
    QSKIP("separators differ");
#endif
    QFETCH(QString, folder);
    QFETCH(QString, named);
    // A folder at the notice's path makes the write fail.
    QVERIFY(QDir().mkpath(out_dir->filePath(u"report/README.txt"_s)));  // a folder in the way
    run_outcome outcome;
    write_notice(out_dir->filePath(folder), u"u"_s, 5, outcome);
    QCOMPARE(outcome.problems.size(), 1);
    QVERIFY2(
        outcome.problems[0].startsWith(u"could not write "_s + out_dir->filePath(named) + u": "_s),
        qPrintable(outcome.problems[0]));
    QCOMPARE(exit_status(outcome), 1);
    QCOMPARE(
        log_messages(log_dir->filePath(u"tolvenar.log"_s)).filter(u"e, cannot write, "_s).size(),
        1);
    // The only entry is that folder, so no file of any kind was written.
    QCOMPARE(list_files(out_dir->path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_notice)
#include "tst_notice.moc"
