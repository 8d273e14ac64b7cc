/*
 * Cuts a page into rows and rows into values by searching for literal markers, with no parser
 * behind it. A page without the format-name marker returns early, invalid and without rows.
 */
#include "core/listpage.h"

#include "core/sqltext.h"

namespace core::listpage {

Page read(const QString &text, const QStringList &fieldNames) {
    Page page;
    if (!text.contains(QStringLiteral("格式名称")))
        return page;
    page.valid = true;
    const QString body = MainModule::get_ZhongJianStr(text, QStringLiteral("总开始"), QStringLiteral("总结束"));
    QStringList pieces = body.split(QStringLiteral("行结束"));
    // split() gives at least one piece even for an empty body, so there is one to remove: two row
    // ends make three pieces and leave two rows.
    pieces.removeLast(); // the piece after the last row end is no row
    page.rows.reserve(pieces.size());
    for (const QString &row : pieces) {
        QStringList values;
        values.reserve(fieldNames.size());
        for (const QString &name : fieldNames)
            values << MainModule::get_ZhongJianStr(row, QLatin1Char('[') + name + QLatin1Char(']'),
                                                   QStringLiteral("[/") + name + QLatin1Char(']'));
        page.rows.push_back(values);
    }
    return page;
}

} // namespace core::listpage
