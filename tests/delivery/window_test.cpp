/*
 * Drives the delivery-note entry window through its widgets and handlers and checks what it
 * displays, which message boxes it raises and what it stores. A fixture fixes the operator and the
 * clock; a test then seeds settings, products and customers, opens the window and types into its
 * cell editor. Typed text goes on to the grid cell, the line's amount, the totals and the buffer
 * table T_开单_明细_temp, and a save writes T_开单_主信息 and T_开单_明细. Message boxes take their reply from
 * boxes->answer and are recorded in boxes->calls, while modal windows are handled by callbacks
 * registered under their names. Settings have to be stored before the step that reads them, so
 * seeding usually comes before open().
 */
#include "core/dates.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "app/registry.h"
#include "delivery/songhuodan2.h"
#include "platform/grid/grid.h"
#include "reports/chaxuntj.h"
#include "reports/tongjilist.h"
#include "sales/cankaojiage.h"
#include "sales/chanpin.h"
#include "sales/danjiashezhi.h"
#include "sales/kehu.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

using delivery::LineGrid;
using delivery::SongHuoDan2;
using platform::MsgResult;

namespace {

platform::Database &db() { return MainModule::db(); }

// The window is not created in SetUp, because many tests must store settings or rows first; a test
// calls open() when its data is ready. The window under test is w, and the reply set in
// boxes->answer stays in force until a test changes it.
class EntryWindow : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        app::registerWindows();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        // The sign-off test expects exactly this name in Text1[10] once a note has been signed.
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
        // The expectations in the tests are written for this date: the date box shows 2027-03-05
        // and the proposed numbers start with 202703-. Moving the clock means changing those texts
        // too.
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 3, 5), QTime(9, 30, 0)));
    }
    void TearDown() override {
        // The window goes first, while the clock and the base fixture's environment still exist
        // for whatever its destruction touches. The input answerer is set through a free function
        // and not held by this object, so it is emptied here; otherwise a later test would get
        // this test's answer.
        w.reset();
        platform::setInputAnswerer({});
        clock.reset();
        HomeTest::TearDown();
    }
    // Called again in one test, this builds the new window before the assignment destroys the old
    // one, so both exist for a moment; tests that must not have that call w.reset() first.
    // Messages raised during construction are dropped, so a test sees just what its own steps
    // cause.
    void open() {
        w = std::make_unique<SongHuoDan2>();
        boxes->calls.clear();
    }
    // Deleting before inserting leaves a single row for the name whatever was stored before, so a
    // loop can call this repeatedly with new values.
    static void setParam(const QString &name, const QString &value) {
        db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = ?"), {name});
        db().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values (?, ?)"), {name, value});
    }
    // The update goes by field name alone, so it changes each row of DT_表字段 with that name. A name
    // that matches no row changes nothing and gives no error here.
    static void showField(const char *field, const char *width) {
        db().exec(QStringLiteral("update DT_表字段 set 显示 = '1', 列宽 = ? where 字段名 = ?"),
                  {QString::fromUtf8(width), QString::fromUtf8(field)});
    }
    // Types into a cell as a user does: enters it, then the editor's text.
    void type(int row, int col, const QString &text) {
        // Entering also leaves the previous cell, so the checks on that cell or line run here,
        // before the new text is set. If the move is refused, the editor stays where it was and
        // the text below lands in that cell, not in the one asked for.
        w->enterCell(row, col);
        w->Text3->setText(text);
    }
    // The grid takes the column first and the row second; this helper turns the order round to
    // match type() and enterCell().
    QString cell(int row, int col) const { return w->MS1->text(col, row); }
    QStringList buffered() const {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 产品名称, 数量, 金额 from T_开单_明细_temp "
                                                       "where 送货单号 = ? order by 序号 desc"),
                                        {w->Text1[0]->text()})
                                 .rows)
            out << QStringLiteral("%1/%2/%3").arg(r[0].toString()).arg(r[1].toDouble()).arg(r[2].toDouble());
        return out;
    }
    // A stored note with one line.
    static void storeNote(const QString &number, const QString &state = QStringLiteral("未打印"),
                          const QString &customerNumber = {}) {
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态, 客户编号) values (?, '甲', ?, ?)"),
                  {number, state, customerNumber});
        // The figures agree with each other, 2 × 3 = 6, but the line has no product code and no
        // unit. That is enough to load a note and step to it; the test that saves a loaded note
        // uses storeCompleteNote instead.
        db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values (?, '螺丝', 2, 3, 6)"),
                  {number});
    }

    // Declared before w, so that member destruction, which runs in reverse order, also takes the
    // window down before the clock.
    std::unique_ptr<core::dates::FixedClock> clock;
    std::unique_ptr<SongHuoDan2> w;
};

// Row 1 gets a quantity and a price but no name. The attempt to go to row 2 has to be refused with
// a message, and the cursor has to land in the missing name, not in the price cell it came from.
TEST_F(EntryWindow, LeavingAnIncompleteLineGoesBackToItsName) {
    open();
    w->show();
    type(1, LineGrid::ShuLiang, QStringLiteral("3"));
    type(1, LineGrid::DanJia, QStringLiteral("2"));
    EXPECT_EQ(cell(1, LineGrid::JinE), QStringLiteral("6.00"));
    w->enterCell(2, LineGrid::ChanPinBianHao);
    EXPECT_EQ(boxes->texts(), QStringList{"产品名称不能为空"});
    EXPECT_EQ(w->MS1->activeRow(), 1);
    EXPECT_EQ(w->MS1->activeCol(), LineGrid::ChanPinMingCheng);
    EXPECT_TRUE(w->Text3->isVisible());
    // Grid rows and columns count from 1 and the Qt model from 0, hence index 0 for row 1 and the
    // minus 1 on the column. The comparison also requires the editor's geometry to be in the
    // coordinates of the grid's viewport, which is what visualRect returns.
    EXPECT_EQ(w->Text3->geometry(), w->MS1->visualRect(w->MS1->model()->index(0, LineGrid::ChanPinMingCheng - 1)));

    // A blank row is entered and left without a word.
    boxes->calls.clear();
    // The editor still stands on row 1's name after the refused move, so this text completes that
    // line without another enterCell. Leaving it for row 3 is then allowed, and the line is
    // buffered as 3 × 2 = 6.
    w->Text3->setText(QStringLiteral("螺丝"));
    w->enterCell(3, LineGrid::GuiGe);
    w->enterCell(4, LineGrid::GuiGe);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(buffered(), QStringList{"螺丝/3/6"});
}

// Follows two lines from the first text to the buffer: 3 × 2.5 gives 7.50 in row 1, and row 2 is
// watched while its price is missing, then valid, then while its quantity is no number, and last
// while it is emptied.
TEST_F(EntryWindow, TypingComputesAmountsChecksNumbersAndBuffersLines) {
    open();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
    type(1, LineGrid::ShuLiang, QStringLiteral("3"));
    type(1, LineGrid::DanJia, QStringLiteral("2.5"));
    EXPECT_EQ(cell(1, LineGrid::JinE), QStringLiteral("7.50"));
    type(2, LineGrid::ChanPinMingCheng, QStringLiteral("垫片"));
    type(2, LineGrid::ShuLiang, QStringLiteral("4"));
    // Without a price the amount is 0.00. The quantity total already counts the line, 3 + 4 =
    // 7.00, but the line is not buffered yet; that happens once the price 1 makes it 4 × 1 = 4.
    EXPECT_EQ(cell(2, LineGrid::JinE), QStringLiteral("0.00"));
    EXPECT_EQ(w->Label[0]->text(), QStringLiteral("7.00"));
    EXPECT_EQ(w->Label[1]->text(), QStringLiteral("7.50"));
    EXPECT_EQ(buffered(), (QStringList{"螺丝/3/7.5"}));
    type(2, LineGrid::DanJia, QStringLiteral("1"));
    EXPECT_EQ(buffered(), (QStringList{"螺丝/3/7.5", "垫片/4/4"}));

    // The refused text stays visible in the cell and the editor so that the user can correct it,
    // while the buffer keeps the last good quantity, 4.
    type(2, LineGrid::ShuLiang, QStringLiteral("abc"));
    EXPECT_EQ(boxes->texts(), QStringList{"输入错误，只能输入数字，请重新输入"});
    EXPECT_EQ(cell(2, LineGrid::ShuLiang), QStringLiteral("abc"));
    EXPECT_EQ(w->Text3->text(), QStringLiteral("abc"));
    EXPECT_EQ(buffered(), (QStringList{"螺丝/3/7.5", "垫片/4/4"}));

    // Clearing every text of the line takes it out of the buffer and the
    // totals (the refused quantity first: the cell is not left holding it).
    for (int c : {LineGrid::ShuLiang, LineGrid::ChanPinMingCheng, LineGrid::DanJia, LineGrid::JinE})
        type(2, c, QString());
    // Row 1 alone is left, so the totals are its own 3.00 and 7.50.
    EXPECT_EQ(buffered(), QStringList{"螺丝/3/7.5"});
    EXPECT_EQ(w->Label[0]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w->Label[1]->text(), QStringLiteral("7.50"));
}

