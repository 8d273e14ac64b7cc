/*
 * Drives the about window without showing it: the check for the latest version, the site link and
 * the download of the updater. A local HTTP server plays the update site, environment variables
 * point the program at it, and recorders take the place of message boxes, of opening files or
 * links and of ending the program. The page cases run one check each and compare a snapshot of the
 * version tab. The upgrade cases share a fixture that serves an updater with a signed manifest,
 * press the button, then look at the boxes, the folder, what was started and whether the program
 * was ended.
 */
#include "app/about.h"
#include "app/mainform.h"
#include "core/xiazaiup.h"
#include "platform/paths.h"
#include "tests/app/apptest.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"
#include "tests/common/updatekeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using testhttp::Route;

namespace {

const QString kPage = QStringLiteral("zezeviroda/lastbbh2.html");
const QString kUpdater = QStringLiteral("zezeviroda/update.exe");
const QString kNoNetwork = QStringLiteral("网络不通，无法获得最新版本号");

// The about window's version tab after one check.
struct Shown {
    bool upgrade;      // Command(0) enabled
    bool tickShown;    // SSCheck not hidden (then ticked and disabled)
    QString latest;    // Label(8)
    bool failureShown; // Label(9)
};

// Uses isHidden because it tells a widget's own state; isVisible would be false for every child
// here, as the tests never show the window. A tick that is shown must also be checked and
// disabled, so those two are tested here and not carried in Shown.
Shown shownBy(const about &w) {
    if (!w.SSCheck->isHidden()) {
        EXPECT_TRUE(w.SSCheck->isChecked());
        EXPECT_FALSE(w.SSCheck->isEnabled());
    }
    return {w.Command_0->isEnabled(), !w.SSCheck->isHidden(), w.Label_8->text(), !w.Label_9->isHidden()};
}

// EXPECT_EQ needs this together with PrintTo below. A field added to Shown must be added to both,
// or a difference in it goes unnoticed or unprinted.
bool operator==(const Shown &a, const Shown &b) {
    return a.upgrade == b.upgrade && a.tickShown == b.tickShown && a.latest == b.latest && a.failureShown == b.failureShown;
}
void PrintTo(const Shown &s, std::ostream *os) {
    *os << "{upgrade " << s.upgrade << ", tick " << s.tickShown << ", latest \"" << s.latest.toStdString() << "\", failure "
        << s.failureShown << "}";
}

const Shown kNewer{true, false, QStringLiteral("3.2.16"), false};
const Shown kUpToDate15{false, true, QStringLiteral("3.2.15"), false};
// A failed check leaves the version text empty, hides the tick and keeps the upgrade button
// disabled, whatever an earlier check had shown.
const Shown kFailed{false, false, QString(), true};

struct PageCase {
    const char *name;
    const char *current;
    Route route; // answer for the page; status 0: no update server root at all
    Shown expected;
};
// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

Route page(const QByteArray &utf8) { return Route::file(utf8); }

QByteArray filler(int n) { return QByteArray(n, 'x'); }

// HomeTest already brings the test base class, so the parameter comes through WithParamInterface;
// TestWithParam would add that base a second time.
class AboutPage : public HomeTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(AboutPage, CheckShowsTheLatestVersionOrTheNetworkFailure) {
    const PageCase &c = GetParam();
    testhttp::Server server;
    server.setRoute(kPage, c.route);
    // The server runs in every case, but with status 0 the program is not told about it. An empty
    // request list then shows that the check failed without contacting it.
    if (c.route.status != 0)
        qputenv("MOLU_UPDATE_ROOT", server.root().toUtf8());
    about w;
    // Must be set before the activation, which compares the page's version with it and shows it in
    // Label_1.
    w.currentVersion = QString::fromLatin1(c.current);
    w.Form_Activate();
    EXPECT_EQ(shownBy(w), c.expected);
    EXPECT_EQ(w.Label_1->text(), QString::fromLatin1(c.current));
    EXPECT_EQ(w.Label_9->text(), kNoNetwork);
    if (c.route.status == 0)
        EXPECT_TRUE(server.requested().isEmpty());
    else
        EXPECT_EQ(server.requested(), QStringList{kPage});
    EXPECT_TRUE(boxes->calls.empty());
    // Only EXPECT checks come before this line, so it is reached after a failed comparison too. A
    // root left behind would break the case that needs none.
    qunsetenv("MOLU_UPDATE_ROOT");
}

// The limit cases count UTF-8 bytes: the start marker takes 12, "3.2.16" takes 6 and the end
// marker 6, together 24. After 19976 filler bytes the text ends exactly at 20000 and is found;
// after 19980 it ends at 20004, which cuts the end marker and makes the check fail.
// PartsCompareAsNumbers has 3.10.0 beat 3.9.0, which a plain text comparison would order the other
// way round.
INSTANTIATE_TEST_SUITE_P(
    Cases, AboutPage,
    ::testing::Values(
        PageCase{"Newer", "3.2.15", page("<p>最新版本3.2.16结束</p>"), kNewer},
        PageCase{"BlanksShownUntrimmed", "3.2.15", page("最新版本 3.2.16 结束"), {true, false, QStringLiteral(" 3.2.16 "), false}},
        PageCase{"Same", "3.2.15", page("最新版本3.2.15结束"), kUpToDate15},
        PageCase{"SameWithBlanks", "3.2.15", page("最新版本  3.2.15 结束"), {false, true, QStringLiteral("  3.2.15 "), false}},
        PageCase{"Older", "3.2.15", page("最新版本3.2.14结束"), {false, true, QStringLiteral("3.2.14"), false}},
        PageCase{"PartsCompareAsNumbers", "3.9.0", page("最新版本3.10.0结束"), {true, false, QStringLiteral("3.10.0"), false}},
        PageCase{"NoStartMarker", "3.2.15", page("版本3.2.16结束"), kFailed},
        PageCase{"EndMarkerFirst", "3.2.15", page("结束 最新版本3.2.16"), kFailed},
        PageCase{"NoEndMarker", "3.2.15", page("最新版本3.2.16"), kFailed},
        PageCase{"MarkersPastTheFirst20000Bytes", "3.2.15", page(filler(20000) + "最新版本3.2.16结束"), kFailed},
        PageCase{"EndMarkerPastTheFirst20000Bytes", "3.2.15", page(filler(19980) + "最新版本3.2.16结束"), kFailed},
        PageCase{"WithinTheFirst20000Bytes", "3.2.15", page(filler(19976) + "最新版本3.2.16结束" + filler(5000)), kNewer},
        PageCase{"NotFound", "3.2.15", Route::answer(404), kFailed},
        PageCase{"NoServerRoot", "3.2.15", Route{0, {}}, kFailed}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed check after a good one clears the shown version; a good one after
// a failed one takes the failure text away again.
TEST_F(HomeTest, AboutEachActivationChecksAgainAndNeverTwoAtOnce) {
    testhttp::Server server;
    qputenv("MOLU_UPDATE_ROOT", server.root().toUtf8());
    // Shortens the wait for a stalled transfer to half a second, so that the held page below fails
    // quickly.
    qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "0.5");
    about w;
    w.currentVersion = QStringLiteral("3.2.15");
    server.setRoute(kPage, page("最新版本3.2.16结束"));
    w.Form_Activate();
    EXPECT_EQ(shownBy(w), kNewer);
    server.setRoute(kPage, Route::answer(500));
    w.Form_Activate();
    EXPECT_EQ(shownBy(w), kFailed);
    server.setRoute(kPage, page("最新版本3.2.15结束"));
    w.Form_Activate();
    EXPECT_EQ(shownBy(w), kUpToDate15);

    // The page arrives slowly; activations meanwhile start no second request.
    Route slow = page("最新版本3.2.16结束");
    // The server holds the page after 3 bytes, the first character of the start marker, which
    // keeps the check running until the stall limit ends it.
    slow.stopAfter = 3;
    server.setRoute(kPage, slow);
    // The request list keeps growing over the three checks above, so only the difference counts
    // for this one.
    const qsizetype before = server.requested().size();
    bool wasChecking = false;
    // Armed before the activation, because Form_Activate returns only when its check is over and
    // the timer fires while it waits. 100 ms lies well inside the 500 ms stall limit. The state is
    // read before the two further calls, so that it describes the first check.
    QTimer::singleShot(100, [&] {
        wasChecking = w.checking();
        w.Form_Activate();
        w.checkVersion();
    });
    w.Form_Activate();
    EXPECT_TRUE(wasChecking);
    EXPECT_EQ(server.requested().size() - before, 1);
    EXPECT_EQ(shownBy(w), kFailed); // the held page stalled
    EXPECT_FALSE(w.checking());
    qunsetenv("MOLU_UPDATE_ROOT");
    qunsetenv("MOLU_DOWNLOAD_STALL_SECONDS");
}

TEST_F(HomeTest, AboutShowsTitleVersionAndOpensTheSiteLink) {
    apptest::ShellRecorder shell;
    // Set before the window is built; both the button's caption and the link it opens carry this
    // host.
    qputenv("MOLU_WEB_HOST", "www.example-molu.cn");
    about w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("关于本软件"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("墨鹭rozezez"));
    EXPECT_EQ(w.Label_4->text(),
              QStringLiteral("墨鹭rozezez，是面向中小企业的开单打印的应用软件，全方位的帮助企业实现信息自动化。"));
    EXPECT_EQ(w.SSIndexTab->tabText(0), QStringLiteral("版本信息"));
    EXPECT_EQ(w.SSIndexTab->tabText(1), QStringLiteral("软件升级"));
    EXPECT_EQ(w.Label_6->text(), QString::fromLatin1(MOLU_VERSION));
    EXPECT_EQ(w.SSCommand2_3->text(), QStringLiteral("www.example-molu.cn"));
    w.SSCommand2_3->click();
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("http://www.example-molu.cn/kdd/index.html")});
    qunsetenv("MOLU_WEB_HOST");
}

