/*
 * Stores and reads waybills and the positions of their form elements. A waybill is first written
 * as the single row of the work table by saveWorkRow; the record set that returns is what
 * recordPrinted later marks as printed and copies into the history. The key functions step through
 * that history. The tag lists tie it together, being at once column names and the index order of
 * the Waybill arrays. The layout functions at the end read and write element rectangles in twips
 * and convert them to and from pixels.
 */
#include "waybill/waybillrecord.h"

#include "core/historysearch.h"
#include "core/layoutrow.h"
#include "core/sqltext.h"

#include <algorithm>
#include <cmath>

using platform::quoteIdent;

namespace waybill {

namespace {

QString bound(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

QString dateText(const QDateTime &t) { return t.date().toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText(const QDateTime &t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

// marks(3) gives "?,?,?". The count has to equal the length of the value list bound with it.
QString marks(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); }

QStringList quoted(const QStringList &columns) {
    QStringList out;
    out.reserve(columns.size());
    for (const QString &c : columns)
        out << quoteIdent(c);
    return out;
}

// Covers both ways of finding nothing: no row at all, and the NULL that max() returns for an empty
// table. Without the check either would turn into key 0.
std::optional<qint64> keyOf(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

// The order is part of the contract: position i here is fields[i] in Waybill, so 自定义1 is index 24
// and the list has 24 + 16 + 7 = 47 entries. Each text is also a column name. A new tag needs a
// matching kFieldCount, which the assertion checks in debug builds only.
const QStringList &fieldTags() {
    static const QStringList tags = [] {
        QStringList t{QStringLiteral("寄件人编码"),     QStringLiteral("寄件人公司名称"), QStringLiteral("寄件人姓名"),
                      QStringLiteral("寄件人手机"),     QStringLiteral("寄件人电话"),     QStringLiteral("寄件人邮编"),
                      QStringLiteral("寄件人省份"),     QStringLiteral("寄件人城市"),     QStringLiteral("寄件人区县"),
                      QStringLiteral("寄件人地址"),     QStringLiteral("寄件人备注"),     QStringLiteral("收件人编码"),
                      QStringLiteral("收件人公司名称"), QStringLiteral("收件人姓名"),     QStringLiteral("收件人手机"),
                      QStringLiteral("收件人电话"),     QStringLiteral("收件人邮编"),     QStringLiteral("收件人省份"),
                      QStringLiteral("收件人城市"),     QStringLiteral("收件人区县"),     QStringLiteral("收件人地址"),
                      QStringLiteral("收件人备注"),     QStringLiteral("收件人类型"),     QStringLiteral("内容")};
        for (int n = 1; n <= 16; ++n)
            t << QStringLiteral("自定义%1").arg(n);
        t << QStringLiteral("代收金额") << QStringLiteral("代收金额大写1") << QStringLiteral("代收金额大写2")
          << QStringLiteral("数量") << QStringLiteral("卡号") << QStringLiteral("大头笔") << QStringLiteral("快递单号");
        Q_ASSERT(t.size() == kFieldCount);
        return t;
    }();
    return tags;
}

const QStringList &tickTags() {
    static const QStringList tags = [] {
        QStringList t;
        for (int n = 1; n <= kTickCount; ++n)
            t << QStringLiteral("勾选%1").arg(n);
        return t;
    }();
    return tags;
}

QString tickText(bool ticked) { return ticked ? QStringLiteral("√") : QString(QLatin1String("")); }

// Leaves out the key, the template name and the dates, which recordPrinted fills in itself. 单据状态
// has to stay in the list, because that is where the printed state enters the history row.
const QStringList &historyCopiedColumns() {
    static const QStringList cols = fieldTags() + tickTags() +
                                    QStringList{QStringLiteral("备用字段1"), QStringLiteral("备用字段2"),
                                                QStringLiteral("单据状态"), QStringLiteral("编辑中")};
    return cols;
}

QString Waybill::field(const QString &tag) const {
    // An unknown tag gives -1 and so a null string, instead of an index outside the array.
    const qsizetype i = fieldTags().indexOf(tag);
    return i < 0 ? QString() : fields[size_t(i)];
}

// The row must exist; loadRow checks for an empty result first. The shown flags are not set from
// the row.
Waybill Waybill::fromRow(const platform::RecordSet &rs, int row) {
    Waybill w;
    w.templateName = rs.text(row, QStringLiteral("模板名称"));
    for (int i = 0; i < kFieldCount; ++i)
        w.fields[size_t(i)] = rs.text(row, fieldTags()[i]);
    for (int i = 0; i < kTickCount; ++i) {
        // Any text other than an empty one counts as ticked, even "0"; NULL and empty text both
        // mean unticked.
        const QVariant &v = rs.value(row, tickTags()[i]);
        w.ticks[size_t(i)] = !(v.isNull() || v.toString().isEmpty());
    }
    return w;
}

platform::RecordSet saveWorkRow(platform::Database &db, const Waybill &w, const QDateTime &now) {
    // Delete and insert share one transaction, and the single now supplies both date and time, so
    // the two cannot fall on different sides of midnight.
    platform::Transaction tx(db);
    db.exec(QStringLiteral("delete from KD_业务_快递_开单"));
    // The table was emptied inside this transaction: the key is always 1.
    const qint64 key = 1;
    QStringList cols{QStringLiteral("序号"),     QStringLiteral("模板名称"), QStringLiteral("编辑中"),
                     QStringLiteral("单据状态"), QStringLiteral("开单日期"), QStringLiteral("开单时间")};
    QVariantList vals{key, bound(w.templateName), QStringLiteral("否"), QStringLiteral("未打印"), dateText(now),
                      timeText(now)};
    // Hidden elements are left out of the insert, so their columns get the table's default,
    // whatever the Waybill still holds. cols and vals must grow together, since the number of
    // marks is taken from cols alone.
    for (int i = 0; i < kFieldCount; ++i) {
        if (!w.fieldShown[size_t(i)])
            continue;
        cols << fieldTags()[i];
        vals << bound(w.fields[size_t(i)]);
    }
    for (int i = 0; i < kTickCount; ++i) {
        if (!w.tickShown[size_t(i)])
            continue;
        cols << tickTags()[i];
        vals << tickText(w.ticks[size_t(i)]);
    }
    db.exec(QStringLiteral("insert into KD_业务_快递_开单 (%1) values (%2)")
                .arg(quoted(cols).join(QLatin1Char(',')), marks(cols.size())),
            vals);
    // Read back before the commit, so the result is the row just written and not one that another
    // program saved right after. recordPrinted compares against these exact values.
    platform::RecordSet saved = db.query(QStringLiteral("select * from KD_业务_快递_开单 where 序号=?"), {key});
    tx.commit();
    return saved;
}

std::optional<Waybill> loadRow(platform::Database &db, const QString &table, qint64 key) {
    // A table name cannot be bound as a parameter, so it goes into the SQL text; callers may pass
    // only these two constants.
    Q_ASSERT(table == kWorkTable || table == kHistoryTable);
    const platform::RecordSet rs = db.query(QStringLiteral("select * from %1 where 序号=?").arg(quoteIdent(table)), {key});
    if (rs.empty())
        return std::nullopt;
    return Waybill::fromRow(rs);
}

std::optional<qint64> newestHistoryKey(platform::Database &db) {
    return keyOf(db.scalar(QStringLiteral("select max(序号) from KD_业务_快递_开单_OK")));
}

std::optional<qint64> previousHistoryKey(platform::Database &db, std::optional<qint64> key) {
    // Without a starting key this gives the highest positive key. With one, gaps do not matter:
    // among 2, 4 and 7, starting from 5 gives 4, and starting from 2 gives nothing.
    if (!key)
        return keyOf(db.scalar(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where 序号 > 0 order by 序号 desc limit 1")));
    return keyOf(db.scalar(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where 序号 < ? order by 序号 desc limit 1"),
                           {*key}));
}

// The mirror image of previousHistoryKey: among 2, 4 and 7, starting from 5 gives 7, and starting
// from 7 gives nothing.
std::optional<qint64> nextHistoryKey(platform::Database &db, qint64 key) {
    return keyOf(
        db.scalar(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where 序号 > ? order by 序号 limit 1"), {key}));
}

std::optional<qint64> historyKeyWithTemplate(platform::Database &db, qint64 key, bool older) {
    // Skips waybills whose template no longer exists. Comparison and sort direction must turn
    // together: among 2, 4 and 7, starting from 5, "<" with desc gives the neighbour 4, while "<"
    // with asc would jump to 2.
    const QString sql = QStringLiteral("select 序号 from KD_业务_快递_开单_OK h where 序号 %1 ? and exists "
                                       "(select 1 from KD_快递单模板 t where t.模板名称 = h.模板名称) order by 序号 %2 limit 1")
                            .arg(older ? QStringLiteral("<") : QStringLiteral(">"),
                                 older ? QStringLiteral("desc") : QStringLiteral("asc"));
    return keyOf(db.scalar(sql, {key}));
}

bool historyHas(platform::Database &db, qint64 key) {
    return keyOf(db.scalar(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where 序号 = ?"), {key})).has_value();
}

bool recordPrinted(platform::Database &db, platform::RecordSet &printed, const QDateTime &now) {
    if (printed.empty())
        throw platform::DbError(QStringLiteral("没有打印的快递单"));
    const QString printedState = QStringLiteral("已打印");
    // Read before anything changes, as it decides three things: whether the work row is updated,
    // which state the history row gets, and the return value. A reprint only adds another history
    // row.
    const bool wasUnprinted = printed.text(0, QStringLiteral("单据状态")) == QStringLiteral("未打印");
    const QString name = QStringLiteral("模板名称");

    platform::Transaction tx(db);
    if (wasUnprinted) {
        // Only the work row that still holds this very waybill: another
        // program's save in between left its own, which stays unprinted.
        QStringList same{QStringLiteral("序号 = ?"), quoteIdent(name) + QStringLiteral(" IS ?")};
        // The values follow the order of the marks: first the new state for SET, then key,
        // template name and the copied columns. IS is used because "=" never matches NULL, so one
        // empty column would keep the row from being found.
        QVariantList vals{printedState, printed.value(0, QStringLiteral("序号")), printed.value(0, name)};
        for (const QString &c : historyCopiedColumns()) {
            same << quoteIdent(c) + QStringLiteral(" IS ?");
            vals << printed.value(0, c);
        }
        // Matching no row is not an error; the history row is written all the same, as the waybill
        // was printed.
        db.exec(QStringLiteral("update KD_业务_快递_开单 set 单据状态 = ? where ") + same.join(QStringLiteral(" and ")),
                vals);
    }
    const QString d = dateText(now), t = timeText(now);
    QStringList cols{name, QStringLiteral("开单日期"), QStringLiteral("开单时间"), QStringLiteral("最后修改日期"),
                     QStringLiteral("最后修改时间")};
    // Creation and last change start out with the same moment.
    QVariantList vals{bound(printed.text(0, name)), d, t, d, t};
    for (const QString &c : historyCopiedColumns()) {
        cols << c;
        // NULL arrives as the empty text, as the history always held it.
        vals << (c == QStringLiteral("单据状态") && wasUnprinted ? printedState : bound(printed.text(0, c)));
    }
    // The key comes from the table (INTEGER PRIMARY KEY), inside the transaction.
    db.exec(core::historysearch::insertStatement(quoted(cols)), vals);
    tx.commit();
    // The keyword index takes the new rows in once enough of them wait, in
    // transactions of its own: inside this one its step could not begin.
    core::historysearch::keepUp(db);
    // The caller's record set is changed only after the commit. Passed in a second time it counts
    // as already printed, so the work row is left alone.
    if (wasUnprinted) {
        const int c = printed.columnIndex(QStringLiteral("单据状态"));
        printed.rows[0][size_t(c)] = printedState;
    }
    return wasUnprinted;
}

namespace {
// Clamped, so that no stored or dragged value can overflow the conversion.
int pixelsOf(double twips) {
    // std::clamp lets NaN through, and rounding that to int is undefined; infinities become 0 as
    // well, not the limit.
    if (!std::isfinite(twips))
        return 0;
    return qRound(std::clamp(twips, -layoutrow::kMaxTwips, layoutrow::kMaxTwips) / kTwipsPerPixel);
}
} // namespace

// Each value is rounded separately, so an element keeps its pixel size wherever it is moved. The
// right edge may differ by a pixel: left 10 and width 10 become 1 and 1, ending at 2, though 20
// twips alone round to 1.
QRect pixelsOf(const QRectF &t) {
    return QRect(pixelsOf(t.left()), pixelsOf(t.top()), pixelsOf(t.width()), pixelsOf(t.height()));
}

// Exact in this direction only. 20 twips become 1 pixel and come back as 15, so stored positions
// should not be taken from widget geometry.
QRectF twipsOf(const QRect &g) {
    return QRectF(g.x() * kTwipsPerPixel, g.y() * kTwipsPerPixel, g.width() * kTwipsPerPixel,
                  g.height() * kTwipsPerPixel);
}

QString twipsText(float value) {
    // From ten million on, seven significant digits would switch to exponent form such as "1e+07",
    // so whole digits are written. Below that, seven digits hide the noise of a float: 0.1f gives
    // "0.1".
    if (std::fabs(value) >= 1e7f)
        return QString::number(double(value), 'f', 0);
    return QString::number(double(value), 'g', 7);
}

std::vector<LayoutRow> shownLayout(platform::Database &db, const QString &templateName) {
    const platform::RecordSet rs = db.query(QStringLiteral("select 控件名称,附加数据,宽度,高度,左部,顶部 from KD_界面设置 "
                                                           "where 模板名称=? and 显示='1' order by rowid"),
                                            {bound(templateName)});
    std::vector<LayoutRow> rows;
    rows.reserve(size_t(rs.size()));
    for (int r = 0; r < rs.size(); ++r) {
        const auto width = layoutrow::length(rs.text(r, QStringLiteral("宽度")));
        const auto height = layoutrow::length(rs.text(r, QStringLiteral("高度")));
        const auto left = layoutrow::length(rs.text(r, QStringLiteral("左部")));
        const auto top = layoutrow::length(rs.text(r, QStringLiteral("顶部")));
        if (!(width && height && left && top))
            continue; // no position at all: the element stays hidden
        // QRectF takes left and top first, while the table lists width and height first. shown is
        // simply true, as the query picks only such rows.
        rows.push_back({rs.text(r, QStringLiteral("控件名称")), rs.text(r, QStringLiteral("附加数据")),
                        QRectF(float(*left), float(*top), float(*width), float(*height)), true});
    }
    return rows;
}

void saveLayout(platform::Database &db, const QString &templateName, const QString &windowName,
                const std::vector<LayoutRow> &rows) {
    // One transaction for the whole layout, so a failure halfway does not commit a mix of old and
    // new positions.
    platform::Transaction tx(db);
    for (const LayoutRow &row : rows) {
        const QString w = twipsText(float(row.twips.width())), h = twipsText(float(row.twips.height()));
        const QString l = twipsText(float(row.twips.left())), t = twipsText(float(row.twips.top()));
        // Template and control name together identify a row; this lookup only decides between
        // update and insert.
        const QVariant existing = db.scalar(
            QStringLiteral("select 编号 from KD_界面设置 where 模板名称=? and 控件名称 = ?"), {templateName, row.control});
        if (existing.isValid()) {
            // 窗体名称 and 显示 stay as they are.
            db.exec(QStringLiteral("update KD_界面设置 set 附加数据=?, 宽度=?, 高度=?, 左部=?, 顶部=? "
                                   "where 模板名称=? and 控件名称 = ?"),
                    {row.tag, w, h, l, t, templateName, row.control});
        } else {
            // row.shown matters only for a new row; for an existing one the flag set through the
            // element list is kept.
            db.exec(QStringLiteral("insert into KD_界面设置(模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                                   "values(?,?,?,?,?,?,?,?,?)"),
                    {templateName, windowName, row.control, row.tag, w, h, l, t,
                     row.shown ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    tx.commit();
}

} // namespace waybill
