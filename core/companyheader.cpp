/*
 * Reads the single company row once and copies its columns into the report's header parameters and
 * picture. Both checks that give false come before the first write to the report, so a caller that
 * gets false still has its layout untouched.
 */
#include "core/companyheader.h"

#include "core/mainmodule.h"
#include "platform/report/report.h"

namespace core {

bool setCompanyHeader(platform::report::Report &report, CompanyParams params, CompanyNulls nulls,
                      const QString &logoControl) {
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(QStringLiteral(
            "select 公司全称, 公司简称, 英文名, 地址, 主页, 电话, 传真, 邮箱, 公司标志 from DT_公司资料 where 序号 = 1"));
    } catch (const std::exception &) {
        return false;
    }
    if (rs.empty())
        return false;

    const auto text = [&](const char *column) { return rs.text(0, QString::fromUtf8(column)); };
    const auto plain = [&](const char *parameter, const char *column) {
        // Leaving before setParameter is what keeps the layout's own value standing.
        if (nulls == CompanyNulls::KeepLayout && rs.isNull(0, QString::fromUtf8(column)))
            return;
        report.setParameter(QString::fromUtf8(parameter), text(column));
    };
    plain("公司名称", "公司全称");
    // The composed texts bypass plain(), so their labels are written under either CompanyNulls
    // choice: a Null address gives "地址：" alone.
    report.setParameter(QStringLiteral("公司地址"), QStringLiteral("地址：") + text("地址"));
    report.setParameter(QStringLiteral("公司联系方式"),
                        QStringLiteral("电话：") + text("电话") + QStringLiteral(" 传真：") + text("传真"));
    if (params == CompanyParams::Nine) {
        plain("公司简称", "公司简称");
        plain("公司英文名", "英文名");
        plain("公司电话", "电话");
        plain("公司传真", "传真");
        plain("公司邮箱", "邮箱");
        plain("公司主页", "主页");
    }
    const QVariant logo = rs.value(0, QStringLiteral("公司标志"));
    if (!logo.isNull())
        report.setPictureBytes(logoControl, logo.toByteArray());
    return true;
}

} // namespace core
