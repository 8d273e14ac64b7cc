/*
 * Supplies program settings from environment variables, with built-in fallbacks for unset or empty
 * ones. Text settings are read anew at each call, except the database password, which is kept from
 * its first read. The two download limits are parsed as numbers and handed over together as one
 * value.
 */
#include "core/settings.h"

#include <QtGlobal>

#ifndef MOLU_DB_PASSWORD_DEFAULT
#define MOLU_DB_PASSWORD_DEFAULT "kwm4172"
#endif
#ifndef MOLU_INITIAL_PASSWORD_DEFAULT
#define MOLU_INITIAL_PASSWORD_DEFAULT "416"
#endif

namespace core::settings {

namespace {
QString fromEnv(const char *name, const char *fallback) {
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(v);
}
} // namespace

QString takeFromEnv(const char *name, const char *fallback) {
    // The value is taken before the variable goes; a second call for the same name gives the
    // fallback, so callers must keep the result.
    const QString v = fromEnv(name, fallback);
    qunsetenv(name);
    return v;
}

QString databasePassword() {
    // Read once, then gone from the environment that child processes inherit.
    static const QString password = takeFromEnv("MOLU_DB_PASSWORD", MOLU_DB_PASSWORD_DEFAULT);
    return password;
}
QString initialOperatorPassword() { return fromEnv("MOLU_INITIAL_PASSWORD", MOLU_INITIAL_PASSWORD_DEFAULT); }
QString webSiteHost() { return fromEnv("MOLU_WEB_HOST", "www.molu-kuaidi.cn"); }
QString supportContact() { return fromEnv("MOLU_SUPPORT_CONTACT", "QQ 4008200000"); }
QString updateServerRoot() { return fromEnv("MOLU_UPDATE_ROOT", ""); }
QString templateServerRoot() { return fromEnv("MOLU_TEMPLATE_ROOT", "").trimmed(); }

qint64 downloadCapBytes() {
    bool ok = false;
    const qint64 v = qgetenv("MOLU_DOWNLOAD_CAP").trimmed().toLongLong(&ok);
    // Unparsable text, zero and negatives give 200 * 1024 * 1024 = 209715200 bytes.
    return ok && v > 0 ? v : 200LL * 1024 * 1024;
}

int downloadStallMs() {
    bool ok = false;
    const double v = qgetenv("MOLU_DOWNLOAD_STALL_SECONDS").trimmed().toDouble(&ok);
    // Seconds become whole milliseconds: "1.5" gives 1500.
    return ok && v > 0 ? int(v * 1000) : 30000;
}

platform::http::Limits downloadLimits() { return {downloadCapBytes(), downloadStallMs()}; }
QString supportChatAddress() { return fromEnv("MOLU_SUPPORT_CHAT_URL", "http://www.molu-kuaidi.cn/kdd/index.html"); }
QString supportTelephone() { return fromEnv("MOLU_SUPPORT_PHONE", "400-820-0000"); }

} // namespace core::settings