// Walks the editor from 备注 to the end of the row and over into the next. Right and Enter skip
// hidden columns, Right stops at the last visible one, Enter there goes to column 1 of the next
// row, Up stops at row 1, and Left at column 1 does not go back to the row above.
TEST_F(EntryWindow, KeysMoveTheEditorOverVisibleCellsOnly) {
    // These two fields are made visible so that there is something to reach beyond 备注: the editor
    // is expected to stop at 产品类别 and then at column 20.
    showField("产品类别", "900");
    showField("备用字段7", "900");
    open();
    // Reads the position from the model, not from the grid widget; the last line of the test
    // checks that the grid's active row agrees with it.
    const auto at = [this] { return std::pair{w->model.MS1.row, w->model.MS1.col}; };

    w->enterCell(1, LineGrid::BeiZhu);
    w->Text3_Key(Qt::Key_Right);
    EXPECT_EQ(at(), (std::pair{1, int(LineGrid::ChanPinLeiBie)}));
    w->Text3_Key(Qt::Key_Return);
    EXPECT_EQ(at(), (std::pair{1, 20}));
    w->Text3_Key(Qt::Key_Right);
    EXPECT_EQ(at(), (std::pair{1, 20}));
    w->Text3_Key(Qt::Key_Up);
    EXPECT_EQ(at(), (std::pair{1, 20}));
    w->Text3_Key(Qt::Key_Return);
    EXPECT_EQ(at(), (std::pair{2, 1}));
    w->Text3_Key(Qt::Key_Left);
    EXPECT_EQ(at(), (std::pair{2, 1}));

    // Enter in 金额 of the last row adds a row and stays; the next goes to its column 1.
    w->enterCell(28, LineGrid::JinE);
    // Row 28 is the last row at this point. The first Enter makes it 29 rows with the position
    // still in row 28, and the second Enter moves on. 金额 ends the line for Enter even though 备注
    // and the two widened columns lie further right.
    w->Text3_Key(Qt::Key_Return);
    EXPECT_EQ(w->MS1->maxRows(), 29);
    EXPECT_EQ(at(), (std::pair{28, int(LineGrid::JinE)}));
    w->Text3_Key(Qt::Key_Return);
    EXPECT_EQ(at(), (std::pair{29, 1}));
    EXPECT_EQ(w->MS1->activeRow(), 29);
}

// The five products are chosen so that the text ab is found in a different field each time: AB3 by
// its code and regardless of case, P2 by its specification ab型, P4 at the end of its 拼音码 jtab. P1
// and P5 contain it nowhere and must stay out.
TEST_F(EntryWindow, ProductListFollowsTheTypedNameAndTheUnitListToggles) {
    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 规格, 拼音码, 单价) values "
                             "('P1', '螺丝', '', 'ls', 5), ('P2', '钉子', 'ab型', 'dz', 1), "
                             "('AB3', '垫片', '', 'dp', 2), ('P4', '胶条', '', 'jtab', 3), ('P5', '木板', '', 'mb', 4)"));
    db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values ('个', '计量单位'), ('箱', '计量单位')"));
    open();
    w->show();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ab"));
    EXPECT_TRUE(w->Grid1->isVisible());
    EXPECT_TRUE(w->Frame3->isVisible());
    QStringList listed;
    for (int r = 1; r <= w->Grid1->maxRows(); ++r)
        listed << w->Grid1->fieldText(r, QStringLiteral("产品编号"));
    // Sorted because the test is about which products are listed, not in what order.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"AB3", "P2", "P4"}));
    // A quote or a percent sign is looked for as typed.
    w->Text3->setText(QStringLiteral("%'"));
    // In an SQL pattern a percent sign matches everything and a quote ends the literal. No seeded
    // product contains these characters, so the list has to be empty, and no message may come up.
    EXPECT_EQ(w->Grid1->maxRows(), 0);
    EXPECT_TRUE(boxes->calls.empty());

    // Leaving the name for the unit column hides the product list and brings up the button that
    // opens the unit list.
    w->enterCell(1, LineGrid::DanWei);
    EXPECT_FALSE(w->Grid1->isVisible());
    EXPECT_TRUE(w->Command3->isVisible());
    w->Command3_Click();
    EXPECT_TRUE(w->Grid2->isVisible());
    EXPECT_EQ(w->Grid2->maxRows(), 2);
    w->Command3_Click();
    EXPECT_FALSE(w->Grid2->isVisible());
    // The list is opened a third time because the second click closed it. Row 2 is 箱, the second
    // unit seeded, and choosing it both fills the cell and closes the list.
    w->Command3_Click();
    w->Grid2_DblClick(2);
    EXPECT_FALSE(w->Grid2->isVisible());
    EXPECT_EQ(cell(1, LineGrid::DanWei), QStringLiteral("箱"));
}

// Choosing a product must fill in what the line lacks without overwriting what the user typed.
// Quantity 2 and the user's own remark are entered before the name for that reason, and both must
// survive; the product's remark must not replace the typed one.
TEST_F(EntryWindow, ChoosingAProductFillsTheLineAndMovesToTheQuantity) {
    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 规格, 拼音码, 单位, 单价, 成本价, 备注, 产品类别) "
                             "values ('P1', '螺丝', 'M6', 'ls', '个', 5, 3.5, '产品的备注', '五金')"));
    // Rule 1 takes the product's own price, here 5, which gives 2 × 5 = 10.00.
    setParam(QStringLiteral("产品单价"), QStringLiteral("1"));
    open();
    w->show();
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    type(1, LineGrid::BeiZhu, QStringLiteral("自己的备注"));
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
    ASSERT_EQ(w->Grid1->maxRows(), 1);
    // With a match in the list, Enter takes the listed product and does not simply move to the
    // next column; the second half of the test shows the other branch.
    w->Text3_Key(Qt::Key_Return);
    QStringList line;
    // Column 9 is left out of the comparison. The values arrive in the order code, name,
    // specification, unit, quantity, price, amount, remark, cost and category.
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        line << cell(1, c);
    EXPECT_EQ(line, (QStringList{"P1", "螺丝", "M6", "个", "2", "5.00", "10.00", "自己的备注", "3.50", "五金"}));
    EXPECT_FALSE(w->Grid1->isVisible());
    EXPECT_EQ(w->MS1->activeCol(), LineGrid::ShuLiang);
    // The editor moves to a quantity that was already typed, so it has to show that 2 and not
    // start blank.
    EXPECT_EQ(w->Text3->text(), QStringLiteral("2"));
    EXPECT_EQ(w->Label[1]->text(), QStringLiteral("10.00"));
    EXPECT_EQ(buffered(), QStringList{"螺丝/2/10"});

    // Nothing matches: Enter keeps the typed name and moves on.
    type(2, LineGrid::ChanPinMingCheng, QStringLiteral("没有的货"));
    EXPECT_EQ(w->Grid1->maxRows(), 0);
    w->Text3_Key(Qt::Key_Return);
    EXPECT_EQ(w->MS1->activeCol(), LineGrid::GuiGe);
    EXPECT_EQ(cell(2, LineGrid::ChanPinMingCheng), QStringLiteral("没有的货"));
}

