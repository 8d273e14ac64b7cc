/*
 * Sets Chinese as Qt's default locale and installs Qt's own Chinese texts.
 */
#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installChineseTranslations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application owns the translator, which must outlive this call to stay in use; on failure
    // it is deleted here.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool useChinese() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return installChineseTranslations();
}

} // namespace platform
