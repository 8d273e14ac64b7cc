// Typed dates in, "yyyy-mm-dd" out; the clock tests can fix.
#include "core/dates.h"

#include <gtest/gtest.h>

namespace {

// Runs each typed text through both iso and read, which must agree: a refused date gives an empty
// text from one and no value from the other. The second test sets the clock through a scoped
// object and reads it back with now and today.
TEST(Dates, ReadsTheThreeFormsOfRealDatesOnly) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"2024-03-05", "2024-03-05"}, {"2024-3-5", "2024-03-05"},  {"2024/3/5", "2024-03-05"},
        {"2024/03/05", "2024-03-05"}, {" 2024-12-31 ", "2024-12-31"}, {"2024-02-29", "2024-02-29"},
        {"2023-02-29", ""},           {"2024-13-01", ""},           {"2024-04-31", ""},
        {"2024-00-10", ""},           {"2024-3/5", ""},             {"24-3-5", ""},
        {"2024.3.5", ""},             {"2024-03-05 10:00:00", ""},  {"", ""},
        {"二〇二四-3-5", ""},
        // only blanks are trimmed: a tab and a line break, before or after, are refused alike
        {"2024-03-05\t", ""},          {"2024-03-05\n", ""},          {"\n2024-03-05", ""},
        {"2024-03-05 \n", ""},         {"2024-03-05\r\n", ""},       {"\t2024-03-05", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(core::dates::iso(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
        // The first byte of the expected text decides: "" starts with the terminating zero, so
        // read must then return no value.
        EXPECT_EQ(core::dates::read(QString::fromUtf8(c.in)).has_value(), *c.out != 0);
    }
}

TEST(Dates, FixedClockHoldsWhileItLives) {
    // Single-digit parts make the expected texts depend on zero padding: 9:8:7 must come out as
    // 09:08:07.
    const QDateTime at(QDate(2027, 3, 5), QTime(9, 8, 7));
    {
        core::dates::FixedClock fixed(at);
        EXPECT_EQ(core::dates::now(), at);
        EXPECT_EQ(core::dates::iso(core::dates::today()), QStringLiteral("2027-03-05"));
        EXPECT_EQ(core::dates::isoTime(core::dates::now()), QStringLiteral("2027-03-05 09:08:07"));
        // The step is in milliseconds: 15 hours from 09:08:07 passes midnight, so the date must
        // move to the 6th as well.
        fixed.advance(15 * 3600 * 1000);
        EXPECT_EQ(core::dates::isoTime(core::dates::now()), QStringLiteral("2027-03-06 00:08:07"));
    }
    EXPECT_NE(core::dates::today(), at.date());
}

} // namespace
