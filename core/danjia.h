#pragma once
// Prices of a product sold to a customer: the per-customer price
// (DT_客户单价), the last sale price (the newest delivery note of that
// customer that is not voided) and the price rule 产品单价 that chooses
// between them when a product is put into a delivery-note line.
#include <QString>
#include <QVariant>

namespace my_mod {

// 单价 of the DT_客户单价 row of the customer code and product code as text,
// "0" when there is none. A failing read shows "出错:<window>，过程：
// getKeHuDanJia," and the reason (critical, "提示") and gives "0"; window is
// the one that asks.
QString getKeHuDanJia(const QString &keHuBM, const QString &chanPinBH,
                      const QString &window = QStringLiteral("SongHuoDan2"));

// 单价 of the product on the customer's newest note (greatest 送货单号 in text
// order) that is not "已作废", looked up by customer name; "0" when there is
// none or the read fails.
QString get_ShangCiJia(const QString &keHuMC, const QString &chanPinBH);

// The price a line gets under the rule (the parameter 产品单价), written in
// the price pattern: "0" nothing (0), "1" the product's own price, "2" the
// per-customer price, "3" the last sale price; any other rule, the empty one
// included, keeps the product's own price.
QString danJiaByGuiZe(const QString &rule, const QVariant &chanPinDanJia, const QString &keHuBM,
                      const QString &keHuMC, const QString &chanPinBH, const QString &pattern);

} // namespace my_mod
