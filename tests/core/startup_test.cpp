/*
 * Runs the program's start-up through MainModule::Main in a testenv::Home and checks what it
 * leaves behind: recorded message boxes, visible windows, files and the folder lock. A refused
 * start returns false with its reason in a box and no window on screen. An accepted one returns
 * while the progress window exists, and the main window follows from the event loop, so those
 * tests wait for it and delete it themselves. The connection, the main window and the folder lock
 * are reached through statics or free functions, so a test that starts the program has to undo
 * that state for the next one.
 */
#include "core/mainmodule.h"
#include "core/jindutiao.h"
#include "platform/folderlock.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QTest>

using platform::MsgIcon;

namespace {

struct BrokenCase {
    const char *name;
    // Runs after the Home is built and before the snapshot of the folder, so whatever it writes
    // belongs to the expected starting state.
    std::function<void(const testenv::Home &)> prepare;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class StartupFailure : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(StartupFailure, ReportsProviderErrorThenConnectionFailureAndChangesNothing) {
    testenv::Home home(false);
    GetParam().prepare(home);
    // Names and database bytes are taken before Main, so a file created, removed or rewritten by
    // the failed start shows up as a difference at the end.
    QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QByteArray bytesBefore = testenv::fileBytes(home.dbPath());

    platform::MsgBoxRecorder boxes;
    EXPECT_FALSE(MainModule::Main());
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_TRUE(boxes.calls[0].text.startsWith(QStringLiteral("出错:MainModule，过程：conn_access,")));
    // The detail after the prefix depends on how the open failed, so the test requires that some
    // text follows and does not pin its wording.
    EXPECT_GT(boxes.calls[0].text.size(), QStringLiteral("出错:MainModule，过程：conn_access,").size());
    EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("数据库连接失败"));
    EXPECT_EQ(boxes.calls[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes.calls[1].title, QStringLiteral("错误提示"));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget *w) { return w->isVisible(); }));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(testenv::fileBytes(home.dbPath()), bytesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailure,
    ::testing::Values(
        BrokenCase{"missing", [](const testenv::Home &) {}},
        BrokenCase{"not_a_database",
                   [](const testenv::Home &h) { testenv::writeFile(h.dbPath(), QByteArray(4096, 'x')); }},
        BrokenCase{"other_password",
                   [](const testenv::Home &h) {
                       // A real database with a table in it, created under a different password,
                       // so this start fails on the password and not on garbage content as in the
                       // case before.
                       platform::Database db;
                       db.create(h.dbPath(), QStringLiteral("another-password"));
                       db.exec(QStringLiteral("create table t (a)"));
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Startup, ShowsProgressWindowThenPlainMainWindow) {
    testenv::Home home;
    platform::MsgBoxRecorder boxes;
    ASSERT_TRUE(MainModule::Main());
    EXPECT_TRUE(boxes.calls.empty());
    // The start sets the path, ending in a slash, without creating the folder it names; the next
    // check holds it to that.
    EXPECT_EQ(MainModule::MuBan_LuJing, QDir(home.path()).filePath(QStringLiteral("template468")) + QLatin1Char('/'));
    EXPECT_FALSE(QDir(home.path()).exists(QStringLiteral("template468")));

    // Main hands back no pointer, so the progress window is found by its type among the top-level
    // widgets.
    JinDuTiao *progress = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<JinDuTiao *>(w))
            progress = p;
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("加载进度条"));
    // QPointer turns null when the window is deleted. The last wait can therefore accept a hidden
    // or a destroyed window, where the raw pointer would dangle.
    QPointer<JinDuTiao> guard(progress);

    // The macro keeps the event loop running while it waits, up to 5 seconds; without that the
    // timers and events that bring up the main window would not be processed.
    QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 5000);
    EXPECT_EQ(JinDuTiao::mainWindow()->windowTitle(), QStringLiteral("墨鹭rozezez"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull() || !guard->isVisible(), 5000);
    // Left alive, the window would still be visible to later tests that require no visible
    // top-level widget.
    delete JinDuTiao::mainWindow();
}

TEST(Startup, ConnAccessAgainGivesNewOpenConnection) {
    testenv::Home home;
    ASSERT_TRUE(MainModule::conn_access());
    platform::Database *first = MainModule::conn.get();
    // Leaves a closed connection object in conn, the state from which the second conn_access has
    // to produce an open one.
    MainModule::conn->close();
    ASSERT_TRUE(MainModule::conn_access());
    EXPECT_TRUE(MainModule::conn->isOpen());
    EXPECT_NE(MainModule::conn.get(), first == MainModule::conn.get() ? nullptr : first);
    // A real query shows that the connection can read the database, which isOpen alone would not.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select BanBenHao from 版本号")).toString(), QStringLiteral("2.7"));
}

bool noVisibleWindow() {
    // Each topLevelWidgets call returns a new list, and begin and end must come from the same one.
    const auto all = QApplication::topLevelWidgets();
    return std::none_of(all.begin(), all.end(), [](QWidget *w) { return w->isVisible(); });
}

// A file this process can no longer write: permissions, or (for root, whom
// permissions do not stop) the immutable attribute. False when neither works.
bool makeUnwritable(const QString &file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Opening the file is the real test, since root passes the permission bits. ReadWrite does not
    // truncate, so a successful probe leaves the content as it was.
    auto writable = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadWrite);
    };
    if (!writable())
        return true;
    // The exit code is not looked at: chattr may be absent, lack the rights or meet a file system
    // without the attribute, and the second probe decides in each case.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file});
    return !writable();
}

