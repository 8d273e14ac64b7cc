#include "core/danhao.h"

#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/db.h"

#include <cmath>
#include <limits>

namespace core::danhao {

namespace {

const QString kNum = QStringLiteral("[NUM]");

// The running number of a middle part, or -1 when the number does not count.
qint64 runningValue(const QString &middle, qsizetype width) {
    if (middle.size() == width) {
        // The start number's width: its leading number counts, 0 when none.
        const double v = std::nearbyint(MainModule::Val(middle));
        if (!(v >= 0) || v >= 9.0e18)
            return -1;
        return qint64(v);
    }
    if (middle.size() < width || middle.at(0) == QLatin1Char('0'))
        return -1;
    for (QChar c : middle)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 v = middle.toLongLong(&ok);
    return ok && v < std::numeric_limits<qint64>::max() ? v : -1;
}

} // namespace

Parts readParts() {
    Parts p;
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(QStringLiteral("select * from DT_单据参数 order by 编号"));
    } catch (const platform::DbError &) {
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

QString next(const Parts &parts, const Composed &composed, const QStringList &stored) {
    if (!composed.running)
        return composed.text;
    const qsizetype width = parts.start.size();
    const qsizetype around = composed.head.size() + composed.tail.size();
    qint64 m = 0;
    for (const QString &n : stored) {
        if (n.size() < around + width || !n.startsWith(composed.head) || !n.endsWith(composed.tail))
            continue;
        const qint64 v = runningValue(n.mid(composed.head.size(), n.size() - around), width);
        if (v >= m)
            m = v + 1;
    }
    if (MainModule::Val(parts.start) >= double(m))
        return composed.text;
    return composed.head + QString::number(m).rightJustified(width, QLatin1Char('0')) + composed.tail;
}

QString proposal(const QString &customerCode, const QDate &date) {
    const Parts parts = readParts();
    const Composed composed = compose(parts, date, customerCode);
    QStringList stored;
    if (composed.running) {
        try {
            // The numbers from the head on, through the unique number index;
            // the index compares without case, next() with it.
            const platform::RecordSet rs = MainModule::db().query(
                QStringLiteral("select 送货单号 from T_开单_主信息 where 送货单号 >= ? and 送货单号 < ?"),
                {composed.head, composed.head + QStringLiteral("\U0010FFFF")});
            stored.reserve(rs.size());
            for (const auto &row : rs.rows)
                stored << row[0].toString();
        } catch (const platform::DbError &) {
            stored.clear();
        }
    }
    return next(parts, composed, stored);
}

} // namespace core::danhao
