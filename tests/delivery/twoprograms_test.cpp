// Two programs on one program folder, each driving its own note model on its
// own connection: edit buffers, numbers, states and deletions of one never
// corrupt the other's notes.
#include "delivery/piliangcl.h"
#include "delivery/songhuodanlist.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "tests/delivery/notefixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <sqlcipher/sqlite3.h>

namespace {

using delivery::LineGrid;
using delivery::SongHuoDanModel;
using platform::MsgResult;

class TwoPrograms : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        other = std::make_unique<OtherProgram>(home->dbPath());
    }
    void TearDown() override {
        other.reset();
        NoteTest::TearDown();
    }
    // "产品名称 数量 金额" of the stored lines of a note, in their order.
    QStringList lines(const QString &n) {
        return column(QStringLiteral("select 产品名称 || ' ' || 数量 || ' ' || 金额 from T_开单_明细 where 送货单号 = ? "
                                     "order by 序号"),
                      {n});
    }
    // Header totals against the sums of the stored lines: "数量|金额|金额大写" twice.
    QString totals(const QString &n) {
        return column(QStringLiteral("select h.数量 || '|' || h.金额 || '|' || h.金额大写 || ' = ' || "
                                     "(select total(数量) || '|' || printf('%.2f', total(金额)) from T_开单_明细 d "
                                     "where d.送货单号 = h.送货单号) from T_开单_主信息 h where 送货单号 = ?"),
                      {n})
            .value(0);
    }
    QString state(const QString &n) {
        return column(QStringLiteral("select 单据状态 || '|' || ifnull(签回人, '') || '|' || ifnull(收款人, '') || '|' || "
                                     "ifnull(作废人, '') from T_开单_主信息 where 送货单号 = ?"),
                      {n})
            .value(0, QStringLiteral("<gone>"));
    }
    void storeNote(const QString &n, const QString &st = QStringLiteral("未打印")) {
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 数量, 金额, 单据状态) "
                                 "values (?, '甲', '2027-03-01', 1, '5.00', ?)"),
                  {n, st});
        db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                                 "values (?, 'P1', '螺丝', '个', 1, '5.00', '5.00')"),
                  {n});
    }

    // The other program opens note n in its entry window and gives the
    // command of button `command`, saying yes to its question.
    void theyCommand(const QString &n, int command) {
        boxes->answer = MsgResult::Yes;
        other->run([&] {
            theirs.Form_Load();
            theirs.find_DanJu(n);
            theirs.Command1_Click(command);
        });
    }

    // The list's 预览 (5) or 打印 (6) of its current note: nothing may reach
    // the preview or the printer choice.
    static void listPrint(delivery::SongHuoDanList &list, int command) {
        platform::report::PdfPrinters printers;
        list.Command1_Click(command);
        EXPECT_EQ(printers.previewShown, 0);
        EXPECT_EQ(printers.dialogShown, 0);
        EXPECT_TRUE(printers.jobs.empty());
    }

    std::unique_ptr<OtherProgram> other;
    SongHuoDanModel theirs;
};

