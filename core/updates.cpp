#include "core/updates.h"

#include "core/settings.h"
#include "platform/http.h"
#include "platform/signature.h"

#include <QStringList>

namespace core::updates {

QString serverAddress(const QString &path) {
    const QString root = core::settings::updateServerRoot().trimmed();
    return root.isEmpty() ? QString() : root + path;
}

QString checkProgram(const QString &address, const QString &file) {
    const QString keyText = core::settings::updatePublicKey();
    if (keyText.isEmpty())
        return QStringLiteral("没有设置软件发布者的公钥，在设置之前不能升级。");
    const QByteArray key = platform::signature::fromHex(keyText, platform::signature::kPublicKeyBytes);
    if (key.isEmpty())
        return QStringLiteral("软件发布者的公钥格式不对，不能升级。");
    QByteArray sig;
    const auto got = platform::http::get(address + QStringLiteral(".sig"), sig, 4096, core::settings::downloadStallMs());
    if (!got.ok())
        return QStringLiteral("没有取到升级文件的签名：%1").arg(got.reason);
    if (!platform::signature::verifyFile(file, sig, key))
        return QStringLiteral("升级文件的签名不对，文件可能被改动过，没有使用它。");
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
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const QString x = i < pa.size() ? pa[i] : QStringLiteral("0");
        const QString y = i < pb.size() ? pb[i] : QStringLiteral("0");
        const int c = isWhole(x) && isWhole(y) ? compareWhole(x, y) : QString::compare(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace core::updates
