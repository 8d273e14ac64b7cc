#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "sales/danjiashezhi.h"
#include "sales/kehu.h"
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

class DanJiaTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('甲', 'K1'), ('乙', 'K2'), ('丙', 'K2')"));
        window.Label1[3]->setText(QStringLiteral(" P1 "));
    }
    QStringList listed() {
        QStringList out;
        for (int r = 1; r <= window.Grid1->maxRows(); ++r)
            out << window.Grid1->fieldText(r, QStringLiteral("客户名称")) + QLatin1Char('=') +
                       window.Grid1->fieldText(r, QStringLiteral("单价"));
        return out;
    }
    // Adds through the dialog: the customer as the customer list picks it.
    void add(const QString &code, const QString &name, const QString &price) {
        modal.actions[DanJiaByKeHuAdd::kName] = [=](QWidget *w) {
            auto *d = static_cast<DanJiaByKeHuAdd *>(w);
            EXPECT_FALSE(d->PushButton1[0]->isHidden());
            EXPECT_TRUE(d->PushButton1[1]->isHidden());
            EXPECT_EQ(d->Text2->text(), QStringLiteral("P1"));
            d->text1[3]->setText(code);
            d->text1[0]->setText(name);
            d->text1[1]->setText(price);
            d->text1_2->setPlainText(QStringLiteral(" 备注\n第二行 "));
            d->PushButton1[0]->click();
        };
        window.PushButton1_Click(1);
    }
    apptest::ModalRecorder modal;
    DanJiaSheZhi window;
};

TEST_F(DanJiaTest, PricesAreListedForCustomersThatHaveTheirCode) {
    add(QStringLiteral("K1"), QStringLiteral("甲"), QStringLiteral(" 12.5 "));
    add(QStringLiteral("K2"), QStringLiteral("乙"), QStringLiteral("8"));
    EXPECT_EQ(boxes->texts(), (QStringList{"操作成功", "操作成功"}));
    // A code two customers share lists its row for each of them.
    EXPECT_EQ(listed(), (QStringList{"甲=12.5", "乙=8", "丙=8"}));
    EXPECT_EQ(db().scalar(QStringLiteral("select 备注 from DT_客户单价 where 客户编码 = 'K1'")).toString(),
              QStringLiteral("备注\n第二行"));

    // A second price for the same pair is refused and the dialog stays.
    boxes->calls.clear();
    add(QStringLiteral("K1"), QStringLiteral("甲"), QStringLiteral("1"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("对于此产品，该客户的单价已经设置，不能重复设置。"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户单价")).toInt(), 2);
}

// A price row needs a picked customer with a code and a price that is a
// number; otherwise the dialog says what is missing, stays open and stores
// nothing, in either mode.
TEST_F(DanJiaTest, AMissingCustomerOrAPriceThatIsNoNumberIsRefusedAndNothingStored) {
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('丁', '')"));
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '5')"));
    window.load_kdj();
    const QString noCustomer = QStringLiteral("请先选择客户。");
    const QString noCode = QStringLiteral("该客户没有客户编码，不能设置单价。请先在客户资料中填写客户编码。");
    const QString noNumber = QStringLiteral("单价必须是数字，请重新输入。");
    const struct {
        bool edit;
        const char *code, *name, *price;
        QString message;
        int focused; // the box the clerk is sent back to
    } cases[] = {
        {false, "", "", "abc", noCustomer, 0},
        {false, "", "", "12", noCustomer, 0},
        {false, "", "丁", "12", noCode, 0},
        {false, "K2", "乙", "abc", noNumber, 1},
        {false, "K2", "乙", "", noNumber, 1},
        {false, "K2", "乙", "12元", noNumber, 1},
        {true, "K1", "甲", "abc", noNumber, 1},
    };
    for (const auto &c : cases) {
        boxes->calls.clear();
        bool open = false;
        QWidget *focused = nullptr, *expected = nullptr;
        modal.actions[DanJiaByKeHuAdd::kName] = [&](QWidget *w) {
            auto *d = static_cast<DanJiaByKeHuAdd *>(w);
            d->text1[3]->setText(QString::fromUtf8(c.code));
            d->text1[0]->setText(QString::fromUtf8(c.name));
            d->text1[1]->setText(QString::fromUtf8(c.price));
            d->PushButton1[c.edit ? 1 : 0]->click();
            open = d->result() == 0;
            focused = d->focusWidget();
            expected = d->text1[size_t(c.focused)];
        };
        window.PushButton1_Click(c.edit ? 2 : 1);
        ASSERT_EQ(boxes->calls.size(), 1u) << c.price;
        EXPECT_EQ(boxes->calls[0].text, c.message) << c.code << " " << c.price;
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        EXPECT_TRUE(open) << c.price;
        EXPECT_EQ(focused, expected) << c.price;
        EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(客户编码 || '=' || 单价) from DT_客户单价")).toString(),
                  QStringLiteral("K1=5"));
    }
}

TEST_F(DanJiaTest, EditChangesThePickedCustomersRowOrSaysThatItHasNone) {
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价, 备注) values ('P1', 'K1', '5', 'x'), "
                             "('P1', 'K2', '6', null)"));
    window.load_kdj();
    window.Grid1->setActiveCell(1, 1);
    bool open = false;
    auto edit = [&](const QString &code, const QString &price) {
        modal.actions[DanJiaByKeHuAdd::kName] = [&, code, price](QWidget *w) {
            auto *d = static_cast<DanJiaByKeHuAdd *>(w);
            EXPECT_TRUE(d->PushButton1[0]->isHidden());
            EXPECT_EQ(d->text1[0]->text(), QStringLiteral("甲"));
            EXPECT_EQ(d->text1[3]->text(), QStringLiteral("K1"));
            EXPECT_EQ(d->text1_2->toPlainText(), QStringLiteral("x"));
            d->text1[3]->setText(code);
            d->text1[1]->setText(price);
            d->PushButton1[1]->click();
            open = d->result() == 0;
        };
        window.Grid1->userDoubleClick(1, 1);
    };
    // Another customer picked in the dialog: that customer's row changes.
    edit(QStringLiteral("K2"), QStringLiteral("7"));
    EXPECT_FALSE(open);
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功"});
    EXPECT_EQ(db().scalar(QStringLiteral("select 单价 from DT_客户单价 where 客户编码 = 'K2'")).toString(), QStringLiteral("7"));
    // A customer without a row for this product: nothing saved, said so, the dialog stays.
    boxes->calls.clear();
    edit(QStringLiteral("K3"), QStringLiteral("8"));
    EXPECT_TRUE(open);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:DanJiaByKeHuAdd，过程：up_kdj,")));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户单价 where 单价 = '8'")).toInt(), 0);
}

