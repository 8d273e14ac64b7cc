#include "core/windows.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// Tests register the program's windows or stand-ins for them; each test ends
// with the registrations it began with, so the next finds the same registry
// whether it runs alone or after others in one process.
class WindowRegistryRestorer : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        m_saved.clear();
        for (const QString &name : core::windows::names())
            m_saved.insert(name, core::windows::factory(name));
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        for (const QString &name : core::windows::names())
            if (!m_saved.contains(name))
                core::windows::remove(name);
        for (auto it = m_saved.constBegin(); it != m_saved.constEnd(); ++it)
            core::windows::add(it.key(), it.value());
    }
    QHash<QString, core::windows::Factory> m_saved;
};

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
#ifdef MOLU_TEST_PROGRAM_DIR
    if (qgetenv("MOLU_PROGRAM_DIR").isEmpty())
        qputenv("MOLU_PROGRAM_DIR", MOLU_TEST_PROGRAM_DIR);
#endif
    QApplication app(argc, argv);
    platform::installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowRegistryRestorer);
    return RUN_ALL_TESTS();
}
