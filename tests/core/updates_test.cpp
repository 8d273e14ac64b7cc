#include "core/updates.h"

#include <gtest/gtest.h>

namespace {

TEST(Updates, VersionsCompareNumberByNumber) {
    struct Case {
        const char *a, *b;
        int expected;
    };
    for (const Case &c : {Case{"3.10.0", "3.9.0", 1}, Case{"3.2.16", "3.2.15", 1}, Case{"3.2.14", "3.2.15", -1},
                          Case{"3.2.15", "3.2.15", 0}, Case{"2.10", "2.7", 1}, Case{"2.6", "2.7", -1},
                          Case{"2.7", "2.7.0", 0}, Case{"2.07", "2.7", 0}, Case{"3", "2.99.99", 1},
                          Case{"", "2.7", -1}, Case{"2.7a", "2.7", 1}, Case{"2.x", "2.7", 1},
                          Case{"10000000000000000000001", "9", 1}}) {
        const QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
        EXPECT_EQ(core::updates::compareVersions(a, b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(core::updates::compareVersions(b, a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(Updates, NoServerRootGivesNoAddress) {
    qputenv("MOLU_UPDATE_ROOT", "");
    EXPECT_EQ(core::updates::serverAddress(QStringLiteral("zezeviroda/update.exe")), QString());
    qputenv("MOLU_UPDATE_ROOT", "http://127.0.0.1:9/");
    EXPECT_EQ(core::updates::serverAddress(QStringLiteral("zezeviroda/update.exe")),
              QStringLiteral("http://127.0.0.1:9/zezeviroda/update.exe"));
    qunsetenv("MOLU_UPDATE_ROOT");
}

} // namespace
