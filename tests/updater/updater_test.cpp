/*
 * Runs the updater against a temporary program home and checks the schema step, the download and
 * install, and the signing tool. The Gate cases call updater::dbUpgrade directly and compare
 * snapshots of the batch table taken before and after. The Install tests click the button of an
 * update1 window while a local HTTP server offers a program and its manifest; recorded message
 * boxes, recorded starts and an end counter show what the click did. The fixtures share
 * process-wide state, namely environment variables, the updater's connection and the end-program
 * hook, so set-up and teardown order matters. The last test runs the signing tool as a child
 * process and reads its manifests with the code the programs use.
 */
#include "core/mainmodule.h"
#include "core/updates.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/signature.h"
#include "tests/app/apptest.h"
#include "tests/common/httpserver.h"
#include "tests/common/testenv.h"
#include "tests/common/updatekeys.h"
#include "updater/update1.h"
#include "updater/updatemod.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>

using testhttp::Route;

namespace {

// Route path of the offered program; serve() puts the signature at the same path plus ".manifest".
const QString kProgram = QStringLiteral("zezeviroda/墨鹭快递单.exe");
// Fixed front part of the message box text for a refused transfer. Tests append the expected
// reason to it and compare with startsWith, so whatever follows the reason is left open.
const QString kTransferError = QStringLiteral("出错:update1，过程：Inet1_StateChanged,原因是：");
const QString kTable = QStringLiteral("KD_批量_共通");

// Fills n bytes with a run that depends on both seed and position. i * 13 alone would repeat every
// 256 bytes; i / 4099 shifts it by one every 4099 bytes, so a lost, doubled or misplaced block
// shows in a byte comparison. With seed 'o' (111), index 3 gives 150, while index 4099, which is 3
// modulo 256, gives 151.
QByteArray pattern(int n, char seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 13 + i / 4099);
    return b;
}

// The shape of the table before schema 2.7: the two spare columns, an index
// and rows whose values and name collation must survive the rebuild.
void makeOldBatchTable(platform::Database &db) {
    // One spare column is added with a bare name and the other in brackets. SQLite keeps the
    // column text as written in the table's stored SQL, so the rebuild has to recognise both
    // spellings.
    db.exec(QStringLiteral("alter table KD_批量_共通 add column 备用字段1 TEXT"));
    db.exec(QStringLiteral("alter table KD_批量_共通 add column [备用字段2] TEXT"));
    db.exec(QStringLiteral("create index ix_batch_name on KD_批量_共通(模板名称)"));
    // The values are picked to expose a careless copy: the keys 3 and 9 have a gap that
    // renumbering would close, row 9 holds both a NULL and an empty string, and 'ABC' serves the
    // case-insensitive lookup in readTable.
    db.exec(QStringLiteral("insert into KD_批量_共通 (序号,模板名称,寄件人姓名,勾选14,备用字段1,备用字段2) values "
                           "(3,'ABC','张三','√','x','y'),(9,'圆通',NULL,'','p',NULL)"));
}

// Snapshot of what the schema step may change or must keep. Two snapshots are compared field by
// field, so it holds plain values and no open query.
struct Table {
    QStringList columns;
    QStringList rows;     // 序号|模板名称|寄件人姓名|勾选14
    QStringList versions; // BanBenHao of every 版本号 row
    bool nameIgnoresCase; // 模板名称 = 'abc' finds 'ABC'
    bool indexKept;
};

// Reads the snapshot through testenv::openDb and not through updater::conn, so the check doesn't
// lean on the connection under test. Rows are ordered by 序号, which makes the lists of two
// snapshots comparable.
Table readTable(const QString &dbFile) {
    auto db = testenv::openDb(dbFile);
    Table t;
    t.columns = db->columns(kTable);
    const auto rs = db->query(QStringLiteral("select 序号,模板名称,寄件人姓名,勾选14 from KD_批量_共通 order by 序号"));
    for (int i = 0; i < rs.size(); ++i)
        t.rows << QStringLiteral("%1|%2|%3|%4")
                      .arg(rs.text(i, QStringLiteral("序号")), rs.text(i, QStringLiteral("模板名称")),
                           rs.isNull(i, QStringLiteral("寄件人姓名")) ? QStringLiteral("NULL") : rs.text(i, QStringLiteral("寄件人姓名")),
                           rs.text(i, QStringLiteral("勾选14")));
    const auto v = db->query(QStringLiteral("select BanBenHao from 版本号"));
    for (int i = 0; i < v.size(); ++i)
        t.versions << v.text(i, QStringLiteral("BanBenHao"));
    // Exactly one match is wanted, so this is true only if the 'ABC' row exists and the column
    // still compares without regard to case. It is false on a table that makeOldBatchTable has not
    // filled.
    t.nameIgnoresCase = db->scalar(QStringLiteral("select count(*) from KD_批量_共通 where 模板名称 = 'abc'")).toInt() == 1;
    t.indexKept = db->scalar(QStringLiteral("select count(*) from sqlite_master where name='ix_batch_name'")).toInt() == 1;
    return t;
}

