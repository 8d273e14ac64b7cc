/*
 * Lists the delivery-note lines chosen by a caller's WHERE text and bound values, totals them, and
 * prints or exports them. setWhere leads to load, where jiazai runs the query, formats the numbers
 * and binds the rows, and js_sum then fills the totals strip. The other views rework the same
 * grid: merge joins or splits columns, fenzu_xiaoji queries again and writes the rows out with
 * subtotal formulas, and showAllFields binds the statement from getEXCEL_SQL. m_view records the
 * present layout so that selectedCustomer can find the customer to print. The list, the totals and
 * the report share sql_where and sql_params, which done empties.
 */
#include "reports/duizhangdan.h"

#include "core/companyheader.h"
#include "core/dates.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/grid/export.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace reports {

namespace {

constexpr int kTwipsPerPixel = 15;
const QString kFrom = QStringLiteral(" FROM T_开单_主信息 INNER JOIN T_开单_明细 ON T_开单_主信息.送货单号=T_开单_明细.送货单号");
// The lines of one note must follow each other, because fenzu_xiaoji closes a group as soon as the
// note number differs from the record before.
const QString kOrder = QStringLiteral(" order by T_开单_主信息.送货日期,T_开单_主信息.序号,T_开单_明细.序号");
// Columns of the statement and subtotal views; H (8) 数量 and J (10) 金额
// are what the subtotal formulas add up.
const QStringList kColumns = {"送货日期", "送货单号", "客户名称", "单据状态", "产品名称", "规格",
                              "单位",     "数量",     "单价",     "金额",     "备注"};
// Grid columns count from 1 and a record's values from 0, so 数量 is grid column 8 but row[7] in
// jiazai. These follow the SELECT list there: moving a field means changing them, kColumns and the
// H and J in AddTotalsLine together.
constexpr int kQty = 8, kPrice = 9, kAmount = 10;

} // namespace

DuiZhangDan::DuiZhangDan(QWidget *parent) : ListWindow(kName, QStringLiteral("对账单"), parent) {
    const char *views[] = {"分组合并", "取消合并", "分组带小合计"};
    for (int i = 0; i < 3; ++i) {
        Command[i] = new QPushButton(QString::fromUtf8(views[i]));
        Command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        Command[i]->setAutoDefault(false);
        addToolbarWidget(Command[i]);
        connect(Command[i], &QPushButton::clicked, this, [this, i] {
            if (i == 2)
                fenzu_xiaoji();
            else
                merge(i == 0);
        });
    }
    addButton(0, QStringLiteral("预览"));
    addButton(1, QStringLiteral("打印"));
    addButton(2, QStringLiteral("导出EXCEL"));
    addButton(3, QStringLiteral("显示所有字段"));
    addButton(9, QStringLiteral("关闭"));

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    auto *totals = new QHBoxLayout(Frame2);
    totals->setContentsMargins(6, 2, 6, 2);
    const char *panels[] = {"合 计：", " 数量：", " 金额："};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(QString::fromUtf8(panels[i]), Frame2);
        panel->setObjectName(QStringLiteral("SSPanel1_%1").arg(i));
        totals->addWidget(panel);
        if (i > 0) {
            // The captions at i = 1 and 2 get their value labels at Label[0] and Label[2].
            // Label[1] stays null, so a loop over the array has to test for it.
            Label[i == 1 ? 0 : 2] = new QLabel(Frame2);
            Label[i == 1 ? 0 : 2]->setObjectName(QStringLiteral("Label_%1").arg(i == 1 ? 0 : 2));
            totals->addWidget(Label[i == 1 ? 0 : 2]);
        }
    }
    totals->addStretch(1);
    Frame2->setFixedHeight(28);

    // Rows 13 and the heading 17 units high, no alternating colours.
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
}

void DuiZhangDan::setShiJian(const QDate &from, const QDate &to) {
    ks = from;
    js = to;
}

void DuiZhangDan::setWhere(const QString &where, const QVariantList &params) {
    sql_where = where;
    sql_params = params;
    // A later call just replaces the condition, which takes effect at the next query or print.
    if (!m_loaded)
        load();
}

void DuiZhangDan::load() {
    m_loaded = true;
    Command1[0]->setEnabled(true);
    Command[1]->setEnabled(false);
    Form_Load(); // lays the grid out and runs jiazai
    // Has to follow Form_Load: the totals are shown in m_qtyFormat and m_amountFormat, which
    // jiazai reads.
    js_sum();
    Grid1->setColor(-1, -1, QColor(), Qt::black);
    placeTotals();
}

