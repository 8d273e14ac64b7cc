#pragma once
#include <QString>

namespace platform {

// The program folder: MOLU_HOME when set, else the executable's folder.
QString programFolder();
// A path below the program folder ("Log", "template468/", "db.mdb").
QString programPath(const QString &relative);

} // namespace platform
