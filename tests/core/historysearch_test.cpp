#include "core/historysearch.h"

#include "core/dbsetup.h"
#include "core/jindutiao.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/folderlock.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <sqlcipher/sqlite3.h>

namespace hs = core::historysearch;

namespace {

platform::Database &db() { return MainModule::db(); }

void addRow(platform::Database &d, qint64 key, const QMap<QString, QString> &fields) {
    QStringList cols{QStringLiteral("序号")};
    QVariantList vals{key};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    d.exec(QStringLiteral("insert into KD_业务_快递_开单_OK (%1) values (%2)")
               .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
           vals);
}

// Keys of the history rows holding keyword, found with the index or by LIKE alone.
QStringList found(platform::Database &d, const QString &keyword, bool indexed) {
    QVariantList params;
    QString where = indexed ? hs::candidates(d, keyword, params) : QString();
    if (!where.isEmpty())
        where += QStringLiteral(" and ");
    where += platform::likeAnyColumn(hs::columns(), keyword, params);
    QStringList keys;
    for (const auto &r :
         d.query(QStringLiteral("select 序号 from KD_业务_快递_开单_OK where %1 order by 序号").arg(where), params).rows)
        keys << r[0].toString();
    return keys;
}

const QString kLong = QString(5000, QChar(0x554A)) + QStringLiteral("针眼"); // 啊…啊针眼

// Texts of every kind the search meets; the sender's columns are not searched.
void addMixedRows(platform::Database &d) {
    addRow(d, 1, {{"收件人姓名", "张三"}, {"收件人手机", "13905710000"}});
    addRow(d, 2, {{"收件人公司名称", "ABC贸易"}, {"收件人备注", "50%折扣"}});
    addRow(d, 3, {{"收件人地址", "杭州市a_b路8号"}, {"快递单号", "SF0571X"}});
    addRow(d, 4, {{"收件人姓名", "abc"}, {"收件人城市", "😀城"}});
    addRow(d, 5, {{"寄件人姓名", "张三"}, {"寄件人地址", "a_b路"}, {"模板名称", "圆通"}});
    addRow(d, 6, {{"收件人备注", kLong}, {"收件人区县", ""}});
    addRow(d, 7, {{"收件人邮编", "Q"}, {"收件人电话", "0571-88"}});
    addRow(d, 8, {});
    addRow(d, 9, {{"收件人省份", "x%y"}, {"收件人区县", "_"}, {"收件人姓名", "O'Brien"}});
    // Each pair of "abc" is here, in two texts, but "abc" is not.
    addRow(d, 10, {{"收件人姓名", "xab"}, {"收件人城市", "bcx"}});
}

class HistorySearchTest : public HomeTest {};

TEST_F(HistorySearchTest, TheIndexFindsExactlyTheRowsOfTheLikeSearch) {
    addMixedRows(db());
    EXPECT_EQ(hs::behind(db()), 10);
    const struct {
        const char *keyword;
        QStringList keys;
    } cases[] = {
        {"0571", {"1", "3", "7"}},
        {"张", {"1"}},
        {"张三", {"1"}},
        {"abc", {"2", "4"}},
        {"AbC", {"2", "4"}},
        {"q", {"7"}},
        {"%", {"2", "9"}},
        {"_", {"3", "9"}},
        {"a_b", {"3"}},
        {"50%", {"2"}},
        {"x%y", {"9"}},
        {"'", {"9"}},
        {"😀", {"4"}},
        {"😀城", {"4"}},
        {"啊", {"6"}},
        {"针眼", {"6"}},
        {"圆通", {"5"}},
        {"b路", {"3"}},
        {"没有", {}},
    };
    // The rows waiting to be taken into the index, then in it.
    for (const bool inIndex : {false, true}) {
        if (inIndex) {
            EXPECT_EQ(hs::catchUp(db(), 100), 0);
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.keyword) + (inIndex ? " in the index" : " waiting"));
            const QString keyword = QString::fromUtf8(c.keyword);
            EXPECT_EQ(found(db(), keyword, false), c.keys);
            EXPECT_EQ(found(db(), keyword, true), c.keys);
        }
    }
}

