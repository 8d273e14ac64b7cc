#pragma once
// The database step: creates db.mdb from data/ when missing, and brings an
// existing one up to date without touching user rows.
//
// data/schema/*.sql   CREATE TABLE/INDEX/TRIGGER/VIEW IF NOT EXISTS …, applied
//                     in file-name order; other statements there only fill
//                     what those create.
// data/rows/<table>.csv
//                     shipped rows, first line the column names; a row is keyed
//                     by "<table>/<first column's value>".
// data/rows/*.sql     shipped rows as statements, each block opened by a line
//                     "-- row: KEY"; {{initial_password_hash}} is bound to the hash
//                     of the initial operator password setting, {{file:PATH}} to
//                     the bytes of that file below the data folder.
// A shipped row is inserted only if its key is not yet in the ledger table
// sys_shipped_rows, so a row the user deleted or changed never comes back.
// Every file a rows file binds is built into the program with the rows
// (cmake/rowsfiles.cmake fails the build when one is missing).
#include <QString>

namespace platform { class Database; }

namespace core::dbsetup {

// Directory with schema/ and rows/ (the source tree's data folder).
QString dataDir();
// The same files built into the program: at every start and after a restore
// the program brings its database up to its own schema with them, so a
// backup from before an upgrade gets the tables, triggers and shipped rows
// of this build.
QString builtInDataDir();
// Applies the schema and the shipped rows to an open database. It reads
// first and takes the write lock (BEGIN IMMEDIATE) only when an object, the
// history index or a shipped row is missing, so a database that lacks
// nothing is never written. Throws DbError.
void apply(platform::Database &db, const QString &dataDirectory = dataDir());
// Creates the file when missing (keyed with the database password), then apply().
void prepare(const QString &dbPath, const QString &key, const QString &dataDirectory = dataDir());

} // namespace core::dbsetup
