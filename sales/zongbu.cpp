/*
 * Passes consumption records to the head office database by calling its procedure DT_消费概表insert
 * over ODBC. The settings come from an ini file next to the program and are turned into a
 * connection string when conn_sql() opens the one named connection that the other functions share.
 * insertRecord() needs that connection open and does not open it itself. The parameter list in
 * procParams() fixes both the placeholders of the call and the order in which callers supply
 * values.
 */
#include "sales/zongbu.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <limits>

namespace zongbu {

namespace {

// A name of its own keeps this connection apart from Qt's default one; opening, testing and
// closing all find it by this name.
const QString kConnection = QStringLiteral("conn_SQLServer");
const QString kSection = QStringLiteral("总部服务器");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// A value with characters that would end or change a connection string
// value goes in braces; plain values stay bare (some drivers read a braced
// port as text).
QString braced(const QString &value) {
    // An empty value does not count as plain and comes out as "{}". Closing braces are doubled
    // before the outer pair is added, so "a;b}" becomes "{a;b}}}".
    static const QString special = QStringLiteral("[]{}(),;?*=!@ ");
    bool plain = !value.isEmpty();
    for (QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// The call in the server's dialect, parameters bound by position but passed
// to the procedure by name. PostgreSQL names have no "@" and return the
// INOUT "return" as the CALL's row; SQL Server returns @return through an
// OUTPUT variable selected at the end.
QString callStatement(QSqlDriver::DbmsType dbms) {
    QStringList args;
    if (dbms == QSqlDriver::PostgreSQL) {
        // PostgreSQL folds unquoted names to lower case, so the mixed-case names need quotes while
        // id can stay bare. The extra "return" argument makes nine placeholders here against eight
        // for SQL Server.
        for (const QString &p : procParams())
            args << (p == QLatin1String("id") ? p : QLatin1Char('"') + p + QLatin1Char('"')) + QStringLiteral(" => ?");
        args << QStringLiteral("\"return\" => ?");
        return QStringLiteral("CALL \"DT_消费概表insert\"(") + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    for (const QString &p : procParams())
        args << QLatin1Char('@') + p + QStringLiteral(" = ?");
    args << QStringLiteral("@return = @r OUTPUT");
    // NOCOUNT suppresses the row counts of statements inside the procedure, which could otherwise
    // arrive as results ahead of the final SELECT that insertRecord() reads.
    return QStringLiteral("SET NOCOUNT ON; DECLARE @r smallint; SET @r = 0; EXEC [DT_消费概表insert] ") +
           args.join(QStringLiteral(", ")) + QStringLiteral("; SELECT @r");
}

} // namespace

QString settingsFile() { return platform::programPath(QStringLiteral("总部服务器.ini")); }

Settings readSettings() {
    const QString file = settingsFile();
    Settings s;
    s.server = platform::profile::read(file, kSection, QStringLiteral("服务器"));
    s.database = platform::profile::read(file, kSection, QStringLiteral("数据库"));
    s.user = platform::profile::read(file, kSection, QStringLiteral("用户"));
    s.password = platform::profile::read(file, kSection, QStringLiteral("密码"));
    s.driver = platform::profile::read(file, kSection, QStringLiteral("驱动"));
    // Only the driver has a fallback; the other values are passed on as read.
    if (s.driver.isEmpty())
        s.driver = kDefaultDriver;
    return s;
}

bool writeSettings(const Settings &s) {
    const QString file = settingsFile();
    // Created owner-only before the password goes in; rewrites keep the mode.
    if (!QFile::exists(file)) {
        QFile f(file);
        // NewOnly makes the open fail if the file has appeared since the check. The handle closes
        // at the end of this block, before the profile writes begin.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            return false;
    }
    if (!QFile::setPermissions(file, kOwnerOnly))
        return false;
    bool ok = platform::profile::write(file, kSection, QStringLiteral("服务器"), s.server);
    // The write stands before "&& ok" so that it still runs after an earlier one failed. A false
    // result can therefore leave some keys updated.
    ok = platform::profile::write(file, kSection, QStringLiteral("数据库"), s.database) && ok;
    ok = platform::profile::write(file, kSection, QStringLiteral("用户"), s.user) && ok;
    ok = platform::profile::write(file, kSection, QStringLiteral("密码"), s.password) && ok;
    ok = platform::profile::write(file, kSection, QStringLiteral("驱动"), s.driver) && ok;
    return QFile::setPermissions(file, kOwnerOnly) && ok;
}

bool diagnostics() {
    // Only the exact text "1" switches this on; "true" or "01" does not.
    return platform::profile::read(settingsFile(), QStringLiteral("诊断"), QStringLiteral("上传测试")) ==
           QLatin1String("1");
}

QString connectionString(const Settings &s) {
    QString host = s.server.trimmed(), port;
    const qsizetype comma = host.indexOf(QLatin1Char(','));
    // The server setting may carry a port after a comma: "srv01, 1433" gives
    // Server=srv01;Port=1433. Trimming matters, as a leftover space would make braced() wrap the
    // port.
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString out = QStringLiteral("Driver=") + braced(s.driver) + QStringLiteral(";Server=") + braced(host);
    if (!port.isEmpty())
        out += QStringLiteral(";Port=") + braced(port);
    out += QStringLiteral(";Database=") + braced(s.database) + QStringLiteral(";Uid=") + braced(s.user) +
           QStringLiteral(";Pwd=") + braced(s.password) + QLatin1Char(';');
    if (s.driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
        out += QStringLiteral("ClientCharset=UTF-8;");
    return out;
}

bool conn_sql() {
    // The old connection goes first so that its name is free. The settings are read again on each
    // call, so a change takes effect at the next connect.
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), kConnection);
    db.setDatabaseName(connectionString(readSettings()));
    // Connect options count only if set before open(); both timeouts are in seconds.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=35;SQL_ATTR_CONNECTION_TIMEOUT=35"));
    return db.open();
}

bool isOpen() {
    // Passing false stops database() from opening the connection as a side effect of the question.
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

void close() {
    if (!QSqlDatabase::contains(kConnection))
        return;
    // The temporary handle is gone when this statement ends, as removeDatabase() requires that no
    // copy is still in use.
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
}

const QStringList &procParams() {
    static const QStringList names = {QStringLiteral("id"),      QStringLiteral("MingCheng"), QStringLiteral("JinE"),
                                      QStringLiteral("ShiJian"), QStringLiteral("Kid"),       QStringLiteral("XingMing"),
                                      QStringLiteral("YongHuID"), QStringLiteral("YongHuMing")};
    return names;
}

// Values must come in procParams() order and none may be null. A result of 1 stands for any
// failure noticed here, but the procedure's own result is returned unchanged and may be 1 as well.
int insertRecord(const QVariantList &values) {
    if (values.size() != procParams().size() || !isOpen())
        return 1;
    for (const QVariant &v : values)
        if (v.isNull())
            return 1; // a missing value has no text to send
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    const QSqlDriver::DbmsType dbms = db.driver()->dbmsType();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(callStatement(dbms)))
        return 1;
    for (const QVariant &v : values)
        q.addBindValue(v.toString());
    // The INOUT parameter needs an input value too; this fills the ninth placeholder.
    if (dbms == QSqlDriver::PostgreSQL)
        q.addBindValue(0);
    // The procedure may already have run when no row comes back, so 1 does not prove that the
    // record is absent.
    if (!q.exec() || !q.next())
        return 1;
    bool ok = false;
    const int r = q.value(0).toInt(&ok);
    // The procedure's result is a smallint, so a value such as 40000 is treated as a failure.
    if (!ok || r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return 1;
    return r;
}

} // namespace zongbu