TEST_F(HistorySearchTest, EveryPieceOfTheKeywordNarrowsTheRowsNamed) {
    // Rows of one block and of the next, each holding some of the pieces of
    // the keywords below; a text too long to index is always named.
    addRow(db(), 1, {{"收件人电话", "0571-1234"}});
    addRow(db(), 2, {{"收件人电话", "0571-1334"}});
    addRow(db(), 3, {{"收件人电话", "0571-2234"}, {"收件人手机", "12"}});
    addRow(db(), 70, {{"收件人电话", "0571-1299"}});
    addRow(db(), 71, {{"收件人地址", "张伟路"}, {"收件人姓名", "李伟"}});
    addRow(db(), 72, {{"收件人备注", kLong}});
    EXPECT_EQ(hs::catchUp(db(), 100), 0);
    // Taken into the index at the next print end or start: named until then.
    addRow(db(), 73, {{"收件人姓名", "王五"}});
    const struct {
        const char *keyword;
        std::vector<qint64> keys;
    } cases[] = {
        {"0571-12", {1, 70, 72, 73}},
        {"0571-1", {1, 2, 70, 72, 73}},
        {"张伟", {71, 72, 73}},
        {"李伟路", {72, 73}},
        {"没有", {72, 73}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(hs::candidateKeys(db(), QString::fromUtf8(c.keyword)), c.keys);
    }
    EXPECT_EQ(hs::candidateKeys(db(), QStringLiteral("张")), std::nullopt);
    EXPECT_EQ(hs::keyList({}), QStringLiteral("0 = 1"));
    EXPECT_EQ(hs::keyList({3, 70}), QStringLiteral("序号 in (3,70)"));
}

TEST_F(HistorySearchTest, WritesReachTheIndexThroughItsQueueAsABuildFromTheRowsWouldMakeIt) {
    addMixedRows(db());
    const QStringList caughtUp = testenv::historyIndexCaughtUp(db());
    EXPECT_GT(caughtUp.size(), 50);
    EXPECT_EQ(caughtUp, testenv::historyIndexRebuilt(db()));

    // Another program writes through its own connection: nothing of ours is
    // registered there, its writes still reach the index.
    auto other = testenv::openDb(home->dbPath());
    const struct {
        const char *change;
        platform::Database *on;
        QStringList sql;
        const char *keyword;
        QStringList keys;
    } steps[] = {
        {"new tracking number", &db(), {"update KD_业务_快递_开单_OK set 快递单号='YT999' where 序号=3"}, "SF0571X", {}},
        {"the same row found by it", &db(), {}, "yt999", {"3"}},
        {"new key", &db(), {"update KD_业务_快递_开单_OK set 序号=1000 where 序号=4"}, "😀", {"1000"}},
        {"a text not searched", &db(), {"update KD_业务_快递_开单_OK set 寄件人姓名='李四' where 序号=1"}, "张三", {"1"}},
        {"row of another program", other.get(), {"insert into KD_业务_快递_开单_OK (序号, 收件人姓名) values (64, '李四')"},
         "李四", {"64"}},
        {"row deleted by another program", other.get(), {"delete from KD_业务_快递_开单_OK where 序号=1"}, "张三", {}},
        {"key given back", &db(), {"insert into KD_业务_快递_开单_OK (序号, 收件人手机) values (1, '8888')"}, "8888", {"1"}},
        {"a row changed twice while waiting", &db(),
         {"update KD_业务_快递_开单_OK set 收件人姓名='赵六' where 序号=2",
          "update KD_业务_快递_开单_OK set 收件人姓名='钱七' where 序号=2"},
         "赵六", {}},
        {"the row as it stands", &db(), {}, "钱七", {"2"}},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.change);
        for (const QString &sql : s.sql)
            s.on->exec(sql);
        // Found while the change waits in the queue, and once it is taken in.
        EXPECT_EQ(found(db(), QString::fromUtf8(s.keyword), true), s.keys);
        const QStringList kept = testenv::historyIndexCaughtUp(db());
        EXPECT_EQ(hs::behind(db()), 0);
        EXPECT_EQ(found(db(), QString::fromUtf8(s.keyword), true), s.keys);
        EXPECT_EQ(kept, testenv::historyIndexRebuilt(db()));
    }
    db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK"));
    EXPECT_EQ(testenv::historyIndexCaughtUp(db()), QStringList());
}

