#pragma once
// Operator passwords are kept as salted hashes, never in the clear.
#include <QString>

namespace core::password {

QString hash(const QString &plain);                       // "" when hashing fails
bool check(const QString &plain, const QString &stored);  // false for "" or a foreign value

} // namespace core::password
