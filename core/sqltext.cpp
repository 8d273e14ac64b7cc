#include "core/sqltext.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "platform/codepage.h"
#include "platform/report/format.h"
#include "platform/seams.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

using platform::quoteIdent;

namespace MainModule {

namespace {

// The cleaning without the quote doubling: what a bound value needs.
QString cleanWithoutQuotes(QString s) {
    s.remove(QStringLiteral("\r\n"));
    return trimBlanks(cut_Null(s));
}

QString doubleQuotes(QString s) { return s.replace(QLatin1Char('\''), QStringLiteral("''")); }

// The leading number of a text as the entry boxes have always read it:
// blanks, tabs and line feeds skipped anywhere, one leading sign, digits with
// one decimal point; it stops at the first character that cannot continue.
double leadingNumber(const QString &text, bool *ok) {
    QString num;
    bool digits = false, point = false, sign = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            num += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            num += c;
            point = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !sign && !digits && !point) {
            num += c;
            sign = true;
        } else {
            break;
        }
    }
    *ok = true;
    if (!digits)
        return 0.0;
    if (num.startsWith(QLatin1Char('+')))
        num.remove(0, 1);
    double d = num.toDouble(ok);
    if (*ok && !std::isfinite(d))
        *ok = false;
    return d;
}

} // namespace

