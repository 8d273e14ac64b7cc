/*
 * Drives the backup, restore and exit windows, and the file copy beneath them, against a real
 * database in a home folder, and compares the resulting files byte for byte. Message boxes go to
 * the recorder boxes: a test sets its answer before a click and reads its calls afterwards. Rows
 * of KD_快递单模板 act as markers, so one row added before a backup and another after it tell which
 * state the program is reading. Two parameterized suites send differing files through the same
 * restore helper, one for files that are refused and one for an older backup that is brought up to
 * the schema. Hooks and answerers set here stay in force until replaced, so the tests that set
 * them also reset them.
 */
#include "app/beifen.h"
#include "app/copyfile.h"
#include "app/mainform.h"
#include "app/registry.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "platform/folderlock.h"
#include "platform/grid/grid.h"
#include "tests/app/apptest.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididanlist.h"
#include "waybill/waybillrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using platform::MsgIcon;
using platform::MsgResult;

namespace {

// The name depends only on the moment passed in, so fixed dates suffice. Each part is zero-padded:
// 14:07:09 becomes 14点07分09秒, and midnight keeps its two-digit zeros. The units stand where a
// clock time would have colons, which Windows does not allow in file names.
TEST(BackupFileName, StampsDateAndTimeWithChineseUnits) {
    struct Case {
        QDateTime when;
        const char *name;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "数据备份_2024-03-05_14点07分09秒.dat"},
        {QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0)), "数据备份_2023-12-31_00点00分00秒.dat"},
        {QDateTime(QDate(2025, 1, 1), QTime(23, 59, 59)), "数据备份_2025-01-01_23点59分59秒.dat"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::backupFileName(c.when), QString::fromUtf8(c.name));
}

// The windows are driven by calling their click handlers, without being shown. backup() and
// restore() each build a fresh window, so no path carries over from an earlier call.
class BackupTest : public HomeTest {
protected:
    // With the table emptied, markers() returns just what the test itself added, and whole lists
    // can be compared. The base set-up comes first because the delete already uses the shared
    // connection.
    void SetUp() override {
        HomeTest::SetUp();
        // The template rows serve as markers here; start without the shipped sample.
        MainModule::db().exec(QStringLiteral("delete from KD_快递单模板"));
    }
    QString dbPath() const { return home->dbPath(); }
    // Numbers the row one above the highest 序号. In an empty table the maximum is null, ifnull
    // makes it 0, and the first row gets 1, the next 2. markers() sorts by that number and so
    // returns the names in the order they were added.
    void addMarker(const QString &name) {
        MainModule::db().exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称) values (?, ?)"),
                              {MainModule::db().scalar(QStringLiteral("select ifnull(max(序号),0)+1 from KD_快递单模板")), name});
    }
    // Reads through the program's shared connection, not through a second one. After a restore the
    // result therefore also proves that this connection is open and sees the restored rows.
    QStringList markers() {
        QStringList out;
        const auto rs = MainModule::db().query(QStringLiteral("select 模板名称 from KD_快递单模板 order by 序号"));
        for (int i = 0; i < rs.size(); ++i)
            out << rs.text(i, QStringLiteral("模板名称"));
        return out;
    }
    // Takes a backup through the window, answering every question with Yes.
    QString backup() {
        // Uses the path the window proposes by itself. It is returned whatever became of the copy,
        // so a caller has to check the file or the boxes.
        BeiFen w;
        boxes->answer = MsgResult::Yes;
        w.PushButton_0_Click();
        return w.txtFilePath->text();
    }
    // Restores file through the window; returns the boxes it showed.
    QStringList restore(const QString &file, MsgResult answer = MsgResult::Yes) {
        // Dropping earlier boxes makes index 0, here and in the caller's boxes->calls, the first
        // box of this restore, even when a backup has just shown its own.
        boxes->calls.clear();
        boxes->answer = answer;
        HuiFuDB w;
        // The blanks around the path make each restore through this helper also check that the
        // window trims it.
        w.txtFilePath->setText(QStringLiteral("  ") + file + QStringLiteral(" "));
        w.PushButton_0_Click();
        return boxes->texts();
    }
};