TEST_F(HistorySearchTest, APrintEndTakesTheWaitingRowsInOnceEnoughWait) {
    {
        platform::Transaction t(db());
        for (int k = 1; k < hs::kKeepUpAt; ++k)
            addRow(db(), k, {{"收件人姓名", "张三"}});
        t.commit();
    }
    hs::keepUp(db());
    EXPECT_EQ(hs::behind(db()), hs::kKeepUpAt - 1);
    EXPECT_EQ(testenv::historyIndexRows(db()), QStringList());
    addRow(db(), hs::kKeepUpAt, {{"收件人姓名", "李四"}});
    hs::keepUp(db());
    EXPECT_EQ(hs::behind(db()), 0);
    EXPECT_EQ(testenv::historyIndexRows(db()), testenv::historyIndexRebuilt(db()));
}

// The start-up window shows the share done and divides by the whole: every
// waiting change counts in it, those of rows deleted since they were taken
// in too, so the whole is never smaller than what waits.
TEST_F(HistorySearchTest, TheShareDoneCountsEveryWaitingChangeInTheWhole) {
    auto other = testenv::openDb(home->dbPath());
    const struct {
        const char *state;
        QStringList sql; // run by another program
        bool catchUp;
        qint64 done, total;
    } steps[] = {
        {"ten new rows", {}, false, 0, 10},
        {"taken in", {}, true, 10, 10},
        {"three rows changed", {"update KD_业务_快递_开单_OK set 快递单号 = 'YT1' where 序号 <= 3"}, false, 7, 10},
        {"one row deleted", {"delete from KD_业务_快递_开单_OK where 序号 = 10"}, false, 5, 9},
        // Each row deleted after it was taken in waits to be taken out.
        {"every row deleted", {"delete from KD_业务_快递_开单_OK"}, false, 0, 10},
        {"the deletions taken in", {}, true, 0, 0},
    };
    for (int k = 1; k <= 10; ++k)
        addRow(db(), k, {{"收件人姓名", QStringLiteral("张三%1").arg(k)}});
    for (const auto &s : steps) {
        SCOPED_TRACE(s.state);
        for (const QString &sql : s.sql)
            other->exec(sql);
        if (s.catchUp)
            testenv::historyIndexCaughtUp(db());
        const hs::Progress p = hs::progress(db());
        EXPECT_EQ(p.done, s.done);
        EXPECT_EQ(p.total, s.total);
    }
}

TEST_F(HistorySearchTest, TheDatabaseStepLeavesRowsWrittenWithoutTheIndexWaiting) {
    const QStringList newObjects = {"drop trigger KD_历史检索_新增", "drop trigger KD_历史检索_修改",
                                    "drop trigger KD_历史检索_删除", "drop table KD_历史检索_进度",
                                    "drop table KD_历史检索_待办"};
    const struct {
        const char *database;
        QStringList changes;
        qint64 waiting; // rows the step leaves to be taken in
    } cases[] = {
        {"without the index", newObjects + QStringList{"drop table KD_历史检索"}, 10},
        {"one trigger missing", {"drop trigger KD_历史检索_新增"}, 10},
        // The earlier triggers' index had another layout: built again.
        {"with the earlier triggers' index",
         newObjects + QStringList{"drop table KD_历史检索",
                                  "create table KD_历史检索 (片段 TEXT NOT NULL, 块 INTEGER NOT NULL, 位 INTEGER NOT NULL, "
                                  "PRIMARY KEY (片段, 块)) WITHOUT ROWID",
                                  "insert into KD_历史检索 values ('张三', 0, 2)",
                                  "create table sys_numbers (n INTEGER PRIMARY KEY)",
                                  "create trigger KD_历史检索_新增 after insert on KD_业务_快递_开单_OK begin select 1; end",
                                  "create trigger KD_历史检索_修改 after update on KD_业务_快递_开单_OK begin select 1; end",
                                  "create trigger KD_历史检索_删除 after delete on KD_业务_快递_开单_OK begin select 1; end"},
         10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database);
        core::dbsetup::apply(db());
        hs::clear(db());
        db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK"));
        addMixedRows(db());
        const QStringList inStep = testenv::historyIndexCaughtUp(db());
        for (const QString &sql : c.changes)
            db().exec(sql);
        core::dbsetup::apply(db());
        EXPECT_FALSE(db().hasTable(QStringLiteral("sys_numbers")));
        EXPECT_EQ(hs::behind(db()), c.waiting);
        EXPECT_EQ(found(db(), QStringLiteral("针眼"), true), QStringList{QStringLiteral("6")});
        EXPECT_EQ(testenv::historyIndexCaughtUp(db()), inStep);
        // The triggers are the index's own again: a change waits and is found.
        db().exec(QStringLiteral("update KD_业务_快递_开单_OK set 收件人姓名='新人' where 序号=8"));
        EXPECT_EQ(hs::behind(db()), 1);
        EXPECT_EQ(found(db(), QStringLiteral("新人"), true), QStringList{QStringLiteral("8")});
    }
}

