// The batch windows: sign-back by scanned numbers, the batch print list and
// the default printer.
#include "core/dates.h"
#include "core/mainmodule.h"
#include "delivery/piliangcl.h"
#include "platform/grid/grid.h"
#include "platform/printerlist.h"
#include "platform/report/printchoice.h"
#include "platform/report/printers.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

using delivery::PiLiangDaYin;
using delivery::PiLiangHK;
using delivery::Printer_set;
using platform::MsgIcon;
using platform::MsgResult;

// Gives the tests a signed-in operator and a fixed date. Both end up in the data: the operator's
// name is stored with each sign-back, and the date is what the sign-back window proposes.
class BatchTest : public HomeTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the fixture works on the home, database and box
        // recorder it provides; TearDown goes in the opposite order.
        HomeTest::SetUp();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
        // Held in a member so that it lasts for the whole test. Without a fixed day the proposed
        // date would change with the day the test is run.
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 3, 5), QTime(9, 0)));
    }
    void TearDown() override {
        clock.reset();
        HomeTest::TearDown();
    }
    static platform::Database &db() { return MainModule::db(); }
    // Notes "<prefix>1" … in these states, delivered on the 1st, 2nd, … of March.
    static void store(const QStringList &states, const QString &prefix = QStringLiteral("S-")) {
        // Numbers start at 1, so states[0] becomes S-1, delivered on 2027-03-01. The day is padded
        // to two digits, and the list may have at most 31 states to stay within March.
        for (int i = 0; i < states.size(); ++i) {
            const QString n = prefix + QString::number(i + 1);
            // The customer name contains the note number, which lets the print tests recognise a
            // note in the text of a PDF.
            db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 客户名称, 单据状态) values (?, ?, ?, ?)"),
                      {n, QStringLiteral("2027-03-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("客户") + n,
                       states[i]});
            // One line of goods for each note, with an amount that fits: 1 times 5 is 5.
            db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品名称, 数量, 单价, 金额) values (?, '螺丝', 1, '5', '5')"),
                      {n});
        }
    }
    // Returns "state|sign-back time|signer". In SQL, joining with null gives null, so ifnull turns
    // unset fields into empty text; a note not signed back reads "未打印||".
    static QString stored(const QString &number) {
        return db()
            .scalar(QStringLiteral("select 单据状态 || '|' || ifnull(签回时间, '') || '|' || ifnull(签回人, '') "
                                   "from T_开单_主信息 where 送货单号 = ?"),
                    {number})
            .toString();
    }
    // Data rows count from 1, and text() takes the column before the row. Each row becomes one
    // text joined with "|", so a whole list can be compared at once.
    static QStringList rows(const platform::Grid *g, int cols) {
        QStringList out;
        for (int r = 1; r <= g->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= cols; ++c)
                cells << g->text(c, r);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Calls the Enter handler directly, in place of the key press that ends a scanned number.
    static void scan(PiLiangHK &w, const QString &number) {
        w.text->setText(number);
        w.text_Enter();
    }
    std::unique_ptr<core::dates::FixedClock> clock;
};

// ---------------------------------------------------------------- sign-back

