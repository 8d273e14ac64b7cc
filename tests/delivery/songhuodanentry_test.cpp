// The product-entry window 送货单: its grid, rows added by Down, Enter and the
// add button, the row delete, the amount and the unit drop-down.
#include "app/mainform.h"
#include "app/registry.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanentry.h"
#include "platform/grid/grid.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class EntryTest : public HomeTest {
protected:
    static QStringList column(const SongHuoDan &w, int col) {
        QStringList out;
        for (int r = 1; r <= w.fpSpread1->maxRows(); ++r)
            out << w.fpSpread1->text(col, r);
        return out;
    }
};

TEST_F(EntryTest, SetUpGivesNineColumnsFiveRowsAndTheUnitsDropDown) {
    MainModule::db().exec(QStringLiteral("delete from DT_基础资料 where 类别 = '计量单位'"));
    MainModule::db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values (' 箱 ', '计量单位'), ('红', '颜色'), "
                                         "('个', '计量单位')"));
    SongHuoDan w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("送货单"));
    EXPECT_EQ(w.fpSpread1->maxCols(), 9);
    EXPECT_EQ(w.fpSpread1->maxRows(), 5);
    QStringList headers;
    for (int c = 1; c <= 9; ++c)
        headers << w.fpSpread1->text(c, 0);
    EXPECT_EQ(headers, (QStringList{"产品编号", "拼音码", "产品名称", "规格", "单位", "数量", "单价", "金额", "备注"}));
    EXPECT_EQ(w.fpSpread1->cellType(5), platform::CellType::ComboBox);
    EXPECT_EQ(w.fpSpread1->comboItems(5), (QStringList{"箱", "个"}));
    EXPECT_TRUE(w.fpSpread1->comboItems(4).isEmpty());

    // The drop-down cell edits through a box offering the units.
    w.show();
    w.fpSpread1->setActiveCell(5, 1);
    w.fpSpread1->edit(w.fpSpread1->currentIndex());
    auto *box = w.fpSpread1->viewport()->findChild<QComboBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 2);
    box->setEditText(QStringLiteral("个"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w.fpSpread1->text(5, 1), QStringLiteral("个"));
}

TEST_F(EntryTest, AmountFollowsQuantityTimesPrice) {
    SongHuoDan w;
    auto *model = w.fpSpread1->gridModel();
    model->setData(model->index(1, 5), QStringLiteral("2"), Qt::EditRole);
    model->setData(model->index(1, 6), QStringLiteral("3.5"), Qt::EditRole);
    EXPECT_EQ(w.fpSpread1->text(8, 2), QStringLiteral("7"));
    model->setData(model->index(1, 5), QStringLiteral("abc"), Qt::EditRole);
    EXPECT_EQ(w.fpSpread1->text(8, 2), QStringLiteral("0"));
    EXPECT_EQ(w.fpSpread1->text(8, 1), QString());
}

TEST_F(EntryTest, DownAndEnterAddRowsAtTheEnd) {
    SongHuoDan w;
    w.show();
    w.fpSpread1->setFocus();
    w.fpSpread1->setActiveCell(2, 4);
    QTest::keyClick(w.fpSpread1, Qt::Key_Down);
    EXPECT_EQ(w.fpSpread1->maxRows(), 5);
    QTest::keyClick(w.fpSpread1, Qt::Key_Down);
    EXPECT_EQ(w.fpSpread1->maxRows(), 6);
    EXPECT_EQ(w.fpSpread1->activeRow(), 6);

    struct Step {
        int col, row;      // where Enter is pressed
        int toCol, toRow;  // where the cursor goes
        int rows;          // rows afterwards
    };
    for (const Step &s : {Step{3, 2, 4, 2, 6}, Step{9, 2, 1, 3, 6}, Step{9, 6, 1, 7, 7}}) {
        w.fpSpread1->setActiveCell(s.col, s.row);
        QTest::keyClick(w.fpSpread1, Qt::Key_Return);
        EXPECT_EQ(w.fpSpread1->activeCol(), s.toCol) << s.col << "," << s.row;
        EXPECT_EQ(w.fpSpread1->activeRow(), s.toRow) << s.col << "," << s.row;
        EXPECT_EQ(w.fpSpread1->maxRows(), s.rows) << s.col << "," << s.row;
    }
}

TEST_F(EntryTest, DeleteRemovesTheCursorRowAndAddAppends) {
    SongHuoDan w;
    for (int r = 1; r <= 5; ++r)
        w.fpSpread1->setText(1, r, QStringLiteral("P%1").arg(r));
    w.fpSpread1->setActiveCell(3, 2);
    w.Command2[1]->click();
    EXPECT_EQ(column(w, 1), (QStringList{"P1", "P3", "P4", "P5"}));
    w.Command2[0]->click();
    EXPECT_EQ(column(w, 1), (QStringList{"P1", "P3", "P4", "P5", ""}));
}

TEST_F(EntryTest, Text2FollowsClicksAndScrolling) {
    SongHuoDan w;
    w.show();
    w.fpSpread1->userClick(4, 3);
    const QRect cell = w.fpSpread1->visualRect(w.fpSpread1->gridModel()->index(2, 3));
    EXPECT_EQ(w.Text2->size(), cell.size());
    EXPECT_NEAR(w.Text2->x(), cell.x(), 3);
    EXPECT_NEAR(w.Text2->y(), cell.y(), 3);

    w.fpSpread1->setMaxRows(200);
    QCoreApplication::processEvents();
    w.fpSpread1->scrollTo(w.fpSpread1->gridModel()->index(150, 0), QAbstractItemView::PositionAtTop);
    ASSERT_GT(w.fpSpread1->rowAt(0), 2);
    EXPECT_FALSE(w.Text2->isVisible());
    w.fpSpread1->scrollToTop();
    EXPECT_TRUE(w.Text2->isVisible());
    EXPECT_EQ(w.Text2->size(), w.fpSpread1->visualRect(w.fpSpread1->gridModel()->index(1, 2)).size());
}

TEST_F(EntryTest, TheEditionMenuOpensIt) {
    app::registerWindows();
    std::unique_ptr<QWidget> w(core::windows::create(SongHuoDan::kName));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("送货单"));
}

} // namespace
