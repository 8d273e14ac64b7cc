#pragma once
// A key pair made for one test, trusted by the programs (through the test
// seam, as a build would fix it) together with the update server's root while
// the object lives, and signed manifests made with it.
#include "core/updates.h"
#include "platform/signature.h"
#include "tests/common/testenv.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testenv {

class UpdateKeys {
public:
    explicit UpdateKeys(const QString &serverRoot) {
        platform::signature::makeKeyPair(publicKey, secretKey);
        qputenv("MOLU_UPDATE_ROOT", serverRoot.toUtf8());
        trusted = std::make_unique<core::updates::TrustedKeyForTests>(platform::signature::toHex(publicKey));
    }
    ~UpdateKeys() { qunsetenv("MOLU_UPDATE_ROOT"); }

    // The signed manifest of bytes as program and version under this pair's secret key.
    QByteArray manifest(const QByteArray &bytes, const QString &program, const QString &version) const {
        return manifestWith(secretKey, bytes, program, version);
    }
    static QByteArray manifestWith(const QByteArray &secret, const QByteArray &bytes, const QString &program,
                                   const QString &version) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        testenv::writeFile(path, bytes);
        const auto m = core::updates::describeFile(path, program, version);
        return m ? core::updates::signManifest(*m, secret) : QByteArray();
    }

    QByteArray publicKey, secretKey;
    std::unique_ptr<core::updates::TrustedKeyForTests> trusted;
};

} // namespace testenv
