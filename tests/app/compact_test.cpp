/*
 * Checks that compacting the database gives a smaller file with the same rows and the same
 * password, and that a run which fails leaves the file byte for byte as it was. The fixture fills
 * a table and deletes most of it again, then keeps its remaining rows as text for comparison. The
 * work passes through Temporal.mdb next to the database, and a stage hook lets a test break it off
 * at a named point. Most tests click the window's button, which reports in boxes and by its return
 * value; others call CompactDB directly and close the shared connection themselves first.
 */
#include "app/yasuodb.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/folderlock.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

using platform::MsgIcon;

namespace {

// Sizes below 1024 are whole bytes; above that the unit changes at each power of 1024 and two
// decimals are shown, so 1536 / 1024 gives 1.50 Kb. The unit is chosen before rounding: 1048575 is
// still below a megabyte and reads 1024.00 Kb.
TEST(FileSizeText, BytesKbMbGb) {
    struct Case {
        qint64 n;
        const char *text;
    };
    const Case cases[] = {
        {0, "0 bytes"},          {1023, "1023 bytes"},        {1024, "1.00 Kb"},
        {1536, "1.50 Kb"},       {1048575, "1024.00 Kb"},     {1048576, "1.00 Mb"},
        {5242880, "5.00 Mb"},    {13107200, "12.50 Mb"},      {10276045, "9.80 Mb"},
        {1073741823, "1024.00 Mb"}, {1073741824, "1.00 Gb"},  {5368709120LL, "5.00 Gb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComprimirAccess2000::sizeText(c.n), QString::fromUtf8(c.text)) << c.n;

    testenv::Home home(false);
    const QString f = home.path(QStringLiteral("f.bin"));
    testenv::writeFile(f, QByteArray(1536, 'a'));
    EXPECT_EQ(ComprimirAccess2000::FileSizeText(f), QStringLiteral("1.50 Kb"));
    // A path with no file, and below it a folder, count as 0 bytes instead of failing.
    EXPECT_EQ(ComprimirAccess2000::FileSizeText(home.path(QStringLiteral("none"))), QStringLiteral("0 bytes"));
    EXPECT_EQ(ComprimirAccess2000::FileSizeText(home.path()), QStringLiteral("0 bytes"));
}

class CompactTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Many rows, most of them deleted again: free pages to give back.
        auto &db = MainModule::db();
        // A single transaction keeps 1500 inserts from being 1500 commits.
        platform::Transaction t(db);
        db.exec(QStringLiteral("delete from KD_快递单模板")); // without the shipped sample template
        // The long text makes the rows fill many pages. After the delete only 20 of the 1500 are
        // left, while SQLite by default keeps the freed pages in the file, so there is something
        // to win.
        const QString filler(400, QChar(0x5feb)); // 快
        for (int i = 1; i <= 1500; ++i)
            db.exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称, 备用字段1) values (?, ?, ?)"),
                    {i, QStringLiteral("模板%1").arg(i), filler});
        db.exec(QStringLiteral("delete from KD_快递单模板 where 序号 > 20"));
        t.commit();
        rowsBefore = rows();
    }
    // Clears the hook here and not in the tests, because this also runs after a failed ASSERT. A
    // hook left behind would break the next test's run.
    void TearDown() override {
        ComprimirAccess2000::setStageHook({});
        HomeTest::TearDown();
    }
    // The long text is represented by its length, so a row reads 1|模板1|400 and a failed comparison
    // stays legible.
    QStringList rows() {
        QStringList out;
        const auto rs = MainModule::db().query(QStringLiteral("select 序号, 模板名称, 备用字段1 from KD_快递单模板 order by 序号"));
        for (int i = 0; i < rs.size(); ++i)
            out << rs.text(i, QStringLiteral("序号")) + QLatin1Char('|') + rs.text(i, QStringLiteral("模板名称")) +
                       QLatin1Char('|') + QString::number(rs.text(i, QStringLiteral("备用字段1")).size());
        return out;
    }
    QString temporal() const { return home->path(QStringLiteral("Temporal.mdb")); }
    QStringList rowsBefore;

public:
    // Public because the case functions below are not members of the fixture. The lock has to be
    // kept here: held in a local variable of such a function, it would be gone before the button
    // is clicked.
    std::unique_ptr<platform::FolderLock> otherProgram; // a second program running on the folder
};

TEST_F(CompactTest, YieldsASmallerReadableFileWithTheSameRows) {
    const qint64 before = QFileInfo(home->dbPath()).size();
    YaSuoDB w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("优化数据库"));
    EXPECT_EQ(w.SSPanel_0->text(), ComprimirAccess2000::sizeText(before));
    EXPECT_TRUE(w.SSPanel_2->isHidden());
    // A leftover of an interrupted run goes first.
    testenv::writeFile(temporal(), "left over");

    ASSERT_TRUE(w.PushButton_0_Click()) << boxes->texts().join('|').toStdString();
    const qint64 after = QFileInfo(home->dbPath()).size();
    // A loose bound: nearly all the filler is gone, but the other tables still need their pages.
    EXPECT_LT(after, before / 4);
    EXPECT_FALSE(QFileInfo::exists(temporal()));
    EXPECT_TRUE(w.SSPanel_2->isHidden());
    EXPECT_EQ(w.SSPanel_1->text(), ComprimirAccess2000::sizeText(after));
    ASSERT_EQ(boxes->calls.size(), 1u) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("数据库优化完毕！\n\n优化前为：") + ComprimirAccess2000::sizeText(before) +
                                        QStringLiteral("  \n优化后为：") + ComprimirAccess2000::sizeText(after) +
                                        QStringLiteral("  "));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("操作成功"));
    // The shared connection is open again on the compact file, same key.
    EXPECT_EQ(rows(), rowsBefore);
    // A value from another table, so the compact file was not filled with the template rows alone.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select BanBenHao from 版本号")).toString(), QStringLiteral("2.7"));
    auto copy = testenv::openDb(home->dbPath());
    EXPECT_EQ(copy->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // Opening with a different password must fail, which shows that the compact file is still
    // encrypted.
    platform::Database wrong;
    EXPECT_THROW(wrong.open(home->dbPath(), QStringLiteral("other")), platform::DbError);
}

