// The delivery-note list: its default list and filters, row colours, state
// changes one by one and over the list, delete, rights, printing, export and
// the batch state window.
#include "app/registry.h"
#include "core/mainmodule.h"
#include "core/windows.h"
#include "delivery/linegrid.h"
#include "delivery/songhuodan2.h"
#include "delivery/songhuodanlist.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxread.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

namespace {

using delivery::LineGrid;
using delivery::PiLiangCL;
using delivery::SongHuoDan2;
using delivery::SongHuoDanList;
using platform::MsgIcon;
using platform::MsgResult;

// Row colours by state, as the tests below expect them: black for 未打印, 已打印 and 已作废, blue for 已签回,
// red for 已收款.
const QColor kBlack(0, 0, 0), kBlue(0, 0, 255), kRed(255, 0, 0);

// Drives a SongHuoDanList against the fixture's database and compares what the grid shows with
// what the tables hold. Each test stores its notes before it builds the window, because the list
// is expected to be filled from the start.
class ListTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Set after the base set-up. The name is what the tests later expect in 收款人 when a note is
        // marked paid.
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
    }
    void TearDown() override {
        // The answerers are lambdas that capture locals of the test body by reference. Those
        // locals are gone by now, so both are cleared before the base class takes its environment
        // down.
        platform::setModalAnswerer({});
        platform::setFileDialogAnswerer({});
        HomeTest::TearDown();
    }
    static platform::Database &db() { return MainModule::db(); }
    // Notes S-1 … with these states, each with one line and one buffer row.
    static void store(const QStringList &states) {
        // Numbers run from S-1 in list order, so later notes are expected to sort first in the
        // queries that order by 序号 descending. With two states, for example, S-2 belongs to 客户2
        // and comes above S-1.
        for (int i = 0; i < states.size(); ++i) {
            const QString n = QStringLiteral("S-%1").arg(i + 1);
            db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间, 单据状态) "
                                     "values (?, '2027-03-05', ?, 2, '20', '2027-03-05 09:00:00', ?)"),
                      {n, QStringLiteral("客户%1").arg(i + 1), states[i]});
            db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values (?, '螺丝', 2, '10', '20')"),
                      {n});
            // The buffer row carries no quantity, so a line read from it can be told from one read
            // from T_开单_明细.
            db().exec(QStringLiteral("insert into T_开单_明细_temp (序号, 行号, 送货单号, 产品名称) values (-1, 1, ?, '螺丝')"), {n});
        }
    }
    // The 送货单号 column from top to bottom. Grid1 takes the column first and then the row, and data
    // rows count from 1.
    static QStringList numbers(const SongHuoDanList &w) {
        QStringList out;
        for (int r = 1; r <= w.rowCount(); ++r)
            out << w.Grid1->text(2, r);
        return out;
    }
    static QStringList shownStates(const SongHuoDanList &w) {
        QStringList out;
        for (int r = 1; r <= w.rowCount(); ++r)
            out << w.Grid1->text(8, r);
        return out;
    }
    // Tells a column that is null ("<null>") from a note that is not in the table ("<gone>"), so a
    // deleted note can't pass for an empty field. The column name is pasted into the SQL because
    // only values can be bound.
    static QString stored(const QString &number, const char *column = "单据状态") {
        const QVariant v = db().scalar(
            QStringLiteral("select ifnull(%1, '<null>') from T_开单_主信息 where 送货单号 = ?").arg(QString::fromUtf8(column)),
            {number});
        return v.isValid() ? v.toString() : QStringLiteral("<gone>");
    }
    // Counts the rows a note has in one table; the three tables a delete must clear all carry
    // 送货单号.
    static int count(const char *table, const QString &number) {
        return db()
            .scalar(QStringLiteral("select count(*) from %1 where 送货单号 = ?").arg(QString::fromUtf8(table)), {number})
            .toInt();
    }
    // Makes the row current, which is the note the buttons and up_zt work on.
    static void select(SongHuoDanList &w, int row) { w.Grid1->setActiveCell(2, row); }
};

