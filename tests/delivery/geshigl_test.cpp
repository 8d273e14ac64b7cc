// The print-format library window and the download of formats from the
// maker's list page.
#include "delivery/geshigl.h"
#include "core/mainmodule.h"
#include "core/xiazaiup.h"
#include "platform/codepage.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using delivery::GeShiGL;
using delivery::XiaZaiGeShi;
using MainModule::db;
using platform::MsgResult;
using testhttp::Route;

// Path of the list page under the web host. The Download tests put their routes here, and
// XiaZaiGeShi has to request this same path to get them.
const QString kPage = QStringLiteral("shd/格式下载页面/main.asp");

// A minimal layout whose bytes differ only by title, so a byte comparison tells which format was
// stored. The title goes in unescaped: a quote or backslash in it would break the JSON.
QByteArray layoutBytes(const char *title) {
    return QByteArray(R"({"format": "molu-report", "version": 1, "title": ")") + title + "\"}";
}

class Library : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        seed();
    }
    // The library holds A (the default) and B.
    void seed() {
        // Clearing first lets a test call this again between cases. The keys are fixed because the
        // delete-elsewhere case removes B by 编号 2.
        db().exec(QStringLiteral("delete from DT_打印格式"));
        db().exec(QStringLiteral("insert into DT_打印格式 (编号, 格式名称, 默认, 文件) values (1, 'A', '1', ?), (2, 'B', '', ?)"),
                  {layoutBytes("A"), layoutBytes("B")});
    }
    // Name and default mark joined in key order, so the seeded rows read "A1", "B". Without ifnull
    // a null mark would turn the whole joined text into null.
    QStringList marks() {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 格式名称 || ifnull(默认, '') from DT_打印格式 order by 编号")).rows)
            out << r[0].toString();
        return out;
    }
    // Row whose column 1 equals the name exactly, or -1. Callers that pass the result straight on
    // to item() need the name to be listed, as item(-1, ...) is null.
    static int rowOf(const QTableWidget *g, const QString &name) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 1)->text() == name)
                return r;
        return -1;
    }
};

