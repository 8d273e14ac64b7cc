// Saving a note: the checks, and the lines from the edit buffer, the header
// and the customers and products the master data lacks in one transaction
// that also takes the note's number.
#include "core/dates.h"
#include "core/daxie.h"
#include "core/masterdata.h"
#include "core/my_mod.h"
#include "delivery/noterecord.h"
#include "delivery/songhuodan_p.h"
#include "delivery/songhuodanmodel.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace delivery {

using namespace detail;
using platform::DbError;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace detail {

using M = SongHuoDanModel;
// The order of these rows is the only link between names and values: headerColumnNames and
// headerValues both walk this table, and the insert, update and select rely on the two lists
// matching place by place. Rows may be reordered freely, but the array size has to follow when one
// is added. The index counts into the member that the From kind selects, and DeliveryDate ignores
// it because that date comes from Text4.
const std::array<HeaderColumn, 24> kHeader = {{
    {"数量", HeaderColumn::Total, M::ShuLiangHeJi},
    {"金额", HeaderColumn::Total, M::JinEHeJi},
    {"金额大写", HeaderColumn::Total, M::JinEDaXie},
    {"制单时间", HeaderColumn::CreationTime, M::ZhiDanShiJian},
    {"制单人", HeaderColumn::Box, M::ZhiDanRen},
    {"客户编号", HeaderColumn::Box, M::KeHuBianHao},
    {"客户名称", HeaderColumn::Box, M::KeHuMingCheng},
    {"客户地址", HeaderColumn::Box, M::KeHuDiZhi},
    {"联系人", HeaderColumn::Box, M::LianXiRen},
    {"联系电话", HeaderColumn::Box, M::LianXiDianHua},
    {"送货车号", HeaderColumn::List, M::SongHuoCheHao},
    {"送货日期", HeaderColumn::DeliveryDate, 0},
    {"业务员", HeaderColumn::List, M::YeWuYuan},
    {"付款方式", HeaderColumn::List, M::FuKuanFangShi},
    {"合同号码", HeaderColumn::Box, M::HeTongHaoMa},
    {"备注", HeaderColumn::Box, M::DanJuBeiZhu},
    {"预备字段1", HeaderColumn::SpareBox, M::YuBei1},
    {"预备字段2", HeaderColumn::SpareBox, M::YuBei2},
    {"预备字段3", HeaderColumn::SpareBox, M::YuBei3},
    {"预备字段4", HeaderColumn::SpareBox, M::YuBei4},
    {"预备字段5", HeaderColumn::SpareBox, M::YuBei5},
    {"预备字段6", HeaderColumn::SpareBox, M::YuBei6},
    {"预备字段7", HeaderColumn::SpareBox, M::YuBei7},
    {"送货方式", HeaderColumn::TrimmedList, M::SongHuoFangShi},
}};

QStringList headerColumnNames() {
    QStringList names;
    for (const HeaderColumn &c : kHeader)
        names << QString::fromUtf8(c.column);
    return names;
}

} // namespace detail