TEST_F(ListTest, DefaultListHidesVoidedNotesAndColoursRowsByState) {
    // One note for each state, so the note numbers double as an index: S-3 is signed back, S-4
    // paid, and S-5 voided and therefore absent from the default list.
    store({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"), QStringLiteral("已收款"),
           QStringLiteral("已作废")});
    SongHuoDanList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("送货单列表"));
    EXPECT_EQ(numbers(w), (QStringList{"S-1", "S-2", "S-3", "S-4"}));
    // Indexed by row - 1: row 3 (S-3) takes expected[2], blue.
    const QColor expected[] = {kBlack, kBlack, kBlue, kRed};
    for (int r = 1; r <= 4; ++r)
        for (int c : {1, 8}) {
            // Row and column in one number: 38 is row 3, column 8. The first and last columns are
            // checked to show that the whole row is coloured.
            SCOPED_TRACE(r * 10 + c);
            EXPECT_EQ(w.Grid1->foreColor(c, r), expected[r - 1]);
        }

    // A blue row paid turns red, with who and when of the payment.
    select(w, 3);
    // Acts on the current row only. It writes the state and the payer to the table and updates the
    // grid row in place, with no reload asked for here.
    EXPECT_TRUE(w.up_zt(QStringLiteral("已收款")));
    EXPECT_EQ(w.Grid1->text(8, 3), QStringLiteral("已收款"));
    EXPECT_EQ(w.Grid1->foreColor(2, 3), kRed);
    EXPECT_EQ(stored(QStringLiteral("S-3")), QStringLiteral("已收款"));
    EXPECT_EQ(stored(QStringLiteral("S-3"), "收款人"), QStringLiteral("系统管理员"));
    // The neighbouring note stays as it was, so the update is tied to the one number.
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("已打印"));
}

TEST_F(ListTest, FilterStaysThroughRefreshAndDelete) {
    store({QStringLiteral("未打印"), QStringLiteral("已作废"), QStringLiteral("已签回"), QStringLiteral("已作废")});
    SongHuoDanList w;
    // Replaces the default list with a query that lets voided notes in and shuts out S-1. The
    // states are bound as parameters, so a later reload has to keep the values as well as the
    // text.
    ASSERT_TRUE(w.loadData(QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 AS 制单日期, 单据状态 "
                                          "FROM T_开单_主信息 WHERE 单据状态 IN (?, ?) ORDER BY 序号 DESC"),
                           {QStringLiteral("已作废"), QStringLiteral("已签回")}));
    EXPECT_EQ(numbers(w), (QStringList{"S-4", "S-3", "S-2"}));
    EXPECT_EQ(w.Grid1->foreColor(3, 2), kBlue);

    // Button 4 refreshes. Falling back to the default query here would bring S-1 in and drop S-2
    // and S-4.
    w.Command1_Click(4);
    EXPECT_EQ(numbers(w), (QStringList{"S-4", "S-3", "S-2"}));

    boxes->answer = MsgResult::Yes;
    select(w, 1);
    w.Command1_Click(2);
    // Stops the test if the boxes did not come, since calls[0] is read next. The first call is the
    // question and the second the success message, hence mid(1) below.
    ASSERT_GE(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除此单“S-4”吗？删除后将不能恢复！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->texts().mid(1), QStringList{QStringLiteral("删除成功")});
    EXPECT_EQ(numbers(w), (QStringList{"S-3", "S-2"}));
    // A delete clears the note from the header, line and buffer tables, and takes nothing from
    // S-3.
    for (const char *table : {"T_开单_主信息", "T_开单_明细", "T_开单_明细_temp"}) {
        EXPECT_EQ(count(table, QStringLiteral("S-4")), 0) << table;
        EXPECT_EQ(count(table, QStringLiteral("S-3")), 1) << table;
    }
    // The rows are recoloured after the reload: S-3 moved up to row 1.
    EXPECT_EQ(w.Grid1->foreColor(1, 1), kBlue);
    // S-2 is voided, which has no colour of its own. Row 2 was blue before the delete, so this
    // also shows that the old colour doesn't linger.
    EXPECT_EQ(w.Grid1->foreColor(1, 2), kBlack);

    // No leaves the note.
    boxes->calls.clear();
    // The calls are cleared first, so the single call counted below is the question itself, with
    // no success or error message after it.
    boxes->answer = MsgResult::No;
    w.Command1_Click(2);
    EXPECT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(count("T_开单_主信息", QStringLiteral("S-3")), 1);
}

