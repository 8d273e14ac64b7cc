#include "platform/grid/grid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::CellType;
using platform::Grid;
using platform::RecordSet;

namespace {

RecordSet templatesRows() {
    RecordSet rs;
    rs.columns = {QStringLiteral("序号"), QStringLiteral("模板名称"), QStringLiteral("设为默认")};
    rs.rows.push_back({1, QStringLiteral("圆通"), QStringLiteral("1")});
    rs.rows.push_back({2, QStringLiteral("中通"), QVariant()});
    rs.rows.push_back({3, QString(), QStringLiteral("")});
    return rs;
}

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

    g.clearSheet();
    EXPECT_EQ(g.maxRows(), 0);
    EXPECT_EQ(g.maxCols(), 0);
    EXPECT_EQ(g.dataRowCnt(), 0);
}

TEST(Grid, ActiveRowFollowsSelectionAndAllRowsAndColumnsCanBeWritten) {
    Grid g;
    g.setRowSelectMode(true);
    g.setDataSource(templatesRows());
    EXPECT_EQ(g.activeRow(), 0);
    g.setActiveCell(1, 3);
    EXPECT_EQ(g.activeRow(), 3);
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 1)) & Qt::ItemIsEditable);

    g.setText(3, -1, QStringLiteral("0"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(g.text(3, r), QStringLiteral("0")) << r;
    g.setText(-1, 2, QStringLiteral("x"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("x"));
    EXPECT_EQ(g.text(1, 1), QStringLiteral("1"));
}

TEST(Grid, HiddenColumnsWidthsAndAnAddedButtonColumn) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setColHidden(1, true);
    g.setColWidth(2, 20);
    g.setMaxCols(4);
    g.setHeaderText(4, QStringLiteral("预览"));
    g.setCellType(4, CellType::Button, QStringLiteral("预览"));

    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_TRUE(g.colHidden(1));
    EXPECT_FALSE(g.colHidden(2));
    EXPECT_EQ(g.horizontalHeader()->sectionSize(1), 160); // 20 units of 120 twips
    EXPECT_DOUBLE_EQ(g.colWidth(2), 20);
    EXPECT_EQ(g.text(4, 0), QStringLiteral("预览"));
    EXPECT_EQ(g.text(4, 1), QString());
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
    g.horizontalHeader()->resizeSection(2, 80);
    ASSERT_EQ(widths.size(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 3);
    EXPECT_DOUBLE_EQ(g.colWidth(3), 10);
}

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
    EXPECT_EQ(events, (QStringList{QStringLiteral("click 3,2 "), QStringLiteral("toggle 3,2 1"),
                                   QStringLiteral("click 3,1 1"), QStringLiteral("toggle 3,1 0"),
                                   QStringLiteral("click 2,1 圆通")}));
    EXPECT_EQ(g.activeRow(), 1);
}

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
    g.setOddEvenColors(white, black, grey, black);
    EXPECT_EQ(g.backColor(2, 1), white);
    EXPECT_EQ(g.backColor(2, 2), grey);

    g.setColor(-1, 2, blue, white);
    EXPECT_EQ(g.backColor(1, 2), blue);
    EXPECT_EQ(g.foreColor(3, 2), white);
    EXPECT_EQ(g.backColor(1, 3), white);
    g.setColor(3, 2, white, red);
    EXPECT_EQ(g.foreColor(3, 2), red);
    EXPECT_EQ(g.foreColor(2, 2), white);
    EXPECT_EQ(g.model()->data(g.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), blue);

    // The whole sheet replaces every earlier colour, alternating rows included.
    g.setColor(-1, -1, white, black);
    EXPECT_EQ(g.backColor(1, 2), white);
    EXPECT_EQ(g.foreColor(3, 2), black);
}

