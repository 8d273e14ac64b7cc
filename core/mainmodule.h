#pragma once
// Start-up and the one database connection of the run.
#include "platform/db.h"

#include <QString>
#include <memory>

namespace MainModule {

extern std::unique_ptr<platform::Database> conn;
extern QString MuBan_LuJing;   // template folder, with a trailing separator
extern QString CaoZuoYuan_ID;  // signed-in operator; "1" is the administrator
extern QString CaoZuoYuan_MC;

// Makes conn a closed connection object: the one object of the run, closed
// when it was open.
bool dim_conn();
// Opens db.mdb of the program folder with the database password; reports its
// own failure ("出错:MainModule，过程：conn_access,…").
bool conn_access();
// Brings the open database up to this build's schema as the database step
// does (tables, triggers, the address books' change log, the history index's
// tables, shipped rows it never received), at every start and after a
// restore; the start-up window then builds what the history index lacks.
// False when it failed: nothing of it is kept, the reason is logged, and the
// program works on without what it would have added (its history searches
// without the index); the caller tells the clerk (schemaStepFailedText).
bool bringUpToSchema();
// What the clerk is told when bringUpToSchema() failed, at a start or after
// a restore: what did not happen and that the program works on.
QString schemaStepFailedText(bool afterRestore);
// The entry point: template folder, connection, start-up window. False when the
// connection failed, the database cannot be written or the program folder is
// held alone by an update or a restore (the program then ends without a
// window). A started program holds the program folder shared until it ends.
bool Main();

// The template folder with a trailing separator: MuBan_LuJing once start-up
// set it, else template468 in the program folder.
QString templateFolder();

// The shared connection; throws DbError when it is not open.
platform::Database &db();

} // namespace MainModule