// Sets both places the schema version can come from. Old rows are deleted first, so 版本号 ends with
// one row, or with none when row is nullptr; the ini value is written either way.
void setVersion(const QString &dbFile, const char *row, const char *ini) {
    auto db = testenv::openDb(dbFile);
    db->exec(QStringLiteral("delete from 版本号"));
    if (row)
        db->exec(QStringLiteral("insert into 版本号 (BanBenHao) values (?)"), {QString::fromUtf8(row)});
    platform::profile::write(platform::programPath(QStringLiteral("update.ini")), QStringLiteral("Version"),
                             QStringLiteral("数据库版本"), QString::fromUtf8(ini));
}

class UpdaterTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The updater is another program: it holds no share of the main
        // program's folder.
        platform::releaseProgramFolder();
        // A fatal failure here makes googletest skip the test body, while TearDown still runs.
        ASSERT_TRUE(updater::conn_access());
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the updater's connection goes before the base
        // fixture takes down the home its database lies in.
        updater::conn.reset();
        HomeTest::TearDown();
    }
};

// One starting state for dbUpgrade and its expected outcome. result and stepRun are separate
// because true also covers a database that needs no step: "Current" expects true with stepRun
// false.
struct GateCase {
    const char *name;
    bool oldTable;   // the table still has the spare columns
    const char *row; // BanBenHao, nullptr: no row
    const char *ini; // 数据库版本 of update.ini
    bool result;
    bool stepRun;
};
// googletest finds this overload by argument lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const GateCase &c, std::ostream *os) { *os << c.name; }

class Gate : public UpdaterTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, OlderDatabasesLoseTheSpareColumnsInOneStep) {
    const GateCase &c = GetParam();
    if (c.oldTable) {
        // The handle lives only in this block, so it is gone before dbUpgrade rebuilds the table
        // through its own connection.
        auto db = testenv::openDb(home->dbPath());
        makeOldBatchTable(*db);
    }
    setVersion(home->dbPath(), c.row, c.ini);
    // Taken after the version is set, so any difference in the later snapshot comes from dbUpgrade
    // alone.
    const Table before = readTable(home->dbPath());

    EXPECT_EQ(updater::dbUpgrade(), c.result);

    const Table after = readTable(home->dbPath());
    if (c.stepRun) {
        // The expected list is derived from the old one, which also fixes the order of the
        // remaining columns.
        QStringList expected = before.columns;
        expected.removeAll(QStringLiteral("备用字段1"));
        expected.removeAll(QStringLiteral("备用字段2"));
        EXPECT_EQ(after.columns, expected);
        EXPECT_EQ(after.rows, before.rows);
        // The comparison with before would still pass if both snapshots were misread in the same
        // way; the literal rows rule that out.
        EXPECT_EQ(after.rows, (QStringList{QStringLiteral("3|ABC|张三|√"), QStringLiteral("9|圆通|NULL|")}));
        EXPECT_TRUE(after.nameIgnoresCase);
        EXPECT_TRUE(after.indexKept);
        // Exactly one row must remain. For NoRowOlderIni, which starts with an empty 版本号, the step
        // has to insert the row and not just update it.
        EXPECT_EQ(after.versions, QStringList{QStringLiteral("2.7")});
    } else {
        EXPECT_EQ(after.columns, before.columns);
        EXPECT_EQ(after.rows, before.rows);
        EXPECT_EQ(after.versions, before.versions);
    }
    // The updater never writes update.ini.
    EXPECT_EQ(platform::profile::read(platform::programPath(QStringLiteral("update.ini")), QStringLiteral("Version"),
                                      QStringLiteral("数据库版本")),
              QString::fromUtf8(c.ini));
}

