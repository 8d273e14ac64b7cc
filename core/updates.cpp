/*
 * Decides whether a downloaded program may replace an installed one. checkProgram is the centre:
 * it takes the trusted key, fetches the manifest beside the program, has readSignedManifest verify
 * and parse it, then compares the name, the versions and last the file itself. describeFile and
 * signManifest produce the same text on the signing side, so a change to its rows must be made in
 * manifestLines and readSignedManifest together. The test key is the one piece of changeable
 * state, and trustedKey prefers it to the built-in key.
 */
#include "core/updates.h"

#include "core/settings.h"
#include "platform/http.h"
#include "platform/safepath.h"
#include "platform/signature.h"

#include <QRegularExpression>
#include <QStringList>

// The maker's public key, set by the build (CMake option MOLU_UPDATE_PUBLIC_KEY).
#ifndef MOLU_UPDATE_PUBLIC_KEY_HEX
#define MOLU_UPDATE_PUBLIC_KEY_HEX ""
#endif

namespace core::updates {

QString serverAddress(const QString &path) {
    const QString root = core::settings::updateServerRoot().trimmed();
    return root.isEmpty() ? QString() : root + path;
}

namespace {

const QByteArray kHeader = QByteArrayLiteral("molu-update-manifest 1\n");
const QByteArray kSignatureKey = QByteArrayLiteral("signature=");
// The longest manifest read: a few short lines.
constexpr qint64 kManifestBytes = 4096;

std::optional<QString> g_testKey;

// The pattern must cover the whole text, so "3.2.16" passes while "3.", ".5" and "3.2a" do not.
// This is stricter than compareVersions, which also takes empty and non-numeric parts.
bool isVersion(const QString &v) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return v.size() <= 64 && form.match(v).hasMatch();
}

QString signatureRefused() { return QStringLiteral("升级文件的签名不对，文件可能被改动过，没有使用它。"); }

// These are the exact bytes that get signed. Row order, spelling and the closing line break all
// count, because the reader expects these four rows in this order.
QByteArray manifestLines(const Manifest &m) {
    return kHeader + "program=" + m.program.toUtf8() + "\nversion=" + m.version.toUtf8() +
           "\nsize=" + QByteArray::number(m.size) + "\nsha256=" + m.sha256.toHex() + "\n";
}

} // namespace

std::optional<Manifest> describeFile(const QString &file, const QString &program, const QString &version) {
    if (!platform::isSafePathComponent(program) || !isVersion(version))
        return std::nullopt;
    Manifest m{program, version, 0, {}};
    m.sha256 = platform::signature::fileDigest(file, &m.size);
    if (m.sha256.isEmpty())
        return std::nullopt;
    return m;
}

QByteArray signManifest(const Manifest &manifest, const QByteArray &secretKey) {
    const QByteArray lines = manifestLines(manifest);
    const QByteArray sig = platform::signature::sign(lines, secretKey);
    // A failed signing gives an empty result, not a manifest with an empty signature row.
    if (sig.isEmpty())
        return {};
    return lines + kSignatureKey + sig.toHex() + "\n";
}

std::optional<Manifest> readSignedManifest(const QByteArray &text, const QByteArray &publicKey, QString *why) {
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The signature first: nothing of an unsigned text is read.
    const qsizetype at = text.lastIndexOf("\n" + kSignatureKey);
    if (at < 0)
        return refuse(signatureRefused());
    // at points to the line break before the last signature row; at + 1 keeps that break in the
    // verified bytes, as it was there when they were signed.
    const QByteArray lines = text.left(at + 1);
    QByteArray sigHex = text.mid(at + 1 + kSignatureKey.size());
    if (sigHex.endsWith('\n'))
        sigHex.chop(1);
    const QByteArray sig =
        platform::signature::fromHex(QString::fromLatin1(sigHex), platform::signature::kSignatureBytes);
    // The text length is checked besides the decoded bytes: 64 bytes need exactly 128 characters,
    // so nothing extra may stand in the signature row.
    if (sig.isEmpty() || sigHex.size() != 2 * platform::signature::kSignatureBytes ||
        !platform::signature::verify(lines, sig, publicKey))
        return refuse(signatureRefused());

    const QString malformed = QStringLiteral("升级文件的签名清单格式不对，没有使用它。");
    if (!lines.startsWith(kHeader) || lines.size() <= kHeader.size())
        return refuse(malformed);
    // The signed part ends with a line break. Without chopped(1) the split would give a fifth,
    // empty row and the count test below would refuse a good manifest.
    const QList<QByteArray> rows = lines.mid(kHeader.size()).chopped(1).split('\n');
    const char *keys[] = {"program=", "version=", "size=", "sha256="};
    if (rows.size() != 4)
        return refuse(malformed);
    QString values[4];
    for (int i = 0; i < 4; ++i) {
        if (!rows[i].startsWith(keys[i]))
            return refuse(malformed);
        values[i] = QString::fromUtf8(rows[i].mid(qstrlen(keys[i])));
    }
    Manifest m;
    m.program = values[0];
    m.version = values[1];
    // Eighteen digits fit a qint64, whose largest value has nineteen, so toLongLong cannot
    // overflow. The digit test below also rules out signs and blanks.
    bool sizeOk = !values[2].isEmpty() && values[2].size() <= 18;
    for (QChar c : values[2])
        sizeOk = sizeOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    m.size = sizeOk ? values[2].toLongLong() : -1;
    m.sha256 = platform::signature::fromHex(values[3], platform::signature::kDigestBytes);
    if (!platform::isSafePathComponent(m.program) || !isVersion(m.version) || !sizeOk || m.sha256.isEmpty() ||
        values[3].size() != 2 * platform::signature::kDigestBytes)
        return refuse(malformed);
    return m;
}

