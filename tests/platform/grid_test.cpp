/*
 * Drives the grid widget through its public calls, real mouse events and painted pixels. Grid
 * calls take column then row, counted from 1, with 0 for headers and -1 for all, while Qt's model
 * and header views count from 0 and take row first; many checks cross between the two. Tests bind
 * a small record set or size an empty sheet, change it, then read back texts, colours, spans or
 * signals. Those that click, drag or paint wait for the window to be exposed first, since they
 * need a laid-out view.
 */
#include "platform/grid/grid.h"

#include <QApplication>
#include <QImage>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

using platform::CellType;
using platform::Grid;
using platform::Merge;
using platform::RecordSet;

namespace {

// The third column holds "1", NULL and an empty string, and the last name is a null string, so
// tests meet both ticked and empty values.
RecordSet templatesRows() {
    RecordSet rs;
    rs.columns = {QStringLiteral("序号"), QStringLiteral("模板名称"), QStringLiteral("设为默认")};
    rs.rows.push_back({1, QStringLiteral("圆通"), QStringLiteral("1")});
    rs.rows.push_back({2, QStringLiteral("中通"), QVariant()});
    rs.rows.push_back({3, QString(), QStringLiteral("")});
    return rs;
}

// Turns grid coordinates into a viewport point: column 4, row 2 becomes model index (1, 3). The
// view must be laid out for the point to hit the cell.
QPoint cellCentre(Grid &g, int col, int row) {
    return g.visualRect(g.model()->index(row - 1, col - 1)).center();
}

TEST(Grid, BindsRowsWithFieldNamesAsHeadersAndReadsCellsByColumnThenRow) {
    Grid g;
    g.setDataSource(templatesRows());
    EXPECT_EQ(g.dataRowCnt(), 3);
    EXPECT_EQ(g.dataColCnt(), 3);
    EXPECT_EQ(g.maxRows(), 3);
    EXPECT_EQ(g.maxCols(), 3);
    EXPECT_EQ(g.text(2, 0), QStringLiteral("模板名称"));
    // Column 0 is the row header and shows the row number.
    EXPECT_EQ(g.text(0, 2), QStringLiteral("2"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("1"));
    EXPECT_EQ(g.text(2, 2), QStringLiteral("中通"));
    EXPECT_EQ(g.text(3, 2), QString()); // NULL reads empty
    EXPECT_EQ(g.text(2, 4), QString());   // beyond the rows
    EXPECT_EQ(g.fieldText(2, QStringLiteral("模板名称")), QStringLiteral("中通"));
    EXPECT_EQ(g.fieldText(9, QStringLiteral("模板名称")), QString());

    // A written cell hides the bound value; a rebinding starts afresh.
    g.setText(2, 1, QStringLiteral("改"));
    EXPECT_EQ(g.text(2, 1), QStringLiteral("改"));
    g.setDataSource(templatesRows());
    EXPECT_EQ(g.text(2, 1), QStringLiteral("圆通"));

    // Clearing removes the columns as well as the rows, not just the texts.
    g.clearSheet();
    EXPECT_EQ(g.maxRows(), 0);
    EXPECT_EQ(g.maxCols(), 0);
    EXPECT_EQ(g.dataRowCnt(), 0);
}

TEST(Grid, ActiveRowFollowsSelectionAndAllRowsAndColumnsCanBeWritten) {
    Grid g;
    g.setRowSelectMode(true);
    g.setDataSource(templatesRows());
    // No row is active straight after binding.
    EXPECT_EQ(g.activeRow(), 0);
    g.setActiveCell(1, 3);
    EXPECT_EQ(g.activeRow(), 3);
    // Model index (0, 1) is column 2 of row 1; with row selection on, it must not be editable.
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsEditable);

    g.setText(3, -1, QStringLiteral("0"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(g.text(3, r), QStringLiteral("0")) << r;
    // Column -1 writes the whole of row 2 and leaves row 1 alone, as the last check shows.
    g.setText(-1, 2, QStringLiteral("x"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("x"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("1"));
}

TEST(Grid, HiddenColumnsWidthsAndAnAddedButtonColumn) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setColHidden(1, true);
    g.setColWidth(2, 20);
    // The record set has three columns, so the fourth exists only in the sheet and has no field
    // behind it.
    g.setMaxCols(4);
    g.setHeaderText(4, QStringLiteral("预览"));
    g.setCellType(4, CellType::Button, QStringLiteral("预览"));

    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_TRUE(g.colHidden(1));
    EXPECT_FALSE(g.colHidden(2));
    // 20 units of 120 twips are 2400 twips, which at 15 twips to the pixel give 160 pixels.
    // Section 1 is grid column 2.
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 160); // 20 units of 120 twips
    EXPECT_DOUBLE_EQ(g.colWidth(2), 20);
    EXPECT_EQ(g.text(4, 0), QStringLiteral("预览"));
    EXPECT_EQ(g.text(4, 1), QString());
    // The caption travels in a role of its own, so the cell text stays empty.
    EXPECT_EQ(g.model()->data(g.model()->index(0, 3), Qt::UserRole + 1).toString(), QStringLiteral("预览"));

    QSignalSpy buttons(&g, &Grid::buttonClicked);
    g.resize(600, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 4, 2));
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0][0].toInt(), 4);
    EXPECT_EQ(buttons[0][1].toInt(), 2);
    EXPECT_EQ(g.text(4, 2), QString()); // a button keeps no value