namespace {

// A creation time as stored: "yyyy-mm-dd hh:mm:ss"; a bare date is midnight;
// none stays none.
QVariant creationTime(const QString &text) {
    // A null variant rather than an empty string. headerChanged compares with toString, where a
    // null and an empty text are equal, so a missing time does not look like an edit.
    if (trim(text).isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    // The full form is tried first. "2024-03-05 08:30:00" is taken here, while "2024-03-05" fails
    // this format, goes on to dates::read and ends as "2024-03-05 00:00:00".
    const QDateTime t = QDateTime::fromString(trim(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (t.isValid())
        return core::dates::isoTime(t);
    if (const auto d = core::dates::read(text))
        return core::dates::iso(*d) + QStringLiteral(" 00:00:00");
    // Unreadable text stops the save instead of being stored. The callers that write catch this
    // and leave their transaction without a commit.
    throw DbError(QStringLiteral("制单时间不是有效的日期时间：%1").arg(text));
}

} // namespace

// Builds one value for each row of kHeader, in the same order, from what the window shows now. It
// throws when the quantity, the delivery date or the creation time cannot be read, so callers must
// be ready for that. The totals are only provisional during a save, because countStoredLines
// overwrites them before the header is written.
QVariantList SongHuoDanModel::headerValues() const {
    QVariantList values;
    for (const HeaderColumn &c : kHeader) {
        switch (c.from) {
        case HeaderColumn::Total:
            // Only the quantity goes out as a number, with a blank label counting as 0.0. The
            // amount and the amount in words stay the text of their labels.
            if (c.index != ShuLiangHeJi)
                values << Label[size_t(c.index)];
            else
                values << (trim(Label[ShuLiangHeJi]).isEmpty() ? QVariant(0.0) : QVariant(toNumber(Label[ShuLiangHeJi])));
            break;
        case HeaderColumn::Box:
            values << Text1[size_t(c.index)];
            break;
        case HeaderColumn::SpareBox:
            values << trim(Text1[size_t(c.index)]);
            break;
        case HeaderColumn::List:
            values << Combo1[size_t(c.index)];
            break;
        case HeaderColumn::TrimmedList:
            values << trim(Combo1[size_t(c.index)]);
            break;
        case HeaderColumn::DeliveryDate: {
            // An empty result means Text4 holds no valid date. Throwing here keeps a blank
            // delivery date out of the header.
            const QString date = core::dates::iso(Text4);
            if (date.isEmpty())
                throw DbError(QStringLiteral("送货日期不是有效日期：%1").arg(Text4));
            values << date;
            break;
        }
        case HeaderColumn::CreationTime:
            values << creationTime(Text1[size_t(c.index)]);
            break;
        }
    }
    return values;
}

// Tells whether the window's header differs from the stored one, by comparing the row found by key
// and number with the values a save would build. Without such a row there is nothing to compare
// and the answer is false.
bool SongHuoDanModel::headerChanged(const QString &n) const {
    const platform::RecordSet rs =
        db().query(QStringLiteral("select %1 from T_开单_主信息 where 序号 = ? and 送货单号 = ?")
                       .arg(headerColumnNames().join(QStringLiteral(", "))),
                   {m_key, n});
    if (rs.empty())
        return false;
    QVariantList values;
    try {
        values = headerValues();
    } catch (const DbError &) {
        // Boxes that cannot be turned into values cannot equal what is stored, so they count as a
        // change and the user gets no error from a mere comparison.
        return true;
    }
    // The select lists its columns in kHeader order, so i is the same column in the row and in
    // values.
    for (size_t i = 0; i < kHeader.size(); ++i) {
        const QString stored = rs.rows[0][i].toString(), shown = values[int(i)].toString();
        // The totals count as numbers: "7.5" stored is "7.50" shown.
        bool a = false, b = false;
        // Both conversions run before a and b are read. If either text is not a number, the pair
        // falls through to the plain text comparison, as the amount in words does from the start.
        if (kHeader[i].from == HeaderColumn::Total && kHeader[i].index != JinEDaXie &&
            stored.toDouble(&a) == shown.toDouble(&b) && a && b)
            continue;
        if (stored != shown)
            return true;
    }
    return false;
}

// The values must come in kHeader order, as headerValues returns them. It runs inside the caller's
// transaction and reports failure only by throwing.
void SongHuoDanModel::writeHeader(bool insert, const QString &n, const QVariantList &values) {
    const QStringList columns = headerColumnNames();
    if (insert) {
        // The number takes the first placeholder and the repeated part adds one for each header
        // value, so 24 values make 25 placeholders. The state of a new note is written as a
        // literal.
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, %1, 单据状态) values (?%2, '未打印')")
                      .arg(columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(int(values.size()))),
                  QVariantList{n} + values);
    } else {
        // The state and the who/when columns stay as they are.
        const int changed = db().exec(QStringLiteral("update T_开单_主信息 set %1 = ? where 序号 = ? and 送货单号 = ?")
                                          .arg(columns.join(QStringLiteral(" = ?, "))),
                                      values + QVariantList{m_key, n});
        // Key and number together must match one row. Zero means the note has gone since it was
        // loaded, and the throw makes the caller roll back everything written with it.
        if (changed != 1)
            throw DbError(QStringLiteral("送货单“%1”已在别处被删除。").arg(n));
    }
}

// Saves the header alone: lines still in the edit buffer are left there, and the totals come from
// the lines already stored. Returns 0 when stored and 1 otherwise. The customer must be remembered
// before writeHeader, since that step may fill the customer number in values.
int SongHuoDanModel::update_Main() {
    m_afterSave.clear();
    try {
        platform::Transaction tx(db());
        // Checked inside the transaction that will write. Nothing has been written when the note
        // is gone, so the commit only ends the transaction before a box opens.
        if (!noteStands(db(), {m_key, number()})) {
            tx.commit();
            showMoved({m_key, number()});
            return 1;
        }
        QVariantList values = headerValues();
        countStoredLines(number(), values);
        const QString key = rememberCustomer(values);
        writeHeader(false, number(), values);
        tx.commit();
        // Held-back error boxes appear only after the commit, so the transaction is not kept open
        // while the user reads them.
        showAfterSave();
        showStoredTotals();
        // The box takes the customer number only once it is stored, so a failed save leaves the
        // window as it was. m_picked is set along with it to keep name, number and code together.
        if (!key.isEmpty()) {
            Text1[KeHuBianHao] = key;
            m_picked = {Text1[KeHuMingCheng], key, Text1[KeHuBianMa]};
        }
        return 0;
    } catch (const DbError &e) {
        m_afterSave.clear();
        paramError(QStringLiteral("update_Main"), e.description());
        return 1;
    }
}

// Carries the buffered edits of note n into the stored lines. A row number of -1 means delete,
// otherwise a negative key means a new line and any other key an existing line to update. The
// caller must hold the transaction, because a failure halfway has to undo the lines already
// written.
void SongHuoDanModel::applyBuffer(const QString &n) {
    ensureBuffer();
    // Each buffered line takes the grid row it stands in now, so new lines are
    // stored, shown and printed in the grid's order; deletions go first.
    QHash<qint64, int> gridRow;
    // Row 0 is the heading. Rows without a key have no buffered line to place.
    for (int r = 1; r < MS1.rows(); ++r) {
        const QString k = MS1.text(r, LineGrid::XuHao);
        if (!k.isEmpty())
            gridRow.insert(toKey(k), r);
    }
    platform::RecordSet rs = db().query(
        QStringLiteral("select 序号, 行号, %1 from T_开单_明细_temp where 送货单号 = ?").arg(kBufferColumns), {n});
    // A deletion keeps -1, a line in the grid takes its grid row, and a line not found there keeps
    // its buffered row number. For example, key 12 buffered at row 5 but now standing in row 2
    // gets place 2.
    const auto place = [&gridRow](const std::vector<QVariant> &row) {
        const qint64 at = row[1].toLongLong();
        return at == -1 ? qint64(-1) : qint64(gridRow.value(row[0].toLongLong(), int(at)));
    };
    // Ascending places put the deletions at -1 ahead of the grid rows, which start at 1. At equal
    // places the larger key goes first, so 12 comes before -3.
    std::stable_sort(rs.rows.begin(), rs.rows.end(), [&place](const auto &a, const auto &b) {
        const qint64 pa = place(a), pb = place(b);
        return pa != pb ? pa < pb : a[0].toLongLong() > b[0].toLongLong();
    });
    const QStringList columns = kBufferColumns.split(QStringLiteral(", "));
    // The placeholders must follow the order of the bound values: the number, then the 19 buffer
    // columns, then key and number for the where clause, 22 in all.
    QString set = QStringLiteral("送货单号 = ?");
    for (const QString &c : columns)
        set += QStringLiteral(", %1 = ?").arg(c);
    for (const auto &row : rs.rows) {
        const qint64 key = row[0].toLongLong();
        // Skips the key and the row number, the first two columns selected, and leaves the values
        // in kBufferColumns order.
        const QVariantList values(row.begin() + 2, row.end());
        // A saved line is changed or deleted only while it belongs to this note.
        if (row[1].toLongLong() == -1)
            db().exec(QStringLiteral("delete from T_开单_明细 where 序号 = ? and 送货单号 = ?"), {key, n});
        else if (key < 0)
            db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, %1) values (?%2)")
                          .arg(kBufferColumns, QStringLiteral(", ?").repeated(int(columns.size()))),
                      QVariantList{n} + values);
        else
            db().exec(QStringLiteral("update T_开单_明细 set %1 where 序号 = ? and 送货单号 = ?").arg(set),
                      QVariantList{n} + values + QVariantList{key, n});
    }
    // Emptied in the same transaction as the lines are written, so a rollback brings the buffered
    // edits back for another try.
    db().exec(QStringLiteral("delete from T_开单_明细_temp where 送货单号 = ?"), {n});
}