// The row in 版本号 outranks the ini value: RowBeforeIni has 2.7 in the row and 2.6 in the ini, and
// no step runs. Parts compare as numbers, so 2.10 is newer than 2.7 although it sorts lower as
// text, and "2.7." counts as 2.7. OlderButColumnsGone shows that a database marked 2.6 whose spare
// columns are already missing makes dbUpgrade return false and keeps its 2.6.
INSTANTIATE_TEST_SUITE_P(Cases, Gate,
                         ::testing::Values(GateCase{"Current", true, "2.7", "", true, false},
                                           GateCase{"Older", true, "2.6", "", true, true},
                                           GateCase{"NoRowOlderIni", true, nullptr, "2.6", true, true},
                                           GateCase{"NoRowCurrentIni", true, nullptr, "2.7", true, false},
                                           GateCase{"RowBeforeIni", true, "2.7", "2.6", true, false},
                                           GateCase{"TwoTenIsNewer", true, "2.10", "", true, false},
                                           GateCase{"TrailingDotIsCurrent", true, "2.7.", "", true, false},
                                           GateCase{"BothEmptyOnACurrentTable", false, nullptr, "", false, false},
                                           GateCase{"OlderButColumnsGone", false, "2.6", "", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The SQL holds what would mislead a plain split at commas and brackets: a "(" inside the quoted
// table name, a quoted ',' default, the comma in NUMERIC(10, 2) and two quoting styles. The
// comment "-- the key" stands after the first comma, so it counts as part of the next column and
// vanishes with it. "-- last" survives, and the line break after it keeps the closing bracket out
// of the comment.
TEST(UpdaterSchema, ColumnListIsRewrittenWithoutTheNamedColumns) {
    const QString sql = QStringLiteral("CREATE TABLE \"t(x\" (\n  a INTEGER PRIMARY KEY, -- the key\n"
                                       "  [备用字段1] TEXT DEFAULT ',', b NUMERIC(10, 2) COLLATE NOCASE,\n"
                                       "  \"备用字段2\" TEXT, c TEXT -- last\n) WITHOUT ROWID");
    EXPECT_EQ(updater::createWithoutColumns(sql, {QStringLiteral("备用字段1"), QStringLiteral("备用字段2")}, QStringLiteral("n")),
              QStringLiteral("CREATE TABLE \"n\" (\n  a INTEGER PRIMARY KEY,\n  b NUMERIC(10, 2) COLLATE NOCASE,\n"
                             "  c TEXT -- last\n\n) WITHOUT ROWID"));
    // Without a column list there is nothing to rewrite, and the result is an empty string.
    EXPECT_EQ(updater::createWithoutColumns(QStringLiteral("CREATE TABLE x"), {}, QStringLiteral("n")), QString());
}

// The window with a server offering the new main program, signed as a newer
// build of it than the one installed (as update.ini records it).
const QString kMain = QStringLiteral("墨鹭快递单");
const QString kOwn = QString::fromLatin1(MOLU_VERSION); // the updater's own version
// Appending a part makes this newer than kOwn whatever MOLU_VERSION is, so the tests need no
// change when the version moves. It must stay below kOwn, because constants in one file are
// initialised from top to bottom.
const QString kNewer = kOwn + QStringLiteral(".1");

// Starts each test in a state where a click would install: an old program on disk, its version
// recorded, and a correctly signed newer one on the server. A test then spoils or replaces just
// the part it is about.
class Install : public UpdaterTest {
public:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function, so the lines below
        // still run and TearDown finds its members built.
        UpdaterTest::SetUp();
        keys = std::make_unique<testenv::UpdateKeys>(server.root());
        // Kept short so that the BodyStalls case, where the server falls silent with the
        // connection open, ends soon.
        qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "0.5");
        shell = std::make_unique<apptest::ShellRecorder>();
        // Counts the request to end the program instead of carrying it out, which would end the
        // test run. The hook captures this fixture, so TearDown must replace it.
        update1::setEndProgram([this] { ++ended; });
        target = platform::programPath(kMain);
        testenv::writeFile(target, oldProgram);
        setInstalled(kOwn);
        serve(newProgram, keys->manifest(newProgram, kMain, kNewer));
    }
    void TearDown() override {
        shell.reset();
        // Replaces the hook that points at this fixture, which is destroyed right after TearDown.
        update1::setEndProgram([] { QCoreApplication::exit(0); });
        qunsetenv("MOLU_DOWNLOAD_STALL_SECONDS");
        // Some cases set this variable; left in place it would carry over into later tests of the
        // same process.
        qunsetenv("MOLU_UPDATE_PUBLIC_KEY");
        keys.reset();
        UpdaterTest::TearDown();
    }
    // The main program's version as it wrote it into update.ini at its start.
    static void setInstalled(const QString &version) {
        platform::profile::write(platform::programPath(QStringLiteral("update.ini")), QStringLiteral("Version"),
                                 QStringLiteral("程序版本号"), version);
    }
    // An empty manifest means that none is offered: its path then answers 404. Calling serve()
    // again replaces both routes, which is how a test offers something else for a second click.
    void serve(const Route &program, const QByteArray &manifest) {
        server.setRoute(kProgram, program);
        server.setRoute(kProgram + QStringLiteral(".manifest"), manifest.isEmpty() ? Route::answer(404) : Route::file(manifest));
    }
    void serve(const QByteArray &program, const QByteArray &manifest) { serve(Route::file(program), manifest); }
    // The program folder's files, the lock file aside (the updater's lock leaves it).
    QStringList folder() const {
        QStringList files = QDir(home->path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(platform::kFolderLockFile);
        return files;
    }
    // Compares the whole record of boxes, starts and ends, not just the last entry. The recorders
    // must therefore be empty and ended must be 0 before the click being checked.
    void expectInstalled(update1 &w, const QByteArray &program) {
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("升级成功！")});
        ASSERT_FALSE(boxes->calls.empty());
        EXPECT_EQ(boxes->calls.back().title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->calls.back().icon, platform::MsgIcon::None);
        EXPECT_EQ(w.errorFlag, 0);
        EXPECT_EQ(testenv::fileBytes(target), program);
        EXPECT_TRUE(QFileInfo(target).isExecutable());
        EXPECT_EQ(shell->opened, QStringList{QFileInfo(target).absoluteFilePath()});
        EXPECT_EQ(shell->args, QList<QStringList>{QStringList()});
        EXPECT_EQ(ended, 1);
    }
    void expectInstalled(update1 &w) { expectInstalled(w, newProgram); }

    // Declared before keys, so it is built earlier and destroyed later than the object that was
    // given its root.
    testhttp::Server server;
    std::unique_ptr<testenv::UpdateKeys> keys;
    std::unique_ptr<apptest::ShellRecorder> shell;
    int ended = 0;
    QString target;
    const QByteArray oldProgram = pattern(4 * 1024 * 1024, 'o');
    // Shorter than the old program by 1 MiB, so an overwrite that left the old tail in place would
    // fail the byte comparison.
    const QByteArray newProgram = pattern(3 * 1024 * 1024, 'n');
};

