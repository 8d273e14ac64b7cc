/*
 * Runs real transfers between a test server and the download code, and judges them by what is left
 * on disk as well as by the outcome returned. Each test gives the server a route that says what
 * body is sent, what length is announced and where sending stops, then points a download into a
 * temporary folder that starts empty or holds known old bytes. Afterwards it compares the outcome,
 * the target and the folder listing. The last test does the same for the in-memory fetch, whose
 * rules on length and size are looser.
 */
#include "platform/http.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using platform::http::Download;
using platform::http::Failure;
using platform::http::Limits;
using testhttp::Route;

namespace {

// The `i / 251` term keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is (33536 +
// 1) & 0xFF = 1. A piece lost, doubled or moved by 256 bytes therefore shows in a comparison. The
// product stays within an int up to about 16 million bytes.
QByteArray pattern(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 251) & 0xFF);
    return b;
}

// Longer than the 5000-byte body, so overwriting in place without truncating would leave a tail
// that the comparison catches.
const QByteArray kOld = QByteArray("the old file, longer than some downloads ") + pattern(70000);

struct DownloadCase {
    const char *name;
    Route route;
    Failure expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DownloadCase &c, std::ostream *os) { *os << c.name; }

Route withLength(QByteArray body, Route::Length l, qint64 announced = 0) {
    Route r = Route::file(body);
    r.length = l;
    r.announced = announced;
    return r;
}

// With `close` false the connection stays open and silent after `after` bytes, so the client must
// give up by itself; with true it sees the body end early.
Route stopping(QByteArray body, qint64 after, bool close) {
    Route r = Route::file(body);
    r.stopAfter = after;
    r.closeAtStop = close;
    return r;
}

class DownloadTable : public ::testing::TestWithParam<DownloadCase> {};

// Whatever happens, the target holds either the old bytes or exactly the
// new body, and no partial file is left beside it.
TEST_P(DownloadTable, TargetIsReplacedOnlyByACompleteBody) {
    const DownloadCase &c = GetParam();
    testhttp::Server server;
    server.setRoute(QStringLiteral("dl/file.bin"), c.route);
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("file.bin"));
    testenv::writeFile(target, kOld);

    // The first limit is the size cap in bytes: the table passes 900000 and refuses 1000001, one
    // byte over.
    Download d(server.root() + QStringLiteral("dl/file.bin"), target, Limits{1000000, 400});
    // No real count is -1, so a successful download that never reports progress fails the checks
    // below.
    qint64 lastWritten = -1, lastTotal = -1;
    QObject::connect(&d, &Download::progress, [&](qint64 w, qint64 t) {
        lastWritten = w;
        lastTotal = t;
    });
    const auto outcome = d.run();

    EXPECT_EQ(outcome.failure, c.expected) << outcome.reason.toStdString();
    EXPECT_EQ(outcome.ok(), outcome.reason.isEmpty());
    if (c.expected == Failure::None) {
        EXPECT_EQ(testenv::fileBytes(target), c.route.body);
        EXPECT_EQ(lastWritten, c.route.body.size());
        EXPECT_EQ(lastTotal, c.route.body.size());
    } else {
        EXPECT_EQ(testenv::fileBytes(target), kOld);
    }
    // Hidden files are listed too, so a partial file with a leading dot would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.bin")});
}