TEST_F(TwoPrograms, BothEnterANewNoteAtOnceAndEachStoresItsOwn) {
    other->run([&] { theirs.Form_Load(); });
    const QString proposed = note.Text1[0];
    ASSERT_EQ(theirs.Text1[0], proposed) << "nothing reserves a proposed number";

    note.Text1[1] = QStringLiteral("甲公司");
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("1.5"));
    typeLine(2, QStringLiteral("垫片"), QStringLiteral("4"), QStringLiteral("0.25"));
    other->run([&] {
        theirs.Text1[1] = QStringLiteral("乙公司");
        typeLine(theirs, 1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("30"));
    });
    // Neither sees the other's unsaved lines.
    EXPECT_EQ(buffer(), (QStringList{"-2/2/垫片", "-1/1/螺丝"}));
    EXPECT_EQ(other->run([&] { return buffer(theirs); }), QStringList{"-1/1/扳手"});

    ASSERT_TRUE(note.saveDanJu(note.Text1[0])) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes->calls.empty());

    // The second is saved under the next free number and told so once.
    boxes->answer = MsgResult::No;
    other->run([&] { theirs.Command1_Click(16); });
    const QString next = QStringLiteral("202703-002");
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("单号“%1”已被另一张送货单使用，这张送货单已保存为“%2”。").arg(proposed, next),
                           QStringLiteral("单据保存成功，是否继续开新单？")}));
    EXPECT_EQ(theirs.Text1[0], next);
    EXPECT_EQ(theirs.loadedNumber(), next);

    EXPECT_EQ(column(QStringLiteral("select 送货单号 || ' ' || 客户名称 || ' ' || 制单人 from T_开单_主信息 order by 序号")),
              (QStringList{proposed + QStringLiteral(" 甲公司 系统管理员"), next + QStringLiteral(" 乙公司 李四")}));
    EXPECT_EQ(lines(proposed), (QStringList{"螺丝 2.0 3.00", "垫片 4.0 1.00"}));
    EXPECT_EQ(lines(next), QStringList{"扳手 1.0 30.00"});
    EXPECT_EQ(totals(proposed), QStringLiteral("6.0|4.00|肆元 零角零分 = 6.0|4.00"));
    EXPECT_EQ(totals(next), QStringLiteral("1.0|30.00|叁拾零元 零角零分 = 1.0|30.00"));
    EXPECT_TRUE(buffer().isEmpty());
    EXPECT_TRUE(other->run([&] { return buffer(theirs); }).isEmpty());
}

// The other program stores the proposed number just as this one begins its
// save, before the save's transaction holds the file: the number is looked
// up inside that transaction, so the note goes to the next free number.
TEST_F(TwoPrograms, ANumberStoredJustBeforeTheSaveBeginsMovesTheNoteToTheNextFreeOne) {
    note.Text1[1] = QStringLiteral("丙");
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
    const QString proposed = note.Text1[0];
    struct Hook {
        std::function<void()> fire;
        bool fired = false;
    } hook{[this, proposed] { other->run([&] { storeNote(proposed); }); }};
    sqlite3_trace_v2(
        db().handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *, void *sql) {
            auto *h = static_cast<Hook *>(context);
            if (!h->fired && qstrnicmp(static_cast<const char *>(sql), "BEGIN", 5) == 0) {
                h->fired = true;
                h->fire();
            }
            return 0;
        },
        &hook);
    const bool saved = note.saveDanJu(proposed);
    sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
    ASSERT_TRUE(hook.fired);
    ASSERT_TRUE(saved) << boxes->texts().join(QLatin1Char('|')).toStdString();
    const QString next = QStringLiteral("202703-002");
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("单号“%1”已被另一张送货单使用，这张送货单已保存为“%2”。").arg(proposed, next)});
    EXPECT_EQ(note.loadedNumber(), next);
    EXPECT_EQ(lines(next), QStringList{"螺丝 1.0 2.00"});
    EXPECT_EQ(column(QStringLiteral("select 客户名称 from T_开单_主信息 where 送货单号 = ?"), {proposed}),
              QStringList{QStringLiteral("甲")});
    EXPECT_EQ(lines(proposed), QStringList{"螺丝 1.0 5.00"});
}