TEST_F(Install, SignedProgramReplacesTheOldOneExactlyAndIsStarted) {
    const QStringList before = folder();
    update1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("墨鹭快递单-软件升级..."));
    EXPECT_EQ(w.Label1->text(), QStringLiteral(" V") + QString::fromLatin1(MOLU_VERSION));
    // The label's text must fit the width the window gives it, otherwise it would be cut off.
    EXPECT_LE(w.Label_0->sizeHint().width(), w.Label_0->width());
    w.PushButton->click();
    expectInstalled(w);
    // The 3 * 1024 * 1024 bytes of newProgram, divided by 1024 * 1024, give 3.000.
    EXPECT_EQ(w.Label3->text(), QStringLiteral("已下载了3.000 MB,共计3.000 MB"));
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(readTable(home->dbPath()).versions, QStringList{QStringLiteral("2.7")});
}

// The installed main program is newer than this updater: only a still newer
// build replaces it; without update.ini the updater's own version is the floor.
TEST_F(Install, NewerThanTheInstalledProgramAndNotOlderThanTheUpdater) {
    // "9.1.0" equals "9.1" and is refused as not newer. 2.5 beats the installed 2.0 but is still
    // refused, because the updater's own version is a lower limit too. The table therefore relies
    // on MOLU_VERSION being no lower than 2.5 and below 9.2.
    const struct {
        const char *installed, *offered;
        bool installs;
    } cases[] = {
        {"9.1", "9.0", false}, {"9.1", "9.1", false}, {"9.1", "9.1.0", false},
        {"", "2.0", false},    {"2.0", "2.5", false}, {"9.1", "9.2", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " / " + c.offered);
        // Each round needs fresh state: a program installed by an earlier round or an old box
        // would spoil the exact comparisons below.
        testenv::writeFile(target, oldProgram);
        boxes->calls.clear();
        shell->opened.clear();
        shell->args.clear();
        ended = 0;
        setInstalled(QString::fromLatin1(c.installed));
        serve(newProgram, keys->manifest(newProgram, kMain, QString::fromLatin1(c.offered)));
        update1 w;
        w.PushButton_Click();
        if (c.installs) {
            expectInstalled(w);
        } else {
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_TRUE(boxes->calls[0].text.startsWith(kTransferError + QStringLiteral("下载的版本") + QString::fromLatin1(c.offered)))
                << boxes->calls[0].text.toStdString();
            EXPECT_EQ(testenv::fileBytes(target), oldProgram);
            EXPECT_EQ(ended, 0);
        }
    }
}

