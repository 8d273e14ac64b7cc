/*
 * Drives the statement window DuiZhangDan against a test database: the grid with its subtotal,
 * merge and all-fields views, then printing, rights and workbook export. Tests insert notes and
 * their lines first, then open the window through open(), or in the last test through the query
 * window, and read back the grid, labels, PDF or workbook. Window and tests share the database
 * behind MainModule, the operator id CaoZuoYuan_ID and the file dialog answerer, so the fixture
 * sets these up and clears them around each test. Grid calls take the column before the row and
 * count data rows from 1, while workbook cells are read row first, counting from 0.
 */
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "reports/chaxuntj.h"
#include "reports/duizhangdan.h"
#include "tests/app/apptest.h"
#include "tests/common/examplenote.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using reports::DuiZhangDan;

namespace {

platform::Database &db() { return MainModule::db(); }

const QString kRefusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");
// The single placeholder takes the status to leave out. A test that appends a further condition
// must pass its value after that one, because values bind in placeholder order.
const QString kAll = QStringLiteral(" WHERE 1=1 AND T_开单_主信息.单据状态 <> ?");

// The creation time is derived from the day, so two notes of one day tie on both date and time.
// The status '未打印' differs from the '已作废' that open() excludes, so these notes pass its default
// condition.
void addNote(const QString &number, const QString &customer, const QString &day) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 单据状态) "
                             "values (?, ?, ?, ?, '未打印')"),
              {number, customer, day, day + QStringLiteral(" 09:00:00")});
}
// The amount is stored as given and not computed from quantity and price, so the caller keeps the
// three consistent. Price and amount travel as text, the quantity as a double.
void addLine(const QString &number, const QString &product, double qty, const QString &price, const QString &amount) {
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 规格, 单位, 数量, 单价, 金额) "
                             "values (?, ?, 'M6', '个', ?, ?, ?)"),
              {number, product, qty, price, amount});
}

class StatementTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Operator 1 is used wherever printing and export must succeed; the rights test switches
        // to operator 2.
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        // This pattern asks for no decimals, so a quantity of 10 reads "10" while amounts keep two
        // decimals. The statement is an update, so it has an effect only if the parameter row
        // already exists.
        db().exec(QStringLiteral("update DT_单据参数 set 参数值 = '#0' where 参数名称 = '数量格式'"));
    }
    void TearDown() override {
        // The window is destroyed before the base class takes its environment down, since it works
        // on that environment.
        w.reset();
        // The export test installs a lambda that refers to its own local variables. Clearing it
        // here keeps a later dialog from calling into variables that are gone.
        platform::setFileDialogAnswerer({});
        MainModule::CaoZuoYuan_ID.clear();
        HomeTest::TearDown();
    }
    // The Part's example: note A with two lines, note B with one.
    void addExample() {
        addNote(QStringLiteral("A"), QStringLiteral("甲公司"), QStringLiteral("2024-02-01"));
        addLine(QStringLiteral("A"), QStringLiteral("螺丝"), 10, QStringLiteral("2"), QStringLiteral("20"));
        addLine(QStringLiteral("A"), QStringLiteral("螺母"), 5, QStringLiteral("1.5"), QStringLiteral("7.5"));
        addNote(QStringLiteral("B"), QStringLiteral("乙公司"), QStringLiteral("2024-02-03"));
        addLine(QStringLiteral("B"), QStringLiteral("垫圈"), 3, QStringLiteral("0.5"), QStringLiteral("1.5"));
    }
    // The period is set before the condition, and the grid is ready to read once setWhere()
    // returns. The period does not filter rows: a note of 2023 still appears in the all-fields
    // test, so only the condition selects. A second call within a test replaces the window with a
    // new one.
    void open(const QString &where = kAll, const QVariantList &params = {QStringLiteral("已作废")}) {
        w = std::make_unique<DuiZhangDan>();
        w->setShiJian(QDate(2024, 2, 1), QDate(2024, 2, 29));
        w->setWhere(where, params);
    }
    // Starts at row 1 because row 0 holds the headings; an empty grid gives an empty list.
    QStringList column(int col) const {
        QStringList out;
        for (int r = 1; r <= w->Grid1->maxRows(); ++r)
            out << w->Grid1->text(col, r);
        return out;
    }
    std::unique_ptr<DuiZhangDan> w;
};

