/*
 * Drives the format download window against a local HTTP server that stands in for the template
 * site. A test publishes a GBK list page, activates the window so that it fetches the page and
 * fills its grid, then picks a row and downloads it. Results are read from the grid, the recorded
 * message boxes, the server's request count and the DT_打印格式 table. MOLU_TEMPLATE_ROOT has to point
 * at the server before the window is activated, or the published page is not the one it reads.
 */
#include "core/mainmodule.h"
#include "core/xiazaiup.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "templates/kuaididanmbzx.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QPlainTextEdit>

using testhttp::Route;

namespace {

platform::Database &db() { return MainModule::db(); }

// One row of the list page in its eight-field form.
QString row(const QString &xh, const QString &name, const QString &url) {
    // The three-argument arg() substitutes in one pass, so an address holding %2E%2E.grf goes in
    // unchanged and its %2 is not taken for a placeholder.
    return QStringLiteral("[序号]%1[/序号][模板名称]%2[/模板名称][格式文件名]%3[/格式文件名][底片文件名]d.jpg[/底片文件名]"
                          "[界面布局文件名]b.csv[/界面布局文件名][上传时间]2026-11-30[/上传时间][审核时间]2026-12-01[/审核时间]"
                          "[已审核]是[/已审核]行结束")
        .arg(xh, name, url);
}

class OlderCentre : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        qputenv("MOLU_TEMPLATE_ROOT", server.root().toUtf8());
        // The shipped format serves both as the body the server sends and as the expected bytes
        // after the download.
        format = testenv::fileBytes(home->path(QStringLiteral("template/常用格式.grf")));
        server.setRoute(QStringLiteral("files/送货单.grf"), Route::file(format));
    }
    void TearDown() override {
        qunsetenv("MOLU_TEMPLATE_ROOT");
        HomeTest::TearDown();
    }
    // Puts the rows between the markers 总开始 and 总结束 and encodes the page as GBK. Activation is
    // what triggers the fetch, so the route must be set first.
    void list(const QStringList &rows) {
        server.setRoute(QStringLiteral("gslist.asp"),
                        Route::file(platform::gbk::encode(QStringLiteral("格式名称 总开始") + rows.join(QString()) +
                                                          QStringLiteral("总结束"))));
        w.Form_Activate();
    }
    // downloadfile takes no argument and works on the grid's active cell, given as column, then
    // row. Data rows count from 1.
    bool downloadRow(int r) {
        w.Grid1->setActiveCell(2, r);
        return w.downloadfile();
    }
    // Ordered by 编号 so that lists taken before and after an action can be compared directly.
    QStringList formats() {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 格式名称 from DT_打印格式 order by 编号")).rows)
            out << r[0].toString();
        return out;
    }

    testhttp::Server server;
    QByteArray format;
    KuaiDiDanMBZx w;
};

TEST_F(OlderCentre, ListsTheEightFieldsWithOnlyNameAndTimeVisible) {
    list({row(QStringLiteral("1"), QStringLiteral("送货单A"), QStringLiteral("http://h/a.grf")),
          row(QStringLiteral("2"), QStringLiteral("送货单B"), QStringLiteral("http://h/b.grf"))});
    ASSERT_EQ(w.Grid1->maxRows(), 2);
    QStringList cells;
    for (int c = 1; c <= 8; ++c)
        cells << w.Grid1->text(c, 2);
    EXPECT_EQ(cells.join(QLatin1Char('|')), QStringLiteral("2|送货单B|http://h/b.grf|d.jpg|b.csv|2026-11-30|2026-12-01|是"));
    QStringList widths;
    // A trailing v marks a visible column, so 40v is shown at width 40, while the hidden columns
    // report width 0.
    for (int c = 1; c <= 8; ++c)
        widths << QString::number(w.Grid1->colWidth(c)) + (w.Grid1->colHidden(c) ? QString() : QStringLiteral("v"));
    EXPECT_EQ(widths.join(QLatin1Char('/')), QStringLiteral("0/40v/0/0/0/20v/0/0"));
    EXPECT_EQ(w.Label->text(), QStringLiteral("  [双击格式名称，开始下载!]"));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(OlderCentre, OnlyTheFirst20000BytesOfAReplyAreRead) {
    // The filler is 10000 characters of two GBK bytes each, 20000 bytes in all. With the 15 bytes
    // of page heading before it, the row starts at byte 20015, past the limit, and so does the end
    // marker.
    list({QString(10000, QChar(0x4E00)) + row(QStringLiteral("1"), QStringLiteral("送货单A"), QStringLiteral("http://h/a.grf"))});
    EXPECT_EQ(w.Grid1->maxRows(), 0);
    EXPECT_EQ(w.Label->text(), QStringLiteral("  [双击格式名称，开始下载!]"));
    EXPECT_FALSE(w.Text1->toPlainText().contains(QStringLiteral("总结束")));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(OlderCentre, DoubleClickDownloadsLoadsTheFormatAndCloses) {
    list({row(QStringLiteral("1"), QStringLiteral("送货单"), server.root() + QStringLiteral("files/送货单.grf"))});
    w.Grid1->setActiveCell(2, 1);
    w.Grid1->userDoubleClick(2, 1);
    EXPECT_EQ(testenv::fileBytes(MainModule::templateFolder() + QStringLiteral("download/送货单")), format);
    EXPECT_TRUE(formats().contains(QStringLiteral("送货单")));
    EXPECT_EQ(db().scalar(QStringLiteral("select 文件 from DT_打印格式 where 格式名称='送货单'")).toByteArray(), format);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("下载成功! 加载成功!")});
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // A download ends the reloading at every activation.
    const qsizetype asked = server.requested().size();
    w.Form_Activate();
    EXPECT_EQ(server.requested().size(), asked);
}