bool matchesFile(const Manifest &manifest, const QString &file) {
    qint64 size = -1;
    const QByteArray digest = platform::signature::fileDigest(file, &size);
    // An empty digest means the file could not be read, and such a file matches no manifest.
    return !digest.isEmpty() && size == manifest.size && digest == manifest.sha256;
}

QString trustedKey() {
    // The optional tells "no test key" from an empty test key: an empty one is still returned and
    // makes checkProgram report that no key is set.
    if (g_testKey)
        return *g_testKey;
    return QString::fromLatin1(MOLU_UPDATE_PUBLIC_KEY_HEX).trimmed();
}

// The key in place before is kept and put back by the destructor, so nested instances work as long
// as they end in reverse order.
TrustedKeyForTests::TrustedKeyForTests(const QString &hex) : m_previous(g_testKey) { g_testKey = hex; }

TrustedKeyForTests::~TrustedKeyForTests() { g_testKey = m_previous; }

QString checkProgram(const QString &address, const QString &file, const Expected &expected) {
    const QString keyText = trustedKey();
    if (keyText.isEmpty())
        return QStringLiteral("没有设置软件发布者的公钥，在设置之前不能升级。");
    const QByteArray key = platform::signature::fromHex(keyText, platform::signature::kPublicKeyBytes);
    if (key.isEmpty())
        return QStringLiteral("软件发布者的公钥格式不对，不能升级。");
    QByteArray text;
    const auto got =
        platform::http::get(address + QStringLiteral(".manifest"), text, kManifestBytes, core::settings::downloadStallMs());
    if (!got.ok())
        return QStringLiteral("没有取到升级文件的签名：%1").arg(got.reason);
    QString why;
    const std::optional<Manifest> m = readSignedManifest(text, key, &why);
    if (!m)
        return why;
    // A signed program of another name (the updater served as the main
    // program) or an older signed build is as wrong as an unsigned one.
    if (m->program != expected.program)
        return QStringLiteral("下载的是“%1”，不是“%2”，没有使用它。").arg(m->program, expected.program);
    // An equal version is refused too: with 3.2.16 running, manifests for 3.2.16 and for 3.2.9
    // both fail, the latter because 9 is below 16 as a number.
    if (compareVersions(m->version, expected.newerThan.trimmed()) <= 0)
        return QStringLiteral("下载的版本%1不比当前版本%2新，没有使用它。").arg(m->version, expected.newerThan.trimmed());
    // Here an equal version passes, unlike in the test above, and an empty atLeast skips the test.
    if (!expected.atLeast.isEmpty() && compareVersions(m->version, expected.atLeast.trimmed()) < 0)
        return QStringLiteral("下载的版本%1比升级程序的版本%2旧，没有使用它。").arg(m->version, expected.atLeast.trimmed());
    if (!matchesFile(*m, file))
        return signatureRefused();
    return {};
}

namespace {

bool isWhole(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Two whole numbers of any length: fewer significant digits is smaller.
int compareWhole(QString x, QString y) {
    // The last digit is kept, so "000" becomes "0". With the zeros gone the length decides without
    // any integer conversion: "0010" against "9" becomes two digits against one and is larger.
    while (x.size() > 1 && x.startsWith(QLatin1Char('0')))
        x.remove(0, 1);
    while (y.size() > 1 && y.startsWith(QLatin1Char('0')))
        y.remove(0, 1);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

} // namespace

int compareVersions(const QString &a, const QString &b) {
    const QStringList pa = a.split(QLatin1Char('.')), pb = b.split(QLatin1Char('.'));
    // A missing or empty part reads as 0: "3.1." is "3.1" is "3.1.0".
    auto part = [](const QStringList &parts, qsizetype i) {
        return i < parts.size() && !parts[i].isEmpty() ? parts[i] : QStringLiteral("0");
    };
    // The longer version sets the number of rounds. For "3.10.0" and "3.9" the first parts tie,
    // then 10 against 9 returns 1 before the third part is reached.
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const QString x = part(pa, i), y = part(pb, i);
        // One part that is not a whole number turns the pair into a text comparison: "2a" against
        // "10" is larger, because "2" sorts after "1".
        const int c = isWhole(x) && isWhole(y) ? compareWhole(x, y) : QString::compare(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace core::updates
