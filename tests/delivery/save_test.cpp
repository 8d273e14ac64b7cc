// Saving a note: the checks, one transaction for header and lines, the
// rights, and no save over another note.
#include "core/my_mod.h"
#include "tests/delivery/notefixture.h"

namespace {

using delivery::LineGrid;
using platform::MsgResult;

// Tests fill the open note through fillNote and then read the tables directly, so what the window
// shows and what was stored are checked apart from each other.
class Save : public NoteTest {
protected:
    // A new note for customer 甲 with lines typed into the given rows.
    void fillNote(const QStringList &names) {
        // It types into the note as it stands and does not start a new one; tests that need
        // another note call new_DanJu first. Each line is 2 at 1.5, so it adds 2 to the quantity
        // and 3.00 to the amount.
        note.Text1[1] = QStringLiteral("甲");
        int r = 1;
        for (const QString &n : names)
            typeLine(r++, n, QStringLiteral("2"), QStringLiteral("1.5"));
        // Leaves the recorder empty, so a test can compare the whole list of boxes with what its
        // own action raised.
        boxes->calls.clear();
    }
    QString state(const QString &n) {
        return db().scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = ?"), {n}).toString();
    }
    qint64 count(const char *table) {
        // A table name cannot be bound as a parameter, so it goes into the statement text. Pass
        // only fixed names from the tests.
        return db().scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toLongLong();
    }
};

TEST_F(Save, SaveButtonStoresHeaderAndLinesInGridOrder) {
    fillNote({QStringLiteral("甲品"), QStringLiteral("乙品"), QStringLiteral("丙品")});
    // The first line removed, one more typed below: stored as the grid shows them.
    boxes->answer = MsgResult::Yes;
    // The delete button works on the current line, so row 1 is entered first. 乙品 and 丙品 then move
    // up to rows 1 and 2, which is why 丁品 is typed into row 3.
    note.MS1_EnterCell(1, 1);
    note.Command2_Click(1);
    typeLine(3, QStringLiteral("丁品"), QStringLiteral("2"), QStringLiteral("1.5"));
    // Drops the question asked when deleting, so that only the box of the save is compared.
    boxes->calls.clear();
    note.Text1[2] = QStringLiteral("路1号");
    note.Text1[16] = QStringLiteral(" 备一 ");
    note.Combo1[3] = QStringLiteral(" 自提 ");
    // The number is taken before the save, because the window may show another note afterwards.
    const QString n = note.Text1[0];
    // No to the question whether to go on with a new note, so the saved one stays in the window.
    boxes->answer = MsgResult::No;
    note.Command1_Click(16);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("单据保存成功，是否继续开新单？")});

    auto h = db().query(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {n});
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h.text(0, "单据状态"), QStringLiteral("未打印"));
    // Three lines of 2 at 1.5 remain after one was removed and one added: quantity 6, amount 9.00,
    // and the same amount in words.
    EXPECT_EQ(h.text(0, "金额"), QStringLiteral("9.00"));
    EXPECT_DOUBLE_EQ(h.value(0, "数量").toDouble(), 6.0);
    EXPECT_EQ(h.text(0, "金额大写"), QStringLiteral("玖元 零角零分"));
    EXPECT_EQ(h.text(0, "制单时间"), QStringLiteral("2027-03-05 09:30:00"));
    EXPECT_EQ(h.text(0, "送货日期"), QStringLiteral("2027-03-05"));
    EXPECT_EQ(h.text(0, "制单人"), QStringLiteral("系统管理员"));
    EXPECT_EQ(h.text(0, "客户地址"), QStringLiteral("路1号"));
    // The spaces typed around the text are trimmed on the way to the table, for the boxes as for
    // the lists.
    EXPECT_EQ(h.text(0, "预备字段1"), QStringLiteral("备一"));
    EXPECT_EQ(h.text(0, "送货方式"), QStringLiteral("自提"));
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from T_开单_明细 where 送货单号 = ? order by 序号"), {n}),
              (QStringList{"乙品", "丙品", "丁品"}));
    // A successful save empties the buffer of unsaved lines. A failed one must leave it, as
    // AFailureAtTheSecondLineWritesNothing checks.
    EXPECT_TRUE(buffer().isEmpty());
    // No new note: the note is shown again with its stored keys.
    EXPECT_EQ(note.loadedNumber(), n);
    // A line not yet stored has a negative key, such as -1; a key above 0 shows that the line was
    // read back from the table.
    EXPECT_GT(note.MS1.text(1, LineGrid::XuHao).toLongLong(), 0);
}