TEST(Grid, ColumnMoveCarriesTheColumnAndCanBeRefused) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setColHidden(1, true);
    g.setUserColMove(true);
    g.setText(3, 2, QStringLiteral("1"));
    bool refuse = true;
    QList<QPair<int, int>> asked;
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
    g.horizontalHeader()->moveSection(2, 1);
    QApplication::processEvents();
    EXPECT_EQ(g.text(2, 0), QStringLiteral("模板名称"));
    EXPECT_EQ(g.horizontalHeader()->visualIndex(2), 2);

    refuse = false;
    g.horizontalHeader()->moveSection(2, 0);
    QApplication::processEvents();
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 1}}));
    EXPECT_EQ(g.text(1, 0), QStringLiteral("设为默认"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("1")); // the written tick moved with it
    EXPECT_EQ(g.text(3, 1), QStringLiteral("圆通"));
    EXPECT_TRUE(g.colHidden(2));                   // and so did the hidden 序号
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_EQ(g.horizontalHeader()->visualIndex(0), 0);
}

TEST(Grid, UnboundRowsAndColumnsHoldWrittenText) {
    Grid g;
    g.setMaxCols(3);
    g.setMaxRows(2);
    EXPECT_EQ(g.text(2, 0), QStringLiteral("B"));
    g.setText(3, 2, QStringLiteral("末"));
    EXPECT_EQ(g.text(3, 2), QStringLiteral("末"));
    g.setMaxRows(1);
    g.setMaxRows(2);
    EXPECT_EQ(g.text(3, 2), QString()); // removed rows do not come back
    g.setText(5, 1, QStringLiteral("x"));  // outside the sheet: ignored
    EXPECT_EQ(g.text(5, 1), QString());
}

TEST(Grid, RowHeightsInPoints) {
    Grid g;
    g.setDataSource(templatesRows());
    g.setRowHeight(-1, 15);
    g.setRowHeight(0, 17);
    EXPECT_EQ(g.verticalHeader()->sectionSize(1), 20);
    EXPECT_EQ(g.horizontalHeader()->height(), 23);
}

TEST(Grid, WorkbookImportReportsAFileThatIsNoWorkbook) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a.xls"));
    const QString log = QDir(dir.path()).filePath(QStringLiteral("log.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("姓名,电话\r\n");
    f.close();
    Grid g;
    EXPECT_FALSE(g.importExcel2003(file, log));
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_EQ(g.maxRows(), 0);
}

TEST(Grid, HundredThousandBoundRowsLoadAndScrollPaintingOnlyVisibleCells) {
    QTemporaryDir dir;
    platform::Database db;
    db.create(QDir(dir.path()).filePath(QStringLiteral("big.mdb")), QStringLiteral("k"));
    db.exec(QStringLiteral("create table t (序号 INTEGER, 模板名称 TEXT, 快递公司 TEXT, 备注 TEXT)"));
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 100000) "
                           "insert into t select i, '模板' || i, '公司' || (i % 7), null from n"));
    auto rs = std::make_shared<const RecordSet>(db.query(QStringLiteral("select * from t order by 序号")));
    ASSERT_EQ(rs->size(), 100000);

    Grid g;
    g.resize(640, 480);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QElapsedTimer t;
    t.start();
    g.setDataSource(rs);
    g.setRowHeight(-1, 15);
    g.repaint();
    QApplication::processEvents();
    g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
    g.repaint();
    QApplication::processEvents();
    g.scrollTo(g.model()->index(50000, 0));
    g.repaint();
    QApplication::processEvents();
    const qint64 ms = t.elapsed();

    EXPECT_EQ(g.maxRows(), 100000);
    EXPECT_EQ(g.text(2, 100000), QStringLiteral("模板100000"));
    // Three screens of some 25 rows and four columns, not 400,000 cells.
    EXPECT_GT(g.gridModel()->displayReads(), 0);
    EXPECT_LT(g.gridModel()->displayReads(), 3000);
    EXPECT_LT(ms, 5000);
    QModelIndex last = g.indexAt(QPoint(5, g.viewport()->height() - 5));
    EXPECT_GT(last.row(), 49000);
}

} // namespace