// One way for an offer to go wrong. arrange receives the good route and manifest by reference and
// may alter them, or use the fixture, before they are served.
struct Broken {
    const char *name;
    // Changes what the server offers (or what else the case needs).
    std::function<void(Install &, Route &, QByteArray &manifest)> arrange;
    const char *reason; // the start of the reason after the failure text; "" for any
};
// Prints the name, since the std::function member has no readable form.
void PrintTo(const Broken &b, std::ostream *os) { *os << b.name; }

class InstallRefused : public Install, public ::testing::WithParamInterface<Broken> {};

TEST_P(InstallRefused, OldProgramStaysAndARetrySucceeds) {
    Route r = Route::file(newProgram);
    // Signed before arrange runs, so a case that then changes the route leaves a manifest
    // describing the original bytes.
    QByteArray manifest = keys->manifest(newProgram, kMain, kNewer);
    GetParam().arrange(*this, r, manifest);
    serve(r, manifest);
    const QStringList before = folder();
    update1 w;
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    const QString reason = kTransferError + QString::fromUtf8(GetParam().reason);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(reason)) << boxes->calls[0].text.toStdString();
    // For a case without a fixed reason the check above only covers the common front part; this
    // one makes sure some reason follows it.
    EXPECT_GT(boxes->calls[0].text.size(), kTransferError.size());
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(w.errorFlag, 1);
    EXPECT_TRUE(w.PushButton->isEnabled());
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    // A refused download must leave no partial file beside the program.
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(shell->opened.isEmpty());
    EXPECT_EQ(ended, 0);

    boxes->calls.clear();
    // Only KeyFromTheEnvironment sets this; clearing it lets the retry be the same for all cases.
    qunsetenv("MOLU_UPDATE_PUBLIC_KEY");
    // Different bytes, size and version from the first offer, so success here cannot come from
    // something kept from the refused attempt. The same window is used on purpose: its errorFlag
    // has to go from 1 back to 0.
    const QByteArray newest = pattern(2 * 1024 * 1024, 'z');
    serve(newest, keys->manifest(newest, kMain, kNewer + QStringLiteral(".1")));
    w.PushButton->click();
    expectInstalled(w, newest);
}

using Manifest = QByteArray;

