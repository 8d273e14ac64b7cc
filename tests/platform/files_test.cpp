/*
 * Exercises path joining and folder locking against real temporary directories, links and
 * processes. Path cases compare the name check with the joined path, where an empty result stands
 * for a refusal. Lock cases point several holders at one folder, so the order of lock and unlock
 * calls is the test: each step relies on the holds left by the steps before it. The last case
 * reaches its folder through an environment variable, which has to be set before the program's own
 * hold is taken.
 */
#include "platform/folderlock.h"
#include "platform/safepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ComponentCase {
    const char *label;
    QString name;
    bool safe;
};

class SafeComponent : public ::testing::TestWithParam<ComponentCase> {};

// Both functions must agree: a name the check refuses gives a null path, and an accepted one gives
// the plain join.
TEST_P(SafeComponent, RefusesWhatCouldLeaveOrBreakThePath) {
    const ComponentCase &c = GetParam();
    QTemporaryDir dir;
    EXPECT_EQ(platform::isSafePathComponent(c.name), c.safe);
    const QString path = platform::pathInside(dir.path(), c.name);
    if (c.safe)
        EXPECT_EQ(path, QDir(dir.path()).filePath(c.name));
    else
        EXPECT_EQ(path, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeComponent,
    ::testing::Values(ComponentCase{"plain", QStringLiteral("顺丰速运"), true},
                      ComponentCase{"dots_inside", QStringLiteral("a..b.jpg"), true},
                      ComponentCase{"blank_and_quote", QStringLiteral("O'Brien 模板"), true},
                      ComponentCase{"empty", QString(), false}, ComponentCase{"dot", QStringLiteral("."), false},
                      ComponentCase{"dotdot", QStringLiteral(".."), false},
                      ComponentCase{"slash", QStringLiteral("../etc/passwd"), false},
                      ComponentCase{"backslash", QStringLiteral("..\\db.mdb"), false},
                      ComponentCase{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
                      ComponentCase{"line_feed", QStringLiteral("a\nb"), false},
                      ComponentCase{"c1_control", QStringLiteral("a") + QChar(0x85), false},
                      // a file name holds at most 255 bytes (here 85 characters of 3)
                      ComponentCase{"bytes_255", QString(85, QChar(0x987A)), true},
                      ComponentCase{"bytes_256", QStringLiteral("a") + QString(85, QChar(0x987A)), false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PathInside, ALinkLeadingOutOfTheFolderIsRefused) {
    QTemporaryDir dir, outside;
    ASSERT_TRUE(QFile::link(outside.path(), QDir(dir.path()).filePath(QStringLiteral("out"))));
    QFile target(QDir(outside.path()).filePath(QStringLiteral("x.png")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The first link names a folder, this one a file that exists, so the refusal cannot be put
    // down to a missing target.
    ASSERT_TRUE(QFile::link(target.fileName(), QDir(dir.path()).filePath(QStringLiteral("x.png"))));
    EXPECT_EQ(platform::pathInside(dir.path(), QStringLiteral("out")), QString());
    EXPECT_EQ(platform::pathInside(dir.path(), QStringLiteral("x.png")), QString());
}

using Mode = platform::FolderLock::Mode;

TEST(FolderLock, SharedHoldersExcludeTheExclusiveAndBack) {
    QTemporaryDir dir;
    platform::FolderLock first(dir.path()), second(dir.path()), replacer(dir.path());
    ASSERT_TRUE(first.lockShared());
    ASSERT_TRUE(second.lockShared());
    // Two shared holds are open here, so an exclusive request from a third holder must fail.
    EXPECT_FALSE(replacer.lockExclusive(100));
    // A refused conversion keeps the shared hold.
    EXPECT_FALSE(first.lockExclusive());
    EXPECT_EQ(first.mode(), Mode::Shared);
    EXPECT_FALSE(replacer.lockExclusive());
    second.unlock();
    // With second gone, first is the sole holder and can convert its own shared hold.
    EXPECT_TRUE(first.lockExclusive());
    EXPECT_FALSE(second.lockShared());
    first.unlock();
    EXPECT_TRUE(replacer.lockExclusive());
}

// Another process holds the folder and is killed: the kernel drops its lock.
TEST(FolderLock, AKilledHolderReleasesTheFolder) {
    QTemporaryDir dir;
    // Encoded before the fork because building the name allocates memory, which the child must not
    // do.
    const QByteArray file = QFile::encodeName(QDir(dir.path()).filePath(platform::kFolderLockFile));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0644);
        // The child opens the file itself, so the lock belongs to its own open file description
        // and ends with it. Leaving through _exit keeps the child from running the destructor that
        // deletes the folder.
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child reports its lock, otherwise the refusal below would depend on timing.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    platform::FolderLock mine(dir.path());
    EXPECT_FALSE(mine.lockExclusive(100));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so its descriptor is closed and the lock is gone.
    EXPECT_TRUE(mine.lockExclusive(2000));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(FolderLock, ThisProgramsHoldTurnsExclusiveAndBackToShared) {
    QTemporaryDir dir;
    qputenv("MOLU_HOME", dir.path().toLocal8Bit());
    ASSERT_TRUE(platform::holdProgramFolder());
    platform::FolderLock other(dir.path());
    {
        platform::ExclusiveProgramFolder ex;
        EXPECT_TRUE(ex.acquired());
        EXPECT_FALSE(other.lockShared());
    }
    // Succeeds only because leaving the scope turned the program's hold back from exclusive to
    // shared.
    EXPECT_TRUE(other.lockShared());
    {
        // The shared hold of other is still open, so the conversion fails.
        platform::ExclusiveProgramFolder ex(50);
        EXPECT_FALSE(ex.acquired());
    }
    other.unlock();
    platform::releaseProgramFolder();
    // Works without a program hold too, after releaseProgramFolder.
    platform::ExclusiveProgramFolder alone;
    EXPECT_TRUE(alone.acquired());
    qunsetenv("MOLU_HOME");
}

} // namespace
