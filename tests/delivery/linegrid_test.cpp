// The line grid's columns from the field settings, the header lists and the
// amounts and totals.
#include "tests/delivery/notefixture.h"

namespace {

using delivery::LineGrid;

class Grid : public NoteTest {
protected:
    void setField(const QString &field, const QString &caption, const QString &shown, const QString &width) {
        db().exec(QStringLiteral("update DT_表字段 set 显示名 = ?, 显示 = ?, 列宽 = ? where 字段名 = ?"),
                  {caption, shown, width, field});
    }
    QStringList captions() const {
        QStringList out;
        for (int c = 1; c < LineGrid::kCols; ++c)
            out << note.MS1.text(0, c);
        return out;
    }
    QList<int> widths() const {
        QList<int> out;
        for (int c = 0; c < LineGrid::kCols; ++c)
            out << note.MS1.width(c);
        return out;
    }
};

TEST_F(Grid, NewDatabaseShowsFixedColumnsAtBuiltInWidths) {
    EXPECT_EQ(captions(), (QStringList{"产品编号", "产品名称", "规格", "单位", "数量", "单价", "金额", "备注", "序号", "成本价",
                                       "产品类别", "折扣", "颜色", "备用字段1", "备用字段2", "备用字段3", "备用字段4",
                                       "备用字段5", "备用字段6", "备用字段7"}));
    EXPECT_EQ(widths(), (QList<int>{360, 1200, 2700, 1200, 1200, 1200, 1200, 1200, 2400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(note.MS1.rows(), 29);
    EXPECT_EQ(note.MS1.text(28, 0), QStringLiteral("28"));
    for (int i : {16, 17, 18, 19, 21, 22, 23})
        EXPECT_FALSE(note.Label8Visible[size_t(i)]) << i;
}

TEST_F(Grid, FieldSettingsShapeTheColumns) {
    setField(QStringLiteral("产品名称"), QStringLiteral("品名"), QString(), QStringLiteral("3000"));
    setField(QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("1"), QStringLiteral("0"));
    setField(QStringLiteral("成本价"), QStringLiteral("进价"), QString(), QStringLiteral("900"));
    setField(QStringLiteral("产品类别"), QStringLiteral("类别"), QStringLiteral("1"), QStringLiteral("800"));
    setField(QStringLiteral("折扣"), QStringLiteral("折"), QStringLiteral("1"), QStringLiteral("0"));
    setField(QStringLiteral("颜色"), QStringLiteral("色"), QStringLiteral("0"), QStringLiteral("700"));
    setField(QStringLiteral("序号"), QStringLiteral("键"), QStringLiteral("1"), QStringLiteral("500"));
    setField(QStringLiteral("预备字段1"), QStringLiteral("车次"), QStringLiteral("1"), QStringLiteral("0"));
    note.new_DanJu();
    note.init_Grid();
    const QList<int> w = widths();
    EXPECT_EQ(note.MS1.text(0, LineGrid::ChanPinMingCheng), QStringLiteral("品名"));
    EXPECT_EQ(w[LineGrid::ChanPinMingCheng], 3000);
    // A fixed column keeps its built-in width under "0", whatever 显示 says.
    EXPECT_EQ(note.MS1.text(0, LineGrid::GuiGe), QStringLiteral("型号"));
    EXPECT_EQ(w[LineGrid::GuiGe], 1200);
    // 成本价 shows exactly when it has a width of its own.
    EXPECT_EQ(w[LineGrid::ChengBenJia], 900);
    EXPECT_EQ(note.MS1.text(0, LineGrid::ChengBenJia), QStringLiteral("进价"));
    EXPECT_EQ(w[LineGrid::ChanPinLeiBie], 800);
    EXPECT_EQ(note.MS1.text(0, LineGrid::ChanPinLeiBie), QStringLiteral("类别"));
    // Shown with width "0" stays hidden; not "1" is hidden.
    EXPECT_EQ(w[LineGrid::ZheKou], 0);
    EXPECT_EQ(w[LineGrid::YanSe], 0);
    EXPECT_EQ(note.MS1.text(0, LineGrid::YanSe), QStringLiteral("颜色"));
    // The key column is never touched.
    EXPECT_EQ(w[LineGrid::XuHao], 0);
    EXPECT_EQ(note.MS1.text(0, LineGrid::XuHao), QStringLiteral("序号"));
    EXPECT_TRUE(note.Label8Visible[16]);
    EXPECT_EQ(note.Label8Caption[16], QStringLiteral("车次"));
    EXPECT_FALSE(note.Label8Visible[21]);

    // 成本价 back to "0": hidden again on the next set-up.
    setField(QStringLiteral("成本价"), QStringLiteral("进价"), QString(), QStringLiteral("0"));
    note.init_Grid();
    EXPECT_EQ(note.MS1.width(LineGrid::ChengBenJia), 0);
    // A width that is no number leaves that column's caption applied and goes on.
    setField(QStringLiteral("单位"), QStringLiteral("计量"), QString(), QStringLiteral("宽"));
    note.init_Grid();
    EXPECT_EQ(note.MS1.text(0, LineGrid::DanWei), QStringLiteral("计量"));
    EXPECT_EQ(note.MS1.width(LineGrid::DanWei), 1200);
    EXPECT_EQ(note.MS1.width(LineGrid::ChanPinMingCheng), 3000);
}

TEST_F(Grid, HeaderListsStartWithAnEmptyItem) {
    db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values (' 粤A1 ', '送货车号'), ('现金', '付款方式'), "
                             "('粤B2', '送货车号'), ('箱', '计量单位')"));
    db().exec(QStringLiteral("insert into DT_业务员 (姓名) values ('王五')"));
    note.Combo1[0] = QStringLiteral("旧");
    note.load_Combo();
    EXPECT_EQ(note.Combo1Items[0], (QStringList{"", "粤A1", "粤B2"}));
    EXPECT_EQ(note.Combo1Items[1], (QStringList{"", "王五"}));
    EXPECT_EQ(note.Combo1Items[2], (QStringList{"", "现金"}));
    EXPECT_EQ(note.Combo1Items[3], QStringList{QString()});
    EXPECT_EQ(note.Combo1[0], QString());
}

TEST_F(Grid, AmountsAndTotals) {
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
    type(1, LineGrid::ShuLiang, QStringLiteral("3"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("0.00")) << "no price yet counts as 0";
    type(1, LineGrid::DanJia, QStringLiteral("2.5"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("7.50"));
    // A discount plays no part.
    type(1, LineGrid::ZheKou, QStringLiteral("0.5"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("7.50"));
    setParam(QStringLiteral("金额格式"), QStringLiteral("#0"));
    type(1, LineGrid::DanJia, QStringLiteral("2.5"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("8"));

    // A quantity with no amount counts in the quantity only.
    type(2, LineGrid::ShuLiang, QStringLiteral("2"));
    EXPECT_EQ(note.Label[0], QStringLiteral("5.00"));
    EXPECT_EQ(note.Label[1], QStringLiteral("8.00"));

    const struct {
        const char *amount, *figure, *capitals;
    } totals[] = {
        {"1234567.89", "1234567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元 捌角玖分"},
        {"1203.5", "1203.50", "壹仟贰佰零拾叁元 伍角零分"},
    };
    for (const auto &t : totals) {
        SCOPED_TRACE(t.amount);
        note.init_Grid();
        note.MS1.setText(1, LineGrid::JinE, QString::fromUtf8(t.amount));
        note.TongJiJinE();
        EXPECT_EQ(note.Label[1], QString::fromUtf8(t.figure));
        EXPECT_EQ(note.Label[2], QString::fromUtf8(t.capitals));
    }
    // A line amount of 615.15 × 72.1 (44352.315) shows and reads the same rounding.
    setParam(QStringLiteral("金额格式"), QStringLiteral("#0.000"));
    note.init_Grid();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
    type(1, LineGrid::ShuLiang, QStringLiteral("615.15"));
    type(1, LineGrid::DanJia, QStringLiteral("72.1"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("44352.315"));
    EXPECT_EQ(note.Label[1], QStringLiteral("44352.32"));
    EXPECT_TRUE(note.Label[2].endsWith(QStringLiteral("贰元 叁角贰分"))) << note.Label[2].toStdString();
}

// A number typed over shows in its format once the cell is left, beside the
// formatted ones; a format that would change the value leaves it as typed.
TEST_F(Grid, TypedNumbersShowInTheirFormatOnceTheCellIsLeft) {
    setParam(QStringLiteral("单价格式"), QStringLiteral("#0.00"));
    setParam(QStringLiteral("金额格式"), QStringLiteral("#,##0.00"));
    setParam(QStringLiteral("数量格式"), QStringLiteral("#0"));
    const struct {
        int col;
        const char *typed, *left;
    } cases[] = {
        {LineGrid::DanJia, "275.5", "275.50"},
        {LineGrid::DanJia, "28", "28.00"},
        {LineGrid::DanJia, "12.345", "12.345"}, // rounding would change the price the line computes with
        {LineGrid::DanJia, "12元", "12元"},     // no number: stays for the check to refuse
        {LineGrid::JinE, "75.5", "75.50"},
        {LineGrid::JinE, "1275.5", "1275.50"}, // without the separator, which would not read back
        {LineGrid::ShuLiang, "3", "3"},
        {LineGrid::ShuLiang, "2.5", "2.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        note.init_Grid();
        type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
        type(1, c.col, QString::fromUtf8(c.typed));
        EXPECT_EQ(note.MS1.text(1, c.col), QString::fromUtf8(c.typed)) << "still in the cell";
        note.MS1_EnterCell(1, LineGrid::BeiZhu);
        EXPECT_EQ(note.MS1.text(1, c.col), QString::fromUtf8(c.left));
    }
    // The formatted price computes the same amount as the typed one.
    note.init_Grid();
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral("螺丝"));
    type(1, LineGrid::DanJia, QStringLiteral("275.5"));
    type(1, LineGrid::ShuLiang, QStringLiteral("2"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::DanJia), QStringLiteral("275.50"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("551.00"));
}

TEST_F(Grid, AddingRowsNumbersThem) {
    note.Command2_Click(0);
    EXPECT_EQ(note.MS1.rows(), 34);
    EXPECT_EQ(note.MS1.text(33, 0), QStringLiteral("33"));
}

} // namespace
