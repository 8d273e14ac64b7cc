// The edit buffer: complete lines enter it under (key, number), removed
// saved lines leave a mark, new lines take provisional keys.
#include "tests/delivery/notefixture.h"

namespace {

using delivery::LineGrid;

class Buffer : public NoteTest {
protected:
    // A stored note with two lines, loaded; returns their keys.
    QList<qint64> loadStoredNote() {
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态) "
                                 "values ('S-1', '甲', '2027-03-01', '未打印')"));
        db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) values "
                                 "('S-1', 'A', '甲品', '个', 1, '2.00', '2.00'), ('S-1', 'B', '乙品', '个', 3, '1.00', '3.00')"));
        note.find_DanJu(QStringLiteral("S-1"));
        return {note.MS1.text(1, LineGrid::XuHao).toLongLong(), note.MS1.text(2, LineGrid::XuHao).toLongLong()};
    }
};

TEST_F(Buffer, CompleteLineEntersWithItsDefaults) {
    type(1, LineGrid::ChanPinMingCheng, QStringLiteral(" 螺丝 "));
    type(1, LineGrid::DanJia, QStringLiteral("2.5"));
    type(1, LineGrid::JinE, QStringLiteral("9"));
    EXPECT_TRUE(buffer().isEmpty()) << "no 数量 yet";
    type(1, LineGrid::ShuLiang, QStringLiteral("3"));
    auto rs = db().query(QStringLiteral("select * from T_开单_明细_temp"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.value(0, "序号").toLongLong(), -1);
    EXPECT_EQ(rs.value(0, "行号").toLongLong(), 1);
    EXPECT_EQ(rs.text(0, "送货单号"), note.Text1[0]);
    EXPECT_EQ(rs.text(0, "产品名称"), QStringLiteral("螺丝"));
    EXPECT_EQ(rs.value(0, "数量").typeId(), QMetaType::Double);
    EXPECT_EQ(rs.text(0, "金额"), QStringLiteral("7.50"));
    EXPECT_EQ(rs.text(0, "成本价"), QStringLiteral("0"));
    EXPECT_EQ(rs.text(0, "折扣"), QStringLiteral("1"));
    EXPECT_EQ(rs.text(0, "规格"), QString());
    // Every change of a complete line rewrites its one row.
    type(1, LineGrid::BeiZhu, QStringLiteral("加急"));
    EXPECT_EQ(column(QStringLiteral("select 备注 from T_开单_明细_temp")), QStringList{QStringLiteral("加急")});
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Buffer, NewLinesTakeKeysBelowTheSmallestInTheGrid) {
    for (int r = 1; r <= 3; ++r)
        typeLine(r, QStringLiteral("品%1").arg(r), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(buffer(), (QStringList{"-3/3/品3", "-2/2/品2", "-1/1/品1"}));

    // Removing -3 lets the next new line take -3 again.
    boxes->answer = platform::MsgResult::Yes;
    note.MS1_EnterCell(3, 1);
    note.Command2_Click(1);
    EXPECT_EQ(buffer(), (QStringList{"-2/2/品2", "-1/1/品1"}));
    note.MS1_EnterCell(3, 1);
    EXPECT_EQ(note.MS1.text(3, LineGrid::XuHao), QStringLiteral("-3"));

    // Removing -1 instead: the next one is -4.
    note.MS1_EnterCell(1, 1);
    note.Command2_Click(1);
    note.MS1_EnterCell(4, 1);
    EXPECT_EQ(note.MS1.text(4, LineGrid::XuHao), QStringLiteral("-4"));
}

TEST_F(Buffer, ALoadedNoteStartsNewLinesAtMinusOne) {
    const QList<qint64> keys = loadStoredNote();
    EXPECT_GT(keys[1], keys[0]);
    note.MS1_EnterCell(3, 1);
    EXPECT_EQ(note.MS1.text(3, LineGrid::XuHao), QStringLiteral("-1"));
    EXPECT_TRUE(buffer().isEmpty()) << "entering changes nothing";
}

TEST_F(Buffer, ClearingASavedLineMarksItAndRefillingLiftsTheMark) {
    const QList<qint64> keys = loadStoredNote();
    const QString first = QString::number(keys[0]);
    // The last text of an untouched saved line cleared: a bare mark.
    for (int c = LineGrid::ChanPinBianHao; c < LineGrid::BeiZhu; ++c)
        note.MS1.setText(1, c, QString());
    type(1, LineGrid::BeiZhu, QString());
    EXPECT_EQ(buffer(), QStringList{first + QStringLiteral("/-1/")});
    // Filling it again writes the line back into its row.
    typeLine(1, QStringLiteral("甲品改"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("A"));
    EXPECT_EQ(buffer(), QStringList{first + QStringLiteral("/1/甲品改")});
    ASSERT_TRUE(note.saveDanJu(note.Text1[0])) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(QStringLiteral("select 产品名称 || ' ' || 数量 || ' ' || 金额 from T_开单_明细 where 序号 = ?"), {keys[0]}),
              QStringList{QStringLiteral("甲品改 4.0 8.00")});

    // Removing a changed saved line deletes it at the save; an untouched one too.
    note.find_DanJu(QStringLiteral("S-1"));
    type(2, LineGrid::BeiZhu, QStringLiteral("改"));
    boxes->answer = platform::MsgResult::Yes;
    note.MS1_EnterCell(2, 1);
    note.Command2_Click(1);
    note.MS1_EnterCell(1, 1);
    note.Command2_Click(1);
    EXPECT_EQ(buffer().size(), 2);
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_TRUE(column(QStringLiteral("select 序号 from T_开单_明细")).isEmpty());
}

TEST_F(Buffer, MarksTouchOnlyTheirOwnNumber) {
    const QList<qint64> keys = loadStoredNote();
    // A row of the same key under another number is another note's edit.
    db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号, 产品名称) values (?, 5, 'OTHER', '别处')"),
              {keys[0]});
    ASSERT_TRUE(note.del_line(QString::number(keys[0]), QStringLiteral("S-1")));
    EXPECT_EQ(column(QStringLiteral("select 送货单号 || '/' || 行号 from T_开单_明细_temp order by 送货单号")),
              (QStringList{"OTHER/5", "S-1/-1"}));
}

