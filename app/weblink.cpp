/*
 * Builds the help page address from the configured host and hands web addresses to the browser,
 * letting only http and https through.
 */
#include "app/weblink.h"

#include "core/settings.h"
#include "platform/seams.h"

#include <QRegularExpression>
#include <QUrl>

namespace app {

QString helpPageAddress() {
    QString host = core::settings::webSiteHost().trimmed();
    // Strips every trailing slash, so a host ending in "//" still gets exactly one before "kdd".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/kdd/help.html");
}

bool openWebAddress(const QString &address) {
    QString a = address.trimmed();
    if (a.isEmpty())
        return false;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!scheme.match(a).hasMatch())
        a.prepend(QStringLiteral("http://"));
    const QUrl url(a, QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (s != QLatin1String("http") && s != QLatin1String("https")))
        return false;
    return platform::openUrl(url.toString(QUrl::FullyEncoded));
}

} // namespace app