    // A user's width change is kept in the grid's units and reported.
    QSignalSpy widths(&g, &Grid::colWidthChanged);
    // Section 2 is grid column 3. 80 pixels are 1200 twips, or 10 units, and the signal must
    // report column 3.
    g.horizontalHeader()->resizeSection(2, 80);
    ASSERT_EQ(widths.size(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 3);
    EXPECT_DOUBLE_EQ(g.colWidth(3), 10);
}

// The click handler reads the cell text while it runs, so the recorded events show both the order
// of the signals and whether the value had already changed.
TEST(Grid, CheckBoxClickComesBeforeTheToggleAndTicksReadOne) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setCellType(3, CellType::CheckBox);
    QStringList events;
    QObject::connect(&g, &Grid::cellClicked, [&](int c, int r) {
        events << QStringLiteral("click %1,%2 %3").arg(c).arg(r).arg(g.text(c, r));
    });
    QObject::connect(&g, &Grid::buttonClicked, [&](int c, int r, int s) {
        events << QStringLiteral("toggle %1,%2 %3").arg(c).arg(r).arg(s);
    });
    g.resize(500, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 3, 2)); // NULL -> ticked
    EXPECT_EQ(g.text(3, 2), QStringLiteral("1"));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 3, 1)); // "1" -> unticked
    EXPECT_EQ(g.text(3, 1), QStringLiteral("0"));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 1)); // text cell: click only
    // The first click still sees the empty NULL and the toggle then reports 1; the second sees "1"
    // and the toggle reports 0. The text cell adds a click without a toggle.
    EXPECT_EQ(events, (QStringList{QStringLiteral("click 3,2 "), QStringLiteral("toggle 3,2 1"),
                                   QStringLiteral("click 3,1 1"), QStringLiteral("toggle 3,1 0"),
                                   QStringLiteral("click 2,1 圆通")}));
    EXPECT_EQ(g.activeRow(), 1);
}

// The click lands on column 2, row 3; unequal numbers would reveal swapped signal arguments.
TEST(Grid, DoubleClickReportsColumnAndRow) {
    Grid g;
    g.setDataSource(templatesRows());
    g.resize(500, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy dbl(&g, &Grid::cellDoubleClicked);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 3));
    ASSERT_EQ(dbl.size(), 1);
    EXPECT_EQ(dbl[0][0].toInt(), 2);
    EXPECT_EQ(dbl[0][1].toInt(), 3);
}