TEST_F(ListTest, FailingLineDeleteKeepsTheNoteWhole) {
    store({QStringLiteral("未打印")});
    // Makes SQLite abort the delete of any line. A temp trigger belongs to the connection that
    // created it, so it takes effect only because the window deletes through that same connection.
    db().exec(QStringLiteral("create temp trigger no_line_delete before delete on T_开单_明细 "
                             "begin select raise(abort, '删不掉'); end"));
    SongHuoDanList w;
    boxes->answer = MsgResult::Yes;
    // No row is selected first: the test relies on a freshly filled list already having a current
    // note.
    w.Command1_Click(2);
    EXPECT_EQ(boxes->texts().mid(1), QStringList{QStringLiteral("出错:SongHuoDanList，过程：del,删不掉")});
    // Whatever the order of the three deletes, none may remain in force once the line delete
    // fails. That takes a transaction rolled back as a whole.
    for (const char *table : {"T_开单_主信息", "T_开单_明细", "T_开单_明细_temp"})
        EXPECT_EQ(count(table, QStringLiteral("S-1")), 1) << table;
    EXPECT_EQ(numbers(w), QStringList{"S-1"});
}

TEST_F(ListTest, StateOverTheListGoesOnPastAFailingNote) {
    store({QStringLiteral("未打印"), QStringLiteral("未打印"), QStringLiteral("未打印")});
    // Fails the state change for S-2 alone, the middle note, so there is one note before the
    // failure and one after it.
    db().exec(QStringLiteral("create temp trigger stuck before update of 单据状态 on T_开单_主信息 "
                             "when new.送货单号 = 'S-2' begin select raise(abort, '锁住了'); end"));
    SongHuoDanList w;
    // True although one note failed: the failure is reported in a box and the loop goes on to S-3.
    EXPECT_TRUE(w.pl_up_zt(QStringLiteral("已签回")));
    EXPECT_EQ(shownStates(w), (QStringList{"已签回", "未打印", "已签回"}));
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已签回"));
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("未打印"));
    EXPECT_EQ(stored(QStringLiteral("S-3")), QStringLiteral("已签回"));
    // The signer must not be recorded when the state was refused, or the note would name someone
    // for a state it never had.
    EXPECT_EQ(stored(QStringLiteral("S-2"), "签回人"), QStringLiteral("<null>"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:my_mod，过程：up_ZhuangTai,锁住了")});
    EXPECT_EQ(w.Grid1->foreColor(1, 1), kBlue);
    EXPECT_EQ(w.Grid1->foreColor(1, 2), kBlack);
    EXPECT_EQ(w.Grid1->foreColor(1, 3), kBlue);

    // An empty list: nothing to change.
    ASSERT_TRUE(w.loadData(SongHuoDanList::kDefaultQuery + QStringLiteral(" AND 送货单号 = ?"), {QStringLiteral("无")}));
    // With no rows there is no current note, so the call reports false.
    EXPECT_FALSE(w.up_zt(QStringLiteral("已收款")));
}

TEST_F(ListTest, RefusedRightsShowTheRefusalAndDoNothing) {
    store({QStringLiteral("未打印")});
    SongHuoDanList w;
    int dialogs = 0;
    // The comma expression counts the call and then answers with an empty path, as a cancelled
    // dialog would. The modal answerer below counts windows in the same way.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return ++dialogs, QString(); });
    int windows = 0;
    platform::setModalAnswerer([&](QWidget *) { return ++windows, 0; });
    // Yes to everything, so that if the delete ever got as far as its question it would go through
    // and the count at the end would show it.
    boxes->answer = MsgResult::Yes;
    const struct {
        int button;
        const char *right;
    } cases[] = {{1, "修改单据"}, {2, "删除单据"}, {7, "导出EXCEL"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.right);
        // Empties the rights table so that nothing granted or withheld in the previous case
        // carries over to this one.
        db().exec(QStringLiteral("delete from 权限表"));
        signInWithout("送货单列表", c.right);
        boxes->calls.clear();
        w.Command1_Click(c.button);
        // The refusal is the only box: for the delete, the right is checked before the question is
        // asked.
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。")});
        EXPECT_EQ(boxes->calls.at(0).icon, MsgIcon::Exclamation);
    }
    // Checked after all the cases: no save dialog for the export and no entry window for 修改.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(count("T_开单_主信息", QStringLiteral("S-1")), 1);
}

TEST_F(ListTest, PrintMarksANotPrintedNoteOnlyAfterARealPrint) {
    store({QStringLiteral("未打印"), QStringLiteral("已签回")});
    // Takes the place of the real printers for this test. It counts previews and dialogs and keeps
    // each job as a PDF file that can be read back.
    platform::report::PdfPrinters printers;
    SongHuoDanList w;
    select(w, 1);
    w.Command1_Click(5); // preview
    EXPECT_EQ(printers.previewShown, 1);
    // A preview is not a print, so both the table and the grid keep 未打印.
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("未打印"));
    EXPECT_EQ(w.Grid1->text(8, 1), QStringLiteral("未打印"));

    w.Command1_Click(6); // print, through the dialog
    ASSERT_EQ(printers.jobs.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(printers.dialogShown, 1);
    // Reads the customer out of the PDF to prove that the selected note was printed and not merely
    // that a job was made.
    EXPECT_TRUE(testenv::pdfText(printers.jobs[0].file).contains(QStringLiteral("客户1")));
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已打印"));
    EXPECT_EQ(w.Grid1->text(8, 1), QStringLiteral("已打印"));

    select(w, 2);
    w.Command1_Click(6);
    ASSERT_EQ(printers.jobs.size(), 2u);
    EXPECT_TRUE(testenv::pdfText(printers.jobs[1].file).contains(QStringLiteral("客户2")));
    // Printing moves a note on from 未打印 only. A signed note printed again must not fall back to
    // 已打印.
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("已签回"));
    EXPECT_EQ(w.Grid1->text(8, 2), QStringLiteral("已签回"));
}