// Constructing the window proposes a dated path but writes nothing. The folder db_back comes into
// being only with the click, so its absence is asserted in between.
TEST_F(BackupTest, BackupCopiesTheDatabaseIntoANewDbBackFolder) {
    BeiFen w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据备份"));
    const QString proposed = w.txtFilePath->text();
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), home->path(QStringLiteral("db_back")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^数据备份_\\d{4}-\\d\\d-\\d\\d_\\d\\d点\\d\\d分\\d\\d秒\\.dat$"))
                    .match(QFileInfo(proposed).fileName())
                    .hasMatch())
        << proposed.toStdString();
    ASSERT_FALSE(QDir(home->path(QStringLiteral("db_back"))).exists());

    w.PushButton_0_Click();
    // A single box: the target is new, so no question about replacing it comes first.
    ASSERT_EQ(boxes->calls.size(), 1u) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("数据备份成功！\n请妥善保管！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("操作成功"));
    // Equal bytes can be expected because nothing writes to the database between the copy and this
    // comparison.
    EXPECT_EQ(testenv::fileBytes(proposed), testenv::fileBytes(dbPath()));
    // The connection stayed open through the copy.
    EXPECT_NO_THROW(MainModule::db().scalar(QStringLiteral("select count(*) from 版本号")));
}

// A path of blanks counts as empty, and no backup folder is made for it. The restore window,
// unlike the backup window, starts without a path, so its button can be clicked as it stands.
TEST_F(BackupTest, EmptyPathIsRefused) {
    BeiFen w;
    w.txtFilePath->setText(QStringLiteral("   "));
    w.PushButton_0_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("备份路径，不能为空！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("系统信息"));
    EXPECT_FALSE(QDir(home->path(QStringLiteral("db_back"))).exists());

    HuiFuDB r;
    EXPECT_EQ(r.windowTitle(), QStringLiteral("恢复数据"));
    EXPECT_TRUE(r.txtFilePath->text().isEmpty());
    r.PushButton_0_Click();
    // The recorder still holds the box of the backup window, hence the last text and not the
    // first.
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("恢复文件，不能为空！"));
    EXPECT_EQ(boxes->calls.back().title, QStringLiteral("系统信息"));
}

// An existing target is replaced only after a question. Answering No gives three boxes in a fixed
// order: the question, the copy's own "Operation Failed", and the window's message, which ends at
// its comma because no error description follows.
TEST_F(BackupTest, AnsweringNoToReplacingABackupCopiesNothing) {
    const QString target = home->path(QStringLiteral("db_back/same.dat"));
    QDir().mkpath(home->path(QStringLiteral("db_back")));
    testenv::writeFile(target, "older backup");
    BeiFen w;
    w.txtFilePath->setText(target);
    boxes->answer = MsgResult::No;
    EXPECT_FALSE(w.copy_db());
    ASSERT_EQ(boxes->calls.size(), 3u) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(boxes->calls[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("Operation Failed"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[1].title, platform::kProgramTitle);
    EXPECT_EQ(boxes->calls[2].text, QStringLiteral("备份数据库失败！,"));
    EXPECT_EQ(boxes->calls[2].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[2].title, QStringLiteral("提示"));
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("older backup"));
    // The listing shows that the refused copy left no partial or temporary file next to the older
    // backup.
    EXPECT_EQ(QDir(home->path(QStringLiteral("db_back"))).entryList(QDir::Files), QStringList{"same.dat"});

    boxes->calls.clear();
    // The same window is used again with the same path, so the refusal must not have left it in a
    // state that blocks a later Yes.
    boxes->answer = MsgResult::Yes;
    EXPECT_TRUE(w.copy_db());
    EXPECT_EQ(testenv::fileBytes(target), testenv::fileBytes(dbPath()));
}

// With a transaction open on the shared connection the file cannot be relied on to be a finished
// database, so copy_db fails and leaves no file at the proposed path. The rollback stands before
// the ASSERT because a failed ASSERT returns at once and would leave the transaction open.
TEST_F(BackupTest, NoByteCopyWhileAWriteIsOpen) {
    BeiFen w;
    MainModule::db().begin();
    EXPECT_FALSE(w.copy_db());
    MainModule::db().rollback();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("备份数据库失败！,")));
    EXPECT_FALSE(QFileInfo::exists(w.txtFilePath->text()));
}