TEST(Grid, ColoursLayerCellOverRowOverColumnOverSheetOverAlternatingRows) {
    Grid g;
    g.setDataSource(templatesRows());
    const QColor white(255, 255, 255), grey(242, 242, 242), blue(0, 0, 255), black(0, 0, 0), red(255, 0, 0);
    // Odd rows take the first pair of background and text colour, even rows the second, so row 2
    // is grey.
    g.setOddEvenColors(white, black, grey, black);
    EXPECT_EQ(g.backColor(2, 1), white);
    EXPECT_EQ(g.backColor(2, 2), grey);

    g.setColor(-1, 2, blue, white);
    EXPECT_EQ(g.backColor(1, 2), blue);
    EXPECT_EQ(g.foreColor(3, 2), white);
    // Row 3 keeps its alternating white, since the colour was set on row 2 only.
    EXPECT_EQ(g.backColor(1, 3), white);
    // The cell colour beats the row colour for column 3 alone; column 2 of the same row stays
    // white on blue.
    g.setColor(3, 2, white, red);
    EXPECT_EQ(g.foreColor(3, 2), red);
    EXPECT_EQ(g.foreColor(2, 2), white);
    // The model must hand the delegate the same colour that backColor reports; index (1, 0) is
    // column 1 of row 2.
    EXPECT_EQ(g.model()->data(g.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), blue);

    // The whole sheet replaces every earlier colour, alternating rows included.
    g.setColor(-1, -1, white, black);
    EXPECT_EQ(g.backColor(1, 2), white);
    EXPECT_EQ(g.foreColor(3, 2), black);
}

TEST(Grid, RowRuleColoursRowsFromTheirTextWhenAskedBelowCellAndRowColours) {
    Grid g;
    g.setDataSource(templatesRows());
    const QColor blue(0, 0, 255), red(255, 0, 0), black(0, 0, 0), green(0, 128, 0);
    g.setColor(-1, -1, QColor(), black);
    g.setColor(1, -1, QColor(), green);
    // An invalid colour means the rule has no opinion, and the lookup goes on to the column and
    // sheet colours. The rule reads the text when asked, so it needs no notice of changed cells.
    g.setRowForeRule([&g, blue](int row) { return g.text(3, row) == QStringLiteral("1") ? blue : QColor(); });
    EXPECT_EQ(g.foreColor(1, 1), blue); // over the column colour
    EXPECT_EQ(g.foreColor(2, 1), blue);
    // Row 2 has NULL in column 3, so the rule passes: column 1 shows its green and column 2 the
    // black of the sheet.
    EXPECT_EQ(g.foreColor(1, 2), green);
    EXPECT_EQ(g.foreColor(2, 2), black);
    // A written text brings its colour along.
    g.setText(3, 2, QStringLiteral("1"));
    EXPECT_EQ(g.foreColor(2, 2), blue);
    EXPECT_EQ(g.model()->data(g.model()->index(1, 1), Qt::ForegroundRole).value<QColor>(), blue);
    // Row and cell colours set on a row win.
    g.setColor(-1, 1, QColor(), red);
    EXPECT_EQ(g.foreColor(2, 1), red);
    // The rule outlives a new binding; an empty one takes it away.
    g.setDataSource(templatesRows());
    // Blue instead of red shows that the row colour went with the old binding while the rule
    // stayed. Row 2 is black again because the written "1" is gone too.
    EXPECT_EQ(g.foreColor(2, 1), blue);
    EXPECT_EQ(g.foreColor(2, 2), black);
    g.setRowForeRule({});
    EXPECT_EQ(g.foreColor(2, 1), black);
}