// The upgrade button: the question, the download of the updater beside the
// main program, its signed manifest, and the hand-over.
const QString kRunning = QString::fromLatin1(MOLU_VERSION);
const QString kNewerBuild = kRunning + QStringLiteral(".1");
class AboutUpgrade : public HomeTest {
public:
    // The end of the program is replaced by a counter, since really ending it would stop the test
    // run. The keys are made from the root of the server member, which is declared before them and
    // so outlives them.
    void SetUp() override {
        HomeTest::SetUp();
        keys = std::make_unique<testenv::UpdateKeys>(server.root());
        MainForm::setEndProgram([this] { ++ended; });
        target = platform::programPath(QStringLiteral("update"));
    }
    void TearDown() override {
        // The counter's lambda holds a pointer to this fixture, so it must be replaced before the
        // fixture is destroyed.
        MainForm::setEndProgram([] { QCoreApplication::exit(0); });
        keys.reset();
        // Some refusal cases set this variable. Clearing it here also covers tests that an ASSERT
        // leaves early.
        qunsetenv("MOLU_UPDATE_PUBLIC_KEY");
        HomeTest::TearDown();
    }
    // An empty manifest stands for a server that has none: its address answers 404 while the
    // program itself is still served.
    void serve(const QByteArray &program, const QByteArray &manifest) {
        server.setRoute(kUpdater, Route::file(program));
        if (manifest.isEmpty())
            server.setRoute(kUpdater + QStringLiteral(".manifest"), Route::answer(404));
        else
            server.setRoute(kUpdater + QStringLiteral(".manifest"), Route::file(manifest));
    }
    QByteArray signedAs(const QByteArray &bytes, const QString &program, const QString &version) const {
        return keys->manifest(bytes, program, version);
    }
    // Hidden files are listed too, so that a leftover partial download with a dot name would show
    // up in a comparison.
    QStringList folder() const { return QDir(home->path()).entryList(QDir::Files | QDir::Hidden); }

