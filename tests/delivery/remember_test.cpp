// Customers and products a saved note names that the master data lacks.
#include "tests/delivery/notefixture.h"

namespace {

using delivery::LineGrid;

// The value "-1" switches remembering on, for customers and products separately. Tests that need
// it off set the parameters again.
class Remember : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
        setParam(QStringLiteral("记忆产品"), QStringLiteral("-1"));
    }
};

TEST_F(Remember, AddsEachNewProductOnceWithItsFirstLine) {
    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 单价, 状态) values ('A0', 'A', 1, '无效')"));
    note.Text1[1] = QStringLiteral("甲");
    typeLine(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A1"));
    typeLine(2, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("B1"));
    typeLine(3, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("A2"));
    // C comes twice, and its first line wins: code C1, price 3, cost 1.2 and category 五金 are
    // stored, while C2 with price 4 is dropped.
    typeLine(4, QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("C1"));
    type(4, LineGrid::ChengBenJia, QStringLiteral("1.2"));
    type(4, LineGrid::ChanPinLeiBie, QStringLiteral("五金"));
    typeLine(5, QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("C2"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0])) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // In SQLite a null joined with || makes the whole text null, hence ifnull for the columns the
    // inserted row A leaves unset. B shows that a cost not typed is stored as 0.0 and not as null.
    EXPECT_EQ(column(QStringLiteral("select 产品名称 || '/' || 产品编号 || '/' || 单价 || '/' || ifnull(成本价, '') || '/' || "
                                    "ifnull(产品类别, '') || '/' || 状态 || '/' || ifnull(拼音码, '') from DT_产品档案 "
                                    "order by 序号")),
              (QStringList{"A/A0/1.0///无效/", "B/B1/2.5/0.0//有效/B", "C/C1/3.0/1.2/五金/有效/C"}));
}

TEST_F(Remember, AddsANewCustomerOnceFromTheHeader) {
    // The spaces around the name must go before it is stored, and the quote in it must reach the
    // table as plain text.
    note.Text1[1] = QStringLiteral("  O'Neil 商店 ");
    note.Text1[2] = QStringLiteral("路1号");
    // Only the ends are trimmed; the line break inside the remark stays.
    note.Text1[6] = QStringLiteral(" 第一行\r\n第二行 ");
    note.Combo1[1] = QStringLiteral("王五");
    typeLine(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    // The second save finds the customer by name and must not add a second row.
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    auto rs = db().query(QStringLiteral("select * from DT_客户档案"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, "客户名称"), QStringLiteral("O'Neil 商店"));
    EXPECT_EQ(rs.text(0, "地址"), QStringLiteral("路1号"));
    EXPECT_EQ(rs.text(0, "业务员"), QStringLiteral("王五"));
    EXPECT_EQ(rs.text(0, "备注"), QStringLiteral("第一行\r\n第二行"));
    // Latin letters are put in upper case, the quote and the space stay, and 商店 gives the initials
    // SD.
    EXPECT_EQ(rs.text(0, "拼音码"), QStringLiteral("O'NEIL SD"));
    // A code as the customer dialog stores one: the text of the code box, here empty.
    EXPECT_FALSE(rs.isNull(0, "客户编码"));
    EXPECT_EQ(rs.text(0, "客户编码"), QString());
}

// A customer picked into the note and a new name typed over it: the new
// customer is remembered without the picked customer's code, so it gets
// none of that customer's prices.
TEST_F(Remember, ANameTypedOverAPickedCustomerIsRememberedWithoutItsCode) {
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 客户编码) values ('绿源超市', 'C002')"));
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'C002', '7.25')"));
    note.Text1[1] = QStringLiteral("绿源超市");
    note.Text1[20] = QStringLiteral("C002"); // as the customer pick fills it
    // Only the name changes here; this test does not clear box 20 itself, so the save must not
    // carry C002 over to the new customer.
    note.Text1[1] = QStringLiteral("辛新客户");
    typeLine(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0])) << boxes->texts().join(QLatin1Char('|')).toStdString();
    const auto rs = db().query(QStringLiteral("select 客户编码 from DT_客户档案 where 客户名称 = '辛新客户'"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_FALSE(rs.isNull(0, "客户编码"));
    EXPECT_EQ(rs.text(0, "客户编码"), QString());
    // Prices hang on the customer code. Had the new customer been stored with C002, this join
    // would find the price 7.25 and count 1.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户单价 p join DT_客户档案 k on k.客户编码 = p.客户编码 "
                                         "where k.客户名称 = '辛新客户'"))
                  .toInt(),
              0);
}

TEST_F(Remember, PricesAreRoundedToThePricePatternAsTheProductDialogRoundsThem) {
    // The pattern's decimals decide the rounding: 3.456 becomes 3.46 under #0.00 and 3.5 under
    // #0.0, and under #0 -2.6 becomes -3 and 7.5 becomes 8. A blank cost is stored as 0.
    const struct {
        const char *pattern, *price, *cost;
        double storedPrice, storedCost;
    } cases[] = {{"#0.00", "3.456", "1.004", 3.46, 1.0}, {"#0.0", "3.456", "", 3.5, 0.0}, {"#0", "-2.6", "7.5", -3, 8},
                 {"#,##0.00", "1234.567", "", 1234.57, 0.0}};
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        setParam(QStringLiteral("单价格式"), QString::fromUtf8(c.pattern));
        // The pattern has just changed, so the note and its grid are set up again before anything
        // is typed.
        note.new_DanJu();
        note.init_Grid();
        note.Text1[1] = QStringLiteral("甲");
        // Each case needs a name of its own, since a name already in the master data would not be
        // added again and the new rounding would not show.
        const QString name = QStringLiteral("新品%1").arg(++i);
        typeLine(1, name, QStringLiteral("1"), QString::fromUtf8(c.price));
        type(1, LineGrid::ChengBenJia, QString::fromUtf8(c.cost));
        ASSERT_TRUE(note.saveDanJu(note.Text1[0])) << boxes->texts().join(QLatin1Char('|')).toStdString();
        const auto rs = db().query(QStringLiteral("select 单价, 成本价 from DT_产品档案 where 产品名称 = ?"), {name});
        ASSERT_EQ(rs.size(), 1);
        EXPECT_DOUBLE_EQ(rs.value(0, "单价").toDouble(), c.storedPrice);
        EXPECT_DOUBLE_EQ(rs.value(0, "成本价").toDouble(), c.storedCost);
    }
}

TEST_F(Remember, SwitchedOffAddsNothing) {
    // Only "-1" is used as the switch-on value in these tests; "1", which looks like yes, leaves
    // remembering off just as "0" and an empty value do.
    for (const char *v : {"0", "1", ""}) {
        SCOPED_TRACE(v);
        setParam(QStringLiteral("记忆客户"), QString::fromUtf8(v));
        setParam(QStringLiteral("记忆产品"), QString::fromUtf8(v));
        note.new_DanJu();
        note.Text1[1] = QStringLiteral("乙");
        typeLine(1, QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("1"));
        ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    }
    // Counted once after the loop: three notes were saved with customer 乙 and product D, and none
    // of them may have added a row.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_产品档案")).toInt(), 0);
}

} // namespace
