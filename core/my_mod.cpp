// Document parameters and the rights check.
#include "core/my_mod.h"

#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <cmath>

namespace my_mod {

namespace {

// 参数值 of the first row named name; fallback when there is no row, "" when
// the read fails.
QString readParameter(const QString &name, const QString &fallback) {
    try {
        // Names may repeat, so the order by rowid fixes which row counts as the first.
        platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 参数值 from DT_单据参数 where 参数名称 = ? order by rowid"), {name});
        if (rs.empty())
            return fallback;
        // A row with an empty value gives "", not the fallback, which stands in for a missing row
        // only.
        return rs.text(0, QStringLiteral("参数值"));
    } catch (const platform::DbError &) {
        return QString();
    }
}

// A number as the operator id and the module number are taken: surrounding
// blanks, a sign, decimals and an exponent allowed. Whole numbers are bound
// as integers so that they meet the integer key columns exactly.
bool asNumber(const QString &text, QVariant *value) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    if (value) {
        // Below 9.0e15 a double still holds every whole number exactly, so the cast to qint64
        // loses nothing. " 12 " and "1.2e1" both bind as the integer 12, while "1.5" stays a
        // double.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15)
            *value = QVariant(qint64(d));
        else
            *value = QVariant(d);
    }
    return true;
}

} // namespace

QString get_GeShi(const QString &name) { return readParameter(name, QStringLiteral("#0.00")); }

// For example "#,##0.00" becomes "###0.00"; the default "#0.00" has no comma and passes unchanged.
QString get_GeShiForEntry(const QString &name) { return get_GeShi(name).remove(QLatin1Char(',')); }

QString get_DanJuCS(const QString &name) { return readParameter(name, QString()); }

QString get_CanShu_rs(const QString &name, const platform::RecordSet &rs) {
    // Reading the first row of an empty set throws, as moving to it would.
    rs.value(0, QStringLiteral("参数名称"));
    QString result;
    // The loop runs to the end so that a later row overrides an earlier one, unlike readParameter,
    // which takes the first. A matching NULL throws even if another matching row holds a value.
    for (int i = 0; i < rs.size(); ++i) {
        const QVariant &n = rs.value(i, QStringLiteral("参数名称"));
        if (n.isNull() || n.toString() != name)
            continue;
        if (rs.isNull(i, QStringLiteral("参数值")))
            throw platform::DbError(QStringLiteral("无效使用 Null"));
        result = rs.text(i, QStringLiteral("参数值"));
    }
    return result;
}

bool PanDuanQX(const QString &operatorId, const QString &gongNengMoKuai, const QString &quanXianMingCheng) {
    QVariant id;
    // Nobody signed in: refused quietly, the caller shows its own refusal.
    if (!asNumber(operatorId, &id))
        return false;
    // Compared as a number, so "1" and "1.0" are the same operator. Standing before the catalogue
    // lookup, it lets operator 1 through even for a pair that is not catalogued.
    if (id.toDouble() == 1.0)
        return true;
    const QString moKuaiBH = get_MoKuaiBH(gongNengMoKuai, quanXianMingCheng);
    // Empty also when the lookup query failed, so the same message appears then.
    if (moKuaiBH.isEmpty()) {
        platform::msgbox(QStringLiteral("没有找到此功能模块编号"), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("错误提示"));
        return false;
    }
    return check_QX(operatorId, moKuaiBH);
}

void showNoRight() {
    platform::msgbox(QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。"), platform::MsgIcon::Exclamation,
                     platform::MsgButtons::Ok, QStringLiteral("提示"));
}

// A pair without a module number brings up two messages in turn: the one from PanDuanQX, then the
// general refusal.
bool hasRight(const QString &gongNengMoKuai, const QString &quanXianMingCheng) {
    if (PanDuanQX(MainModule::CaoZuoYuan_ID, gongNengMoKuai, quanXianMingCheng))
        return true;
    showNoRight();
    return false;
}

QString get_MoKuaiBH(const QString &gongNengMoKuai, const QString &quanXianMingCheng) {
    try {
        platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 模块编号 from 软件功能表 where 功能模块 = ? and 权限名称 = ? order by rowid"),
            {gongNengMoKuai, quanXianMingCheng});
        if (rs.empty())
            return QString();
        return rs.text(0, QStringLiteral("模块编号"));
    } catch (const platform::DbError &) {
        return QString();
    }
}

