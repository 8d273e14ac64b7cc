/*
 * Checks how an amount held as a double is written out in capital Chinese numerals, through one
 * parameterised test fed by a table. The rows cover empty digit places, signs, the limit of twelve
 * integer digits, rounding to the fen and a NaN, which gives an empty string.
 */
#include "core/daxie.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DaXieCase {
    const char *name;
    double amount;
    QString text;
};

void PrintTo(const DaXieCase &c, std::ostream *os) { *os << c.name; }

class JinEDaXie : public ::testing::TestWithParam<DaXieCase> {};

TEST_P(JinEDaXie, WritesEveryDigitWithItsUnit) {
    EXPECT_EQ(MainModule::get_JinEDaXie(GetParam().amount), GetParam().text);
}

const QString kTooLong = QStringLiteral("需转换的金额整数长度超过了12位！");

// 1203.5 becomes 壹仟贰佰零拾叁元 伍角零分: an empty place keeps its unit, as in 零拾. Rounding counts before
// the length limit and the sign, so 999999999999.995 grows to thirteen digits and is refused,
// while -0.004 loses its 负.
INSTANTIATE_TEST_SUITE_P(
    Cases, JinEDaXie,
    ::testing::Values(
        DaXieCase{"zero", 0, QStringLiteral("零元 零角零分")},
        DaXieCase{"zeros_keep_units", 100, QStringLiteral("壹佰零拾零元 零角零分")},
        DaXieCase{"half_yuan", 1203.5, QStringLiteral("壹仟贰佰零拾叁元 伍角零分")},
        DaXieCase{"negative", -8.06, QStringLiteral("负捌元 零角陆分")},
        DaXieCase{"below_one", 0.5, QStringLiteral("零元 伍角零分")},
        DaXieCase{"largest", 999999999999.99,
                  QStringLiteral("玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元 玖角玖分")},
        DaXieCase{"thirteen_digits", 1000000000000.0, kTooLong},
        DaXieCase{"thirteen_digits_negative", -1000000000000.0, kTooLong},
        // Ties go away from zero on the amount as written: 0.125 is exact in
        // binary (ties-to-even would give 0.12), 1.005 is a little below in
        // binary (the binary value would give 1.00).
        DaXieCase{"tie_exact_in_binary", 0.125, QStringLiteral("零元 壹角叁分")},
        DaXieCase{"tie_as_written", 1.005, QStringLiteral("壹元 零角壹分")},
        DaXieCase{"below_tie", 2.674, QStringLiteral("贰元 陆角柒分")},
        DaXieCase{"rounds_into_thirteen_digits", 999999999999.995, kTooLong},
        DaXieCase{"negative_rounding_to_nothing", -0.004, QStringLiteral("零元 零角零分")},
        DaXieCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