QString trimBlanks(const QString &text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QString cut_Null(const QString &text) {
    qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

QString clean_SqlStr(QString &v) {
    v = doubleQuotes(cleanWithoutQuotes(v));
    return v;
}

QString clean_SqlStr(QVariant &v) {
    QString s = v.isNull() ? QString() : v.toString();
    clean_SqlStr(s);
    v = s;
    return s;
}

QString clean_SqlStr_copy(const QString &v) { return doubleQuotes(cleanWithoutQuotes(v)); }

QString clean_SqlStr_bound(const QString &v) { return cleanWithoutQuotes(v); }

qint32 get_Max_id(const QString &field, const QString &table) {
    try {
        QVariant m = db().scalar(QStringLiteral("select Max(%1) as maxFid from %2").arg(quoteIdent(field), quoteIdent(table)));
        if (!m.isValid() || m.isNull())
            return 0;
        bool ok = false;
        double d = m.toDouble(&ok);
        if (!ok)
            throw platform::DbError(QStringLiteral("类型不匹配"));
        // A 32-bit key: rounded like any whole-number conversion, too large is an overflow.
        double r = std::nearbyint(d);
        if (r < -2147483648.0 || r > 2147483647.0)
            throw platform::DbError(QStringLiteral("溢出"));
        return qint32(r);
    } catch (const platform::DbError &e) {
        core::showError(QStringLiteral("MainModule"), QStringLiteral("get_Max_id"), e.description());
        return 0;
    }
}

bool isShuZi(const QString &text) {
    // A sign or a separator after the first character makes no number here.
    if (text.indexOf(QLatin1Char('-')) >= 1 || text.indexOf(QLatin1Char(',')) >= 1)
        return false;
    static const QRegularExpression numeric(
        QStringLiteral("^[ \\t]*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?[ \\t]*$"));
    // \d must be ASCII digits only.
    for (QChar c : text)
        if (c.isDigit() && c.unicode() >= 128)
            return false;
    return numeric.match(text).hasMatch();
}

bool isPlainNumber(const QString &text) {
    return isShuZi(text) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

QString get_ZhongJianStr(const QString &text, const QString &startMark, const QString &endMark) {
    // 1-based positions, 0 when absent, both marks searched from the start.
    qsizetype s = text.indexOf(startMark);
    qsizetype p = (s < 0 ? 0 : s + 1) + startMark.size();
    qsizetype e = text.indexOf(endMark);
    qsizetype q = e < 0 ? 0 : e + 1;
    qsizetype count = q - p;
    if (p <= 0 || count < 0)
        return QString();
    return text.mid(p - 1, count);
}

QString FormatShu(const QString &text, const QString &fmt) {
    bool ok = false;
    double d = leadingNumber(text, &ok);
    if (!ok)
        return QString();
    return FormatShu(d, fmt);
}

double Val(const QString &text) {
    bool ok = false;
    const double d = leadingNumber(text, &ok);
    return ok ? d : 0.0;
}

double RoundShu(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const QString pattern = decimals > 0 ? QStringLiteral("#0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#0");
    return FormatShu(value, pattern).toDouble();
}

namespace {
QString formatNumber(double d, const QString &fmt, bool barePoint);

// The pattern section's number block: the places from its first "#", "0" or
// "." to its last; both -1 when it has none.
std::pair<qsizetype, qsizetype> numberSpan(const QString &pat) {
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pat.size(); ++i) {
        if (pat[i] == QLatin1Char('#') || pat[i] == QLatin1Char('0') || pat[i] == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}
} // namespace

QString FormatShu(double d, const QString &fmt) { return formatNumber(d, fmt, true); }

namespace {
// The pattern with its decimal places filled up to `places` with optional ones.
QString morePlaces(const QString &pattern, int places) {
    QString pat = pattern.section(QLatin1Char(';'), 0, 0);
    const auto [first, last] = numberSpan(pat);
    if (first < 0)
        return pattern;
    const qsizetype dot = pat.indexOf(QLatin1Char('.'), first);
    int decimals = 0;
    if (dot >= 0 && dot <= last)
        for (qsizetype i = dot + 1; i <= last; ++i)
            decimals += pat[i] == QLatin1Char('#') || pat[i] == QLatin1Char('0');
    if (decimals >= places)
        return pattern;
    const QString more = QString(places - decimals, QLatin1Char('#'));
    return pat.insert(last + 1, dot >= 0 && dot <= last ? more : QLatin1Char('.') + more);
}

// value in the pattern widened to `places` decimals; no point of its own
// when the value is whole and the pattern asks for no decimals.
QString formatKept(double value, const QString &pattern, int places) {
    if (pattern.isEmpty())
        return FormatShu(value, pattern);
    return formatNumber(value, morePlaces(pattern, places), false);
}

QString formatKept(const QString &text, const QString &pattern, int places) {
    bool ok = false;
    const double d = leadingNumber(text, &ok);
    return ok ? formatKept(d, pattern, places) : QString();
}
} // namespace

QString shuLiangPattern(const QString &pattern) { return morePlaces(pattern, kShuLiangDecimals); }
QString danJiaPattern(const QString &pattern) { return morePlaces(pattern, kDanJiaDecimals); }

QString FormatShuLiang(double value, const QString &pattern) { return formatKept(value, pattern, kShuLiangDecimals); }
QString FormatShuLiang(const QString &text, const QString &pattern) { return formatKept(text, pattern, kShuLiangDecimals); }
QString FormatDanJia(double value, const QString &pattern) { return formatKept(value, pattern, kDanJiaDecimals); }
QString FormatDanJia(const QString &text, const QString &pattern) { return formatKept(text, pattern, kDanJiaDecimals); }

namespace {
// Writes d in the pattern; a pattern whose decimals are all optional writes
// a bare point after a whole number when barePoint is set, as FormatShu
// always has.
QString formatNumber(double d, const QString &fmt, bool barePoint) {
    if (!std::isfinite(d))
        return QString();
    if (fmt.isEmpty())
        return QString::number(d, 'g', 15);

    // Only the first section of a pattern is used; the sign is written before the number.
    QString pat = fmt.section(QLatin1Char(';'), 0, 0);
    auto isPlace = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
    };
    const auto [first, last] = numberSpan(pat);
    if (first < 0)
        return pat;
    const QString prefix = pat.left(first);
    const QString suffix = pat.mid(last + 1);
    QString block;
    for (qsizetype i = first; i <= last; ++i)
        if (isPlace(pat[i]))
            block += pat[i];

    const qsizetype dot = block.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? block : block.left(dot);
    const QString decPat = dot < 0 ? QString() : block.mid(dot + 1).remove(QLatin1Char(','));
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const bool grouping = intPat.contains(QLatin1Char(','));
    const int decimals = int(decPat.size());
    const int minDec = int(decPat.lastIndexOf(QLatin1Char('0')) + 1);

    // Rounding works on the 15 significant digits of the value, half away from zero,
    // so 2.675 rounds up as a person would expect.
    const bool negative = d < 0;
    const QString e = QString::number(std::fabs(d), 'e', 14); // d.dddddddddddddde±XX
    const QString digits = e.left(1) + e.mid(2, 14);
    const int exp = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
    const int pointPos = exp + 1;
    QString intPart, fracPart;
    if (pointPos <= 0) {
        fracPart = QString(-pointPos, QLatin1Char('0')) + digits;
    } else if (pointPos >= digits.size()) {
        intPart = digits + QString(pointPos - digits.size(), QLatin1Char('0'));
    } else {
        intPart = digits.left(pointPos);
        fracPart = digits.mid(pointPos);
    }
    const platform::report::RoundedDecimal rounded =
        platform::report::roundDecimal(intPart + QLatin1Char('.') + fracPart, decimals);
    intPart = rounded.whole;
    fracPart = rounded.fraction;
    while (fracPart.size() > minDec && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (intPart.size() < minInt)
        intPart = QString(minInt - intPart.size(), QLatin1Char('0')) + intPart;
    if (grouping) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    const bool zero = !QString(intPart + fracPart).contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out = prefix;
    if (negative && !zero)
        out += QLatin1Char('-');
    out += intPart;
    if (dot >= 0 && (barePoint || !fracPart.isEmpty()))
        out += QLatin1Char('.') + fracPart;
    return out + suffix;
}
} // namespace

void get_PingMu(int &width, int &height) {
    QScreen *s = QGuiApplication::primaryScreen();
    width = s ? s->size().width() : 0;
    height = s ? s->size().height() : 0;
}

namespace {
// RFC 4180: a field holding a comma, a double quote, CR or LF is quoted with
// its quotes doubled; so is one the program's own import would change
// unquoted: an "=" it removes, a ";" or "@@@" it ends a row at. Every other
// field stays as it is. GBK trail bytes never fall on these characters but
// "@" (a needless quote at worst), so the encoded bytes can be looked at
// directly.
QByteArray csvField(QByteArray bytes) {
    const auto quoted = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n' || c == '=' || c == ';'; };
    if (std::none_of(bytes.cbegin(), bytes.cend(), quoted) && !bytes.contains("@@@"))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}
} // namespace

bool Db_to_csv(const QString &sql, const QString &file, const QVariantList &params) {
    try {
        platform::RecordSet rs = db().query(sql, params);
        if (rs.empty())
            throw platform::DbError(QStringLiteral("没有可以导出的记录"));
        QByteArray out;
        for (const auto &row : rs.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (c)
                    out += ',';
                const QVariant &v = row[c];
                if (v.isNull())
                    continue;
                out += csvField(v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                    : platform::gbk::encode(v.toString()));
            }
            out += "\r\n";
        }
        out += "\r\n";
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw platform::DbError(f.errorString());
        f.write(out);
        if (!f.commit())
            throw platform::DbError(f.errorString());
        return true;
    } catch (const platform::DbError &e) {
        platform::msgbox(QStringLiteral("操作失败:MainModule，过程：Db_to_csv,%1").arg(e.description()),
                         platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
}

} // namespace MainModule
