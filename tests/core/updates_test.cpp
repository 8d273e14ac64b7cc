/*
 * Fixes the rules for program updates: how version texts are ordered, how a download address is
 * built from the MOLU_UPDATE_ROOT variable, and which signed manifests are accepted. A manifest
 * goes from describeFile, which measures a file, through signManifest with the secret key to
 * readSignedManifest with the public key. Reading gives back the fields, or nothing and a reason.
 * The reason tells a wrong signature from a correctly signed text in the wrong form, and the tests
 * rely on that difference.
 */
#include "core/updates.h"
#include "platform/signature.h"
#include "tests/common/testenv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Updates, VersionsCompareNumberByNumber) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    // Parts compare as numbers, so 3.10.0 is above 3.9.0 although "1" sorts before "9" as text.
    // Missing parts count as 0 (2.7 equals 2.7.0) and leading zeros do not matter. A part with a
    // letter ranks above the plain number it is compared with here, as in 2.7a against 2.7. The
    // long first part does not fit a 64-bit integer and still has to compare correctly.
    for (const Case &c : {Case{"3.10.0", "3.9.0", 1}, Case{"3.2.16", "3.2.15", 1}, Case{"3.2.14", "3.2.15", -1},
                          Case{"3.2.15", "3.2.15", 0}, Case{"2.10", "2.7", 1}, Case{"2.6", "2.7", -1},
                          Case{"2.7", "2.7.0", 0}, Case{"2.07", "2.7", 0}, Case{"3", "2.99.99", 1},
                          Case{"", "2.7", -1}, Case{"2.7a", "2.7", 1}, Case{"2.x", "2.7", 1},
                          Case{"10000000000000000000001", "9", 1},
                          // an empty part is 0, not a text that sorts first
                          Case{"3.1.", "3.1", 0}, Case{"3.1.", "3.1.0", 0}, Case{"3..1", "3.0.1", 0},
                          Case{"3.1.", "3.1.1", -1}, Case{".5", "0.5", 0}}) {
        const QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
        EXPECT_EQ(core::updates::compareVersions(a, b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result exactly, so the function is held to -1, 0
        // and 1 and not just to a sign.
        EXPECT_EQ(core::updates::compareVersions(b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(Updates, NoServerRootGivesNoAddress) {
    // A variable that is set but empty counts as no root: the result is an empty address, not the
    // bare relative path.
    qputenv("MOLU_UPDATE_ROOT", "");
    EXPECT_EQ(core::updates::serverAddress(QStringLiteral("zezeviroda/update.exe")), QString());
    qputenv("MOLU_UPDATE_ROOT", "http://127.0.0.1:9/");
    EXPECT_EQ(core::updates::serverAddress(QStringLiteral("zezeviroda/update.exe")),
              QStringLiteral("http://127.0.0.1:9/zezeviroda/update.exe"));
    // The environment belongs to the whole process, so the value would otherwise reach later
    // tests.
    qunsetenv("MOLU_UPDATE_ROOT");
}

// A manifest reads back exactly as signed; a change anywhere in it, another
// key, or a signed text not in the manifest's form is refused.
TEST(UpdateManifest, ReadsBackOnlyWhatWasSignedInItsForm) {
    // The second pair serves the "other key" row, where a well-made signature is checked against a
    // public key it does not belong to.
    QByteArray pk, sk, otherPk, otherSk;
    platform::signature::makeKeyPair(pk, sk);
    platform::signature::makeKeyPair(otherPk, otherSk);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p"));
    // Fixed content gives a fixed size and digest, so both can be compared with constants instead
    // of being computed again by the code under test.
    testenv::writeFile(file, QByteArray(1000, 'x'));
    const auto m = core::updates::describeFile(file, QStringLiteral("墨鹭快递单"), QStringLiteral("3.2.16"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->size, 1000);
    EXPECT_EQ(m->sha256.toHex(), QByteArray("44f8354494a5ba03ba1792a8d3e9c534c47a9181980fde7a3f44b06ef2ae7c7f"));
    const QByteArray text = core::updates::signManifest(*m, sk);
    // Pins the exact bytes of the form: the header line, then program, version, size and sha256 in
    // this order, each line ended by a single newline.
    EXPECT_TRUE(text.startsWith("molu-update-manifest 1\nprogram=墨鹭快递单\nversion=3.2.16\nsize=1000\nsha256="));

    QString why;
    const auto back = core::updates::readSignedManifest(text, pk, &why);
    ASSERT_TRUE(back.has_value()) << why.toStdString();
    EXPECT_EQ(back->program, m->program);
    EXPECT_EQ(back->version, m->version);
    EXPECT_EQ(back->size, m->size);
    EXPECT_EQ(back->sha256, m->sha256);

    const QString badSignature = QStringLiteral("升级文件的签名不对，文件可能被改动过，没有使用它。");
    const QString badForm = QStringLiteral("升级文件的签名清单格式不对，没有使用它。");
    // Signs any lines with the right key, so the signature holds and only the form can be the
    // cause of a refusal. The signature covers the bytes before its own line, including the last
    // newline.
    auto signedLines = [&](const QByteArray &lines) {
        return lines + "signature=" + platform::signature::sign(lines, sk).toHex() + "\n";
    };
    const QByteArray digest = m->sha256.toHex();
    // The first rows damage a signed text or use the wrong key; the later ones are correctly
    // signed but malformed. QByteArray(text) makes a copy because replace edits in place, and the
    // following rows need the original.
    const struct {
        const char *what;
        QByteArray text;
        // The expected reason shows which of the two checks refused the text; a bare refusal could
        // come from either.
        QString why;
    } refused[] = {
        {"version edited", QByteArray(text).replace("3.2.16", "3.2.99"), badSignature},
        {"program edited", QByteArray(text).replace("program=墨鹭快递单", "program=update"), badSignature},
        {"size edited", QByteArray(text).replace("size=1000", "size=1001"), badSignature},
        {"line breaks changed", QByteArray(text).replace("\n", "\r\n"), badSignature},
        {"line appended", text + "version=9\n", badSignature},
        {"signature cut", text.left(text.size() - 3) + "\n", badSignature},
        {"no signature", text.left(text.indexOf("signature=")), badSignature},
        {"other key", core::updates::signManifest(*m, otherSk), badSignature},
        {"empty", QByteArray(), badSignature},
        {"no header", signedLines("program=p\nversion=1\nsize=1\nsha256=" + digest + "\n"), badForm},
        {"version not numbers", signedLines("molu-update-manifest 1\nprogram=p\nversion=1.x\nsize=1\nsha256=" + digest + "\n"), badForm},
        {"empty version part", signedLines("molu-update-manifest 1\nprogram=p\nversion=1.\nsize=1\nsha256=" + digest + "\n"), badForm},
        {"negative size", signedLines("molu-update-manifest 1\nprogram=p\nversion=1\nsize=-1\nsha256=" + digest + "\n"), badForm},
        {"short digest", signedLines("molu-update-manifest 1\nprogram=p\nversion=1\nsize=1\nsha256=abcd\n"), badForm},
        {"lines out of order", signedLines("molu-update-manifest 1\nversion=1\nprogram=p\nsize=1\nsha256=" + digest + "\n"), badForm},
        {"extra line", signedLines("molu-update-manifest 1\nprogram=p\nversion=1\nsize=1\nsha256=" + digest + "\nx=1\n"), badForm},
        {"header only", signedLines("molu-update-manifest 1\n"), badForm},
    };
    // The signature is judged before the form: the empty text has no header either, yet it is
    // reported as a bad signature. The form is also stricter than compareVersions, which reads the
    // empty part in "1." as 0, while a manifest with that version is refused.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        // A fresh string for each row, so a reason left by an earlier refusal cannot satisfy the
        // comparison.
        QString reason;
        EXPECT_FALSE(core::updates::readSignedManifest(r.text, pk, &reason).has_value());
        EXPECT_EQ(reason, r.why);
    }
    // The same lines in their form read.
    EXPECT_TRUE(core::updates::readSignedManifest(
                    signedLines("molu-update-manifest 1\nprogram=p\nversion=1\nsize=1\nsha256=" + digest + "\n"), pk, &why)
                    .has_value());
    // What a manifest cannot say is not signed.
    EXPECT_FALSE(core::updates::describeFile(file, QStringLiteral("p"), QStringLiteral("3.2.")).has_value());
    // Each of these calls has one unusable argument and otherwise good ones, so the refusal can be
    // put down to the empty name here and to the missing file below.
    EXPECT_FALSE(core::updates::describeFile(file, QString(), QStringLiteral("3.2")).has_value());
    EXPECT_FALSE(core::updates::describeFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("p"), QStringLiteral("3")).has_value());
}

} // namespace
