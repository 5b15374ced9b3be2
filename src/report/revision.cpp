/*
 * Parses revision numbers in a permissive form: any Unicode white space around them, one sign,
 * decimal digits from any script and single underscores between digits. A value that overflows a
 * 64-bit signed integer is rejected. is_valid builds on this to accept only revisions of 2 or
 * more, so that rev - 1 is itself at least 1.
 */
#include "report/revision.h"

#include <QChar>
#include <QList>
#include <limits>

namespace {

bool is_space(char32_t c) {
    // The code points taken as white space, including the separators 0x1C to 0x1F, NEL, the
    // no-break space and the ideographic space.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || (c >= 0x1C && c <= 0x1F) || c == 0x85 ||
           c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

int digit_value(char32_t c) {
    // Any Unicode decimal digit counts with its value, so full-width or Arabic-Indic digits read
    // like ASCII ones.
    return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
}

}  // namespace

std::optional<long long> read_integer(QStringView text) {
    // A lone surrogate becomes U+FFFD here, which is neither space nor digit.
    const QList<uint> cps = text.toUcs4();
    qsizetype i = 0;
    const qsizetype n = cps.size();
    while (i < n && is_space(cps[i]))
        ++i;
    bool negative = false;
    if (i < n && (cps[i] == u'+' || cps[i] == u'-')) {
        negative = cps[i] == u'-';
        ++i;
    }
    // The magnitude of the most negative value is one more than the largest positive one.
    const unsigned long long limit = negative ? 1ULL + std::numeric_limits<long long>::max()
                                              : std::numeric_limits<long long>::max();
    unsigned long long magnitude = 0;
    bool any_digit = false;
    for (; i < n; ++i) {
        if (cps[i] == u'_') {
            // An underscore needs a digit on both sides: "1_000" reads 1000, while "_1", "1_" and
            // "1__0" are refused.
            if (!any_digit || i + 1 >= n || digit_value(cps[i + 1]) < 0)
                return std::nullopt;
            continue;
        }
        const int d = digit_value(cps[i]);
        if (d < 0)
            break;
        // Checked before multiplying. For example, with limit 9223372036854775807, magnitude
        // 922337203685477580 and d 8, (limit - 8) / 10 is 922337203685477579, so the digit is
        // refused; with the negative limit the same digit passes.
        if (magnitude > (limit - d) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + d;
        any_digit = true;
    }
    if (!any_digit)
        return std::nullopt;
    while (i < n && is_space(cps[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    if (negative)
        return magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
    return static_cast<long long>(magnitude);
}

bool is_valid(QStringView text) {
    const std::optional<long long> value = read_integer(text);
    // Revision 1 is refused, since its previous revision would be 0.
    return value && *value >= 2;
}