    testhttp::Server server;
    std::unique_ptr<testenv::UpdateKeys> keys;
    apptest::ShellRecorder shell;
    int ended = 0;
    QString target;
    // The readable head is 24 bytes long; changing byte 1000 or stopping after 1000 bytes
    // therefore falls inside the 300000 filler bytes.
    const QByteArray program = QByteArray("#!/bin/sh\n# the updater\n") + QByteArray(300000, 'u');
};

TEST_F(AboutUpgrade, SignedUpdaterIsDownloadedStartedWithoutArgumentsAndTheProgramEnds) {
    serve(program, signedAs(program, QStringLiteral("update"), kNewerBuild));
    about w;
    // No version check has run here, and click does nothing on a disabled button. The tests below
    // call Command_Click(0) directly and need no enabling.
    w.Command_0->setEnabled(true);
    w.Command_0->click();
    // An ASSERT, because the lines below index both boxes.
    ASSERT_EQ(boxes->calls.size(), 2u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("升级前，请备份一下数据库！\r\n\r\n如果已备份好数据库，请点击确定。"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_EQ(boxes->calls[0].buttons, platform::MsgButtons::OkCancel);
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("升级安装包下载成功，关闭本软件继续下一步操作。"));
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->calls[1].icon, platform::MsgIcon::None);
    EXPECT_EQ(testenv::fileBytes(target), program);
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    EXPECT_EQ(shell.opened, QStringList{QFileInfo(target).absoluteFilePath()});
    // One entry that is itself empty: a single start without arguments, as opposed to no start.
    EXPECT_EQ(shell.args, QList<QStringList>{QStringList()});
    EXPECT_EQ(ended, 1);
}