// A second program writing while the bytes are copied waits for the copy: the
// backup is a whole database without its row, and the write goes in after.
TEST_F(BackupTest, AnotherProgramsWriteWaitsForTheWholeCopy) {
    // A second connection to the same file plays the other program, which is enough to meet the
    // database's locks.
    auto other = testenv::openDb(dbPath());
    // Without a timeout of 0 the insert could wait inside the hook for a lock that the copy holds,
    // while the copy waits for the hook to return. With 0 it fails at once with a "locked" error.
    other->exec(QStringLiteral("PRAGMA busy_timeout=0"));
    QStringList duringCopy;
    // Called while the bytes are being copied, so the insert is tried at the moment it could do
    // harm. The error is caught here and kept as text, otherwise it would unwind through the copy
    // and break it off.
    app::setCopyChunkHook([&](qint64) {
        try {
            other->exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称) values (99, '复制中')"));
            duringCopy << QStringLiteral("written");
        } catch (const platform::DbError &e) {
            duringCopy << e.description();
        }
    });
    const QString file = backup();
    // Cleared before the first ASSERT: the hook refers to local variables, and an early return
    // would leave it pointing at variables that are gone.
    app::setCopyChunkHook({});
    // One entry proves that the hook ran. Had it never been called, the backup would pass the
    // later checks without a competing write ever being tried.
    ASSERT_EQ(duringCopy.size(), 1);
    EXPECT_TRUE(duringCopy[0].contains(QStringLiteral("locked"))) << duringCopy[0].toStdString();
    // The same row number goes in now, still without waiting, so the lock was released together
    // with the copy.
    EXPECT_NO_THROW(other->exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称) values (99, '复制后')")));
    auto copy = testenv::openDb(file);
    EXPECT_EQ(copy->scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // Number 99 is missing from the backup, although by now the live database has it: the backup
    // shows the state before the other program's write.
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from KD_快递单模板 where 序号=99")).toInt(), 0);
    // The copy must not leave a transaction behind on the shared connection, where later writes
    // would join it unnoticed.
    EXPECT_FALSE(MainModule::db().inTransaction());
}

// The refusal is the only box, so it comes before the question about replacing the database. After
// the unlock the same file restores, which shows that the lock was the sole obstacle.
TEST_F(BackupTest, RestoreIsRefusedWhileAnotherProgramRuns) {
    addMarker(QStringLiteral("备份前"));
    const QString file = backup();
    addMarker(QStringLiteral("备份后"));
    // Taken after the second marker, so that any change to the file from here on is the restore's
    // doing.
    const QByteArray before = testenv::fileBytes(dbPath());
    // A shared lock on the folder is what a running program looks like to the restore. A lock
    // object of its own is enough to play that part without starting a process.
    platform::FolderLock other(home->path());
    ASSERT_TRUE(other.lockShared());
    const QStringList shown = restore(file);
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("不能恢复数据"))) << shown[0].toStdString();
    EXPECT_EQ(testenv::fileBytes(dbPath()), before);
    EXPECT_EQ(markers(), (QStringList{"备份前", "备份后"}));
    other.unlock();
    EXPECT_EQ(restore(file).last(), QStringLiteral("恢复数据成功！"));
    EXPECT_EQ(markers(), QStringList{"备份前"});
}