// Cases that name a reason pin down which check refused the offer; in the transfer failures any
// reason will do. AlteredByte flips a single bit and keeps the length, so size alone cannot reveal
// it. OlderSignedBuild and SameSignedBuild carry valid signatures and must fail on the version
// alone. ManifestWithItsVersionEdited shows that the version line is covered by the signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallRefused,
    ::testing::Values(
        Broken{"Unsigned", [](Install &, Route &, Manifest &m) { m.clear(); }, "没有取到升级文件的签名"},
        Broken{"AlteredByte", [](Install &, Route &r, Manifest &) { r.body[123456] = char(r.body[123456] ^ 1); },
               "升级文件的签名不对"},
        Broken{"NoContentLength", [](Install &, Route &r, Manifest &) { r.length = Route::Length::None; }, ""},
        Broken{"ZeroContentLength",
               [](Install &, Route &r, Manifest &) {
                   // The header announces 0 bytes although the route still holds the 3 MiB
                   // program.
                   r.length = Route::Length::Given;
                   r.announced = 0;
               },
               ""},
        Broken{"BodyEndsShort",
               [](Install &, Route &r, Manifest &) {
                   // Stops after 1000000 of 3145728 bytes and closes the connection. BodyStalls
                   // stops at the same point but leaves it open, so there only the stall limit can
                   // end the wait.
                   r.stopAfter = 1000000;
                   r.closeAtStop = true;
               },
               ""},
        Broken{"BodyStalls", [](Install &, Route &r, Manifest &) { r.stopAfter = 1000000; }, ""},
        Broken{"NotFound", [](Install &, Route &r, Manifest &) { r = Route::answer(404); }, ""},
        Broken{"ManifestForOtherBytes",
               [](Install &t, Route &, Manifest &m) { m = t.keys->manifest("another program", kMain, kNewer); },
               "升级文件的签名不对"},
        Broken{"OlderSignedBuild",
               [](Install &t, Route &, Manifest &m) { m = t.keys->manifest(t.newProgram, kMain, QStringLiteral("2.6")); },
               "下载的版本2.6不比当前版本"},
        Broken{"SameSignedBuild",
               [](Install &t, Route &, Manifest &m) { m = t.keys->manifest(t.newProgram, kMain, kOwn); },
               "下载的版本" MOLU_VERSION "不比当前版本" MOLU_VERSION "新"},
        Broken{"UpdaterServedAsTheMainProgram",
               [](Install &t, Route &r, Manifest &m) {
                   // Signature, digest and version are all in order here; only the program name
                   // inside the manifest differs from the one wanted.
                   const QByteArray updater = pattern(100000, 'u');
                   r = Route::file(updater);
                   m = t.keys->manifest(updater, QStringLiteral("update"), kNewer);
               },
               "下载的是“update”，不是“墨鹭快递单”"},
        Broken{"KeyFromTheEnvironment",
               [](Install &t, Route &, Manifest &m) {
                   // The manifest and the key in the environment fit each other, so the refusal
                   // shows that the updater does not take its key from there.
                   QByteArray pk, sk;
                   platform::signature::makeKeyPair(pk, sk);
                   qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(pk).toLatin1());
                   m = testenv::UpdateKeys::manifestWith(sk, t.newProgram, kMain, kNewer);
               },
               "升级文件的签名不对"},
        Broken{"ManifestWithItsVersionEdited",
               [](Install &, Route &, Manifest &m) { m.replace("version=" + kNewer.toLatin1(), "version=99"); },
               "升级文件的签名不对"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Install, NoServerRootAndNoKeyChangeNothing) {
    qputenv("MOLU_UPDATE_ROOT", "");
    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(boxes->texts(), QStringList{kTransferError + QStringLiteral("没有设置升级服务器的地址")});
    // Still empty after the first click, so the list checked further down belongs to the second
    // click alone.
    EXPECT_TRUE(server.requested().isEmpty());

    qputenv("MOLU_UPDATE_ROOT", server.root().toUtf8());
    // A build without a key, whatever the environment says.
    keys->trusted.reset();
    // Holds an empty trusted key until the end of the test. The fixture's own key is dropped first
    // so that it no longer applies.
    core::updates::TrustedKeyForTests none{QString()};
    qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(keys->publicKey).toLatin1());
    boxes->calls.clear();
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(kTransferError + QStringLiteral("没有设置软件发布者的公钥")));
    // The program is fetched before the key is looked up, and a missing key then stops the work
    // before the manifest is requested.
    EXPECT_EQ(server.requested(), QStringList{kProgram}); // no manifest asked for
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    EXPECT_TRUE(shell->opened.isEmpty());
}

// Without the test seam the trusted key is the build's alone: a key in the
// environment is not taken, even when it signed what the server offers.
TEST_F(Install, AKeyInTheEnvironmentIsNotTrusted) {
    keys->trusted.reset();
    qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(keys->publicKey).toLatin1());
    const QString built = QString::fromLatin1(MOLU_BUILT_UPDATE_KEY);
    EXPECT_EQ(core::updates::trustedKey(), built);
    update1 w;
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The build may or may not carry a key. Without one the updater reports that the key is
    // missing; with one, the manifest signed by the test's key fails verification. Both refuse the
    // offer.
    const QString reason = built.isEmpty() ? QStringLiteral("没有设置软件发布者的公钥") : QStringLiteral("升级文件的签名不对");
    EXPECT_TRUE(boxes->calls[0].text.startsWith(kTransferError + reason)) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    EXPECT_TRUE(shell->opened.isEmpty());
}

// The schema step comes before the download. When it fails, the server must not have been asked
// for anything, and the table, the version and the old program must be as before.
TEST_F(Install, FailedSchemaStepDownloadsNothing) {
    setVersion(home->dbPath(), nullptr, "");
    const Table before = readTable(home->dbPath());
    update1 w;
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("更新数据库，出错了。"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("操作失败"));
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(w.PushButton->isEnabled());
    EXPECT_TRUE(server.requested().isEmpty());
    const Table after = readTable(home->dbPath());
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.versions, before.versions);
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
}