// Product P1 (own price 5, cost 3.5) priced 7.25 for customer K1 and last
// sold to 甲 at 9; the note shown is for 甲 with code K1.
class PricedEntry : public EntryWindow {
protected:
    void SetUp() override {
        EntryWindow::SetUp();
        // P1 is marked 无效, yet the tests expect it in the window's product list: typing ls must
        // give one row. P2 shares none of the search texts used here.
        db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 规格, 拼音码, 单位, 单价, 成本价, 备注, 状态, "
                                 "产品类别) values ('P1', '螺丝', 'M6', 'ls', '个', 5, 3.5, '产品的备注', '无效', '五金'), "
                                 "('P2', '钉子', '', 'dz', '盒', 1, 0.5, '', '有效', '')"));
        db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '7.25')"));
        // This old note has no customer number, so the last price of 9 can be found only through
        // the name 甲, whereas the price 7.25 above hangs on the code K1. A note needs both the
        // name and the code to reach all the prices.
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values ('OLD1', '甲', '已签回')"));
        db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 数量, 单价, 金额) "
                                 "values ('OLD1', 'P1', '螺丝', 1, 9, 9)"));
    }
    void openForJia() {
        open();
        w->show();
        // The name is set before the code. A change of name can clear the code, as the test on
        // names typed over a picked customer shows, so the other order could lose K1.
        w->Text1[1]->setText(QStringLiteral("甲"));
        w->Text1[20]->setText(QStringLiteral("K1"));
    }
};

TEST_F(PricedEntry, TheRuleChoosesThePriceOfAChosenProduct) {
    struct Case {
        const char *rule, *price, *amount;
    };
    // The quantity is 2 in each case, so the amount is twice the price: 2 × 7.25 = 14.50 and 2 × 9
    // = 18.00. With rule 0 the product is still filled in, but at 0.00 and without a message.
    const Case cases[] = {
        {"1", "5.00", "10.00"}, // the product's own price
        {"2", "7.25", "14.50"}, // this customer's price
        {"3", "9.00", "18.00"}, // the last price the customer paid
        {"0", "0.00", "0.00"},
    };
    for (const Case &c : cases) {
        // The rule is stored before the window is opened, and each pass opens a new window, so
        // that no price or line is left over from the previous rule.
        setParam(QStringLiteral("产品单价"), QString::fromUtf8(c.rule));
        openForJia();
        type(1, LineGrid::ShuLiang, QStringLiteral("2"));
        type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
        ASSERT_EQ(w->Grid1->maxRows(), 1);
        w->Text3_Key(Qt::Key_Return);
        EXPECT_EQ(cell(1, LineGrid::DanJia), QString::fromUtf8(c.price)) << c.rule;
        EXPECT_EQ(cell(1, LineGrid::JinE), QString::fromUtf8(c.amount)) << c.rule;
        EXPECT_EQ(w->Label[1]->text(), QString::fromUtf8(c.amount)) << c.rule;
    }
    EXPECT_TRUE(boxes->calls.empty());
}

// One rule for a price: a text the per-customer price dialog stores is the
// number a note for that customer prices with (shown with every decimal it
// has); any other text is refused by the dialog and by the note's price cell.
TEST_F(PricedEntry, APriceTheDialogTakesIsThePriceTheNotePricesWith) {
    setParam(QStringLiteral("产品单价"), QStringLiteral("2"));
    const QString refused = QStringLiteral("单价必须是数字，请重新输入。");
    // Blanks around a number are trimmed before it is stored, so " 3 " becomes 3. At least two
    // decimals are displayed and no digit is cut: 12.5 appears as 12.50, but 1.555 stays 1.555 and
    // gives 2 × 1.555 = 3.11. Exponents, thousands separators and full-width digits are refused
    // although some parsers would take them.
    const struct {
        const char *typed;
        const char *stored; // nullptr: refused
        const char *shown, *amount;
    } cases[] = {
        {"12.5", "12.5", "12.50", "25.00"}, {" 3 ", "3", "3.00", "6.00"}, {"1.555", "1.555", "1.555", "3.11"},
        {"1e3", nullptr, "", ""},           {"1,000", nullptr, "", ""},  {"１２", nullptr, "", ""},
        {"abc", nullptr, "", ""},           {"", nullptr, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Removes the 7.25 from the fixture as well as the row of the previous case, so that a row
        // found afterwards can only come from this dialog.
        db().exec(QStringLiteral("delete from DT_客户单价"));
        boxes->calls.clear();
        DanJiaByKeHuAdd d;
        d.Text2->setText(QStringLiteral("P1"));
        d.text1[0]->setText(QStringLiteral("甲"));
        d.text1[3]->setText(QStringLiteral("K1"));
        d.text1[1]->setText(QString::fromUtf8(c.typed));
        // The handler is called directly on a dialog that is never shown, with the product code,
        // customer name, customer code and price already in its boxes.
        d.PushButton1_Click(0);
        const QStringList rows = [] {
            QStringList out;
            for (const auto &r : db().query(QStringLiteral("select 单价 from DT_客户单价")).rows)
                out << r[0].toString();
            return out;
        }();
        if (!c.stored) {
            EXPECT_EQ(boxes->texts(), QStringList{refused});
            EXPECT_TRUE(rows.isEmpty());
            // The note's price cell takes no such text either (a blank cell is no price yet).
            if (*c.typed) {
                // A new window gives an empty line, and the boxes are cleared again so that the
                // dialog's own refusal is not counted as the cell's.
                openForJia();
                boxes->calls.clear();
                type(1, LineGrid::DanJia, QString::fromUtf8(c.typed));
                EXPECT_EQ(boxes->texts(), QStringList{"输入错误，只能输入数字，请重新输入"});
            }
            continue;
        }
        ASSERT_EQ(rows, QStringList{QString::fromUtf8(c.stored)});
        openForJia();
        type(1, LineGrid::ShuLiang, QStringLiteral("2"));
        type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
        ASSERT_EQ(w->Grid1->maxRows(), 1);
        w->Text3_Key(Qt::Key_Return);
        EXPECT_EQ(cell(1, LineGrid::DanJia), QString::fromUtf8(c.shown));
        // Compares the numbers exactly as well as the displayed text, so that a price rounded for
        // display, such as 1.56 for 1.555, would be caught.
        EXPECT_EQ(MainModule::Val(cell(1, LineGrid::DanJia)), QString::fromUtf8(c.stored).toDouble());
        EXPECT_EQ(cell(1, LineGrid::JinE), QString::fromUtf8(c.amount));
    }
}

// Opens the product dialog from the buttons beside the product list. Editing must load the listed
// product, adding must start empty, and neither may change the line being typed.
TEST_F(PricedEntry, ProductButtonsOpenTheProductDialog) {
    // This format is the reason why the dialog is expected to show 5.000 and 3.500, not two
    // decimals.
    setParam(QStringLiteral("单价格式"), QStringLiteral("#0.000"));
    apptest::ModalRecorder modal;
    QStringList seen;
    // isHidden reflects a button's own flag and does not depend on whether the dialog is on
    // screen, so the set of offered buttons can be read in either case.
    const auto shownButtons = [](ChanPinAdd *d) {
        QStringList out;
        for (auto *b : d->Command1)
            if (!b->isHidden())
                out << b->text();
        return out.join(QLatin1Char(','));
    };
    modal.actions[ChanPinAdd::kName] = [&](QWidget *dialog) {
        auto *d = static_cast<ChanPinAdd *>(dialog);
        seen << d->windowTitle() << shownButtons(d) << d->Text2->text();
        // This index order gives code, name, 拼音码, specification, price and cost, which is the
        // order of the expected list below; the combo boxes and the remark follow.
        for (int i : {0, 1, 8, 2, 4, 5})
            seen << d->Text1[size_t(i)]->text();
        seen << d->Combo2->currentText() << d->Combo1->currentText() << d->Combo3->currentText()
             << d->Text1_7->toPlainText();
    };
    openForJia();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
    ASSERT_EQ(w->Grid1->maxRows(), 1);
    // Read before the click, because the click closes the product list.
    const QString id = w->Grid1->fieldText(1, QStringLiteral("序号"));
    w->SSCommand2[1]->click();
    EXPECT_FALSE(w->Grid1->isVisible());
    EXPECT_FALSE(w->Frame3->isVisible());
    EXPECT_EQ(seen, (QStringList{"修改产品资料", "退出,保存修改", id, "P1", "螺丝", "ls", "M6", "5.000", "3.500", "个", "无效",
                                 "五金", "产品的备注"}));
    EXPECT_EQ(cell(1, LineGrid::ChanPinMingCheng), QStringLiteral("ls")); // the line is not changed

    // 添加 opens the dialog empty in its add mode; 编辑 on an empty list opens nothing.
    seen.clear();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("x"));
    ASSERT_EQ(w->Grid1->maxRows(), 0);
    w->SSCommand2[0]->click();
    // Guards the mid() below. Entry 0 is the title, which is not compared; entries 1 to 3 are the
    // buttons, the number box and the still empty product code.
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen.mid(1, 3), (QStringList{"保存并新增,保存后退出,退出", "自动生成", ""}));
    w->SSCommand2[1]->click();
    // Two names, one for the first edit and one for the add, prove that the last click on an empty
    // list opened nothing.
    EXPECT_EQ(modal.names(), (QStringList{"ChanPinAdd", "ChanPinAdd"}));
}

