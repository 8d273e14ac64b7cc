#pragma once
// The shipped-files step: data/files/ holds files the program folder needs
// beside the database (sample workbooks and the like). They are copied into
// the program folder keeping their sub-folders, by the build (mkdb), by
// ./run.sh and into every test's program folder.
//
// A file missing from the program folder is copied. A file that still holds
// the bytes an earlier step put there is replaced when data/ ships a newer
// one; a file the user changed is left alone. The ledger of what was copied is
// the file ".shipped-files" in the program folder (relative path, a tab and
// the SHA-256 of the bytes copied, one file a line).
#include "core/dbsetup.h"

#include <QString>

namespace core::shipped {

// False with the reason in *error when a file cannot be written; the other
// files are still copied.
bool install(const QString &programFolder, const QString &dataDirectory = dbsetup::dataDir(),
             QString *error = nullptr);

} // namespace core::shipped