TEST_F(TwoPrograms, ANumberTheClerkTypedIsRefusedWhenAnotherProgramTookIt) {
    other->run([&] { theirs.Form_Load(); });
    note.Text1[1] = QStringLiteral("甲");
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("1"));
    note.setDanHao(QStringLiteral("MY-1"));
    other->run([&] {
        theirs.Text1[1] = QStringLiteral("乙");
        typeLine(theirs, 1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("3"));
        theirs.setDanHao(QStringLiteral("my-1"));
        ASSERT_TRUE(theirs.saveDanJu(theirs.Text1[0]));
    });
    EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("单号“MY-1”已是另一张送货单的单号，这张新单不能保存到它上面。\r\n\r\n"
                                                         "单号已换成下一个空闲单号“202703-001”，请再保存一次。")});
    EXPECT_EQ(note.Text1[0], QStringLiteral("202703-001"));
    EXPECT_EQ(lines(QStringLiteral("my-1")), QStringList{"扳手 1.0 3.00"});
    // One more save stores it under the number the box shows.
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(lines(QStringLiteral("202703-001")), QStringList{"螺丝 1.0 1.00"});
}

// Each row: the note's state when both programs load it, what the other
// program does to it first, what this one then tries, and what is stored.
struct RaceCase {
    const char *label;
    const char *initial;
    int theirCommand;
    int ourCommand; // 0: a print job of this program's note ends
    const char *stored;
};

void PrintTo(const RaceCase &c, std::ostream *os) { *os << c.label; }