// Cleans the number the way it is cleaned for saving before looking it up. A database error is
// shown and answered with false, so false alone does not prove that a number is free.
bool SongHuoDanModel::check_dh(const QString &n) {
    try {
        return db().scalar(QStringLiteral("select count(*) from T_开单_主信息 where 送货单号 = ?"), {clean(n)})
                   .toLongLong() > 0;
    } catch (const DbError &e) {
        routineError(QStringLiteral("check_dh"), e.description());
        return false;
    }
}

// Has to run after applyBuffer, or the totals would miss the edits being saved. It replaces the
// three Total entries in values and keeps the rounded figures in m_stored, from which
// showStoredTotals fills the labels after the commit.
void SongHuoDanModel::countStoredLines(const QString &n, QVariantList &values) {
    // The header's totals are those of the lines stored under its number,
    // whatever the totals panel last showed; an amount counts by its leading
    // number, as the totals panel reads it.
    const platform::RecordSet sums = db().query(
        QStringLiteral("select total(数量), total(cast(金额 as real)) from T_开单_明细 where 送货单号 = ?"), {n});
    const double quantity = sums.rows[0][0].toDouble(), amount = sums.rows[0][1].toDouble();
    m_stored.quantity = MainModule::RoundShu(quantity, MainModule::kShuLiangDecimals);
    m_stored.amount = MainModule::RoundShu(amount, 2);
    // Found by kind and index rather than by position, so kHeader can be reordered. The words are
    // made from the rounded amount and therefore agree with the figures beside them.
    for (size_t i = 0; i < kHeader.size(); ++i) {
        if (kHeader[i].from != HeaderColumn::Total)
            continue;
        if (kHeader[i].index == ShuLiangHeJi)
            values[int(i)] = m_stored.quantity;
        else if (kHeader[i].index == JinEHeJi)
            values[int(i)] = MainModule::FormatShu(m_stored.amount, QStringLiteral("#0.00"));
        else
            values[int(i)] = MainModule::get_JinEDaXie(m_stored.amount);
    }
}

