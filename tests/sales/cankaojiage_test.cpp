/*
 * Checks that CanKaoJiaGe finds three prices for a customer and product and writes the chosen one
 * into the opener's edit field. The fixture plays the opener with a plain widget holding a
 * QLineEdit named Text3, and hands over the search values as properties before setForm() is
 * called.
 */
#include "core/mainmodule.h"
#include "sales/cankaojiage.h"
#include "tests/common/testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

platform::Database &db() { return MainModule::db(); }

class CanKaoJiaGeTest : public HomeTest {
protected:
    void open(CanKaoJiaGe &w) {
        w.setProperty("opener", QVariant::fromValue<QWidget *>(&entry));
        // The apostrophe in the customer name would break a query that pasted the name into its
        // SQL text unescaped.
        const std::pair<const char *, const char *> vars[] = {{"strKhbm", "K1"},  {"strKhmc", "O'Brien"}, {"strCpbh", "P1"},
                                                              {"strCpmc", "螺丝"}, {"strGuige", "M6"},     {"strDw", "个"}};
        for (const auto &[name, value] : vars)
            w.setProperty(name, QString::fromUtf8(value));
        w.setForm();
    }
    QStringList prices(const CanKaoJiaGe &w) { return {w.Label2[1]->text(), w.Label2[2]->text(), w.Label2[3]->text()}; }
    QWidget entry;
    // Declared after entry because the initializer makes the edit a child of it; entry then owns
    // and deletes it.
    QLineEdit *Text3 = [this] {
        auto *e = new QLineEdit(QStringLiteral("旧价"), &entry);
        e->setObjectName(QStringLiteral("Text3"));
        return e;
    }();
};

TEST_F(CanKaoJiaGeTest, ShowsThreePricesAndHandsTheChosenOneToTheCellEditor) {
    CanKaoJiaGe none;
    open(none);
    EXPECT_EQ(prices(none), (QStringList{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(none.Label2[0]->text(), QStringLiteral("O'Brien"));
    EXPECT_EQ(none.SSPanel1[1]->text(), QStringLiteral("M6"));
    // 确定 with no option empties the editor and the variables.
    none.PushButton[0]->click();
    EXPECT_EQ(Text3->text(), QString());
    EXPECT_TRUE(none.strKhmc.isEmpty() && none.strCpbh.isEmpty());

    db().exec(QStringLiteral("insert into DT_产品档案 (产品编号, 产品名称, 单价) values ('P1', '螺丝', 12.5)"));
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'K1', '11')"));
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values ('N1', 'O''Brien', '已打印')"));
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 单价) values ('N1', 'P1', '10.456')"));
    // Each price as stored, at least in 单价格式: the last price keeps its third decimal.
    const QStringList expected = {"12.50", "11.00", "10.456"};
    // A new window for each option, so no earlier choice carries over. Options 0, 1 and 2 yield
    // the product's price 12.50, the customer's price 11.00 and the price 10.456 from the note.
    for (int option = 0; option < 3; ++option) {
        CanKaoJiaGe w;
        open(w);
        EXPECT_EQ(prices(w), expected);
        w.SSOption[size_t(option)]->setChecked(true);
        w.PushButton[0]->click();
        EXPECT_EQ(Text3->text(), expected[option]);
    }
    // 取消 leaves the editor alone.
    CanKaoJiaGe w;
    open(w);
    // Option 0 would write 12.50, so the 10.456 left by the loop's last pass proves that nothing
    // was written.
    w.SSOption[0]->setChecked(true);
    w.PushButton[1]->click();
    EXPECT_EQ(Text3->text(), QStringLiteral("10.456"));
    EXPECT_TRUE(boxes->calls.empty());
}

} // namespace