TEST_F(Save, RewriteKeepsTheStateOfAPrintedNote) {
    fillNote({QStringLiteral("甲品")});
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    EXPECT_EQ(state(n), QStringLiteral("未打印"));
    // The end of a print is what moves a stored note from 未打印 to 已打印.
    note.Report_PrintEnd();
    EXPECT_EQ(state(n), QStringLiteral("已打印"));
    // Loading ties the window to the stored note, so the next save rewrites it instead of being
    // taken for a new note.
    note.load_data(n);
    note.Text1[6] = QStringLiteral("改了备注");
    typeLine(2, QStringLiteral("乙品"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(note.saveDanJu(n));
    EXPECT_EQ(state(n), QStringLiteral("已打印"));
    EXPECT_EQ(column(QStringLiteral("select 备注 from T_开单_主信息")), QStringList{QStringLiteral("改了备注")});
    // One line was stored before and one was added: the rewrite must give two lines and not store
    // the first one twice.
    EXPECT_EQ(count("T_开单_明细"), 2);
    // Printing again leaves a printed note as it is.
    note.Report_PrintEnd();
    EXPECT_EQ(state(n), QStringLiteral("已打印"));
}

// Amounts of a thousand and more under patterns with thousands separators:
// the loaded cells hold numbers the note's check reads, so it saves again.
TEST_F(Save, ALoadedNoteSavesAgainUnderPatternsWithThousandsSeparators) {
    // Both patterns ask for a comma, yet the cells must come out without it: check_DanJu refuses a
    // price such as "1,000", as the case thousands_separator shows.
    setParam(QStringLiteral("单价格式"), QStringLiteral("#,##0.00"));
    setParam(QStringLiteral("金额格式"), QStringLiteral("#,##0.00"));
    note.Text1[1] = QStringLiteral("甲");
    typeLine(1, QStringLiteral("机床"), QStringLiteral("2"), QStringLiteral("1234.5"));
    // 2 times 1234.5 is 2469, shown with the two decimals of the pattern but no separator.
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("2469.00"));
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    note.load_data(n);
    EXPECT_EQ(note.MS1.text(1, LineGrid::DanJia), QStringLiteral("1234.50"));
    EXPECT_EQ(note.MS1.text(1, LineGrid::JinE), QStringLiteral("2469.00"));
    note.Text1[6] = QStringLiteral("改了备注");
    ASSERT_TRUE(note.saveDanJu(n));
    // After the second save the price still reads 1234.5, although the loaded cell showed 1234.50,
    // so loading and saving again does not change the value.
    EXPECT_EQ(column(QStringLiteral("select 单价 || '|' || 金额 from T_开单_明细")), QStringList{"1234.5|2469.00"});
    EXPECT_EQ(column(QStringLiteral("select 金额 from T_开单_主信息")), QStringList{"2469.00"});
}

// One grid filling and the answer check_DanJu must give to it.
struct CheckCase {
    const char *label;
    const char *customer;
    // Cells as "row,col=text".
    QStringList cells;
    const char *message; // "" when the note passes
    // The cell that must be current after a refusal; row 0 means the position is not checked.
    int row, col;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be reported as raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.label; }

const QStringList kLine1 = {"1,1=P1", "1,2=甲品", "1,4=个", "1,5=2", "1,6=3", "1,7=6"};

class NoteCheck : public NoteTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(NoteCheck, RefusesTheFirstProblem) {
    const CheckCase &c = GetParam();
    note.Text1[1] = QString::fromUtf8(c.customer);
    for (const QString &cell : c.cells) {
        // Only the part before the first "=" is split at the comma, so "1,6=1,000" gives row 1,
        // column 6 and the text 1,000 unharmed.
        const QStringList rc = cell.section(QLatin1Char('='), 0, 0).split(QLatin1Char(','));
        // Set directly and not typed, so no amount is worked out from quantity and price and each
        // case keeps exactly the cells it lists.
        note.MS1.setText(rc[0].toInt(), rc[1].toInt(), cell.section(QLatin1Char('='), 1));
    }
    const bool ok = note.check_DanJu();
    // An empty message marks a note that must pass, so its first character is the closing zero.
    EXPECT_EQ(ok, *c.message == 0);
    if (*c.message) {
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        if (c.row) {
            EXPECT_EQ(note.MS1.row, c.row);
            EXPECT_EQ(note.MS1.col, c.col);
        }
    } else {
        EXPECT_TRUE(boxes->calls.empty());
    }
}

// A code, name or number makes a row a line, so an amount alone in row 2 is refused for its
// missing column 1, while a specification or remark alone is skipped. An empty row between lines
// is no fault: with row 2 empty, the problem is reported for row 3. Negative prices pass; a
// separator in a number does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteCheck,
    ::testing::Values(
        CheckCase{"passes", "甲", kLine1, "", 0, 0},
        CheckCase{"no_customer", "  ", kLine1, "请填写客户名称!", 0, 0},
        CheckCase{"empty_unit_row_3", "甲", kLine1 + QStringList{"3,1=P2", "3,2=乙品", "3,5=1", "3,6=1", "3,7=1"},
                  "第3行,第4列不能为空", 3, 4},
        CheckCase{"only_amount_is_a_line", "甲", {"2,7=5"}, "第2行,第1列不能为空", 2, 1},
        CheckCase{"spec_and_remark_alone_skipped", "甲", kLine1 + QStringList{"2,3=规格", "2,8=备注"}, "", 0, 0},
        CheckCase{"thousands_separator", "甲", QStringList{"1,1=P1", "1,2=甲品", "1,4=个", "1,5=2", "1,6=1,000", "1,7=6"},
                  "第1行,单价必须为数字", 1, 6},
        CheckCase{"negative_price_passes", "甲",
                  QStringList{"1,1=P1", "1,2=甲品", "1,4=个", "1,5=2", "1,6=-5", "1,7=-10"}, "", 0, 0},
        CheckCase{"quantity_not_a_number", "甲",
                  QStringList{"1,1=P1", "1,2=甲品", "1,4=个", "1,5=两", "1,6=1", "1,7=1"}, "第1行,数量必须为数字", 1, 5},
        CheckCase{"no_line", "甲", {"1,3=规格"}, "请输入至少一行产品信息。", 0, 0}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(Save, LeavingALineChecksItAsItsOwnerSays) {
    // This check is milder than the one on saving: a line with only a quantity may be left. The
    // name is asked for once quantity, price and amount are all there.
    const struct {
        const char *label;
        const char *name, *quantity, *price, *amount;
        const char *message;
        int col;
    } cases[] = {
        {"no_name_all_numbers", "", "1", "2", "2", "产品名称不能为空", LineGrid::ChanPinMingCheng},
        {"quantity_only", "", "1", "", "", "", 0},
        {"no_price", "甲品", "1", "", "2", "单价不能为空", LineGrid::DanJia},
        {"no_amount", "甲品", "1", "2", "", "金额不能为空", LineGrid::JinE},
        {"complete", "甲品", "1", "2", "2", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        note.init_Grid();
        boxes->calls.clear();
        // check_Row gets a key and not a row number. The key -1 is put into row 2 here, so the row
        // expected below proves that the line was looked up by its key.
        note.MS1.setText(2, LineGrid::XuHao, QStringLiteral("-1"));
        note.MS1.setText(2, LineGrid::ChanPinMingCheng, QString::fromUtf8(c.name));
        note.MS1.setText(2, LineGrid::ShuLiang, QString::fromUtf8(c.quantity));
        note.MS1.setText(2, LineGrid::DanJia, QString::fromUtf8(c.price));
        note.MS1.setText(2, LineGrid::JinE, QString::fromUtf8(c.amount));
        EXPECT_EQ(note.check_Row(QStringLiteral("-1")), *c.message == 0);
        EXPECT_EQ(boxes->texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        if (*c.message) {
            EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
            EXPECT_EQ(note.MS1.row, 2);
            EXPECT_EQ(note.MS1.col, c.col);
        }
    }
    // The line left stays current when it fails.
    note.init_Grid();
    // Now the same check through the grid: row 1 gets a quantity, price and amount but no name, so
    // entering row 2 must be refused and the cursor must stay on row 1.
    note.MS1_EnterCell(1, LineGrid::ShuLiang);
    note.Text3_Change(QStringLiteral("1"));
    note.MS1.setText(1, LineGrid::DanJia, QStringLiteral("2"));
    note.MS1.setText(1, LineGrid::JinE, QStringLiteral("2"));
    note.MS1_EnterCell(2, 1);
    EXPECT_EQ(note.MS1.row, 1);
    // The current key still belongs to the line that failed, so further typing goes to it.
    EXPECT_EQ(note.currentKey, -1);
}

TEST_F(Save, AFailureAtTheSecondLineWritesNothing) {
    fillNote({QStringLiteral("甲品"), QStringLiteral("坏品"), QStringLiteral("丙品")});
    // The trigger refuses only 坏品, the second of three lines, so the save breaks off with part of
    // its work done. What it had written by then must be rolled back.
    db().exec(QStringLiteral("create temp trigger fail_second before insert on T_开单_明细 when new.产品名称 = '坏品' "
                             "begin select raise(abort, '写入失败'); end"));
    const QStringList before = buffer();
    note.Command1_Click(16);
    // The text given to raise comes through as the reason in the first box; the second box comes
    // from the save button.
    EXPECT_EQ(boxes->texts(), (QStringList{"出错:SongHuoDan2的saveMX-参数:,写入失败", "操作失败"}));
    EXPECT_EQ(count("T_开单_主信息"), 0);
    EXPECT_EQ(count("T_开单_明细"), 0);
    // The typed lines must outlive the failure, or the clerk could not simply save again.
    EXPECT_EQ(buffer(), before);
    // Once the obstacle is gone the same save goes through, each line once.
    db().exec(QStringLiteral("drop trigger fail_second"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    // Exactly three: the lines tried in the failed save must not be there a second time.
    EXPECT_EQ(count("T_开单_明细"), 3);
}

TEST_F(Save, DeliveryDateIsStoredAsARealDateOnly) {
    fillNote({QStringLiteral("甲品")});
    // There is no month 13, so the text is refused before anything is stored, and the box names
    // the value that was typed.
    note.Text4 = QStringLiteral("2024-13-01");
    EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:SongHuoDan2的insert_Main-参数:,送货日期不是有效日期：2024-13-01")});
    EXPECT_EQ(count("T_开单_主信息"), 0);
    // Another way of writing a real date is accepted and stored in the one form yyyy-MM-dd, here
    // 2024-03-05.
    note.Text4 = QStringLiteral("2024/3/5");
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(column(QStringLiteral("select 送货日期 from T_开单_主信息")), QStringList{QStringLiteral("2024-03-05")});
}

TEST_F(Save, EveryCommandThatSavesAsksForTheRights) {
    db().exec(QStringLiteral("insert into 用户表 (YongHuID, YongHuMing) values (2, '张三')"));
    // 10: 送货开单/填制单据.
    db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 10, '0')"));
    const QString refusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");
    // The first is a user whose right is denied in the table, the second nobody at all; both must
    // be refused.
    for (const char *op : {"2", ""}) {
        SCOPED_TRACE(op);
        // This is shared by the whole program and outlives the note, so every change of user in
        // this test has to be set explicitly.
        MainModule::CaoZuoYuan_ID = QString::fromUtf8(op);
        note.new_DanJu();
        fillNote({QStringLiteral("甲品")});
        // Closing with Yes to saving: refused, the window stays.
        boxes->answer = MsgResult::Yes;
        EXPECT_FALSE(note.Form_QueryUnload());
        EXPECT_EQ(boxes->texts(), (QStringList{"数据有变动，是否保存数据？", refusal}));
        EXPECT_EQ(count("T_开单_主信息"), 0);
        // The refused save must leave the unsaved lines in the buffer.
        EXPECT_TRUE(note.check_temp_db(note.Text1[0]));
    }

    // Changing a stored note needs 送货单列表/修改单据 (7).
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    // User 1 may save without an entry made here, and so provides the stored note that user 2 then
    // tries to change.
    fillNote({QStringLiteral("甲品")});
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 7, '0')"));
    // With the denial of 10 gone, a refusal below can only come from 7.
    db().exec(QStringLiteral("delete from 权限表 where 模块编号 = 10"));
    MainModule::CaoZuoYuan_ID = QStringLiteral("2");
    note.load_data(n);
    // The edit goes through the grid, so there is a real line change for the save to refuse.
    type(1, LineGrid::BeiZhu, QStringLiteral("改"));
    boxes->calls.clear();
    note.Command1_Click(16);
    EXPECT_EQ(boxes->texts(), (QStringList{refusal, "操作失败"}));
    // The stored remark is still empty; ifnull makes null and empty text compare alike.
    EXPECT_EQ(column(QStringLiteral("select ifnull(备注, '') from T_开单_明细")), QStringList{QString()});
}

TEST_F(Save, NoSaveOverwritesAnotherNote) {
    fillNote({QStringLiteral("甲品")});
    const QString first = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(first));

    // A new note given the stored number: refused, its number becomes the next free one.
    note.new_DanJu();
    fillNote({QStringLiteral("乙品")});
    // Kept before the number is overwritten: it is still free, so the refusal must offer this same
    // one again.
    const QString proposed = note.Text1[0];
    note.setDanHao(first);
    // Locked on purpose, so that the true expected below can only come from the refusal.
    note.numberEditable = false;
    EXPECT_FALSE(note.saveDanJu(first));
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("单号“%1”已是另一张送货单的单号，这张新单不能保存到它上面。\r\n\r\n"
                                         "单号已换成下一个空闲单号“%2”，请再保存一次。")
                              .arg(first, proposed)});
    EXPECT_EQ(note.Text1[0], proposed);
    EXPECT_TRUE(note.numberEditable);
    // The refused save must not have replaced or added to the lines of the first note.
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from T_开单_明细")), QStringList{QStringLiteral("甲品")});
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from T_开单_明细 where 送货单号 = ?"), {proposed}),
              QStringList{QStringLiteral("乙品")});

    // A loaded note saved under another number, stored or not: refused.
    note.load_data(first);
    type(1, LineGrid::BeiZhu, QStringLiteral("改"));
    // One number belongs to another note and the other to none. A loaded note keeps its number
    // either way, so the message is the same for both.
    for (const QString &other : {proposed, QStringLiteral("NEW-1")}) {
        boxes->calls.clear();
        note.setDanHao(other);
        EXPECT_FALSE(note.saveDanJu(other));
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("这张送货单的单号是“%1”，不能另存为“%2”。").arg(first, other)});
    }
    // Two headers in the order they were saved; NEW-1 left no row.
    EXPECT_EQ(column(QStringLiteral("select 送货单号 from T_开单_主信息 order by 序号")), (QStringList{first, proposed}));
}