TEST_F(ListTest, ExportWritesCaptionsThenRowsOrCancelsSilently) {
    store({QStringLiteral("未打印"), QStringLiteral("已签回")});
    SongHuoDanList w;
    const QString file = home->path(QStringLiteral("导出.xlsx"));
    QString proposed;
    QString answer;
    // Captures answer by reference, so one answerer serves both rounds: empty for a cancel first,
    // then the real path. The proposed path arrives in the call's dir field.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        proposed = c.dir;
        return answer;
    });
    w.Command1_Click(7);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/送货单列表.xlsx"))) << proposed.toStdString();
    EXPECT_TRUE(boxes->calls.empty());

    answer = file;
    w.Command1_Click(7);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("操作成功！")});
    const auto book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    // One caption row and two notes.
    ASSERT_EQ(book.rows.size(), 3);
    EXPECT_EQ(book.row(0),
              (QStringList{"序号", "送货单号", "送货日期", "客户名称", "数量", "金额", "制单日期", "单据状态"}));
    // Positions in a book row count from 0, so 送货单号 is 1 here but column 2 in the grid.
    EXPECT_EQ(book.row(1).value(1), QStringLiteral("S-1"));
    EXPECT_EQ(book.row(1).value(3), QStringLiteral("客户1"));
    EXPECT_EQ(book.row(2).value(1), QStringLiteral("S-2"));
    EXPECT_EQ(book.row(2).value(7), QStringLiteral("已签回"));
}

