/*
 * Drives the consumption entry window and its two pickers against the test home's database, then
 * checks the stored rows, the list on screen and the recorded message boxes. A save takes the next
 * value from the counter table, joins it to the operator and the date to form the record number,
 * and inserts one row that the window's list then shows. The shared fixture pins the clock and the
 * operator, because both go into that number. The picker fixture adds member and item rows on top
 * and runs each dialog through a recorder in place of a modal loop.
 */
#include "core/dates.h"
#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "sales/xiaofei.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::MsgIcon;
using platform::MsgResult;

namespace {

platform::Database &db() { return MainModule::db(); }

class XiaoFeiTest : public HomeTest {
protected:
    // Records are entered on 5 March 2027.
    core::dates::FixedClock clock{QDateTime(QDate(2027, 3, 5), QTime(9, 30, 0))};

    // The operator is static state shared by the whole process, and some tests change or clear it,
    // so it is set again before each test.
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::CaoZuoYuan_ID = QStringLiteral("7");
        MainModule::CaoZuoYuan_MC = QStringLiteral("小张");
    }
    // The next save uses n + 1: after setCounter(8) the numbers end in 9 and 10. The update has no
    // condition because the table holds a single row; with that row deleted it would change
    // nothing.
    void setCounter(qint64 n) { db().exec(QStringLiteral("update 自动编号 set id = ?"), {n}); }
    // Inserts a record directly, without moving the counter, so a test can plant a number that a
    // later save runs into. `op` goes to YongHuID, the column that decides whose list shows the
    // record.
    void addRecord(const QString &id, const QString &op) {
        db().exec(QStringLiteral("insert into 消费概表 (id, MingCheng, JinE, ShiJian, Kid, XingMing, YongHuMing, YongHuID) "
                                 "values (?, '甲', 1, '2027-03-05 08:00:00', 'K1', '王', '某', ?)"),
                  {id, op});
    }
    // Rowid order is the order of insertion here, so ids().last() is the newest save. Ordering by
    // id would compare text and put a number ending in 10 before one ending in 9.
    QStringList ids() {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select id from 消费概表 order by rowid")).rows)
            out << r[0].toString();
        return out;
    }
    // The record numbers the window's list shows, top down.
    static QStringList listed(const xiaofei &w) {
        QStringList out;
        // Row 0 of the grid holds the headings, so data rows run from 1 to dataRowCnt() inclusive.
        for (int r = 1; r <= w.Grid1->dataRowCnt(); ++r)
            out << w.Grid1->fieldText(r, QStringLiteral("流水编号"));
        return out;
    }
};