TEST_F(Save, RuleWithoutRunningNumberAsksForANumber) {
    // Without a running number the rule gives 202703 to every note of March 2027, so the first
    // save takes the only number it can offer.
    setParam(QStringLiteral("组合规则"), QStringLiteral("[YYYY][MM]"));
    note.new_DanJu();
    fillNote({QStringLiteral("甲品")});
    ASSERT_EQ(note.Text1[0], QStringLiteral("202703"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));

    // Locks the number box for new notes, which would leave the clerk no way out once the rule's
    // only number is used.
    setParam(QStringLiteral("可修改单号"), QStringLiteral("0"));
    note.new_DanJu();
    EXPECT_FALSE(note.numberEditable);
    fillNote({QStringLiteral("乙品")});
    EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("单号“202703”已是另一张送货单的单号，这张新单不能保存到它上面。\r\n\r\n"
                                         "单号规则给不出空闲的单号：请输入一个新单号，或在界面参数设置中修改单号规则。")});
    // The refusal therefore opens the box in spite of the parameter, and leaves the taken number
    // in it to be changed.
    EXPECT_TRUE(note.numberEditable);
    EXPECT_EQ(note.Text1[0], QStringLiteral("202703"));
    // A number typed by the user saves.
    note.setDanHao(QStringLiteral("202703-B"));
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from T_开单_明细 where 送货单号 = '202703-B'")),
              QStringList{QStringLiteral("乙品")});
}