TEST_F(BatchTest, SignBackListsOnlyNotesThatMayBeSignedBack) {
    // S-1 and S-2 may be signed back. S-3, S-4 and S-5 are each refused with a message for their
    // own state, and S-9 below does not exist.
    store({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"), QStringLiteral("已收款"),
           QStringLiteral("已作废")});
    PiLiangHK w;
    EXPECT_EQ(w.Text4->text(), QStringLiteral("2027-03-05"));
    // Blanks count as no input: no message appears and no row is added.
    scan(w, QStringLiteral("   "));
    EXPECT_TRUE(boxes->calls.empty());
    const struct {
        const char *number, *message;
    } refused[] = {{"S-9", "不存在的单号"}, {"S-3", "该单号已签回"}, {"S-4", "该单号已收款"}, {"S-5", "该单号已作废"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.number);
        boxes->calls.clear();
        scan(w, QString::fromUtf8(c.number));
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(boxes->calls.at(0).title, QStringLiteral("系统信息"));
        EXPECT_EQ(boxes->calls.at(0).icon, MsgIcon::Information);
        // The refused number stays selected, so typing or scanning the next one replaces it
        // without clearing the field first.
        EXPECT_EQ(w.text->selectedText(), QString::fromUtf8(c.number));
    }
    EXPECT_EQ(w.fpSpread1->maxRows(), 0);
    EXPECT_EQ(w.Label[2]->text(), QStringLiteral("记录数"));

    // Each row keeps the date it was entered with; a date no calendar has is
    // refused; a note scanned twice stands in the list once.
    boxes->calls.clear();
    // A date without leading zeros is accepted and put in full form: 2027-3-1 appears in the list
    // as 2027-03-01.
    w.Text4->setText(QStringLiteral("2027-3-1"));
    // The blanks around the number are trimmed, so this row and the next scan are the same note,
    // S-1.
    scan(w, QStringLiteral(" S-1 "));
    scan(w, QStringLiteral("S-1"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该单号已在列表中")});
    boxes->calls.clear();
    // February has no 30th. The refused scan adds no row, which is why S-2 can be scanned again
    // below without the message about a repeated number.
    w.Text4->setText(QStringLiteral("2027-02-30"));
    scan(w, QStringLiteral("S-2"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("日期格式不正确！")});
    w.Text4->setText(QStringLiteral("2027/03/04"));
    scan(w, QStringLiteral("S-2"));
    // The columns are note number, delivery date and sign-back date. S-1 keeps 2027-03-01 although
    // the date field was changed twice after it was entered.
    EXPECT_EQ(rows(w.fpSpread1, 3), (QStringList{"S-1|2027-03-01|2027-03-01", "S-2|2027-03-02|2027-03-04"}));
    EXPECT_EQ(w.Label[2]->text(), QStringLiteral("记录数是：2条"));

    boxes->calls.clear();
    w.Command_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("处理完成\r\n本次共处理2张单据")});
    EXPECT_EQ(boxes->calls.at(0).title, QStringLiteral("成功"));
    // The stored time is the date of the row and not the clock's 2027-03-05; the signer is the
    // operator name set by the fixture.
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已签回|2027-03-01|系统管理员"));
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("已签回|2027-03-04|系统管理员"));
    EXPECT_EQ(w.fpSpread1->maxRows(), 0);
    EXPECT_EQ(w.text->text(), QString());

    // An empty list: the summary with 0.
    boxes->calls.clear();
    w.Command_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("处理完成\r\n本次共处理0张单据")});
}

TEST_F(BatchTest, SignBackStopsAtAFailingRowAndKeepsTheList) {
    store(QStringList(5, QStringLiteral("未打印")));
    // The trigger makes the update of S-3 fail with a known text. A temp trigger exists only on
    // the connection that created it, so it works because the window writes through the same
    // MainModule connection.
    db().exec(QStringLiteral("create temp trigger stuck before update on T_开单_主信息 "
                             "when new.送货单号 = 'S-3' begin select raise(abort, '锁住了'); end"));
    PiLiangHK w;
    for (int i = 1; i <= 5; ++i)
        scan(w, QStringLiteral("S-%1").arg(i));
    w.Command_Click(0);
    // The error box is the only one: after a failing row the summary with the count is not shown.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("出错:PiLiangHK，过程：up_ZhuangTai,锁住了")});
    // S-1 and S-2 were written before the failure and stay signed back; the run is not one
    // transaction that gets rolled back. S-3 fails, and S-4 and S-5 after it are not touched.
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已签回|2027-03-05|系统管理员"));
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("已签回|2027-03-05|系统管理员"));
    for (const char *n : {"S-3", "S-4", "S-5"})
        EXPECT_EQ(stored(QString::fromLatin1(n)), QStringLiteral("未打印||")) << n;
    // All five rows remain, including the two already stored; the list is cleared after a complete
    // run.
    EXPECT_EQ(w.fpSpread1->maxRows(), 5);
}

// ---------------------------------------------------------------- batch print

class BatchPrint : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        // S-1, S-3 and S-5 are not printed, S-2 is signed back, S-4 is paid and S-6 is void. The
        // order is mixed so that a list filtered by state has gaps in its numbers.
        store({QStringLiteral("未打印"), QStringLiteral("已签回"), QStringLiteral("未打印"), QStringLiteral("已收款"),
               QStringLiteral("未打印"), QStringLiteral("已作废")});
    }
    // The note number is in column 3.
    static QStringList listed(const PiLiangDaYin &w) {
        QStringList out;
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            out << w.Grid1->text(3, r);
        return out;
    }
    // Column 1 holds the tick as text: "1" when ticked, empty when not.
    static QStringList ticks(const PiLiangDaYin &w) {
        QStringList out;
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            out << w.Grid1->text(1, r);
        return out;
    }
};