TEST_F(Install, NoDatabaseOpensTheWindowAndTheButtonReportsTheError) {
    // Both connections are let go before the database file is removed, so Main() has to open the
    // database anew and fails.
    updater::conn.reset();
    MainModule::conn->close();
    ASSERT_TRUE(QFile::remove(home->dbPath()));
    updater::Main();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("数据库连接失败"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Exclamation);
    update1 *w = nullptr;
    // Main() hands back no window, so the test looks for a visible update1 among the top-level
    // widgets; this also proves that the window opened despite the error.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *u = qobject_cast<update1 *>(t); u && u->isVisible())
            w = u;
    ASSERT_NE(w, nullptr);
    w->PushButton->click();
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("出错:update1，过程：PushButton_Click,对象关闭时，不允许操作。"));
    EXPECT_TRUE(server.requested().isEmpty());
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    w->close();
    // The test disposes of the window itself, as Main() returned with it still open.
    delete w;
}

TEST_F(Install, ClosingTheWindowDuringTheTransferEndsItQuietly) {
    // Long enough that the stall limit does not end the transfer before the window is closed,
    // which would bring up an error box.
    qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "20");
    Route slow = Route::file(newProgram);
    // The server sends 500000 bytes and then waits with the connection open, holding the transfer
    // at a known point.
    slow.stopAfter = 500000;
    serve(slow, keys->manifest(newProgram, kMain, kNewer));
    const QStringList before = folder();
    update1 w;
    w.show();
    QTimer poll;
    // PushButton_Click returns only when the transfer is over, so the close has to come from a
    // timer served while it waits. The progress bar counts bytes, and 500000 means that all the
    // server will send has arrived.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w.ProgressBar1->value() == 500000)
            w.close();
    });
    poll.start(5);
    w.PushButton_Click();
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // Closing counts as a failed run although no box appears.
    EXPECT_EQ(w.errorFlag, 1);
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(shell->opened.isEmpty());
    EXPECT_EQ(ended, 0);
}

// Another program holding the program folder (a running main program) stops
// the updater before anything changes; once it is killed, its lock file
// blocks nothing.
TEST_F(Install, RunningMainProgramBlocksAndAKilledOneDoesNot) {
    {
        // The block closes this handle before the snapshot is read and the updater is started.
        auto db = testenv::openDb(home->dbPath());
        makeOldBatchTable(*db);
        db->exec(QStringLiteral("update 版本号 set BanBenHao='2.6'"));
    }
    const Table before = readTable(home->dbPath());
    // A main program holding the folder shared.
    testenv::SharedLockHolder other(QDir(home->path()).filePath(platform::kFolderLockFile));
    ASSERT_TRUE(other.held());

    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请先关闭[rozezez],再进行升级操作")});
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(server.requested().isEmpty());
    const Table untouched = readTable(home->dbPath());
    EXPECT_EQ(untouched.columns, before.columns);
    // The version is still 2.6, so the folder is checked before the schema step, not just before
    // the download.
    EXPECT_EQ(untouched.versions, QStringList{QStringLiteral("2.6")});
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);

    ASSERT_TRUE(other.kill());
    // The lock file has to outlive its holder, or the second click would not show that the lock
    // counts and not the file.
    ASSERT_TRUE(QFileInfo::exists(QDir(home->path()).filePath(platform::kFolderLockFile)));
    boxes->calls.clear();
    w.PushButton_Click();
    expectInstalled(w);
    // The second click also ran the schema step that the first one never reached.
    EXPECT_FALSE(readTable(home->dbPath()).columns.contains(QStringLiteral("备用字段1")));
}

// The real hand-over: the installed program starts in the program folder
// with no arguments.
TEST_F(Install, InstalledProgramRunsInTheProgramFolderWithoutArguments) {
    // With the recorder gone, the installed file is really started; the end-program hook still
    // only counts.
    shell.reset(); // a real start
    // The script writes its physical working directory and its argument count, which is why the
    // expected text uses canonicalPath() and ends in " 0".
    const QByteArray script = "#!/bin/sh\necho \"$(pwd -P) $#\" > started.txt\n";
    serve(script, keys->manifest(script, kMain, kNewer));
    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(ended, 1);
    const QString mark = QDir(home->path()).filePath(QStringLiteral("started.txt"));
    QElapsedTimer clock;
    clock.start();
    // The program runs on its own, so the test polls for up to 10 seconds. An empty file counts as
    // not ready, because the shell creates it before echo writes to it.
    while (testenv::fileBytes(mark).isEmpty() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(testenv::fileBytes(mark)), QDir(home->path()).canonicalPath() + QStringLiteral(" 0\n"));
}

