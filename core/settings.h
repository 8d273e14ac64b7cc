#pragma once
// Program settings with their defaults. Each can be overridden by an
// environment variable; nothing here is ever logged or shown.
#include <QString>

namespace core::settings {

QString databasePassword();        // MOLU_DB_PASSWORD, default set at build time
QString initialOperatorPassword(); // MOLU_INITIAL_PASSWORD
QString webSiteHost();             // MOLU_WEB_HOST
QString supportContact();          // MOLU_SUPPORT_CONTACT
QString updateServerRoot();        // MOLU_UPDATE_ROOT
QString supportChatAddress();      // MOLU_SUPPORT_CHAT_URL, the support chat opened from the main window
QString supportTelephone();        // MOLU_SUPPORT_PHONE

} // namespace core::settings
