/*
 * Downloads from a local HTTP server through the XiaZaiUP window and checks the result flag, the
 * boxes, the target file and what else is left in the folder. start_download returns after the
 * window has closed, so the fixture watches the open window from a timer and lets a test read its
 * labels or press its button meanwhile. A complete, accepted body replaces the target; after a
 * failure, a cancel or a refusing check the old bytes must still be there. The stall limit comes
 * from an environment variable that each test sets up and clears.
 */
#include "core/xiazaiup.h"
#include "platform/seams.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using testhttp::Route;

namespace {

const QString kFailureBox = QStringLiteral("下载文件的过程中，出现错误。\r\n可能是您的网络不稳定造成的，\r\n请重启本软件后，重新操作升级试一下。");

// Byte i is seed + 7*i cut to 8 bits: seed 'n' (110) gives 110, 117, 124. As 7 is odd, the pattern
// repeats only after 256 bytes, and two different seeds differ at each position.
QByteArray bytes(int n, char seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A short limit lets the stalling case end quickly. TearDown removes the variable because
        // the environment is shared by the whole process.
        qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "0.4");
        target = QDir(dir.path()).filePath(QStringLiteral("update"));
        // The old file is longer than each body served here, so writing over it in place would
        // leave a tail that the byte comparison finds.
        testenv::writeFile(target, old);
    }
    void TearDown() override { qunsetenv("MOLU_DOWNLOAD_STALL_SECONDS"); }

    // Runs start_download while `watch` is called with the open download
    // window every few milliseconds (and may press its buttons).
    bool download(const QString &path, std::function<void(XiaZaiUP *)> watch = {},
                  const platform::http::Download::Check &check = {}) {
        QTimer poll;
        poll.setInterval(5);
        // The timer fires inside the event loop that start_download runs. The window is looked up
        // by type, since no pointer to it is available until the call has ended.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *x = qobject_cast<XiaZaiUP *>(w); x && x->isVisible()) {
                    owner = x->parentWidget();
                    if (watch)
                        watch(x);
                }
        });
        poll.start();
        // Starts as true, so a false result must have been written by start_download.
        bool er = true;
        XiaZaiUP::start_download(&caller, server.root() + path, target, er, check);
        return er;
    }
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QStringList leftFiles() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray targetBytes() const { return testenv::fileBytes(target); }

    QTemporaryDir dir;
    QString target;
    const QByteArray old = bytes(3000000, 'o');
    testhttp::Server server;
    platform::MsgBoxRecorder boxes;
    QWidget caller;
    QWidget *owner = nullptr;
};

TEST_F(DownloadWindow, CompleteBodyReplacesTheFileAndTheWindowClosesItself) {
    const QByteArray body = bytes(1310720, 'n');
    server.setRoute(QStringLiteral("f"), Route::file(body));
    // No watcher is passed and nothing presses the button, so the call returning at all shows that
    // the window closed by itself.
    EXPECT_TRUE(download(QStringLiteral("f")));
    EXPECT_EQ(targetBytes(), body);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(owner, &caller);
    EXPECT_EQ(leftFiles(), QStringList{QStringLiteral("update")});
}

// Half-way through, the window shows the bytes written against the announced
// length; a cancel then returns false and leaves the old file.
TEST_F(DownloadWindow, ProgressTextAndCancel) {
    Route r = Route::file(bytes(1310720, 'n'));
    // The server stops after 524288 of 1310720 bytes, which holds the window at a known point for
    // the readings below.
    r.stopAfter = 524288;
    server.setRoute(QStringLiteral("f"), r);
    QString shown;
    int barValue = -1, barMax = -1;
    // Replaces the 0.4 seconds of SetUp; with that limit the halted transfer could end as a stall
    // before the button is pressed.
    qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "20");
    const bool er = download(QStringLiteral("f"), [&](XiaZaiUP *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("正在下载文件！请耐心等待..."));
        // Inet1() is checked for null before use, and the exact count makes the watcher wait until
        // the whole first part is written.
        if (w->Inet1() && w->Inet1()->written() == 524288) {
            shown = w->Label3->text();
            barValue = w->ProgressBar1->value();
            barMax = w->ProgressBar1->maximum();
            w->PushButton1->click();
        }
    });
    EXPECT_FALSE(er);
    // A megabyte is 1048576 bytes here: 524288 / 1048576 = 0.500 and 1310720 / 1048576 = 1.250,
    // shown with three decimals.
    EXPECT_EQ(shown, QStringLiteral("已下载了0.500(MB),共计1.250(MB)"));
    EXPECT_EQ(barValue, 524288);
    EXPECT_EQ(barMax, 1310720);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(targetBytes(), old);
    EXPECT_EQ(leftFiles(), QStringList{QStringLiteral("update")});
}