QString DuiZhangDan::fromClause() const { return kFrom + sql_where; }

void DuiZhangDan::jiazai() {
    setWindowTitle(QStringLiteral("对账单"));
    // The number patterns are the user's: applied to the values read, never
    // put into the SQL text.
    m_qtyFormat = my_mod::get_GeShi(QStringLiteral("数量格式"));
    m_priceFormat = my_mod::get_GeShi(QStringLiteral("单价格式"));
    m_amountFormat = my_mod::get_GeShi(QStringLiteral("金额格式"));
    const QString sql = QStringLiteral(
                            "SELECT T_开单_主信息.送货日期 as 送货日期, T_开单_主信息.送货单号 as 送货单号, "
                            "T_开单_主信息.客户名称 as 客户名称, T_开单_主信息.单据状态 as 单据状态, "
                            "T_开单_明细.产品名称 as 产品名称, T_开单_明细.规格 as 规格, T_开单_明细.单位 as 单位, "
                            "T_开单_明细.数量 as 数量, T_开单_明细.单价 as 单价, T_开单_明细.金额 as 金额, "
                            "T_开单_明细.备注 as 备注") +
                        fromClause() + kOrder;
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(sql, sql_params);
    } catch (const std::exception &e) {
        // A failed query leaves the bound list and m_view as they were.
        core::showError(kName, QStringLiteral("chaxun"), core::describe(e));
        return;
    }
    // Null values stay null instead of turning into a formatted zero.
    for (auto &row : rs.rows) {
        if (QVariant &q = row[size_t(kQty - 1)]; !q.isNull())
            q = MainModule::FormatShuLiang(q.toString(), m_qtyFormat);
        if (QVariant &p = row[size_t(kPrice - 1)]; !p.isNull())
            p = MainModule::FormatDanJia(p.toString(), m_priceFormat);
        if (QVariant &a = row[size_t(kAmount - 1)]; !a.isNull())
            a = MainModule::FormatShu(a.toString(), m_amountFormat);
    }
    // A fresh load is the plain layout again; fenzu_xiaoji sets its own view after calling this.
    m_view = View::Statement;
    setList(std::make_shared<const platform::RecordSet>(std::move(rs)));
    applyMerge(); // a new binding drops the columns' settings; the view keeps its merging
}

// On false the reason has already been shown, so the caller just stops.
bool DuiZhangDan::chaxun(const QString &statement, const QVariantList &params) {
    QString why;
    if (!loadList(statement, params, &why)) {
        core::showError(kName, QStringLiteral("chaxun"), why);
        return false;
    }
    return true;
}

void DuiZhangDan::js_sum() {
    try {
        const platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("SELECT sum(T_开单_明细.数量) as 总数量,sum(T_开单_明细.金额) as 总金额 ") + fromClause(),
            sql_params);
        const double qty = rs.empty() ? 0 : rs.value(0, QStringLiteral("总数量")).toDouble();
        const double amount = rs.empty() ? 0 : rs.value(0, QStringLiteral("总金额")).toDouble();
        Label[0]->setText(MainModule::FormatShuLiang(qty, m_qtyFormat));
        Label[2]->setText(MainModule::FormatShu(amount, m_amountFormat));
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("js_sum"), core::describe(e));
    }
}

void DuiZhangDan::applyMerge() {
    // Reads m_merged instead of taking an argument, so that the loads can put the user's choice
    // back after a new binding.
    for (int c = 1; c <= 4; ++c)
        Grid1->setColMerge(c, m_merged ? (c <= 2 ? platform::Merge::Always : platform::Merge::Restricted)
                                       : platform::Merge::None);
}

void DuiZhangDan::merge(bool on) {
    Grid1->setRedraw(false);
    // Must be set before applyMerge, which reads it.
    m_merged = on;
    applyMerge();
    if (!on)
        for (int c = 1; c <= 4; ++c)
            Grid1->setColor(c, -1, QColor(), Qt::black);
    Grid1->setRowHeight(-1, 13);
    Grid1->setRedraw(true);
    Command[0]->setEnabled(!on);
    Command[1]->setEnabled(on);
}

