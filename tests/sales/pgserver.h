#pragma once
// A throw-away PostgreSQL server on 127.0.0.1 for the upload tests: a new
// cluster in a temporary folder on a free port, password login only, run as
// an unprivileged user when the tests run as root (the server refuses root).
// It is the child of the test process and dies with it.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pgtest {

class Server {
public:
    // Starts the server and creates `database`; error() says why it did not.
    explicit Server(const QString &password, const QString &database = QStringLiteral("zongbu"));
    ~Server();

    bool running() const;
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("molu"); }
    QString password() const { return m_password; }
    QString database() const { return m_database; }

    // Runs statements in the database through psql; the rows of the last
    // one as "a|b" lines. Sets ok false (and error()) on failure.
    QString sql(const QString &statements, bool *ok = nullptr);
    void stop();

private:
    bool start();
    bool run(const QString &program, const QStringList &args, bool asServerUser, QString *output);
    QString bin(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_bin, m_password, m_database, m_error;
    int m_port = 0;
    std::unique_ptr<QProcess> m_postgres;
};

} // namespace pgtest