TEST(Grid, ColumnMoveCarriesTheColumnAndCanBeRefused) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setColHidden(1, true);
    g.setUserColMove(true);
    g.setText(3, 2, QStringLiteral("1"));
    bool refuse = true;
    QList<QPair<int, int>> asked;
    // The handler answers through the cancel pointer before anything moves; asked keeps each
    // request as a pair of grid columns.
    QObject::connect(&g, &Grid::beforeColMove, [&](int col, int to, bool *cancel) {
        asked << qMakePair(col, to);
        *cancel = refuse;
    });

    EXPECT_FALSE(g.moveColumn(3, 1));
    EXPECT_EQ(g.text(3, 0), QStringLiteral("设为默认"));

    // A drag on the header is asked about too, and refused leaves the order.
    g.resize(500, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Visual positions 2 and 1 are grid columns 3 and 2, so the handler is asked about (3, 2).
    g.horizontalHeader()->moveSection(2, 1);
    QApplication::processEvents();
    EXPECT_EQ(g.text(2, 0), QStringLiteral("模板名称"));
    // A refused drag must also put the header section back, or header and cells would disagree.
    EXPECT_EQ(g.horizontalHeader()->visualIndex(2), 2);

    refuse = false;
    g.horizontalHeader()->moveSection(2, 0);
    QApplication::processEvents();
    // One question for each attempt: the direct call, the refused drag and the accepted drag.
    // Putting the refused section back must not ask again.
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 1}}));
    EXPECT_EQ(g.text(1, 0), QStringLiteral("设为默认"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("1")); // the written tick moved with it
    // The old column 2 has been pushed to 3, and the hidden first column to 2.
    EXPECT_EQ(g.text(3, 1), QStringLiteral("圆通"));
    EXPECT_TRUE(g.colHidden(2));                   // and so did the hidden 序号
    EXPECT_TRUE(g.isColumnHidden(1));
    // The move is carried out in the grid's own columns and the header returns to its natural
    // order, so visual and logical positions still match afterwards.
    EXPECT_EQ(g.horizontalHeader()->visualIndex(0), 0);
}

TEST(Grid, UnboundRowsAndColumnsHoldWrittenText) {
    Grid g;
    g.setMaxCols(3);
    g.setMaxRows(2);
    // A column without a field is headed by its letter.
    EXPECT_EQ(g.text(2, 0), QStringLiteral("B"));
    g.setText(3, 2, QStringLiteral("末"));
    EXPECT_EQ(g.text(3, 2), QStringLiteral("末"));
    // Shrinking to one row must discard the text in row 2, so growing again brings back an empty
    // row.
    g.setMaxRows(1);
    g.setMaxRows(2);
    EXPECT_EQ(g.text(3, 2), QString()); // removed rows do not come back
    g.setText(5, 1, QStringLiteral("x"));  // outside the sheet: ignored
    EXPECT_EQ(g.text(5, 1), QString());
}

TEST(Grid, PlacedTableCellsCountAsDataUpToTheLastNonEmptyCell) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(1);
    g.setText(1, 1, QStringLiteral("旧"));
    platform::sheet::Table t;
    t.addRow({QStringLiteral("a"), QString(), QStringLiteral("c")});
    t.addRow({QString(), QStringLiteral("e")});
    t.addRow({QString(), QString(), QString(), QString()});
    // The row keeps its place in the table and lands in sheet row 2, which is why row 1 still
    // holds its old text. The sheet grows to four columns, the width of the whole table, although
    // the placed row has only two cells.
    g.placeCells(t, 1, 1); // only the second row
    EXPECT_EQ(g.maxCols(), 4);
    EXPECT_EQ(g.maxRows(), 2);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("旧"));
    EXPECT_EQ(g.text(2, 2), QStringLiteral("e"));
    g.placeCells(t);
    EXPECT_EQ(g.maxRows(), 3);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("a"));
    EXPECT_EQ(g.text(3, 1), QStringLiteral("c"));
    // The empty fourth column and third row hold no data.
    EXPECT_EQ(g.dataColCnt(), 3);
    EXPECT_EQ(g.dataRowCnt(), 2);
    // The corner cell can be written like others and is emptied by clearSheet.
    g.setText(0, 0, QStringLiteral("第 0 列"));
    EXPECT_EQ(g.text(0, 0), QStringLiteral("第 0 列"));
    g.clearSheet();
    EXPECT_EQ(g.text(0, 0), QString());
    EXPECT_EQ(g.dataRowCnt(), 0);
}

TEST(Grid, RowHeightsInPoints) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setRowHeight(-1, 15);
    g.setRowHeight(0, 17);
    // 15 points at 96 dots per inch are 20 pixels. The 17 points of the header row come to 22.67
    // and round to 23.
    EXPECT_EQ(g.verticalHeader()->sectionSize(1), 20);
    EXPECT_EQ(g.horizontalHeader()->height(), 23);
}

