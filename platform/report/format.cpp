/*
 * Turns a value into display text. formatValue sends it down one of two roads: a date format goes
 * to formatDate, any other to exactDecimal and then formatNumber. On the number road the value
 * stays a decimal string from start to end: parseNumberPattern splits the format, timesHundred
 * shifts the point for a percentage, and digitsOf rounds through roundDecimal and lays the digits
 * out. The sign travels apart from the digits, so these helpers expect unsigned text. What cannot
 * be read as a number or date comes back as its plain text.
 */
#include "platform/report/format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QtNumeric>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::report {

namespace {

// The literal text on both sides of the placeholders, and what lies between them: minInt counts
// the "0" before the point, minDec and maxDec bound the places after it.
struct NumberPattern {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0, maxDec = 0;
    bool grouping = false;
    bool percent = false;
};

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

// Adds to the counters in *p, so it needs a fresh NumberPattern. "¥#,##0.00元" gives prefix "¥",
// minInt 1, grouping, minDec and maxDec 2 and suffix "元". False when the format has no placeholder
// at all.
bool parseNumberPattern(const QString &f, NumberPattern *p) {
    int i = 0;
    const int n = f.size();
    // A point opens the pattern only with a placeholder right behind it, so the one in "No. 0"
    // stays in the prefix.
    while (i < n && !isPlaceholder(f[i]) && !(f[i] == QLatin1Char('.') && i + 1 < n && isPlaceholder(f[i + 1])))
        ++i;
    if (i == n)
        return false;
    p->prefix = f.left(i);
    for (; i < n && (isPlaceholder(f[i]) || f[i] == QLatin1Char(',')); ++i) {
        if (f[i] == QLatin1Char('0')) ++p->minInt;
        if (f[i] == QLatin1Char(',')) p->grouping = true;
    }
    if (i < n && f[i] == QLatin1Char('.')) {
        for (++i; i < n && isPlaceholder(f[i]); ++i) {
            ++p->maxDec;
            // The last "0" sets the minimum, whatever stands before it: "0.0#" gives minDec 1 and
            // maxDec 2, "0.##0" gives 3 and 3.
            if (f[i] == QLatin1Char('0')) p->minDec = p->maxDec;
        }
    }
    p->suffix = f.mid(i);
    p->percent = p->prefix.contains(QLatin1Char('%')) || p->suffix.contains(QLatin1Char('%'));
    return true;
}

// The shortest fixed-point text that reads back as the same number.
template <typename T>
bool shortestText(T v, bool *minus, QString *decimal) {
    // Infinity and NaN have no digits to lay out.
    if (!std::isfinite(v))
        return false;
    char buf[512]; // room for the longest: a denormal's 330 places
    // T stays float for a float, so 0.1f gives "0.1" and not the longer text of its value as a
    // double. The fixed format keeps exponents out, which the string arithmetic below could not
    // read.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    *minus = std::signbit(v);
    *decimal = QString::fromLatin1(buf, r.ptr - buf);
    return true;
}

// Lays a plain decimal text (digits and at most one point, no sign) out in
// the pattern: rounded to its places, the optional zeros dropped, the whole
// part padded and grouped.
QString digitsOf(const QString &decimal, const NumberPattern &p) {
    const RoundedDecimal r = roundDecimal(decimal, p.maxDec);
    QString intPart = r.whole, frac = r.fraction;
    // Only zeros past minDec go: 1.5 under "0.0##" is rounded to "500" and cut to "5".
    while (frac.size() > p.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // roundDecimal gives no whole part below 1, so 0.5 shows as "0.5" under "0.##" but as ".5"
    // under "#.##".
    if (intPart.size() < p.minInt)
        intPart = QString(p.minInt - intPart.size(), QLatin1Char('0')) + intPart;
    // Goes from right to left, so an inserted comma does not shift the places still to come:
    // "1234567" gets one at 4, then at 1. Padding comes first, so its zeros are grouped too.
    if (p.grouping)
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, QLatin1Char(','));
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

// The point moved two places to the right: a value as a percentage.
QString timesHundred(const QString &decimal) {
    // "0.125" becomes "012.5" and "5" becomes "500". Leading zeros may stay, since roundDecimal
    // strips them.
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? decimal : decimal.left(point);
    const QString frac = (point < 0 ? QString() : decimal.mid(point + 1)).leftJustified(2, QLatin1Char('0'));
    return whole + frac.left(2) + (frac.size() > 2 ? QLatin1Char('.') + frac.mid(2) : QString());
}

bool hasNonZeroDigit(const QString &decimal) {
    return std::any_of(decimal.begin(), decimal.end(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// sign and decimal: the value's exact decimal text split in its minus sign
// and its digits.
QString formatNumber(bool minus, const QString &decimal, const QString &format) {
    // A zero with a minus sign, such as -0.0 or "-0.00", counts as not negative and takes the
    // first section.
    const bool negative = minus && hasNonZeroDigit(decimal);
    const QStringList sections = format.split(QLatin1Char(';'));
    const bool negSection = negative && sections.size() > 1 && !sections[1].isEmpty();
    NumberPattern p;
    // A section without placeholders is shown literally, without the number.
    if (!parseNumberPattern(negSection ? sections[1] : sections[0], &p))
        return negSection ? sections[1] : sections[0];
    const QString digits = digitsOf(p.percent ? timesHundred(decimal) : decimal, p);
    // The second section carries its own mark for negatives: -1.5 under "#0.00;(#0.00)" is
    // "(1.50)". Otherwise the minus is dropped if rounding leaves only zeros, so -0.004 under
    // "0.00" is "0.00".
    const QString sign = (negative && !negSection && hasNonZeroDigit(digits)) ? QStringLiteral("-") : QString();
    // The sign goes behind the prefix: "¥-5.00".
    return p.prefix + sign + digits + p.suffix;
}

// A placeholder rules a date out, so a number format may have such letters in its literal text.
bool isDateFormat(const QString &f) {
    static const QRegularExpression re(QStringLiteral("yy|M|d|h|H|m|s"));
    return re.match(f).hasMatch() && !f.contains(QLatin1Char('#')) && !f.contains(QLatin1Char('0'));
}

QString formatDate(const QVariant &value, const QString &format) {
    QDateTime dt;
    if (value.metaType().id() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.metaType().id() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.metaType().id() == QMetaType::QTime)
        dt = QDateTime(QDate(2000, 1, 1), value.toTime());
    else {
        // A text counts as a date only if the whole of it matches one of these forms; a form
        // without a time gives midnight.
        const QString t = value.toString().trimmed();
        for (const char *f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d"}) {
            dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                break;
        }
        if (!dt.isValid()) {
            // A bare time needs some date to make a QDateTime; 2000-01-01 stands in, as for a
            // QTime above.
            const QTime tm = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
            if (tm.isValid())
                dt = QDateTime(QDate(2000, 1, 1), tm);
        }
    }
    return dt.isValid() ? dt.toString(format) : value.toString();
}

} // namespace

// *out is written only on success, so the caller's value survives a failure.
bool toNumber(const QVariant &value, double *out) {
    if (value.isNull())
        return false;
    bool ok = false;
    double v = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        v = value.toDouble(&ok);
        break;
    default: {
        QString t = value.toString().trimmed();
        // Commas are dropped wherever they stand: "1,234.50" is read as 1234.5.
        t.remove(QLatin1Char(','));
        v = t.toDouble(&ok);
    }
    }
    // Texts such as "inf" and "nan" can convert without an error, so ok alone is not enough.
    if (!ok || !qIsFinite(v))
        return false;
    *out = v;
    return true;
}

RoundedDecimal roundDecimal(const QString &decimal, int places) {
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? decimal : decimal.left(point);
    QString frac = point < 0 ? QString() : decimal.mid(point + 1);
    // The first dropped digit alone decides, and it must be read before frac is cut.
    const bool up = frac.size() > places && frac[places] >= QLatin1Char('5');
    frac = frac.leftJustified(places, QLatin1Char('0'), true);
    if (up) {
        // One more in the last kept place, carried to the left.
        QString all = whole + frac;
        // Trailing nines turn to zero until a digit can take the one. "9.996" to 2 places: "999"
        // becomes "000", no digit is left, a "1" goes in front, and "1000" splits into "10" and
        // "00".
        qsizetype i = all.size() - 1;
        for (; i >= 0 && all[i] == QLatin1Char('9'); --i)
            all[i] = QLatin1Char('0');
        if (i >= 0)
            all[i] = QChar(all[i].unicode() + 1);
        else
            all.prepend(QLatin1Char('1'));
        // Split from the right, because the carry may have made the whole part one digit longer.
        whole = all.left(all.size() - places);
        frac = all.right(places);
    }
    qsizetype zeros = 0;
    while (zeros < whole.size() && whole[zeros] == QLatin1Char('0'))
        ++zeros;
    return {whole.mid(zeros), frac};
}

bool exactDecimal(const QVariant &value, bool *minus, QString *decimal) {
    if (value.isNull())
        return false;
    const int type = value.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
        // The sign is removed from the text because negating the lowest qlonglong would overflow.
        const qlonglong n = value.toLongLong();
        *minus = n < 0;
        *decimal = QString::number(n).remove(QLatin1Char('-'));
        return true;
    }
    if (type == QMetaType::UInt || type == QMetaType::ULongLong) {
        *minus = false;
        *decimal = QString::number(value.toULongLong());
        return true;
    }
    if (type == QMetaType::Float)
        return shortestText(value.toFloat(), minus, decimal);
    if (type == QMetaType::Double)
        return shortestText(value.toDouble(), minus, decimal);
    QString t = value.toString().trimmed();
    t.remove(QLatin1Char(','));
    // A number stored as text keeps its own digits.
    static const QRegularExpression plain(QStringLiteral("^([+-]?)([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (const auto m = plain.match(t); m.hasMatch()) {
        *minus = m.captured(1) == QLatin1String("-");
        *decimal = m.captured(2);
        return true;
    }
    // Other notations go through a double: "1e3" gives "1000".
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && shortestText(v, minus, decimal);
}

QString formatValue(const QVariant &value, const QString &format) {
    if (value.isNull())
        return {};
    if (format.isEmpty())
        return value.toString();
    // Asked before the number road, so a number under a date format never reaches formatNumber.
    if (isDateFormat(format))
        return formatDate(value, format);
    bool minus = false;
    QString decimal;
    if (!exactDecimal(value, &minus, &decimal))
        return value.toString();
    return formatNumber(minus, decimal, format);
}

} // namespace platform::report
