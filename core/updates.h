#pragma once
// What the main program and the updater share about updates: addresses on
// the update server, the check of a downloaded program against its signed
// manifest, and the comparison of version texts.
#include <QByteArray>
#include <QString>
#include <optional>

namespace core::updates {

// The update server's root followed by path ("zezeviroda/lastbbh2.html");
// "" when no root is set (then nothing is requested).
QString serverAddress(const QString &path);

// What the maker signs for each program on the update server, served beside
// it as "<address>.manifest":
//   molu-update-manifest 1
//   program=墨鹭快递单          the file it replaces in the program folder
//   version=3.2.16
//   size=3145728               bytes
//   sha256=<64 hex digits>
//   signature=<128 hex digits> Ed25519 over all the lines above, line breaks included
struct Manifest {
    QString program;
    QString version;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

// The manifest of a file for program and version; nullopt when the file
// cannot be read or the program or version is not one a manifest may hold
// (a version is numbers joined by ".").
std::optional<Manifest> describeFile(const QString &file, const QString &program, const QString &version);
// The manifest's lines and its signature line under secretKey.
QByteArray signManifest(const Manifest &manifest, const QByteArray &secretKey);
// The manifest of a signed text when its signature holds under publicKey and
// its lines are exactly as above; else nullopt and *why says what is wrong.
std::optional<Manifest> readSignedManifest(const QByteArray &text, const QByteArray &publicKey, QString *why);
// True when file holds exactly the bytes the manifest describes (size and SHA-256).
bool matchesFile(const Manifest &manifest, const QString &file);

// What a downloaded program must be to replace a file of the program folder.
struct Expected {
    QString program;   // the name of the file it replaces
    QString newerThan; // a version it must be newer than (the running program's)
    QString atLeast;   // and, when given, a version it may not be older than
};

// Checks a downloaded program against the manifest fetched from address +
// ".manifest" under the trusted key: signature, program name, version, size
// and SHA-256 of the file. "" when all hold, else the reason to show. Without
// a trusted key every check fails without asking the server.
QString checkProgram(const QString &address, const QString &file, const Expected &expected);

// The maker's public key (64 hex digits) that manifests must be signed with:
// fixed when the program is built (-DMOLU_UPDATE_PUBLIC_KEY), never read from
// the environment or a file; "" when the build set none (no update passes).
QString trustedKey();

// Puts another trusted key in place while it lives (tests).
class TrustedKeyForTests {
public:
    explicit TrustedKeyForTests(const QString &hex);
    ~TrustedKeyForTests();
    TrustedKeyForTests(const TrustedKeyForTests &) = delete;
    TrustedKeyForTests &operator=(const TrustedKeyForTests &) = delete;

private:
    std::optional<QString> m_previous;
};

// Compares two version texts part by part at ".": two whole-number parts as
// numbers, other parts as text; a missing or empty part counts as 0. Negative, 0 or
// positive as a is older than, equal to or newer than b ("3.10.0" > "3.9.0").
int compareVersions(const QString &a, const QString &b);

} // namespace core::updates