// The exit window, reached through the registry and used through its buttons.
TEST_F(BackupTest, ExitWindowBacksUpBeforeEndingEndsDirectlyOrStays) {
    // The windows are created by name below, so they have to be registered first.
    app::registerWindows();
    int ended = 0;
    // Counts instead of ending: the real action would quit the application that runs the tests.
    MainForm::setEndProgram([&] { ++ended; });
    std::vector<platform::FileDialogCall> dialogs;
    // The answerer refers to this variable, so assigning it later changes what the next dialog
    // returns. While it is empty, the dialog counts as cancelled.
    QString answer;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        dialogs.push_back(c);
        return answer;
    });
    // create() hands back a plain QWidget. The unique_ptr owns it, and w is only a typed view of
    // the same object for reaching its fields and buttons.
    std::unique_ptr<QWidget> made(core::windows::create(QStringLiteral("TuiChu")));
    auto *w = qobject_cast<TuiChu *>(made.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("退出选项"));
    EXPECT_EQ(w->Label_0->text() + w->Label_1->text() + w->Label_2->text(),
              QStringLiteral("推荐您在退出软件前，备份数据，以免意外掉电等事故后，能完全恢复您的数据。"));
    EXPECT_TRUE(w->txtFilePath->text().isEmpty());

    // The dialog cancelled and no path: nothing copied, the program goes on.
    w->PushButton_0->click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].caption, QStringLiteral("备份数据库..."));
    EXPECT_TRUE(QFileInfo(dialogs[0].dir).fileName().startsWith(QStringLiteral("数据备份_")));
    // A cancelled dialog with no earlier path must stop the exit as well as the copy. Ending here
    // would close the program without the backup the clerk had asked for.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(MainModule::conn->isOpen());

    // A chosen file: copied, said, the connection closed, the program ended.
    addMarker(QStringLiteral("退出前"));
    answer = home->path(QStringLiteral("db_back/退出前.dat"));
    w->PushButton_0->click();
    EXPECT_EQ(w->txtFilePath->text(), answer);
    EXPECT_EQ(boxes->texts(), QStringList{"数据备份成功！\n请妥善保管！"});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(MainModule::conn->isOpen());
    // The marker was added just before the click and the connection is closed by now, so equal
    // bytes mean the copy includes the latest row.
    EXPECT_EQ(testenv::fileBytes(answer), testenv::fileBytes(dbPath()));

    // 直接退出 ends without a copy.
    ASSERT_TRUE(MainModule::conn_access());
    // The connection was opened again just above. Finding it closed below is therefore the work of
    // this click and not a remnant of the previous exit.
    w->PushButton_1->click();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(MainModule::conn->isOpen());

    // 取消退出 only closes the window.
    ASSERT_TRUE(MainModule::conn_access());
    w->show();
    w->PushButton_2->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(MainModule::conn->isOpen());
    EXPECT_EQ(markers(), QStringList{"退出前"});
    // Still the one box from the backup: neither leaving directly nor staying says anything.
    EXPECT_EQ(boxes->calls.size(), 1u);

    // Both replacements refer to local variables of this test, so they are taken back before it
    // returns. Ending the program again means quitting the event loop with code 0.
    platform::setFileDialogAnswerer({});
    MainForm::setEndProgram([] { QCoreApplication::exit(0); });
}

// An empty answer from the dialog is a cancel and leaves the path field alone; a chosen file
// replaces its text. Both windows are checked in that order, cancel first, so that a path set by
// mistake would show.
TEST_F(BackupTest, SaveAsTakesTheChosenNameAndCancelKeepsThePath) {
    BeiFen w;
    const QString before = w.txtFilePath->text();
    std::vector<platform::FileDialogCall> calls;
    QString answer;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        calls.push_back(c);
        return answer;
    });
    w.Command_Click();
    EXPECT_EQ(w.txtFilePath->text(), before);
    answer = home->path(QStringLiteral("elsewhere/mine.dat"));
    w.Command_Click();
    EXPECT_EQ(w.txtFilePath->text(), answer);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].save);
    EXPECT_TRUE(QFileInfo(calls[0].dir).fileName().startsWith(QStringLiteral("数据备份_")));

    HuiFuDB r;
    // The variable still holds the file chosen for the backup window. It is emptied so that the
    // restore window meets a cancel first.
    answer.clear();
    r.Command_Click();
    EXPECT_TRUE(r.txtFilePath->text().isEmpty());
    answer = QStringLiteral("/tmp/some.dat");
    r.Command_Click();
    EXPECT_EQ(r.txtFilePath->text(), answer);
    // The last recorded call belongs to the restore window, which asks for a file to open and not
    // for one to save.
    EXPECT_FALSE(calls.back().save);
    EXPECT_EQ(calls.back().caption, QStringLiteral("数据恢复"));
    EXPECT_TRUE(calls.back().filter.contains(QStringLiteral("*.dat")));
    platform::setFileDialogAnswerer({});
}

