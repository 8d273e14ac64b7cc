/*
 * Inserts customers and products and looks up whether a name is on file, on the connection passed
 * in. The inserts complete what the caller left open: pinyinOf() supplies a missing 拼音码, and
 * product prices go through roundedPrice(). No transaction is opened here, so a lookup followed by
 * an insert is one unit only inside the caller's.
 */
#include "core/masterdata.h"

#include "core/my_mod.h"
#include "core/pinyin.h"
#include "core/sqltext.h"
#include "platform/db.h"

namespace core::masterdata {

namespace {

QString pinyinOf(const std::optional<QString> &given, const QString &name) {
    // A given but empty code is stored empty; only an absent one is made from the name.
    if (given)
        return *given;
    return name.isEmpty() ? QString() : MainModule::get_PinYinMa(name);
}

} // namespace

double roundedPrice(double value) {
    bool ok = false;
    // Rounds by way of text: if the pattern shows 2.346 as "2.35", then 2.35 is what gets stored.
    const double d = MainModule::FormatShu(value, my_mod::get_GeShiForEntry(QStringLiteral("单价格式"))).toDouble(&ok);
    // A pattern that shows no number leaves the value as it came.
    return ok ? d : value;
}

bool customerKnown(platform::Database &db, const QString &name) {
    // 客户名称 compares without case (its column's collation).
    return db.scalar(QStringLiteral("select 1 from DT_客户档案 where 客户名称 = ? limit 1"), {name}).isValid();
}

bool productKnown(platform::Database &db, const QString &name) {
    return db.scalar(QStringLiteral("select 1 from DT_产品档案 where 产品名称 = ? limit 1"), {name}).isValid();
}

void addCustomer(platform::Database &db, const Customer &c) {
    // The values must follow the column list one for one. An absent 客户编码 is bound as a null text,
    // which keeps it apart from an empty one.
    db.exec(QStringLiteral("insert into DT_客户档案 (客户名称, 简称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, 传真, "
                           "email, 手机, 备注, 拼音码, 客户编码) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {c.name, c.shortName, c.address, c.contact, c.phone, c.vehicle, c.salesman, c.payment, c.fax, c.email,
             c.mobile, c.remark, pinyinOf(c.pinyin, c.name),
             c.code ? QVariant(*c.code) : QVariant(QMetaType::fromType<QString>())});
}

void addProduct(platform::Database &db, const Product &p) {
    db.exec(QStringLiteral("insert into DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.code, pinyinOf(p.pinyin, p.name), p.name, p.size, p.unit, roundedPrice(p.price), roundedPrice(p.cost),
             p.category, p.remark, p.state});
}

} // namespace core::masterdata