TEST_F(PricedEntry, DoubleClickInTheNameColumnsPicksFromTheProductList) {
    setParam(QStringLiteral("产品单价"), QStringLiteral("2"));
    apptest::ModalRecorder modal;
    QString caption;
    // Stands in for the user: it looks for P1 by its code, whatever row it is in, and
    // double-clicks there. If P1 were not listed, nothing would be picked and the checks on the
    // line would fail.
    modal.actions[ChanPin::kName] = [&caption](QWidget *list) {
        auto *l = static_cast<ChanPin *>(list);
        caption = l->windowTitle();
        for (int r = 1; r <= l->Grid1->maxRows(); ++r)
            if (l->Grid1->fieldText(r, QStringLiteral("产品编号")) == QStringLiteral("P1"))
                l->Grid1->userDoubleClick(1, r);
    };
    openForJia();
    // Row 2 is used while row 1 stays blank, so the test also shows that the pick goes into the
    // row being edited and not into the first one.
    type(2, LineGrid::ShuLiang, QStringLiteral("3"));
    type(2, LineGrid::BeiZhu, QStringLiteral("自己的备注"));
    w->enterCell(2, LineGrid::ChanPinMingCheng);
    emit w->Text3->doubleClicked();
    EXPECT_EQ(caption, ChanPin::kPickCaption);
    QStringList line;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        line << cell(2, c);
    // The customer's price applies here as well: 3 × 7.25 = 21.75. The typed quantity and remark
    // are kept, as with a product chosen by Enter.
    EXPECT_EQ(line, (QStringList{"P1", "螺丝", "M6", "个", "3", "7.25", "21.75", "自己的备注", "3.50", "五金"}));
    EXPECT_EQ(w->Label[1]->text(), QStringLiteral("21.75"));
    EXPECT_EQ(buffered(), QStringList{"螺丝/3/21.75"});
    // This way of picking ends with the editor hidden, unlike Enter in the product list, which
    // moves it on to the quantity.
    EXPECT_FALSE(w->Text3->isVisible());

    // Column 1 picks too; other columns do not open the list.
    w->enterCell(3, LineGrid::ChanPinBianHao);
    emit w->Text3->doubleClicked();
    EXPECT_EQ(cell(3, LineGrid::ChanPinBianHao), QStringLiteral("P1"));
    w->enterCell(4, LineGrid::GuiGe);
    emit w->Text3->doubleClicked();
    EXPECT_EQ(modal.names(), (QStringList{"ChanPin", "ChanPin"}));
    EXPECT_TRUE(cell(4, LineGrid::ChanPinMingCheng).isEmpty());
}

TEST_F(PricedEntry, TheChosenReferencePriceGoesIntoThePrice) {
    setParam(QStringLiteral("产品单价"), QStringLiteral("1"));
    apptest::ModalRecorder modal;
    QStringList shown;
    // Captured by reference, so changing it later makes the same action choose another price the
    // next time the window opens.
    int option = 1;
    modal.actions[CanKaoJiaGe::kName] = [&](QWidget *window) {
        auto *k = static_cast<CanKaoJiaGe *>(window);
        // The action fills the window itself before reading it. The labels then hold the customer,
        // the product's own price, the customer's price and the last price paid, and the option
        // indexes 0, 1 and 2 follow the order of these prices.
        k->setForm();
        shown = QStringList{k->strHH, k->Label2[0]->text(), k->Label2[1]->text(), k->Label2[2]->text(),
                            k->Label2[3]->text(), k->SSPanel1[0]->text()};
        k->SSOption[size_t(option)]->setChecked(true);
        k->PushButton_Click(0);
    };
    openForJia();
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
    w->Text3_Key(Qt::Key_Return);
    ASSERT_EQ(cell(1, LineGrid::DanJia), QStringLiteral("5.00"));
    w->enterCell(1, LineGrid::DanJia);
    EXPECT_TRUE(w->Command3->isVisible());
    w->Command3_Click();
    EXPECT_EQ(shown, (QStringList{"1", "甲", "5.00", "7.25", "9.00", "螺丝"}));
    // Option 1 is the customer's price, so the line becomes 2 × 7.25 = 14.50 in the grid and in
    // the buffer. Option 2 below gives 2 × 9 = 18.00; the button can be used again at once because
    // the editor is still in the price cell.
    EXPECT_EQ(cell(1, LineGrid::DanJia), QStringLiteral("7.25"));
    EXPECT_EQ(cell(1, LineGrid::JinE), QStringLiteral("14.50"));
    EXPECT_EQ(buffered(), QStringList{"螺丝/2/14.5"});
    option = 2;
    w->Command3_Click();
    EXPECT_EQ(cell(1, LineGrid::DanJia), QStringLiteral("9.00"));
    EXPECT_EQ(w->Label[1]->text(), QStringLiteral("18.00"));
}

TEST_F(EntryWindow, CustomerPickFillsTheHeaderAndRecomposesANewNumber) {
    // With this rule the number depends on the customer's code. Before a customer is chosen the
    // code part is empty and the proposal is 001; after picking YG, whose YG001 is already stored,
    // it has to become YG002.
    setParam(QStringLiteral("组合规则"), QStringLiteral("[CN][NUM]"));
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 地址, 联系人, 联系电话, 备注, 送货车号, 业务员, 付款方式, 客户编码) "
                             "values ('乙公司', '乙路', '王五', '021-5', '老客户', '沪A1', '老李', '月结', 'YG')"));
    // The query has no condition and relies on this customer being the only one in the table. The
    // stored note refers to this number, which is how the window can find the code YG when that
    // note is loaded later.
    const QString id = db().scalar(QStringLiteral("select 编号 from DT_客户档案")).toString();
    storeNote(QStringLiteral("YG001"), QStringLiteral("未打印"), id);
    apptest::ModalRecorder modal;
    modal.actions[KeHu::kName] = [](QWidget *k) { static_cast<KeHu *>(k)->Grid1->userDoubleClick(1, 1); };
    open();
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("001"));
    // A name typed by hand must give way to the picked customer's name.
    w->Text1[1]->setText(QStringLiteral("手写的"));
    w->Command4->click();
    QStringList header;
    // These boxes hold name, address, contact, telephone, remark, customer number and customer
    // code; the combo boxes follow with vehicle, salesman, payment terms and an empty last one.
    for (int i : {1, 2, 3, 4, 6, 9, 20})
        header << w->Text1[size_t(i)]->text();
    for (auto *c : w->Combo1)
        header << c->currentText();
    EXPECT_EQ(header, (QStringList{"乙公司", "乙路", "王五", "021-5", "老客户", id, "YG", "沪A1", "老李", "月结", ""}));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("YG002"));
    // The model has to hold the new number and payment terms too, not just the widgets.
    EXPECT_EQ(w->model.Text1[0], QStringLiteral("YG002"));
    EXPECT_EQ(w->model.Combo1[2], QStringLiteral("月结"));

    // A stored note shows its customer's code and keeps its number on a pick
    // (the picked header of the new note is dropped on the way).
    platform::setInputAnswerer([](const QString &, const QString &) { return QStringLiteral(" YG001 "); });
    // No discards the picked header of the unsaved note so that the search can load YG001. The
    // answer typed has blanks around it, which must be trimmed for the note to be found.
    boxes->answer = MsgResult::No;
    w->Button1_Click(0);
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("YG001"));
    EXPECT_EQ(w->Text1[20]->text(), QStringLiteral("YG"));
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('丙公司', 'BG')"));
    modal.actions[KeHu::kName] = [](QWidget *k) {
        auto *list = static_cast<KeHu *>(k);
        for (int r = 1; r <= list->Grid1->maxRows(); ++r)
            if (list->Grid1->fieldText(r, QStringLiteral("客户名称")) == QStringLiteral("丙公司"))
                list->Grid1->userDoubleClick(1, r);
    };
    emit w->Text1[1]->doubleClicked();
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("丙公司"));
    EXPECT_EQ(w->Text1[20]->text(), QStringLiteral("BG"));
    // The customer is now BG, but a stored note is known by its number, so the rule must not
    // compose a new one.
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("YG001"));
    EXPECT_EQ(modal.names().count(KeHu::kName), 2);
}