class StateRace : public TwoPrograms, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(StateRace, ANoteMovedByTheOtherIsLeftAsItIs) {
    const RaceCase &c = GetParam();
    storeNote(QStringLiteral("S-1"), QString::fromUtf8(c.initial));
    note.find_DanJu(QStringLiteral("S-1"));
    theyCommand(QStringLiteral("S-1"), c.theirCommand);
    const QString moved = state(QStringLiteral("S-1"));
    boxes->calls.clear();
    if (c.ourCommand) {
        note.Command1_Click(c.ourCommand);
        ASSERT_EQ(boxes->texts().size(), 2);
        EXPECT_EQ(boxes->texts()[1], QStringLiteral("送货单“S-1”的状态已在别处被改为“%1”，本次操作没有执行。")
                                         .arg(moved.section(QLatin1Char('|'), 0, 0)));
        // The panel shows the note as it is stored now.
        EXPECT_EQ(note.status.stampCaption, moved.section(QLatin1Char('|'), 0, 0));
    } else {
        note.Report_PrintEnd();
        EXPECT_TRUE(boxes->calls.empty());
    }
    EXPECT_EQ(state(QStringLiteral("S-1")), QString::fromUtf8(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateRace,
    ::testing::Values(RaceCase{"voided_then_signed_back", "未打印", 24, 22, "已作废|||李四"},
                      RaceCase{"voided_then_printed", "未打印", 24, 0, "已作废|||李四"},
                      RaceCase{"signed_back_then_printed", "未打印", 22, 0, "已签回|李四||"},
                      RaceCase{"unsigned_then_paid", "已签回", 23, 26, "已打印|||"},
                      RaceCase{"signed_back_then_voided", "已打印", 22, 24, "已签回|李四||"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(TwoPrograms, TheListLeavesOnlyTheStateItsRowShows) {
    storeNote(QStringLiteral("S-1"));
    storeNote(QStringLiteral("S-2"));
    storeNote(QStringLiteral("S-3"));
    delivery::SongHuoDanList list;
    theyCommand(QStringLiteral("S-2"), 24);
    boxes->calls.clear();
    EXPECT_TRUE(list.pl_up_zt(QStringLiteral("已收款")));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("以下送货单的状态已在别处被改动，没有改成[已收款]：\r\nS-2")});
    EXPECT_EQ(state(QStringLiteral("S-1")), QStringLiteral("已收款||系统管理员|"));
    EXPECT_EQ(state(QStringLiteral("S-2")), QStringLiteral("已作废|||李四"));
    // The list is read again: the voided note is no longer listed.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.Grid1->text(2, 2), QStringLiteral("S-3"));
    EXPECT_EQ(list.Grid1->text(8, 2), QStringLiteral("已收款"));

    // The current note alone: the same.
    other->run([&] {
        theirs.find_DanJu(QStringLiteral("S-3"));
        theirs.Command1_Click(27);
    });
    list.Grid1->setActiveCell(2, 2);
    boxes->calls.clear();
    EXPECT_TRUE(list.up_zt(QStringLiteral("已作废")));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("送货单“S-3”的状态已在别处被改为“已签回”，本次操作没有执行。")});
    EXPECT_EQ(state(QStringLiteral("S-3")), QStringLiteral("已签回||系统管理员|"));
    EXPECT_EQ(list.Grid1->text(8, 2), QStringLiteral("已签回"));
}

// A command refused on a stale list reloads it: the highlight stays on the
// same note, or on none when that note is gone (its row number is another
// note now), and the 删除 question names the note it would delete.
TEST_F(TwoPrograms, AStaleListKeepsTheHighlightOnTheSameNoteOrNone) {
    for (const char *n : {"S-1", "S-2", "S-3", "S-4"})
        storeNote(QString::fromUtf8(n));
    delivery::SongHuoDanList list;
    const auto current = [&list] {
        const int r = list.Grid1->activeRow();
        return r == 0 ? QStringLiteral("<none>") : list.Grid1->text(2, r);
    };
    const auto select = [&list](const char *n) {
        for (int r = 1; r <= list.rowCount(); ++r)
            if (list.Grid1->text(2, r) == QString::fromUtf8(n))
                list.Grid1->setActiveCell(2, r);
    };
    // Moved: signed back elsewhere, still listed.
    theyCommand(QStringLiteral("S-3"), 22);
    other->run([] { MainModule::db().exec(QStringLiteral("delete from T_开单_主信息 where 送货单号 = 'S-1'")); });
    select("S-3");
    boxes->calls.clear();
    EXPECT_TRUE(list.up_zt(QStringLiteral("已作废")));
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(current(), QStringLiteral("S-3"));
    // Gone: deleted elsewhere; the reloaded list highlights nothing.
    other->run([] { MainModule::db().exec(QStringLiteral("delete from T_开单_主信息 where 送货单号 = 'S-2'")); });
    select("S-2");
    boxes->calls.clear();
    EXPECT_TRUE(list.up_zt(QStringLiteral("已签回")));
    EXPECT_EQ(boxes->texts(), QStringList{"送货单“S-2”已在别处被删除，本次操作没有执行。"});
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(current(), QStringLiteral("<none>"));

    select("S-4");
    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    list.Command1_Click(2);
    EXPECT_EQ(boxes->texts(), QStringList{"确实要删除此单“S-4”吗？删除后将不能恢复！"});
    EXPECT_EQ(state(QStringLiteral("S-4")), QStringLiteral("未打印|||"));
}

// The batch sign-back scans two notes; the other program then does something
// to the second. Only the first is signed back (with this list's date and
// operator); the second keeps what the other program gave it.
TEST_F(TwoPrograms, BatchSignBackRefusesANoteChangedAfterTheScan) {
    const struct {
        const char *label;
        std::function<void()> theirs;
        const char *told, *second; // second: 单据状态|签回人|签回时间|作废人|客户名称 of S-2
    } cases[] = {
        {"voided", [this] { theyCommand(QStringLiteral("S-2"), 24); },
         "以下单据的状态在录入后已在别处被改动，没有签回：\r\nS-2", "已作废|||李四|甲"},
        {"signed back", [this] { theyCommand(QStringLiteral("S-2"), 22); },
         "以下单据的状态在录入后已在别处被改动，没有签回：\r\nS-2", "已签回|李四|2027-03-05 09:30:00||甲"},
        {"deleted, its number taken by a new note",
         [this] {
             other->run([&] {
                 delivery::SongHuoDanList list;
                 list.Grid1->setActiveCell(2, 2);
                 ASSERT_EQ(list.del(), 0);
                 theirs.Form_Load();
                 theirs.Text1[1] = QStringLiteral("乙");
                 typeLine(theirs, 1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("30"));
                 theirs.setDanHao(QStringLiteral("S-2"));
                 ASSERT_TRUE(theirs.saveDanJu(QStringLiteral("S-2")));
             });
         },
         "以下单据在录入后已在别处被删除，没有签回：\r\nS-2", "未打印||||乙"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        db().exec(QStringLiteral("delete from T_开单_主信息"));
        db().exec(QStringLiteral("delete from T_开单_明细"));
        storeNote(QStringLiteral("S-1"));
        storeNote(QStringLiteral("S-2"), QStringLiteral("已打印"));
        delivery::PiLiangHK w;
        w.Text4->setText(QStringLiteral("2027-03-09"));
        for (const char *n : {"S-1", "S-2"}) {
            w.text->setText(QString::fromLatin1(n));
            w.text_Enter();
        }
        ASSERT_EQ(w.fpSpread1->maxRows(), 2);
        c.theirs();
        boxes->calls.clear();
        w.Command_Click(0);
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("处理完成\r\n本次共处理1张单据\r\n\r\n") + QString::fromUtf8(c.told)});
        const QString who = QStringLiteral("select 单据状态 || '|' || ifnull(签回人, '') || '|' || ifnull(签回时间, '') || '|' || "
                                           "ifnull(作废人, '') || '|' || 客户名称 from T_开单_主信息 where 送货单号 = ?");
        EXPECT_EQ(column(who, {QStringLiteral("S-1")}), QStringList{QStringLiteral("已签回|系统管理员|2027-03-09||甲")});
        EXPECT_EQ(column(who, {QStringLiteral("S-2")}), QStringList{QString::fromUtf8(c.second)});
    }
}

