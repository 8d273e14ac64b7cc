// Loading a stored note, its status panel and stepping between notes.
#include "tests/delivery/notefixture.h"

namespace {

using delivery::LineGrid;
using platform::MsgResult;

class Load : public NoteTest {
protected:
    // The note goes straight into the tables, past the model. Whatever `state` says, the header
    // carries signing, payment and voiding data, so a box that stays blank was left blank because
    // of the state. 数量 3 and 金额 7.5 are fixed and do not follow `lines`.
    void storeNote(const QString &n, const QString &state, int lines = 0) {
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 数量, 金额, 金额大写, 制单时间, 客户名称, 送货日期, 单据状态, "
                                 "签回人, 签回时间, 收款人, 收款时间, 作废人, 作废时间) values (?, 3, '7.5', '柒元 伍角零分', "
                                 "'2027-03-01 08:00:00', '甲', '2027-03-01', ?, '签者', '2027-03-02 10:00:00', '收者', "
                                 "'2027-03-03 11:00:00', '废者', '2027-03-04 12:00:00')"),
                  {n, state});
        // Names run 品1, 品2 and so on, so a test can tell which line landed in which row. 序号 is
        // left to the database.
        for (int i = 1; i <= lines; ++i)
            db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额, 成本价, 折扣) "
                                     "values (?, 'P', ?, '个', 2.5, '3', '7.5', '1', '0.9')"),
                      {n, QStringLiteral("品%1").arg(i)});
    }
};