// With numbers that the user cannot edit, a clash at saving time is settled by the window: it
// saves under the next free number and says so. The next test covers a taken number that the user
// typed, where saving stops first.
TEST_F(EntryWindow, AProposedNumberTakenMeanwhileSavesUnderTheNextFreeOne) {
    setParam(QStringLiteral("可修改单号"), QStringLiteral("0"));
    setParam(QStringLiteral("组合规则"), QStringLiteral("N[NUM]"));
    open();
    EXPECT_TRUE(w->Text1[0]->isReadOnly());
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("N001"));
    // Another program stores N001 meanwhile.
    storeNote(QStringLiteral("N001"));
    // A save refuses incomplete lines, so code, name, unit, quantity and price are all entered.
    w->Text1[1]->setText(QStringLiteral("丙"));
    type(1, LineGrid::ChanPinBianHao, QStringLiteral("P1"));
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("钉"));
    type(1, LineGrid::DanWei, QStringLiteral("个"));
    type(1, LineGrid::ShuLiang, QStringLiteral("1"));
    type(1, LineGrid::DanJia, QStringLiteral("1"));
    // Declining a further note keeps the saved one on screen, so that its final number can be read
    // from the box.
    boxes->answer = MsgResult::No;
    w->Command1_Click(16);
    EXPECT_EQ(boxes->texts(), (QStringList{"单号“N001”已被另一张送货单使用，这张送货单已保存为“N002”。",
                                           "单据保存成功，是否继续开新单？"}));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("N002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(产品名称) from T_开单_明细 where 送货单号 = 'N002'")).toString(),
              QStringLiteral("钉"));
    // N001 must still have just its own line; a count of 2 would mean that the new line had been
    // added to the other note.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T_开单_明细 where 送货单号 = 'N001'")).toInt(), 1);
}

TEST_F(EntryWindow, ATypedNumberThatIsTakenLeavesTheNextFreeOneForTheNextSave) {
    storeNote(QStringLiteral("202703-001"));
    open();
    ASSERT_EQ(w->Text1[0]->text(), QStringLiteral("202703-002"));
    w->Text1[1]->setText(QStringLiteral("丙"));
    type(1, LineGrid::ChanPinBianHao, QStringLiteral("P1"));
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("钉"));
    type(1, LineGrid::DanWei, QStringLiteral("个"));
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    type(1, LineGrid::DanJia, QStringLiteral("3"));
    // Replaces the free number 202703-002 with one that is taken. The first save must store
    // nothing, put the free number back and ask for a second save.
    w->Text1[0]->setText(QStringLiteral("202703-001"));
    boxes->calls.clear();
    w->Command1_Click(16);
    EXPECT_EQ(boxes->texts(), (QStringList{"单号“202703-001”已是另一张送货单的单号，这张新单不能保存到它上面。\r\n\r\n"
                                           "单号已换成下一个空闲单号“202703-002”，请再保存一次。"}));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("202703-002"));
    // buffered() looks under the number now in the box, so this shows that the line, 2 × 3 = 6, is
    // still held under 202703-002 and need not be typed again.
    EXPECT_EQ(buffered(), QStringList{"钉/2/6"});

    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    w->Command1_Click(16);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(产品名称) from T_开单_明细 where 送货单号 = '202703-002'")).toString(),
              QStringLiteral("钉"));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("202703-002"));
}

TEST_F(EntryWindow, CalendarDropsUnderTheDateBox) {
    open();
    w->show();
    EXPECT_EQ(w->Text4->text(), QStringLiteral("2027-03-05"));
    w->Command5->click();
    EXPECT_TRUE(w->rq1->isVisible());
    EXPECT_EQ(w->rq1->selectedDate(), QDate(2027, 3, 5));
    // The date box's lower left corner is converted to window coordinates, since the calendar's
    // position is compared in those and not relative to the box's own parent.
    EXPECT_EQ(w->rq1->pos(), w->Text4->mapTo(w.get(), QPoint(0, w->Text4->height())));
    w->Command5->click();
    EXPECT_FALSE(w->rq1->isVisible());
    w->Command5->click();
    w->rq1_Click(QDate(2027, 4, 1));
    EXPECT_FALSE(w->rq1->isVisible());
    // The chosen day has to reach the model as ISO text, not just the date box.
    EXPECT_EQ(w->model.Text4, QStringLiteral("2027-04-01"));
}

TEST_F(EntryWindow, CalendarHidesWhenTheFocusLeavesIt) {
    open();
    w->show();
    // Qt reports a focus widget only for an active window, and the checks on the focus below
    // depend on that. The focus may sit on a child of the calendar, which is why both
    // possibilities are accepted.
    QApplication::setActiveWindow(w.get());
    w->Command5->click();
    ASSERT_TRUE(w->rq1->isVisible());
    ASSERT_TRUE(w->rq1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w->rq1);
    w->Text4->setFocus();
    EXPECT_FALSE(w->rq1->isVisible());
    // ▼ on an open calendar closes it and leaves it closed.
    w->Command5->click();
    EXPECT_TRUE(w->rq1->isVisible());
    w->Command5->click();
    EXPECT_FALSE(w->rq1->isVisible());
}

// Command 20 steps back and 21 steps forward through the stored notes. An unsaved new note lies
// behind the last stored one, so the first step back from it leads to A2 and the next to A1.
TEST_F(EntryWindow, StepsBetweenNotesAskingAboutBufferedLines) {
    storeNote(QStringLiteral("A1"));
    storeNote(QStringLiteral("A2"));
    open();
    const QString fresh = w->Text1[0]->text();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("钉"));
    type(1, LineGrid::ShuLiang, QStringLiteral("1"));
    type(1, LineGrid::DanJia, QStringLiteral("1"));
    boxes->answer = MsgResult::Cancel;
    w->Command1_Click(20);
    EXPECT_EQ(boxes->texts(), QStringList{"是否保存数据？"});
    // Cancel has to leave everything as it was: the number, the buffered line and the text in the
    // grid.
    EXPECT_EQ(w->Text1[0]->text(), fresh);
    EXPECT_EQ(buffered(), QStringList{"钉/1/1"});
    EXPECT_EQ(cell(1, LineGrid::ChanPinMingCheng), QStringLiteral("钉"));

    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    w->Command1_Click(20);
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("A2"));
    EXPECT_EQ(cell(1, LineGrid::ChanPinMingCheng), QStringLiteral("螺丝"));
    w->Command1_Click(20);
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("A1"));
    boxes->calls.clear();
    w->Command1_Click(20);
    EXPECT_EQ(boxes->texts(), QStringList{"目前已经是第一条单据了！"});
    w->Command1_Click(21);
    // Cleared after the step to A2, so that what is recorded next belongs to the attempt to go
    // beyond the last note. The answer is still No, so no new note is opened and A2 stays.
    boxes->calls.clear();
    w->Command1_Click(21);
    EXPECT_EQ(boxes->texts(), QStringList{"已经是最后一条单据了！\r\n\r\n是否要开一票新单据？"});
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("A2"));

    // 查找: blanks do nothing, an unknown number is refused.
    boxes->calls.clear();
    platform::setInputAnswerer([](const QString &, const QString &) { return QStringLiteral("   "); });
    w->Button1_Click(0);
    EXPECT_TRUE(boxes->calls.empty());
    platform::setInputAnswerer([](const QString &, const QString &) { return QStringLiteral("ZZ"); });
    w->Button1_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{"此单号不存在，请重新输入"});
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("A2"));
}

