/*
 * Hashes and verifies passwords with libsodium; both paths go through ready() first, and g_failing
 * affects hash() alone.
 */
#include "core/password.h"

#include <sodium.h>

namespace core::password {

namespace {
bool ready() {
    // Runs once, on first use; sodium_init gives 1 when already initialised, hence >= 0.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
bool g_failing = false;
} // namespace

QString hash(const QString &plain) {
    if (g_failing || !ready())
        return QString();
    QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), p.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool check(const QString &plain, const QString &stored) {
    if (!ready() || stored.isEmpty())
        return false;
    QByteArray s = stored.toLatin1();
    QByteArray p = plain.toUtf8();
    // The stored string carries its own salt and cost limits, so hashes made with other limits
    // still verify.
    return crypto_pwhash_str_verify(s.constData(), p.constData(), p.size()) == 0;
}

// Keeps the earlier state so that nested instances unwind correctly.
FailingHash::FailingHash() : m_previous(g_failing) { g_failing = true; }
FailingHash::~FailingHash() { g_failing = m_previous; }

} // namespace core::password
