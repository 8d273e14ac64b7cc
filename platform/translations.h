#pragma once

namespace platform {
// Loads Qt's own Chinese texts (standard buttons, file dialogs) from Qt's
// translations folder. Call once after QApplication, before any window or
// message. False when the file is missing or unreadable: Qt's texts stay English.
bool installChineseTranslations();
} // namespace platform
