/*
 * Gives tests a throwaway program folder and the helpers that work on it. The database is built
 * once per process and copied into each Home that asks for one; Home points the process-wide
 * MOLU_HOME at its folder, so two of them must not overlap. HomeTest adds the message-box
 * recorder, the shared connection and the folder lock, and takes them down again after each test.
 */
#include "tests/common/testenv.h"

#include "core/dbsetup.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "core/shipped.h"
#include "platform/folderlock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace testenv {

QString masterDatabase() {
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        file = QDir(dir.path()).filePath(QStringLiteral("db.mdb"));
        core::dbsetup::prepare(file, core::settings::databasePassword());
    }
    return file;
}

Home::Home(bool withDatabase) {
    qputenv("MOLU_HOME", m_dir.path().toLocal8Bit());
    if (withDatabase)
        QFile::copy(masterDatabase(), dbPath());
    core::shipped::install(m_dir.path());
}

// The connection has to close here, because m_dir is destroyed after this body and removes the
// folder with the database in it.
Home::~Home() {
    if (MainModule::conn)
        MainModule::conn->close();
    qunsetenv("MOLU_HOME");
}

QString Home::path(const QString &relative) const {
    return relative.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(relative);
}

std::unique_ptr<platform::Database> openDb(const QString &file) {
    auto db = std::make_unique<platform::Database>();
    db->open(file, core::settings::databasePassword());
    return db;
}

QByteArray fileBytes(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool runProgram(const QString &program, const QStringList &args, const QString &input) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    p.write(input.toUtf8());
    p.closeWriteChannel();
    return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// With sh -c the first argument after the script becomes $0, so the file name reaches the shell
// without quoting.
SharedLockHolder::SharedLockHolder(const QString &lockFile) : m_process(std::make_unique<QProcess>()) {
    // flock(1) locks the shell's own descriptor and has ended when the shell
    // says so; the shell then becomes the sleep, keeping the descriptor.
    m_process->start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec 9>>\"$0\" && flock -s 9 && echo held && exec sleep 600"),
                                            lockFile});
    if (!m_process->waitForStarted(20000))
        return;
    QDeadlineTimer deadline(20000);
    // Ends at a full line, at the end of the process or after 20 s. If flock fails, the && chain
    // stops before the echo and held() stays false.
    while (!m_process->canReadLine() && m_process->state() == QProcess::Running && !deadline.hasExpired())
        m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    m_held = m_process->canReadLine() && m_process->readLine().trimmed() == "held";
}

SharedLockHolder::~SharedLockHolder() { kill(); }

// The execs keep one process id from shell to sleep, so a single kill ends the owner of the
// descriptor. A holder that has already ended counts as success, which lets the destructor call
// this again.
bool SharedLockHolder::kill() {
    if (m_process->state() == QProcess::NotRunning)
        return true;
    m_process->kill();
    return m_process->waitForFinished(20000);
}

void writeFile(const QString &file, const QByteArray &bytes) {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The answerer captures this, so the destructor has to take it away before the counter is gone.
BeepCounter::BeepCounter() {
    platform::setBeepAnswerer([this] { ++count; });
}

BeepCounter::~BeepCounter() { platform::setBeepAnswerer({}); }

} // namespace testenv

// The folder comes first because the connection opens the database in it, and the recorder before
// conn_access so that a failure can show the recorded texts. A failed assertion skips the test
// body, but TearDown still runs, hence its check of conn.
void HomeTest::SetUp() {
    home = std::make_unique<testenv::Home>();
    boxes = std::make_unique<platform::MsgBoxRecorder>();
    ASSERT_TRUE(MainModule::conn_access()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // As the started program does.
    ASSERT_TRUE(platform::holdProgramFolder());
    MainModule::CaoZuoYuan_ID.clear();
    MainModule::CaoZuoYuan_MC.clear();
}

void HomeTest::TearDown() {
    boxes.reset();
    if (MainModule::conn)
        MainModule::conn->close();
    platform::releaseProgramFolder();
    home.reset();
}

// The denial is a row in 权限表. Both names must match a row of 软件功能表, otherwise the select is empty
// and nothing is denied.
void signInWithout(const char *module, const char *right) {
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号) select 2, 模块编号 from 软件功能表 "
                                         "where 功能模块 = ? and 权限名称 = ?"),
                          {QString::fromUtf8(module), QString::fromUtf8(right)});
    MainModule::CaoZuoYuan_ID = QStringLiteral("2");
}