// The file has a workbook's extension but holds plain comma-separated text, so the import must
// judge the content, return false and leave a log.
TEST(Grid, WorkbookImportReportsAFileThatIsNoWorkbook) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a.xls"));
    const QString log = QDir(dir.path()).filePath(QStringLiteral("log.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("姓名,电话\r\n");
    // Closing flushes the text to disk before the import opens the file.
    f.close();
    Grid g;
    EXPECT_FALSE(g.importExcel2003(file, log));
    EXPECT_TRUE(QFile::exists(log));
    // A failed import leaves the empty grid without rows.
    EXPECT_EQ(g.maxRows(), 0);
}

TEST(Grid, HundredThousandBoundRowsLoadAndScrollPaintingOnlyVisibleCells) {
    QTemporaryDir dir;
    platform::Database db;
    db.create(QDir(dir.path()).filePath(QStringLiteral("big.mdb")), QStringLiteral("k"));
    db.exec(QStringLiteral("create table t (序号 INTEGER, 模板名称 TEXT, 快递公司 TEXT, 备注 TEXT)"));
    // The recursive query produces the numbers 1 to 100000 inside the database, which spares a
    // hundred thousand single inserts. The last column is left NULL.
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 100000) "
                           "insert into t select i, '模板' || i, '公司' || (i % 7), null from n"));
    auto rs = std::make_shared<const RecordSet>(db.query(QStringLiteral("select * from t order by 序号")));
    ASSERT_EQ(rs->size(), 100000);

    Grid g;
    g.resize(640, 480);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    int ruleAsked = 0;
    // The comma operator counts the call before giving the colour: red for odd rows, none for even
    // ones.
    g.setRowForeRule([&](int row) { return ++ruleAsked, row % 2 ? QColor(Qt::red) : QColor(); });
    g.setDataSource(rs);
    g.setRowHeight(-1, 15);
    // repaint paints at once, so the top, bottom and middle of the sheet are each really drawn
    // before the counters are read.
    g.repaint();
    QApplication::processEvents();
    g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
    g.repaint();
    QApplication::processEvents();
    g.scrollTo(g.model()->index(50000, 0));
    g.repaint();
    QApplication::processEvents();

    EXPECT_EQ(g.maxRows(), 100000);
    EXPECT_EQ(g.text(2, 100000), QStringLiteral("模板100000"));
    // Three screens of some 25 rows and four columns, not 400,000 cells.
    EXPECT_GT(g.gridModel()->displayReads(), 0);
    // Three screens of 25 rows by 4 columns are about 300 cells. The limit leaves room for
    // repeated reads yet would catch a pass over the rows.
    EXPECT_LT(g.gridModel()->displayReads(), 3000);
    EXPECT_GT(ruleAsked, 0);
    EXPECT_LT(ruleAsked, 3000); // row colours too only for what is painted
    // The point lies near the lower edge of the viewport; a row past 49000 there shows that the
    // scroll to index 50000 took effect.
    QModelIndex last = g.indexAt(QPoint(5, g.viewport()->height() - 5));
    EXPECT_GT(last.row(), 49000);
}


