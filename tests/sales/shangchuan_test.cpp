/*
 * Drives the upload window ShangChuan against a real PostgreSQL server and checks which records
 * arrive there, what state the local rows of 消费概表 end in and what the user gets to see. The
 * fixture keeps one server across tests, empties its tables before each test and writes the
 * settings through which the window finds it. A test adds local rows with addRecord, plants
 * replies with answer, runs the window and then reads received() and states(). In the local rows
 * ZhuangTai is 0 for unsent, 1 for sent and 2 for claimed by a run. Tests that need a second
 * program use another database connection or a holder of the upload lock.
 */
#include "core/mainmodule.h"
#include "platform/folderlock.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sales/shangchuan.h"
#include "sales/zongbu.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"
#include "tests/sales/pgserver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <thread>

using platform::MsgIcon;

namespace {

// Asked anew on each call instead of being kept in a variable, because one test swaps
// MainModule::conn while a window is at work.
platform::Database &db() { return MainModule::db(); }

// Characters that would end a value of an unbraced connection string.
const QString kPassword = QStringLiteral("Pw;x}9=q");

// The head office stand-in: DT_消费概表insert answers what `answers` holds
// for a record number (0 when nothing) and keeps what it stored; the answer
// 9 stores the record after 4 seconds.
const QString kHeadOffice = QStringLiteral(R"(
create table answers (rid text primary key, ret integer not null);
create table received (id text, "MingCheng" text, "JinE" text, "ShiJian" text, "Kid" text,
                       "XingMing" text, "YongHuID" text, "YongHuMing" text);
create procedure "DT_消费概表insert"(id text, "MingCheng" text, "JinE" text, "ShiJian" text, "Kid" text,
    "XingMing" text, "YongHuID" text, "YongHuMing" text, inout "return" smallint)
language plpgsql as $$
begin
  "return" := coalesce((select ret from answers where rid = id), "return");
  if "return" = 9 then
    perform pg_sleep(4);
  end if;
  if "return" <> 1 then
    insert into received values (id, "MingCheng", "JinE", "ShiJian", "Kid", "XingMing", "YongHuID", "YongHuMing");
  end if;
end $$;
)");

// Qt's own messages of the test, to check that no secret is in them.
QStringList g_messages;
// While this handler is installed, Qt's messages go to the list and not to the console. Type and
// context are dropped, since expectPasswordNowhere searches the text alone.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }

// Fixture in which operator 7, 小张, is logged on: rows added with operator 7 are the ones a run may
// send, rows of operator 8 must not reach the server.
class UploadTest : public HomeTest {
public:
    // One server for the tests of a run; a test that stopped it gets a new one.
    static void TearDownTestSuite() {
        // The pointer is null when no test got as far as creating a server, and delete accepts
        // that. Setting it to null afterwards makes a repeated run of the suite create a new
        // server in SetUp instead of using a deleted one.
        delete server;
        server = nullptr;
    }

    // The order matters: the port is known only once the server runs, so the settings are written
    // after that. The message handler goes in last, which keeps the messages of the preparation
    // out of g_messages.
    void SetUp() override {
        HomeTest::SetUp();
        // A test may have stopped the server. A new one is a new, empty cluster, so the tables and
        // the procedure of kHeadOffice have to be created again along with it.
        if (!server || !server->running()) {
            delete server;
            server = new pgtest::Server(kPassword);
            bool ok = server->running();
            if (ok)
                server->sql(kHeadOffice, &ok);
            // A failed ASSERT leaves SetUp; googletest then skips the test body but still calls
            // TearDown, which for that reason does not touch the server.
            ASSERT_TRUE(ok) << "the PostgreSQL test server did not start: " << server->error().toStdString();
        }
        bool ok = false;
        // The tests reuse the same record numbers on one server. An answer left by an earlier test
        // would change the reply to this one, and a stored row would look like a row just sent.
        server->sql(QStringLiteral("truncate answers; truncate received"), &ok);
        ASSERT_TRUE(ok) << server->error().toStdString();
        zongbu::Settings s;
        s.server = QStringLiteral("127.0.0.1,%1").arg(server->port());
        s.database = server->database();
        s.user = server->user();
        s.password = kPassword;
        // Selects PostgreSQL's ODBC driver in place of FreeTDS, which the settings dialog offers
        // when nothing is stored.
        s.driver = QStringLiteral("PostgreSQL Unicode");
        ASSERT_TRUE(zongbu::writeSettings(s));
        MainModule::CaoZuoYuan_ID = QStringLiteral("7");
        MainModule::CaoZuoYuan_MC = QStringLiteral("小张");
        g_messages.clear();
        qInstallMessageHandler(keepMessage);
    }
    // Passing nullptr gives Qt its default handler back. zongbu is closed before the base class
    // takes down what the test ran in.
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        zongbu::close();
        HomeTest::TearDown();
    }

