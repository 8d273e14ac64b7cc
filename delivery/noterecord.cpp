#include "delivery/noterecord.h"

#include "core/dates.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/seams.h"

namespace delivery {

bool numberTaken(platform::Database &db, const QString &number) {
    if (number.isEmpty())
        return true;
    return db.scalar(QStringLiteral("select 1 from T_开单_主信息 where 送货单号 = ?"), {number}).isValid();
}

StateChange changeState(const QString &number, const QString &to, const QStringList &from, const Stamp &stamp) {
    QString set = QStringLiteral("单据状态 = ?");
    QVariantList params{to};
    const struct {
        const char *state, *who, *when;
    } pairs[] = {{"已签回", "签回人", "签回时间"}, {"已收款", "收款人", "收款时间"}, {"已作废", "作废人", "作废时间"}};
    for (const auto &p : pairs) {
        if (!stamp.write || to != QString::fromUtf8(p.state))
            continue;
        set += QStringLiteral(", %1 = ?, %2 = ?").arg(QString::fromUtf8(p.who), QString::fromUtf8(p.when));
        params << MainModule::CaoZuoYuan_MC
               << (stamp.when.isEmpty() ? core::dates::isoTime(core::dates::now()) : stamp.when);
    }
    QStringList marks;
    params << number;
    for (const QString &s : from) {
        marks << QStringLiteral("?");
        params << s;
    }
    // A note without a state leaves it only where "" is named.
    const int changed = MainModule::db().exec(
        QStringLiteral("update T_开单_主信息 set %1 where 送货单号 = ? and ifnull(单据状态, '') in (%2)")
            .arg(set, marks.join(QStringLiteral(", "))),
        params);
    return changed > 0 ? StateChange::Done : StateChange::Moved;
}

bool printEnded(const QString &number) {
    try {
        return changeState(number, QStringLiteral("已打印"), {QStringLiteral("未打印")}) == StateChange::Done;
    } catch (const platform::DbError &) {
        // The end of a print job reports nothing; the note stays as it was.
        return false;
    }
}

void showMoved(const QString &number) {
    QVariant state;
    try {
        state = MainModule::db().scalar(QStringLiteral("select ifnull(单据状态, '') from T_开单_主信息 where 送货单号 = ?"),
                                        {number});
    } catch (const platform::DbError &) {
    }
    const QString text = state.isValid()
                             ? QStringLiteral("送货单“%1”的状态已在别处被改为“%2”，本次操作没有执行。")
                                   .arg(number, state.toString())
                             : QStringLiteral("送货单“%1”已在别处被删除，本次操作没有执行。").arg(number);
    platform::msgbox(text, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

} // namespace delivery