// The maker's tool: a new key pair, a signed manifest beside each file, and a
// check that the programs' own reading agrees with.
TEST(SigningTool, KeysManifestsAndVerification) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("maker.key"));
    const QString updaterFile = dir.filePath(QStringLiteral("update.exe"));
    const QString mainFile = dir.filePath(QStringLiteral("墨鹭快递单"));
    testenv::writeFile(updaterFile, pattern(50000, 'p'));
    testenv::writeFile(mainFile, pattern(70000, 'm'));
    // Returns the tool's exit code, or -1 if it crashed. Output is trimmed at both ends only, so
    // line breaks between the reports for several files stay.
    auto run = [](const QStringList &args, QByteArray *out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(MOLU_SIGN_TOOL), args);
        p.waitForFinished();
        if (out)
            *out = p.readAllStandardOutput().trimmed();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QByteArray publicHex;
    ASSERT_EQ(run({QStringLiteral("keygen"), secret}, &publicHex), 0);
    // 64 hex digits stand for 32 key bytes.
    EXPECT_EQ(publicHex.size(), 64);
    // The secret key file must be readable by neither its group nor others.
    EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_NE(run({QStringLiteral("keygen"), secret}), 0); // never overwritten
    QByteArray again;
    // The public key can be derived again from the secret file and must match the one printed by
    // keygen.
    EXPECT_EQ(run({QStringLiteral("public"), secret}, &again), 0);
    EXPECT_EQ(again, publicHex);

    // A version must be numbers joined by ".".
    for (const char *bad : {"3.2.x", "", "3..2", "v3"})
        EXPECT_NE(run({QStringLiteral("sign"), secret, QString::fromLatin1(bad), updaterFile}), 0) << bad;
    // The refused calls above must not have written a manifest.
    EXPECT_FALSE(QFileInfo::exists(updaterFile + QStringLiteral(".manifest")));

    ASSERT_EQ(run({QStringLiteral("sign"), secret, QStringLiteral("3.2.16"), updaterFile, mainFile}), 0);
    const QByteArray key = platform::signature::fromHex(QString::fromLatin1(publicHex), platform::signature::kPublicKeyBytes);
    // The program name in the manifest is the file name without its extension: update.exe becomes
    // "update".
    const struct {
        QString file, program;
        qint64 size;
    } signedFiles[] = {{updaterFile, QStringLiteral("update"), 50000}, {mainFile, kMain, 70000}};
    for (const auto &f : signedFiles) {
        QString why;
        // Read with the function from core and not with the tool, so a difference between their
        // formats would show here.
        const auto m = core::updates::readSignedManifest(testenv::fileBytes(f.file + QStringLiteral(".manifest")), key, &why);
        ASSERT_TRUE(m.has_value()) << why.toStdString();
        EXPECT_EQ(m->program, f.program);
        EXPECT_EQ(m->version, QStringLiteral("3.2.16"));
        EXPECT_EQ(m->size, f.size);
        EXPECT_EQ(m->sha256, platform::signature::fileDigest(f.file));
    }
    QByteArray said;
    EXPECT_EQ(run({QStringLiteral("verify"), QString::fromLatin1(publicHex), updaterFile, mainFile}, &said), 0);
    // One line for each file, in the order of the arguments.
    EXPECT_EQ(QString::fromUtf8(said), updaterFile + QStringLiteral(": good signature, update 3.2.16\n") + mainFile +
                                           QStringLiteral(": good signature, 墨鹭快递单 3.2.16"));

    QByteArray otherPublic, otherSecret;
    platform::signature::makeKeyPair(otherPublic, otherSecret);
    EXPECT_EQ(run({QStringLiteral("verify"), platform::signature::toHex(otherPublic), updaterFile}), 1);
    // Same length as before but with every byte changed, so only the digest can give it away.
    testenv::writeFile(updaterFile, pattern(50000, 'q'));
    EXPECT_EQ(run({QStringLiteral("verify"), QString::fromLatin1(publicHex), updaterFile}), 1);
}

} // namespace