TEST_F(CompactTest, CompactDbReportsItsSizesWhenAsked) {
    // No window is involved to let go of the database, so the shared connection is closed by hand
    // before the file is replaced.
    MainModule::conn->close();
    const QString before = ComprimirAccess2000::FileSizeText(home->dbPath());
    EXPECT_TRUE(ComprimirAccess2000::CompactDB(home->dbPath(), true, core::settings::databasePassword()));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("Original Size:   ") + before + QStringLiteral("\nFinal Size:       ") +
                                        ComprimirAccess2000::FileSizeText(home->dbPath()));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("Optimization OK"));
}

// One way to make compacting fail. arrange receives the fixture as well as the home folder, so
// that it can leave something there that has to last until the click.
struct Obstacle {
    const char *name;
    std::function<void(CompactTest &, const testenv::Home &)> arrange;
    bool describes; // the engine's description box comes first
};
void PrintTo(const Obstacle &c, std::ostream *os) { *os << c.name; }

class CompactFailure : public CompactTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(CompactFailure, LeavesTheOriginalIntactAndSaysSo) {
    GetParam().arrange(*this, *home);
    // Read after the obstacle is in place, so that only changes made by the compacting itself
    // would show.
    const QByteArray original = testenv::fileBytes(home->dbPath());
    YaSuoDB w;
    EXPECT_FALSE(w.PushButton_0_Click());
    EXPECT_EQ(testenv::fileBytes(home->dbPath()), original);
    const QStringList shown = boxes->texts();
    ASSERT_EQ(shown.size(), GetParam().describes ? 2 : 1) << shown.join('|').toStdString();
    EXPECT_EQ(shown.last(), QStringLiteral("数据库优化未完成，数据库文件未作改动！"));
    EXPECT_EQ(boxes->calls.back().icon, MsgIcon::Critical);
    if (GetParam().describes) {
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    }
    EXPECT_FALSE(shown.join('|').contains(QStringLiteral("优化完毕")));
    EXPECT_TRUE(w.SSPanel_1->text().isEmpty());
    // Reconnected to the untouched database.
    EXPECT_EQ(rows(), rowsBefore);
    // Asks for a file and not for mere existence: in the first case a folder of that name was put
    // there on purpose and may remain.
    EXPECT_FALSE(QFileInfo(temporal()).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactFailure,
    ::testing::Values(
        Obstacle{"directory_at_temporal",
                 [](CompactTest &, const testenv::Home &h) {
                     // A folder with something in it cannot be deleted the way a leftover file
                     // can, so the name stays occupied.
                     QDir().mkpath(h.path(QStringLiteral("Temporal.mdb/inside")));
                 },
                 true},
        Obstacle{"fails_after_export",
                 [](CompactTest &, const testenv::Home &) {
                     // The hook hears of several stages and must compare the name. Throwing at
                     // "exported" plays a full disk after the rows are written.
                     ComprimirAccess2000::setStageHook([](const QString &s) {
                         if (s == QLatin1String("exported"))
                             throw platform::DbError(QStringLiteral("磁盘已满"));
                     });
                 },
                 true},
        Obstacle{"fails_before_rename",
                 [](CompactTest &, const testenv::Home &) {
                     // A later point than the case before: the new file has passed its check by
                     // now, and must still be thrown away with the database untouched.
                     ComprimirAccess2000::setStageHook([](const QString &s) {
                         if (s == QLatin1String("checked"))
                             throw platform::DbError(QStringLiteral("磁盘已满"));
                     });
                 },
                 true},
        // The refusal comes first and says why.
        Obstacle{"another_program_runs",
                 [](CompactTest &t, const testenv::Home &h) {
                     t.otherProgram = std::make_unique<platform::FolderLock>(h.path());
                     // A failed ASSERT only leaves this function, not the test; the checks that
                     // expect a refusal would then fail in turn.
                     ASSERT_TRUE(t.otherProgram->lockShared());
                 },
                 true}),
    [](const auto &info) { return std::string(info.param.name); });

// The window that was refused is clicked again after the other lock is gone, so a refusal must
// leave it and the connection usable.
TEST_F(CompactTest, RefusedWhileAnotherProgramRunsAndDoneOnceItEnds) {
    platform::FolderLock other(home->path());
    ASSERT_TRUE(other.lockShared());
    YaSuoDB w;
    EXPECT_FALSE(w.PushButton_0_Click());
    ASSERT_FALSE(boxes->calls.empty());
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("不能优化数据库"))) << boxes->calls[0].text.toStdString();
    other.unlock();
    boxes->calls.clear();
    EXPECT_TRUE(w.PushButton_0_Click()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(rows(), rowsBefore);
}

// Even with its report switched on, CompactDB shows no box for a wrong password; the false result
// is all the caller gets. No Temporal.mdb may remain either.
TEST_F(CompactTest, WrongPasswordIsSilentInTheEngine) {
    MainModule::conn->close();
    const QByteArray original = testenv::fileBytes(home->dbPath());
    EXPECT_FALSE(ComprimirAccess2000::CompactDB(home->dbPath(), true, QStringLiteral("not-the-password")));
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(testenv::fileBytes(home->dbPath()), original);
    EXPECT_FALSE(QFileInfo::exists(temporal()));
}

} // namespace