// Writes each record to row r and closes a group from row b when the note number changes. Notes A,
// A, B give rows 1 and 2 for A, their subtotal in row 3, B in row 4 and its subtotal in row 5.
void DuiZhangDan::fenzu_xiaoji() {
    Grid1->setRedraw(false);
    Grid1->setRowHeight(-1, 13);
    jiazai();
    const auto rs = records();
    if (!rs) {
        Grid1->setRedraw(true);
        return;
    }
    // The grid keeps the columns and takes the rows as written texts, with
    // room for a subtotal line after every record.
    platform::RecordSet heads;
    heads.columns = rs->columns;
    Grid1->setDataSource(std::move(heads));
    applyMerge();
    Grid1->setColWidth(1, 10);
    // At worst each record is a note of its own with one subtotal, so three records need six rows.
    // The surplus is cut off at the end.
    Grid1->setMaxRows(2 * rs->size());
    auto writeRow = [&](int record, int row) {
        for (int c = 1; c <= int(kColumns.size()); ++c)
            Grid1->setText(c, row, rs->text(record, kColumns[c - 1]));
    };
    int r = 1, b = 1;
    QString note;
    for (int i = 0; i < rs->size(); ++i) {
        const QString number = rs->text(i, QStringLiteral("送货单号"));
        if (i > 0 && number == note) {
            ++r;
        } else if (i > 0) {
            AddTotalsLine(b, r);
            r += 2; // past the subtotal line
            b = r;
        }
        note = number;
        writeRow(i, r);
    }
    // No following note closes the last group, so it is closed here. A statement of a single
    // record gets no subtotal line.
    if (rs->size() >= 2) {
        AddTotalsLine(b, r);
        ++r;
    }
    // r starts at 1 even without a record, so the empty case needs its own 0.
    Grid1->setMaxRows(rs->empty() ? 0 : r);
    m_view = View::Subtotals;
    Grid1->setRedraw(true);
}

// Draws a red line under the group's last row and puts the sums one row below, for example
// SUM(H1:H2) in row 3. 单价 gets the line but no sum. The formatters hold their own copies of the
// patterns.
void DuiZhangDan::AddTotalsLine(int beginRow, int endRow) {
    for (int c = kQty; c <= kAmount; ++c)
        Grid1->setBottomBorder(c, endRow, QColor(255, 0, 0));
    const QString qty = m_qtyFormat, amount = m_amountFormat;
    Grid1->setFormula(kQty, endRow + 1, QStringLiteral("SUM(H%1:H%2)").arg(beginRow).arg(endRow),
                      [qty](double v) { return MainModule::FormatShuLiang(v, qty); });
    Grid1->setFormula(kAmount, endRow + 1, QStringLiteral("SUM(J%1:J%2)").arg(beginRow).arg(endRow),
                      [amount](double v) { return MainModule::FormatShu(v, amount); });
}

void DuiZhangDan::showAllFields() {
    const QString sql = my_mod::getEXCEL_SQL();
    if (!chaxun(sql + sql_where + QStringLiteral(" order by T_开单_主信息.序号,T_开单_明细.序号"), sql_params))
        return;
    applyMerge();
    // From here the customer column is looked up by name, since its position depends on
    // getEXCEL_SQL.
    m_view = View::AllFields;
    // Headings by the display names of the field settings, whatever table
    // their row names; a field without a row keeps its name.
    for (int c = 1; c <= Grid1->maxCols(); ++c) {
        // Each heading is looked up on its own, so a failing lookup costs that one display name
        // and the others still appear.
        try {
            const QString name = Grid1->text(c, 0);
            const platform::RecordSet rs = MainModule::db().query(
                QStringLiteral("select 显示名,显示,列宽 from DT_表字段 where 字段名 = ?"), {name});
            if (!rs.empty())
                Grid1->setHeaderText(c, rs.text(0, QStringLiteral("显示名")));
        } catch (const std::exception &) {
        }
    }
}

// ---------------------------------------------------------------- buttons