// A number is operator + yyyyMMdd + counter, with no padding: "7", "20270305" and 1 give
// "7202703051". The quote in the name, the full-width comma and the blanks around the amount must
// all survive the save.
TEST_F(XiaoFeiTest, NumbersRecordsByOperatorDateAndCounterAndStoresTheBoxes) {
    // A fresh database holds the counter row at 0 and no record.
    EXPECT_EQ(db().query(QStringLiteral("select id from 自动编号")).rows.size(), 1u);
    EXPECT_EQ(db().scalar(QStringLiteral("select id from 自动编号")).toLongLong(), 0);

    xiaofei w;
    // Typed by hand: the member and item tables ship empty.
    w.Text1_0->setText(QStringLiteral("O'Brien 王"));
    w.Text1_1->setText(QStringLiteral("VIP-0001"));
    w.Text1_2->setPlainText(QStringLiteral("洗车，打蜡"));
    w.Text1_3->setText(QStringLiteral(" 12.5 "));
    ASSERT_TRUE(w.SSCommand1_Click());
    {
        // This clock stands in for the fixture's during the second save only, so the row with
        // counter 2 must carry 09:31:00.
        core::dates::FixedClock later(QDateTime(QDate(2027, 3, 5), QTime(9, 31, 0)));
        ASSERT_TRUE(w.SSCommand1_Click());
    }
    // Without an operator the number starts with the date. The counter is shared, not kept per
    // operator, so this save still gets 3: "202703053".
    MainModule::CaoZuoYuan_ID.clear();
    ASSERT_TRUE(w.SSCommand1_Click());

    EXPECT_EQ(ids(), (QStringList{"7202703051", "7202703052", "202703053"}));
    const auto rs = db().query(QStringLiteral("select * from 消费概表 where id = '7202703052'"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, "MingCheng"), QStringLiteral("洗车，打蜡"));
    EXPECT_EQ(rs.value(0, "JinE").toDouble(), 12.5);
    EXPECT_EQ(rs.text(0, "ShiJian"), QStringLiteral("2027-03-05 09:31:00"));
    EXPECT_EQ(rs.text(0, "Kid"), QStringLiteral("VIP-0001"));
    EXPECT_EQ(rs.text(0, "XingMing"), QStringLiteral("O'Brien 王"));
    EXPECT_EQ(rs.text(0, "YongHuMing"), QStringLiteral("小张"));
    EXPECT_EQ(rs.text(0, "YongHuID"), QStringLiteral("7"));
    // The window has no box for this column; a new record reads as 0.
    EXPECT_EQ(rs.value(0, "ZhuangTai").toInt(), 0);

    // One box for each of the three saves.
    ASSERT_EQ(boxes->calls.size(), 3u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("成功！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    // The boxes keep what was typed.
    EXPECT_EQ(w.Text1_3->text(), QStringLiteral(" 12.5 "));
    EXPECT_EQ(w.Text1_2->toPlainText(), QStringLiteral("洗车，打蜡"));
}

// The counter starts at 8, so the two saves end in 9 and 10. Compared as text, "7202703059" and
// "72027030510" first differ at the tenth character, where '9' is greater than '1', so the older
// record stands on top.
TEST_F(XiaoFeiTest, ListShowsTheOperatorsRecordsInDescendingTextOrder) {
    setCounter(8);
    // Stored before the window opens, so operator 7's list and count must leave it out.
    addRecord(QStringLiteral("8202703051"), QStringLiteral("8"));
    xiaofei w;
    w.Text1_3->setText(QStringLiteral("1"));
    ASSERT_TRUE(w.SSCommand1_Click());
    ASSERT_TRUE(w.SSCommand1_Click());
    EXPECT_EQ(listed(w), (QStringList{"7202703059", "72027030510"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("2条记录"));
    // The grid takes the column first, then the row: column 4 of the first data row is the time.
    EXPECT_EQ(w.Grid1->text(4, 1), QStringLiteral("2027-03-05 09:30:00"));

    // Another operator sees only their own record.
    MainModule::CaoZuoYuan_ID = QStringLiteral("8");
    // The operator is read when the list is loaded, not when the window is built, so the same
    // window switches to operator 8's records.
    w.Command3->click();
    EXPECT_EQ(listed(w), QStringList{"8202703051"});
    EXPECT_EQ(w.Label3->text(), QStringLiteral("1条记录"));
}

// `typed` is UTF-8 text; `stored` matters only where the amount is accepted.
struct AmountCase {
    const char *typed;
    bool accepted;
    double stored;
};

// Blanks are dropped at the ends but not inside, so " 12.5 " passes and "1 2" fails. Rounding
// keeps four decimals: 0.123456 becomes 0.1235. A negative amount is accepted.
TEST_F(XiaoFeiTest, AmountMustBeANumberAndIsKeptToFourDecimals) {
    const AmountCase cases[] = {
        {"abc", false, 0},  {"", false, 0},       {"12元", false, 0},      {"1 2", false, 0},
        {" 12.5 ", true, 12.5}, {"3", true, 3}, {"0.123456", true, 0.1235}, {"-2.5", true, -2.5},
    };
    xiaofei w;
    for (const AmountCase &c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptying the table makes the row count below speak for this case alone. The counter is
        // left to run on.
        db().exec(QStringLiteral("delete from 消费概表"));
        boxes->calls.clear();
        // Focus starts in another box, so the check below proves that the refused save moved it to
        // the amount.
        w.Text1_0->setFocus();
        w.Text1_3->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(w.SSCommand1_Click(), c.accepted);
        const auto rs = db().query(QStringLiteral("select JinE, MingCheng, Kid, XingMing from 消费概表"));
        if (!c.accepted) {
            EXPECT_TRUE(rs.empty());
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_EQ(boxes->calls[0].text, QStringLiteral("消费金额必须为数字"));
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
            // The window's focusWidget() names the child that holds its focus even while the
            // window is not shown or active.
            EXPECT_EQ(w.focusWidget(), w.Text1_3);
            continue;
        }
        // Nothing but the amount is required.
        ASSERT_EQ(rs.size(), 1);
        EXPECT_DOUBLE_EQ(rs.value(0, "JinE").toDouble(), c.stored);
        EXPECT_EQ(rs.text(0, "MingCheng"), QString());
        EXPECT_EQ(rs.text(0, "Kid"), QString());
    }
}

// With no counter row the save works out the counter from the stored numbers. The counter parts
// here are 1 to 5, then 4 from "12" + "20261231" + "4" and 2 from "20270305" + "2", so the next is
// 6. Comparing whole numbers would wrongly pick 12202612314 as the largest.
TEST_F(XiaoFeiTest, MissingCounterRowContinuesAfterTheLargestStoredNumber) {
    setCounter(5);
    for (int i = 1; i <= 5; ++i)
        addRecord(QStringLiteral("720270305%1").arg(i), QStringLiteral("7"));
    // Other operators' and days' numbers: only the counter part counts.
    addRecord(QStringLiteral("12202612314"), QStringLiteral("12"));
    addRecord(QStringLiteral("202703052"), QString());
    db().exec(QStringLiteral("delete from 自动编号"));
    // The database step does not ship the row again.
    core::dbsetup::apply(db());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 自动编号")).toInt(), 0);

    xiaofei w;
    w.Text1_3->setText(QStringLiteral("8"));
    ASSERT_TRUE(w.SSCommand1_Click());
    EXPECT_EQ(ids().last(), QStringLiteral("7202703056"));
    // The first save puts the row back, and the second one counts on from it to 7.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from 自动编号")).toInt(), 1);
    ASSERT_TRUE(w.SSCommand1_Click());
    EXPECT_EQ(ids().last(), QStringLiteral("7202703057"));
}

// The counter stands at 0, so the first save builds "7202703051", which the planted record already
// holds.
TEST_F(XiaoFeiTest, DuplicateNumberFailsTheSaveAndInsertsNothing) {
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"));
    xiaofei w;
    w.Text1_0->setText(QStringLiteral("李"));
    w.Text1_3->setText(QStringLiteral("5"));
    EXPECT_FALSE(w.SSCommand1_Click());
    // The database error is reported first, then the window's own message that adding failed.
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出现异常错误")));
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出现异常错误").size()); // the description follows
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("添加出错！"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    EXPECT_EQ(ids(), QStringList{"7202703051"});
    EXPECT_EQ(w.Text1_0->text(), QStringLiteral("李"));
    // The attempt used up its number; the next save goes through.
    ASSERT_TRUE(w.SSCommand1_Click());
    // The counter moved on to 2 although the first save failed; if it had not, each retry would
    // meet the same duplicate.
    EXPECT_EQ(ids().last(), QStringLiteral("7202703052"));
}

TEST_F(XiaoFeiTest, ClearingAsksFirst) {
    xiaofei w;
    const auto fill = [&] {
        w.Text1_0->setText(QStringLiteral("王"));
        w.Text1_1->setText(QStringLiteral("K9"));
        w.Text1_2->setPlainText(QStringLiteral("甲"));
        w.Text1_3->setText(QStringLiteral("9"));
    };
    fill();
    // The recorder gives this answer to the question box, so it has to be set before the click.
    boxes->answer = MsgResult::No;
    w.SSCommand2->click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("你真的要清空所有数据吗?"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    // Joining the four boxes checks them in one comparison: after No they must all be unchanged,
    // after Yes the joined text must be empty.
    EXPECT_EQ(w.Text1_0->text() + w.Text1_1->text() + w.Text1_2->toPlainText() + w.Text1_3->text(),
              QStringLiteral("王K9甲9"));
    boxes->answer = MsgResult::Yes;
    w.SSCommand2->click();
    EXPECT_EQ(w.Text1_0->text() + w.Text1_1->text() + w.Text1_2->toPlainText() + w.Text1_3->text(), QString());
}

class PickerTest : public XiaoFeiTest {
protected:
    // The rows contain quotes, a percent sign and a NULL, so that searches and picks meet
    // characters with a meaning in SQL. The base set-up runs first because it makes the database
    // ready.
    void SetUp() override {
        XiaoFeiTest::SetUp();
        db().exec(QStringLiteral("insert into 客户 values ('C01', '王芳', '女', '13800001111', 'Y1', 20), "
                                 "('C02', 'O''Neil', '男', '02155556666', 'Y2', 0), "
                                 "('C03', '李雷', '男', '13800002222', NULL, 5)"));
        db().exec(QStringLiteral("insert into 消费项目表 values ('X1', '洗车', 'xc'), ('X2', '打蜡', 'dl'), "
                                 "('X3', '50%折扣卡', 'zkk'), ('X4', '老王''s 套餐', 'lwtc')"));
    }
    // Opens a picker from the window and runs `act` on it instead of a modal loop.
    template <class Picker>
    void open(xiaofei &w, QPushButton *button, const std::function<void(Picker &)> &act) {
        apptest::ModalRecorder modal;
        // The action is filed under the dialog's name, chosen by the button. `Picker` must match
        // that button: qobject_cast returns null for another class, and the result is
        // dereferenced.
        modal.actions[button == w.Command1 ? QStringLiteral("KeHuList") : QStringLiteral("XiangMuList")] =
            [&](QWidget *p) { act(*qobject_cast<Picker *>(p)); };
        // The action runs inside click(), so by the next line the dialog has finished and the
        // window has taken over the choice.
        button->click();
        ASSERT_EQ(modal.shown.size(), 1u);
    }
    static QStringList column(const XiaoFeiPicker &p, const QString &field) {
        QStringList out;
        for (int r = 1; r <= p.Grid1->dataRowCnt(); ++r)
            out << p.Grid1->fieldText(r, field);
        return out;
    }
};

TEST_F(PickerTest, MemberPickerSearchesNumberNameAndPhoneAndFillsTheMemberBoxes) {
    xiaofei w;
    open<KeHuList>(w, w.Command1, [&](KeHuList &p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("输入VIP会员的卡号，或姓名，或电话号码，然后双击选择"));
        EXPECT_EQ(p.Label1->text(), QStringLiteral("3条记录"));
        EXPECT_EQ(p.Grid1->text(6, 0), QStringLiteral("目前积分"));
        // "  138 " is trimmed and found in the phones of C01 and C03, "c03" matches regardless of
        // case, "%" is plain text that no member contains, and an empty search lists everyone.
        const struct {
            const char *search;
            QStringList numbers;
        } cases[] = {
            {"  138 ", {"C01", "C03"}}, {"O'N", {"C02"}}, {"c03", {"C03"}}, {"芳", {"C01"}}, {"%", {}}, {"", {"C01", "C02", "C03"}},
        };
        for (const auto &c : cases) {
            // Changing the text is enough to run the search; no button is pressed.
            p.Text1->setText(QString::fromUtf8(c.search));
            EXPECT_EQ(column(p, QStringLiteral("编号")), c.numbers) << c.search;
            EXPECT_EQ(p.Label1->text(), QString::number(c.numbers.size()) + QStringLiteral("条记录"));
        }
        p.Text1->setText(QStringLiteral("李"));
        // The search for 李 leaves one row, so row 1 is C03.
        p.Grid1_DblClick(1, 1);
        EXPECT_EQ(p.result(), QDialog::Accepted);
    });
    EXPECT_EQ(w.Text1_0->text(), QStringLiteral("李雷"));
    EXPECT_EQ(w.Text1_1->text(), QStringLiteral("C03"));
}

TEST_F(PickerTest, ItemPickerAppendsEachPickedItem) {
    xiaofei w;
    const auto pickItem = [&](const char *search) {
        open<XiangMuList>(w, w.Command2, [&](XiangMuList &p) {
            EXPECT_EQ(p.windowTitle(), QStringLiteral("输入消费项目名称，或拼音码，然后双击选择"));
            // isHidden() reports that the button itself was hidden, which isVisible() could not
            // tell in a dialog that is not on screen.
            EXPECT_TRUE(p.Command1->isHidden());
            p.Text1->setText(QString::fromUtf8(search));
            // Exactly one match guarantees that the double-click on row 1 picks the intended item.
            ASSERT_EQ(p.Grid1->dataRowCnt(), 1) << search;
            EXPECT_EQ(p.Label1->text(), QStringLiteral("1条记录"));
            p.Grid1_DblClick(1, 1);
        });
    };
    pickItem("xc");   // pinyin code
    pickItem("打蜡"); // name
    EXPECT_EQ(w.Text1_2->toPlainText(), QStringLiteral("洗车，打蜡"));
    // After clearing, the next pick must come without a leading separator; "，" only goes between
    // items.
    w.Text1_2->clear();
    pickItem("'s");   // a quote in the search
    pickItem("50%");  // "%" searched as text
    EXPECT_EQ(w.Text1_2->toPlainText(), QStringLiteral("老王's 套餐，50%折扣卡"));

    w.Text1_3->setText(QStringLiteral("30"));
    ASSERT_TRUE(w.SSCommand1_Click());
    EXPECT_EQ(db().scalar(QStringLiteral("select MingCheng from 消费概表")).toString(),
              QStringLiteral("老王's 套餐，50%折扣卡"));
}

// Closing the connection first means the picker can list the four items only by opening it again,
// and it must do so without a message box.
TEST_F(PickerTest, ItemPickerReopensAClosedConnection) {
    MainModule::conn->close();
    XiangMuList p;
    EXPECT_EQ(p.Label1->text(), QStringLiteral("4条记录"));
    EXPECT_TRUE(boxes->calls.empty());

    // The database gone: the picker says so and lists nothing.
    MainModule::conn->close();
    // The connection is closed before the file is removed, so the second picker has to reopen a
    // database that no longer exists.
    QFile::remove(home->dbPath());
    XiangMuList q;
    EXPECT_EQ(q.Grid1->dataRowCnt(), 0);
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("数据连接失败，请重启软件，重新操作")));
}

} // namespace
