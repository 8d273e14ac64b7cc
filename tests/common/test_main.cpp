#include "platform/fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
#ifdef MOLU_TEST_PROGRAM_DIR
    if (qgetenv("MOLU_PROGRAM_DIR").isEmpty())
        qputenv("MOLU_PROGRAM_DIR", MOLU_TEST_PROGRAM_DIR);
#endif
    QApplication app(argc, argv);
    platform::installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