TEST_F(DanJiaTest, DeleteAsksAndRemovesTheCurrentRowOnly) {
    window.load_kdj();
    // An empty list: 删除 and 修改 do nothing.
    window.PushButton1_Click(0);
    window.PushButton1_Click(2);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(modal.shown.empty());

    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '5'), ('P2', 'K1', '6')"));
    window.load_kdj();
    boxes->answer = MsgResult::Yes;
    window.PushButton1_Click(0);
    EXPECT_EQ(boxes->texts(), (QStringList{"确定要删除吗？", "删除成功！"}));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_EQ(listed(), QStringList{});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户单价")).toInt(), 1);
}

TEST_F(DanJiaTest, TheCustomerButtonPicksFromTheCustomerList) {
    DanJiaByKeHuAdd d(&window);
    modal.actions[KeHu::kName] = [](QWidget *w) { static_cast<KeHu *>(w)->Grid1->userDoubleClick(3, 2); };
    // The customer boxes take no typing and look it; the pick button says what it does.
    EXPECT_EQ(d.PushButton1[4]->text(), QStringLiteral("选择"));
    for (int i : {0, 3}) {
        EXPECT_TRUE(d.text1[size_t(i)]->isReadOnly());
        EXPECT_EQ(d.text1[size_t(i)]->palette().color(QPalette::Base), d.palette().color(QPalette::Window));
    }
    d.PushButton1[4]->click();
    EXPECT_EQ(d.text1[0]->text(), QStringLiteral("乙"));
    EXPECT_EQ(d.text1[3]->text(), QStringLiteral("K2"));
}

} // namespace
