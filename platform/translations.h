#pragma once

namespace platform {
// Loads Qt's own Chinese texts (standard buttons, file dialogs) from Qt's
// translations folder. Call once after QApplication, before any window or
// message. False when the file is missing or unreadable: Qt's texts stay English.
bool installChineseTranslations();

// The program's language, set once at start-up before any window: Chinese
// (China) as the locale of every date, number and size Qt writes (whatever
// the desktop's language), and Qt's own texts in Chinese. False when Qt's
// Chinese texts are missing (installChineseTranslations).
bool useChinese();
} // namespace platform
