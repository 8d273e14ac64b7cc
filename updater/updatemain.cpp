// The updater program "update": started by the main program from the program
// folder, without arguments.
#include "platform/fonts.h"
#include "updater/updatemod.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    platform::installFontSubstitutes();
    updater::Main();
    return app.exec();
}
