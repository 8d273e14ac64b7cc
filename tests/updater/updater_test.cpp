#include "core/mainmodule.h"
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

using testhttp::Route;

namespace {

const QString kProgram = QStringLiteral("zezeviroda/墨鹭快递单.exe");
const QString kTransferError = QStringLiteral("出错:update1，过程：Inet1_StateChanged,原因是：");
const QString kTable = QStringLiteral("KD_批量_共通");

QByteArray pattern(int n, char seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 13 + i / 4099);
    return b;
}

// The shape of the table before schema 2.7: the two spare columns, an index
// and rows whose values and name collation must survive the rebuild.
void makeOldBatchTable(platform::Database &db) {
    db.exec(QStringLiteral("alter table KD_批量_共通 add column 备用字段1 TEXT"));
    db.exec(QStringLiteral("alter table KD_批量_共通 add column [备用字段2] TEXT"));
    db.exec(QStringLiteral("create index ix_batch_name on KD_批量_共通(模板名称)"));
    db.exec(QStringLiteral("insert into KD_批量_共通 (序号,模板名称,寄件人姓名,勾选14,备用字段1,备用字段2) values "
                           "(3,'ABC','张三','√','x','y'),(9,'圆通',NULL,'','p',NULL)"));
}

struct Table {
    QStringList columns;
    QStringList rows;     // 序号|模板名称|寄件人姓名|勾选14
    QStringList versions; // BanBenHao of every 版本号 row
    bool nameIgnoresCase; // 模板名称 = 'abc' finds 'ABC'
    bool indexKept;
};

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
    t.nameIgnoresCase = db->scalar(QStringLiteral("select count(*) from KD_批量_共通 where 模板名称 = 'abc'")).toInt() == 1;
    t.indexKept = db->scalar(QStringLiteral("select count(*) from sqlite_master where name='ix_batch_name'")).toInt() == 1;
    return t;
}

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
        ASSERT_TRUE(updater::conn_access());
    }
    void TearDown() override {
        updater::conn.reset();
        HomeTest::TearDown();
    }
};

struct GateCase {
    const char *name;
    bool oldTable;   // the table still has the spare columns
    const char *row; // BanBenHao, nullptr: no row
    const char *ini; // 数据库版本 of update.ini
    bool result;
    bool stepRun;
};
void PrintTo(const GateCase &c, std::ostream *os) { *os << c.name; }

class Gate : public UpdaterTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, OlderDatabasesLoseTheSpareColumnsInOneStep) {
    const GateCase &c = GetParam();
    if (c.oldTable) {
        auto db = testenv::openDb(home->dbPath());
        makeOldBatchTable(*db);
    }
    setVersion(home->dbPath(), c.row, c.ini);
    const Table before = readTable(home->dbPath());

    EXPECT_EQ(updater::dbUpgrade(), c.result);

    const Table after = readTable(home->dbPath());
    if (c.stepRun) {
        QStringList expected = before.columns;
        expected.removeAll(QStringLiteral("备用字段1"));
        expected.removeAll(QStringLiteral("备用字段2"));
        EXPECT_EQ(after.columns, expected);
        EXPECT_EQ(after.rows, before.rows);
        EXPECT_EQ(after.rows, (QStringList{QStringLiteral("3|ABC|张三|√"), QStringLiteral("9|圆通|NULL|")}));
        EXPECT_TRUE(after.nameIgnoresCase);
        EXPECT_TRUE(after.indexKept);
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

INSTANTIATE_TEST_SUITE_P(Cases, Gate,
                         ::testing::Values(GateCase{"Current", true, "2.7", "", true, false},
                                           GateCase{"Older", true, "2.6", "", true, true},
                                           GateCase{"NoRowOlderIni", true, nullptr, "2.6", true, true},
                                           GateCase{"NoRowCurrentIni", true, nullptr, "2.7", true, false},
                                           GateCase{"RowBeforeIni", true, "2.7", "2.6", true, false},
                                           GateCase{"TwoTenIsNewer", true, "2.10", "", true, false},
                                           GateCase{"BothEmptyOnACurrentTable", false, nullptr, "", false, false},
                                           GateCase{"OlderButColumnsGone", false, "2.6", "", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UpdaterSchema, ColumnListIsRewrittenWithoutTheNamedColumns) {
    const QString sql = QStringLiteral("CREATE TABLE \"t(x\" (\n  a INTEGER PRIMARY KEY, -- the key\n"
                                       "  [备用字段1] TEXT DEFAULT ',', b NUMERIC(10, 2) COLLATE NOCASE,\n"
                                       "  \"备用字段2\" TEXT, c TEXT -- last\n) WITHOUT ROWID");
    EXPECT_EQ(updater::createWithoutColumns(sql, {QStringLiteral("备用字段1"), QStringLiteral("备用字段2")}, QStringLiteral("n")),
              QStringLiteral("CREATE TABLE \"n\" (\n  a INTEGER PRIMARY KEY,\n  b NUMERIC(10, 2) COLLATE NOCASE,\n"
                             "  c TEXT -- last\n\n) WITHOUT ROWID"));
    EXPECT_EQ(updater::createWithoutColumns(QStringLiteral("CREATE TABLE x"), {}, QStringLiteral("n")), QString());
}

// The window with a server offering the new main program.
class Install : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        keys = std::make_unique<testenv::UpdateKeys>(server.root());
        qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "0.5");
        shell = std::make_unique<apptest::ShellRecorder>();
        update1::setEndProgram([this] { ++ended; });
        target = platform::programPath(QStringLiteral("墨鹭快递单"));
        testenv::writeFile(target, oldProgram);
        serve(newProgram, keys->sign(newProgram));
    }
    void TearDown() override {
        shell.reset();
        update1::setEndProgram([] { QCoreApplication::exit(0); });
        qunsetenv("MOLU_DOWNLOAD_STALL_SECONDS");
        keys.reset();
        UpdaterTest::TearDown();
    }
    void serve(const Route &program, const QByteArray &signature) {
        server.setRoute(kProgram, program);
        server.setRoute(kProgram + QStringLiteral(".sig"), signature.isEmpty() ? Route::answer(404) : Route::file(signature));
    }
    void serve(const QByteArray &program, const QByteArray &signature) { serve(Route::file(program), signature); }
    // The program folder's files, the lock file aside (the updater's lock leaves it).
    QStringList folder() const {
        QStringList files = QDir(home->path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(platform::kFolderLockFile);
        return files;
    }
    void expectInstalled(update1 &w) {
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("升级成功！")});
        ASSERT_FALSE(boxes->calls.empty());
        EXPECT_EQ(boxes->calls.back().title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->calls.back().icon, platform::MsgIcon::None);
        EXPECT_EQ(w.errorFlag, 0);
        EXPECT_EQ(testenv::fileBytes(target), newProgram);
        EXPECT_TRUE(QFileInfo(target).isExecutable());
        EXPECT_EQ(shell->opened, QStringList{QFileInfo(target).absoluteFilePath()});
        EXPECT_EQ(shell->args, QList<QStringList>{QStringList()});
        EXPECT_EQ(ended, 1);
    }