TEST_F(StatementTest, SubtotalViewOfTheExample) {
    addExample();
    open();
    EXPECT_EQ(column(2), (QStringList{"A", "A", "B"}));
    EXPECT_EQ(column(8), (QStringList{"10", "5", "3"}));      // 数量格式 "#0"
    EXPECT_EQ(column(10), (QStringList{"20.00", "7.50", "1.50"}));
    // The labels total all lines: 10 + 5 + 3 = 18 for the quantity and 20 + 7.5 + 1.5 = 29.00 for
    // the amount.
    EXPECT_EQ(w->Label[0]->text(), QStringLiteral("18"));
    EXPECT_EQ(w->Label[2]->text(), QStringLiteral("29.00"));

    // The subtotal view adds one row after each note, so three lines become five rows: A, A,
    // subtotal, B, subtotal.
    w->Command[2]->click();
    ASSERT_EQ(w->Grid1->maxRows(), 5);
    // Grid columns 8 and 10 are H and J in the formulas. Row 3 sums only the rows of its own note,
    // 10 + 5 = 15 and 20 + 7.5 = 27.50, and B gets a subtotal over its single row 4.
    EXPECT_EQ(w->Grid1->formula(8, 3), QStringLiteral("SUM(H1:H2)"));
    EXPECT_EQ(w->Grid1->formula(10, 3), QStringLiteral("SUM(J1:J2)"));
    EXPECT_EQ(w->Grid1->formula(8, 5), QStringLiteral("SUM(H4:H4)"));
    EXPECT_EQ(w->Grid1->formula(10, 5), QStringLiteral("SUM(J4:J4)"));
    EXPECT_EQ(w->Grid1->text(8, 3), QStringLiteral("15"));
    EXPECT_EQ(w->Grid1->text(10, 3), QStringLiteral("27.50"));
    EXPECT_EQ(w->Grid1->text(10, 5), QStringLiteral("1.50"));
    EXPECT_EQ(w->Grid1->text(2, 4), QStringLiteral("B"));
    EXPECT_TRUE(w->Grid1->text(9, 3).isEmpty()); // nothing under 单价
    for (int c = 1; c <= 11; ++c)
        for (int r = 1; r <= 5; ++r) {
            // Rows 2 and 4 are the last lines of A and B, so the red rule sits directly above each
            // subtotal and only under quantity, price and amount. Elsewhere an invalid QColor
            // means no border.
            const bool red = (r == 2 || r == 4) && c >= 8 && c <= 10;
            EXPECT_EQ(w->Grid1->bottomBorder(c, r), red ? QColor(255, 0, 0) : QColor()) << c << "," << r;
        }
}