// The data is changed in both directions after the backup: one row is added and the saved one is
// deleted. The restore has to remove the first and bring back the second, so neither a merge nor
// an untouched database could pass.
TEST_F(BackupTest, RestoreBringsBackTheBackedUpRowsAtOnce) {
    // Listed before the backup creates its folder, as the base for finding leftovers at the end.
    const QStringList before = QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    addMarker(QStringLiteral("备份前"));
    const QString file = backup();
    addMarker(QStringLiteral("备份后"));
    MainModule::db().exec(QStringLiteral("delete from KD_快递单模板 where 模板名称='备份前'"));
    ASSERT_EQ(markers(), QStringList{"备份后"});

    const QStringList shown = restore(file);
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(boxes->calls[0].buttons, platform::MsgButtons::YesNo); // replacing db.mdb
    EXPECT_EQ(shown[1], QStringLiteral("恢复数据成功！"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("操作成功"));
    // The program works on the restored data without a restart.
    EXPECT_EQ(markers(), QStringList{"备份前"});
    // Compared after markers() has read through the new connection, so this also shows that
    // reconnecting does not alter the restored file.
    EXPECT_EQ(testenv::fileBytes(dbPath()), testenv::fileBytes(file));
    // Nothing but the backup folder is added to what the folder held.
    QStringList expected = before + QStringList{"db_back"};
    // The folder name was appended at the end, while the listing it is compared with comes sorted
    // by name.
    expected.sort();
    EXPECT_EQ(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), expected);
}

// Box 0 is the question, followed by the same pair as for a refused backup: the copy's message and
// the window's own. Reading the marker afterwards needs a working connection, so it covers the
// reconnecting too.
TEST_F(BackupTest, RestoreAnsweredNoLeavesTheDatabaseAndReconnects) {
    const QString file = backup();
    addMarker(QStringLiteral("现在"));
    const QByteArray before = testenv::fileBytes(dbPath());
    const QStringList shown = restore(file, MsgResult::No);
    ASSERT_EQ(shown.size(), 3) << shown.join('|').toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("Operation Failed"));
    EXPECT_EQ(shown[2], QStringLiteral("恢复数据失败！,"));
    EXPECT_EQ(testenv::fileBytes(dbPath()), before);
    EXPECT_EQ(markers(), QStringList{"现在"});
}

// A file that restore must turn away. The path comes from a function because the cases are set up
// before a test's home folder exists; make is called inside the test and creates the file there.
struct BadFile {
    // Also becomes the end of the test's name, so only letters, digits and underscores fit.
    const char *name;
    std::function<QString(const testenv::Home &)> make; // returns the path to restore
    const char *reason;                                  // part of the failure box
    const char *logged = nullptr;                        // what the error log then holds
};
// GoogleTest finds this overload by the type's namespace and prints the short name in its
// messages. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadFile &c, std::ostream *os) { *os << c.name; }

class RestoreRefusal : public BackupTest, public ::testing::WithParamInterface<BadFile> {};