TEST_F(AboutUpgrade, CancelAtTheQuestionDownloadsNothing) {
    serve(program, signedAs(program, QStringLiteral("update"), kNewerBuild));
    boxes->answer = platform::MsgResult::Cancel;
    about w;
    w.Command_Click(0);
    EXPECT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(server.requested().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(ended, 0);
}

// One way for the upgrade to be refused. The arrange step gets the good program and its matching
// manifest and spoils what it needs to; reasonStart is compared only with the beginning of the
// reason that follows the fixed prefix.
struct Refusal {
    const char *name;
    // Serves what the server offers this time (and sets what else the case needs).
    std::function<void(AboutUpgrade &, QByteArray &served, QByteArray &manifest)> arrange;
    const char *reasonStart;
    bool manifestAsked;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class AboutUpgradeRefused : public AboutUpgrade, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AboutUpgradeRefused, NothingIsKeptOrStarted) {
    const Refusal &r = GetParam();
    // An updater from before is put in place, so the test can tell that a refused download does
    // not overwrite or remove it.
    testenv::writeFile(target, "the updater that was here");
    QByteArray served = program;
    QByteArray manifest = signedAs(program, QStringLiteral("update"), kNewerBuild);
    // Runs after the manifest was signed for the unchanged program, so altering the served bytes
    // alone makes the two disagree.
    r.arrange(*this, served, manifest);
    serve(served, manifest);
    // Taken after the arrangement and just before the click; a file that the refused upgrade adds
    // or removes makes the lists differ.
    const QStringList before = folder();
    about w;
    w.Command_Click(0);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[1].text.startsWith(QStringLiteral("下载升级文件失败,") + QString::fromUtf8(r.reasonStart)))
        << boxes->calls[1].text.toStdString();
    EXPECT_EQ(boxes->calls[1].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("the updater that was here"));
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(ended, 0);
    if (!r.manifestAsked) { // no key: the server is not even asked for the manifest
        EXPECT_EQ(server.requested(), QStringList{kUpdater});
    }
}

using Served = QByteArray;