TEST_F(Save, AnEmptyNumberCountsAsTaken) {
    // A rule that gives no number at all: refused, nothing stored.
    setParam(QStringLiteral("组合规则"), QStringLiteral("[NUM]"));
    // The rule consists of the running number alone, and with no start number it yields an empty
    // text.
    setParam(QStringLiteral("起始编号"), QString());
    note.new_DanJu();
    ASSERT_EQ(note.Text1[0], QString());
    fillNote({QStringLiteral("甲品")});
    EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("这张新单没有单号，不能保存。\r\n\r\n"
                                                         "单号规则给不出空闲的单号：请输入一个新单号，或在界面参数设置中修改单号规则。")});
    // Counted before the header with an empty number is inserted below, which would make it 1.
    EXPECT_EQ(count("T_开单_主信息"), 0);

    // A note stored without a number long ago, and a box the clerk emptied:
    // refused as a taken number, the next free one in the box.
    setParam(QStringLiteral("组合规则"), QStringLiteral("[YYYY][MM][LINK][NUM]"));
    setParam(QStringLiteral("起始编号"), QStringLiteral("001"));
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 单据状态) values ('', '未打印')"));
    note.new_DanJu();
    fillNote({QStringLiteral("乙品")});
    // Spaces alone count as no number, so the message is the one for a missing number and not the
    // one for a taken number.
    note.setDanHao(QStringLiteral("  "));
    EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
    // The rule now has a running number to offer: year 2027, month 03, the joining "-" and the
    // start number 001 give 202703-001.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("这张新单没有单号，不能保存。\r\n\r\n"
                                                         "单号已换成下一个空闲单号“202703-001”，请再保存一次。")});
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from T_开单_明细 where 送货单号 = '202703-001'")),
              QStringList{QStringLiteral("乙品")});
}