TEST_F(StatementTest, OneLineHasNoSubtotalAndNoMatchShowsZeroTotals) {
    addNote(QStringLiteral("A"), QStringLiteral("甲公司"), QStringLiteral("2024-02-01"));
    addLine(QStringLiteral("A"), QStringLiteral("螺丝"), 10, QStringLiteral("2"), QStringLiteral("20"));
    open();
    w->Command[2]->click();
    // A statement of one line in all gets no subtotal row, although a note with one line does get
    // one when other notes stand beside it, as B does in the example.
    EXPECT_EQ(w->Grid1->maxRows(), 1);
    EXPECT_TRUE(w->Grid1->formula(8, 2).isEmpty());

    open(kAll + QStringLiteral(" AND T_开单_主信息.客户名称 = ?"), {QStringLiteral("已作废"), QStringLiteral("没有")});
    EXPECT_EQ(w->Grid1->maxRows(), 0);
    // Without matching rows the totals are still formatted zeros and not blanks, and asking for
    // subtotals leaves the grid empty.
    EXPECT_EQ(w->Label[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Label[2]->text(), QStringLiteral("0.00"));
    w->Command[2]->click();
    EXPECT_EQ(w->Grid1->maxRows(), 0);
}

TEST_F(StatementTest, RowsByDateThenNoteThenLineAndTheMergeViews) {
    // Two notes of one day: the earlier key first, each note's lines together.
    addNote(QStringLiteral("N2"), QStringLiteral("甲公司"), QStringLiteral("2024-02-05"));
    // N2 is inserted before N1 on the same day, and the lines below are added with the notes
    // interleaved. A sort by note number, or by line key alone, would therefore give a different
    // order from the expected one.
    addNote(QStringLiteral("N1"), QStringLiteral("甲公司"), QStringLiteral("2024-02-05"));
    addNote(QStringLiteral("N0"), QStringLiteral("乙公司"), QStringLiteral("2024-02-01"));
    addLine(QStringLiteral("N1"), QStringLiteral("一"), 1, QStringLiteral("1"), QStringLiteral("1"));
    addLine(QStringLiteral("N2"), QStringLiteral("二"), 1, QStringLiteral("1"), QStringLiteral("1"));
    addLine(QStringLiteral("N1"), QStringLiteral("三"), 1, QStringLiteral("1"), QStringLiteral("1"));
    addLine(QStringLiteral("N0"), QStringLiteral("四"), 1, QStringLiteral("1"), QStringLiteral("1"));
    open();
    EXPECT_EQ(column(2), (QStringList{"N0", "N2", "N1", "N1"}));
    EXPECT_EQ(column(5), (QStringList{"四", "二", "一", "三"}));

    w->Command[0]->click();
    // The two view buttons exclude each other: the merged view disables its own button and enables
    // the one that leads back.
    EXPECT_FALSE(w->Command[0]->isEnabled());
    EXPECT_TRUE(w->Command[1]->isEnabled());
    EXPECT_EQ(w->Grid1->mergedRows(1, 3), (platform::Grid::RowSpan{2, 4})); // one day
    EXPECT_EQ(w->Grid1->mergedRows(2, 3), (platform::Grid::RowSpan{3, 4})); // one note
    // Rows 2 to 4 share one customer, but row 2 belongs to N2 and rows 3 and 4 to N1, so the
    // customer cell of row 2 is not merged across the note boundary.
    EXPECT_EQ(w->Grid1->mergedRows(3, 2), (platform::Grid::RowSpan{2, 2})); // inside the note only
    w->Command[1]->click();
    EXPECT_TRUE(w->Command[0]->isEnabled());
    for (int c = 1; c <= 4; ++c) {
        // Row 3 was part of a merged span in the other view; a span of 3 to 3 means that the cell
        // stands alone again.
        EXPECT_EQ(w->Grid1->mergedRows(c, 3), (platform::Grid::RowSpan{3, 3}));
        EXPECT_EQ(w->Grid1->foreColor(c, 3), QColor(Qt::black));
    }
}

TEST_F(StatementTest, AllFieldsByNoteAndLineWithDisplayNames) {
    addExample();
    // B is made older than A so that an order by date would put its line first and be noticed
    // below.
    db().exec(QStringLiteral("update T_开单_主信息 set 送货日期 = '2023-01-01' where 送货单号 = 'B'"));
    // Both fields lose their settings row. 产品名称 gets a new one with the display name 品名, while
    // 单据备注 stays without and must fall back to its field name as heading.
    db().exec(QStringLiteral("delete from DT_表字段 where 字段名 in ('产品名称', '单据备注')"));
    db().exec(QStringLiteral("insert into DT_表字段 (表名, 字段名, 显示名, 显示, 列宽) values ('T_开单_明细', '产品名称', "
                             "'品名', '1', '0')"));
    open();
    w->Command1[3]->click();
    QStringList headings;
    for (int c = 1; c <= w->Grid1->maxCols(); ++c)
        headings << w->Grid1->text(c, 0);
    EXPECT_TRUE(headings.contains(QStringLiteral("品名")));
    EXPECT_TRUE(headings.contains(QStringLiteral("单据备注")));
    EXPECT_FALSE(headings.contains(QStringLiteral("产品名称")));
    // By note key, not by date: A before B although B is older.
    const int nameCol = int(headings.indexOf(QStringLiteral("品名"))) + 1;
    // The list of headings counts from 0 and the grid from 1, hence the added 1. Column positions
    // in this view depend on the fields, so the column is found by its heading.
    EXPECT_EQ(column(nameCol), (QStringList{"螺丝", "螺母", "垫圈"}));
}

TEST_F(StatementTest, PrintCoversTheSelectedRowsCustomerWithTheCompanyAndPeriod) {
    addExample();
    db().exec(QStringLiteral("update DT_公司资料 set 公司全称 = '墨鹭商贸', 地址 = '南京路1号', 电话 = '021-1', 传真 = '021-2' "
                             "where 序号 = 1"));
    open();
    const QString pdf = home->path(QStringLiteral("s.pdf"));
    // Reads the file anew on each call, so the PDF has to be exported again before the words can
    // show a change.
    auto words = [&] {
        QStringList out;
        for (const auto &word : testenv::pdfWords(pdf))
            out << word.text;
        return out.join(QLatin1Char(' '));
    };
    // Nothing selected: the first row's customer.
    ASSERT_TRUE(w->DaYin());
    ASSERT_TRUE(w->Report->exportPdf(pdf));
    QString text = words();
    EXPECT_TRUE(text.contains(QStringLiteral("螺丝")));
    // 垫圈 is on the note of the other customer, so its absence shows that the print is limited to
    // one customer.
    EXPECT_FALSE(text.contains(QStringLiteral("垫圈")));
    EXPECT_TRUE(text.contains(QStringLiteral("对账单")));
    EXPECT_TRUE(text.contains(QStringLiteral("墨鹭商贸")));
    // No note bears this date; it can only come from the end of the period given to setShiJian().
    EXPECT_TRUE(text.contains(QStringLiteral("2024-02-29")));
    // The subtotal line of B stands for B.
    w->Command[2]->click();
    // Row 5 is the subtotal row below B's only line, which is row 4.
    w->Grid1->setActiveCell(1, 5);
    ASSERT_TRUE(w->DaYin());
    ASSERT_TRUE(w->Report->exportPdf(pdf));
    text = words();
    EXPECT_TRUE(text.contains(QStringLiteral("垫圈")));
    EXPECT_FALSE(text.contains(QStringLiteral("螺丝")));
    // Without the company row the layout's own texts stay, the period too.
    db().exec(QStringLiteral("delete from DT_公司资料"));
    ASSERT_TRUE(w->DaYin());
    ASSERT_TRUE(w->Report->exportPdf(pdf));
    text = words();
    EXPECT_FALSE(text.contains(QStringLiteral("墨鹭商贸")));
    EXPECT_FALSE(text.contains(QStringLiteral("2024-02-29")));
}

// With no printer installed 打印 writes the statement into the PDF file the
// user names: it names its customer in the header, and amounts whose REAL
// sum is inexact total exactly in the amount format.
TEST_F(StatementTest, WithoutAPrinterThePrintIsAPdfFileNamingItsCustomer) {
    addNote(QStringLiteral("A"), QStringLiteral("杭州墨鹭五金商行"), QStringLiteral("2024-02-01"));
    addLine(QStringLiteral("A"), QStringLiteral("螺丝"), 1, QStringLiteral("0.1"), QStringLiteral("0.1"));
    addLine(QStringLiteral("A"), QStringLiteral("螺母"), 1, QStringLiteral("0.2"), QStringLiteral("0.2"));
    addLine(QStringLiteral("A"), QStringLiteral("垫圈"), 1, QStringLiteral("1012.72"), QStringLiteral("1012.72"));
    open();
    // An empty printer list stands for a machine without printers, and it has to be in place
    // before the print is started.
    platform::report::PdfPrinters none{QStringList{}};
    platform::FileDialogRecorder files;
    files.answer = home->path(QStringLiteral("对账单-杭州"));
    w->Command1_Click(1);
    ASSERT_EQ(files.calls.size(), 1u);
    // The answered name has no extension, yet the file is looked for with .pdf added, so the
    // window must append it.
    const auto words = testenv::pdfWords(files.answer + QStringLiteral(".pdf"));
    const testenv::Word *caption = testenv::findWord(words, QStringLiteral("客户名称："));
    const testenv::Word *customer = testenv::findWord(words, QStringLiteral("杭州墨鹭五金商行"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(customer, nullptr);
    // Equal top edges, within one unit, put the name on the same line as its caption. Vertical
    // positions grow down the page, so the smaller value in the next check is the higher one.
    EXPECT_NEAR(customer->yMin, caption->yMin, 1);
    EXPECT_LT(customer->yMax, testenv::findWord(words, QStringLiteral("螺丝"))->yMin); // in the header, above the lines
    // 0.1 + 0.2 + 1012.72 is 1013.02, but adding them as doubles gives 1013.0200000000001.
    EXPECT_NE(testenv::findWord(words, QStringLiteral("1013.02")), nullptr);
    EXPECT_EQ(testenv::findWord(words, QStringLiteral("1013.0200000000001")), nullptr);
}

// The statement of 2 × 3.00, 3 × 1.555, 1 × 128 and 1 × 123456789.12 printed
// to PDF: each figure on paper is the figure stored, cell by cell, as the
// grid shows it.
TEST_F(StatementTest, EveryPrintedFigureIsTheStoredFigure) {
    addNote(QStringLiteral("A"), QStringLiteral("甲公司"), QStringLiteral("2024-02-01"));
    QStringList prices;
    for (const auto &line : testenv::kExampleLines) {
        // Only the quantity is converted to a double; price and amount reach the database as the
        // text of the example, so no conversion here can alter their digits.
        addLine(QStringLiteral("A"), QString::fromUtf8(line.product), QString::fromUtf8(line.quantity).toDouble(),
                QString::fromUtf8(line.price), QString::fromUtf8(line.amount));
        prices << line.printed[1];
    }
    open();
    EXPECT_EQ(column(9), prices);
    EXPECT_EQ(w->Label[2]->text(), testenv::kExampleTotals[1]);
    const QString pdf = home->path(QStringLiteral("s.pdf"));
    ASSERT_TRUE(w->DaYin());
    ASSERT_TRUE(w->Report->exportPdf(pdf));
    const QString layout = platform::programPath(QStringLiteral("report/对账单.grf"));
    const QStringList columns = {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    // The expected figures stand in the order of the columns list, quantity, price, amount, which
    // is why index 1 supplied the prices above.
    for (const auto &line : testenv::kExampleLines)
        EXPECT_EQ(testenv::printedRow(pdf, layout, QString::fromUtf8(line.product), columns), line.printed) << line.product;
    EXPECT_EQ(testenv::printedRow(pdf, layout, QStringLiteral("合计："), columns), testenv::kExampleTotals);
}

TEST_F(StatementTest, RightsOfPrintingAndExport) {
    addExample();
    open();
    struct Case {
        const char *right;
        int buttons[2];
    };
    // A row in 权限表 withholds the right: with only the row for 打印 present, the print buttons 0 and
    // 1 refuse, and likewise 2 and 3 for export.
    for (const Case &c : {Case{"打印", {0, 1}}, Case{"导出EXCEL", {2, 3}}}) {
        db().exec(QStringLiteral("delete from 权限表"));
        db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号) select 2, 模块编号 from 软件功能表 "
                                 "where 功能模块 = '对账单' and 权限名称 = ?"),
                  {QString::fromUtf8(c.right)});
        MainModule::CaoZuoYuan_ID = QStringLiteral("2");
        for (int b : c.buttons) {
            // Cleared before each click so that the comparison proves exactly one refusal per
            // button.
            boxes->calls.clear();
            w->Command1[b]->click();
            EXPECT_EQ(boxes->texts(), QStringList{kRefusal}) << c.right << b;
        }
    }
}

TEST_F(StatementTest, ExportHoldsNumbersAndTheTotalsRow) {
    addExample();
    open();
    const QString file = home->path(QStringLiteral("对账单.xlsx"));
    QString proposed;
    // Runs while the export is asking for a file: it records the path the window proposes and
    // answers with the test's own.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        proposed = c.dir;
        return file;
    });
    w->Command1[2]->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/对账单.xlsx")));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("操作成功！")});
    testenv::XlsxBook book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    // One heading row, three lines and the totals row.
    ASSERT_EQ(book.rows.size(), 5);
    EXPECT_EQ(book.row(0).mid(7, 3), (QStringList{"数量", "单价", "金额"}));
    EXPECT_EQ(book.rows[0][7].type, QStringLiteral("s"));
    // Indexes 7 to 9 are grid columns 8 to 10. Type "n" marks a numeric cell and "s" a string, so
    // figures exported as text would fail here.
    for (int r = 1; r <= 3; ++r)
        for (int c = 7; c <= 9; ++c)
            EXPECT_EQ(book.rows[r][c].type, QStringLiteral("n")) << r << "," << c;
    EXPECT_EQ(book.rows[1][1].type, QStringLiteral("s")); // the note number stays text
    EXPECT_EQ(book.rows[4][0].text, QStringLiteral("合计："));
    EXPECT_EQ(book.rows[4][7].text.toDouble(), 18);
    // Prices are not added up, so the cell between the two totals stays empty.
    EXPECT_TRUE(book.rows[4][8].empty);
    EXPECT_EQ(book.rows[4][9].text.toDouble(), 29);

    // From the all-fields view: totals only under headings reading exactly 数量 and 金额.
    db().exec(QStringLiteral("update DT_表字段 set 显示名 = '件数' where 字段名 = '数量'"));
    w->Command1[3]->click();
    // The answerer is still installed, so this export goes to the same file and replaces the first
    // workbook.
    w->Command1[2]->click();
    book = testenv::readXlsx(file);
    const QStringList head = book.row(0);
    const int last = int(book.rows.size()) - 1;
    EXPECT_EQ(book.rows[last][0].text, QStringLiteral("合计："));
    const int qty = int(head.indexOf(QStringLiteral("件数")));
    const int amount = int(head.indexOf(QStringLiteral("金额")));
    // indexOf() gives -1 for a missing heading, which must not be used as a cell index below.
    ASSERT_GE(qty, 0);
    ASSERT_GE(amount, 0);
    EXPECT_TRUE(book.rows[last][qty].empty);
    EXPECT_EQ(book.rows[last][amount].text.toDouble(), 29);
}

TEST_F(StatementTest, QueryWindowOpensItWithThePeriodAndCondition) {
    addExample();
    apptest::StandIn statement(DuiZhangDan::kName, [] { return new DuiZhangDan; });
    apptest::ModalRecorder modal;
    QStringList notes;
    modal.actions[DuiZhangDan::kName] = [&](QWidget *shown) {
        auto *s = static_cast<DuiZhangDan *>(shown);
        EXPECT_EQ(s->ks, QDate(2024, 2, 1));
        for (int r = 1; r <= s->Grid1->maxRows(); ++r)
            notes << s->Grid1->text(2, r);
    };
    reports::ChaXunTJ q;
    q.text[8]->setText(QStringLiteral("2024-02-01"));
    // The end date is typed without leading zeros and must still work as a limit: A of 1 February
    // is inside the period and B of 3 February outside, which leaves A's two lines.
    q.text[9]->setText(QStringLiteral("2024-2-2"));
    q.Command[1]->click();
    EXPECT_EQ(notes, (QStringList{"A", "A"}));
}

} // namespace