TEST_F(EntryWindow, StampAndStateCommandsFollowTheNote) {
    storeNote(QStringLiteral("S1"));
    open();
    // The window is not shown in this test, so isVisible would be false for everything; isHidden
    // tells what the window itself has hidden.
    EXPECT_TRUE(w->Frame4->isHidden());
    for (int i = 22; i <= 27; ++i)
        EXPECT_TRUE(w->Command1[i]->isHidden()) << i;

    platform::setInputAnswerer([](const QString &, const QString &) { return QStringLiteral("S1"); });
    w->Button1_Click(0);
    EXPECT_FALSE(w->Frame4->isHidden());
    EXPECT_EQ(w->Label2_0->text(), QStringLiteral("未打印"));
    EXPECT_FALSE(w->Command1[26]->isHidden());
    // Command 26 is on offer for a stored note but stays disabled until the note is signed; after
    // signing, 22 gives way to 23 and 26 becomes enabled.
    EXPECT_FALSE(w->Command1[26]->isEnabled());
    EXPECT_FALSE(w->Command1[22]->isHidden());

    boxes->answer = MsgResult::Yes;
    w->Command1_Click(22);
    EXPECT_EQ(boxes->texts(), QStringList{"确定要签回当前此单吗？"});
    EXPECT_EQ(w->Label2_0->text(), QStringLiteral("已签回"));
    EXPECT_TRUE(w->Command1[22]->isHidden());
    EXPECT_FALSE(w->Command1[23]->isHidden());
    EXPECT_TRUE(w->Command1[26]->isEnabled());
    EXPECT_FALSE(w->frmeqh->isHidden());
    EXPECT_EQ(w->Text1[10]->text(), QStringLiteral("系统管理员"));
}

TEST_F(EntryWindow, SettingsMenuOpensBothSettingsWindows) {
    // No action is registered, so the test only checks that the two menu entries open their
    // windows, in this order.
    apptest::ModalRecorder modal;
    open();
    w->actJieMian->trigger();
    w->actDaYin->trigger();
    EXPECT_EQ(modal.names(), (QStringList{"DanJuSheZhi", "DaYinSheZhi"}));
}

TEST_F(EntryWindow, ClosingWithBufferedLinesAsks) {
    open();
    w->show();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("钉"));
    type(1, LineGrid::ShuLiang, QStringLiteral("1"));
    type(1, LineGrid::DanJia, QStringLiteral("1"));
    // The three answers are tried in this order on one window, since Cancel and a failed Yes leave
    // it open with its line, and No finally closes it.
    boxes->answer = MsgResult::Cancel;
    w->Command1_Click(18);
    EXPECT_TRUE(w->isVisible());
    // Yes with a note that cannot be saved (no customer) stays open too.
    boxes->answer = MsgResult::Yes;
    boxes->calls.clear();
    w->Command1_Click(18);
    EXPECT_EQ(boxes->texts(), (QStringList{"数据有变动，是否保存数据？", "请填写客户名称!"}));
    EXPECT_TRUE(w->isVisible());
    boxes->answer = MsgResult::No;
    w->Command1_Click(18);
    EXPECT_FALSE(w->isVisible());
    // Closing hides the window but w still owns it, so its number box can still be read to look up
    // the buffer.
    EXPECT_TRUE(buffered().isEmpty());
}


// Esc leaves the window the way 关闭 does, from the cell editor and from a
// header box alike, on a new note and on an edited saved note: the question
// comes, Cancel keeps everything, No drops the edit. An edit abandoned by a
// window that went away without asking is never shown or stored later.
TEST_F(EntryWindow, EscClosesThroughTheQuestionAndAnAbandonedEditIsNeverStored) {
    // Joins the names and quantities of all stored lines, so one comparison notices a changed,
    // added or lost line. The quantity comes back as a real number, which is why 2 reads as 2.0.
    const auto stored = [] {
        return db().scalar(QStringLiteral("select group_concat(产品名称 || ' ' || 数量, ',') from T_开单_明细")).toString();
    };
    const struct {
        const char *label;
        bool saved;     // a stored note loaded as 修改 loads it
        bool inHeader;  // Esc in 备注 after the cell edit, else in the cell editor
    } cases[] = {{"new note, cell editor", false, false},
                 {"new note, header box", false, true},
                 {"saved note, cell editor", true, false},
                 {"saved note, header box", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        db().exec(QStringLiteral("delete from T_开单_主信息"));
        db().exec(QStringLiteral("delete from T_开单_明细"));
        storeNote(QStringLiteral("A1"));
        open();
        // Loading fills the model and showNote then brings it to the widgets; the note has to be
        // loaded before the cell is edited.
        if (c.saved) {
            w->model.load_data(QStringLiteral("A1"));
            w->showNote();
        }
        w->show();
        if (c.saved) {
            type(1, LineGrid::ShuLiang, QStringLiteral("7"));
        } else {
            type(1, LineGrid::ChanPinMingCheng, QStringLiteral("钉"));
            type(1, LineGrid::ShuLiang, QStringLiteral("1"));
            type(1, LineGrid::DanJia, QStringLiteral("1"));
        }
        ASSERT_EQ(buffered().size(), 1);
        QWidget *target = w->Text3;
        if (c.inHeader) {
            target = w->Text1[6];
            target->setFocus();
        }
        boxes->calls.clear();
        boxes->answer = MsgResult::Cancel;
        // Cancel is tried first and No second on the same window, so the second question also
        // shows that the edit survived the first.
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(boxes->texts(), QStringList{"数据有变动，是否保存数据？"});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(buffered().size(), 1);
        boxes->answer = MsgResult::No;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(buffered().isEmpty());
        EXPECT_EQ(stored(), QStringLiteral("螺丝 2.0"));
    }

    // A window that went away with an edit in the buffer (not through its
    // close path): the note opened again shows and keeps what is stored.
    open();
    w->model.load_data(QStringLiteral("A1"));
    w->showNote();
    type(1, LineGrid::ShuLiang, QStringLiteral("7"));
    ASSERT_EQ(buffered().size(), 1);
    // Destroying the window does not go through close(), so no question is asked about the edited
    // quantity 7.
    w.reset();
    open();
    w->model.load_data(QStringLiteral("A1"));
    w->showNote();
    w->show();
    EXPECT_EQ(cell(1, LineGrid::ShuLiang), QStringLiteral("2"));
    EXPECT_TRUE(buffered().isEmpty());
    // Yes would store whatever was still taken for an edit. That no box appears and the quantity
    // stays 2.0 shows that the abandoned 7 is not picked up again.
    boxes->answer = MsgResult::Yes;
    w->Command1_Click(18);
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(), QStringLiteral("螺丝 2.0"));
}

} // namespace

namespace {

// A stored note whose one line passes the save's checks.
void storeCompleteNote(const QString &number) {
    // Unlike storeNote, this gives the line a code and a unit and the header a date and a remark,
    // so that a Yes can go through and a changed remark can be told from the original one.
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 备注, 送货日期, 单据状态) "
                             "values (?, '甲', '原备注', '2027-03-01', '未打印')"),
              {number});
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                             "values (?, 'P1', '螺丝', '个', 2, '3', '6')"),
              {number});
}

