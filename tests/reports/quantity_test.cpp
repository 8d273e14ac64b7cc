// A quantity is shown as stored wherever it appears: at least in its pattern
// (数量格式), never rounded to it. One note, typed and saved in the entry
// window, then reloaded and saved again, printed, put on the statement and
// into the statistics, and both exported.
#include "delivery/songhuodanlist.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "reports/chaxuntj.h"
#include "reports/duizhangdan.h"
#include "reports/tongjilist.h"
#include "tests/app/apptest.h"
#include "tests/common/pdftext.h"
#include "tests/common/xlsxread.h"
#include "tests/delivery/notefixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

using delivery::LineGrid;
using platform::MsgResult;

// Typed in the entry grid, price 16.50 each.
const QStringList kTyped = {"1.5", "2", "2.333", "12.75", "1234.5"};
const double kStored[] = {1.5, 2, 2.333, 12.75, 1234.5};
const double kTotal = 1253.083;

struct QuantityCase {
    const char *pattern;
    QStringList shown; // the lines' quantities
    const char *total;
};
void PrintTo(const QuantityCase &c, std::ostream *os) { *os << c.pattern; }

class Quantities : public NoteTest, public ::testing::WithParamInterface<QuantityCase> {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        setParam(QStringLiteral("数量格式"), QString::fromUtf8(GetParam().pattern));
        setParam(QStringLiteral("单价格式"), QStringLiteral("#0.00"));
        setParam(QStringLiteral("金额格式"), QStringLiteral("#0.00"));
    }
    void TearDown() override {
        platform::setFileDialogAnswerer({});
        NoteTest::TearDown();
    }
    std::vector<double> storedLines(const QString &n) {
        std::vector<double> out;
        for (const auto &r : db().query(QStringLiteral("select 数量 from T_开单_明细 where 送货单号 = ? order by 序号"), {n}).rows)
            out.push_back(r[0].toDouble());
        return out;
    }
    double storedTotal(const QString &n) {
        return db().scalar(QStringLiteral("select 数量 from T_开单_主信息 where 送货单号 = ?"), {n}).toDouble();
    }
    QStringList gridQuantities() {
        QStringList out;
        for (int r = 1; r <= int(kTyped.size()); ++r)
            out << note.MS1.text(r, LineGrid::ShuLiang);
        return out;
    }
    // Column `col` (0-based) of the data rows of an exported workbook, and
    // whether every one of them is a number.
    static QStringList exported(const QString &file, int col, int rows, bool *numbers) {
        const testenv::XlsxBook book = testenv::readXlsx(file);
        EXPECT_TRUE(book.error.isEmpty()) << book.error.toStdString();
        QStringList out;
        *numbers = true;
        for (int r = 1; r <= rows && r < book.rows.size(); ++r) {
            out << book.rows[r].value(col).text;
            *numbers = *numbers && book.rows[r].value(col).type == QStringLiteral("n");
        }
        return out;
    }
};

