/*
 * Checks two conversions against fixed tables: URL encoding of a text through its GBK bytes, and
 * decoding of raw bytes as UTF-8 and as GBK. Every byte string goes through both decoders, so a
 * row also fixes what the unsuitable one makes of it.
 */
#include "core/decode.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char *name;
    QString text;
    QString encoded;
};

void PrintTo(const EncodeCase &c, std::ostream *os) { *os << c.name; }

class URLEncode : public ::testing::TestWithParam<EncodeCase> {};

// Letters and digits stay, a blank becomes + and other bytes become % with two capital hex digits:
// 快 is BF EC in GBK and gives %BF%EC. A character that GBK lacks is first replaced by ?, hence
// %3F.
TEST_P(URLEncode, EncodesGbkBytes) { EXPECT_EQ(mdl_internet::URLEncode(GetParam().text), GetParam().encoded); }

INSTANTIATE_TEST_SUITE_P(
    Cases, URLEncode,
    ::testing::Values(EncodeCase{"chinese_blank_dash", QStringLiteral("快递 A-1"), QStringLiteral("%BF%EC%B5%DD+A%2D1")},
                      EncodeCase{"empty", QString(), QString()},
                      // Bytes below 16 keep two digits.
                      EncodeCase{"control_bytes", QStringLiteral("a\nb\tc"), QStringLiteral("a%0Ab%09c")},
                      EncodeCase{"marks", QStringLiteral("~._%&="), QStringLiteral("%7E%2E%5F%25%26%3D")},
                      EncodeCase{"not_in_gbk", QStringLiteral("x😀"), QStringLiteral("x%3F")}),
    [](const auto &info) { return std::string(info.param.name); });

struct DecodeCase {
    const char *name;
    // Carries its own length, so a NUL inside the data does not end it.
    QByteArray bytes;
    QString utf8;
    QString ansi;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, Utf8AndGbk) {
    // Bytes that form no UTF-8 sequence do not stop the decoding: D7 EE D0 C2 gives four U+FFFD.
    EXPECT_EQ(Mod_ShengJi::Utf8ToStr(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(Mod_ShengJi::AnsiToStr(GetParam().bytes), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    ::testing::Values(
        DecodeCase{"one_byte", QByteArray("A"), QStringLiteral("A"), QStringLiteral("A")},
        DecodeCase{"empty", QByteArray(), QString(), QString()},
        DecodeCase{"utf8_newest", QByteArray::fromHex("E69C80E696B0"), QStringLiteral("最新"),
                   // the same bytes read as GBK: 0x80 is the code page's euro sign, a
                   // cut-off tail becomes "?"
                   QStringLiteral("鏈€鏂?")},
        DecodeCase{"gbk_newest", QByteArray::fromHex("D7EED0C2"), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD"),
                   QStringLiteral("最新")},
        DecodeCase{"nul_kept", QByteArray("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                   QStringLiteral("a") + QChar(0) + QStringLiteral("b")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