// The helper would answer Yes to replacing the database, yet the failure is the only box: the file
// is examined before that question is asked.
TEST_P(RestoreRefusal, LeavesTheDatabaseAsItWasAndSaysWhy) {
    addMarker(QStringLiteral("当前"));
    const QByteArray before = testenv::fileBytes(dbPath());
    const QString file = GetParam().make(*home);
    const QStringList shown = restore(file);
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("恢复数据失败！,"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromUtf8(GetParam().reason))) << shown[0].toStdString();
    // The box speaks Chinese only: beyond the file's own name no Latin letter,
    // so none of the database library's English.
    QString words = shown[0];
    // The box may quote the path, which has Latin letters of its own, for example in ".dat". Only
    // what remains is tested for foreign words.
    words.remove(file);
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown[0].toStdString();
    if (GetParam().logged) {
        // The log has one file per day, named like 20240305.log, and holds GBK text, so its bytes
        // are decoded before the search. The database library's English reason, kept out of the
        // box, is expected here.
        const QString log = platform::gbk::decode(testenv::fileBytes(
            home->path(QStringLiteral("Log/%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))));
        EXPECT_TRUE(log.contains(QString::fromUtf8(GetParam().logged))) << log.toStdString();
    }
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(testenv::fileBytes(dbPath()), before);
    // The connection was never let go.
    EXPECT_EQ(markers(), QStringList{"当前"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusal,
    ::testing::Values(
        BadFile{"missing", [](const testenv::Home &h) { return h.path(QStringLiteral("db_back/none.dat")); }, "找不到文件"},
        BadFile{"not_a_database",
                [](const testenv::Home &h) {
                    const QString f = h.path(QStringLiteral("notes.dat"));
                    // Long enough to be read as database content, so the refusal comes from what
                    // the bytes are and not from a short or empty file.
                    testenv::writeFile(f, QByteArray(8192, 'z'));
                    return f;
                },
                "不能用本软件的数据库密码打开", "file is encrypted or is not a database"},
        BadFile{"other_password",
                [](const testenv::Home &h) {
                    const QString f = h.path(QStringLiteral("other.dat"));
                    platform::Database db;
                    // A sound database that even has the table 版本号. Only the password differs, so
                    // nothing else can cause the refusal.
                    db.create(f, QStringLiteral("not-the-password"));
                    db.exec(QStringLiteral("create table 版本号 (BanBenHao TEXT)"));
                    return f;
                },
                "不能用本软件的数据库密码打开"},
        BadFile{"foreign_tables",
                [](const testenv::Home &h) {
                    const QString f = h.path(QStringLiteral("foreign.dat"));
                    platform::Database db;
                    // The opposite case: the password fits and the file opens, but the program's
                    // own tables are not in it.
                    db.create(f, core::settings::databasePassword());
                    db.exec(QStringLiteral("create table other (a TEXT)"));
                    return f;
                },
                "不是本软件的数据文件"},
        BadFile{"folder",
                [](const testenv::Home &h) {
                    // The path exists, so a plain check for existence would let it through. The
                    // restore has to ask whether it is a file.
                    QDir().mkpath(h.path(QStringLiteral("a_folder.dat")));
                    return h.path(QStringLiteral("a_folder.dat"));
                },
                "不是文件"}),
    [](const auto &info) { return std::string(info.param.name); });

// Blanks around the target are cut off and its folder "out" is created on the way. In the second
// call the target already exists, but the absent source is noticed before any question about
// replacing it, so there is one box and the earlier copy keeps its content.
TEST_F(BackupTest, CopyFileCopiesToTheTrimmedTargetAndReportsFailure) {
    const QString source = home->path(QStringLiteral("sample.xls"));
    testenv::writeFile(source, "sample workbook");
    const QString target = home->path(QStringLiteral("out/copy.xls"));
    EXPECT_TRUE(app::copy_file(source, QStringLiteral("  ") + target + QStringLiteral("  ")));
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("sample workbook"));
    EXPECT_TRUE(boxes->calls.empty());

    EXPECT_FALSE(app::copy_file(home->path(QStringLiteral("missing.xls")), target));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("操作失败！,找不到源文件")));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("sample workbook"));
}

} // namespace

