#pragma once
// Ed25519 detached signatures and SHA-256 file digests (libsodium): the maker
// signs a small description of a program (its digest among it) with the
// secret key; the programs check it with the public key before a downloaded
// file is started or put in place.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform::signature {

constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
constexpr int kSignatureBytes = 64;
constexpr int kDigestBytes = 32;

// A new key pair (raw bytes).
void makeKeyPair(QByteArray &publicKey, QByteArray &secretKey);
// The public key that belongs to a secret key.
QByteArray publicKeyOf(const QByteArray &secretKey);
// The detached signature of message; empty when the key is not a secret key.
QByteArray sign(const QByteArray &message, const QByteArray &secretKey);
// True when signature is a valid signature of message under publicKey.
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);
// The SHA-256 digest (32 bytes) of a file's bytes and their number; empty
// when the file cannot be read.
QByteArray fileDigest(const QString &path, qint64 *size = nullptr);

// Keys as they are written in settings and key files: hex digits. Empty when
// the text is not exactly `bytes` bytes of hex.
QByteArray fromHex(const QString &text, int bytes);
QString toHex(const QByteArray &bytes);

} // namespace platform::signature
