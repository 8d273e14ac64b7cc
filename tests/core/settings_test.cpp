#include "core/settings.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// A secret taken from the environment is no longer there for child processes.
TEST(Settings, ASecretTakenFromTheEnvironmentIsGoneFromIt) {
    qputenv("MOLU_TEST_SECRET", "geheim-1");
    EXPECT_EQ(core::settings::takeFromEnv("MOLU_TEST_SECRET", "fallback"), QStringLiteral("geheim-1"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("MOLU_TEST_SECRET"));
    EXPECT_FALSE(QProcessEnvironment::systemEnvironment().contains(QStringLiteral("MOLU_TEST_SECRET")));
    EXPECT_EQ(core::settings::takeFromEnv("MOLU_TEST_SECRET", "fallback"), QStringLiteral("fallback"));

    // The database password keeps the value read first.
    const QString password = core::settings::databasePassword();
    qputenv("MOLU_DB_PASSWORD", "changed-later");
    EXPECT_EQ(core::settings::databasePassword(), password);
    qunsetenv("MOLU_DB_PASSWORD");
}

} // namespace