// Called only after a commit, so the labels do not show totals of a save that was rolled back.
void SongHuoDanModel::showStoredTotals() {
    Label[ShuLiangHeJi] = MainModule::FormatShuLiang(m_stored.quantity, QStringLiteral("#0.00"));
    Label[JinEHeJi] = MainModule::FormatShu(m_stored.amount, QStringLiteral("#0.00"));
    Label[JinEDaXie] = MainModule::get_JinEDaXie(m_stored.amount);
}

// Writes the whole note inside the caller's transaction. Before each step, failed is set to the
// name the error box should carry, because a thrown DbError does not say which step it came from.
// Header values are built first so that a bad date stops the save before lines are touched; lines
// precede totals, and the customer precedes the header that holds its number.
void SongHuoDanModel::writeNote(bool insert, const QString &n, QString &failed) {
    failed = insert ? QStringLiteral("insert_Main") : QStringLiteral("update_Main");
    QVariantList values = headerValues();
    failed = QStringLiteral("saveMX");
    applyBuffer(n);
    failed = insert ? QStringLiteral("insert_Main") : QStringLiteral("update_Main");
    countStoredLines(n, values);
    failed = QStringLiteral("saveDanJu");
    rememberCustomer(values);
    failed = insert ? QStringLiteral("insert_Main") : QStringLiteral("update_Main");
    writeHeader(insert, n, values);
    failed = QStringLiteral("saveDanJu");
    // The setting counts as on when it reads "-1"; the customer setting is tested the same way.
    if (my_mod::get_DanJuCS(QStringLiteral("记忆产品")) == QStringLiteral("-1"))
        save_CP();
}

// Returns the customer number it put into values, or an empty string when remembering is off or
// the box already holds a number. It changes values and not the box, because the transaction may
// still roll back; update_Main copies the number to the box after its commit.
QString SongHuoDanModel::rememberCustomer(QVariantList &values) {
    if (my_mod::get_DanJuCS(QStringLiteral("记忆客户")) != QStringLiteral("-1"))
        return {};
    const QString name = clean(Text1[KeHuMingCheng]);
    // Comes before the lookup below, so a customer added just now is found by it. It runs even
    // when the number box is filled.
    save_KH(name);
    if (!trim(Text1[KeHuBianHao]).isEmpty())
        return {};
    // The customer of that name, the one just remembered or one on file
    // (names compare as the check of a known customer compares them).
    const QString key =
        db().scalar(QStringLiteral("select 编号 from DT_客户档案 where 客户名称 = ? order by 编号 limit 1"), {name})
            .toString();
    // With several customers of one name, the query has picked the first number in order. Without
    // any, the key is empty and so is the stored column.
    for (size_t i = 0; i < kHeader.size(); ++i)
        if (kHeader[i].from == HeaderColumn::Box && kHeader[i].index == KeHuBianHao)
            values[int(i)] = key;
    return key;
}

void SongHuoDanModel::reportFailedSave(const QString &routine, const DbError &e) {
    // The transaction has rolled back: nothing of the note is written, and
    // nothing remembered either.
    m_afterSave.clear();
    // The two boxes word their message differently, and the name left in failed by writeNote
    // decides which one appears.
    if (routine == QStringLiteral("saveDanJu"))
        routineError(routine, e.description());
    else
        paramError(routine, e.description());
}