// Every box goes to its own column and comes back into the same box.
TEST_F(Save, EachHeaderBoxHasItsOwnColumn) {
    using M = delivery::SongHuoDanModel;
    const struct {
        const char *column;
        int box;
    } boxCols[] = {{"客户名称", M::KeHuMingCheng}, {"客户地址", M::KeHuDiZhi},   {"联系人", M::LianXiRen},
                 {"联系电话", M::LianXiDianHua},  {"合同号码", M::HeTongHaoMa}, {"备注", M::DanJuBeiZhu},
                 {"制单人", M::ZhiDanRen},        {"客户编号", M::KeHuBianHao}, {"预备字段1", M::YuBei1},
                 {"预备字段2", M::YuBei2},        {"预备字段3", M::YuBei3},     {"预备字段4", M::YuBei4},
                 {"预备字段5", M::YuBei5},        {"预备字段6", M::YuBei6},     {"预备字段7", M::YuBei7}};
    const struct {
        const char *column;
        int list;
    } listCols[] = {{"送货车号", M::SongHuoCheHao}, {"业务员", M::YeWuYuan}, {"付款方式", M::FuKuanFangShi},
                 {"送货方式", M::SongHuoFangShi}};
    // Comes before the loops because it puts 甲 into the customer box, which the first loop then
    // overwrites.
    fillNote({QStringLiteral("甲品")});
    // Each value contains the name of its own column, so two boxes swapped in the save would show
    // up at once.
    for (const auto &b : boxCols)
        note.Text1[size_t(b.box)] = QStringLiteral("值") + QString::fromUtf8(b.column);
    for (const auto &l : listCols)
        note.Combo1[size_t(l.list)] = QStringLiteral("值") + QString::fromUtf8(l.column);
    // These two hold a time and a date, so they get real ones instead of the marked text.
    note.Text1[M::ZhiDanShiJian] = QStringLiteral("2027-03-04 08:07:06");
    note.Text4 = QStringLiteral("2027-03-06");
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    const auto rs = db().query(QStringLiteral("select * from T_开单_主信息 where 送货单号 = ?"), {n});
    ASSERT_EQ(rs.size(), 1);
    for (const auto &b : boxCols)
        EXPECT_EQ(rs.text(0, QString::fromUtf8(b.column)), QStringLiteral("值") + QString::fromUtf8(b.column));
    for (const auto &l : listCols)
        EXPECT_EQ(rs.text(0, QString::fromUtf8(l.column)), QStringLiteral("值") + QString::fromUtf8(l.column));
    EXPECT_EQ(rs.text(0, "制单时间"), QStringLiteral("2027-03-04 08:07:06"));
    EXPECT_EQ(rs.text(0, "送货日期"), QStringLiteral("2027-03-06"));

    // A second model that has seen none of the typing: what it shows can only have come from the
    // table.
    delivery::SongHuoDanModel again;
    again.load_data(n);
    for (const auto &b : boxCols)
        EXPECT_EQ(again.Text1[size_t(b.box)], QStringLiteral("值") + QString::fromUtf8(b.column));
    for (const auto &l : listCols)
        EXPECT_EQ(again.Combo1[size_t(l.list)], QStringLiteral("值") + QString::fromUtf8(l.column));
}