    // The insert names no columns, so its values follow the column order of the table, with the
    // operator's name before the number. The full-width comma and the quote in O'Brien are there
    // to show that texts arrive unharmed. An op other than 7 makes the row somebody else's.
    void addRecord(const QString &id, const QString &op, int state = 0, const QVariant &kid = QStringLiteral("K1")) {
        db().exec(QStringLiteral("insert into 消费概表 values (?, '洗车，打蜡', 12.5, '2027-03-05 09:30:00', ?, "
                                 "'O''Brien', '小张', ?, ?)"),
                  {id, kid, op, state});
    }
    // Plants the reply for one record: 1 refuses it and stores nothing, another number stores it,
    // 9 does so after a delay. The record number is the primary key, so a second answer for the
    // same record fails until the next truncate. The ASSERT leaves only this helper, not the test
    // that called it.
    void answer(const QString &id, int ret) {
        bool ok = false;
        server->sql(QStringLiteral("insert into answers values ('%1', %2)").arg(id).arg(ret), &ok);
        ASSERT_TRUE(ok) << server->error().toStdString();
    }
    // Ids joined by line breaks and sorted, so a comparison does not depend on the order of
    // sending. A record stored twice appears twice, and the text is empty when nothing arrived.
    QString received() {
        return server->sql(QStringLiteral("select id from received order by id"));
    }
    // Covers the rows of all operators, so a comparison also shows a row that was changed although
    // it should have been left alone. The map sorts by id, which makes the row order of the query
    // irrelevant.
    QMap<QString, int> states() {
        QMap<QString, int> out;
        for (const auto &r : db().query(QStringLiteral("select id, ZhuangTai from 消费概表")).rows)
            out[r[0].toString()] = r[1].toInt();
        return out;
    }
    // Reads what the window shows, not the table. Data rows count from 1.
    static QStringList listed(const ShangChuan &w) {
        QStringList out;
        for (int r = 1; r <= w.Grid1->dataRowCnt(); ++r)
            out << w.Grid1->fieldText(r, QStringLiteral("流水编号"));
        return out;
    }
    // The password is in no box, no Qt message, no log file and no label.
    void expectPasswordNowhere(const ShangChuan &w) {
        for (const auto &c : boxes->calls)
            EXPECT_FALSE(c.text.contains(kPassword) || c.title.contains(kPassword)) << c.text.toStdString();
        // In a braced ODBC connection string a closing brace is doubled, so this password would
        // read Pw;x}}9=q there and the plain search would miss it. Looking for the key Pwd=
        // catches such a string as well.
        for (const QString &m : g_messages)
            EXPECT_FALSE(m.contains(kPassword) || m.contains(QLatin1String("Pwd="))) << m.toStdString();
        // Searches subfolders too. A Log folder that does not exist yields no files and passes.
        QDirIterator logs(home->path(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            const QByteArray bytes = testenv::fileBytes(logs.next());
            EXPECT_FALSE(bytes.contains(kPassword.toUtf8())) << logs.filePath().toStdString();
        }
        // findChildren goes through nested widgets and also returns hidden labels, whose text
        // could be shown later.
        for (const QLabel *l : w.findChildren<QLabel *>())
            EXPECT_FALSE(l->text().contains(kPassword));
    }

    // Static because googletest builds a new fixture object for each test, while starting a
    // cluster for each would be slow.
    static pgtest::Server *server;
};

pgtest::Server *UploadTest::server = nullptr;

// Of five rows only the three unsent ones of operator 7 may be listed and sent. The row already
// marked 1 must not go out again, and the row of operator 8 must keep its 0.
TEST_F(UploadTest, SendsEveryUnsentRowOfTheOperatorAsTextAndMarksThem) {
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"));
    addRecord(QStringLiteral("7202703052"), QStringLiteral("7"));
    addRecord(QStringLiteral("7202703053"), QStringLiteral("7"));
    addRecord(QStringLiteral("7202703050"), QStringLiteral("7"), 1); // sent before
    addRecord(QStringLiteral("8202703051"), QStringLiteral("8"));
    answer(QStringLiteral("7202703052"), 2); // anything but 1 means stored

    ShangChuan w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("上传消费记录数据"));
    EXPECT_EQ(listed(w), (QStringList{"7202703051", "7202703052", "7202703053"}));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("3条记录"));

    // The handler is called directly, not through click(), because its return value tells whether
    // the run succeeded. The box texts are printed on failure, since they hold the reason.
    ASSERT_TRUE(w.Command1_Click()) << boxes->texts().join('|').toStdString();
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(w.Label3->text(), QStringLiteral("上传成功！成功！"));
    EXPECT_FALSE(w.Label3->isHidden());
    EXPECT_TRUE(w.Label4->isHidden());
    EXPECT_TRUE(w.pb1->isHidden());
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_EQ(w.Label2->text(), QStringLiteral("0条记录"));
    EXPECT_TRUE(w.Command1->isEnabled());

    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703050", 1}, {"7202703051", 1}, {"7202703052", 1},
                                            {"7202703053", 1}, {"8202703051", 0}}));
    // Compares the whole stored row as text: the amount stays 12.5, the time keeps its seconds,
    // the quote is single again, and the operator's number comes before the name, the other way
    // round than in addRecord.
    EXPECT_EQ(server->sql(QStringLiteral("select * from received where id = '7202703051'")),
              QStringLiteral("7202703051|洗车，打蜡|12.5|2027-03-05 09:30:00|K1|O'Brien|7|小张"));
    EXPECT_EQ(received(), QStringLiteral("7202703051\n7202703052\n7202703053"));
    expectPasswordNowhere(w);
}

