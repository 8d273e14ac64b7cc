// The shipped-files step: data/files/ reaches the program folder, newer
// shipped files replace untouched copies, and a user's own changes stay.
#include "core/shipped.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral("导入表格示例(自发货).xls");

// One pair of temporary folders, deleted with the object. A shipped path has files/ in front and
// its target has not: files/sub/b.txt in data arrives as sub/b.txt in program.
struct Folders {
    QTemporaryDir data, program;
    QString shipped(const QString &rel) const { return QDir(data.path()).filePath(QStringLiteral("files/") + rel); }
    QString target(const QString &rel) const { return QDir(program.path()).filePath(rel); }
    // A second call with the same name replaces the shipped bytes, which plays the part of a newer
    // release.
    void ship(const QString &rel, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(shipped(rel)).absolutePath());
        testenv::writeFile(shipped(rel), bytes);
    }
    bool install(QString *error = nullptr) const { return core::shipped::install(program.path(), data.path(), error); }
};

TEST(ShippedFiles, CopiedKeepingFoldersThenUpdatedOnlyWhereTheUserChangedNothing) {
    Folders f;
    f.ship(QStringLiteral("a.xls"), "one");
    f.ship(QStringLiteral("sub/b.txt"), "two");
    f.ship(QStringLiteral("c.txt"), "three");
    ASSERT_TRUE(f.install());
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("a.xls"))), "one");
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("sub/b.txt"))), "two");

    // Before the second install a.xls is untouched, sub/b.txt is edited and c.txt is gone. The
    // first two both differ from their newly shipped bytes, so that comparison alone cannot tell
    // which one may be replaced; what the earlier install delivered matters too.
    testenv::writeFile(f.target(QStringLiteral("sub/b.txt")), "user's");
    QFile::remove(f.target(QStringLiteral("c.txt")));
    f.ship(QStringLiteral("a.xls"), "one, newer");
    f.ship(QStringLiteral("sub/b.txt"), "two, newer");
    ASSERT_TRUE(f.install());
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("a.xls"))), "one, newer");  // untouched copy
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("sub/b.txt"))), "user's"); // changed by the user
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("c.txt"))), "three");      // deleted: back again

    // A file the program folder held before any step ran is the user's too.
    Folders g;
    // The target is written without an earlier install, so its difference from the shipped bytes
    // must count as the user's own content.
    g.ship(QStringLiteral("a.xls"), "shipped");
    testenv::writeFile(g.target(QStringLiteral("a.xls")), "own");
    ASSERT_TRUE(g.install());
    EXPECT_EQ(testenv::fileBytes(g.target(QStringLiteral("a.xls"))), "own");
}

TEST(ShippedFiles, AFileThatCannotBeWrittenIsReportedAndTheOthersStillArrive) {
    Folders f;
    f.ship(QStringLiteral("a.txt"), "a");
    f.ship(QStringLiteral("z.txt"), "z");
    // A file cannot be written over a folder of the same name, which forces a failure without
    // relying on access rights. The z.txt check then shows that the run did not end there.
    QDir().mkpath(f.target(QStringLiteral("a.txt"))); // a folder where the file must go
    QString error;
    EXPECT_FALSE(f.install(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("a.txt"))) << error.toStdString();
    EXPECT_EQ(testenv::fileBytes(f.target(QStringLiteral("z.txt"))), "z");
}

TEST(ShippedFiles, TheBuildsProgramFolderAndEveryTestHomeHoldTheSampleWorkbook) {
    const QByteArray shipped = testenv::fileBytes(QDir(core::dbsetup::dataDir()).filePath(QStringLiteral("files/") + kSample));
    // Two empty results would also compare equal, so the sample must have content before the
    // comparisons below mean anything.
    ASSERT_FALSE(shipped.isEmpty());
    // The test needs MOLU_PROGRAM_DIR in its environment to find the built program folder.
    const QString programDir = QString::fromLocal8Bit(qgetenv("MOLU_PROGRAM_DIR"));
    EXPECT_EQ(testenv::fileBytes(QDir(programDir).filePath(kSample)), shipped);
    testenv::Home home(false);
    EXPECT_EQ(testenv::fileBytes(home.path(kSample)), shipped);
}

} // namespace