bool check_QX(const QString &operatorId, const QString &moKuaiBH) {
    QVariant id, bh;
    if (!asNumber(operatorId, &id) || !asNumber(moKuaiBH, &bh))
        return false;
    try {
        platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 允许 from 权限表 where YongHuID = ? and 模块编号 = ?"), {id, bh});
        // The existence of a row is what denies; the value in 允许 is not looked at. With no row for
        // operator 5 and module 12, the function is allowed.
        return rs.empty();
    } catch (const platform::DbError &) {
        // A failed query refuses, so a database error does not grant a right.
        return false;
    }
}

QString getDaYinSQL(int withPrices) {
    QString sql = QStringLiteral(
        "select T_开单_主信息.制单人 as 制单人, T_开单_主信息.送货日期 as 送货日期, T_开单_主信息.送货车号 as 送货车号, "
        "T_开单_主信息.联系人 as 联系人, T_开单_主信息.联系电话 as 联系电话, T_开单_主信息.客户名称 as 客户名称, "
        "T_开单_主信息.客户地址 as 客户地址, T_开单_主信息.业务员 as 业务员, T_开单_主信息.付款方式 as 付款方式, "
        "T_开单_主信息.合同号码 as 合同号码, T_开单_主信息.备注 as 单据备注");
    // arg fills both places at once: 3 gives "预备字段3 as 单据预备3". The new names keep the header's
    // spare fields apart from those of the lines.
    for (int i = 1; i <= 7; ++i)
        sql += QStringLiteral(", T_开单_主信息.预备字段%1 as 单据预备%1").arg(i);
    // Only -1 selects the full form; 0 and 1 both leave the prices out.
    if (withPrices == -1) {
        sql += QStringLiteral(", T_开单_主信息.送货方式 as 送货方式, T_开单_明细.*");
    } else {
        // Columns are listed by name to keep 单价 and 金额 out, so a column added to T_开单_明细 shows up
        // here only when it is added to the list.
        for (const char *c : {"序号", "送货单号", "产品编号", "产品名称", "规格", "单位", "数量", "备注", "成本价", "产品类别",
                              "折扣", "颜色"})
            sql += QStringLiteral(", T_开单_明细.%1 as %1").arg(QString::fromUtf8(c));
        for (int i = 1; i <= 7; ++i)
            sql += QStringLiteral(", T_开单_明细.备用字段%1 as 备用字段%1").arg(i);
    }
    // The text ends without a blank, so an appended WHERE must bring its own. 送货单号 exists in both
    // tables and needs its table name in a condition. The inner join drops a header that has no
    // lines.
    return sql + QStringLiteral(" from T_开单_明细 inner join T_开单_主信息 on T_开单_明细.送货单号 = T_开单_主信息.送货单号");
}

QString getEXCEL_SQL() {
    // 备注 is renamed because T_开单_明细.* brings a 备注 of its own.
    return QStringLiteral(
        "SELECT T_开单_主信息.制单人, T_开单_主信息.送货日期, T_开单_主信息.送货车号, T_开单_主信息.联系人, "
        "T_开单_主信息.联系电话, T_开单_主信息.客户名称, T_开单_主信息.客户地址, T_开单_主信息.业务员, "
        "T_开单_主信息.付款方式, T_开单_主信息.合同号码, T_开单_主信息.备注 AS 单据备注,T_开单_主信息.预备字段1,"
        "T_开单_主信息.预备字段2,T_开单_主信息.预备字段3,T_开单_主信息.预备字段4,T_开单_主信息.预备字段5,"
        "T_开单_主信息.预备字段6,T_开单_主信息.预备字段7,T_开单_主信息.送货方式, T_开单_明细.*  FROM T_开单_明细 "
        "INNER JOIN T_开单_主信息 ON T_开单_明细.送货单号=T_开单_主信息.送货单号  ");
}

QString get_DaYinCS(const QString &name) {
    try {
        return MainModule::db()
            .scalar(QStringLiteral("select 参数值 from DT_打印参数 where 参数名称 = ? order by 编号 limit 1"), {name})
            .toString();
    } catch (const std::exception &) {
        // Catches any std::exception, where the other reads here catch platform::DbError only.
        return QString();
    }
}

} // namespace my_mod
