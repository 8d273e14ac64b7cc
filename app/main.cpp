#include "app/registry.h"
#include "core/jindutiao.h"
#include "core/daxie.h"
#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "platform/fonts.h"
#include "platform/report/report.h"
#include "platform/translations.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨鹭快递单"));
    platform::installFontSubstitutes();
    // Before any window or message, so Qt's own buttons and dialogs speak
    // Chinese and write dates and sizes the Chinese way.
    if (!platform::useChinese())
        Mod_log::write_Log(QStringLiteral("main"), QStringLiteral("main"),
                           QStringLiteral("qtbase_zh_CN 没有找到，Qt 的按钮和对话框用英文"), QStringLiteral("提示"));
    app::registerWindows();
    // Summary boxes of the report layouts that print an amount in capitals.
    platform::report::Report::setDefaultCapitalsFunction(&MainModule::get_JinEDaXie);
    if (!MainModule::Main())
        return 1;
    // For smoke tests: end once the main window has been shown.
    if (qEnvironmentVariableIsSet("MOLU_EXIT_AFTER_SHOW")) {
        auto *poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [] {
            QWidget *w = JinDuTiao::mainWindow();
            if (w && w->isVisible()) {
                std::printf("main window shown: %s\n", w->windowTitle().toUtf8().constData());
                std::fflush(stdout);
                QApplication::exit(0);
            }
        });
        poll->start(20);
    }
    return app.exec();
}