// Every way out of the window (关闭, Esc, the close box) asks about an edited
// note, header boxes as lines: Yes saves through the usual checks, No drops
// the edits, Cancel keeps the window with them.
TEST_F(EntryWindow, EveryWayOutAsksAboutAnyEditOfTheNote) {
    const char *const question = "数据有变动，是否保存数据？";
    enum Edit { SavedHeader, NewHeader, SavedLines, SavedBoth };
    enum Way { Button, Esc, CloseBox };
    // In the new note only the code X9 is typed in column 1, so Yes must fail on column 2, the
    // empty name, and store nothing. The saved notes differ from A1:原备注|2.0 only in the part that
    // was edited.
    const struct {
        Edit edit;
        const char *label;
        const char *savedRemarkAndQuantities; // what Yes stores; "" when it refuses
        const char *refusal;                  // Yes's box after the question
    } edits[] = {
        {SavedHeader, "header of a saved note", "新备注|2.0", nullptr},
        {NewHeader, "header of a new note", "", "第1行,第2列不能为空"},
        {SavedLines, "lines of a saved note", "原备注|7.0", nullptr},
        {SavedBoth, "header and lines of a saved note", "新备注|7.0", nullptr},
    };
    // Gives one text per stored note, such as A1:原备注|2.0, so an unwanted extra note shows up as a
    // second entry and not just as a wrong value.
    const auto stored = [] {
        QStringList notes;
        for (const auto &r : db().query(QStringLiteral("select 送货单号, 备注, (select group_concat(数量) from T_开单_明细 m "
                                                       "where m.送货单号 = h.送货单号) from T_开单_主信息 h order by 序号"))
                                 .rows)
            notes << QStringLiteral("%1:%2|%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return notes;
    };
    // Tries 4 kinds of edit, 3 ways out and 3 answers, 36 passes in all, each with freshly stored
    // tables and a new window so that no pass sees the edits of another.
    for (const auto &e : edits) {
        for (Way way : {Button, Esc, CloseBox}) {
            for (MsgResult answer : {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}) {
                SCOPED_TRACE(QStringLiteral("%1, way %2, answer %3").arg(QString::fromUtf8(e.label)).arg(int(way)).arg(int(answer)).toStdString());
                db().exec(QStringLiteral("delete from T_开单_主信息"));
                db().exec(QStringLiteral("delete from T_开单_明细"));
                storeCompleteNote(QStringLiteral("A1"));
                const QStringList before = stored();
                open();
                if (e.edit != NewHeader) {
                    w->model.load_data(QStringLiteral("A1"));
                    w->showNote();
                }
                w->show();
                if (e.edit == NewHeader) {
                    // A typed customer and a product code that found no product.
                    w->Text1[1]->setText(QStringLiteral("丙"));
                    type(1, LineGrid::ChanPinBianHao, QStringLiteral("X9"));
                }
                if (e.edit == SavedLines || e.edit == SavedBoth)
                    type(1, LineGrid::ShuLiang, QStringLiteral("7"));
                if (e.edit == SavedHeader || e.edit == SavedBoth)
                    w->Text1[6]->setText(QStringLiteral("新备注"));
                // The focus goes to the remark in each pass, so that the three ways out start from
                // the same place and Esc is pressed in a header box.
                w->Text1[6]->setFocus();
                boxes->calls.clear();
                boxes->answer = answer;
                switch (way) {
                case Button: w->Command1[18]->click(); break;
                case Esc: QTest::keyClick(w->Text1[6], Qt::Key_Escape); break;
                case CloseBox: w->close(); break;
                }
                QStringList said{QString::fromUtf8(question)};
                if (answer == MsgResult::Yes && e.refusal)
                    said << QString::fromUtf8(e.refusal);
                EXPECT_EQ(boxes->texts(), said);
                // Saving and staying open are worked out separately: No does neither, Cancel and a
                // refused Yes stay open without saving, and a successful Yes saves and closes. For
                // the edited lines, Yes therefore gives A1:原备注|7.0 and a closed window.
                const bool saves = answer == MsgResult::Yes && !e.refusal;
                const bool stays = answer == MsgResult::Cancel || (answer == MsgResult::Yes && e.refusal);
                EXPECT_EQ(w->isVisible(), stays);
                EXPECT_EQ(stored(),
                          saves ? QStringList{QStringLiteral("A1:") + QString::fromUtf8(e.savedRemarkAndQuantities)} : before);
                // Dropped edits leave nothing behind; kept ones are still on screen.
                const bool linesEdited = e.edit == SavedLines || e.edit == SavedBoth;
                // One buffered line is expected only where a quantity was edited and the window
                // stayed open. The new note's X9 line has no name, quantity or price and is not
                // buffered, so it counts as 0 even when its window stays.
                EXPECT_EQ(buffered().size(), stays && linesEdited ? 1 : 0);
                const QString remark = e.edit == SavedHeader || e.edit == SavedBoth ? QStringLiteral("新备注")
                                       : e.edit == NewHeader                      ? QString()
                                                                                  : QStringLiteral("原备注");
                if (stays) {
                    EXPECT_EQ(w->Text1[6]->text(), remark);
                }
                // The window is destroyed before the next pass empties and refills the tables, so
                // an old window never stands beside new data.
                w.reset();
            }
        }
    }

    // Nothing edited: every way out closes without a word.
    for (Way way : {Button, Esc, CloseBox}) {
        open();
        // A1 is still stored from the last pass above, the edit of header and lines answered with
        // Cancel, which left the stored note unchanged.
        w->model.load_data(QStringLiteral("A1"));
        w->showNote();
        w->show();
        w->enterCell(1, LineGrid::ShuLiang); // entering and leaving cells is no edit
        w->enterCell(2, LineGrid::ChanPinBianHao);
        w->Text1[6]->setFocus();
        boxes->calls.clear();
        switch (way) {
        case Button: w->Command1[18]->click(); break;
        case Esc: QTest::keyClick(w->Text1[6], Qt::Key_Escape); break;
        case CloseBox: w->close(); break;
        }
        EXPECT_TRUE(boxes->calls.empty()) << int(way) << boxes->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w->isVisible()) << int(way);
    }
}

} // namespace