TEST_F(BatchPrint, ListFollowsTheStateBoxesAndDropsTicks) {
    PiLiangDaYin w;
    EXPECT_EQ(listed(w), (QStringList{"S-1", "S-3", "S-5"}));
    EXPECT_EQ(w.Grid1->text(1, 0), QStringLiteral("选择"));
    EXPECT_EQ(w.Grid1->cellType(1), platform::CellType::CheckBox);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("3条单据"));
    // Column 1 of row 2, which is the tick of S-3.
    w.Grid1->userClick(1, 2);
    EXPECT_EQ(ticks(w), (QStringList{"", "1", ""}));

    // The changed filter loads the list again. S-2 now stands in row 2, so a tick kept by row
    // would have moved to another note.
    w.SSCheck[2]->click();
    EXPECT_EQ(listed(w), (QStringList{"S-1", "S-2", "S-3", "S-5"}));
    EXPECT_EQ(ticks(w), (QStringList{"", "", "", ""}));

    // Nothing ticked: the question counts 0 and OK prints nothing.
    platform::report::PdfPrinters printers;
    boxes->answer = MsgResult::Ok;
    w.Button1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("已选中了 0 条单据\r\n\r\n确定要批量打印吗？")});
    EXPECT_TRUE(printers.jobs.empty());

    // No box ticked: an empty list and label; 查询 changes nothing.
    w.SSCheck[0]->click();
    // SSCheck[0] was on when the window opened and SSCheck[2] since the click above, so these two
    // clicks leave no state chosen.
    w.SSCheck[2]->click();
    EXPECT_EQ(w.Grid1->maxRows(), 0);
    EXPECT_EQ(w.Label1->text(), QString());
    w.Button1_Click(0);
    EXPECT_EQ(w.Grid1->maxRows(), 0);
}

TEST_F(BatchPrint, AllTickedPrintInListOrderAndNotPrintedOnesTurnRed) {
    PiLiangDaYin w;
    // SSCheck[1] adds no note to this data; the additional S-2 comes from SSCheck[2], as the test
    // before shows.
    w.SSCheck[1]->click();
    w.SSCheck[2]->click();
    ASSERT_EQ(listed(w), (QStringList{"S-1", "S-2", "S-3", "S-5"}));
    platform::report::PdfPrinters printers;
    boxes->answer = MsgResult::Ok;
    // Button 2 ticks all rows and button 1 prints the ticked ones, so the order of these two calls
    // matters.
    w.Button1_Click(2);
    w.Button1_Click(1);
    EXPECT_EQ(printers.dialogShown, 1); // once for the run
    ASSERT_EQ(printers.jobs.size(), 4u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // The customer names tell the jobs apart; the list order must also be the order in which the
    // jobs were sent.
    const char *order[] = {"客户S-1", "客户S-2", "客户S-3", "客户S-5"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(testenv::pdfText(printers.jobs[i].file).contains(QString::fromUtf8(order[i]))) << order[i];
        EXPECT_EQ(printers.jobs[i].printerName, QStringLiteral("PDF打印机")); // the default printer
    }
    // Printing moves a note from 未打印 to 已打印, but S-2 is already further on and must keep 已签回
    // although it was printed as well.
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已打印||"));
    EXPECT_EQ(stored(QStringLiteral("S-2")), QStringLiteral("已签回||"));
    EXPECT_EQ(w.Grid1->text(9, 1), QStringLiteral("已打印"));
    // Red marks the rows whose state this run changed. S-2 was printed without a change of state
    // and keeps its colour.
    EXPECT_EQ(w.Grid1->foreColor(4, 1), QColor(255, 0, 0));
    EXPECT_EQ(w.Grid1->text(9, 2), QStringLiteral("已签回"));
    EXPECT_NE(w.Grid1->foreColor(4, 2), QColor(255, 0, 0));
    EXPECT_EQ(ticks(w), (QStringList{"1", "1", "1", "1"}));
}

TEST_F(BatchPrint, FailureAtTheThirdNoteStopsTheRun) {
    PiLiangDaYin w;
    w.SSCheck[1]->click();
    w.SSCheck[2]->click();
    platform::report::PdfPrinters printers;
    // The third job cannot be written.
    auto written = platform::report::printerSeam()->pdfFor;
    // Counts the requests for an output file, which here equals the number of jobs begun.
    int calls = 0;
    // Wraps the previous hook, so the other jobs are written as usual. The third one, S-3 in the
    // list S-1, S-2, S-3, S-5, gets a path inside a folder that does not exist.
    platform::report::printerSeam()->pdfFor = [&](const platform::report::PrintJobInfo &job) {
        return ++calls == 3 ? home->path(QStringLiteral("没有这个文件夹/x.pdf")) : written(job);
    };
    boxes->answer = MsgResult::Ok;
    w.Button1_Click(2);
    w.Button1_Click(1);
    // The first box is the question before printing and the second the error; no further box
    // follows.
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[1].text.startsWith(QStringLiteral("出错:PiLiangDaYin，过程：pl_print,")))
        << boxes->calls[1].text.toStdString();
    EXPECT_GT(boxes->calls[1].text.size(), QStringLiteral("出错:PiLiangDaYin，过程：pl_print,").size());
    // A count of 3 shows that S-5 was not begun after S-3 failed.
    EXPECT_EQ(calls, 3);
    // Each note is marked as soon as its own job is done, so a later failure does not take back
    // the mark of one already printed.
    EXPECT_EQ(stored(QStringLiteral("S-1")), QStringLiteral("已打印||"));
    EXPECT_EQ(w.Grid1->text(9, 1), QStringLiteral("已打印"));
    EXPECT_EQ(stored(QStringLiteral("S-3")), QStringLiteral("未打印||"));
    EXPECT_EQ(stored(QStringLiteral("S-5")), QStringLiteral("未打印||"));
    EXPECT_EQ(w.Grid1->text(9, 3), QStringLiteral("未打印"));
}