void DuiZhangDan::Command1_Click(int index) {
    switch (index) {
    case 0:
    case 1:
        if (!my_mod::hasRight(QStringLiteral("对账单"), QStringLiteral("打印")))
            return;
        if (!DaYin())
            return;
        if (index == 0)
            Report->preview(this);
        else
            core::printWithChoice(*Report, this, kName, QStringLiteral("Command1_Click"));
        return;
    case 2: {
        if (!my_mod::hasRight(QStringLiteral("对账单"), QStringLiteral("导出EXCEL")))
            return;
        platform::ExportTotals extras;
        extras.numberHeadings = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
        extras.totalsCaption = QStringLiteral("合计：");
        // The totals row takes the strip's texts, so it covers the whole statement in whichever
        // view is exported.
        extras.totals = {{QStringLiteral("数量"), Label[0]->text()}, {QStringLiteral("金额"), Label[2]->text()}};
        if (core::exportEXCEL(kName, *Grid1, QStringLiteral("对账单.xlsx"), &extras))
            platform::msgbox(QStringLiteral("操作成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                             QStringLiteral("成功"));
        return;
    }
    case 3:
        if (!my_mod::hasRight(QStringLiteral("对账单"), QStringLiteral("导出EXCEL")))
            return;
        showAllFields();
        return;
    case 9:
        reject();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- printing

QString DuiZhangDan::selectedCustomer() const {
    // The active row may be the heading or lie outside the list; row 1 stands in for it.
    int row = Grid1->activeRow();
    if (row < 1 || row > Grid1->maxRows())
        row = 1;
    int col = 3;
    if (m_view == View::AllFields) {
        const auto rs = records();
        col = rs ? rs->columnIndex(QStringLiteral("客户名称")) + 1 : 0;
    }
    // Without a customer column or a row there is no name to give. Otherwise a row with a formula
    // in 数量 is a subtotal: in the example of notes A, A, B, row 3 steps back to row 2.
    if (col < 1 || row > Grid1->maxRows())
        return QString();
    // A subtotal line stands for the note above it.
    if (m_view == View::Subtotals && !Grid1->formula(kQty, row).isEmpty() && row > 1)
        --row;
    return Grid1->text(col, row);
}

bool DuiZhangDan::DaYin() {
    if (Grid1->maxRows() < 1)
        return false;
    const QString customer = selectedCustomer();
    delete Report;
    // Connected before the report is previewed or printed, so that Report_Initialize can set the
    // titles and formats when the report starts.
    Report = new platform::report::Report(this);
    connect(Report, &platform::report::Report::initialize, this, &DuiZhangDan::Report_Initialize);
    Report->loadFromFile(platform::programPath(QStringLiteral("report/对账单.grf")));
    QVariantList params = sql_params;
    // Placeholders are filled in order, and the customer's one stands after those in sql_where, so
    // its value goes last.
    params << customer;
    Report->setQuery(&MainModule::db(),
                     my_mod::getDaYinSQL(-1) + sql_where + QStringLiteral(" AND T_开单_主信息.客户名称 = ?") + kOrder,
                     params);
    return true;
}

void DuiZhangDan::Report_Initialize() {
    // The title and period are set only when the company header could be filled; the number
    // formats below apply in either case.
    if (core::setCompanyHeader(*Report, core::CompanyParams::Three, core::CompanyNulls::Empty, QStringLiteral("标志"))) {
        Report->setTitle(QStringLiteral("对账单"));
        Report->setParameter(QStringLiteral("开始时间"), core::dates::iso(ks));
        Report->setParameter(QStringLiteral("结束时间"), core::dates::iso(js));
    }
    const QString qty = MainModule::shuLiangPattern(m_qtyFormat);
    Report->setFieldFormat(QStringLiteral("数量"), qty);
    Report->setFieldFormat(QStringLiteral("单价"), MainModule::danJiaPattern(m_priceFormat));
    Report->setFieldFormat(QStringLiteral("金额"), m_amountFormat);
    // The totals of the shipped layout in the same formats as their columns.
    Report->setSumFormat(QStringLiteral("数量"), qty);
    Report->setControlFormat(QStringLiteral("合计金额"), m_amountFormat);
}

// ---------------------------------------------------------------- frame

void DuiZhangDan::placeTotals() {
    // The grid leaves room for the totals strip, which sits under it.
    const QRect g = Grid1->geometry();
    // 30 twips are 2 pixels. A grid at y 50 and 400 high becomes 372 high, and the strip, 28 high,
    // starts at y 422.
    const int extra = 30 / kTwipsPerPixel;
    Grid1->setGeometry(g.x(), g.y(), qMax(0, g.width() - extra), qMax(0, g.height() - Frame2->height()));
    Frame2->setGeometry(Grid1->x(), Grid1->geometry().bottom() + 1, Grid1->width(), Frame2->height());
}

void DuiZhangDan::resizeEvent(QResizeEvent *e) {
    // The base class goes first because placeTotals cuts the strip out of the grid rectangle it
    // finds.
    ListWindow::resizeEvent(e);
    placeTotals();
}

void DuiZhangDan::showEvent(QShowEvent *e) {
    ListWindow::showEvent(e);
    placeTotals();
}

void DuiZhangDan::done(int r) {
    // A closed window keeps no condition, so a query after this would run without its WHERE text.
    sql_where.clear();
    sql_params.clear();
    ListWindow::done(r);
}

} // namespace reports
