#include "delivery/noteprint.h"

#include "core/companyheader.h"
#include "core/daxie.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/report/report.h"

namespace delivery {

using platform::report::Report;

Report *DaYin(QObject *parent, const NoteRef &note, const QString &strGeShi, const QString &XSDanJia) {
    auto *report = new Report(parent);
    QObject::connect(report, &Report::initialize, report, [report, XSDanJia] { Report_Initialize(*report, XSDanJia); });
    report->setCapitalsFunction(&MainModule::get_JinEDaXie);
    report->loadFromFile(MainModule::templateFolder() + strGeShi.trimmed());
    const int withPrices = XSDanJia == QStringLiteral("-1") ? 0 : -1;
    report->setQuery(&MainModule::db(),
                     my_mod::getDaYinSQL(withPrices) +
                         QStringLiteral(" where T_开单_主信息.序号 = ? and T_开单_主信息.送货单号 = ? "
                                        "order by T_开单_明细.序号"),
                     {note.key, note.number.trimmed()});
    // Deleted while a preview stood open: no page of it is printed.
    if (note.key != 0)
        report->setPrintCheck([note] { return printable(note); });
    return report;
}

void Report_Initialize(Report &report, const QString &XSDanJia) {
    if (core::setCompanyHeader(report, core::CompanyParams::Nine, core::CompanyNulls::KeepLayout,
                               QStringLiteral("LOGOIMAGE")))
        report.setTitle(QStringLiteral("送货单"));
    // Quantities and their total as typed, at least in the quantity pattern.
    const QString quantity = MainModule::shuLiangPattern(my_mod::get_GeShi(QStringLiteral("数量格式")));
    report.setFieldFormat(QStringLiteral("数量"), quantity);
    report.setSumFormat(QStringLiteral("数量"), quantity);
    // Prices as stored, as the amounts are computed with them.
    report.setFieldFormat(QStringLiteral("单价"), MainModule::danJiaPattern(my_mod::get_GeShi(QStringLiteral("单价格式"))));
    const QString amount = my_mod::get_GeShi(QStringLiteral("金额格式"));
    report.setFieldFormat(QStringLiteral("金额"), amount);
    report.setControlFormat(QStringLiteral("小写金额值"), amount);
    // Without prices the lines' amounts are empty: a total would read 0.00.
    if (XSDanJia == QStringLiteral("-1"))
        for (const char *total : {"大写金额值", "小写金额值"})
            report.setControlVisible(QString::fromUtf8(total), false);
}

} // namespace delivery