TEST_P(Quantities, AreShownAndExportedAsStored) {
    const QuantityCase &c = GetParam();
    const QString total = QString::fromUtf8(c.total);
    const std::vector<double> stored(std::begin(kStored), std::end(kStored));
    // The entry grid leaves thousands separators out: the number check refuses them.
    QStringList inGrid = c.shown;
    for (QString &s : inGrid)
        s.remove(QLatin1Char(','));

    // Typed and saved; the note comes back with its stored keys.
    note.Text1[1] = QStringLiteral("甲商店");
    for (int i = 0; i < int(kTyped.size()); ++i)
        typeLine(i + 1, QStringLiteral("品%1").arg(i + 1), kTyped[i], QStringLiteral("16.50"));
    const QString n = note.Text1[0];
    boxes->answer = MsgResult::No;
    note.Command1_Click(16);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    EXPECT_EQ(storedLines(n), stored);
    EXPECT_DOUBLE_EQ(storedTotal(n), kTotal);
    EXPECT_EQ(gridQuantities(), inGrid);
    EXPECT_EQ(note.Label[0], QStringLiteral("1253.083")); // the entry window's total: "#0.00" at least
    EXPECT_EQ(db().scalar(QStringLiteral("select 金额 from T_开单_明细 where 送货单号 = ? and 数量 = 1.5"), {n}).toString(),
              QStringLiteral("24.75"));

    // Every line edited and saved again: the shown quantities go back as they were stored.
    for (int r = 1; r <= int(kTyped.size()); ++r)
        type(r, LineGrid::BeiZhu, QStringLiteral("再存"));
    boxes->calls.clear();
    note.Command1_Click(16);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    EXPECT_EQ(column(QStringLiteral("select distinct 备注 from T_开单_明细 where 送货单号 = ?"), {n}), QStringList{"再存"});
    EXPECT_EQ(storedLines(n), stored);
    EXPECT_DOUBLE_EQ(storedTotal(n), kTotal);
    EXPECT_EQ(gridQuantities(), inGrid);

    // The note list: the note's stored total.
    {
        delivery::SongHuoDanList list;
        list.jiazai();
        EXPECT_EQ(list.Grid1->fieldText(1, QStringLiteral("数量")), QStringLiteral("1253.083"));
    }

    // The printed note: each quantity and their total.
    {
        platform::report::PdfPrinters printers;
        note.PushButton_Click(1);
        ASSERT_EQ(printers.jobs.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
        const QString layout = MainModule::templateFolder() + QStringLiteral("常用格式");
        const QStringList amounts = {"24.75", "33.00", "38.49", "210.38", "20369.25"};
        for (int i = 0; i < int(kTyped.size()); ++i)
            EXPECT_EQ(testenv::printedRow(printers.jobs[0].file, layout, QStringLiteral("品%1").arg(i + 1),
                                          {QStringLiteral("数量"), QStringLiteral("金额")}),
                      (QStringList{c.shown[i], amounts[i]}));
        EXPECT_EQ(testenv::printedRow(printers.jobs[0].file, layout, QStringLiteral("小写："),
                                      {QStringLiteral("数量"), QStringLiteral("金额")}),
                  (QStringList{total, "20675.87"}));
    }

    // The statement: its rows, its total, its print and its export.
    reports::DuiZhangDan statement;
    statement.setShiJian(QDate(2027, 3, 1), QDate(2027, 3, 31));
    statement.setWhere(QStringLiteral(" WHERE 1=1"), {});
    QStringList rows;
    for (int r = 1; r <= statement.Grid1->maxRows(); ++r)
        rows << statement.Grid1->text(8, r);
    EXPECT_EQ(rows, c.shown);
    EXPECT_EQ(statement.Label[0]->text(), total);
    ASSERT_TRUE(statement.DaYin());
    const QString pdf = home->path(QStringLiteral("对账单.pdf"));
    ASSERT_TRUE(statement.Report->exportPdf(pdf));
    const QString statementLayout = platform::programPath(QStringLiteral("report/对账单.grf"));
    for (int i = 0; i < int(kTyped.size()); ++i)
        EXPECT_EQ(testenv::printedRow(pdf, statementLayout, QStringLiteral("品%1").arg(i + 1), {QStringLiteral("数量")}),
                  QStringList{c.shown[i]});
    EXPECT_EQ(testenv::printedRow(pdf, statementLayout, QStringLiteral("合计："), {QStringLiteral("数量")}), QStringList{total});

    const QString statementFile = home->path(QStringLiteral("对账单.xlsx"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return statementFile; });
    boxes->calls.clear();
    statement.Command1_Click(2);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("操作成功！")});
    bool numbers = false;
    // Column H: the five lines, then the totals row.
    EXPECT_EQ(exported(statementFile, 7, 6, &numbers), kTyped + QStringList{"1253.083"});
    EXPECT_TRUE(numbers);

    // The note's subtotal line adds the quantities as shown.
    statement.Command[2]->click();
    ASSERT_EQ(statement.Grid1->formula(8, 6), QStringLiteral("SUM(H1:H5)"));
    EXPECT_EQ(statement.Grid1->text(8, 6), total);

    // The statistics by customer: 总数量 on screen and exported.
    apptest::ModalRecorder modal;
    const QString statsFile = home->path(QStringLiteral("统计.xlsx"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return statsFile; });
    QString shownTotal;
    modal.actions[reports::TongJiList::kName] = [&](QWidget *w) {
        auto *t = static_cast<reports::TongJiList *>(w);
        shownTotal = t->Grid1->fieldText(1, QStringLiteral("总数量"));
        t->Command1[2]->click();
    };
    reports::ChaXunTJ query;
    query.SSCommand2[1]->click();
    EXPECT_EQ(shownTotal, total);
    EXPECT_EQ(exported(statsFile, 2, 1, &numbers), QStringList{"1253.083"});
    EXPECT_TRUE(numbers);
}

// A quantity typed with more decimals than a quantity keeps is stored with
// four, as every place shows it: a reload and a resave change nothing more.
TEST_F(NoteTest, AQuantityIsStoredWithTheFourDecimalsItKeeps) {
    setParam(QStringLiteral("数量格式"), QStringLiteral("#0"));
    note.Text1[1] = QStringLiteral("甲商店");
    typeLine(1, QStringLiteral("品1"), QStringLiteral("2.33336"), QStringLiteral("3"));
    const QString n = note.Text1[0];
    boxes->answer = MsgResult::No;
    for (int save = 0; save < 2; ++save) {
        type(1, LineGrid::BeiZhu, QStringLiteral("第%1次").arg(save + 1));
        note.Command1_Click(16);
        EXPECT_EQ(column(QStringLiteral("select 数量 from T_开单_明细 where 送货单号 = ?"), {n}), QStringList{"2.3334"});
        EXPECT_EQ(note.MS1.text(1, LineGrid::ShuLiang), QStringLiteral("2.3334"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Quantities,
    ::testing::Values(QuantityCase{"#0", {"1.5", "2", "2.333", "12.75", "1234.5"}, "1253.083"},
                      QuantityCase{"#0.00", {"1.50", "2.00", "2.333", "12.75", "1234.50"}, "1253.083"},
                      QuantityCase{"#,##0.0", {"1.5", "2.0", "2.333", "12.75", "1,234.5"}, "1,253.083"}),
    [](const auto &info) { return std::to_string(info.index); });

} // namespace
