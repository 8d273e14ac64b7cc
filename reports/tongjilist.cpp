/*
 * Shows the rows of one grouped statement that the opener has put into sql and params. load leads
 * through Form_Load to jiazai, which hands both to chaxun; that runs the statement, turns the
 * number columns into formatted texts and binds them. formatOf decides by heading which columns
 * are numbers, and the formatting, the alignment and the export all rely on it. The statement has
 * to be set before load, because done empties it on closing.
 */
#include "reports/tongjilist.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/my_mod.h"
#include "platform/db.h"
#include "platform/grid/export.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QPushButton>

namespace reports {

TongJiList::TongJiList(QWidget *parent) : ListWindow(kName, QStringLiteral("统计"), parent) {
    addButton(0, QStringLiteral("预览"));
    addButton(1, QStringLiteral("打印"));
    addButton(2, QStringLiteral("导出EXCEL"));
    addButton(9, QStringLiteral("关闭"));
    // Rows 13 and the heading 17 units high; odd rows white, even light grey.
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
}

void TongJiList::load() { Form_Load(); }

void TongJiList::jiazai() { chaxun(sql, params); }

namespace {

// The document parameter whose format a result column shows in; "" for the
// grouping columns, which show as they are.
QString formatOf(const QString &column) {
    // A new number column has to be named here, or it shows unformatted, keeps its alignment and
    // is not exported as a number.
    if (column == QStringLiteral("销售额") || column == QStringLiteral("成本额") || column == QStringLiteral("利润额"))
        return QStringLiteral("金额格式");
    if (column == QStringLiteral("销售单价") || column == QStringLiteral("成本价"))
        return QStringLiteral("单价格式");
    if (column == QStringLiteral("总数量"))
        return QStringLiteral("数量格式");
    return {};
}

} // namespace

QStringList TongJiList::numberColumns(const QStringList &columns) {
    QStringList out;
    // For the headings 规格, 总数量 and 销售额 the result is 总数量 and 销售额, in the order of the statement.
    for (const QString &c : columns)
        if (!formatOf(c).isEmpty())
            out << c;
    return out;
}

void TongJiList::chaxun(const QString &statement, const QVariantList &values) {
    auto rs = std::make_shared<platform::RecordSet>();
    try {
        *rs = MainModule::db().query(statement, values);
        // Amounts, prices and quantities in their formats, as the notes show them.
        for (int c = 0; c < rs->columns.size(); ++c) {
            // The pattern is fetched once per column and then used for all its rows; null values
            // stay null.
            const QString parameter = formatOf(rs->columns[c]);
            if (parameter.isEmpty())
                continue;
            const QString pattern = my_mod::get_GeShi(parameter);
            const bool quantity = parameter == QStringLiteral("数量格式");
            for (auto &row : rs->rows)
                if (!row[size_t(c)].isNull())
                    row[size_t(c)] = quantity ? MainModule::FormatShuLiang(row[size_t(c)].toString(), pattern)
                                              : MainModule::FormatShu(row[size_t(c)].toString(), pattern);
        }
    } catch (const std::exception &e) {
        // Reached when the query or the formatting fails. The old rows are removed so that they
        // cannot be taken for the result of this statement.
        Grid1->setDataSource(platform::RecordSet{});
        Grid1->setMaxRows(0);
        core::showError(kName, QStringLiteral("chaxun"), core::describe(e));
        return;
    }
    setList(rs);
    // Done after setList, as a new binding drops column settings. Record column 0 is grid column
    // 1, hence c + 1.
    for (int c = 0; c < rs->columns.size(); ++c)
        if (!formatOf(rs->columns[c]).isEmpty())
            Grid1->setColAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
}

void TongJiList::Command1_Click(int index) {
    switch (index) {
    case 2: {
        if (!my_mod::hasRight(QStringLiteral("汇总统计"), QStringLiteral("导出EXCEL")))
            return;
        // The amounts, prices and quantities go out as numbers.
        platform::ExportTotals numbers;
        if (const auto rs = records())
            numbers.numberHeadings = numberColumns(rs->columns);
        // The workbook is named after the window's title, so a title set by the opener also names
        // the file.
        if (core::exportEXCEL(kName, *Grid1, windowTitle() + QStringLiteral(".xlsx"), &numbers))
            platform::msgbox(QStringLiteral("操作成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                             QStringLiteral("成功"));
        return;
    }
    case 9:
        reject();
        return;
    default: // 预览 and 打印 have nothing to print
        return;
    }
}

void TongJiList::done(int r) {
    sql.clear();
    params.clear();
    ListWindow::done(r);
}

} // namespace reports
