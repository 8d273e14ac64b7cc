// State changes: the entry window's six commands, the who/when pairs, and
// one statement per change.
#include "delivery/noterecord.h"
#include "tests/delivery/notefixture.h"

namespace {

using platform::MsgResult;

// Each test starts with one stored note, S-1, already loaded into the model. Commands go in
// through the model's button handler, and the result is checked both in the stored row and in the
// status panel, which must agree.
class States : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 单据状态) values ('S-1', '甲', '未打印')"));
        note.find_DanJu(QStringLiteral("S-1"));
        boxes->answer = MsgResult::Yes;
    }
    // In SQL, joining null to a text gives null, so ifnull keeps an unset column from blanking the
    // whole result. The state comes first, which lets tests cut it out as section 0.
    QString row() {
        return column(QStringLiteral("select 单据状态 || '|' || ifnull(签回人, '') || '|' || ifnull(签回时间, '') || '|' || "
                                     "ifnull(收款人, '') || '|' || ifnull(作废人, '') || '|' || ifnull(作废时间, '') "
                                     "from T_开单_主信息"))
            .value(0);
    }
    // Assigning directly would build the new clock while the old one still exists and destroy the
    // old one afterwards; the reset keeps their lifetimes apart.
    void at(int hour) {
        clock.reset();
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 3, 5), QTime(hour, 0)));
    }
};

TEST_F(States, CommandsMoveTheNoteAndKeepEarlierPairs) {
    // The steps run on the same note, each starting from the state the last one left. Undoing a
    // sign-back keeps its 10:00 pair, and only the next sign-back replaces it with 12:00.
    const struct {
        int button, hour;
        const char *question, *after;
    } steps[] = {
        {22, 10, "确定要签回当前此单吗？", "已签回|系统管理员|2027-03-05 10:00:00|||"},
        {23, 11, "确定要反签回当前此单吗？", "已打印|系统管理员|2027-03-05 10:00:00|||"},
        {22, 12, "确定要签回当前此单吗？", "已签回|系统管理员|2027-03-05 12:00:00|||"},
        {26, 13, "确定要对当前此单收款吗？", "已收款|系统管理员|2027-03-05 12:00:00|系统管理员||"},
        {27, 14, "确定要反收款当前此单吗？", "已签回|系统管理员|2027-03-05 12:00:00|系统管理员||"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.button);
        at(s.hour);
        boxes->calls.clear();
        note.Command1_Click(s.button);
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(s.question)});
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
        EXPECT_EQ(row(), QString::fromUtf8(s.after));
        // The panel is read again from the stored note.
        EXPECT_EQ(note.status.stampCaption, QString::fromUtf8(s.after).section(QLatin1Char('|'), 0, 0));
    }
    EXPECT_TRUE(note.status.frmeqh);
    EXPECT_EQ(note.Text1[10], QStringLiteral("系统管理员"));
}

TEST_F(States, VoidingAndUnvoidingGoesBackToNotPrinted) {
    // The note is printed before it is voided, so ending at 未打印 shows that unvoiding does not
    // restore the earlier state.
    note.Report_PrintEnd();
    ASSERT_EQ(row().section(QLatin1Char('|'), 0, 0), QStringLiteral("已打印"));
    at(15);
    note.Command1_Click(24);
    EXPECT_EQ(row(), QStringLiteral("已作废||||系统管理员|2027-03-05 15:00:00"));
    EXPECT_TRUE(note.status.command(25).enabled);
    note.Command1_Click(25);
    EXPECT_EQ(row(), QStringLiteral("未打印||||系统管理员|2027-03-05 15:00:00"));
    // No to the question changes nothing.
    boxes->answer = MsgResult::No;
    note.Command1_Click(24);
    EXPECT_EQ(row().section(QLatin1Char('|'), 0, 0), QStringLiteral("未打印"));
}

TEST_F(States, StateAndPairOfOneChangeStandOrFallTogether) {
    // The trigger fails any update that sets 签回时间. If the state were written separately, it would
    // already read 已签回 when the pair fails.
    db().exec(QStringLiteral("create temp trigger no_pair before update of 签回时间 on T_开单_主信息 "
                             "begin select raise(abort, '写不进去'); end"));
    note.Command1_Click(22);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("出错:my_mod，过程：up_ZhuangTai,写不进去"));
    EXPECT_EQ(row(), QStringLiteral("未打印|||||"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("未打印"));
    // A state with no pair writes nothing else; a note in none of the states
    // named, a number no note has, or the number under another key, is left
    // alone and reports nothing.
    boxes->calls.clear();
    using delivery::StateChange;
    const qint64 key = delivery::noteKey(db(), QStringLiteral("S-1"));
    ASSERT_GT(key, 0);
    // The last argument lists the states the change may start from. This call moves the note to
    // 已打印, so the next one, which expects 已签回, reports Moved.
    EXPECT_EQ(delivery::changeState({key, QStringLiteral("S-1")}, QStringLiteral("已打印"), {QStringLiteral("未打印")}),
              StateChange::Done);
    EXPECT_EQ(delivery::changeState({key, QStringLiteral("S-1")}, QStringLiteral("已收款"), {QStringLiteral("已签回")}),
              StateChange::Moved);
    EXPECT_EQ(delivery::changeState({key, QStringLiteral("O'X")}, QStringLiteral("已收款"), {QStringLiteral("已签回")}),
              StateChange::Gone);
    EXPECT_EQ(delivery::changeState({key + 1, QStringLiteral("S-1")}, QStringLiteral("未打印"), {QStringLiteral("已打印")}),
              StateChange::Gone);
    // Only the first of the four calls may have written anything.
    EXPECT_EQ(row(), QStringLiteral("已打印|||||"));
    EXPECT_TRUE(boxes->calls.empty());
}

} // namespace
