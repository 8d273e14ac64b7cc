// The product-entry window 送货单: its grid, rows added by Down, Enter and the
// add button, the row delete, the amount and the unit drop-down.
#include "app/mainform.h"
#include "app/registry.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanentry.h"
#include "platform/grid/grid.h"
#include "sales/chanpin.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// These tests drive the entry grid with simulated edits, keys and clicks, then read the cells back
// as text. Grid calls take column then row, counted from 1 with row 0 as the header, while
// gridModel() indexes take row then column, counted from 0. PickTest builds on the same helpers
// and adds a scripted answer to the product list that a double-click opens.
class EntryTest : public HomeTest {
protected:
    static QStringList column(const SongHuoDan &w, int col) {
        QStringList out;
        for (int r = 1; r <= w.fpSpread1->maxRows(); ++r)
            out << w.fpSpread1->text(col, r);
        return out;
    }
    static QStringList row(const SongHuoDan &w, int r) {
        QStringList out;
        for (int c = 1; c <= 9; ++c)
            out << w.fpSpread1->text(c, r);
        return out;
    }
    // Deleting first leaves one row per parameter name, so a test can set the same name again and
    // again, as the pricing test does for each rule.
    static void setParam(const QString &name, const QString &value) {
        MainModule::db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
        MainModule::db().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"), {name, value});
    }
};

// The registered product list, answered by a double-click on the product
// named `pick` (none: closed without a pick).
class PickTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        app::registerWindows();
        setParam(QStringLiteral("单价格式"), QStringLiteral("#0.00"));
        // 螺丝 is marked 无效, yet the tests below pick it and expect its data in the row, so the list
        // has to offer such products too.
        MainModule::db().exec(
            QStringLiteral("insert into DT_产品档案 (产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 状态) "
                           "values ('P0', 'dp', '垫片', '', '个', 3, 1, '五金', '有效'), "
                           "('P1', 'ls', '螺丝', 'M6', '盒', 5, 2, '五金', '无效')"));
        // A price for a real customer: the window has none, so it never applies.
        MainModule::db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '4')"));
        // The handler reads pick when the list opens, not when it is installed, so a test can
        // change the product between two double-clicks. An empty pick matches neither product name
        // and the list closes without a choice.
        modal.actions[ChanPin::kName] = [this](QWidget *w) {
            auto *list = static_cast<ChanPin *>(w);
            captions << list->windowTitle();
            for (int r = 1; r <= list->Grid1->maxRows(); ++r)
                if (list->Grid1->fieldText(r, QStringLiteral("产品名称")) == pick)
                    list->Grid1->userDoubleClick(2, r);
        };
    }
    apptest::ModalRecorder modal;
    QString pick;
    QStringList captions;
};

TEST_F(EntryTest, SetUpGivesNineColumnsFiveRowsAndTheUnitsDropDown) {
    // Units already stored would also show up in the drop-down, so they are removed to make its
    // content exact.
    MainModule::db().exec(QStringLiteral("delete from DT_基础资料 where 类别 = '计量单位'"));
    // The padded name must come out trimmed, the 颜色 entry must stay out, and the units keep the
    // order in which they were inserted.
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
    // Return closes the drop-down editor and commits its text, which the next check reads from the
    // cell itself.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w.fpSpread1->text(5, 1), QStringLiteral("个"));
}

TEST_F(EntryTest, AmountFollowsQuantityTimesPrice) {
    SongHuoDan w;
    auto *model = w.fpSpread1->gridModel();
    // Index (1, 5) is row 2, column 6, the quantity. With 3.5 in the price column the amount
    // becomes 2 × 3.5 = 7, and a quantity that is not a number counts as 0.
    model->setData(model->index(1, 5), QStringLiteral("2"), Qt::EditRole);
    model->setData(model->index(1, 6), QStringLiteral("3.5"), Qt::EditRole);
    EXPECT_EQ(w.fpSpread1->text(8, 2), QStringLiteral("7"));
    model->setData(model->index(1, 5), QStringLiteral("abc"), Qt::EditRole);
    EXPECT_EQ(w.fpSpread1->text(8, 2), QStringLiteral("0"));
    // Row 1 was never edited, so its amount stays empty instead of turning into 0.
    EXPECT_EQ(w.fpSpread1->text(8, 1), QString());
}

TEST_F(EntryTest, DownAndEnterAddRowsAtTheEnd) {
    SongHuoDan w;
    w.show();
    w.fpSpread1->setFocus();
    // Starting in row 4 of 5 separates the two cases: the first Down only moves to row 5, and the
    // second, pressed on the last row, adds row 6.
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
    // The steps share one window and start from the six rows left by the Down keys. Enter moves
    // one column right, wraps from column 9 to column 1 of the next row, and appends a row only
    // when pressed in the last cell, here (9, 6).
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
    // Only the row of the active cell matters for the delete: the cursor is in column 3, and the
    // whole of row 2 goes.
    w.fpSpread1->setActiveCell(3, 2);
    w.Command2[1]->click();
    EXPECT_EQ(column(w, 1), (QStringList{"P1", "P3", "P4", "P5"}));
    w.Command2[0]->click();
    EXPECT_EQ(column(w, 1), (QStringList{"P1", "P3", "P4", "P5", ""}));
}