TEST_F(ListTest, BatchWindowChangesTheCurrentNoteOrAllRows) {
    store({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回")});
    SongHuoDanList w;
    select(w, 2);
    // One pass through the batch window: the state to pick, whether it goes to all rows or the
    // current one, and the answer to the question.
    struct Step {
        const char *state;
        bool all;
        MsgResult answer;
    };
    Step step{};
    QString question;
    bool closed = false;
    // Plays the user while the window would be open, reading step afresh at each call. It checks
    // the opening defaults, makes the choices, presses the button and records the question asked.
    platform::setModalAnswerer([&](QWidget *widget) {
        auto *cl = qobject_cast<PiLiangCL *>(widget);
        EXPECT_EQ(cl->windowTitle(), QStringLiteral("批量处理"));
        // Option 1 is the current note and option 0 all rows, so the window opens on the narrower
        // choice.
        EXPECT_TRUE(cl->SSOption[1]->isChecked());
        EXPECT_EQ(cl->Combo1->currentText(), QStringLiteral("未打印"));
        cl->Combo1->setCurrentText(QString::fromUtf8(step.state));
        cl->SSOption[step.all ? 0 : 1]->setChecked(true);
        boxes->answer = step.answer;
        // Cleared just before the button is pressed, so calls[0] is this pass's question.
        boxes->calls.clear();
        // finished is emitted only when the dialog is closed with a result, so closed tells a
        // window that went through from one left open after a No.
        QObject::connect(cl, &QDialog::finished, [&] { closed = true; });
        cl->PushButton_Click(0);
        question = boxes->calls.empty() ? QString() : boxes->calls[0].text;
        // Hands the dialog's own result back to the list, as running it for real would.
        return cl->result();
    });

    step = {"已收款", false, MsgResult::Yes};
    w.Command1_Click(3);
    EXPECT_EQ(question, QStringLiteral("确定要把表格中所选的单据，改成[已收款]状态吗？"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(shownStates(w), (QStringList{"未打印", "已收款", "已签回"}));
    EXPECT_EQ(stored(QStringLiteral("S-2"), "收款人"), QStringLiteral("系统管理员"));
    // Only the presence of a time is checked, since its value depends on the clock.
    EXPECT_NE(stored(QStringLiteral("S-2"), "收款时间"), QStringLiteral("<null>"));
    EXPECT_EQ(stored(QStringLiteral("S-1"), "收款人"), QStringLiteral("<null>"));
    EXPECT_EQ(w.Grid1->foreColor(1, 2), kRed);

    // Reset because the first pass left it true; otherwise the No below could not be seen to keep
    // the window open.
    closed = false;
    step = {"已打印", true, MsgResult::No};
    w.Command1_Click(3);
    EXPECT_EQ(question, QStringLiteral("确定要把表格中所有单据，改成[已打印]状态吗？"));
    EXPECT_FALSE(closed);
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("未打印"));

    step = {"已打印", true, MsgResult::Yes};
    w.Command1_Click(3);
    EXPECT_TRUE(closed);
    // The batch change applies whatever state a note was in: S-2 goes from 已收款 and S-3 from 已签回
    // back to 已打印.
    EXPECT_EQ(shownStates(w), (QStringList{"已打印", "已打印", "已打印"}));
    for (const char *n : {"S-1", "S-2", "S-3"})
        EXPECT_EQ(stored(QString::fromLatin1(n)), QStringLiteral("已打印")) << n;
    // No who/when for a state without one: S-1 has none, S-2 keeps its payment's.
    EXPECT_EQ(stored(QStringLiteral("S-1"), "签回人"), QStringLiteral("<null>"));
    EXPECT_EQ(stored(QStringLiteral("S-1"), "收款人"), QStringLiteral("<null>"));
    EXPECT_EQ(stored(QStringLiteral("S-1"), "作废人"), QStringLiteral("<null>"));
}

TEST_F(ListTest, NotesOpenInTheEntryWindowAndTheListShowsWhatItStored) {
    store({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("未打印"), QStringLiteral("已作废")});
    // Drops the buffer rows that store() made, so the lines seen in the entry window can only come
    // from T_开单_明细.
    db().exec(QStringLiteral("delete from T_开单_明细_temp"));
    // A second line for S-3, to show that all lines of a note are loaded and in order.
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values ('S-3', '垫片', 5, '1', '5')"));
    // Done before the list is built, so that the buttons for new and 修改 are found enabled. The
    // last test takes the entry window out again and finds the first of them disabled.
    app::registerWindows();
    SongHuoDanList w;
    ASSERT_TRUE(w.Command1[0]->isEnabled());
    ASSERT_TRUE(w.Command1[1]->isEnabled());
    // A filter that hides S-1; it must survive the entry window.
    ASSERT_TRUE(w.loadData(SongHuoDanList::kDefaultQuery.section(QStringLiteral(" WHERE"), 0, 0) +
                               QStringLiteral(" WHERE 送货单号 <> ? ORDER BY 序号 DESC"),
                           {QStringLiteral("S-1")}));
    ASSERT_EQ(numbers(w), (QStringList{"S-4", "S-3", "S-2"}));

    // What the entry window showed as it opened. stored is true when its model had loaded an
    // existing number, false for a new note.
    struct Shown {
        QString number, customer;
        QStringList lines;
        bool stored = false;
    };
    Shown shown;
    // What to do in the entry window once it has been recorded. Left empty it does nothing, which
    // is why it is tested before the call.
    std::function<void(SongHuoDan2 *)> act;
    platform::setModalAnswerer([&](QWidget *widget) {
        auto *entry = qobject_cast<SongHuoDan2 *>(widget);
        EXPECT_NE(entry, nullptr);
        // EXPECT_NE doesn't stop the lambda, so the null case has to leave by itself before entry
        // is used.
        if (!entry)
            return 0;
        // Taken before act runs, so a save that empties or changes the window can't alter what is
        // compared.
        shown = {entry->Text1[0]->text(), entry->Text1[1]->text(), {}, !entry->model.loadedNumber().isEmpty()};
        // Keeps rows with a product name and writes them as name/quantity, such as 垫片/5; the blank
        // rows of the grid are skipped.
        for (int r = 1; r <= entry->MS1->maxRows(); ++r)
            if (const QString name = entry->MS1->text(LineGrid::ChanPinMingCheng, r); !name.isEmpty())
                shown.lines << name + QLatin1Char('/') + entry->MS1->text(LineGrid::ShuLiang, r);
        if (act)
            act(entry);
        // Always 0, whatever act did. The list therefore has to reload after the window closes
        // without relying on an accepting result.
        return 0;
    });

    // 修改 and a double click open the chosen note, its header and its lines.
    const struct {
        const char *how;
        // Rows follow the descending order under the filter: S-4 is row 1, S-3 row 2 and S-2 row
        // 3.
        int row;
        const char *number, *customer;
        QStringList lines;
    } opens[] = {
        {"修改", 2, "S-3", "客户3", {"螺丝/2", "垫片/5"}},
        {"double click", 3, "S-2", "客户2", {"螺丝/2"}},
    };
    for (const auto &o : opens) {
        SCOPED_TRACE(o.how);
        // Emptied so that a window that fails to open can't pass with the previous case's values.
        shown = {};
        if (QByteArray(o.how) == "修改") {
            select(w, o.row);
            w.Command1_Click(1);
        } else {
            // The double click brings its own row; nothing selects row 3 beforehand.
            w.Grid1_DblClick(3, o.row);
        }
        EXPECT_TRUE(shown.stored);
        EXPECT_EQ(shown.number, QString::fromUtf8(o.number));
        EXPECT_EQ(shown.customer, QString::fromUtf8(o.customer));
        EXPECT_EQ(shown.lines, o.lines);
    }

    // A note signed back in the entry window shows its new state and colour
    // when the window closes; the filter stays and the note stays current.
    boxes->answer = MsgResult::Yes;
    // Button 22 of the entry window signs the note back, after the question that is answered with
    // Yes.
    act = [](SongHuoDan2 *entry) { entry->Command1_Click(22); };
    select(w, 2);
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("确定要签回当前此单吗？")});
    EXPECT_EQ(stored(QStringLiteral("S-3")), QStringLiteral("已签回"));
    EXPECT_EQ(numbers(w), (QStringList{"S-4", "S-3", "S-2"}));
    EXPECT_EQ(w.Grid1->text(8, 2), QStringLiteral("已签回"));
    EXPECT_EQ(w.Grid1->foreColor(1, 2), kBlue);
    EXPECT_EQ(w.currentText(QStringLiteral("送货单号")), QStringLiteral("S-3"));

    // 新增 opens an empty new note; the note saved there is listed and current.
    boxes->calls.clear();
    boxes->answer = MsgResult::No; // no further new note after the save
    act = [](SongHuoDan2 *entry) {
        entry->Text1[1]->setText(QStringLiteral("新客户"));
        const std::pair<int, const char *> line[] = {{LineGrid::ChanPinBianHao, "P1"}, {LineGrid::ChanPinMingCheng, "钉"},
                                                     {LineGrid::DanWei, "个"},           {LineGrid::ShuLiang, "4"},
                                                     {LineGrid::DanJia, "2"}};
        // The cell has to be entered before the text is set, because Text3 is the one editor for
        // the whole grid and its text goes to the cell entered last.
        for (const auto &[col, text] : line) {
            entry->enterCell(1, col);
            entry->Text3->setText(QString::fromUtf8(text));
        }
        entry->Command1_Click(16);
    };
    w.Command1_Click(0);
    // A new note has no loaded number but already shows one, and the note saved below is stored
    // under that same number.
    EXPECT_FALSE(shown.stored);
    EXPECT_FALSE(shown.number.isEmpty());
    EXPECT_TRUE(shown.customer.isEmpty());
    EXPECT_TRUE(shown.lines.isEmpty());
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("单据保存成功，是否继续开新单？"))) << boxes->texts().join('|').toStdString();
    const QString added = db().scalar(QStringLiteral("select 送货单号 from T_开单_主信息 where 客户名称 = '新客户'")).toString();
    EXPECT_EQ(added, shown.number);
    // The new note has the highest 序号 and isn't S-1, so it passes the filter and heads the
    // descending list.
    EXPECT_EQ(numbers(w), (QStringList{added, "S-4", "S-3", "S-2"}));
    EXPECT_EQ(w.currentText(QStringLiteral("送货单号")), added);
}

