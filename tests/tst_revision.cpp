/*
 * Tests read_integer and is_valid against one table. read_integer accepts surrounding whitespace,
 * including Unicode spaces, then one optional sign, then decimal digits from any script with
 * single underscores between them, all within the range of long long. is_valid accepts only
 * readable values of at least 2. Each row gives the text, whether it reads, and its value.
 */
#include <QTest>

#include "report/revision.h"

using namespace Qt::StringLiterals;

class tst_revision : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data();
    void reads();
};

// The whitespace rows cover ASCII blanks, the separator controls 0x1C to 0x1F and Unicode spaces.
// A zero-width space does not count as whitespace. Superscript and Roman numeral characters are
// not decimal digits, so those rows are refused.
void tst_revision::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qlonglong>("value");

    QTest::newRow("plain") << u"1234"_s << true << 1234LL;
    QTest::newRow("spaces around") << u" 12 "_s << true << 12LL;
    QTest::newRow("tabs and line breaks") << u"\t\n7\r\n"_s << true << 7LL;
    QTest::newRow("vertical tab, form feed, separators")
        << u"\v\f\x1c\x1d\x1e\x1f"_s + u"5"_s << true << 5LL;
    QTest::newRow("unicode spaces")
        << u"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"_s + u"9\u3000"_s << true
        << 9LL;
    QTest::newRow("plus") << u"+3"_s << true << 3LL;
    QTest::newRow("minus") << u"-3"_s << true << -3LL;
    QTest::newRow("minus zero") << u"-0"_s << true << 0LL;
    QTest::newRow("full-width") << u"\uff10\uff13"_s << true << 3LL;
    QTest::newRow("full-width twelve") << u"\uff11\uff12"_s << true << 12LL;
    QTest::newRow("arabic-indic") << u"\u0663"_s << true << 3LL;
    QTest::newRow("mixed scripts") << u"1\u0662\u09e9"_s << true << 123LL;
    QTest::newRow("mathematical bold digits, outside the BMP")
        << QString::fromUcs4(U"\U0001D7CF\U0001D7CE") << true << 10LL;
    QTest::newRow("underscore between digits") << u"1_0"_s << true << 10LL;
    QTest::newRow("several single underscores") << u"1_000_000"_s << true << 1000000LL;
    QTest::newRow("largest") << u"9223372036854775807"_s << true << 9223372036854775807LL;
    // The smallest value is written as -9223372036854775807 - 1 because the literal
    // 9223372036854775808 does not fit in long long. One step past either bound, and anything
    // longer, must be refused rather than wrapped.
    QTest::newRow("smallest") << u"-9223372036854775808"_s << true << (-9223372036854775807LL - 1);
    QTest::newRow("leading zeros") << u"0007"_s << true << 7LL;

    QTest::newRow("empty") << QString() << false << 0LL;
    QTest::newRow("only spaces") << u"  "_s << false << 0LL;
    QTest::newRow("sign alone") << u"+"_s << false << 0LL;
    QTest::newRow("two signs") << u"+-3"_s << false << 0LL;
    QTest::newRow("space after sign") << u"- 3"_s << false << 0LL;
    QTest::newRow("double underscore") << u"1__0"_s << false << 0LL;
    QTest::newRow("leading underscore") << u"_1"_s << false << 0LL;
    QTest::newRow("trailing underscore") << u"1_"_s << false << 0LL;
    QTest::newRow("underscore after sign") << u"+_1"_s << false << 0LL;
    QTest::newRow("decimal point") << u"3.0"_s << false << 0LL;
    QTest::newRow("hex prefix") << u"0x3"_s << false << 0LL;
    QTest::newRow("exponent") << u"1e1"_s << false << 0LL;
    QTest::newRow("superscript two") << u"\u00b2"_s << false << 0LL;
    QTest::newRow("roman numeral") << u"\u2167"_s << false << 0LL;
    QTest::newRow("inner space") << u"3 3"_s << false << 0LL;
    QTest::newRow("zero width space") << u"\u200b3"_s << false << 0LL;
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + u"3"_s << false << 0LL;
    QTest::newRow("too large") << u"9223372036854775808"_s << false << 0LL;
    QTest::newRow("too small") << u"-9223372036854775809"_s << false << 0LL;
    QTest::newRow("far too large") << u"99999999999999999999999"_s << false << 0LL;
}

void tst_revision::reads() {
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(qlonglong, value);
    // The value is read only when the text is readable; unreadable rows carry 0 as a placeholder
    // that is never compared.
    const std::optional<long long> got = read_integer(text);
    QCOMPARE(got.has_value(), readable);
    if (readable)
        QCOMPARE(*got, value);
    // is_valid follows read_integer and adds a lower bound of 2. For example, '+3' and '0007' are
    // valid, while '-0', '1' and '-3' read but are not valid.
    QCOMPARE(is_valid(text), readable && value >= 2);
}

QTEST_GUILESS_MAIN(tst_revision)
#include "tst_revision.moc"