TEST_F(Save, TheHeaderTotalsAreThoseOfTheStoredLines) {
    fillNote({QStringLiteral("甲品"), QStringLiteral("乙品")});
    // A totals panel out of step with the lines does not reach the header.
    note.Label = {QStringLiteral("99.00"), QStringLiteral("1.00"), QStringLiteral("壹元 零角零分")};
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    EXPECT_EQ(column(QStringLiteral("select 数量 || '|' || 金额 || '|' || 金额大写 from T_开单_主信息")),
              QStringList{QStringLiteral("4.0|6.00|陆元 零角零分")});
    // The save also puts the panel right, so window and table agree afterwards.
    EXPECT_EQ(note.Label[1], QStringLiteral("6.00"));
}

TEST_F(Save, LeavingWithChangesAsksFirst) {
    fillNote({QStringLiteral("甲品")});
    const QString n = note.Text1[0];
    boxes->answer = MsgResult::Cancel;
    // Cancel keeps the window open and the changes with it.
    EXPECT_FALSE(note.Form_QueryUnload());
    EXPECT_TRUE(note.check_temp_db(n));
    boxes->answer = MsgResult::No;
    // No lets the window go and throws the unsaved lines away, without storing a header.
    EXPECT_TRUE(note.Form_QueryUnload());
    EXPECT_FALSE(note.check_temp_db(n));
    EXPECT_EQ(count("T_开单_主信息"), 0);
    // The customer typed is an edit too; a fresh note is none: nothing asked.
    boxes->calls.clear();
    boxes->answer = MsgResult::Cancel;
    // The buffer is already empty here, so it is the customer name still in its box that makes the
    // window ask again.
    EXPECT_FALSE(note.Form_QueryUnload());
    note.startNewNote();
    boxes->calls.clear();
    // The answer is still Cancel, so true can only mean that no question was asked.
    EXPECT_TRUE(note.Form_QueryUnload());
    EXPECT_TRUE(boxes->calls.empty());
}

} // namespace