TEST_F(ListTest, QueryWindowInItsFilterFaceFiltersThisList) {
    store({QStringLiteral("未打印"), QStringLiteral("已作废"), QStringLiteral("已签回"), QStringLiteral("已作废")});
    app::registerWindows();
    // Taken out after registerWindows has put it in, which leaves the query window available and
    // the entry window not. The buttons follow: 8 is enabled, 0 is not.
    core::windows::remove(SongHuoDanList::kEntryWindow);
    SongHuoDanList w;
    EXPECT_TRUE(w.Command1[8]->isEnabled());
    EXPECT_FALSE(w.Command1[0]->isEnabled());
    QStringList face;
    platform::setModalAnswerer([&](QWidget *q) {
        EXPECT_EQ(q->objectName(), SongHuoDanList::kQueryWindow);
        // isHidden reports what was hidden explicitly. isVisible would be false for all four, as
        // the window is never really shown here.
        for (const char *name : {"Frame2", "Frame3", "Command_6", "Command_1"})
            face << QString::fromLatin1(name) + (q->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()
                                                     ? QStringLiteral(" hidden")
                                                     : QStringLiteral(" shown"));
        // 8160 / 15 is 544 pixels, the width expected of the window in this face.
        EXPECT_EQ(q->width(), 8160 / 15);
        q->findChild<QComboBox *>(QStringLiteral("Combo_2"))->setCurrentText(QStringLiteral("已作废"));
        // Pressing Command_6 applies the chosen state to this list: of the four notes only S-4 and
        // S-2 are voided.
        q->findChild<QPushButton *>(QStringLiteral("Command_6"))->click();
        return 0;
    });
    w.Command1_Click(8);
    EXPECT_EQ(face, (QStringList{"Frame2 hidden", "Frame3 shown", "Command_6 shown", "Command_1 hidden"}));
    EXPECT_EQ(numbers(w), (QStringList{"S-4", "S-2"}));
    // The refresh repeats the filter set by the query window, just as it does for one passed to
    // loadData.
    w.Command1_Click(4);
    EXPECT_EQ(numbers(w), (QStringList{"S-4", "S-2"}));
    // Opening a note without an entry window does nothing.
    int shown = 0;
    // Replaces the query answerer with a plain counter, so any window opened by the double click
    // would show as 1.
    platform::setModalAnswerer([&](QWidget *) { return ++shown, 0; });
    w.Grid1_DblClick(1, 1);
    EXPECT_EQ(shown, 0);
}

} // namespace