// The expected failure follows from the announced length before the bytes: 5000 bytes announced as
// 0 are Empty, and announced as 9000 are Short. Case names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Http, DownloadTable,
    ::testing::Values(
        DownloadCase{"ShorterBodyReplacesLongerFile", Route::file(pattern(5000)), Failure::None},
        DownloadCase{"ManyPieces", Route::file(pattern(900000)), Failure::None},
        DownloadCase{"NoContentLength", withLength(pattern(5000), Route::Length::None), Failure::NoLength},
        DownloadCase{"ContentLengthZero", withLength(pattern(5000), Route::Length::Given, 0), Failure::Empty},
        DownloadCase{"NotFound", Route::answer(404), Failure::Status},
        DownloadCase{"ServerError", Route::answer(500), Failure::Status},
        DownloadCase{"OverTheCap", Route::file(pattern(1000001)), Failure::TooLarge},
        DownloadCase{"AnnouncedMoreThanSentThenClosed", withLength(pattern(5000), Route::Length::Given, 9000),
                     Failure::Short},
        DownloadCase{"BodyEndsEarlyAndCloses", stopping(pattern(80000), 30000, true), Failure::Short},
        DownloadCase{"BodyStallsPartWay", stopping(pattern(80000), 30000, false), Failure::Stalled}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Http, RefusedAddressesAreNeverRequested) {
    testhttp::Server server;
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("x"));
    // Only the scheme differs from an address the server answers, so a request sent in spite of it
    // could show up in `requested()`.
    QUrl ftp(server.root() + QStringLiteral("x"));
    ftp.setScheme(QStringLiteral("ftp"));
    for (const QString &a : {QStringLiteral("zezeviroda/update.exe"), QString(), ftp.toString(),
                             QStringLiteral("file:///etc/passwd"), QStringLiteral("http:///nohost")}) {
        Download d(a, target, Limits{});
        EXPECT_FALSE(d.start()) << a.toStdString();
        // The outcome is set as soon as `start()` returns false; no event loop runs here.
        EXPECT_EQ(d.outcome().failure, Failure::Address);
        EXPECT_FALSE(d.outcome().reason.isEmpty());
        QByteArray body;
        EXPECT_EQ(platform::http::get(a, body, 100).failure, Failure::Address);
    }
    EXPECT_TRUE(server.requested().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A check sees the complete file before it replaces the target; refusing it
// leaves the old target; accepting an executable marks it so.
TEST(Http, CheckRunsOnTheCompleteFileBeforeReplacement) {
    testhttp::Server server;
    const QByteArray body = pattern(40000);
    server.setRoute(QStringLiteral("p"), Route::file(body));
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("prog"));
    testenv::writeFile(target, kOld);

    // Refusal comes first because it must leave the old bytes, which the accepting run then
    // replaces. In the other order the refused run would find the new body in place.
    for (const bool accept : {false, true}) {
        Download d(server.root() + QStringLiteral("p"), target, Limits{});
        QByteArray seen;
        QString seenPath;
        d.setExecutable(true);
        // An empty string accepts the file; other text refuses it and comes back as the reason.
        // The bytes are read inside the callback, as the temporary file is gone once `run()`
        // returns.
        d.setCheck([&](const QString &temp) {
            seenPath = temp;
            seen = testenv::fileBytes(temp);
            return accept ? QString() : QStringLiteral("签名不对");
        });
        const auto o = d.run();
        EXPECT_EQ(seen, body);
        // Being in the target's own folder lets the file be renamed into place without crossing
        // file systems.
        EXPECT_EQ(QFileInfo(seenPath).absolutePath(), QFileInfo(target).absolutePath());
        EXPECT_NE(seenPath, target);
        if (accept) {
            EXPECT_TRUE(o.ok()) << o.reason.toStdString();
            EXPECT_EQ(testenv::fileBytes(target), body);
            EXPECT_TRUE(QFileInfo(target).isExecutable());
        } else {
            EXPECT_EQ(o.failure, Failure::Refused);
            EXPECT_EQ(o.reason, QStringLiteral("签名不对"));
            EXPECT_EQ(testenv::fileBytes(target), kOld);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("prog")});
    }
}

TEST(Http, CancelAndUnwritableTargetLeaveNothingBehind) {
    testhttp::Server server;
    server.setRoute(QStringLiteral("slow"), stopping(pattern(300000), 100000, false));
    server.setRoute(QStringLiteral("ok"), Route::file(pattern(1000)));
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("t"));

    Download d(server.root() + QStringLiteral("slow"), target, Limits{});
    QObject::connect(&d, &Download::progress, [&](qint64 w, qint64) {
        // The server falls silent at exactly 100000 bytes, so progress reaches this number however
        // the body is split into pieces.
        if (w == 100000)
            d.cancel();
    });
    EXPECT_EQ(d.run().failure, Failure::Cancelled);
    EXPECT_EQ(d.written(), 100000);

    // A folder stands where the file must go: the rename fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("t")));
    Download blocked(server.root() + QStringLiteral("ok"), target, Limits{});
    EXPECT_EQ(blocked.run().failure, Failure::File);
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Folders are not listed, so an empty list means that neither the cancelled nor the blocked
    // download left a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Nobody listens any more.
    QString gone;
    {
        testhttp::Server closed;
        // The address is taken while the server lives; leaving the block destroys it, and the
        // connection is then refused.
        gone = closed.root() + QStringLiteral("ok");
    }
    Download refused(gone, QDir(dir.path()).filePath(QStringLiteral("u")), Limits{});
    EXPECT_EQ(refused.run().failure, Failure::Network);
}

TEST(Http, GetKeepsAtMostTheCapOfAPage) {
    testhttp::Server server;
    const QByteArray page = pattern(50000);
    server.setRoute(QStringLiteral("page"), Route::file(page));
    server.setRoute(QStringLiteral("small"), withLength("abc", Route::Length::None));
    server.setRoute(QStringLiteral("missing"), Route::answer(404));
    server.setRoute(QStringLiteral("stalls"), stopping(page, 10, false));

    QByteArray body;
    // A page over the cap is cut to it and still succeeds, where a Download would fail as
    // TooLarge.
    EXPECT_TRUE(platform::http::get(server.root() + QStringLiteral("page"), body, 20000).ok());
    EXPECT_EQ(body, page.left(20000));
    // A missing length is accepted here, though a Download refuses it.
    EXPECT_TRUE(platform::http::get(server.root() + QStringLiteral("small"), body, 20000).ok());
    EXPECT_EQ(body, QByteArray("abc"));
    const auto missing = platform::http::get(server.root() + QStringLiteral("missing"), body, 20000);
    EXPECT_EQ(missing.failure, Failure::Status);
    EXPECT_EQ(missing.status, 404);
    // `body` still held "abc" from the call before, so a failed fetch must clear it.
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(platform::http::get(server.root() + QStringLiteral("stalls"), body, 20000, 300).failure, Failure::Stalled);
    // Ten bytes had been sent before the stall; a failed fetch does not hand them over.
    EXPECT_TRUE(body.isEmpty());
}

} // namespace
