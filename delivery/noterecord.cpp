/*
 * Checks and changes the header rows of stored delivery notes. changeState lets the row count of
 * one conditional update decide, and asks noteStands for the reason only when nothing changed.
 * printable and printEnded wrap these for printing and pass bad news to showMoved; these three
 * swallow database errors, while the other functions let them reach the caller.
 */
#include "delivery/noterecord.h"

#include "core/dates.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/seams.h"

namespace delivery {

bool numberTaken(platform::Database &db, const QString &number) {
    if (number.isEmpty())
        return true;
    // The query selects the constant 1, so a valid result means a row exists, whatever its columns
    // hold.
    return db.scalar(QStringLiteral("select 1 from T_开单_主信息 where 送货单号 = ?"), {number}).isValid();
}

bool noteStands(platform::Database &db, const NoteRef &note) {
    return db.scalar(QStringLiteral("select 1 from T_开单_主信息 where 序号 = ? and 送货单号 = ?"), {note.key, note.number})
        .isValid();
}

bool printable(const NoteRef &note) {
    try {
        if (noteStands(MainModule::db(), note))
            return true;
    } catch (const platform::DbError &) {
        return true;
    }
    showMoved(note);
    return false;
}

qint64 noteKey(platform::Database &db, const QString &number) {
    // Without a row the value is invalid and converts to 0, the key that stands for no note.
    return db.scalar(QStringLiteral("select 序号 from T_开单_主信息 where 送货单号 = ?"), {number}).toLongLong();
}

StateChange changeState(const NoteRef &note, const QString &to, const QStringList &from, const Stamp &stamp) {
    QString set = QStringLiteral("单据状态 = ?");
    QVariantList params{to};
    const struct {
        const char *state, *who, *when;
    } pairs[] = {{"已签回", "签回人", "签回时间"}, {"已收款", "收款人", "收款时间"}, {"已作废", "作废人", "作废时间"}};
    // At most one pair matches. For 已收款 the set list becomes "单据状态 = ?, 收款人 = ?, 收款时间 = ?"; for
    // 已打印 it stays "单据状态 = ?".
    for (const auto &p : pairs) {
        if (!stamp.write || to != QString::fromUtf8(p.state))
            continue;
        set += QStringLiteral(", %1 = ?, %2 = ?").arg(QString::fromUtf8(p.who), QString::fromUtf8(p.when));
        params << MainModule::CaoZuoYuan_MC
               << (stamp.when.isEmpty() ? core::dates::isoTime(core::dates::now()) : stamp.when);
    }
    QStringList marks;
    // The placeholders are positional: new state, optional who and when, key, number, then the
    // states of `from`. The order of these appends must follow the statement text.
    params << note.key << note.number;
    for (const QString &s : from) {
        marks << QStringLiteral("?");
        params << s;
    }
    // A note without a state leaves it only where "" is named.
    platform::Database &db = MainModule::db();
    const int changed = db.exec(
        QStringLiteral("update T_开单_主信息 set %1 where 序号 = ? and 送货单号 = ? and ifnull(单据状态, '') in (%2)")
            .arg(set, marks.join(QStringLiteral(", "))),
        params);
    if (changed > 0)
        return StateChange::Done;
    return noteStands(db, note) ? StateChange::Moved : StateChange::Gone;
}

StateChange printEnded(const NoteRef &note) {
    StateChange result = StateChange::Moved;
    try {
        result = changeState(note, QStringLiteral("已打印"), {QStringLiteral("未打印")});
    } catch (const platform::DbError &) {
        // The end of a print job reports no failure; the note stays as it was.
        return StateChange::Moved;
    }
    // What was printed is not the stored note any more: the clerk hears so.
    if (result == StateChange::Gone)
        showMoved(note);
    return result;
}

void showMoved(const NoteRef &note) {
    const QString &number = note.number;
    QVariant state;
    try {
        // ifnull gives a note without a state an empty text, so the validity test below asks about
        // the row and not about the column.
        state = MainModule::db().scalar(
            QStringLiteral("select ifnull(单据状态, '') from T_开单_主信息 where 序号 = ? and 送货单号 = ?"),
            {note.key, number});
    } catch (const platform::DbError &) {
    }
    const QString text = state.isValid()
                             ? QStringLiteral("送货单“%1”的状态已在别处被改为“%2”，本次操作没有执行。")
                                   .arg(number, state.toString())
                             : QStringLiteral("送货单“%1”已在别处被删除，本次操作没有执行。").arg(number);
    platform::msgbox(text, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

} // namespace delivery