namespace {

TEST_F(Save, PrintingSavesChangesFirstOrRewritesTheHeader) {
    // Needed for the last check: a print that only rewrites the header must remember its customer
    // as well.
    setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
    fillNote({QStringLiteral("甲品")});
    const QString n = note.Text1[0];
    // Unsaved lines: only Yes prints, after the save.
    for (MsgResult a : {MsgResult::No, MsgResult::Cancel}) {
        boxes->answer = a;
        EXPECT_FALSE(note.check_DaYin());
        EXPECT_TRUE(note.check_temp_db(n));
    }
    // value(0) gives an empty text when no box was raised, so the test then fails here instead of
    // reading past the end.
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("数据已改动，是否保存数据？"));
    boxes->answer = MsgResult::Yes;
    EXPECT_TRUE(note.check_DaYin());
    EXPECT_EQ(note.loadedNumber(), n);
    // The note was loaded again after the save, so its line carries the stored key and the print
    // works on stored data.
    EXPECT_GT(note.MS1.text(1, LineGrid::XuHao).toLongLong(), 0);

    // No line changed: the header is written again and its customer remembered.
    db().exec(QStringLiteral("delete from DT_客户档案"));
    note.Text1[1] = QStringLiteral("乙");
    boxes->calls.clear();
    // Only a header box differs now. That is written without a question, whereas unsaved lines
    // were asked about above.
    EXPECT_TRUE(note.check_DaYin());
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(column(QStringLiteral("select 客户名称 from T_开单_主信息")), QStringList{QStringLiteral("乙")});
    EXPECT_EQ(column(QStringLiteral("select 客户名称 from DT_客户档案")), QStringList{QStringLiteral("乙")});
}

} // namespace