// A long history: names, telephones, addresses and tracking numbers.
void addRows(platform::Database &d, int from, int to) {
    const QStringList sur{QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李")};
    const QStringList giv{QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏")};
    platform::Transaction t(d);
    for (int i = from; i <= to; ++i)
        d.exec(QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 收件人姓名, 收件人电话, 收件人地址, 快递单号) "
                              "values (?,?,?,?,?)"),
               {i, sur[i % 3] + giv[i / 3 % 4], QStringLiteral("0571-%1").arg(qint64(i) * 7919 % 100000, 5, 10, QChar('0')),
                QStringLiteral("杭州市文三路%1号").arg(i), QStringLiteral("SF%1").arg(i)});
    t.commit();
}

const QStringList kLongHistoryKeywords = {QStringLiteral("0571-12"), QStringLiteral("张伟"), QStringLiteral("路123"),
                                          QStringLiteral("sf1999"), QStringLiteral("没有")};

constexpr int kLongHistory = 20000;

// Starts the program on the folder and runs its start-up window to the main
// window, with index steps of 8192 rows; the texts the window painted (it
// paints each at once, before the work it announces).
QStringList startUp() {
    struct Painted : QObject {
        QLabel *label = nullptr;
        QStringList texts;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != label->text()))
                texts << label->text();
            return false;
        }
    } painted;
    const int stepRows = std::exchange(JinDuTiao::indexStepRows, 8192);
    if (MainModule::Main()) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<JinDuTiao *>(w); p && p->isVisible()) // not an earlier start's, closed
                painted.label = p->Label;
        if (painted.label)
            painted.label->installEventFilter(&painted);
        QPointer<QLabel> guard(painted.label);
        QDeadlineTimer deadline(30000);
        while (!(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (guard)
            guard->removeEventFilter(&painted);
    }
    JinDuTiao::indexStepRows = stepRows;
    EXPECT_TRUE(JinDuTiao::mainWindow()) << "the start-up never ended: " << painted.texts.join(QLatin1Char('/')).toStdString();
    delete JinDuTiao::mainWindow();
    return painted.texts;
}