TEST_F(OlderCentre, UnusableAddressesAreRefusedBeforeAnyDownload) {
    const QString root = server.root();
    // One address lacks the .grf ending, one uses the file scheme, one has a lone dot before .grf,
    // and the last decodes to two dots before .grf.
    const QString urls[] = {root + QStringLiteral("files/送货单"), QStringLiteral("file:///etc/送货单.grf"),
                            root + QStringLiteral("files/..grf"), root + QStringLiteral("files/%2E%2E.grf")};
    QStringList rows;
    for (int i = 0; i < 4; ++i)
        rows << row(QString::number(i + 1), QStringLiteral("坏%1").arg(i), urls[i]);
    list(rows);
    const QStringList before = formats();
    const qsizetype asked = server.requested().size();
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(urls[r - 1].toStdString());
        boxes->calls.clear();
        EXPECT_FALSE(downloadRow(r));
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:XiaZaiGeShi，过程：downloadfile,")));
    }
    // An unchanged request count shows that the refusal came before the server was contacted.
    EXPECT_EQ(server.requested().size(), asked);
    EXPECT_EQ(formats(), before);
}

TEST_F(OlderCentre, FailedDownloadOrUnusableFormatLoadsNothing) {
    // Well-formed XML that is no usable format: the transfer succeeds and the loading fails, which
    // separates row 2 from row 1, whose file has no route.
    server.setRoute(QStringLiteral("files/坏格式.grf"), Route::file("<?xml version=\"1.0\"?><Report/>"));
    list({row(QStringLiteral("1"), QStringLiteral("没有"), server.root() + QStringLiteral("files/没有.grf")),
          row(QStringLiteral("2"), QStringLiteral("坏格式"), server.root() + QStringLiteral("files/坏格式.grf"))});
    const QStringList before = formats();
    EXPECT_FALSE(downloadRow(1));
    // Only the download window's own box.
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("下载文件的过程中，出现错误。")));
    boxes->calls.clear();
    EXPECT_FALSE(downloadRow(2));
    // The loader gives its reason first, then the window sums up that the download worked and the
    // loading did not.
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("不是本软件能使用的打印格式文件")));
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("下载成功，但加载失败"));
    EXPECT_EQ(formats(), before);

    // A download the user cancels: no box at all.
    Route held = Route::file(format);
    held.stopAfter = 100;
    server.setRoute(QStringLiteral("files/没有.grf"), held);
    // downloadRow returns only when the download is over, so the cancelling click has to come from
    // a timer that fires while it runs. The check on written() holds the click back until some
    // bytes have arrived.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<XiaZaiUP *>(top); x && x->isVisible() && x->Inet1() && x->Inet1()->written() > 0)
                x->PushButton1->click();
    });
    cancel.start(5);
    boxes->calls.clear();
    EXPECT_FALSE(downloadRow(1));
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(formats(), before);
}

} // namespace