// A backup from before the history's keyword index and the address books'
// change log, restored: the program brings it up to its schema at once, so
// searches, print ends and address-book changes work without a line in the
// log, and the rows wait for the index (the next start builds it, with its
// progress: tests/core, HistoryIndexAtStartUp).
TEST_F(BackupTest, ARestoredBackupFromBeforeTheIndexIsBroughtUpToTheSchema) {
    namespace hs = core::historysearch;
    // An old backup is made from a copy of the master database by taking away what came later, so
    // the rest of its tables match what the program expects.
    const QString old = home->path(QStringLiteral("旧备份.dat"));
    ASSERT_TRUE(QFile::copy(testenv::masterDatabase(), old));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    {
        // The inner block ends this connection before restore() reads the file.
        auto d = testenv::openDb(old);
        testenv::dropHistoryIndexAndBookLog(*d);
        // One transaction for all 300 rows; otherwise each insert would be a commit of its own and
        // far slower.
        platform::Transaction t(*d);
        // The number is padded to four digits, so row 7 gets 0571-0007 and the phones run from
        // 0571-0001 to 0571-0300. Without the padding a search by the first digits would not pick
        // out one block of a hundred.
        for (int k = 1; k <= 300; ++k)
            d->exec(QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 模板名称, 收件人姓名, 收件人电话, 开单日期, "
                                   "最后修改日期) values (?, 'x', ?, ?, ?, ?)"),
                    {k, QStringLiteral("收件人%1").arg(k), QStringLiteral("0571-%1").arg(k, 4, 10, QChar('0')), today, today});
        t.commit();
    }
    const QStringList shown = restore(old);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("恢复数据成功！"));

    platform::Database &db = MainModule::db();
    for (const char *table : {"KD_历史检索", "KD_历史检索_进度", "KD_历史检索_待办", "sys_地址簿变更"})
        EXPECT_TRUE(db.hasTable(QString::fromUtf8(table))) << table;
    // Checked before the search and the print end, because the latter works the count down. At
    // this point all 300 rows are still outside the index.
    EXPECT_EQ(hs::behind(db), 300);
    {
        KuaiDiDanList list;
        // The rows carry today's date, so a range starting a week ago includes them and only the
        // phone text narrows the result. The search has to find them although they are not
        // indexed.
        list.DateTimePicker1[0]->setDate(QDate::currentDate().addDays(-7));
        list.Text1->setText(QStringLiteral("0571-01"));
        list.ChaXun();
        EXPECT_EQ(list.Grid1->dataRowCnt(), 100); // 0571-0100 … 0571-0199
    }
    waybill::Waybill w;
    w.templateName = QStringLiteral("x");
    platform::RecordSet printed = waybill::saveWorkRow(db, w, QDateTime::currentDateTime());
    EXPECT_TRUE(waybill::recordPrinted(db, printed, QDateTime::currentDateTime()));
    EXPECT_EQ(hs::behind(db), 0); // more than its share waited: the print end took them in
    // The log's highest number is read first and the check asks for one more, so it does not
    // matter whether the log already has entries. In an empty log the null maximum converts to 0
    // and the new entry must be 1.
    const qint64 logged = db.scalar(QStringLiteral("select max(序号) from sys_地址簿变更")).toLongLong();
    db.exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (1, '张三')"));
    EXPECT_EQ(db.scalar(QStringLiteral("select max(序号) from sys_地址簿变更")).toLongLong(), logged + 1);
    // The work above could succeed on the surface and still note an error, which only the empty
    // log rules out.
    EXPECT_EQ(testenv::logLines(home->path()), QStringList());
}

