/*
 * Runs a private PostgreSQL server for tests out of a temporary folder and sends SQL to it through
 * the command-line tools. Construction does the whole start: it picks the binaries, settles the
 * account, writes the password file, runs initdb, launches postgres and creates the database. The
 * short-lived tools go through run(), while the server itself stays in m_postgres until stop().
 * Failures leave their reason in m_error, which the steps share and overwrite. As root, initdb and
 * postgres run under another account, because PostgreSQL refuses to run as root.
 */
#include "tests/sales/pgserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <QVersionNumber>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace pgtest {

namespace {

// The account the server runs under when we are root.
struct Account {
    bool change = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Leaves change false when not root, so the child keeps the current user. That is also the result
// when the lookup fails, so callers must check the error text and not the flag.
Account serverAccount(QString *error) {
    Account a;
    if (geteuid() != 0)
        return a;
    const passwd *pw = getpwnam("nobody");
    if (!pw) {
        *error = QStringLiteral("running as root, and there is no user \"nobody\" to run PostgreSQL as");
        return a;
    }
    a.change = true;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    return a;
}

int freePort() {
    // Port 0 lets the system choose. The probe closes on return, which frees the port for the
    // server; a result of 0 means none could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

Server::Server(const QString &password, const QString &database)
    : m_dir(QDir::temp().filePath(QStringLiteral("molu-pg-XXXXXX"))), m_password(password), m_database(database) {
    // A constructor cannot return the result, so a failed start shows only through the object's
    // state.
    start();
}

// The body runs before the members are destroyed, so the server is gone before m_dir is.
Server::~Server() { stop(); }

bool Server::running() const { return m_postgres && m_postgres->state() == QProcess::Running; }

QString Server::bin(const QString &name) const { return QDir(m_bin).filePath(name); }

bool Server::run(const QString &program, const QStringList &args, bool asServerUser, QString *output) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The PostgreSQL client tools read the password from here, which spares a prompt and keeps it
    // off the command line.
    env.insert(QStringLiteral("PGPASSWORD"), m_password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    p.setProcessEnvironment(env);
    if (asServerUser) {
        QString error;
        const Account a = serverAccount(&error);
        if (!error.isEmpty()) {
            m_error = error;
            return false;
        }
        // Runs in the child between fork and exec. The groups go first and the user last, since
        // after setuid the process no longer has the right to change the others. If a step fails,
        // the child exits with 126 rather than carry on as root, and run() reports that as a
        // failure.
        p.setChildProcessModifier([a] {
            if (a.change && (setgroups(0, nullptr) != 0 || setgid(a.gid) != 0 || setuid(a.uid) != 0))
                _exit(126);
        });
    }
    p.start(program, args);
    // Also false when the program could not be started at all; errorString() then tells which case
    // it was.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        m_error = program + QStringLiteral(" did not finish: ") + p.errorString();
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Filled before the exit code is checked, so the caller gets the output of a failed program
    // too.
    if (output)
        *output = out.trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed (exit %2): %3%4")
                      .arg(program)
                      .arg(p.exitCode())
                      .arg(QString::fromUtf8(p.readAllStandardError()), out);
        return false;
    }
    return true;
}

bool Server::start() {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString();
        return false;
    }
    // The newest installed server version.
    QVersionNumber best;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Compares by number, not as text: 9.6 ranks below 15, though "9.6" sorts after "15". A
        // folder name that doesn't begin with a number gives a null version, which is never
        // greater than best, so it is skipped.
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFile::exists(root.filePath(v + QStringLiteral("/bin/postgres"))) && n > best) {
            best = n;
            m_bin = root.filePath(v + QStringLiteral("/bin"));
        }
    }
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("no PostgreSQL server under /usr/lib/postgresql (Debian package postgresql)");
        return false;
    }
    const Account a = serverAccount(&m_error);
    if (!m_error.isEmpty())
        return false;
    const QString pwFile = m_dir.filePath(QStringLiteral("pw"));
    QFile pw(pwFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(m_password.toUtf8() + '\n') < 0) {
        m_error = QStringLiteral("cannot write ") + pwFile;
        return false;
    }
    // Flushes the password to disk before initdb, a separate process, reads it.
    pw.close();
    // The temporary folder belongs to root here, and the server's user must be able to read the
    // password file and create the data folder in it.
    if (a.change && (chown(QFile::encodeName(m_dir.path()).constData(), a.uid, a.gid) != 0 ||
                     chown(QFile::encodeName(pwFile).constData(), a.uid, a.gid) != 0)) {
        m_error = QStringLiteral("cannot hand %1 to the server's user").arg(m_dir.path());
        return false;
    }
    // A subfolder, because initdb refuses a directory that isn't empty and m_dir already holds the
    // password file.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(bin(QStringLiteral("initdb")),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + pwFile,
              QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-locale"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
             true, nullptr))
        return false;

    // A port found free can be taken by someone else before the server
    // binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            m_error = QStringLiteral("no free TCP port on 127.0.0.1");
            return false;
        }
        m_postgres = std::make_unique<QProcess>();
        m_postgres->setWorkingDirectory(m_dir.path());
        // The server logs to standard error; merging the channels lets readAll() below return the
        // whole log.
        m_postgres->setProcessChannelMode(QProcess::MergedChannels);
        m_postgres->setChildProcessModifier([a] {
            if (a.change && (setgroups(0, nullptr) != 0 || setgid(a.gid) != 0 || setuid(a.uid) != 0))
                _exit(126);
            // Set after the user change, which clears it: the server ends
            // with the test, even when the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGQUIT);
        });
        m_postgres->start(bin(QStringLiteral("postgres")),
                          {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(m_port),
                           QStringLiteral("-k"), QString(), QStringLiteral("-c"),
                           QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                           QStringLiteral("-c"), QStringLiteral("max_connections=20")});
        if (!m_postgres->waitForStarted(10000)) {
            m_error = QStringLiteral("postgres did not start: ") + m_postgres->errorString();
            return false;
        }
        // Each probe waits up to 1 s for an answer, with 50 ms between probes, until the 30 s are
        // over.
        const QDeadlineTimer deadline(30000);
        while (running() && !deadline.hasExpired()) {
            if (run(bin(QStringLiteral("pg_isready")),
                    {QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                     QString::number(m_port), QStringLiteral("-t"), QStringLiteral("1")},
                    false, nullptr)) {
                // Probes that failed while the server was coming up left their message here.
                m_error.clear();
                // Logs in with the password, so a server that cannot be
                // reached that way fails here.
                return run(bin(QStringLiteral("createdb")),
                           {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                            QString::number(m_port), QStringLiteral("-U"), user(), m_database},
                           false, nullptr);
            }
            QThread::msleep(50);
        }
        // Lets QProcess take in the last output and the exit before the log is read and running()
        // is asked again.
        m_postgres->waitForFinished(100);
        const QString log = QString::fromUtf8(m_postgres->readAll());
        if (running()) {
            m_error = QStringLiteral("postgres did not accept connections within 30 s: ") + log;
            stop();
            return false;
        }
        m_error = QStringLiteral("postgres ended: ") + log;
        // Only a port or socket failure is worth another port. With "could not bind" in the log,
        // the loop goes round with a new port and the same data folder; other endings fail at
        // once. After the fifth attempt m_error keeps the last log.
        if (!log.contains(QLatin1String("could not bind")) && !log.contains(QLatin1String("could not create")))
            return false;
    }
    return false;
}