// Statement-like rows: date, note number, customer.
RecordSet statementRows() {
    RecordSet rs;
    rs.columns = {QStringLiteral("日期"), QStringLiteral("单号"), QStringLiteral("客户")};
    const char *rows[5][3] = {{"d1", "n1", "甲"}, {"d1", "n1", "甲"}, {"d1", "n2", "甲"},
                              {"d2", "n2", "甲"}, {"d2", "n2", "乙"}};
    for (auto &r : rows)
        rs.rows.push_back({QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    return rs;
}

// The entry modes[i] belongs to column i + 1 and spans[i] to row i + 1; col is the column whose
// spans are compared.
struct MergeCase {
    const char *name;
    std::array<Merge, 3> modes;
    int col;
    std::vector<Grid::RowSpan> spans; // of rows 1 … 5
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes.
void PrintTo(const MergeCase &c, std::ostream *os) { *os << c.name; }

class GridMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(GridMerge, EqualNeighboursShowAsOneCell) {
    const MergeCase &c = GetParam();
    Grid g;
    g.setDataSource(statementRows());
    for (int col = 1; col <= 3; ++col)
        g.setColMerge(col, c.modes[size_t(col - 1)]);
    std::vector<Grid::RowSpan> got;
    for (int row = 1; row <= 5; ++row)
        got.push_back(g.mergedRows(c.col, row));
    EXPECT_EQ(got, c.spans);
    // Row 6 lies beyond the five records and must answer with a span of itself.
    EXPECT_EQ(g.mergedRows(c.col, 6), (Grid::RowSpan{6, 6}));
}

// Always joins equal neighbours in its own column: n2 spans rows 3 to 5 despite the new date at
// row 4. Restricted also needs the column on its left to be joined there, so n2 splits into 3 and
// 4 to 5, and nothing joins beside an unmerged column. In the chain, customers of rows 3 and 4 are
// equal but stay apart because the number column is split there. The first column has no left
// neighbour, so Restricted acts there like Always.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridMerge,
    ::testing::Values(
        MergeCase{"none", {Merge::None, Merge::None, Merge::None}, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        MergeCase{"always_first", {Merge::Always, Merge::None, Merge::None}, 1, {{1, 3}, {1, 3}, {1, 3}, {4, 5}, {4, 5}}},
        MergeCase{"always_crosses_left_boundary", {Merge::Always, Merge::Always, Merge::None}, 2,
                  {{1, 2}, {1, 2}, {3, 5}, {3, 5}, {3, 5}}},
        MergeCase{"restricted_stops_at_left_boundary", {Merge::Always, Merge::Restricted, Merge::None}, 2,
                  {{1, 2}, {1, 2}, {3, 3}, {4, 5}, {4, 5}}},
        MergeCase{"restricted_beside_unmerged_column", {Merge::None, Merge::Restricted, Merge::None}, 2,
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        MergeCase{"restricted_chain", {Merge::Always, Merge::Restricted, Merge::Restricted}, 3,
                  {{1, 2}, {1, 2}, {3, 3}, {4, 4}, {5, 5}}},
        MergeCase{"restricted_chain_over_unmerged_first", {Merge::None, Merge::Restricted, Merge::Restricted}, 3,
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        MergeCase{"always_last", {Merge::None, Merge::None, Merge::Always}, 3, {{1, 4}, {1, 4}, {1, 4}, {1, 4}, {5, 5}}},
        MergeCase{"restricted_first_column_merges_always", {Merge::Restricted, Merge::None, Merge::None}, 1,
                  {{1, 3}, {1, 3}, {1, 3}, {4, 5}, {4, 5}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Grid, MergedCellsFollowWrittenTextsAndMovedColumns) {
    Grid g;
    g.setDataSource(statementRows());
    g.setColMerge(1, Merge::Always);
    g.setColMerge(2, Merge::Restricted);
    EXPECT_EQ(g.mergedRows(1, 1), (Grid::RowSpan{1, 3}));
    // Row 2 now differs from row 1 in the date. The numbers are still equal, but the restricted
    // column splits with its left neighbour.
    g.setText(1, 2, QStringLiteral("d9"));
    EXPECT_EQ(g.mergedRows(1, 1), (Grid::RowSpan{1, 1}));
    EXPECT_EQ(g.mergedRows(2, 1), (Grid::RowSpan{1, 1}));
    // Restores the date through the model, as an editor would, so spans must follow this way of
    // writing too.
    g.model()->setData(g.model()->index(1, 0), QStringLiteral("d1"));
    EXPECT_EQ(g.mergedRows(2, 2), (Grid::RowSpan{1, 2}));

    // The mode moves with its column; column 2 now has the unmerged one on its left.
    ASSERT_TRUE(g.moveColumn(3, 1));
    EXPECT_EQ(g.colMerge(2), Merge::Always);
    EXPECT_EQ(g.colMerge(3), Merge::Restricted);
    // The customer column is now first, the dates are column 2 and the numbers column 3, each with
    // the spans it had before the move.
    EXPECT_EQ(g.mergedRows(2, 2), (Grid::RowSpan{1, 3}));
    EXPECT_EQ(g.mergedRows(3, 2), (Grid::RowSpan{1, 2}));
    g.setColMerge(-1, Merge::None);
    EXPECT_EQ(g.mergedRows(2, 2), (Grid::RowSpan{2, 2}));
}

// Whether a rectangle of the picture holds a pixel darker than mid grey.
bool hasInk(const QImage &img, const QRect &r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(Grid, MergedCellIsPaintedOnceWithoutLinesInside) {
    Grid g;
    g.setDataSource(statementRows());
    // A colour found nowhere else in the sheet lets single pixels tell a grid line from a cell's
    // inside.
    g.setGridLineColor(QColor(255, 0, 0));
    g.setColWidth(1, 8);
    g.setColWidth(2, 8);
    g.setColMerge(1, Merge::Always);
    g.resize(400, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const QImage img = g.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto cell = [&](int col, int row) { return g.visualRect(g.model()->index(row - 1, col - 1)); };
    auto lineBelow = [&](int col, int row) {
        const QRect r = cell(col, row);
        // With the grid shown, a cell's visual rectangle stops short of its line, so the line is
        // one pixel below the bottom.
        return img.pixelColor(r.center().x(), r.bottom() + 1);
    };
    const QColor red(255, 0, 0);
    EXPECT_EQ(lineBelow(2, 1), red);   // single cells keep their lines
    EXPECT_NE(lineBelow(1, 1), red);   // none inside the merged d1 cell
    EXPECT_NE(lineBelow(1, 2), red);
    EXPECT_EQ(lineBelow(1, 3), red);   // the merged cell ends at row 3
    // "d1" once, in the middle of its three rows; single cells show their own text.
    const QRect inner1 = cell(1, 1).adjusted(1, 1, -1, -1), inner2 = cell(1, 2).adjusted(1, 1, -1, -1);
    EXPECT_FALSE(hasInk(img, inner1));
    EXPECT_TRUE(hasInk(img, inner2));
    EXPECT_FALSE(hasInk(img, cell(1, 3).adjusted(1, 1, -1, -1)));
    EXPECT_TRUE(hasInk(img, cell(2, 1).adjusted(1, 1, -1, -1)));
}

} // namespace

namespace {

// Lists rows 1 to maxRows without the header; empty cells give empty entries, so the length also
// checks the row count.
QStringList columnTexts(const Grid &g, int col) {
    QStringList out;
    for (int r = 1; r <= g.maxRows(); ++r)
        out << g.text(col, r);
    return out;
}

} // namespace

TEST(Grid, InsertedAndDeletedRowsMoveTheCellsBelowWithTheirColours) {
    Grid g;
    g.setMaxCols(2);
    g.setMaxRows(4);
    for (int r = 1; r <= 4; ++r)
        g.setText(1, r, QStringLiteral("r%1").arg(r));
    g.setHeaderText(1, QStringLiteral("头"));
    g.setColor(1, 3, Qt::yellow, Qt::black);

    // Two empty rows go in before row 2, so r2 moves to row 4 and the yellow r3 to row 5. The new
    // row 3 must not inherit the yellow that was set there.
    g.insertRows(2, 2);
    EXPECT_EQ(columnTexts(g, 1), (QStringList{"r1", "", "", "r2", "r3", "r4"}));
    EXPECT_EQ(g.backColor(1, 5), QColor(Qt::yellow));
    EXPECT_FALSE(g.backColor(1, 3).isValid());

    // Removes r1 and both empty rows; the yellow cell moves up from row 5 to row 2, and the header
    // text stays.
    g.deleteRows(1, 3);
    EXPECT_EQ(columnTexts(g, 1), (QStringList{"r2", "r3", "r4"}));
    EXPECT_EQ(g.backColor(1, 2), QColor(Qt::yellow));
    EXPECT_EQ(g.text(1, 0), QStringLiteral("头"));

    // Appending at the end, and rows outside the sheet left alone.
    g.insertRows(4);
    g.deleteRows(9);
    g.deleteRows(0);
    EXPECT_EQ(columnTexts(g, 1), (QStringList{"r2", "r3", "r4", ""}));
    // The count runs past the end and is cut to the two rows that are there, 3 and 4.
    g.deleteRows(3, 10);
    EXPECT_EQ(columnTexts(g, 1), (QStringList{"r2", "r3"}));
}