// A program shows a note; the other deletes it and saves a new note, which
// takes the freed number. Whatever the first then does to the note it shows
// lands on no note: the new note stays as saved, and the first program is
// told its note was deleted elsewhere.
TEST_F(TwoPrograms, ACommandOnADeletedNoteNeverLandsOnTheNoteThatTookItsNumber) {
    const QString deleted = QStringLiteral("送货单“%1”已在别处被删除，本次操作没有执行。");
    const struct {
        const char *label;
        std::function<void(delivery::SongHuoDanList &)> act;
        QString told; // the last box, %1 the number
    } cases[] = {
        {"save",
         [this](delivery::SongHuoDanList &) {
             type(1, LineGrid::ShuLiang, QStringLiteral("3"));
             boxes->answer = MsgResult::No;
             EXPECT_FALSE(note.saveDanJu(note.Text1[0]));
         },
         QStringLiteral("送货单“%1”已在别处被删除。\r\n\r\n是否把窗口中的这张单保存为一张新单？")},
        {"sign back", [this](delivery::SongHuoDanList &) { note.Command1_Click(22); }, deleted},
        {"void", [this](delivery::SongHuoDanList &) { note.Command1_Click(24); }, deleted},
        {"print", [this](delivery::SongHuoDanList &) { EXPECT_FALSE(note.check_DaYin()); }, deleted},
        {"print end", [this](delivery::SongHuoDanList &) { note.Report_PrintEnd(); }, deleted},
        {"list batch, every row",
         [](delivery::SongHuoDanList &list) {
             delivery::PiLiangCL d(&list);
             d.Combo1->setCurrentIndex(2);
             d.SSOption[0]->setChecked(true);
             d.PushButton_Click(0);
         },
         QStringLiteral("以下送货单已在别处被删除，没有改成[已签回]：\r\n%1")},
        {"list batch, the chosen row",
         [](delivery::SongHuoDanList &list) {
             delivery::PiLiangCL d(&list);
             d.Combo1->setCurrentIndex(4);
             d.PushButton_Click(0);
         },
         deleted},
        {"list delete", [](delivery::SongHuoDanList &list) { EXPECT_EQ(list.del(), 1); }, deleted},
        // 预览 and 打印 of the list: the box, and no preview, printer choice or file.
        {"list preview", [](delivery::SongHuoDanList &list) { listPrint(list, 5); }, deleted},
        {"list print", [](delivery::SongHuoDanList &list) { listPrint(list, 6); }, deleted},
    };
    const QString header = QStringLiteral("select 序号 || '|' || 客户名称 || '|' || 单据状态 || '|' || ifnull(签回人, '') || '|' || "
                                        "ifnull(作废人, '') || '|' || 数量 from T_开单_主信息");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        db().exec(QStringLiteral("delete from T_开单_主信息"));
        db().exec(QStringLiteral("delete from T_开单_明细"));
        note.new_DanJu();
        note.init_Grid();
        note.Text1[1] = QStringLiteral("甲");
        typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("5"));
        const QString n = note.Text1[0];
        ASSERT_TRUE(note.saveDanJu(n));
        note.load_data(n);
        delivery::SongHuoDanList list; // read before the delete
        ASSERT_EQ(list.rowCount(), 1);

        other->run([&] {
            delivery::SongHuoDanList theirList;
            ASSERT_EQ(theirList.del(), 0);
            theirs.Form_Load();
            theirs.Text1[1] = QStringLiteral("乙");
            typeLine(theirs, 1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("30"));
            ASSERT_EQ(theirs.Text1[0], n) << "the new note takes the freed number";
            ASSERT_TRUE(theirs.saveDanJu(n));
        });
        const QStringList theirNote = column(header);
        ASSERT_EQ(theirNote.size(), 1);
        ASSERT_TRUE(theirNote[0].endsWith(QStringLiteral("|乙|未打印|||1.0"))) << theirNote[0].toStdString();

        boxes->calls.clear();
        boxes->answer = MsgResult::Yes;
        c.act(list);
        EXPECT_EQ(boxes->texts().value(boxes->texts().size() - 1), c.told.arg(n));
        EXPECT_EQ(column(header), theirNote);
        EXPECT_EQ(lines(n), QStringList{"扳手 1.0 30.00"});
        // The entry window still shows the deleted note, not the one now under its number.
        EXPECT_EQ(note.Text1[1], QStringLiteral("甲"));
        EXPECT_EQ(note.MS1.text(1, LineGrid::ChanPinMingCheng), QStringLiteral("螺丝"));
        note.noSave(n);
    }
}

