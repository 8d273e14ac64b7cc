#pragma once
// The updater program's start and its database steps. It opens db.mdb of the
// program folder with its own connection, brings the schema to "2.7" when the
// database is older, and never writes update.ini.
#include "platform/db.h"

#include <QString>
#include <memory>

namespace updater {

// The updater's own connection, open for the whole run once conn_access succeeded.
extern std::unique_ptr<platform::Database> conn;

// Program start: connects ("数据库连接失败" when it cannot) and shows the window.
void Main();
// Opens db.mdb of the program folder with the database password; false on any error.
bool conn_access();
// Section "Version" of update.ini: "程序版本号" and "数据库版本" ("" when missing).
void read_update_ini(QString &chengXuBanBenHao, QString &shuJuKuBanBen);
// The version gate: the database version (the 版本号 row, else update.ini)
// older than "2.7" runs upgrade27 and gives its result; otherwise true.
// Database errors are thrown to the caller.
bool dbUpgrade();
// In one transaction: KD_批量_共通 rebuilt without 备用字段1 and 备用字段2
// (both must exist), the schema version set to "2.7". False, with nothing
// changed, on any error.
bool upgrade27();

// The CREATE TABLE text with the named columns' definitions left out and the
// table renamed; "" when the text cannot be read as a column list.
QString createWithoutColumns(const QString &createSql, const QStringList &columns, const QString &newName);

} // namespace updater