QString Server::sql(const QString &statements, bool *ok) {
    QString out;
    // When the server isn't running, psql is not launched and the result is empty. The options
    // skip the user's psqlrc and print bare values without headers or alignment, so a single value
    // can be compared directly.
    const bool done = running() &&
                      run(bin(QStringLiteral("psql")),
                          {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                           QStringLiteral("-U"), user(), QStringLiteral("-d"),
                           m_database.isEmpty() ? QStringLiteral("postgres") : m_database, QStringLiteral("-c"),
                           statements},
                          false, &out);
    // Replaces whatever run() reported, as a server that has gone explains the failure better. If
    // it still runs, psql's own message stays.
    if (!running())
        m_error = QStringLiteral("the server is not running");
    if (ok)
        *ok = done;
    return out;
}

void Server::stop() {
    // Makes a second call harmless: the pointer is reset at the end, so the destructor may follow
    // an earlier stop().
    if (!m_postgres)
        return;
    if (running()) {
        // Immediate shutdown: nothing here needs to survive.
        ::kill(pid_t(m_postgres->processId()), SIGQUIT);
        // Falls back to SIGKILL after 10 s, so a hanging server cannot block the test for long.
        if (!m_postgres->waitForFinished(10000)) {
            m_postgres->kill();
            m_postgres->waitForFinished(5000);
        }
    }
    m_postgres.reset();
}

} // namespace pgtest