// Runs after the transaction has ended, with nothing stored. It explains the refusal and, when a
// free number can be found, puts that into the window, but leaves the saving to the user.
void SongHuoDanModel::refuseTaken(const QString &n) {
    QString text = n.isEmpty() ? QStringLiteral("这张新单没有单号，不能保存。")
                               : QStringLiteral("单号“%1”已是另一张送货单的单号，这张新单不能保存到它上面。").arg(n);
    const QString free = clean(getDanHao2());
    numberEditable = true;
    // Starts as taken, so a check that fails is treated like a used number and no unchecked number
    // is offered.
    bool taken = true;
    try {
        taken = numberTaken(db(), free);
    } catch (const DbError &) {
    }
    if (!taken) {
        setDanHao(free);
        // Recorded as this model's own proposal, which lets saveNew move on by itself if this
        // number is taken too before the next save.
        m_proposed = free;
        text += QStringLiteral("\r\n\r\n单号已换成下一个空闲单号“%1”，请再保存一次。").arg(free);
    } else {
        text += QStringLiteral("\r\n\r\n单号规则给不出空闲的单号：请输入一个新单号，或在界面参数设置中修改单号规则。");
    }
    hint(text);
    // Tells DanJu_BaoCun that the reason has been shown, so its general failure box stays away.
    m_saidWhy = true;
    focus = QStringLiteral("Text1_0");
}

// Stores a note that has no stored header yet. Number check, lines, header and key lookup share
// one transaction, and the model's own fields change only after the commit, so a failed save still
// leaves an unsaved new note.
bool SongHuoDanModel::saveNew(const QString &typed) {
    if (!my_mod::hasRight(QStringLiteral("送货开单"), QStringLiteral("填制单据")))
        return false;
    QString n = typed, failed;
    bool refused = false;
    qint64 key = 0;
    m_afterSave.clear();
    try {
        platform::Transaction tx(db());
        failed = QStringLiteral("saveDanJu");
        if (numberTaken(db(), n)) {
            // A number this model proposed and another program stored
            // meanwhile: the next free one, in this same save.
            const QString next = sameNumber(m_proposed, n) ? clean(getDanHao2()) : QString();
            if (next.isEmpty() || numberTaken(db(), next)) {
                refused = true;
            } else {
                // applyBuffer selects buffered lines by note number, so they must move to the new
                // number before writeNote runs or it would find none.
                moveBuffer(n, next);
                n = next;
            }
        }
        if (!refused) {
            writeNote(true, n, failed);
            failed = QStringLiteral("saveDanJu");
            // Read after the insert and before the commit, while the row is visible to this
            // transaction. Later saves use the key to tell this note from another one stored under
            // the same number.
            key = noteKey(db(), n);
            tx.commit();
        }
    } catch (const DbError &e) {
        reportFailedSave(failed, e);
        return false;
    }
    // The refusal box waits until here because the transaction has ended with the block above.
    if (refused) {
        refuseTaken(typed);
        return false;
    }
    m_loaded = n;
    m_key = key;
    showStoredTotals();
    // The number box and the user learn of the exchange only now that the note is really stored
    // under n.
    if (n != typed) {
        Text1[DanHao] = n;
        hint(QStringLiteral("单号“%1”已被另一张送货单使用，这张送货单已保存为“%2”。").arg(typed, n), MsgIcon::Information);
    }
    showAfterSave();
    return true;
}

// Rewrites the note that was loaded. Its number cannot be changed by a save, though a difference
// only in the case of ASCII letters passes sameNumber.
bool SongHuoDanModel::saveLoaded(const QString &n) {
    if (!sameNumber(m_loaded, n)) {
        hint(QStringLiteral("这张送货单的单号是“%1”，不能另存为“%2”。").arg(m_loaded, n));
        focus = QStringLiteral("Text1_0");
        m_saidWhy = true;
        return false;
    }
    if (!my_mod::hasRight(QStringLiteral("送货单列表"), QStringLiteral("修改单据")))
        return false;
    QString failed = QStringLiteral("saveDanJu");
    bool gone = false;
    m_afterSave.clear();
    try {
        platform::Transaction tx(db());
        // Deleted by another program since it was loaded (a note saved since
        // under its number is another one): not written again.
        gone = !noteStands(db(), {m_key, n});
        if (!gone) {
            writeNote(false, n, failed);
            failed = QStringLiteral("saveDanJu");
            tx.commit();
        }
    } catch (const DbError &e) {
        reportFailedSave(failed, e);
        return false;
    }
    if (gone)
        return offerAsNew(n);
    showStoredTotals();
    showAfterSave();
    return true;
}