// Two programs uploading one operator's rows: the second program (its own
// connection on the folder) runs after the first has sent two of the four
// rows it listed. Each record reaches the server once and ends marked.
TEST_F(UploadTest, TwoProgramsUploadingOneOperatorsRowsSendEachRecordOnce) {
    for (int i = 1; i <= 4; ++i)
        addRecord(QStringLiteral("720270305%1").arg(i), QStringLiteral("7"));
    ShangChuan first;
    // A connection of its own on the same file, so its transactions and locks are separate from
    // those of the first program.
    std::unique_ptr<platform::Database> otherProgram = testenv::openDb(home->dbPath());
    QStringList secondListed;
    bool secondRan = false, secondDone = false;
    // The signal arrives by direct call, so the lambda runs inside first's own loop and first
    // stands still until second has finished. secondRan keeps the second run from starting again
    // if the value 1 is reported more than once.
    QObject::connect(first.pb1, &QProgressBar::valueChanged, &first, [&](int value) {
        if (value != 1 || secondRan)
            return;
        secondRan = true;
        // From here the code that works through MainModule::conn uses the other connection. The
        // inner block destroys the second window before the swap back, so that window never meets
        // the first program's connection.
        std::swap(MainModule::conn, otherProgram);
        {
            ShangChuan second;
            secondDone = second.Command1_Click();
            secondListed = listed(second);
        }
        std::swap(MainModule::conn, otherProgram);
    });
    // Still succeeds although second has meanwhile sent rows that first had listed: first has to
    // pass over them without sending them again and without reporting an error.
    ASSERT_TRUE(first.Command1_Click()) << boxes->texts().join('|').toStdString();
    ASSERT_TRUE(secondRan);
    EXPECT_TRUE(secondDone);
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join('|').toStdString();
    // received has no primary key, so a record sent twice is stored twice and would show here as
    // 7202703053*2 instead of *1.
    EXPECT_EQ(server->sql(QStringLiteral("select id || '*' || count(*) from received group by id order by id")),
              QStringLiteral("7202703051*1\n7202703052*1\n7202703053*1\n7202703054*1"));
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 1}, {"7202703052", 1}, {"7202703053", 1},
                                            {"7202703054", 1}}));
    EXPECT_TRUE(listed(first).isEmpty());
    EXPECT_TRUE(secondListed.isEmpty());
}