struct FailCase {
    const char *name;
    Route route;
};
void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

// DownloadWindow already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DownloadWindowFailure : public DownloadWindow, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DownloadWindowFailure, ReportedOnceByTheWindowAndTheOldFileStays) {
    server.setRoute(QStringLiteral("f"), GetParam().route);
    EXPECT_FALSE(download(QStringLiteral("f")));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, kFailureBox);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("异常错误"));
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(targetBytes(), old);
    EXPECT_EQ(leftFiles(), QStringList{QStringLiteral("update")});
}

// The body itself is complete; the missing length alone makes the window report a failure.
Route noLength() {
    Route r = Route::file(bytes(5000, 'x'));
    r.length = Route::Length::None;
    return r;
}
// Both variants send 70000 of 200000 bytes. With close the connection ends early; without it the
// connection stays open and silent until the stall limit ends the transfer.
Route cut(bool close) {
    Route r = Route::file(bytes(200000, 'x'));
    r.stopAfter = 70000;
    r.closeAtStop = close;
    return r;
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadWindowFailure,
                         ::testing::Values(FailCase{"NoContentLength", noLength()}, FailCase{"NotFound", Route::answer(404)},
                                           FailCase{"BodyEndsShort", cut(true)}, FailCase{"BodyStalls", cut(false)}),
                         [](const auto &info) { return std::string(info.param.name); });

// Nothing to write, or no transfer at all: the window stays open until the
// user cancels, and the result is false.
TEST_F(DownloadWindow, EmptyBodyAndBadAddressWaitForTheCancel) {
    // The route has ten bytes of body but announces 0, so the client sees a finished answer with
    // nothing to write.
    Route empty = Route::file(bytes(10, 'e'));
    empty.length = Route::Length::Given;
    empty.announced = 0;
    server.setRoute(QStringLiteral("empty"), empty);

    int ticks = 0;
    // Presses the button on the 40th sighting, about 200 ms at a 5 ms interval. A window that
    // closed by itself would leave ticks below 40.
    auto cancelLater = [&](XiaZaiUP *w) {
        if (++ticks == 40)
            w->PushButton1->click();
    };
    EXPECT_FALSE(download(QStringLiteral("empty"), cancelLater));
    EXPECT_GE(ticks, 40);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(targetBytes(), old);

    ticks = 0;
    bool er = true;
    QTimer poll;
    // download() puts the server root before the path, so this address without scheme and host
    // needs its own timer and a direct call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<XiaZaiUP *>(w); x && x->isVisible())
                cancelLater(x);
    });
    poll.start(5);
    XiaZaiUP::start_download(&caller, QStringLiteral("zezeviroda/update.exe"), target, er);
    EXPECT_FALSE(er);
    EXPECT_GE(ticks, 40);
    // The error is reported once at the start, yet the window stays open until the cancel, as the
    // tick count shows.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("出错:XiaZaiUP，过程：StartDownLoad,")));
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(targetBytes(), old);
    EXPECT_EQ(server.requested(), QStringList{QStringLiteral("empty")}); // the bad address asked nothing
}

// A check that refuses the complete file: false, no box of the window (the
// caller reports its reason), the old file stays.
TEST_F(DownloadWindow, RefusedByTheCheck) {
    const QByteArray body = bytes(4000, 'n');
    server.setRoute(QStringLiteral("f"), Route::file(body));
    QByteArray checked;
    // The check gets the path of the temporary file once the body is complete, and here refuses it
    // by returning a text. The bytes are read inside the callback because that file is gone after
    // the call.
    EXPECT_FALSE(download(QStringLiteral("f"), {}, [&](const QString &temp) {
        checked = testenv::fileBytes(temp);
        return QStringLiteral("no");
    }));
    EXPECT_EQ(checked, body);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(targetBytes(), old);
    EXPECT_EQ(leftFiles(), QStringList{QStringLiteral("update")});
}

} // namespace
