// A print through the printer choice that fails, in each window of the
// delivery-note line that prints: the window's error box gives the engine's
// reason and nothing changes; a print cancelled at the file question says
// nothing.
#include "delivery/songhuodanlist.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "reports/duizhangdan.h"
#include "sales/chanpin.h"
#include "sales/kehu.h"
#include "tests/delivery/notefixture.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

namespace {

using platform::MsgIcon;

// Each test starts with one stored, unprinted note S-1 of one line. It is in the tables for the
// windows that read it from there, and also loaded into the note window.
class PrintFailure : public NoteTest {
protected:
    void SetUp() override {
        NoteTest::SetUp();
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 制单人, 单据状态, 数量, 金额) "
                                 "values ('S-1', '甲商店', '2027-03-05', '2027-03-05 09:30:00', '系统管理员', '未打印', 1, '5')"));
        db().exec(QStringLiteral("insert into T_开单_明细 (序号, 送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) "
                                 "values (10, 'S-1', 'P1', '螺丝', '个', 1, '5', '5')"));
        note.find_DanJu(QStringLiteral("S-1"));
        // Boxes raised while loading would spoil the counts below, so they are dropped here.
        boxes->calls.clear();
    }
    // Reads the table and not the window, so it shows what a failed print really left stored.
    QString state() {
        return db().scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = 'S-1'")).toString();
    }
};

TEST_F(PrintFailure, EachWindowShowsWhyItsPrintFailedAndChangesNothing) {
    const struct {
        const char *label, *owner, *routine;
        // The other windows are built inside their own call, so the second print of a path starts
        // from a new window and not from what the cancelled one left.
        std::function<void()> print;
    } paths[] = {
        {"送货单 直接打印", "SongHuoDan2", "PushButton_Click", [this] { note.PushButton_Click(1, nullptr); }},
        {"送货单列表 打印", "SongHuoDanList", "printCurrent",
         [] {
             delivery::SongHuoDanList w;
             w.Grid1->setActiveCell(2, 1);
             w.Command1_Click(6);
         }},
        {"对账单 打印", "DuiZhangDan", "Command1_Click",
         [] {
             reports::DuiZhangDan w;
             // The range must hold 2027-03-05, the date of S-1, and its state 未打印 passes the
             // filter below, so the statement has a note to print.
             w.setShiJian(QDate(2027, 3, 1), QDate(2027, 3, 31));
             w.setWhere(QStringLiteral(" WHERE 1=1 AND T_开单_主信息.单据状态 <> ?"), {QStringLiteral("已作废")});
             w.Command1_Click(1);
         }},
        {"客户档案 直接打印", "KeHu", "Command1_Click",
         [] {
             KeHu w;
             w.Command1_Click(7);
         }},
        {"产品档案 直接打印", "ChanPin", "Command1_Click",
         [] {
             ChanPin w;
             w.Command1_Click(7);
         }},
    };
    platform::report::PdfPrinters printers;
    // With the PDF target chosen, each print asks for a file name; that question is what the test
    // cancels or answers.
    printers.dialogPrinter = platform::report::kPdfTarget;
    platform::FileDialogRecorder files;
    // A folder stands where the file must go.
    const QString blocked = home->path(QStringLiteral("挡路.pdf"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The recorder is not cleared between prints, so this runs on over all paths: two questions
    // for each of the five, ten at the end.
    int asked = 0;
    for (const auto &p : paths) {
        SCOPED_TRACE(p.label);
        boxes->calls.clear();
        // An empty answer stands for a cancelled file question.
        files.answer.clear();
        p.print();
        EXPECT_EQ(files.calls.size(), size_t(++asked));
        EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();

        files.answer = blocked;
        p.print();
        EXPECT_EQ(files.calls.size(), size_t(++asked));
        // An ASSERT, because the lines below read calls[0].
        ASSERT_EQ(boxes->calls.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
        // The first path gives "出错:SongHuoDan2，过程：PushButton_Click,无法写入 PDF 文件 " and then the
        // path. One arg call fills all three places at once, so a percent sign in the path could
        // not be taken for a place.
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:%1，过程：%2,无法写入 PDF 文件 %3")
                                            .arg(QString::fromUtf8(p.owner), QString::fromUtf8(p.routine), blocked));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        EXPECT_EQ(state(), QStringLiteral("未打印"));
    }
    // The stamp in the open note window must agree with the table.
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("未打印"));
    EXPECT_TRUE(printers.jobs.empty());
    // The Files filter leaves out the blocking folder, whose own name matches the pattern too.
    EXPECT_EQ(QDir(home->path()).entryList({QStringLiteral("挡路*")}, QDir::Files), QStringList()); // no piece left beside
}

} // namespace