// The server takes 4 s over the second record. Another program's write to
// the folder's database commits at once meanwhile, while that record is
// still being sent.
TEST_F(UploadTest, ASlowServerLeavesTheDatabaseFreeForOtherPrograms) {
    for (int i = 1; i <= 3; ++i)
        addRecord(QStringLiteral("720270305%1").arg(i), QStringLiteral("7"));
    // The reply 9 makes the procedure sleep before it stores the record, which leaves the writer
    // thread a wide window for its work.
    answer(QStringLiteral("7202703052"), 9);
    std::unique_ptr<platform::Database> otherProgram = testenv::openDb(home->dbPath());
    // These start with values that mean "did not happen", so a thread that gives up early fails
    // the expectations below.
    std::atomic<bool> wrote{false};
    std::atomic<int> stateMeanwhile{-1};
    // The writer needs a thread of its own, because Command1_Click returns only at the end of the
    // run.
    std::thread writer([&] {
        using namespace std::chrono_literals;
        // A DbError, such as one for a locked database, ends the thread with wrote still false. An
        // exception leaving the thread function would end the whole test program.
        try {
            // The second record claimed: the run is sending it, and the
            // server holds it for seconds.
            QElapsedTimer wait;
            wait.start();
            while (otherProgram->scalar(QStringLiteral("select ZhuangTai from 消费概表 where id = '7202703052'")).toInt() != 2) {
                // Bounds the wait, so that join() below returns even when the record is never
                // claimed.
                if (wait.elapsed() > 20000)
                    return;
                std::this_thread::sleep_for(5ms);
            }
            // The new row belongs to operator 8, so the running upload does not pick it up and it
            // ends with state 0.
            otherProgram->exec(QStringLiteral("insert into 消费概表 (id, YongHuID) values ('8202703059', '8')"));
            wrote = true;
            // Still claimed after the write: it did not wait for the send to end.
            stateMeanwhile =
                otherProgram->scalar(QStringLiteral("select ZhuangTai from 消费概表 where id = '7202703052'")).toInt();
        } catch (const platform::DbError &) {
        }
    });
    ShangChuan w;
    const bool done = w.Command1_Click();
    // Comes before the ASSERT, because a failing ASSERT returns from the test, and destroying a
    // thread that was not joined calls std::terminate.
    writer.join();
    ASSERT_TRUE(done) << boxes->texts().join('|').toStdString();
    EXPECT_TRUE(wrote.load()) << "the other program's write failed";
    EXPECT_EQ(stateMeanwhile.load(), 2) << "the write landed while the record was being sent";
    EXPECT_EQ(received(), QStringLiteral("7202703051\n7202703052\n7202703053"));
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 1}, {"7202703052", 1}, {"7202703053", 1},
                                            {"8202703059", 0}}));
}

// A record a run left claimed is sent again once that run's program is gone
// (killed here); while it still runs, the record stays its own.
TEST_F(UploadTest, ARecordLeftClaimedIsSentByTheNextRunAfterItsRunWasKilled) {
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"), 2);
    addRecord(QStringLiteral("7202703052"), QStringLiteral("7"));
    // Plays the run that claimed the first record. While the holder keeps the lock file, state 2
    // counts as a live claim.
    testenv::SharedLockHolder running(QDir(platform::programFolder()).filePath(ShangChuan::kUploadLock));
    ASSERT_TRUE(running.held());
    ShangChuan w;
    ASSERT_TRUE(w.Command1_Click()) << boxes->texts().join('|').toStdString();
    // The run succeeds without the claimed record: it sends 7202703052 and leaves the other one at
    // 2.
    EXPECT_EQ(received(), QStringLiteral("7202703052"));
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 2}, {"7202703052", 1}}));

    // Killing the holder frees its lock but changes nothing in the table. The next run has to
    // conclude from the free lock that the 2 was left behind. The window w still exists here, so
    // an idle window must not keep that claim alive either.
    ASSERT_TRUE(running.kill());
    ShangChuan next;
    ASSERT_TRUE(next.Command1_Click()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(received(), QStringLiteral("7202703051\n7202703052"));
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 1}, {"7202703052", 1}}));
}