TEST_F(Load, ShowsTheHeaderAndTheLinesInTheirFormats) {
    storeNote(QStringLiteral("L-1"), QStringLiteral("未打印"), 2);
    // The blanks around the number must be gone from the box afterwards, so the search has to
    // trim.
    note.find_DanJu(QStringLiteral(" L-1 "));
    EXPECT_EQ(note.Text1[0], QStringLiteral("L-1"));
    // Two lines of 2.5 and 7.5 add up to 5 and 15. Showing 3.00 and 7.50 proves that loading takes
    // the totals from the header instead of adding up the lines.
    EXPECT_EQ(note.Label, (std::array<QString, 3>{"3.00", "7.50", "柒元 伍角零分"}));
    EXPECT_EQ(note.Text1[7], QStringLiteral("2027-03-01 08:00:00"));
    EXPECT_EQ(note.Text4, QStringLiteral("2027-03-01"));
    EXPECT_EQ(note.Text1[1], QStringLiteral("甲"));
    // 数量 under "#0" with its own decimals, 单价 and 金额 under "#0.00"; the rest as stored.
    EXPECT_EQ(note.MS1.text(1, LineGrid::ChanPinMingCheng), QStringLiteral("品1"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::ShuLiang), QStringLiteral("2.5"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::DanJia), QStringLiteral("3.00"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("7.50"));
    EXPECT_EQ(note.MS1.text(2, LineGrid::ZheKou), QStringLiteral("0.9"));
    EXPECT_LT(note.MS1.text(1, LineGrid::XuHao).toLongLong(), note.MS1.text(2, LineGrid::XuHao).toLongLong());
    EXPECT_EQ(note.MS1.text(3, LineGrid::ChanPinMingCheng), QString());
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(Load, LongNotesGetFiveRowsMoreThanTheirLines) {
    // With 20 lines the grid has 29 rows, with 21 it has 21 + 5 = 26. Going from the first case to
    // the second makes the grid shrink, so rows left over from the longer grid would show in the
    // count.
    const struct {
        int lines, rows;
    } cases[] = {{20, 29}, {21, 26}, {30, 35}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const QString n = QStringLiteral("N-%1").arg(c.lines);
        storeNote(n, QStringLiteral("未打印"), c.lines);
        note.find_DanJu(n);
        EXPECT_EQ(note.MS1.rows(), c.rows);
        EXPECT_EQ(note.MS1.text(c.lines, LineGrid::ChanPinMingCheng), QStringLiteral("品%1").arg(c.lines));
        // Column 0 holds the row's own number, down to the last blank row. Row 0 counts in rows(),
        // so the last row is rows() - 1.
        EXPECT_EQ(note.MS1.text(c.rows - 1, 0), QString::number(c.rows - 1));
    }
}

TEST_F(Load, StatusPanelFollowsTheState) {
    // Per state: the buttons 22-27 as "-" hidden, "E" enabled, "d" disabled;
    // the frames; the boxes 10-15 shown.
    const struct {
        // Position i in `commands` is button 22 + i: "-Ed-E-" means 23 and 26 enabled, 24
        // disabled, and 22, 25 and 27 hidden.
        const char *state, *commands;
        int colour;
        bool qh, sk, zf;
    } cases[] = {
        {"未打印", "E-E-d-", 255, false, false, false},
        {"已打印", "E-E-d-", 255, false, false, false},
        {"已签回", "-Ed-E-", 16711680, true, false, false},
        {"已收款", "-dd--E", 16711680, true, true, false},
        {"已作废", "d--Ed-", 16711680, false, false, true},
    };
    for (const auto &c : cases) {
        const QString state = QString::fromUtf8(c.state);
        SCOPED_TRACE(c.state);
        // The state doubles as the note number, giving each case its own note. One model loads
        // them in turn, so 已作废 also proves that the frames opened by 已收款 are closed again.
        storeNote(state, state);
        note.find_DanJu(state);
        QString commands;
        for (int b = 22; b <= 27; ++b) {
            const auto &cmd = note.status.command(b);
            commands += !cmd.visible ? QLatin1Char('-') : cmd.enabled ? QLatin1Char('E') : QLatin1Char('d');
        }
        EXPECT_EQ(commands, QString::fromUtf8(c.commands));
        EXPECT_TRUE(note.status.stampVisible);
        EXPECT_EQ(note.status.stampCaption, state);
        EXPECT_EQ(note.status.stampColour, c.colour);
        EXPECT_EQ(note.status.frmeqh, c.qh);
        EXPECT_EQ(note.status.frmesk, c.sk);
        EXPECT_EQ(note.status.frmezf, c.zf);
        // The stored header holds 签者 in each case, so a blank box means the state kept it out.
        EXPECT_EQ(note.Text1[10], c.qh ? QStringLiteral("签者") : QString());
        EXPECT_EQ(note.Text1[11], c.qh ? QStringLiteral("2027-03-02 10:00:00") : QString());
        EXPECT_EQ(note.Text1[13], c.sk ? QStringLiteral("2027-03-03 11:00:00") : QString());
        EXPECT_EQ(note.Text1[14], c.zf ? QStringLiteral("废者") : QString());
    }
    // A state that is none of the five leaves stamp and commands as they were.
    storeNote(QStringLiteral("其他"), QStringLiteral("挂起"));
    // This loads on top of 已作废, the last case. Stamp and button 25 still show that state, while
    // the frame it had opened is closed.
    note.load_data(QStringLiteral("其他"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("已作废"));
    EXPECT_TRUE(note.status.command(25).visible);
    EXPECT_FALSE(note.status.frmezf);
}

TEST_F(Load, UnknownNumberIsReportedAndChangesOnlyTheNumberBox) {
    // A signed note is loaded first so that there is an open frame to close and a customer name to
    // keep.
    storeNote(QStringLiteral("L-1"), QStringLiteral("已签回"), 1);
    note.find_DanJu(QStringLiteral("L-1"));
    boxes->calls.clear();
    // True comes back although the number is unknown, so the return value does not tell a caller
    // that a note was found.
    EXPECT_TRUE(note.load_main_xx(QStringLiteral("L-9")));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("不存在此送货单号！请重新输入")});
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误"));
    EXPECT_EQ(note.Text1[0], QStringLiteral("L-9"));
    EXPECT_FALSE(note.status.frmeqh);
    EXPECT_EQ(note.Text1[1], QStringLiteral("甲"));
    // Find asks for a stored number first.
    boxes->calls.clear();
    note.find_DanJu(QStringLiteral("L-9"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("此单号不存在，请重新输入")});
}

// The notes are stored as B, A, C with the same 制单时间, so neither number nor time can give the
// expected order; the order of storing does. The voided A is a stop like the others.
TEST_F(Load, StepsThroughNotesInCreationOrder) {
    storeNote(QStringLiteral("B"), QStringLiteral("未打印"));
    storeNote(QStringLiteral("A"), QStringLiteral("已作废"));
    storeNote(QStringLiteral("C"), QStringLiteral("未打印"));
    // From a new note: back to the newest.
    note.Command1_Click(20);
    EXPECT_EQ(note.Text1[0], QStringLiteral("C"));
    note.Command1_Click(20);
    EXPECT_EQ(note.Text1[0], QStringLiteral("A"));
    note.Command1_Click(20);
    EXPECT_EQ(note.Text1[0], QStringLiteral("B"));
    note.Command1_Click(20);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("目前已经是第一条单据了！")});
    EXPECT_EQ(note.Text1[0], QStringLiteral("B"));
    note.Command1_Click(21);
    EXPECT_EQ(note.Text1[0], QStringLiteral("A"));

    // Past the newest: asked, No stays, Yes starts a new note.
    note.find_DanJu(QStringLiteral("C"));
    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    note.Command1_Click(21);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("已经是最后一条单据了！\r\n\r\n是否要开一票新单据？")});
    EXPECT_EQ(note.Text1[0], QStringLiteral("C"));
    boxes->answer = MsgResult::Yes;
    note.Command1_Click(21);
    // A, B and C do not belong to the 202703 series, so its first number is proposed. The new note
    // is not stored yet, hence no loaded number.
    EXPECT_EQ(note.Text1[0], QStringLiteral("202703-001"));
    EXPECT_EQ(note.loadedNumber(), QString());
}

TEST_F(Load, SteppingAwayFromChangesAsksFirst) {
    storeNote(QStringLiteral("A"), QStringLiteral("未打印"), 1);
    note.find_DanJu(QStringLiteral("A"));
    type(1, LineGrid::BeiZhu, QStringLiteral("改"));
    boxes->calls.clear();
    // Cancel abandons the step after one question; the offer of a new note, due when stepping past
    // the newest, is not reached.
    boxes->answer = MsgResult::Cancel;
    note.Command1_Click(21);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("是否保存数据？")});
    EXPECT_EQ(note.Text1[0], QStringLiteral("A"));
    boxes->answer = MsgResult::Yes;
    // Yes saves before stepping. A is the sole note, so the step back ends at the first-note
    // message, with the remark in the table and no buffered lines left for A.
    note.Command1_Click(20);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("目前已经是第一条单据了！"));
    EXPECT_EQ(column(QStringLiteral("select 备注 from T_开单_明细")), QStringList{QStringLiteral("改")});
    EXPECT_FALSE(note.check_temp_db(QStringLiteral("A")));
}

} // namespace
