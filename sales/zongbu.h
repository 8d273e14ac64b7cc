#pragma once
// The head-office server (总部服务器) that takes the consumption records:
// its connection settings, kept in a file only the user can read, the one
// connection conn_SQLServer through Qt's ODBC driver, and the call of the
// server's stored procedure DT_消费概表insert in the server's own dialect.
//
// Nothing here logs or shows the password or the connection string.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zongbu {

struct Settings {
    QString server;   // network address, "host" or "host,port"
    QString database;
    QString user;
    QString password;
    QString driver;   // ODBC driver name
};

inline const QString kDefaultDriver = QStringLiteral("FreeTDS");

// 总部服务器.ini in the program folder.
QString settingsFile();
// The stored settings; the driver defaults to FreeTDS.
Settings readSettings();
// Stores the settings in a file readable and writable by its owner only.
// False when the file could not be written.
bool writeSettings(const Settings &s);
// Whether the upload window offers its repeated test runs ([诊断] 上传测试=1).
bool diagnostics();

// The ODBC connection string of the settings (each value braced, so a ";"
// in a password stays part of it).
QString connectionString(const Settings &s);

// conn_sql: replaces conn_SQLServer by a new connection from the stored
// settings and opens it. False on any failure, without a message.
bool conn_sql();
bool isOpen();
void close();

// The procedure's parameters in the order they are set; @return follows.
const QStringList &procParams();
// Calls DT_消费概表insert on the open conn_SQLServer with one value per
// parameter of procParams (sent as text) and @return 0, and gives @return:
// 1 = the server refused the row, any other value = stored. Any failure
// (not open, a NULL value, an error of the call, no answer) gives 1.
int insertRecord(const QVariantList &values);

} // namespace zongbu