// Three rows with a failure at the second: the first stays sent, the second goes back to 0 so that
// a later run can send it, and the third is never tried.
TEST_F(UploadTest, RunEndsAtTheFirstFailedRow) {
    struct Case {
        const char *name;
        std::function<void(UploadTest &)> prepare;
    };
    // Both lambdas break record 2, one at the server and one before it. No answer is planted in
    // the second case, so the server would have stored the row; its absence from received() shows
    // that the NULL stopped it earlier.
    const Case cases[] = {
        {"server refuses", [](UploadTest &t) { t.answer(QStringLiteral("7202703052"), 1); }},
        {"null field",
         [](UploadTest &t) { db().exec(QStringLiteral("update 消费概表 set Kid = NULL where id = '7202703052'")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp does not run between the cases, so the local rows, the server's tables and the
        // recorded boxes are cleared by hand.
        db().exec(QStringLiteral("delete from 消费概表"));
        server->sql(QStringLiteral("truncate answers; truncate received"));
        boxes->calls.clear();
        for (int i = 1; i <= 3; ++i)
            addRecord(QStringLiteral("720270305%1").arg(i), QStringLiteral("7"));
        c.prepare(*this);

        ShangChuan w;
        EXPECT_FALSE(w.Command1_Click());
        // An ASSERT, since calls[0] below may only be read when a box was recorded.
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("发生错误"));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 1}, {"7202703052", 0}, {"7202703053", 0}}));
        EXPECT_EQ(received(), QStringLiteral("7202703051"));
        // The next run can start at once.
        EXPECT_TRUE(w.Command1->isEnabled());
        EXPECT_TRUE(w.Grid1->isEnabled());
        EXPECT_TRUE(w.Label3->isHidden());
        expectPasswordNowhere(w);
    }
}

// Two ways for a run to end before it sends anything, each with its own box: no unsent row of the
// operator, and a server that cannot be reached.
TEST_F(UploadTest, NothingToSendOrNoServerEndsTheRunBeforeSending) {
    // Only other operators' rows and rows already sent.
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"), 1);
    addRecord(QStringLiteral("8202703051"), QStringLiteral("8"));
    {
        ShangChuan w;
        EXPECT_TRUE(listed(w).isEmpty());
        EXPECT_FALSE(w.Command1_Click());
        EXPECT_EQ(boxes->texts(), QStringList{"没有需要上传的数据"});
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_TRUE(w.Command1->isEnabled());
    }
    EXPECT_EQ(received(), QString());

    // Without an unsent row the run would end with 没有需要上传的数据 and never show the connection error.
    addRecord(QStringLiteral("7202703052"), QStringLiteral("7"));
    // Leaves running() false, so the SetUp of a later test creates a new server. Nothing after
    // this line may query the server.
    server->stop();
    boxes->calls.clear();
    ShangChuan w;
    EXPECT_FALSE(w.Command1_Click());
    EXPECT_EQ(boxes->texts(), QStringList{"远程数据库连接错误"});
    EXPECT_EQ(states().value(QStringLiteral("7202703052")), 0);
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_TRUE(w.Grid1->isEnabled());
    expectPasswordNowhere(w);
}

// The window decides about the test buttons when it is built: the first one, built without the
// setting, has none, so the setting is written before the second one is created.
TEST_F(UploadTest, TestRunsOnlyWithTheDiagnosticSettingAndResetEveryRowFirst) {
    {
        ShangChuan w;
        EXPECT_EQ(w.Command2, nullptr);
        for (const QPushButton *b : w.findChildren<QPushButton *>())
            EXPECT_NE(b->text(), QStringLiteral("开始测试"));
    }
    ASSERT_TRUE(platform::profile::write(zongbu::settingsFile(), QStringLiteral("诊断"), QStringLiteral("上传测试"),
                                         QStringLiteral("1")));
    // The rows all start as sent. The test run sets them to 0, the one of operator 8 included, and
    // then sends only those of operator 7. In the end 7202703051 is 1 again, the refused
    // 7202703052 is 0, and 8202703051 stays at 0 because nobody uploads it.
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"), 1);
    addRecord(QStringLiteral("7202703052"), QStringLiteral("7"), 1);
    addRecord(QStringLiteral("8202703051"), QStringLiteral("8"), 1);
    // The second row is refused, which ends the test runs after one pass.
    answer(QStringLiteral("7202703052"), 1);

    ShangChuan w;
    ASSERT_NE(w.Command2, nullptr);
    EXPECT_EQ(w.Command2->text(), QStringLiteral("开始测试"));
    EXPECT_EQ(w.Command3->text(), QStringLiteral("停止上传测试"));
    // click() returns after the test runs have ended, so testing() can be checked straight away.
    w.Command2->click();
    EXPECT_FALSE(w.testing());
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_EQ(boxes->texts(), QStringList{"发生错误"});
    EXPECT_EQ(received(), QStringLiteral("7202703051"));
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 1}, {"7202703052", 0}, {"8202703051", 0}}));
}