namespace {

// Esc closes what is open over the window first (the product list, the unit
// list, the calendar); only the next Esc leaves the window, through its
// question.
TEST_F(EntryWindow, EscClosesTheInnermostListFirst) {
    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 拼音码, 单价) values ('P1', '螺丝', 'ls', 5)"));
    db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values ('个', '计量单位')"));
    open();
    w->show();
    // The widgets are given as functions because w is used when a case runs, after its list has
    // been opened. All cases share one window, so the name typed in the first two is still there
    // at the end.
    const struct {
        const char *label;
        std::function<void()> open;
        std::function<QWidget *()> shown, focus;
    } cases[] = {
        {"product list from the editor", [this] { type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls")); },
         [this] { return w->Grid1; }, [this] { return w->Text3; }},
        {"product list holding the focus",
         [this] {
             type(1, LineGrid::ChanPinMingCheng, QStringLiteral("l"));
             // Down moves the focus from the editor into the product list, so here Esc reaches the
             // list itself and not the editor.
             w->Text3_Key(Qt::Key_Down);
         },
         [this] { return w->Grid1; }, [this] { return w->Grid1; }},
        {"unit list",
         [this] {
             w->enterCell(1, LineGrid::DanWei);
             w->Command3_Click();
         },
         [this] { return w->Grid2; }, [this] { return w->Text3; }},
        {"calendar", [this] { w->Command5->click(); }, [this] { return w->rq1; }, [this] { return w->rq1; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        c.open();
        ASSERT_TRUE(c.shown()->isVisible());
        boxes->calls.clear();
        QTest::keyClick(c.focus(), Qt::Key_Escape);
        EXPECT_FALSE(c.shown()->isVisible());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(boxes->calls.empty());
    }
    // The name typed into the first line is an edit: the next Esc asks.
    boxes->answer = MsgResult::No;
    // The earlier cases may have left the editor hidden; then the key goes to the window itself,
    // which has to ask the same question.
    QTest::keyClick(w->Text3->isVisible() ? static_cast<QWidget *>(w->Text3) : w.get(), Qt::Key_Escape);
    EXPECT_EQ(boxes->texts(), QStringList{"数据有变动，是否保存数据？"});
    EXPECT_FALSE(w->isVisible());
}

// A text that is no number in 数量, 单价 or 金额 leaves no figure computed
// from an earlier text, and says why when Enter is pressed or the cell is
// left, in the words of the save; the cursor stays in the cell.
TEST_F(EntryWindow, ARefusedNumberSaysWhyAndLeavesNoStaleAmount) {
    // Each text starts with or contains digits, so a lenient conversion could quietly take part of
    // it. The line is first made valid, 2 × 5 = 10.00, so that an amount left standing would be
    // noticed.
    const struct {
        int col;
        const char *typed, *refusal;
    } cases[] = {
        {LineGrid::DanJia, "1,000", "第1行,单价必须为数字"}, {LineGrid::DanJia, "１２", "第1行,单价必须为数字"},
        {LineGrid::DanJia, "1e3", "第1行,单价必须为数字"},   {LineGrid::ShuLiang, "2箱", "第1行,数量必须为数字"},
        {LineGrid::JinE, "1e3", "第1行,金额必须为数字"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        w->show();
        type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
        type(1, LineGrid::ShuLiang, QStringLiteral("2"));
        type(1, LineGrid::DanJia, QStringLiteral("5"));
        ASSERT_EQ(cell(1, LineGrid::JinE), QStringLiteral("10.00"));
        boxes->calls.clear();
        type(1, c.col, QString::fromUtf8(c.typed));
        EXPECT_EQ(boxes->texts(), QStringList{"输入错误，只能输入数字，请重新输入"});
        EXPECT_EQ(cell(1, c.col), QString::fromUtf8(c.typed));
        // A bad quantity or price blanks the amount; a bad amount stays in its own cell for
        // correction. In all cases the amount total falls to 0.00, and the quantity total does so
        // only when the quantity itself is refused.
        EXPECT_EQ(cell(1, LineGrid::JinE), c.col == LineGrid::JinE ? QString::fromUtf8(c.typed) : QString());
        EXPECT_EQ(w->Label[0]->text(), c.col == LineGrid::ShuLiang ? QStringLiteral("0.00") : QStringLiteral("2.00"));
        EXPECT_EQ(w->Label[1]->text(), QStringLiteral("0.00"));

        // Enter, a click on another cell: the same words each time, the editor stays.
        for (int attempt = 0; attempt < 2; ++attempt) {
            boxes->calls.clear();
            if (attempt == 0)
                QTest::keyClick(w->Text3, Qt::Key_Return);
            else
                w->MS1_Click(2, LineGrid::ChanPinBianHao);
            // The message while typing was a general one; this one names the row and the column.
            // It has to come again on the second attempt, which is a click on another cell, with
            // the cursor and the text unmoved.
            EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.refusal)}) << attempt;
            EXPECT_EQ(w->MS1->activeRow(), 1) << attempt;
            EXPECT_EQ(w->MS1->activeCol(), c.col) << attempt;
            EXPECT_TRUE(w->Text3->isVisible()) << attempt;
            EXPECT_EQ(w->Text3->text(), QString::fromUtf8(c.typed)) << attempt;
        }
        // A number again: the amount and totals follow it and the cell may be left.
        boxes->calls.clear();
        // The good text replaces only the refused one: price 3 gives 2 × 3 = 6.00, quantity 3
        // gives 3 × 5 = 15.00, and a typed amount of 12 is taken as it is.
        w->Text3->setText(c.col == LineGrid::JinE ? QStringLiteral("12") : QStringLiteral("3"));
        QTest::keyClick(w->Text3, Qt::Key_Return);
        EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w->Label[1]->text(), c.col == LineGrid::JinE ? QStringLiteral("12.00")
                                       : c.col == LineGrid::DanJia ? QStringLiteral("6.00")
                                                                   : QStringLiteral("15.00"));
        w.reset();
    }
}

} // namespace

namespace {

// A customer picked into a note and another name typed over it: the note is
// the new customer's, by number (statistics by customer count it apart from
// the picked one) and by price (none of the picked customer's prices); the
// picked name typed back brings the picked customer back.
TEST_F(EntryWindow, ANameTypedOverAPickedCustomerMakesTheNoteTheNewCustomers) {
    setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
    setParam(QStringLiteral("产品单价"), QStringLiteral("2")); // the customer's own price
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('绿源超市', 'C002')"));
    const QString picked = db().scalar(QStringLiteral("select 编号 from DT_客户档案")).toString();
    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 拼音码, 单位, 单价) values ('P1', '螺丝', 'ls', '个', 5)"));
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'C002', '7.25')"));
    // Gives the picked customer a note of its own, 1 piece for 10, so that the statistics at the
    // end have two customers to keep apart.
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户编号, 客户名称, 送货日期, 单据状态) "
                             "values ('G1', ?, '绿源超市', '2027-03-01', '未打印')"),
              {picked});
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 数量, 单价, 金额) "
                             "values ('G1', 'P1', '螺丝', 1, '10', '10')"));
    apptest::ModalRecorder modal;
    modal.actions[KeHu::kName] = [](QWidget *k) { static_cast<KeHu *>(k)->Grid1->userDoubleClick(1, 1); };
    open();
    w->show();
    w->Command4->click();
    ASSERT_EQ(w->Text1[9]->text(), picked);
    ASSERT_EQ(w->Text1[20]->text(), QStringLiteral("C002"));

    // The customer's number and code are compared together, because a number left behind would
    // credit the note to the wrong customer and a code left behind would apply the wrong prices.
    const auto customer = [this] { return QStringList{w->Text1[9]->text(), w->Text1[20]->text()}; };
    w->Text1[1]->setText(QStringLiteral("辛新客户"));
    EXPECT_EQ(customer(), (QStringList{QString(), QString()}));
    w->Text1[1]->setText(QStringLiteral("绿源超市"));
    EXPECT_EQ(customer(), (QStringList{picked, QStringLiteral("C002")}));
    w->Text1[1]->setText(QStringLiteral("辛新客户"));
    EXPECT_EQ(customer(), (QStringList{QString(), QString()}));

    // Priced as a customer without a code: not at 绿源超市's 7.25.
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("ls"));
    ASSERT_EQ(w->Grid1->maxRows(), 1);
    w->Text3_Key(Qt::Key_Return);
    // Rule 2 finds no price without a customer code and does not fall back on the product's own 5,
    // so the price is 0.00 and is typed by hand: 2 × 4 = 8.
    EXPECT_EQ(cell(1, LineGrid::DanJia), QStringLiteral("0.00"));
    type(1, LineGrid::DanJia, QStringLiteral("4"));
    boxes->answer = MsgResult::No; // no new note after the save
    w->Command1_Click(16);
    ASSERT_EQ(boxes->texts(), QStringList{"单据保存成功，是否继续开新单？"});
    // The save has entered the typed customer in DT_客户档案 under a number of its own. The stored
    // note and the number box must both carry it.
    const QString own =
        db().scalar(QStringLiteral("select 编号 from DT_客户档案 where 客户名称 = '辛新客户'")).toString();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_NE(own, picked);
    const QString number = w->Text1[0]->text();
    EXPECT_EQ(db().scalar(QStringLiteral("select 客户编号 from T_开单_主信息 where 送货单号 = ?"), {number}).toString(), own);
    EXPECT_EQ(w->Text1[9]->text(), own);

    // Statistics by customer: each customer's own note under its own number.
    QStringList rows;
    // Collects the rows from the statistics window while it is open, joining the first four
    // columns into one text for comparison.
    modal.actions[reports::TongJiList::kName] = [&rows](QWidget *shown) {
        auto *t = static_cast<reports::TongJiList *>(shown);
        for (int r = 1; r <= t->Grid1->maxRows(); ++r)
            rows << QStringList{t->Grid1->text(1, r), t->Grid1->text(2, r), t->Grid1->text(3, r), t->Grid1->text(4, r)}
                        .join(QLatin1Char('|'));
    };
    // The query runs with the settings it opens with. G1 is dated 2027-03-01 and the fixed clock
    // stands at 2027-03-05, and both notes are expected in the result.
    reports::ChaXunTJ query;
    query.SSCommand2[1]->click();
    rows.sort();
    // Each customer has a row with its number, name, quantity and amount: 1 and 10.00 for the
    // picked one, 2 and 8.00 for the typed one. Both lists are sorted because the order of the
    // rows is not being tested.
    QStringList expected{picked + QStringLiteral("|绿源超市|1|10.00"), own + QStringLiteral("|辛新客户|2|8.00")};
    expected.sort();
    EXPECT_EQ(rows, expected);
}

} // namespace
