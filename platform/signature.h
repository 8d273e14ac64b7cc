#pragma once
// Ed25519 detached signatures (libsodium) of whole files: the maker signs a
// program with the secret key, the programs check the downloaded file with
// the public key before it is started or put in place.
#include <QByteArray>
#include <QString>

namespace platform::signature {

constexpr int kPublicKeyBytes = 32;
constexpr int kSecretKeyBytes = 64;
constexpr int kSignatureBytes = 64;

// A new key pair (raw bytes).
void makeKeyPair(QByteArray &publicKey, QByteArray &secretKey);
// The public key that belongs to a secret key.
QByteArray publicKeyOf(const QByteArray &secretKey);
// The detached signature of a file's bytes; empty when the file cannot be read
// or the key is not a secret key.
QByteArray signFile(const QString &path, const QByteArray &secretKey);
// True when signature is a valid signature of the file's bytes under publicKey.
bool verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKey);

// Keys as they are written in settings and key files: hex digits. Empty when
// the text is not exactly `bytes` bytes of hex.
QByteArray fromHex(const QString &text, int bytes);
QString toHex(const QByteArray &bytes);

} // namespace platform::signature