// With no printer installed the run goes into one PDF file, asked for once: a
// page per note in list order, each note marked as on paper. Cancelling the
// file question prints and marks nothing.
TEST_F(BatchPrint, WithoutAPrinterTheRunIsOnePdfFileOfAPagePerNote) {
    PiLiangDaYin w;
    ASSERT_EQ(listed(w), (QStringList{"S-1", "S-3", "S-5"}));
    // An empty printer list stands for a machine without a printer.
    platform::report::PdfPrinters none{QStringList{}};
    // The recorder answers the file question as cancelled until an answer is set below.
    platform::FileDialogRecorder files;
    boxes->answer = MsgResult::Ok;
    w.Button1_Click(2);
    w.Button1_Click(1);
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_TRUE(files.calls[0].save);
    for (const char *n : {"S-1", "S-3", "S-5"})
        EXPECT_EQ(stored(QString::fromLatin1(n)), QStringLiteral("未打印||")) << n;
    EXPECT_TRUE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());

    // The answer has no extension; the program adds .pdf, as the name checked below shows. The
    // ticks survived the cancelled run, so the rows need not be ticked again.
    files.answer = home->path(QStringLiteral("三张送货单"));
    w.Button1_Click(1);
    EXPECT_EQ(files.calls.size(), 2u);
    const QString file = home->path(QStringLiteral("三张送货单.pdf"));
    EXPECT_EQ(testenv::pageSizes(file).size(), 3);
    const QString text = testenv::pdfText(file);
    EXPECT_LT(text.indexOf(QStringLiteral("客户S-1")), text.indexOf(QStringLiteral("客户S-3")));
    EXPECT_LT(text.indexOf(QStringLiteral("客户S-3")), text.indexOf(QStringLiteral("客户S-5")));
    // indexOf gives -1 for a missing text, and -1 would also pass the first order check. With S-1
    // known to be present, the two comparisons prove that S-3 and S-5 are there too.
    EXPECT_NE(text.indexOf(QStringLiteral("客户S-1")), -1) << text.toStdString();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(stored(w.Grid1->text(3, r)), QStringLiteral("已打印||")) << r;
        EXPECT_EQ(w.Grid1->text(9, r), QStringLiteral("已打印")) << r;
    }
    EXPECT_EQ(boxes->calls.size(), 2u) << boxes->texts().join(QLatin1Char('|')).toStdString(); // the two questions
    EXPECT_TRUE(none.jobs.empty());
}