TEST_F(Buffer, QuantityThatIsNoNumberIsNotBuffered) {
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    boxes->calls.clear();
    // The editor refuses it first; a picker writing the cell meets the buffer's own test.
    note.MS1.setText(1, LineGrid::ShuLiang, QStringLiteral("2箱"));
    note.czDB_Temp();
    EXPECT_EQ(boxes->texts(), (QStringList{"出错:SongHuoDan2的updateMX-参数:,类型不匹配", "输入的数据格式不对。"}));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("出错信息"));
    EXPECT_EQ(column(QStringLiteral("select 数量 from T_开单_明细_temp")), QStringList{QStringLiteral("2")});

    note.MS1.setText(2, LineGrid::ChanPinMingCheng, QStringLiteral("垫片"));
    note.MS1.setText(2, LineGrid::DanJia, QStringLiteral("1"));
    note.MS1.setText(2, LineGrid::JinE, QStringLiteral("1"));
    note.MS1.setText(2, LineGrid::ShuLiang, QStringLiteral("1-2"));
    note.MS1.row = 2;
    boxes->calls.clear();
    note.czDB_Temp();
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("出错:SongHuoDan2的insertMX-参数:,类型不匹配"));
    EXPECT_EQ(buffer().size(), 1);
}

TEST_F(Buffer, EditorRefusesNonNumbersInTheNumberColumns) {
    type(1, LineGrid::DanJia, QStringLiteral("1,000"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("输入错误，只能输入数字，请重新输入")});
    EXPECT_EQ(note.MS1.text(1, LineGrid::DanJia), QStringLiteral("1,000"));
}

TEST_F(Buffer, UnsavedLinesFollowTheNumberBox) {
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
    const QString proposed = note.Text1[0];
    ASSERT_TRUE(note.check_temp_db(proposed));
    note.setDanHao(QStringLiteral("MY-7"));
    EXPECT_FALSE(note.check_temp_db(proposed));
    EXPECT_EQ(buffer(), QStringList{QStringLiteral("-1/1/螺丝")});
    // Only the case changes: the rows already answer to it.
    note.setDanHao(QStringLiteral("my-7"));
    EXPECT_EQ(buffer(), QStringList{QStringLiteral("-1/1/螺丝")});
    // Header edits put nothing into the buffer.
    note.new_DanJu();
    note.Text1[1] = QStringLiteral("甲");
    EXPECT_FALSE(note.check_temp_db(note.Text1[0]));
}

} // namespace
