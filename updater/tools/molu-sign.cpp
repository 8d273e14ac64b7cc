// The maker's signing tool for the programs the update server offers:
//   molu-sign keygen SECRET_KEY_FILE            new key pair; prints the public key
//   molu-sign public SECRET_KEY_FILE            prints the public key of a secret key
//   molu-sign sign SECRET_KEY_FILE VERSION FILE…  writes FILE.manifest beside each FILE
//   molu-sign verify PUBLIC_KEY FILE…           checks each FILE against FILE.manifest
// A manifest names the program (the file's name without ".exe": 墨鹭快递单 or
// update), the version given, the file's size and SHA-256, and is signed as a
// whole. The public key (64 hex digits) is what the programs are built with
// (-DMOLU_UPDATE_PUBLIC_KEY=…). The secret key file stays with the maker and
// is never put into a repository.
#include "core/updates.h"
#include "platform/signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace sig = platform::signature;
namespace updates = core::updates;

namespace {

int usage() {
    std::fprintf(stderr, "usage: molu-sign keygen SECRET_KEY_FILE\n"
                         "       molu-sign public SECRET_KEY_FILE\n"
                         "       molu-sign sign SECRET_KEY_FILE VERSION FILE...\n"
                         "       molu-sign verify PUBLIC_KEY FILE...\n");
    return 2;
}

QByteArray readSecret(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return sig::fromHex(QString::fromLatin1(f.read(1024)), sig::kSecretKeyBytes);
}

// The program a file is: the name it replaces in the program folder.
QString programOf(const QString &file) {
    QString name = QFileInfo(file).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString manifestOf(const QString &file) { return file + QStringLiteral(".manifest"); }

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args[0];

    if (command == QLatin1String("keygen") && args.size() == 2) {
        if (QFileInfo::exists(args[1])) {
            std::fprintf(stderr, "molu-sign: %s exists; not overwritten\n", qPrintable(args[1]));
            return 1;
        }
        QByteArray pk, sk;
        sig::makeKeyPair(pk, sk);
        QFile f(args[1]);
        // Created owner-only (O_CREAT|O_EXCL with mode 0600): no moment in
        // which another user could open the secret key.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
            f.write(sig::toHex(sk).toLatin1() + '\n') < 0) {
            std::fprintf(stderr, "molu-sign: cannot write %s\n", qPrintable(args[1]));
            return 1;
        }
        std::printf("%s\n", qPrintable(sig::toHex(pk)));
        return 0;
    }
    if (command == QLatin1String("public") && args.size() == 2) {
        const QByteArray sk = readSecret(args[1]);
        if (sk.isEmpty()) {
            std::fprintf(stderr, "molu-sign: %s holds no secret key\n", qPrintable(args[1]));
            return 1;
        }
        std::printf("%s\n", qPrintable(sig::toHex(sig::publicKeyOf(sk))));
        return 0;
    }
    if (command == QLatin1String("sign") && args.size() >= 4) {
        const QByteArray sk = readSecret(args[1]);
        if (sk.isEmpty()) {
            std::fprintf(stderr, "molu-sign: %s holds no secret key\n", qPrintable(args[1]));
            return 1;
        }
        const QString version = args[2];
        for (const QString &file : args.mid(3)) {
            const auto m = updates::describeFile(file, programOf(file), version);
            if (!m) {
                std::fprintf(stderr, "molu-sign: cannot sign %s as version \"%s\" (a version is numbers joined by \".\")\n",
                             qPrintable(file), qPrintable(version));
                return 1;
            }
            const QByteArray text = updates::signManifest(*m, sk);
            QFile out(manifestOf(file));
            if (text.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
                std::fprintf(stderr, "molu-sign: cannot write %s\n", qPrintable(manifestOf(file)));
                return 1;
            }
            std::printf("%s: %s %s\n", qPrintable(manifestOf(file)), qPrintable(m->program), qPrintable(m->version));
        }
        return 0;
    }
    if (command == QLatin1String("verify") && args.size() >= 3) {
        const QByteArray pk = sig::fromHex(args[1], sig::kPublicKeyBytes);
        if (pk.isEmpty()) {
            std::fprintf(stderr, "molu-sign: the public key must be %d hex digits\n", 2 * sig::kPublicKeyBytes);
            return 1;
        }
        int bad = 0;
        for (const QString &file : args.mid(2)) {
            QFile in(manifestOf(file));
            QString why = QStringLiteral("no manifest");
            std::optional<updates::Manifest> m;
            if (in.open(QIODevice::ReadOnly))
                m = updates::readSignedManifest(in.read(4096), pk, &why);
            if (m && !updates::matchesFile(*m, file)) {
                m.reset();
                why = QStringLiteral("the file is not the one signed");
            }
            if (m)
                std::printf("%s: good signature, %s %s\n", qPrintable(file), qPrintable(m->program), qPrintable(m->version));
            else
                std::printf("%s: BAD (%s)\n", qPrintable(file), qPrintable(why));
            bad += m ? 0 : 1;
        }
        return bad == 0 ? 0 : 1;
    }
    return usage();
}
