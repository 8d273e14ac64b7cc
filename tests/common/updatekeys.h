#pragma once
// A key pair made for one test, set as the public-key setting together with
// the update server's root while the object lives, and signatures made with it.
#include "platform/signature.h"
#include "tests/common/testenv.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testenv {

class UpdateKeys {
public:
    explicit UpdateKeys(const QString &serverRoot) {
        platform::signature::makeKeyPair(publicKey, secretKey);
        qputenv("MOLU_UPDATE_ROOT", serverRoot.toUtf8());
        qputenv("MOLU_UPDATE_PUBLIC_KEY", platform::signature::toHex(publicKey).toLatin1());
    }
    ~UpdateKeys() {
        qunsetenv("MOLU_UPDATE_ROOT");
        qunsetenv("MOLU_UPDATE_PUBLIC_KEY");
    }
    // The detached signature of bytes under this pair's secret key.
    QByteArray sign(const QByteArray &bytes) const {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        testenv::writeFile(path, bytes);
        return platform::signature::signFile(path, secretKey);
    }

    QByteArray publicKey, secretKey;
};

} // namespace testenv
