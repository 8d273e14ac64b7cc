#include "platform/report/format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QtNumeric>
#include <cmath>

namespace platform::report {

namespace {

struct NumberPattern {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0, maxDec = 0;
    bool grouping = false;
    bool percent = false;
};

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

bool parseNumberPattern(const QString &f, NumberPattern *p) {
    int i = 0;
    const int n = f.size();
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
            if (f[i] == QLatin1Char('0')) p->minDec = p->maxDec;
        }
    }
    p->suffix = f.mid(i);
    p->percent = p->prefix.contains(QLatin1Char('%')) || p->suffix.contains(QLatin1Char('%'));
    return true;
}

// Rounds half away from zero on the decimal value the user typed, so 2.675
// with two decimals gives 2.68 although the double lies a hair below it.
QString digitsOf(double absValue, const NumberPattern &p) {
    const double scale = std::pow(10.0, p.maxDec);
    const double scaled = absValue * scale;
    const double r = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    QString d = QString::number(r, 'f', 0);
    if (d.size() <= p.maxDec)
        d = QString(p.maxDec + 1 - d.size(), QLatin1Char('0')) + d;
    QString intPart = d.left(d.size() - p.maxDec);
    QString frac = d.right(p.maxDec);
    while (frac.size() > p.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    if (intPart == QLatin1String("0") && p.minInt == 0)
        intPart.clear();
    if (intPart.size() < p.minInt)
        intPart = QString(p.minInt - intPart.size(), QLatin1Char('0')) + intPart;
    if (p.grouping)
        for (int pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, QLatin1Char(','));
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

QString formatNumber(double v, const QString &format) {
    const QStringList sections = format.split(QLatin1Char(';'));
    const bool negSection = v < 0 && sections.size() > 1 && !sections[1].isEmpty();
    NumberPattern p;
    if (!parseNumberPattern(negSection ? sections[1] : sections[0], &p))
        return negSection ? sections[1] : sections[0];
    double a = std::fabs(v);
    if (p.percent)
        a *= 100.0;
    const QString digits = digitsOf(a, p);
    const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString sign = (v < 0 && !negSection && !zero) ? QStringLiteral("-") : QString();
    return p.prefix + sign + digits + p.suffix;
}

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
        const QString t = value.toString().trimmed();
        for (const char *f : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d"}) {
            dt = QDateTime::fromString(t, QLatin1String(f));
            if (dt.isValid())
                break;
        }
        if (!dt.isValid()) {
            const QTime tm = QTime::fromString(t, QStringLiteral("hh:mm:ss"));
            if (tm.isValid())
                dt = QDateTime(QDate(2000, 1, 1), tm);
        }
    }
    return dt.isValid() ? dt.toString(format) : value.toString();
}

} // namespace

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
        t.remove(QLatin1Char(','));
        v = t.toDouble(&ok);
    }
    }
    if (!ok || !qIsFinite(v))
        return false;
    *out = v;
    return true;
}

QString formatValue(const QVariant &value, const QString &format) {
    if (value.isNull())
        return {};
    if (format.isEmpty())
        return value.toString();
    if (isDateFormat(format))
        return formatDate(value, format);
    double v = 0;
    if (!toNumber(value, &v))
        return value.toString();
    return formatNumber(v, format);
}

} // namespace platform::report