namespace {

// A backup whose ledger lacks the delivery-note format rows (made before
// them), restored: the format bound to a file of data/files/ comes from the
// program and the restore is a success; when the step fails anyway the
// restore is not called a success, the clerk is told once what did not
// happen, and the restored rows are in use.
struct RestoredStep {
    const char *name;
    bool blocked;           // the format cannot be stored
    const char *box;        // the last box
    MsgIcon icon;
    QStringList formats;    // 格式名称|默认 after the restore
    int formatKeys;         // the ledger's format rows after it
};
void PrintTo(const RestoredStep &c, std::ostream *os) { *os << c.name; }

class RestoreStep : public BackupTest, public ::testing::WithParamInterface<RestoredStep> {};

TEST_P(RestoreStep, SaysSuccessOnlyWhenTheBackupIsBroughtUp) {
    const RestoredStep &c = GetParam();
    const QString old = home->path(QStringLiteral("旧备份.dat"));
    ASSERT_TRUE(QFile::copy(testenv::masterDatabase(), old));
    {
        // The copy is altered before the restore and closed at the end of the block. Its template
        // rows are replaced by a single known one, which later tells whether the restored data is
        // the data in use.
        auto d = testenv::openDb(old);
        d->exec(QStringLiteral("drop table DT_打印格式"));
        // Removing the table alone would leave its ledger rows in place, and the count at the end
        // could not tell them from rows the restore added.
        d->exec(QStringLiteral("delete from sys_shipped_rows where row_key like 'DT_打印格式/%'"));
        d->exec(QStringLiteral("delete from KD_快递单模板"));
        d->exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称) values (1, '备份里的')"));
        // A table of that name the step cannot fill: it has no 文件 column.
        if (c.blocked)
            d->exec(QStringLiteral("create table DT_打印格式 (编号 INTEGER PRIMARY KEY, 格式名称 TEXT, 默认 TEXT)"));
    }
    const QStringList shown = restore(old);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QString::fromUtf8(c.box));
    EXPECT_EQ(boxes->calls.back().icon, c.icon);
    EXPECT_EQ(boxes->calls.back().title, c.blocked ? QStringLiteral("提示") : QStringLiteral("操作成功"));
    // Looking only at the last box would miss the same message shown twice, so its occurrences are
    // counted over the whole restore.
    EXPECT_EQ(shown.count(QString::fromUtf8(c.box)), 1);
    // This only bites in the blocked case; for the other one c.blocked is false and the condition
    // holds without looking at the boxes.
    EXPECT_FALSE(c.blocked && shown.contains(QStringLiteral("恢复数据成功！")));
    // The restored data is in use either way.
    EXPECT_EQ(markers(), QStringList{"备份里的"});
    QStringList formats;
    // Each row becomes text such as 常用格式|1, the name and its 默认 value. In the blocked case the
    // table exists but is empty, so the query still runs and the list stays empty.
    for (const auto &r : MainModule::db().query(QStringLiteral("select 格式名称, 默认 from DT_打印格式 order by 编号")).rows)
        formats << r[0].toString() + QLatin1Char('|') + r[1].toString();
    EXPECT_EQ(formats, c.formats);
    EXPECT_EQ(MainModule::db()
                  .scalar(QStringLiteral("select count(*) from sys_shipped_rows where row_key like 'DT_打印格式/%'"))
                  .toInt(),
              c.formatKeys);
    // The failed step leaves exactly one line in the log, the reason its box refers to; the
    // successful one leaves none.
    EXPECT_EQ(testenv::logLines(home->path()).size(), c.blocked ? 1 : 0);
}

// The first case ends with one format but two ledger rows, so the two counts are checked apart.
// The second must end with none of either: a ledger row without its format would record something
// that was never stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreStep,
    ::testing::Values(RestoredStep{"brought_up", false, "恢复数据成功！", MsgIcon::Information, {"常用格式|1"}, 2},
                      RestoredStep{"step_failed", true,
                                   "恢复的数据已经载入，但没有升级到本版本：本版本新增的数据表、检索索引和内置数据都没有加入，"
                                   "原有的数据没有改动。\n本软件仍可继续使用，只是用不到这些新增的内容，历史单据的查询也会较慢。"
                                   "原因已记入错误日志。",
                                   MsgIcon::Exclamation, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