// Nothing rides over the grid: a clicked cell stays uncovered, and a click
// or a scroll shows no box with a design text.
TEST_F(EntryTest, NoBoxCoversTheGrid) {
    SongHuoDan w;
    w.show();
    w.fpSpread1->userClick(4, 3);
    // With 200 rows the grid has to scroll to reach row 151, so the check also covers boxes that a
    // scroll might bring up.
    w.fpSpread1->setMaxRows(200);
    QCoreApplication::processEvents();
    w.fpSpread1->scrollTo(w.fpSpread1->gridModel()->index(150, 0), QAbstractItemView::PositionAtTop);
    w.fpSpread1->scrollToTop();
    QStringList shown;
    for (auto *box : w.findChildren<QLineEdit *>())
        if (box->isVisible() && w.fpSpread1->isAncestorOf(box))
            shown << box->objectName() + QLatin1Char('=') + box->text();
    EXPECT_EQ(shown, QStringList());
    const QRect cell = w.fpSpread1->visualRect(w.fpSpread1->gridModel()->index(2, 3));
    // childAt gives null when no child widget lies over the point, and index (2, 3) is the cell
    // clicked above as column 4, row 3.
    EXPECT_EQ(w.fpSpread1->viewport()->childAt(cell.center()), nullptr);
}

TEST_F(PickTest, APickFillsTheRowAndItsAmountPricedByTheRuleWithoutACustomer) {
    struct Case {
        const char *rule;
        QStringList row; // row 2 after the pick
    };
    // Only rule 1 and an empty rule take the product's own price, giving 3 × 5 = 15. The other
    // rules find no price without a customer and leave 0.00, so the amount is 0.
    const Case cases[] = {
        {"2", {"P1", "ls", "螺丝", "M6", "盒", "3", "0.00", "0", "留着"}},
        {"3", {"P1", "ls", "螺丝", "M6", "盒", "3", "0.00", "0", "留着"}},
        {"1", {"P1", "ls", "螺丝", "M6", "盒", "3", "5.00", "15", "留着"}},
        {"0", {"P1", "ls", "螺丝", "M6", "盒", "3", "0.00", "0", "留着"}},
        {"", {"P1", "ls", "螺丝", "M6", "盒", "3", "5.00", "15", "留着"}},
    };
    for (const Case &c : cases) {
        setParam(QStringLiteral("产品单价"), QString::fromUtf8(c.rule));
        // A new window for each rule, built after the parameter is stored, keeps rows and settings
        // of the previous case out of this one.
        SongHuoDan w;
        // Another product stood in the row; quantity and remark stay.
        const QStringList before{"P9", "qt", "其他", "大", "箱", "3", "9", "27", "留着"};
        for (int col = 1; col <= 9; ++col)
            w.fpSpread1->setText(col, 2, before[col - 1]);
        pick = QStringLiteral("螺丝");
        w.fpSpread1->userDoubleClick(4, 2);
        EXPECT_EQ(row(w, 2), c.row) << c.rule;
        // QStringList(9) is nine empty strings: the pick may write only to the row that was
        // double-clicked.
        EXPECT_EQ(row(w, 1), QStringList(9)) << c.rule;
    }
    EXPECT_EQ(captions.value(0), ChanPin::kPickCaption);
}

TEST_F(PickTest, ADoubleClickedCellTakesThePickAndClosingUnpickedChangesNothing) {
    setParam(QStringLiteral("产品单价"), QStringLiteral("2"));
    SongHuoDan w;
    w.show();
    // The editor's isVisible() check below holds only once the window itself is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.fpSpread1->setText(6, 3, QStringLiteral("4"));
    // The double-click opens the cell's editor first; what the pick wrote
    // must survive the editor closing.
    pick = QStringLiteral("垫片");
    w.fpSpread1->setActiveCell(3, 3);
    w.fpSpread1->edit(w.fpSpread1->currentIndex());
    QLineEdit *editor = nullptr;
    for (auto *e : w.fpSpread1->viewport()->findChildren<QLineEdit *>())
        editor = e;
    ASSERT_TRUE(editor && editor->isVisible());
    w.fpSpread1->userDoubleClick(3, 3);
    // The open editor must take the new name as well, because on closing it writes its own text
    // back to the cell and would otherwise wipe the pick.
    EXPECT_EQ(editor->text(), QStringLiteral("垫片"));
    // Moving to another cell closes the editor, and the event loop then runs whatever that left
    // pending before the row is compared.
    w.fpSpread1->setActiveCell(1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(row(w, 3), (QStringList{"P0", "dp", "垫片", "", "个", "4", "0.00", "0", ""}));

    pick.clear();
    w.fpSpread1->userDoubleClick(1, 3);
    w.fpSpread1->userDoubleClick(1, 5);
    EXPECT_EQ(row(w, 3), (QStringList{"P0", "dp", "垫片", "", "个", "4", "0.00", "0", ""}));
    EXPECT_EQ(row(w, 5), QStringList(9));
    // Three openings prove that the list did appear for both unpicked double-clicks, so the
    // unchanged rows are not due to a click that did nothing.
    EXPECT_EQ(modal.names(), (QStringList{"ChanPin", "ChanPin", "ChanPin"}));
}

// Built and registered, though no menu opens it (it stores nothing).
TEST_F(EntryTest, IsBuiltAndRegistered) {
    app::registerWindows();
    // The factory is looked up by name, so registerWindows has to run first; the unique_ptr then
    // owns the widget.
    std::unique_ptr<QWidget> w(core::windows::create(SongHuoDan::kName));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("送货单"));
}

} // namespace