// Turns the note in the window into a new one after the user agrees, then saves it through
// saveNew. The order matters: the old identity goes first, then the new number is set, then the
// lines are buffered again under it.
bool SongHuoDanModel::offerAsNew(const QString &n) {
    if (platform::msgbox(QStringLiteral("送货单“%1”已在别处被删除。\r\n\r\n是否把窗口中的这张单保存为一张新单？").arg(m_loaded),
                         MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes) {
        m_saidWhy = true;
        return false;
    }
    // Every line on screen becomes a new line of a new note.
    m_loaded.clear();
    // With m_loaded empty and no key, a later save goes to saveNew even if the one below fails.
    m_key = 0;
    noSave(n);
    const QString proposed = getDanHao2();
    Text1[DanHao] = proposed;
    m_proposed = clean(proposed);
    // These boxes and the status panel describe the deleted note, so the new note starts with them
    // blank.
    for (int i : {QianHuiRen, QianHuiShiJian, ShouKuanRen, ShouKuanShiJian, ZuoFeiRen, ZuoFeiShiJian})
        Text1[size_t(i)].clear();
    status = StatusPanel{};
    // The old keys must go. With a positive key applyBuffer would issue an update, which matches
    // no stored line of the new note, and the line would be missing without an error.
    for (int r = 1; r < MS1.rows(); ++r)
        MS1.setText(r, LineGrid::XuHao, QString());
    // The row helpers take no argument and work on the current row, so the loop moves MS1.row
    // along and puts it back afterwards. Empty rows get no key and no buffered line.
    const int row = MS1.row;
    for (int r = 1; r < MS1.rows(); ++r) {
        MS1.row = r;
        if (is_RowEmpty())
            continue;
        newXuHao();
        czDB_Temp();
    }
    MS1.row = row;
    lastKey = currentKey = 0;
    // m_proposed was set above, so saveNew may still step to the next number if this one is taken
    // in the meantime.
    return saveNew(number());
}

// Shows the errors held back while a transaction was open. The list is emptied before the first
// box opens, so a call made while a box is on screen cannot show the same errors again.
void SongHuoDanModel::showAfterSave() {
    const auto boxes = std::move(m_afterSave);
    m_afterSave.clear();
    for (const auto &[routine, description] : boxes)
        routineError(routine, description);
}

// An empty m_loaded marks a note that has not been stored. The number is cleaned once here, and
// both branches receive it in that form.
bool SongHuoDanModel::saveDanJu(const QString &numberText) {
    const QString n = clean(numberText);
    return m_loaded.isEmpty() ? saveNew(n) : saveLoaded(n);
}

// Checks the window before a save and stops at the first problem, with a message and, except when
// no line was entered, the focus set to the place to correct. Nothing is written here.
bool SongHuoDanModel::check_DanJu() {
    if (trim(Text1[KeHuMingCheng]).isEmpty()) {
        hint(QStringLiteral("请填写客户名称!"));
        focus = QStringLiteral("Text1_1");
        return false;
    }
    // Returns false on every call, so a check can show its message, select the cell and leave in
    // one statement.
    const auto refuse = [this](int r, int c, const QString &text) {
        hint(text);
        MS1.row = r;
        MS1.col = c;
        focus = QStringLiteral("MS1");
        return false;
    };
    // A row with all six of these cells blank is skipped, and text in other columns does not make
    // it count as a line. One filled cell is enough to require the other five: a row holding only
    // a unit is refused at its first blank cell.
    const int required[] = {LineGrid::ChanPinBianHao, LineGrid::ChanPinMingCheng, LineGrid::DanWei,
                            LineGrid::ShuLiang,       LineGrid::DanJia,           LineGrid::JinE};
    bool anyLine = false;
    for (int r = 1; r < MS1.rows(); ++r) {
        bool empty = true;
        for (int c : required)
            empty = empty && trim(MS1.text(r, c)).isEmpty();
        if (empty)
            continue;
        anyLine = true;
        for (int c : required)
            if (trim(MS1.text(r, c)).isEmpty())
                return refuse(r, c, QStringLiteral("第%1行,第%2列不能为空").arg(r).arg(c));
        // Runs after the blank check because numberRefusal accepts blank text.
        for (int c : {LineGrid::DanJia, LineGrid::ShuLiang, LineGrid::JinE})
            if (const QString why = numberRefusal(r, c); !why.isEmpty())
                return refuse(r, c, why);
    }
    if (!anyLine) {
        hint(QStringLiteral("请输入至少一行产品信息。"));
        return false;
    }
    return true;
}

// Returns the reason a cell is refused, or an empty string when it is acceptable. Columns other
// than quantity, price and amount, the heading row and rows outside the grid are not judged, and a
// blank cell passes because requiring a value is left to the caller.
QString SongHuoDanModel::numberRefusal(int row, int col) const {
    const char *name = col == LineGrid::ShuLiang ? "数量"
                       : col == LineGrid::DanJia ? "单价"
                       : col == LineGrid::JinE   ? "金额"
                                                 : nullptr;
    if (!name || row < 1 || row >= MS1.rows())
        return {};
    const QString text = trim(MS1.text(row, col));
    if (text.isEmpty() || MainModule::isPlainNumber(text))
        return {};
    return QStringLiteral("第%1行,%2必须为数字").arg(row).arg(QString::fromUtf8(name));
}

// Checks one line, found by its key, and returns false after selecting the offending cell. A key
// that is no longer in the grid leaves nothing to check and passes.
bool SongHuoDanModel::check_Row(const QString &key) {
    int r = 1;
    while (r < MS1.rows() && MS1.text(r, LineGrid::XuHao) != key)
        ++r;
    if (r >= MS1.rows())
        return true;
    const auto refuse = [this, r](int c, const char *text) {
        platform::msgbox(QString::fromUtf8(text), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
        MS1.row = r;
        MS1.col = c;
        focus = QStringLiteral("MS1");
        return false;
    };
    const bool quantity = !trim(MS1.text(r, LineGrid::ShuLiang)).isEmpty();
    const bool price = !trim(MS1.text(r, LineGrid::DanJia)).isEmpty();
    const bool amount = !trim(MS1.text(r, LineGrid::JinE)).isEmpty();
    // A line without a name is refused only when quantity, price and amount are all filled.
    // Quantity 5 and price 2 without an amount still pass as an unfinished line; once the line has
    // a name, the same cells are refused for the missing amount.
    if (MS1.text(r, LineGrid::ChanPinMingCheng).isEmpty())
        return quantity && price && amount ? refuse(LineGrid::ChanPinMingCheng, "产品名称不能为空") : true;
    if (!quantity)
        return refuse(LineGrid::ShuLiang, "数量不能为空");
    if (!price)
        return refuse(LineGrid::DanJia, "单价不能为空");
    if (!amount)
        return refuse(LineGrid::JinE, "金额不能为空");
    return true;
}

// The save command from start to end: right, checks, save, then either an empty new note or a
// reload of the saved one. The reload matters because new lines carry negative keys until they are
// read back from the database.
void SongHuoDanModel::DanJu_BaoCun() {
    try {
        if (!my_mod::hasRight(QStringLiteral("送货开单"), QStringLiteral("填制单据")))
            return;
        if (!check_DanJu())
            return;
        // Cleared for each attempt, or a reason shown for an earlier save would suppress the
        // failure box of this one.
        m_saidWhy = false;
        if (!saveDanJu(number())) {
            // A refused number or a declined offer has had its own box.
            if (!m_saidWhy)
                platform::msgbox(QStringLiteral("操作失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("系统提示"));
            return;
        }
        // The number the note was stored under (another one when its own was taken meanwhile).
        const QString n = m_loaded;
        // The callback is optional and is called only when one has been set.
        if (hide_BianJi)
            hide_BianJi();
        if (platform::msgbox(QStringLiteral("单据保存成功，是否继续开新单？"), MsgIcon::Question, MsgButtons::YesNo,
                             QStringLiteral("询问")) == MsgResult::Yes) {
            startNewNote();
        } else {
            // The saved lines come back with the keys the database gave them.
            load_data(n);
        }
    } catch (const std::exception &e) {
        // The save routines catch DbError only; other standard exceptions end here in a box
        // instead of leaving the command.
        routineError(QStringLiteral("DanJu_BaoCun"), core::describe(e));
    }
}

// --- remembering customers and products ---

namespace {

// Runs f inside the open transaction, or in one of its own; its error boxes
// wait in later until the transaction has ended.
template <typename F>
void remembering(F f) {
    // Joins the caller's transaction without committing it, so what f writes stands or falls with
    // the note. When f throws in a transaction opened here, the commit is skipped.
    if (db().inTransaction()) {
        f();
        return;
    }
    platform::Transaction tx(db());
    f();
    tx.commit();
}

// An error box of routine, held back.
std::pair<QString, QString> errorText(const char *routine, const DbError &e) {
    return {QString::fromUtf8(routine), e.description()};
}

} // namespace

// Adds the customer if the name is not on file, using the boxes of the current note. Errors are
// collected and not thrown on, so failing to remember a customer does not by itself stop the note
// from being saved.
void SongHuoDanModel::save_KH(const QString &name) {
    // Asked before remembering opens a transaction of its own, which would change the answer. Only
    // the call that owns the transaction shows the collected errors; otherwise the save that
    // called it does so after its commit.
    const bool own = !db().inTransaction();
    try {
        remembering([&] {
            bool known = true;
            try {
                known = core::masterdata::customerKnown(db(), name);
            } catch (const DbError &e) {
                // Unsure whether it is known: it is not added.
                m_afterSave.push_back(errorText("check_kehu_exit", e));
            }
            if (known)
                return;
            core::masterdata::Customer c;
            c.name = name;
            c.address = clean(Text1[KeHuDiZhi]);
            c.contact = clean(Text1[LianXiRen]);
            c.phone = clean(Text1[LianXiDianHua]);
            c.vehicle = clean(Combo1[SongHuoCheHao]);
            c.salesman = clean(Combo1[YeWuYuan]);
            c.payment = clean(Combo1[FuKuanFangShi]);
            c.remark = trim(Text1[DanJuBeiZhu]);
            // No code: the code box holds the code of the customer picked last,
            // and a name typed over it is another customer, who must not get
            // that customer's prices or statistics. Empty as the customer
            // dialog stores an empty code box.
            c.code = QStringLiteral("");
            try {
                // If the insert throws, the savepoint is destroyed unreleased and undoes only this
                // insert. The surrounding transaction stays usable and the note can still be
                // committed.
                Savepoint sp("remember_customer");
                core::masterdata::addCustomer(db(), c);
                sp.release();
            } catch (const DbError &e) {
                m_afterSave.push_back(errorText("insertKeHu", e));
            }
        });
    } catch (const DbError &e) {
        m_afterSave.push_back(errorText("save_KH", e));
    }
    if (own)
        showAfterSave();
}

// Adds the products in the grid that are not on file, one row at a time. The check reads the same
// connection that does the adding, so a name repeated further down is already known and is not
// added twice.
void SongHuoDanModel::save_CP() {
    const bool own = !db().inTransaction();
    try {
        remembering([&] {
            for (int r = 1; r < MS1.rows(); ++r) {
                const QString name = clean(MS1.text(r, LineGrid::ChanPinMingCheng));
                if (name.isEmpty())
                    continue;
                // Stays true when the check fails, so a product is not added on an uncertain
                // answer.
                bool known = true;
                try {
                    known = core::masterdata::productKnown(db(), name);
                } catch (const DbError &e) {
                    m_afterSave.push_back(errorText("check_CP_exit", e));
                }
                if (known)
                    continue;
                try {
                    core::masterdata::Product p;
                    p.code = clean(MS1.text(r, LineGrid::ChanPinBianHao));
                    p.name = name;
                    p.size = clean(MS1.text(r, LineGrid::GuiGe));
                    p.unit = clean(MS1.text(r, LineGrid::DanWei));
                    p.price = toNumber(clean(MS1.text(r, LineGrid::DanJia)));
                    const QString cost = clean(MS1.text(r, LineGrid::ChengBenJia));
                    // A blank cost is stored as 0, while the price goes to toNumber as it stands.
                    // In a save from the window check_DanJu has already required a numeric price.
                    p.cost = cost.isEmpty() ? 0.0 : toNumber(cost);
                    p.category = clean(MS1.text(r, LineGrid::ChanPinLeiBie));
                    p.remark = clean(MS1.text(r, LineGrid::BeiZhu));
                    // One savepoint for each product: a failed insert is undone alone, its error
                    // is kept for later, and the loop goes on with the next row.
                    Savepoint sp("remember_product");
                    core::masterdata::addProduct(db(), p);
                    sp.release();
                } catch (const DbError &e) {
                    m_afterSave.push_back(errorText("insertCP", e));
                }
            }
        });
    } catch (const DbError &e) {
        m_afterSave.push_back(errorText("save_CP", e));
    }
    // Inside a note's save the errors stay in m_afterSave, to be shown after the commit or dropped
    // by reportFailedSave after a rollback.
    if (own)
        showAfterSave();
}

} // namespace delivery