// With a printer installed the run asks once for the printer, starting on the
// default printer with "PDF 文件" last. Into the file the run is one file of
// a page per note in list order, each note marked once the file is written;
// cancelling the choice or the file question prints and marks nothing.
TEST_F(BatchPrint, WithAPrinterInstalledTheRunCanGoIntoOnePdfFile) {
    PiLiangDaYin w;
    ASSERT_EQ(listed(w), (QStringList{"S-1", "S-3", "S-5"}));
    // The default is the second of the two printers, so a dialog that simply starts on its first
    // entry would be found out.
    platform::report::PdfPrinters printers{{QStringLiteral("甲打印机"), QStringLiteral("乙打印机")}, QStringLiteral("乙打印机")};
    platform::report::printerSeam()->printDialog = nullptr; // the real choice, answered below
    QStringList offered;
    QString preselected;
    int shown = 0;
    bool accept = false;
    // Answers dialogs in place of a user. Any other dialog gets 0, which is QDialog::Rejected.
    platform::setModalAnswerer([&](QWidget *widget) {
        auto *d = qobject_cast<platform::report::PrintChoice *>(widget);
        if (!d)
            return 0;
        ++shown;
        offered.clear();
        for (int i = 0; i < d->printerBox->count(); ++i)
            offered << d->printerBox->itemText(i);
        preselected = d->printerBox->currentText();
        // Captured by reference, so the test can switch from cancelling to choosing the PDF target
        // between runs.
        if (accept) {
            d->printerBox->setCurrentText(platform::report::kPdfTarget);
            d->confirm();
        }
        // Covers both the planned cancel and a confirm that did not accept, so the dialog is
        // finished in either case.
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    });
    platform::FileDialogRecorder files;
    boxes->answer = MsgResult::Ok;
    w.Button1_Click(2);
    // Checks four places where a cancelled run could leave a trace: the database, the grid, the
    // home folder and the printer jobs.
    const auto nothingPrinted = [&] {
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(stored(w.Grid1->text(3, r)), QStringLiteral("未打印||")) << r;
            EXPECT_EQ(w.Grid1->text(9, r), QStringLiteral("未打印")) << r;
        }
        EXPECT_TRUE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
        EXPECT_TRUE(printers.jobs.empty());
    };
    w.Button1_Click(1); // the choice cancelled
    EXPECT_EQ(shown, 1);
    // The printer choice comes first; once it is cancelled, the file question is not asked.
    EXPECT_TRUE(files.calls.empty());
    nothingPrinted();
    accept = true;
    w.Button1_Click(1); // the file question cancelled
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(files.calls.size(), 1u);
    nothingPrinted();

    files.answer = home->path(QStringLiteral("三张送货单"));
    w.Button1_Click(1);
    // The answerer holds references to local variables of this test, so it is removed before they
    // go out of scope.
    platform::setModalAnswerer({});
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("甲打印机"), QStringLiteral("乙打印机"), QStringLiteral("PDF 文件")}));
    EXPECT_EQ(preselected, QStringLiteral("乙打印机"));
    ASSERT_EQ(files.calls.size(), 2u);
    // The file dialog opens with a proposed name, which is compared without its folder.
    EXPECT_EQ(QFileInfo(files.calls[1].dir).fileName(), QStringLiteral("送货单.pdf"));
    const QString file = home->path(QStringLiteral("三张送货单.pdf"));
    EXPECT_EQ(testenv::pageSizes(file).size(), 3);
    // The customer name 客户S-1 also contains "S-", so words with 客户 are left out and only the note
    // number itself is counted. Each entry reads number@page, with pages counted from 1.
    QStringList numberPages; // the page each note's number is printed on
    for (const auto &word : testenv::pdfWords(file))
        if (word.text.contains(QStringLiteral("S-")) && !word.text.contains(QStringLiteral("客户")))
            numberPages << QStringLiteral("%1@%2").arg(word.text).arg(word.page);
    EXPECT_EQ(numberPages, (QStringList{"S-1@1", "S-3@2", "S-5@3"}));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(stored(w.Grid1->text(3, r)), QStringLiteral("已打印||")) << r;
        EXPECT_EQ(w.Grid1->text(9, r), QStringLiteral("已打印")) << r;
    }
    EXPECT_TRUE(printers.jobs.empty());
    // One question for each of the three print clicks. A cancelled choice raises no box, and
    // neither does the successful run.
    EXPECT_EQ(boxes->calls.size(), 3u) << boxes->texts().join(QLatin1Char('|')).toStdString(); // the three questions
}

