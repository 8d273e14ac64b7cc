/*
 * Turns Chinese text into initials in two ways and compares the exact result. One table sends
 * whole strings through MainModule::get_PinYinMa. The other builds single characters from GBK
 * codes with platform::gbk::decode and asks get_PinYinSZM for the letter at each range start and
 * just below it. Upper case and the placeholders 0 and ? are therefore part of what is checked.
 */
#include "core/pinyin.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

struct PinYinCase {
    const char *name;
    QString text;
    QString code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PinYinCase; without it a failure prints the raw bytes of the object.
void PrintTo(const PinYinCase &c, std::ostream *os) { *os << c.name; }

class PinYinMa : public ::testing::TestWithParam<PinYinCase> {};

TEST_P(PinYinMa, GivesOneInitialPerCharacter) {
    EXPECT_EQ(MainModule::get_PinYinMa(GetParam().text), GetParam().code);
}

// Level two of GB2312 is sorted by radical, not by sound, and lies above the last boundary, so 鑫淼
// gives ZZ although neither is read with a Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinYinMa,
    ::testing::Values(
        PinYinCase{"mixed", QStringLiteral("张三abc1"), QStringLiteral("ZSABC1")},
        PinYinCase{"city", QStringLiteral("北京市"), QStringLiteral("BJS")},
        PinYinCase{"district", QStringLiteral("海淀区"), QStringLiteral("HDQ")},
        PinYinCase{"below_first_boundary", QStringLiteral("〇一"), QStringLiteral("0Y")},
        PinYinCase{"gb2312_level_two", QStringLiteral("鑫淼"), QStringLiteral("ZZ")},
        PinYinCase{"ascii_passes", QStringLiteral("A-1 b"), QStringLiteral("A-1 B")},
        PinYinCase{"empty", QString(), QString()},
        // GBK extension characters and full-width forms are double-byte codes
        // below 啊.
        PinYinCase{"gbk_extension_and_full_width", QStringLiteral("丂Ａ，"), QStringLiteral("000")},
        // GBK has no Thai, no emoji: "?" in their place, one per character.
        PinYinCase{"not_in_gbk", QStringLiteral("王ก😀x"), QStringLiteral("W??X")},
        // The euro sign is a single byte of the code page: itself.
        PinYinCase{"single_byte_non_ascii", QStringLiteral("€李"), QStringLiteral("€L")},
        PinYinCase{"lone_surrogate", QString(QChar(0xD800)) + QStringLiteral("a"), QStringLiteral("?A")}),
    [](const auto &info) { return std::string(info.param.name); });

// Every boundary character starts its letter, and the GBK code just below it
// still belongs to the letter before.
TEST(PinYinSZM, BoundariesOfTheTable) {
    struct Boundary {
        unsigned code;
        const char *initial;
        const char *before;
    };
    // No row exists for I, U or V, so H runs straight into J and T into W. The last row is no
    // boundary: 0xFE4E and 0xFE4F both give Z, which shows that the last range reaches that far.
    const Boundary boundaries[] = {
        {0xB0A1, "A", "0"}, {0xB0C5, "B", "A"}, {0xB2C1, "C", "B"}, {0xB4EE, "D", "C"}, {0xB6EA, "E", "D"},
        {0xB7A2, "F", "E"}, {0xB8C1, "G", "F"}, {0xB9FE, "H", "G"}, {0xBBF7, "J", "H"}, {0xBFA6, "K", "J"},
        {0xC0AC, "L", "K"}, {0xC2E8, "M", "L"}, {0xC4C3, "N", "M"}, {0xC5B6, "O", "N"}, {0xC5BE, "P", "O"},
        {0xC6DA, "Q", "P"}, {0xC8BB, "R", "Q"}, {0xC8F6, "S", "R"}, {0xCBFA, "T", "S"}, {0xCDDA, "W", "T"},
        {0xCEF4, "X", "W"}, {0xD1B9, "Y", "X"}, {0xD4D1, "Z", "Y"}, {0xFE4F, "Z", "Z"},
    };
    auto character = [](unsigned code) {
        QByteArray b;
        b.append(char(code >> 8));
        b.append(char(code & 0xFF));
        return platform::gbk::decode(b);
    };
    for (const Boundary &b : boundaries) {
        // No low byte here is below 0x4F, so subtracting 1 never borrows from the lead byte:
        // 0xB0A1 becomes 0xB0A0.
        QString at = character(b.code), below = character(b.code - 1);
        ASSERT_EQ(at.size(), 1) << std::hex << b.code;
        ASSERT_EQ(below.size(), 1) << std::hex << b.code - 1;
        EXPECT_EQ(MainModule::get_PinYinSZM(at), QLatin1String(b.initial)) << at.toStdString();
        EXPECT_EQ(MainModule::get_PinYinSZM(below), QLatin1String(b.before)) << below.toStdString();
    }
    EXPECT_EQ(MainModule::get_PinYinSZM(QStringLiteral("啊")), QStringLiteral("A"));
    EXPECT_EQ(MainModule::get_PinYinSZM(QStringLiteral("匝")), QStringLiteral("Z"));
    EXPECT_EQ(MainModule::get_PinYinSZM(QStringLiteral("q")), QStringLiteral("Q"));
    EXPECT_EQ(MainModule::get_PinYinSZM(QStringLiteral("😀")), QStringLiteral("?"));
    EXPECT_EQ(MainModule::get_PinYinSZM(QString()), QString());
}

} // namespace
