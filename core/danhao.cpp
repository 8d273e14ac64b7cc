/*
 * Proposes the next number of a series. readParts loads the stored rule, compose turns it into a
 * fixed head and tail around the running number, and Series keeps one more than the largest
 * running number it is fed. The free proposal() runs them in that order; a rule without a running
 * number skips the query and yields the composed text.
 */
#include "core/danhao.h"

#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/db.h"


namespace core::danhao {

namespace {

const QString kNum = QStringLiteral("[NUM]");

// The running number of a middle part, or -1 when the number does not count.
qint64 runningValue(QStringView middle, qsizetype width) {
    // ASCII digits only: QChar::isDigit would also accept digits of other scripts, for which
    // subtracting '0' below gives wrong values.
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype digits = 0;
    while (digits < middle.size() && digit(middle[digits]))
        ++digits;
    // With width 3, "12A" counts as 12 and "1000" as 1000, while "0010" and "100A" give -1.
    // middle[0] is reached only for a middle longer than width, so it exists.
    if (middle.size() == width) {
        // The start number's width: its leading digits count, none is 0.
    } else if (middle.size() < width || digits < middle.size() || middle[0] == QLatin1Char('0')) {
        return -1;
    }
    // Eighteen digits fit a qint64, so neither the loop below nor the + 1 in Series::add can
    // overflow.
    if (digits > 18)
        return -1;
    qint64 v = 0;
    for (qsizetype i = 0; i < digits; ++i)
        v = v * 10 + (middle[i].unicode() - '0');
    return v;
}

} // namespace

Parts readParts() {
    Parts p;
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(QStringLiteral("select * from DT_单据参数 order by 编号"));
    } catch (const platform::DbError &) {
        // All parts stay empty, so compose gives an empty text with running false.
        return p;
    }
    const auto part = [&rs](const char *name) {
        try {
            return my_mod::get_CanShu_rs(QString::fromUtf8(name), rs);
        } catch (const platform::DbError &) {
            return QString();
        }
    };
    p.link = part("连接符");
    p.prefix = part("前缀");
    p.suffix = part("后缀");
    p.start = part("起始编号");
    p.rule = part("组合规则");
    return p;
}

Composed compose(const Parts &parts, const QDate &date, const QString &customerCode) {
    QString t = parts.rule;
    t.replace(QStringLiteral("[CN]"), customerCode);
    t.replace(QStringLiteral("[YYYY]"), date.toString(QStringLiteral("yyyy")));
    t.replace(QStringLiteral("[YY]"), date.toString(QStringLiteral("yy")));
    t.replace(QStringLiteral("[MM]"), date.toString(QStringLiteral("MM")));
    t.replace(QStringLiteral("[DD]"), date.toString(QStringLiteral("dd")));
    t.replace(QStringLiteral("[LINK]"), parts.link);
    t.replace(QStringLiteral("[PRE]"), parts.prefix);
    t.replace(QStringLiteral("[POST]"), parts.suffix);

    Composed c;
    // Searched after all other replacements, so a "[NUM]" brought in by a prefix counts too. Rule
    // "[PRE][YY][MM]-[NUM]" with prefix "S" and start "001" gives head "S2403-" in March 2024.
    const qsizetype at = t.indexOf(kNum);
    if (at < 0 || parts.start.isEmpty()) {
        c.text = t.replace(kNum, parts.start);
        return c;
    }
    c.running = true;
    c.head = t.left(at);
    c.tail = t.mid(at + kNum.size()).replace(kNum, parts.start);
    c.text = c.head + parts.start + c.tail;
    return c;
}

// Only references are kept: parts and composed must outlive the series.
Series::Series(const Parts &parts, const Composed &composed) : m_parts(parts), m_composed(composed) {}

void Series::add(const QString &n) {
    if (!m_composed.running)
        return;
    const qsizetype width = m_parts.start.size();
    const qsizetype around = m_composed.head.size() + m_composed.tail.size();
    // The length test keeps head and tail from overlapping: with head "AB" and tail "B", a stored
    // "AB" would pass both text tests.
    if (n.size() < around + width || !n.startsWith(m_composed.head) || !n.endsWith(m_composed.tail))
        return;
    const qint64 v = runningValue(QStringView(n).mid(m_composed.head.size(), n.size() - around), width);
    if (v >= m_next)
        m_next = v + 1;
}

QString Series::proposal() const {
    if (!m_composed.running || MainModule::Val(m_parts.start) >= double(m_next))
        return m_composed.text;
    // Start "001" and largest number 7 give "008"; the padding never shortens, so 1000 stays
    // whole.
    return m_composed.head + QString::number(m_next).rightJustified(m_parts.start.size(), QLatin1Char('0')) +
           m_composed.tail;
}

QString proposal(const QString &customerCode, const QDate &date) {
    const Parts parts = readParts();
    const Composed composed = compose(parts, date, customerCode);
    Series series(parts, composed);
    if (composed.running) {
        // A read that breaks off may already have fed some numbers to series, so the catch starts
        // from a fresh one.
        try {
            // The numbers from the head on, through the unique number index;
            // the index compares without case, the series with it.
            MainModule::db().eachText(
                QStringLiteral("select 送货单号 from T_开单_主信息 where 送货单号 >= ? and 送货单号 < ?"),
                {composed.head, composed.head + QStringLiteral("\U0010FFFF")},
                [&series](const QString &n) { series.add(n); });
        } catch (const platform::DbError &) {
            // An unreadable table counts as empty.
            return Series(parts, composed).proposal();
        }
    }
    return series.proposal();
}

} // namespace core::danhao
