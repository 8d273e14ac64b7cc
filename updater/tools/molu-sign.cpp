// The maker's signing tool for the programs the update server offers:
//   molu-sign keygen SECRET_KEY_FILE     new key pair; prints the public key
//   molu-sign public SECRET_KEY_FILE     prints the public key of a secret key
//   molu-sign sign SECRET_KEY_FILE FILE…  writes FILE.sig beside each FILE
//   molu-sign verify PUBLIC_KEY FILE…     checks each FILE against FILE.sig
// The public key (64 hex digits) is what the programs are built with
// (-DMOLU_UPDATE_PUBLIC_KEY=…) or given in MOLU_UPDATE_PUBLIC_KEY. The secret
// key file stays with the maker and is never put into a repository.
#include "platform/signature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace sig = platform::signature;

namespace {

int usage() {
    std::fprintf(stderr, "usage: molu-sign keygen SECRET_KEY_FILE\n"
                         "       molu-sign public SECRET_KEY_FILE\n"
                         "       molu-sign sign SECRET_KEY_FILE FILE...\n"
                         "       molu-sign verify PUBLIC_KEY FILE...\n");
    return 2;
}

QByteArray readSecret(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return sig::fromHex(QString::fromLatin1(f.readAll()), sig::kSecretKeyBytes);
}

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
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || f.write(sig::toHex(sk).toLatin1() + '\n') < 0) {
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
    if (command == QLatin1String("sign") && args.size() >= 3) {
        const QByteArray sk = readSecret(args[1]);
        if (sk.isEmpty()) {
            std::fprintf(stderr, "molu-sign: %s holds no secret key\n", qPrintable(args[1]));
            return 1;
        }
        for (const QString &file : args.mid(2)) {
            const QByteArray s = sig::signFile(file, sk);
            QFile out(file + QStringLiteral(".sig"));
            if (s.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(s) != s.size()) {
                std::fprintf(stderr, "molu-sign: cannot sign %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s.sig\n", qPrintable(file));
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
            QFile s(file + QStringLiteral(".sig"));
            const bool ok = s.open(QIODevice::ReadOnly) && sig::verifyFile(file, s.readAll(), pk);
            std::printf("%s: %s\n", qPrintable(file), ok ? "good signature" : "BAD or missing signature");
            bad += ok ? 0 : 1;
        }
        return bad == 0 ? 0 : 1;
    }
    return usage();
}
