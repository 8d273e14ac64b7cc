/*
 * Wraps libsodium's raw-pointer calls in functions on QByteArray. Signing, checking and public key
 * extraction test the array lengths first, because the library reads fixed-size buffers and cannot
 * see how long they are. Failure there comes back as an empty array or false. Files reach the hash
 * through a helper that maps them, or reads them into memory when mapping fails.
 */
#include "platform/signature.h"

#include <QFile>

#include <sodium.h>

namespace platform::signature {

namespace {

// sodium_init gives 0 on first use, 1 when already initialised and -1 on failure, so both good
// results pass. The static keeps the answer for later calls.
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The whole file, mapped when it can be (programs of many megabytes).
class FileBytes {
public:
    explicit FileBytes(const QString &path) : m_file(path) {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_ok = true;
        // An empty file has nothing to map but still counts as read: m_ok stays true and size() is
        // 0, so its digest is that of zero bytes.
        if (m_file.size() == 0)
            return;
        m_data = m_file.map(0, m_file.size());
        if (!m_data) {
            m_copy = m_file.readAll();
            // A short read must not pass for the whole file, or the digest would cover only part
            // of it.
            m_ok = m_copy.size() == m_file.size();
        }
    }
    bool ok() const { return m_ok; }
    const unsigned char *data() const { return m_data ? m_data : reinterpret_cast<const unsigned char *>(m_copy.constData()); }
    unsigned long long size() const { return m_data ? (unsigned long long)m_file.size() : (unsigned long long)m_copy.size(); }

private:
    // Owns the mapping: pointers from data() end with this object.
    QFile m_file;
    uchar *m_data = nullptr;
    QByteArray m_copy;
    bool m_ok = false;
};

} // namespace

void makeKeyPair(QByteArray &publicKey, QByteArray &secretKey) {
    ready();
    publicKey.resize(kPublicKeyBytes);
    secretKey.resize(kSecretKeyBytes);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()), reinterpret_cast<unsigned char *>(secretKey.data()));
}

QByteArray publicKeyOf(const QByteArray &secretKey) {
    if (!ready() || secretKey.size() != kSecretKeyBytes)
        return {};
    QByteArray pk(kPublicKeyBytes, '\0');
    // A libsodium secret key carries its public key in the last 32 bytes, so this only copies them
    // out.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(pk.data()),
                                 reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return pk;
}

QByteArray sign(const QByteArray &message, const QByteArray &secretKey) {
    if (!ready() || secretKey.size() != kSecretKeyBytes)
        return {};
    QByteArray sig(kSignatureBytes, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()), (unsigned long long)message.size(),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return sig;
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey) {
    if (!ready() || signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       (unsigned long long)message.size(),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

QByteArray fileDigest(const QString &path, qint64 *size) {
    if (!ready())
        return {};
    const FileBytes file(path);
    if (!file.ok())
        return {};
    static_assert(kDigestBytes == crypto_hash_sha256_BYTES);
    QByteArray digest(kDigestBytes, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()), file.data(), file.size());
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (size)
        *size = qint64(file.size());
    return digest;
}

QByteArray fromHex(const QString &text, int bytes) {
    const QString t = text.trimmed();
    if (t.size() != 2 * bytes)
        return {};
    // QByteArray::fromHex skips characters that are not hex digits, so "1g23" would pass the
    // length test for 2 bytes and decode wrongly without this loop.
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return {};
    }
    return QByteArray::fromHex(t.toLatin1());
}

QString toHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

} // namespace platform::signature