TEST_F(TwoPrograms, ANoteDeletedByTheOtherIsNotSilentlyCreatedAgain) {
    note.Text1[1] = QStringLiteral("甲");
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("5"));
    typeLine(2, QStringLiteral("垫片"), QStringLiteral("4"), QStringLiteral("3"));
    const QString n = note.Text1[0];
    ASSERT_TRUE(note.saveDanJu(n));
    note.load_data(n);
    type(1, LineGrid::ShuLiang, QStringLiteral("3"));
    other->run([&] {
        delivery::SongHuoDanList list;
        ASSERT_EQ(list.rowCount(), 1);
        ASSERT_EQ(list.del(), 0);
    });

    const QString question = QStringLiteral("送货单“%1”已在别处被删除。\r\n\r\n是否把窗口中的这张单保存为一张新单？").arg(n);
    // 保存, then No: the question is the only box (nothing failed).
    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    note.Command1_Click(16);
    EXPECT_EQ(boxes->texts(), QStringList{question});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T_开单_主信息")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T_开单_明细")).toInt(), 0);

    // Yes: what the window shows becomes a new note, under a number of its own.
    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    ASSERT_TRUE(note.saveDanJu(n));
    EXPECT_EQ(boxes->texts(), QStringList{question});
    const QString renewed = note.loadedNumber();
    EXPECT_EQ(renewed, note.Text1[0]);
    EXPECT_EQ(column(QStringLiteral("select 送货单号 || ' ' || 单据状态 from T_开单_主信息")),
              QStringList{renewed + QStringLiteral(" 未打印")});
    EXPECT_EQ(lines(renewed), (QStringList{"螺丝 3.0 15.00", "垫片 4.0 12.00"}));
    EXPECT_EQ(totals(renewed), QStringLiteral("7.0|27.00|贰拾柒元 零角零分 = 7.0|27.00"));
}