TEST_F(Library, ListsNewestFirstAndClosingStoresTheOneTick) {
    GeShiGL w;
    ASSERT_EQ(w.MS1->rowCount(), 2);
    EXPECT_EQ(w.MS1->item(0, 1)->text(), QStringLiteral("B"));
    EXPECT_EQ(w.MS1->item(1, 1)->foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(w.MS1->item(1, 1)->font().bold());
    // Ticking B clears A's tick and colour; nothing is stored before closing.
    w.MS1->item(rowOf(w.MS1, QStringLiteral("B")), 2)->setCheckState(Qt::Checked);
    const int a = rowOf(w.MS1, QStringLiteral("A"));
    EXPECT_EQ(w.MS1->item(a, 2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.MS1->item(a, 1)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(marks(), (QStringList{"A1", "B"}));
    // Closing through reject() is what writes the ticks: the mark moves from A to B only here.
    w.reject();
    EXPECT_EQ(marks(), (QStringList{"A", "B1"}));

    // Unticking the only tick leaves no default.
    GeShiGL again;
    again.MS1->item(rowOf(again.MS1, QStringLiteral("B")), 2)->setCheckState(Qt::Unchecked);
    again.reject();
    EXPECT_EQ(marks(), (QStringList{"A", "B"}));
}

TEST_F(Library, ImportsDeletesAndSavesAsADocument) {
    GeShiGL w;
    const QString file = home->path(QStringLiteral("新格式.grf"));
    testenv::writeFile(file, layoutBytes("新"));
    // Stands in for the file dialog and checks its filter on the way. It holds the local path by
    // reference, so it is taken out again right after the import.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        EXPECT_EQ(c.filter, QStringLiteral("全部格式文件 (*)"));
        return file;
    });
    w.Command_Click(0);
    platform::setFileDialogAnswerer({});
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("加载成功！")});
    EXPECT_EQ(w.txtFilePath->text(), file);
    // The format is named after the file without .grf, and as the newest it stands in row 0, which
    // the steps below rely on.
    ASSERT_EQ(w.MS1->item(0, 1)->text(), QStringLiteral("新格式"));

    // Save as a document: the template folder is asked for first.
    const QString target = MainModule::templateFolder() + QStringLiteral("新格式");
    // With the folder gone, saving has to ask before it can write.
    QDir(MainModule::templateFolder()).removeRecursively();
    w.MS1->setCurrentCell(0, 1);
    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    w.Command_Click(2);
    // mid(1) skips the folder question itself. Answering No gives two more boxes, and the last one
    // ends at its comma with no reason after it.
    EXPECT_EQ(boxes->texts().mid(1), (QStringList{"Operation Failed", "保存失败！,"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    w.Command_Click(2);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("格式保存成功！"));
    EXPECT_EQ(testenv::fileBytes(target), layoutBytes("新"));

    // Delete asks, then the list shrinks.
    boxes->calls.clear();
    // The answer is still Yes and the current row still the imported format, both left from the
    // save above.
    w.Command_Click(1);
    EXPECT_EQ(boxes->texts(), (QStringList{"删除后不能恢复！\r\n\r\n确定要删除吗？", "操作成功！"}));
    EXPECT_EQ(w.MS1->rowCount(), 2);
    EXPECT_EQ(rowOf(w.MS1, QStringLiteral("新格式")), -1);
}

// 删除 on the format the list stands on, with another program on the same
// folder: a format it deleted meanwhile gets the deleted-elsewhere box of
// the other lists, never "操作成功！", and the list shows what stands.
TEST_F(Library, DeleteSaysWhetherItDeletedOrFoundTheFormatGone) {
    // One run of the delete: whether the row vanishes beforehand, and the box texts expected in
    // order. Inside the loop c.boxes is this list, while boxes is the fixture's recorder.
    struct Case {
        const char *name;
        bool deletedElsewhere;
        QStringList boxes;
    };
    const QString question = QStringLiteral("删除后不能恢复！\r\n\r\n确定要删除吗？");
    const Case cases[] = {
        {"standing", false, {question, QStringLiteral("操作成功！")}},
        {"deleted_elsewhere", true, {question, QStringLiteral("该记录已在别处被删除，本次操作没有执行。")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case deleted B, so both rows are put back before the window reads them.
        seed();
        GeShiGL w;
        w.MS1->setCurrentCell(rowOf(w.MS1, QStringLiteral("B")), 1);
        if (c.deletedElsewhere) {
            // Goes through a second connection after the window has listed B, so the window still
            // shows a row that no longer exists. The 1 confirms that the row was there to delete.
            EXPECT_EQ(testenv::openDb(home->dbPath())->exec(QStringLiteral("delete from DT_打印格式 where 编号 = 2")), 1);
        }
        boxes->calls.clear();
        boxes->answer = MsgResult::Yes;
        w.Command_Click(1);
        EXPECT_EQ(boxes->texts(), c.boxes);
        EXPECT_EQ(boxes->calls.back().icon,
                  c.deletedElsewhere ? platform::MsgIcon::Exclamation : platform::MsgIcon::Information);
        EXPECT_EQ(boxes->calls.back().title, QStringLiteral("提示"));
        // Both cases end alike: B is gone from the list, and A keeps its default mark.
        ASSERT_EQ(w.MS1->rowCount(), 1);
        EXPECT_EQ(w.MS1->item(0, 1)->text(), QStringLiteral("A"));
        EXPECT_EQ(marks(), QStringList{"A1"});
    }
}

// The format list page on the loopback server.
class Download : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Points the page request at the loopback server. The variable belongs to the whole
        // process, so TearDown has to unset it, or later tests would look for a server that is
        // gone.
        qputenv("MOLU_WEB_HOST", server.root().toUtf8());
        db().exec(QStringLiteral("delete from DT_打印格式"));
    }
    void TearDown() override {
        qunsetenv("MOLU_WEB_HOST");
        HomeTest::TearDown();
    }
    // Takes bytes already in GBK, as row() makes them. A later call replaces the page, which lets
    // one test load several.
    void page(const QByteArray &gbk) { server.setRoute(kPage, Route::file(gbk)); }
    static QByteArray row(const QString &text) { return platform::gbk::encode(text); }
    QStringList listed(const XiaZaiGeShi &w) {
        QStringList out;
        for (int r = 0; r < w.MS1->rowCount(); ++r)
            out << w.MS1->item(r, 0)->text() + QLatin1Char('|') + w.MS1->item(r, 1)->text();
        return out;
    }
    testhttp::Server server;
};

TEST_F(Download, ListPageRowsAndFailures) {
    // Rows lie between 总开始 and 总结束, and 行结束 closes each. The second has no 序号 and is listed with
    // an empty one; the tail after the last 行结束 is no row, so three pieces give two rows.
    const QByteArray body = row(QStringLiteral(
        "<html>格式名称 总开始[序号]1[/序号][格式名称]二联[/格式名称][下载路径]http://h/a.grf[/下载路径]行结束"
        "[格式名称]无序号[/格式名称][下载路径]http://h/b.grf[/下载路径]行结束[序号]9[/序号]尾巴总结束</html>"));
    page(body);
    XiaZaiGeShi w;
    w.load_WangLuo();
    EXPECT_EQ(listed(w), (QStringList{"1|二联", "|无序号"}));
    EXPECT_TRUE(w.MS1->isColumnHidden(2));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("  [双击格式名称，开始下载!]"));

    // "总结束" past the first 20000 bytes: no rows.
    page(row(QStringLiteral("格式名称 总开始[序号]1[/序号][格式名称]甲[/格式名称]行结束")) + QByteArray(20000, ' ') +
         row(QStringLiteral("总结束")));
    w.load_WangLuo();
    EXPECT_TRUE(listed(w).isEmpty());

    // The first answer arrives whole but lacks the words 格式名称, and is treated just like the 404.
    // Both are reported in the label, without a box.
    for (const Route &r : {Route::file(row(QStringLiteral("总开始[序号]1[/序号]行结束总结束"))), Route::answer(404)}) {
        server.setRoute(kPage, r);
        w.load_WangLuo();
        EXPECT_TRUE(listed(w).isEmpty());
        EXPECT_EQ(w.Label1->text(), QStringLiteral("网络连接错误，无法获得最新打印格式"));
    }
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(Download, DoubleClickDownloadsImportsAndCloses) {
    server.setRoute(QStringLiteral("f/送货单.grf"), Route::file(layoutBytes("下载的")));
    // The listed name 送货单新版 differs from the file name 送货单 on purpose of the checks below: the
    // stored file and the library entry both carry the file name. root() has to end in a slash, as
    // f/ follows it directly.
    page(row(QStringLiteral("格式名称总开始[序号]1[/序号][格式名称]送货单新版[/格式名称][下载路径]%1f/送货单.grf[/下载路径]行结束总结束")
                 .arg(server.root())));
    GeShiGL library;
    XiaZaiGeShi w(&library);
    w.show();
    // No load_WangLuo call is needed here: the shown window has filled its list by itself.
    ASSERT_EQ(w.MS1->rowCount(), 1);
    w.MS1->setCurrentCell(0, 1);
    w.MS1_DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("下载成功! 加载成功!")});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(testenv::fileBytes(MainModule::templateFolder() + QStringLiteral("download/送货单")), layoutBytes("下载的"));
    // The library window was open all along and empty at first, so its list must have been
    // refreshed by the import.
    ASSERT_EQ(library.MS1->rowCount(), 1);
    EXPECT_EQ(library.MS1->item(0, 1)->text(), QStringLiteral("送货单"));
}