// The run's file failing at its end (a folder put where it must go) leaves
// every note as it was and says why: none was marked before the file stood.
TEST_F(BatchPrint, APdfFileFailingAtItsEndMarksNoNote) {
    PiLiangDaYin w;
    platform::report::PdfPrinters printers;
    // The recorded print dialog answers with the PDF target, which sends the run into one file
    // without the real choice window.
    printers.dialogPrinter = platform::report::kPdfTarget;
    platform::FileDialogRecorder files;
    files.answer = home->path(QStringLiteral("三张送货单.pdf"));
    QStringList closed;
    // Called with the target path just before the finished file takes its place; the folder
    // created here blocks that last step after the pages have been produced.
    platform::report::printerSeam()->pdfBatchClosing = [&](const QString &path) {
        closed << path;
        QDir().mkpath(path);
    };
    boxes->answer = MsgResult::Ok;
    w.Button1_Click(2);
    w.Button1_Click(1);
    // The hook ran exactly once, and the answer that already ends in .pdf was used without a
    // second extension.
    EXPECT_EQ(closed, QStringList{files.answer});
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("出错:PiLiangDaYin，过程：pl_print,无法写入 PDF 文件 ") + files.answer);
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(QFileInfo(files.answer).isDir());
    // The blocking folder matches this pattern too, but QDir::Files leaves it out; an empty result
    // means that no partial or temporary file stayed behind.
    EXPECT_EQ(QDir(home->path()).entryList({QStringLiteral("三张送货单*")}, QDir::Files), QStringList());
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(stored(w.Grid1->text(3, r)), QStringLiteral("未打印||")) << r;
        EXPECT_EQ(w.Grid1->text(9, r), QStringLiteral("未打印")) << r;
    }
}

// ---------------------------------------------------------------- default printer

TEST_F(BatchTest, DefaultPrinterIsSetThroughLpoptionsAndItsResultShown) {
    // Replaces the system's printer list with two entries. The second has no address, which must
    // still give a text with its separating comma: "仓库,Generic PDF,".
    platform::setPrinterListAnswerer([] {
        return std::vector<platform::PrinterEntry>{{QStringLiteral("前台"), QStringLiteral("HP LaserJet"),
                                                    QStringLiteral("ipp://10.0.0.5/前台")},
                                                   {QStringLiteral("仓库"), QStringLiteral("Generic PDF"), QString()}};
    });
    std::vector<std::pair<QString, QStringList>> runs;
    int exitCode = 0;
    // Records the command instead of running it, so the default printer of the test machine is not
    // changed. The exit code is captured by reference and can be changed between clicks.
    platform::setRunAnswerer([&](const QString &path, const QStringList &args) {
        runs.emplace_back(path, args);
        return exitCode;
    });
    Printer_set w;
    QStringList entries;
    for (int i = 0; i < w.Combo1->count(); ++i)
        entries << w.Combo1->itemText(i);
    EXPECT_EQ(entries, (QStringList{"前台,HP LaserJet,ipp://10.0.0.5/前台", "仓库,Generic PDF,"}));
    EXPECT_EQ(w.Combo1->currentIndex(), 0);

    // The entry that was not preselected is chosen, so the command below must come from the
    // selection.
    w.Combo1->setCurrentIndex(1);
    w.Command_Click(0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, QStringLiteral("lpoptions"));
    // Only the printer name goes to lpoptions -d, not the whole text shown in the box.
    EXPECT_EQ(runs[0].second, (QStringList{"-d", "仓库"}));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("设置成功,重启本软件后有效！")});

    boxes->calls.clear();
    exitCode = 1;
    w.Command_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The wording of the failure is left open; what matters is that a non-zero exit code is not
    // reported as success.
    EXPECT_NE(boxes->calls[0].text, QStringLiteral("设置成功,重启本软件后有效！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    // Both answerers are global, and the run answerer refers to local variables of this test, so
    // they are cleared before it ends.
    platform::setRunAnswerer({});
    platform::setPrinterListAnswerer({});
}

} // namespace