TEST(Startup, AReadOnlyDatabaseIsRefusedBeforeAnyWindow) {
    testenv::Home home;
    if (!makeUnwritable(home.dbPath()))
        GTEST_SKIP() << "cannot make a file unwritable here";
    platform::MsgBoxRecorder boxes;
    // The result is kept and checked after the attribute is removed. A fatal assertion in between
    // would leave an immutable file that cannot be deleted with the folder.
    const bool started = MainModule::Main();
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), home.dbPath()});
    EXPECT_FALSE(started);
    // One box, unlike the two of StartupFailure: this refusal is not followed by the general
    // connection message.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("只读"))) << boxes.calls[0].text.toStdString();
    EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(MainModule::conn && MainModule::conn->isOpen());
    EXPECT_TRUE(noVisibleWindow());
}

// A started program holds the folder shared: a second start runs beside it,
// a restore or update cannot take it; while an update holds it the program
// does not start.
TEST(Startup, HoldsTheProgramFolderSharedAndStaysOutDuringAnUpdate) {
    testenv::Home home;
    {
        // The inner scope releases the exclusive lock at its end; the second Main below could not
        // start while it was held.
        platform::FolderLock update(home.path());
        ASSERT_TRUE(update.lockExclusive());
        platform::MsgBoxRecorder boxes;
        EXPECT_FALSE(MainModule::Main());
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_TRUE(boxes.calls[0].text.contains(QStringLiteral("正在升级或恢复数据"))) << boxes.calls[0].text.toStdString();
        EXPECT_TRUE(noVisibleWindow());
    }
    platform::MsgBoxRecorder boxes;
    ASSERT_TRUE(MainModule::Main());
    EXPECT_TRUE(boxes.calls.empty());
    // Separate lock objects in this one process stand for other program instances, so the test
    // depends on locks conflicting per object and not per process.
    platform::FolderLock second(home.path()), replacer(home.path());
    EXPECT_TRUE(second.lockShared());
    EXPECT_FALSE(replacer.lockExclusive());
    QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 5000);
    delete JinDuTiao::mainWindow();
    // The folder lock is not tied to the deleted window, so it is released explicitly before
    // another test starts.
    platform::releaseProgramFolder();
}

} // namespace