TEST_F(Download, RefusedAddressesAndACancelImportNothing) {
    Route slow = Route::file(QByteArray(100000, ' '));
    slow.stopAfter = 10;
    server.setRoute(QStringLiteral("f/慢.grf"), slow);
    // Three rows without a 格式名称 are still listed. The first address is no web address; the second
    // leaves only "." as a name once .grf is taken off; the third is valid and serves for the
    // cancel.
    page(row(QStringLiteral("格式名称总开始"
                            "[序号]1[/序号][下载路径]file:///etc/passwd[/下载路径]行结束"
                            "[序号]2[/序号][下载路径]%1f/..grf[/下载路径]行结束"
                            "[序号]3[/序号][下载路径]%1f/慢.grf[/下载路径]行结束总结束")
                 .arg(server.root())));
    XiaZaiGeShi w;
    w.load_WangLuo();
    ASSERT_EQ(w.MS1->rowCount(), 3);
    for (int r : {0, 1}) {
        boxes->calls.clear();
        w.MS1->setCurrentCell(r, 1);
        EXPECT_FALSE(w.downloadfile());
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:XiaZaiGeShi，过程：downloadfile,")));
    }
    // The user cancels the transfer in the download window.
    boxes->calls.clear();
    // downloadfile() returns only when the transfer has ended, so the click has to come from a
    // timer running in the meantime.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        // Waits until the download window is visible and some bytes are written, so that the
        // cancel lands in the middle of a transfer and not before it.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<XiaZaiUP *>(top); x && x->isVisible() && x->Inet1() && x->Inet1()->written() > 0)
                x->PushButton1->click();
    });
    poll.start(5);
    w.MS1->setCurrentCell(2, 1);
    EXPECT_FALSE(w.downloadfile());
    // Unlike a refused address, a cancel shows no box.
    EXPECT_TRUE(boxes->calls.empty());
    // SetUp emptied the table, so zero covers the two refusals as well as the cancel.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_打印格式")).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(MainModule::templateFolder() + QStringLiteral("download/慢")));
}

} // namespace
