#pragma once
// Operator passwords are kept as salted hashes, never in the clear.
#include <QString>

namespace core::password {

QString hash(const QString &plain);                       // "" when hashing fails
bool check(const QString &plain, const QString &stored);  // false for "" or a foreign value

// Makes hash() fail while it lives, as it does when the library cannot
// work or runs out of memory (tests).
class FailingHash {
public:
    FailingHash();
    ~FailingHash();
    FailingHash(const FailingHash &) = delete;
    FailingHash &operator=(const FailingHash &) = delete;

private:
    bool m_previous;
};

} // namespace core::password
