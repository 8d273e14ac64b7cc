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

QString databasePassword() { return fromEnv("MOLU_DB_PASSWORD", MOLU_DB_PASSWORD_DEFAULT); }
QString initialOperatorPassword() { return fromEnv("MOLU_INITIAL_PASSWORD", MOLU_INITIAL_PASSWORD_DEFAULT); }
QString webSiteHost() { return fromEnv("MOLU_WEB_HOST", "www.molu-kuaidi.cn"); }
QString supportContact() { return fromEnv("MOLU_SUPPORT_CONTACT", "QQ 4008200000"); }
QString updateServerRoot() { return fromEnv("MOLU_UPDATE_ROOT", "http://update.molu-kuaidi.cn/"); }
QString supportChatAddress() { return fromEnv("MOLU_SUPPORT_CHAT_URL", "http://www.molu-kuaidi.cn/kdd/index.html"); }
QString supportTelephone() { return fromEnv("MOLU_SUPPORT_PHONE", "400-820-0000"); }

} // namespace core::settings