    testhttp::Server server;
    std::unique_ptr<testenv::UpdateKeys> keys;
    std::unique_ptr<apptest::ShellRecorder> shell;
    int ended = 0;
    QString target;
    const QByteArray oldProgram = pattern(4 * 1024 * 1024, 'o');
    const QByteArray newProgram = pattern(3 * 1024 * 1024, 'n');
};

TEST_F(Install, SignedProgramReplacesTheOldOneExactlyAndIsStarted) {
    const QStringList before = folder();
    update1 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("墨鹭快递单-软件升级..."));
    EXPECT_EQ(w.Label1->text(), QStringLiteral(" V") + QString::fromLatin1(MOLU_VERSION));
    EXPECT_LE(w.Label_0->sizeHint().width(), w.Label_0->width());
    w.PushButton->click();
    expectInstalled(w);
    EXPECT_EQ(w.Label3->text(), QStringLiteral("已下载了3.000 MB,共计3.000 MB"));
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(readTable(home->dbPath()).versions, QStringList{QStringLiteral("2.7")});
}

struct Broken {
    const char *name;
    int kind;
};
void PrintTo(const Broken &b, std::ostream *os) { *os << b.name; }

class InstallRefused : public Install, public ::testing::WithParamInterface<Broken> {};

TEST_P(InstallRefused, OldProgramStaysAndARetrySucceeds) {
    Route r = Route::file(newProgram);
    QByteArray signature = keys->sign(newProgram);
    switch (GetParam().kind) {
    case 0: signature.clear(); break;                   // unsigned
    case 1: r.body[123456] = char(r.body[123456] ^ 1); break; // altered byte
    case 2: r.length = Route::Length::None; break;
    case 3: r.length = Route::Length::Given; r.announced = 0; break;
    case 4: r.stopAfter = 1000000; r.closeAtStop = true; break;
    case 5: r.stopAfter = 1000000; break; // stalls
    case 6: r = Route::answer(404); break;
    case 7: signature = keys->sign("another program"); break;
    }
    serve(r, signature);
    const QStringList before = folder();
    update1 w;
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(kTransferError)) << boxes->calls[0].text.toStdString();
    EXPECT_GT(boxes->calls[0].text.size(), kTransferError.size());
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(w.errorFlag, 1);
    EXPECT_TRUE(w.PushButton->isEnabled());
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(shell->opened.isEmpty());
    EXPECT_EQ(ended, 0);

    boxes->calls.clear();
    serve(newProgram, keys->sign(newProgram));
    w.PushButton->click();
    expectInstalled(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallRefused,
                         ::testing::Values(Broken{"Unsigned", 0}, Broken{"AlteredByte", 1}, Broken{"NoContentLength", 2},
                                           Broken{"ZeroContentLength", 3}, Broken{"BodyEndsShort", 4},
                                           Broken{"BodyStalls", 5}, Broken{"NotFound", 6}, Broken{"SignatureOfAnotherFile", 7}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Install, NoServerRootAndNoKeyChangeNothing) {
    qputenv("MOLU_UPDATE_ROOT", "");
    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(boxes->texts(), QStringList{kTransferError + QStringLiteral("没有设置升级服务器的地址")});
    EXPECT_TRUE(server.requested().isEmpty());

    qputenv("MOLU_UPDATE_ROOT", server.root().toUtf8());
    qputenv("MOLU_UPDATE_PUBLIC_KEY", "");
    boxes->calls.clear();
    w.PushButton_Click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(kTransferError + QStringLiteral("没有设置软件发布者的公钥")));
    EXPECT_EQ(server.requested(), QStringList{kProgram}); // no signature asked for
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);
    EXPECT_TRUE(shell->opened.isEmpty());
}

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
    updater::conn.reset();
    MainModule::conn->close();
    ASSERT_TRUE(QFile::remove(home->dbPath()));
    updater::Main();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("数据库连接失败"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Exclamation);
    update1 *w = nullptr;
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
    delete w;
}

