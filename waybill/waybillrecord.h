#pragma once
// One waybill without its window: the tagged fields and ticks, the work row
// it is saved to, the printed-waybill history it is copied into, and the
// layout rows that place its boxes over a template's picture. The window,
// printing, the history copy and the batch's common record all take their
// column names from the tag lists here.
#include "platform/db.h"
#include "platform/report/length.h"

#include <QDateTime>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace waybill {

inline constexpr int kFieldCount = 47;
inline constexpr int kTickCount = 14;

inline const QString kWorkTable = QStringLiteral("KD_业务_快递_开单");
inline const QString kHistoryTable = QStringLiteral("KD_业务_快递_开单_OK");

// The field tags (waybill column names) in box index order.
const QStringList &fieldTags();
// "勾选1" … "勾选14".
const QStringList &tickTags();
// What a tick stores: "√" when ticked, "" when not.
QString tickText(bool ticked);
// The work-row columns that a printed waybill carries into the history, in
// the history table's column order.
const QStringList &historyCopiedColumns();

struct Waybill {
    QString templateName;
    std::array<QString, kFieldCount> fields;
    std::array<bool, kTickCount> ticks{};
    // What the layout shows: only those are saved; the others stay NULL.
    std::array<bool, kFieldCount> fieldShown;
    std::array<bool, kTickCount> tickShown;

    Waybill() {
        fieldShown.fill(true);
        tickShown.fill(true);
    }
    // The text of a field by its tag ("" for a tag that is no field).
    QString field(const QString &tag) const;
    // Row `row` of a work-row or history record set; NULL reads as "", a
    // tick is set when its column holds any text.
    static Waybill fromRow(const platform::RecordSet &rs, int row = 0);
};

// Saves w as the one work row (序号 1), stamped now and unprinted, in one
// transaction, and returns the row as stored, read back in that transaction:
// what is printed and what goes into the history. Throws DbError and leaves
// the old work row.
platform::RecordSet saveWorkRow(platform::Database &db, const Waybill &w, const QDateTime &now);

// The row `key` of kWorkTable or kHistoryTable, or nothing.
std::optional<Waybill> loadRow(platform::Database &db, const QString &table, qint64 key);

// Keys of the printed-waybill history: the newest, the one before `key` (the
// newest when key is absent), the one after `key`; nothing at the ends.
std::optional<qint64> newestHistoryKey(platform::Database &db);
std::optional<qint64> previousHistoryKey(platform::Database &db, std::optional<qint64> key);
std::optional<qint64> nextHistoryKey(platform::Database &db, qint64 key);
bool historyHas(platform::Database &db, qint64 key);
// The nearest history key before `key` (older) or after it whose template
// is still there, in one statement however many rows lie between.
std::optional<qint64> historyKeyWithTemplate(platform::Database &db, qint64 key, bool older);

// A print job of `printed` (the record saveWorkRow returned) has ended. In
// one transaction: the work row is marked 已打印 when it still holds this
// very waybill unprinted (another program may have saved its own in between:
// that one stays untouched), and the record is copied into the history,
// stamped now, under a key the table gives. `printed` then reads 已打印.
// Returns whether the record was unprinted before (the state changed). Throws
// DbError: then neither change remains.
bool recordPrinted(platform::Database &db, platform::RecordSet &printed, const QDateTime &now);

// ---- layout rows (KD_界面设置): twips, as the stored rows keep them

inline constexpr double kTwipsPerPixel =
    platform::report::Length::kTwipsPerInch / platform::report::Length::kPixelsPerInch;
QRect pixelsOf(const QRectF &twips);
QRectF twipsOf(const QRect &pixels);
// A number as the layout rows store it: no blank, no separators, decimals
// only when there are any.
QString twipsText(float value);

struct LayoutRow {
    QString control; // 控件名称: "Text1(13)", "CheckBox2(2)", "Image1"
    QString tag;     // 附加数据
    QRectF twips;
    bool shown = true;
};

// The shown rows of a template in table order, each with its four lengths
// finite numbers in range (others are skipped).
std::vector<LayoutRow> shownLayout(platform::Database &db, const QString &templateName);
// Stores the rows of a template's layout for the window windowName: an
// existing row (same template and control) gets the tag and place, keeping
// its window name and visibility; a missing one is added with all of them.
// One transaction: a failing row throws DbError and leaves the old layout.
void saveLayout(platform::Database &db, const QString &templateName, const QString &windowName,
                const std::vector<LayoutRow> &rows);

} // namespace waybill