// A long history whose index the start-up window builds, a step per tick,
// showing the share of the whole history done before it builds the windows:
// a database from before the index (a backup restored by copying the file),
// which the start brings up to the program's schema first, or a build an
// earlier start left after its first step. Searches then equal the LIKE, the
// address books log their changes again, and the log stays clean.
TEST(HistoryIndexAtStartUp, TheStartUpWindowBuildsTheIndexShowingTheShareOfTheHistoryDone) {
    const struct {
        const char *name;
        bool fromBeforeTheIndex;
        int firstPercent;
    } cases[] = {{"a database from before the index", true, 0}, {"a build left after one step", false, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Home home;
        {
            auto d = testenv::openDb(home.dbPath());
            if (c.fromBeforeTheIndex)
                testenv::dropHistoryIndexAndBookLog(*d);
            addRows(*d, 1, kLongHistory);
            if (!c.fromBeforeTheIndex)
                hs::catchUp(*d, 8192); // 8192 of 20000 rows: 40 %
        }
        platform::MsgBoxRecorder boxes;
        const QStringList shown = startUp();
        EXPECT_TRUE(boxes.calls.empty());

        static const QRegularExpression step(QStringLiteral("^正在建立历史记录索引 (\\d+)%，请稍等……$"));
        QList<int> percents;
        for (const QString &t : shown)
            if (const auto m = step.match(t); m.hasMatch())
                percents << m.captured(1).toInt();
        ASSERT_GE(percents.size(), 2) << shown.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(percents.first(), c.firstPercent);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.last(), 100);
        // The windows are built once the index is.
        const qsizetype windows = shown.indexOf(QStringLiteral("正在构造软件窗体1，请稍等……"));
        ASSERT_GE(windows, 0);
        for (qsizetype i = windows; i < shown.size(); ++i)
            EXPECT_FALSE(step.match(shown[i]).hasMatch()) << i;

        EXPECT_EQ(hs::behind(db()), 0);
        for (const QString &k : kLongHistoryKeywords) {
            SCOPED_TRACE(k.toStdString());
            EXPECT_EQ(found(db(), k, true), found(db(), k, false));
        }
        EXPECT_EQ(testenv::historyIndexRows(db()), testenv::historyIndexRebuilt(db()));
        const qint64 logged = db().scalar(QStringLiteral("select max(序号) from sys_地址簿变更")).toLongLong();
        db().exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (1, '张三')"));
        EXPECT_EQ(db().scalar(QStringLiteral("select max(序号) from sys_地址簿变更")).toLongLong(), logged + 1);
        EXPECT_EQ(testenv::logLines(home.path()), QStringList());
        platform::releaseProgramFolder();
    }
}

// An index that stops advancing (here the queue of changed rows can no
// longer be emptied) ends the build after the steps its rows need: the
// start-up goes on to the main window and the log says why.
TEST(HistoryIndexAtStartUp, AnIndexThatStopsAdvancingEndsTheBuildAndIsLogged) {
    testenv::Home home;
    {
        auto d = testenv::openDb(home.dbPath());
        addRows(*d, 1, kLongHistory);
        testenv::historyIndexCaughtUp(*d, hs::kStartUpStep);
        d->exec(QStringLiteral("update KD_业务_快递_开单_OK set 收件人姓名 = '改名' where 序号 <= 5"));
        d->exec(QStringLiteral("create trigger 留住 before delete on KD_历史检索_待办 begin select raise(ignore); end"));
    }
    platform::MsgBoxRecorder boxes;
    startUp(); // fails unless it reaches the main window
    EXPECT_EQ(hs::behind(db()), 5);
    const QStringList log = testenv::logLines(home.path());
    ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Log:JinDuTiao, indexStep [历史记录索引没有进展，还有 5 行等待，本次启动不再建立]")))
        << log[0].toStdString();
    EXPECT_EQ(found(db(), QStringLiteral("改名"), true), (QStringList{"1", "2", "3", "4", "5"}));
    platform::releaseProgramFolder();
}

// A program that ends in the middle of the build, inside a step or between
// two: the file opens and searches right, and the build goes on from the
// last step done.
TEST_F(HistorySearchTest, AnInterruptedBuildLeavesADatabaseThatOpensAndSearchesRight) {
    addRows(db(), 1, kLongHistory);
    constexpr int kStep = 8192;
    const qint64 afterOne = hs::catchUp(db(), kStep);
    EXPECT_EQ(afterOne, kLongHistory - kStep);
    // The next step never commits: the program ends inside it.
    sqlite3_commit_hook(db().handle(), [](void *) { return 1; }, nullptr);
    EXPECT_THROW(hs::catchUp(db(), kStep), platform::DbError);
    sqlite3_commit_hook(db().handle(), nullptr, nullptr);

    ASSERT_TRUE(MainModule::conn_access()); // the next start
    EXPECT_EQ(hs::behind(db()), afterOne);
    for (const QString &k : kLongHistoryKeywords) {
        SCOPED_TRACE(k.toStdString());
        EXPECT_EQ(found(db(), k, true), found(db(), k, false));
    }
    const QStringList built = testenv::historyIndexCaughtUp(db(), kStep);
    EXPECT_EQ(built, testenv::historyIndexRebuilt(db()));
    for (const QString &k : kLongHistoryKeywords)
        EXPECT_EQ(found(db(), k, true), found(db(), k, false)) << k.toStdString();
}

} // namespace