// The test runs mark the sent records unsent again, never one another run is
// sending: that run holds the upload lock and its claimed record stays its own.
TEST_F(UploadTest, TestRunsLeaveTheRecordAnotherRunIsSending) {
    ASSERT_TRUE(platform::profile::write(zongbu::settingsFile(), QStringLiteral("诊断"), QStringLiteral("上传测试"),
                                         QStringLiteral("1")));
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"), 2);
    addRecord(QStringLiteral("7202703052"), QStringLiteral("7"), 1);
    answer(QStringLiteral("7202703052"), 1); // refused: one pass
    // Must be held before the click; with the lock free, state 2 would count as left behind and
    // the record would be sent.
    testenv::SharedLockHolder otherRun(QDir(platform::programFolder()).filePath(ShangChuan::kUploadLock));
    ASSERT_TRUE(otherRun.held());

    ShangChuan w;
    ASSERT_NE(w.Command2, nullptr);
    w.Command2->click();
    EXPECT_EQ(boxes->texts(), QStringList{"发生错误"});
    EXPECT_EQ(received(), QString());
    // 7202703052 went from 1 to 0 by the reset and stayed there after the refusal, while the
    // claimed record kept its 2.
    EXPECT_EQ(states(), (QMap<QString, int>{{"7202703051", 2}, {"7202703052", 0}}));
}

TEST_F(UploadTest, SettingsDialogKeepsTheServerInAnOwnerOnlyFile) {
    // Removes what SetUp wrote, so the dialog starts from its defaults and creates the file
    // itself.
    QFile::remove(zongbu::settingsFile());
    ShangChuan w;
    apptest::ModalRecorder modal;
    // Stored before the click, because the dialog is modal and the action has to fill it in and
    // close it while click() is still running.
    modal.actions[QStringLiteral("ZongBuSheZhi")] = [&](QWidget *d) {
        auto *dialog = qobject_cast<ZongBuSheZhi *>(d);
        EXPECT_EQ(dialog->Text_QuDong->text(), QStringLiteral("FreeTDS"));
        EXPECT_EQ(dialog->Text_MiMa->echoMode(), QLineEdit::Password);
        // The blanks around the address are deliberate; the second dialog below must show it
        // without them.
        dialog->Text_FuWuQi->setText(QStringLiteral(" 127.0.0.1,%1 ").arg(server->port()));
        dialog->Text_ShuJuKu->setText(server->database());
        dialog->Text_YongHu->setText(server->user());
        dialog->Text_MiMa->setText(kPassword);
        dialog->Text_QuDong->setText(QStringLiteral("PostgreSQL Unicode"));
        dialog->Command_QueDing->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    };
    w.Command4->click();
    ASSERT_EQ(modal.names(), QStringList{"ZongBuSheZhi"});

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(zongbu::settingsFile()).constData(), &st), 0);
    // The mask drops the file type bits. What remains must be 0600: the owner reads and writes,
    // group and others have no access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // What was entered reaches the server.
    addRecord(QStringLiteral("7202703051"), QStringLiteral("7"));
    // The window was built before the settings and the record existed, so the run has to read both
    // afresh.
    EXPECT_TRUE(w.Command1_Click()) << boxes->texts().join('|').toStdString();
    EXPECT_EQ(received(), QStringLiteral("7202703051"));

    // A second dialog shows the stored values; the password only masked.
    modal.actions[QStringLiteral("ZongBuSheZhi")] = [&](QWidget *d) {
        auto *dialog = qobject_cast<ZongBuSheZhi *>(d);
        EXPECT_EQ(dialog->Text_FuWuQi->text(), QStringLiteral("127.0.0.1,%1").arg(server->port()));
        EXPECT_EQ(dialog->Text_MiMa->echoMode(), QLineEdit::Password);
        // Changes a field and then cancels. The stored database name must stay as it was, and so
        // must the file's mode.
        dialog->Text_ShuJuKu->setText(QStringLiteral("其他"));
        dialog->Command_QuXiao->click();
    };
    w.Command4->click();
    EXPECT_EQ(zongbu::readSettings().database, server->database());
    ASSERT_EQ(stat(QFile::encodeName(zongbu::settingsFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    expectPasswordNowhere(w);
}

} // namespace