// The version and program-name cases sign the very bytes that are served, so the signature matches
// and the refusal comes from the manifest's contents. MOLU_VERSION is joined to the neighbouring
// literals and must therefore be a string literal itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AboutUpgradeRefused,
    ::testing::Values(
        Refusal{"AlteredByte", [](AboutUpgrade &, Served &s, Served &) { s[1000] = 'v'; }, "升级文件的签名不对", true},
        Refusal{"NoManifest", [](AboutUpgrade &, Served &, Served &m) { m.clear(); }, "没有取到升级文件的签名", true},
        Refusal{"ManifestForOtherBytes",
                [](AboutUpgrade &t, Served &, Served &m) {
                    m = t.keys->manifest("another updater", QStringLiteral("update"), kNewerBuild);
                },
                "升级文件的签名不对", true},
        Refusal{"SameVersion",
                [](AboutUpgrade &t, Served &s, Served &m) { m = t.keys->manifest(s, QStringLiteral("update"), kRunning); },
                "下载的版本" MOLU_VERSION "不比当前版本" MOLU_VERSION "新", true},
        Refusal{"OlderVersion",
                [](AboutUpgrade &t, Served &s, Served &m) { m = t.keys->manifest(s, QStringLiteral("update"), QStringLiteral("1.0")); },
                "下载的版本1.0不比当前版本" MOLU_VERSION "新", true},
        Refusal{"MainProgramAsUpdater",
                [](AboutUpgrade &t, Served &s, Served &m) {
                    m = t.keys->manifest(s, QStringLiteral("墨鹭快递单"), kNewerBuild);
                },
                "下载的是“墨鹭快递单”，不是“update”", true},
        Refusal{"KeyFromTheEnvironment",
                [](AboutUpgrade &, Served &s, Served &m) {
                    // Signs with a new key pair whose public half is only in the environment. The
                    // manifest would match that key, so the refusal shows that the variable does
                    // not replace the key in use.
                    QByteArray pk, sk;
                    platform::signature::makeKeyPair(pk, sk);
                    qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(pk).toLatin1());
                    m = testenv::UpdateKeys::manifestWith(sk, s, QStringLiteral("update"), kNewerBuild);
                },
                "升级文件的签名不对", true},
        Refusal{"NoBuiltKeyButOneInTheEnvironment",
                [](AboutUpgrade &t, Served &, Served &) {
                    // Reset first, so the old override is gone before the next one is built. A
                    // plain assignment would build the new one first and destroy the old one after
                    // it.
                    t.keys->trusted.reset();
                    t.keys->trusted = std::make_unique<core::updates::TrustedKeyForTests>(QString());
                    qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(t.keys->publicKey).toLatin1());
                },
                "没有设置软件发布者的公钥", false},
        Refusal{"MalformedKey",
                [](AboutUpgrade &t, Served &, Served &) {
                    t.keys->trusted.reset();
                    t.keys->trusted = std::make_unique<core::updates::TrustedKeyForTests>(QStringLiteral("12345"));
                },
                "软件发布者的公钥格式不对", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AboutUpgrade, CancelledDownloadReportsTheFailureWithoutDescription) {
    Route slow = Route::file(program);
    // The server sends 1000 of the 300024 bytes and then holds, leaving the download window open
    // for the poll to find.
    slow.stopAfter = 1000;
    server.setRoute(kUpdater, slow);
    QTimer poll;
    // Command_Click does not return while the download runs, so a timer presses the window's
    // button from inside that wait. It holds off until exactly 1000 bytes are written, so the
    // cancel meets a partly received file; Inet1 may still be null before that.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<XiaZaiUP *>(t); x && x->isVisible() && x->Inet1() && x->Inet1()->written() == 1000)
                x->PushButton1->click();
    });
    poll.start(5);
    about w;
    w.Command_Click(0);
    ASSERT_EQ(boxes->calls.size(), 2u);
    // Compared as a whole: a cancel leaves nothing after the comma, unlike the refusals above,
    // which give a reason there.
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("下载升级文件失败,"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(ended, 0);
}

} // namespace
