#pragma once
// Every test runs in a fresh program folder (MOLU_HOME) holding a fresh db.mdb.
#include "platform/db.h"
#include "platform/seams.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace testenv {

// A new program folder with a copy of a freshly built database and the
// shipped files of data/files/; MOLU_HOME points at it while the object lives.
class Home {
public:
    explicit Home(bool withDatabase = true);
    ~Home();
    QString path(const QString &relative = {}) const;
    QString dbPath() const { return path(QStringLiteral("db.mdb")); }

private:
    QTemporaryDir m_dir;
};

// Path of a freshly built database shared by the process (read-only master).
QString masterDatabase();

// Opens a database file with the program's password.
std::unique_ptr<platform::Database> openDb(const QString &file);

// Runs another program to its end, input on its standard input: true when
// it exited with 0 (another program working on the same file).
bool runProgram(const QString &program, const QStringList &args, const QString &input = {});

// Another program holding a shared flock on a lock file, as a running
// program or upload run does: one process that took the lock itself and
// holds nothing else (no child of its own shares the descriptor), so once
// kill() returns no one holds it, however the machine schedules processes.
class SharedLockHolder {
public:
    // Returns once the lock is held, or after 20 s without it (held() false).
    explicit SharedLockHolder(const QString &lockFile);
    ~SharedLockHolder();
    bool held() const { return m_held; }
    // Kills the holder and waits for its end: the kernel has dropped its lock.
    bool kill();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_held = false;
};

// Reads a whole file's bytes.
QByteArray fileBytes(const QString &file);
void writeFile(const QString &file, const QByteArray &bytes);

// Counts the system beeps while it lives.
struct BeepCounter {
    int count = 0;
    BeepCounter();
    ~BeepCounter();
};

} // namespace testenv

// Signs in operator 2 with one right of a module (功能模块) denied.
void signInWithout(const char *module, const char *right);

// Failed comparisons show texts as texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// A test with its own program folder, held shared as the running program
// holds it, and the shared connection open on it;
// message boxes are recorded and answered with `boxes.answer`.
class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<testenv::Home> home;
    std::unique_ptr<platform::MsgBoxRecorder> boxes;
};
