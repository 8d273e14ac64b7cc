/*
 * Tests how my_mod finds the price of a product for a customer. danJiaByGuiZe chooses by a rule
 * code between the product's own price, the customer's price and the last price sold, and formats
 * the result. The two lookups behind it return stored text: getKeHuDanJia goes by customer code,
 * get_ShangCiJia by customer name over the delivery notes. The fixture supplies notes and customer
 * prices that would give wrong answers if a filter were missed, and the recorded message boxes
 * show which failures are reported.
 */
#include "core/danjia.h"
#include "core/mainmodule.h"
#include "tests/common/testenv.h"

using platform::MsgIcon;

namespace {

platform::Database &db() { return MainModule::db(); }

// One delivery note of one line of product P1.
void sale(const QString &number, const QString &customer, const QString &state, const QString &price,
          const QString &product = QStringLiteral("P1")) {
    // Note and line are joined by 送货单号. Bound values let a name such as O'Brien through without
    // escaping.
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values (?, ?, ?)"), {number, customer, state});
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 数量, 单价) values (?, ?, '螺丝', 1, ?)"),
              {number, product, price});
}

class Prices : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // 甲's newest note by number in text order is N9 (N95 is voided).
        sale(QStringLiteral("N10"), QStringLiteral("甲"), QStringLiteral("已签回"), QStringLiteral("10.5"));
        sale(QStringLiteral("N9"), QStringLiteral("甲"), QStringLiteral("未打印"), QStringLiteral("9"));
        sale(QStringLiteral("N95"), QStringLiteral("甲"), QStringLiteral("已作废"), QStringLiteral("95"));
        // N99 and N98 both sort above N9, so either would win if the customer or the product were
        // ignored.
        sale(QStringLiteral("N99"), QStringLiteral("乙"), QStringLiteral("已打印"), QStringLiteral("99"));
        sale(QStringLiteral("N98"), QStringLiteral("甲"), QStringLiteral("已打印"), QStringLiteral("98"), QStringLiteral("P2"));
        sale(QStringLiteral("N50"), QStringLiteral("O'Brien"), QStringLiteral("已收款"), QStringLiteral("50"));
        // K''2 is the SQL spelling of the code K'2; its price abc serves as the one that is no
        // number.
        db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '7.25'), "
                                 "('P1', 'K''2', 'abc')"));
    }
};

TEST_F(Prices, TheRuleChoosesThePriceInThePricePattern) {
    struct Case {
        const char *rule;
        QVariant ownPrice;
        const char *code, *name;
        const char *expected;
    };
    // Rule 1 takes the own price, 0 gives zero, 2 the customer's price and 3 the last price. Other
    // codes, here 7 and empty, act like 1. The pattern turns 12.5 into 12.50.
    const Case cases[] = {
        {"1", 12.5, "K1", "甲", "12.50"},
        {"0", 12.5, "K1", "甲", "0.00"},
        {"2", 12.5, "K1", "甲", "7.25"},
        {"2", 12.5, "K9", "甲", "0.00"},   // no price for this customer
        {"2", 12.5, "K'2", "甲", "0.00"},  // a price that is no number
        {"3", 12.5, "K1", "甲", "9.00"},   // N9 > N10 as text; the voided N95 does not count
        {"3", 12.5, "K1", "丙", "0.00"},   // never sold to this customer
        {"3", 12.5, "", "O'Brien", "50.00"},
        {"7", 12.5, "K1", "甲", "12.50"},
        {"", 12.5, "K1", "甲", "12.50"},
        {"", QVariant(), "K1", "甲", "0.00"}, // a product without a price
    };
    for (const Case &c : cases)
        EXPECT_EQ(my_mod::danJiaByGuiZe(QString::fromUtf8(c.rule), c.ownPrice, QString::fromUtf8(c.code),
                                        QString::fromUtf8(c.name), QStringLiteral("P1"), QStringLiteral("#0.00")),
                  QString::fromUtf8(c.expected))
            << c.rule << " " << c.code << " " << c.name;
    // A price that is missing or no number is an ordinary zero and raises no message.
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(Prices, LookupsGiveTheStoredTextOrZero) {
    EXPECT_EQ(my_mod::getKeHuDanJia(QStringLiteral("K1"), QStringLiteral("P1")), QStringLiteral("7.25"));
    EXPECT_EQ(my_mod::getKeHuDanJia(QStringLiteral("K1"), QStringLiteral("P2")), QStringLiteral("0"));
    // The lookups do not format: 98 stays 98, and nothing found gives a bare 0.
    EXPECT_EQ(my_mod::get_ShangCiJia(QStringLiteral("甲"), QStringLiteral("P2")), QStringLiteral("98"));
    EXPECT_EQ(my_mod::get_ShangCiJia(QStringLiteral("甲"), QStringLiteral("P3")), QStringLiteral("0"));
    // Voiding N9 makes N10 the newest note that counts.
    db().exec(QStringLiteral("update T_开单_主信息 set 单据状态 = '已作废' where 送货单号 = 'N9'"));
    EXPECT_EQ(my_mod::get_ShangCiJia(QStringLiteral("甲"), QStringLiteral("P1")), QStringLiteral("10.5"));
}

TEST_F(Prices, AFailingCustomerPriceReadIsReportedByItsWindowAndCountsAsZero) {
    // Dropping the table makes the read itself fail, which differs from finding no row: that gives
    // 0 without a message.
    db().exec(QStringLiteral("drop table DT_客户单价"));
    // This prepares the last-price check at the end of the test.
    db().exec(QStringLiteral("drop view DV_统计基表"));
    EXPECT_EQ(my_mod::getKeHuDanJia(QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("CanKaoJiaGe")),
              QStringLiteral("0"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The window name passed as third argument appears in the message, so the user can tell where
    // the read failed.
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:CanKaoJiaGe，过程：getKeHuDanJia,")))
        << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    // The last price fails quietly.
    EXPECT_EQ(my_mod::get_ShangCiJia(QStringLiteral("甲"), QStringLiteral("P1")), QStringLiteral("0"));
    // The count is still 1, so the second failure added no box.
    EXPECT_EQ(boxes->calls.size(), 1u);
}

} // namespace
