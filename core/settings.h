#pragma once
// Program settings with their defaults. Each can be overridden by an
// environment variable; nothing here is ever logged or shown.
#include "platform/http.h"

#include <QString>

namespace core::settings {

// MOLU_DB_PASSWORD, default set at build time; read at the first call and
// then removed from the environment, so no child process inherits it.
QString databasePassword();
// The variable's value (fallback when unset or empty), removed from the
// environment.
QString takeFromEnv(const char *name, const char *fallback);
QString initialOperatorPassword(); // MOLU_INITIAL_PASSWORD
QString webSiteHost();             // MOLU_WEB_HOST
QString supportContact();          // MOLU_SUPPORT_CONTACT
QString updateServerRoot();        // MOLU_UPDATE_ROOT, "" by default: no update requests at all
// The template server's root (scheme, host and folder, ending with "/"):
// MOLU_TEMPLATE_ROOT, "" by default: no template list, the centres show a
// network failure.
QString templateServerRoot();
qint64 downloadCapBytes();         // MOLU_DOWNLOAD_CAP, bytes, default 200 MB
int downloadStallMs();             // MOLU_DOWNLOAD_STALL_SECONDS (may have decimals), default 30 s
platform::http::Limits downloadLimits(); // the two above
QString supportChatAddress();      // MOLU_SUPPORT_CHAT_URL, the support chat opened from the main window
QString supportTelephone();        // MOLU_SUPPORT_PHONE

} // namespace core::settings