TEST_F(TwoPrograms, BothRememberTheSameNewCustomerOnce) {
    setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
    setParam(QStringLiteral("记忆产品"), QStringLiteral("-1"));
    other->run([&] { theirs.Form_Load(); });
    note.Text1[1] = QStringLiteral("abc 商店");
    typeLine(1, QStringLiteral("新品x"), QStringLiteral("1"), QStringLiteral("1"));
    other->run([&] {
        theirs.Text1[1] = QStringLiteral("ABC 商店");
        typeLine(theirs, 1, QStringLiteral("新品X"), QStringLiteral("1"), QStringLiteral("2"));
    });
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    ASSERT_TRUE(other->run([&] { return theirs.saveDanJu(theirs.Text1[0]); }));
    EXPECT_EQ(column(QStringLiteral("select 客户名称 from DT_客户档案")), QStringList{QStringLiteral("abc 商店")});
    EXPECT_EQ(column(QStringLiteral("select 产品名称 from DT_产品档案")), QStringList{QStringLiteral("新品x")});
    // Both notes name no picked customer: each carries the number of the one
    // customer of that name, the second the one the first program stored.
    const QString id = db().scalar(QStringLiteral("select 编号 from DT_客户档案")).toString();
    EXPECT_EQ(column(QStringLiteral("select 客户编号 from T_开单_主信息 order by 序号")), (QStringList{id, id}));
}

// The look-up and the insert of a remembered customer and product share the
// note's one write transaction: no other program can add the same name
// between them.
TEST_F(TwoPrograms, RememberingCommitsWithTheNote) {
    setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
    setParam(QStringLiteral("记忆产品"), QStringLiteral("-1"));
    note.Text1[1] = QStringLiteral("丙公司");
    typeLine(1, QStringLiteral("新品"), QStringLiteral("1"), QStringLiteral("1"));
    int commits = 0;
    sqlite3_commit_hook(
        db().handle(),
        [](void *count) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &commits);
    const bool saved = note.saveDanJu(note.Text1[0]);
    sqlite3_commit_hook(db().handle(), nullptr, nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_产品档案")).toInt(), 1);
}

// Lines left in the buffer under a number, by this program or another, never
// join the note that comes to carry that number.
TEST_F(TwoPrograms, LeftoverLinesUnderTheNewNumberNeverJoinTheNote) {
    note.Text1[1] = QStringLiteral("甲");
    typeLine(1, QStringLiteral("螺丝"), QStringLiteral("1"), QStringLiteral("2"));
    const QString target = QStringLiteral("MY-9");
    db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号, 产品名称, 数量, 金额) "
                             "values (-7, 3, ?, '残留', 1, '99')"),
              {target});
    other->run([&] {
        theirs.Form_Load();
        typeLine(theirs, 1, QStringLiteral("别人的"), QStringLiteral("1"), QStringLiteral("50"));
        theirs.setDanHao(target);
    });
    note.setDanHao(target);
    EXPECT_EQ(buffer(), QStringList{QStringLiteral("-1/1/螺丝")});
    ASSERT_TRUE(note.saveDanJu(note.Text1[0]));
    EXPECT_EQ(lines(target), QStringList{"螺丝 1.0 2.00"});
    EXPECT_EQ(totals(target), QStringLiteral("1.0|2.00|贰元 零角零分 = 1.0|2.00"));
    // The other program's lines are still its own.
    EXPECT_EQ(other->run([&] { return buffer(theirs); }), QStringList{QStringLiteral("-1/1/别人的")});
}

} // namespace
