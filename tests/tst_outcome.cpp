/*
 * Checks the shared reporting helpers. printable_text replaces control characters with '?' and
 * keeps non-ASCII text. Problems noted on a run_outcome decide the exit status and the joined
 * message text. location_refusal rejects a location whose first character is a dash. Each data
 * function feeds table rows to the slot of the same name through QFETCH.
 */
#include <QTest>

#include "report/outcome.h"

using namespace Qt::StringLiterals;

// How a run's failures are told to the user, the same way by both front ends.
class tst_outcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printable_data();
    void printable();
    void text_and_status();
    void location_refusal_data();
    void location_refusal();
};

void tst_outcome::printable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << u"/trunk/a b.c"_s << u"/trunk/a b.c"_s;
    QTest::newRow("non-ascii kept") << u"/ü/日本"_s << u"/ü/日本"_s;
    QTest::newRow("escape sequence") << u"/a\x1b]0;owned\x07"_s << u"/a?]0;owned?"_s;
    QTest::newRow("c1 control sequence introducer") << u"/a\u009b31m"_s << u"/a?31m"_s;
    QTest::newRow("line breaks and tab") << u"/a\r\nb\tc"_s << u"/a??b?c"_s;
    QTest::newRow("delete") << u"/a\x7f"_s << u"/a?"_s;
}

void tst_outcome::printable() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(printable_text(text), shown);
}

// A fresh outcome has status 0 and empty text. After two problems the status is 1 and the lines
// are joined by one newline. The svn error keeps only its first line, cut before the CR, and the
// newline inside the written path shows as '?'.
void tst_outcome::text_and_status() {
    run_outcome outcome;
    QCOMPARE(exit_status(outcome), 0);
    QCOMPARE(outcome_text(outcome), QString());
    note_unreadable_change_list(outcome, 12, "svn: E160006: No such revision 12\r\nmore\n");
    note_write_failure(outcome, u"out/rev.12/a\nb"_s, u"No space left on device"_s);
    QCOMPARE(exit_status(outcome), 1);
    QCOMPARE(outcome_text(outcome),
             u"tolvenar: the changed files of revision 12 could not be read: svn: E160006: No such "
             u"revision 12\n"
             u"tolvenar: could not write out/rev.12/a?b: No space left on device"_s);
    // A repeated missing-client note still adds a problem: the flag stays set and the list grows
    // to three entries.
    note_client_missing(outcome, u"cause"_s);
    note_client_missing(outcome, u"cause again"_s);
    QVERIFY(outcome.client_missing);
    QCOMPARE(outcome.problems.size(), 3);
}

// Only a first character of '-' is refused. A dash inside the text passes, and so does a dash
// after a leading space, so the check looks at the text as given without trimming it.
void tst_outcome::location_refusal_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("refused");
    QTest::newRow("url") << u"https://h/r"_s << false;
    QTest::newRow("option") << u"--diff-cmd=/bin/sh"_s << true;
    QTest::newRow("short option") << u"-r"_s << true;
    QTest::newRow("dash inside") << u"file:///a-b"_s << false;
    QTest::newRow("space then dash") << u" -x"_s << false;
}

void tst_outcome::location_refusal() {
    QFETCH(QString, url);
    QFETCH(bool, refused);
    // A non-empty message from location_refusal means the location was refused.
    QCOMPARE(!::location_refusal(url).isEmpty(), refused);
}

QTEST_GUILESS_MAIN(tst_outcome)
#include "tst_outcome.moc"
