/*
 * Builds the README.txt placed at the top of a report folder. notice_lines returns the fixed
 * Japanese text with the repository location, the revision and a creation stamp filled in.
 * write_notice encodes it as UTF-8, ends each line with the platform line ending and writes the
 * file whole. A write failure is logged and recorded in the run's outcome rather than stopping the
 * run.
 */
#include "report/notice.h"

#include <QDir>
#include <QStringList>

#include "identity.h"
#include "report/files.h"

using namespace Qt::StringLiterals;

QStringList notice_lines(const QString& url, long long rev, const QDateTime& stamp) {
    // U+3000 is the full-width ideographic space, used to indent the Japanese text; two of them
    // make the deeper indent.
    const QString ideographic = u"\u3000"_s;
    const QString indent = ideographic + ideographic;
    // Each entry is one line without its ending; the empty QString entries become blank lines in
    // the written file.
    return {
        u"svn 特定のコミットに関する報告書"_s,
        QString(27, u' ') + u"Created by "_s + toolname + u"("_s + version + u") @ "_s +
            stamp.toString(u"yyyy/MM/dd HH:mm:ss"),
        QString(80, u'-'),
        QString(),
        u"--- はじめに"_s,
        toolname + u" を用いて、下記の svn リポジトリ / リビジョン の コミットに対する情報 を"_s,
        u"svn から取得し、本フォルダ以下に配置しましたので、その内容を報告します"_s,
        ideographic + u"リポジトリ： "_s + url,
        ideographic + u"リビジョン： "_s + QString::number(rev),
        QString(),
        QString(),
        u"--- フォルダ・ファイル構成"_s,
        u"本フォルダ内のフォルダ・ファイル構成を以下に記します"_s,
        ideographic + u"README.txt       : 本書"_s,
        ideographic + u"history.log      : 指定されたリビジョンまでのコミット履歴"_s,
        ideographic + u"message.txt      : 指定されたリビジョンのコミットメッセージ"_s,
        ideographic + u"diff.patch       : 指定されたリビジョンのパッチ（変更内容） "_s,
        ideographic +
            u"rev.*            : 指定されたリビジョンとその１つ前のリビジョンのファイル群"_s,
        QString(),
        QString(),
        u"--- 補足"_s,
        u"補足事項になります"_s,
        u"・rev.* に出力されるファイルは 指定されたリビジョンで変更されたファイルを対象に"_s,
        ideographic +
            u"指定されたリビジョンとその１つ前のリビジョンから取得したファイルになります"_s,
        ideographic + u"（指定されたリビジョン で 変更されていないファイル は 含まれません）"_s,
        u"・指定されたリビジョンでの変更内容は diff.patch でご確認いただけます"_s,
        u"・また、WinMerge などのテキスト比較ツールで rev.* を比較・確認することもできます"_s,
        u"・比較・確認結果は dravelo/mostrane でエクセルに報告書としてまとめることができます"_s,
        u"・"_s + toolname +
            u", dravelo, mostrane はコマンド形式で実行できるように作られているため、"_s,
        ideographic + u"バッチファイル等で簡単に自動化することが可能です"_s,
        u"・WinMerge, dravelo, mostrane は別途インストールが必要です"_s,
        QString(),
        QString(),
        u"--- 宣伝"_s,
        toolname + u" は 平日に会社員をしているエンジニアが週末に１名で開発をしています"_s,
        toolname + u" 以外にも多数の便利ツールのご用意がありますので、ご活用頂けますと幸いです"_s,
        u"・作者のホームページ（ツールの一覧とお知らせ）"_s,
        indent + u"https://tolvenar.example/"_s,
        u"・dravelo：フォルダ比較の結果をエクセルの報告書にまとめるツール"_s,
        indent + u"https://tolvenar.example/dravelo/"_s,
        u"・mostrane：テキスト比較の結果をエクセルの報告書にまとめるツール"_s,
        indent + u"https://tolvenar.example/mostrane/"_s,
        u"・kessaran：svn のコミット履歴をエクセルの一覧表にまとめるツール"_s,
        indent + u"https://tolvenar.example/kessaran/"_s,
        u"・pemuliro：フォルダ内のファイル一覧とハッシュ値を記録するツール"_s,
        indent + u"https://tolvenar.example/pemuliro/"_s,
        u"・ツールのレビュー記事（利用者による紹介）"_s,
        indent + u"https://review.example/tolvenar-tools/"_s,
        QString(),
        QString(),
    };
}

void write_notice(const QString& tpath, const QString& url, long long rev, run_outcome& outcome) {
    // The separator is added even after one the folder already ends with; a doubled one is
    // harmless.
    const QString path = tpath + QDir::separator() + u"README.txt"_s;
    QByteArray text;
    for (const QString& line : notice_lines(url, rev, QDateTime::currentDateTime()))
        text += line.toUtf8() + line_end;
    QString error;
    // write_file_whole renames a complete temporary file over the target, so an earlier README
    // stays until the new one is whole.
    if (!write_file_whole(path, text, error))
        note_write_failure(outcome, path, error);
}
