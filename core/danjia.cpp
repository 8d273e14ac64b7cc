/*
 * Looks up a product's price for a customer, and danJiaByGuiZe picks the source by rule and
 * formats the result. Both look-ups give "0" for a missing row and for a failed read alike, so the
 * returned text does not tell these apart; only getKeHuDanJia shows the failure.
 */
#include "core/danjia.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"

namespace my_mod {

QString getKeHuDanJia(const QString &keHuBM, const QString &chanPinBH, const QString &window) {
    try {
        // Values bind by position: the product code goes first, the reverse of this function's
        // parameter order.
        const auto rs = MainModule::db().query(
            QStringLiteral("select 单价 from DT_客户单价 where 产品编号 = ? and 客户编码 = ? limit 1"), {chanPinBH, keHuBM});
        if (!rs.empty())
            return rs.text(0, QStringLiteral("单价"));
    } catch (const std::exception &e) {
        core::showError(window, QStringLiteral("getKeHuDanJia"), core::describe(e));
    }
    return QStringLiteral("0");
}

QString get_ShangCiJia(const QString &keHuMC, const QString &chanPinBH) {
    try {
        const auto rs = MainModule::db().query(
            QStringLiteral("select 单价 from DV_统计基表 where 产品编号 = ? and 客户名称 = ? and 单据状态 <> '已作废' "
                           "order by 送货单号 desc limit 1"),
            {chanPinBH, keHuMC});
        if (!rs.empty())
            return rs.text(0, QStringLiteral("单价"));
    } catch (const std::exception &) {
        // No last price then.
    }
    return QStringLiteral("0");
}

QString danJiaByGuiZe(const QString &rule, const QVariant &chanPinDanJia, const QString &keHuBM,
                      const QString &keHuMC, const QString &chanPinBH, const QString &pattern) {
    // The product's own price is the default that the branches replace. A look-up runs only under
    // its own rule, and an error under "2" names the default window.
    QString price = chanPinDanJia.isNull() ? QString() : chanPinDanJia.toString();
    if (rule == QLatin1String("0"))
        price = QStringLiteral("0.00");
    else if (rule == QLatin1String("2"))
        price = getKeHuDanJia(keHuBM, chanPinBH);
    else if (rule == QLatin1String("3"))
        price = get_ShangCiJia(keHuMC, chanPinBH);
    return MainModule::FormatDanJia(price, pattern);
}

} // namespace my_mod