TEST_F(Install, ClosingTheWindowDuringTheTransferEndsItQuietly) {
    qputenv("MOLU_DOWNLOAD_STALL_SECONDS", "20");
    Route slow = Route::file(newProgram);
    slow.stopAfter = 500000;
    serve(slow, keys->sign(newProgram));
    const QStringList before = folder();
    update1 w;
    w.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w.ProgressBar1->value() == 500000)
            w.close();
    });
    poll.start(5);
    w.PushButton_Click();
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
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
        auto db = testenv::openDb(home->dbPath());
        makeOldBatchTable(*db);
        db->exec(QStringLiteral("update 版本号 set BanBenHao='2.6'"));
    }
    const Table before = readTable(home->dbPath());
    QProcess other;
    // One process holding a shared flock on the lock file, as a main program does.
    other.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\"; flock -s 9; exec sleep 60"),
                                       QDir(home->path()).filePath(platform::kFolderLockFile)});
    ASSERT_TRUE(other.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        platform::FolderLock probe(home->path());
        if (!probe.lockExclusive(0))
            break;
        probe.unlock();
        ASSERT_LT(clock.elapsed(), 10000) << "the other program never took its lock";
        QThread::msleep(20);
    }

    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("请先关闭[rozezez],再进行升级操作")});
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(server.requested().isEmpty());
    const Table untouched = readTable(home->dbPath());
    EXPECT_EQ(untouched.columns, before.columns);
    EXPECT_EQ(untouched.versions, QStringList{QStringLiteral("2.6")});
    EXPECT_EQ(testenv::fileBytes(target), oldProgram);

    other.kill();
    other.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(QDir(home->path()).filePath(platform::kFolderLockFile)));
    boxes->calls.clear();
    w.PushButton_Click();
    expectInstalled(w);
    EXPECT_FALSE(readTable(home->dbPath()).columns.contains(QStringLiteral("备用字段1")));
}

// The real hand-over: the installed program starts in the program folder
// with no arguments.
TEST_F(Install, InstalledProgramRunsInTheProgramFolderWithoutArguments) {
    shell.reset(); // a real start
    const QByteArray script = "#!/bin/sh\necho \"$(pwd -P) $#\" > started.txt\n";
    serve(script, keys->sign(script));
    update1 w;
    w.PushButton_Click();
    EXPECT_EQ(ended, 1);
    const QString mark = QDir(home->path()).filePath(QStringLiteral("started.txt"));
    QElapsedTimer clock;
    clock.start();
    while (testenv::fileBytes(mark).isEmpty() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(testenv::fileBytes(mark)), QDir(home->path()).canonicalPath() + QStringLiteral(" 0\n"));
}

// The maker's tool: a new key pair, signatures beside the files, and a check
// that the programs' own verification agrees with.
TEST(SigningTool, KeysSignaturesAndVerification) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("maker.key"));
    const QString program = dir.filePath(QStringLiteral("update"));
    testenv::writeFile(program, pattern(50000, 'p'));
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
    EXPECT_EQ(publicHex.size(), 64);
    EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_NE(run({QStringLiteral("keygen"), secret}), 0); // never overwritten
    QByteArray again;
    EXPECT_EQ(run({QStringLiteral("public"), secret}, &again), 0);
    EXPECT_EQ(again, publicHex);

    ASSERT_EQ(run({QStringLiteral("sign"), secret, program}), 0);
    const QByteArray sig = testenv::fileBytes(program + QStringLiteral(".sig"));
    const QByteArray key = platform::signature::fromHex(QString::fromLatin1(publicHex), platform::signature::kPublicKeyBytes);
    EXPECT_TRUE(platform::signature::verifyFile(program, sig, key));
    EXPECT_EQ(run({QStringLiteral("verify"), QString::fromLatin1(publicHex), program}), 0);

    QByteArray otherPublic, otherSecret;
    platform::signature::makeKeyPair(otherPublic, otherSecret);
    EXPECT_FALSE(platform::signature::verifyFile(program, sig, otherPublic));
    testenv::writeFile(program, pattern(50000, 'q'));
    EXPECT_FALSE(platform::signature::verifyFile(program, sig, key));
    EXPECT_NE(run({QStringLiteral("verify"), QString::fromLatin1(publicHex), program}), 0);
}

} // namespace
