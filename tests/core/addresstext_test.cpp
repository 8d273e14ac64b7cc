/*
 * Pins down how free address text is taken apart: the pattern matcher at the bottom, the province
 * lookup, and the text helpers for names, landlines, commas, labels and word lists. Matcher and
 * helpers are driven by tables, where each row becomes a test of its own that passes a text
 * through one routine and compares the whole result. The expected values record exact behaviour,
 * odd-looking results included, so a change to a routine shows up as a named row. The cases need
 * no database or program folder; the matcher tables also watch beeps and message boxes.
 */
#include "core/addresstext.h"
#include "core/mregexp.h"
#include "tests/common/testenv.h"

#include <functional>

namespace {

// --- the pattern matcher ---

struct GetCase {
    // Becomes the name of the generated test, so it must be unique within its table and made of
    // letters, digits and underscores.
    const char *label;
    QString pattern, text, result;
};

// Must stay in the namespace of GetCase, where the test library finds it by argument lookup;
// failures then show the label instead of raw bytes.
void PrintTo(const GetCase &c, std::ostream *os) { *os << c.label; }

// Has no state of its own; it exists so that both tables below, Cases and Dialect, run through the
// same test body.
class PatternGet : public ::testing::TestWithParam<GetCase> {};

TEST_P(PatternGet, JoinsFirstGroupsAndBeepsOnce) {
    const GetCase &c = GetParam();
    // Recorder and counter have to exist before the call, since they catch what happens during it.
    platform::MsgBoxRecorder boxes;
    testenv::BeepCounter beeps;
    // RegExp_Get joins the first group of every match with commas, so a group that took no part
    // still leaves its empty place in the result.
    EXPECT_EQ(mRegExp::RegExp_Get(c.pattern, c.text), c.result);
    // One beep per call, whatever the number of matches: rows with none, with three and with an
    // invalid pattern all expect exactly 1.
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(boxes.calls.empty());
}

// Six digits with a non-digit before them and a non-digit or the end after them. The leading class
// must consume a character, so a postcode at the very start of the text is not found, while one at
// the very end is. In ",1234567," the six digits after the comma are followed by 7, and a later
// start would have a digit before it, so nothing matches.
const QString kPostcode = QStringLiteral("[^0-9]([0-9]{6})([^0-9]|$)");

// An empty result covers three situations that the caller cannot tell apart: no match, a refused
// pattern and a single empty group. In class_with_bar the text "x|x$x," matches three times with
// the values "|", "$" and ","; joined by commas they give "|,$,,", where the last comma is a value
// and not a separator. In dollar_before_cr the 12 stands before a CR and counts, while 34 is
// followed by x and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternGet,
    ::testing::Values(
        GetCase{"no_match", QStringLiteral("(1[0-9]{10})"), QStringLiteral("电话未填"), QString()},
        GetCase{"three_matches", QStringLiteral("(\\d+)"), QStringLiteral("a1b22c333"), QStringLiteral("1,22,333")},
        // The group sits in the last alternative only: the first match gives "".
        GetCase{"empty_group_keeps_place", QStringLiteral("姓名[：:]|收货人[：:]|收件人[：:](.*?)[,|\\s|$]"),
                QStringLiteral("姓名:x 收件人:张三,"), QStringLiteral(",张三")},
        GetCase{"postcode_between_commas", kPostcode, QStringLiteral(",123456,"), QStringLiteral("123456")},
        GetCase{"postcode_at_start", kPostcode, QStringLiteral("123456,杭州"), QString()},
        GetCase{"postcode_at_end", kPostcode, QStringLiteral("杭州310000"), QStringLiteral("310000")},
        GetCase{"seven_digits_no_postcode", kPostcode, QStringLiteral(",1234567,"), QString()},
        // "$" with multi-line: also before a bare LF or CR.
        GetCase{"dollar_before_lf", QStringLiteral("(\\d+)$"), QStringLiteral("12\n34"), QStringLiteral("12,34")},
        GetCase{"dollar_before_cr", QStringLiteral("(\\d+)$"), QStringLiteral("12\r34x"), QStringLiteral("12")},
        // "." stops at CR and LF; \d is ASCII only; \s takes the vertical tab.
        GetCase{"dot_not_line_break", QStringLiteral("(a.b)"), QStringLiteral("a\nb a\rb axb"), QStringLiteral("axb")},
        GetCase{"digit_is_ascii", QStringLiteral("(\\d+)"), QStringLiteral("１２3"), QStringLiteral("3")},
        GetCase{"space_set", QStringLiteral("a(\\s+)b"), QStringLiteral("a \t\v\f\r\nb"), QStringLiteral(" \t\v\f\r\n")},
        GetCase{"space_not_ideographic", QStringLiteral("a(\\s)b"), QStringLiteral("a　b"), QString()},
        GetCase{"ignores_case", QStringLiteral("(abc)"), QStringLiteral("xABCx"), QStringLiteral("ABC")},
        // "|" and "$" inside brackets are characters of the class.
        GetCase{"class_with_bar", QStringLiteral("x([,|$])"), QStringLiteral("x|x$x,"), QStringLiteral("|,$,,")},
        // Look-behind groups: consumed, then cut out of the value.
        GetCase{"look_behind", QStringLiteral("(?<=电话)(\\d+)"), QStringLiteral("电话123"), QStringLiteral("123")},
        GetCase{"empty_look_behind", QStringLiteral("(?<=)(a)"), QStringLiteral("a"), QString()},
        GetCase{"invalid_pattern", QStringLiteral("(a"), QStringLiteral("a"), QString()},
        GetCase{"foreign_group_syntax", QStringLiteral("(?<n>a)"), QStringLiteral("a"), QString()}),
    [](const auto &info) { return std::string(info.param.label); });

// Forms the engine would read otherwise, with the results a script engine
// gives them (checked with node): a repetition of a repetition is an error,
// "\x" without two hex digits is the letter, and "-" beside a class escape
// is a character of the class.
INSTANTIATE_TEST_SUITE_P(
    Dialect, PatternGet,
    ::testing::Values(
        GetCase{"star_plus", QStringLiteral("(a*+)"), QStringLiteral("aaa"), QString()},
        GetCase{"plus_plus", QStringLiteral("(a++)"), QStringLiteral("aaa"), QString()},
        GetCase{"optional_plus", QStringLiteral("(a?+)"), QStringLiteral("aaa"), QString()},
        GetCase{"count_plus", QStringLiteral("(a{1}+)"), QStringLiteral("aaa"), QString()},
        GetCase{"range_count_plus", QStringLiteral("(a{1,2}+)"), QStringLiteral("aaa"), QString()},
        GetCase{"lazy_plus", QStringLiteral("(a*?+)"), QStringLiteral("aaa"), QString()},
        GetCase{"anchor_star", QStringLiteral("(^*a)"), QStringLiteral("a"), QString()},
        GetCase{"count_alone", QStringLiteral("({1})"), QStringLiteral("{1}"), QString()},
        // One "?" after a repetition makes it lazy; a "{" that counts nothing is itself.
        GetCase{"lazy", QStringLiteral("(a+?)"), QStringLiteral("aaa"), QStringLiteral("a,a,a")},
        GetCase{"lazy_count", QStringLiteral("(a{1,2}?)"), QStringLiteral("aaa"), QStringLiteral("a,a,a")},
        GetCase{"brace_text", QStringLiteral("(x{,2})"), QStringLiteral("xx{,2}"), QStringLiteral("x{,2}")},
        GetCase{"hex_braces", QStringLiteral("(\\x{41})"), QString(41, QLatin1Char('x')) + QStringLiteral("xA"),
                QString(41, QLatin1Char('x'))},
        GetCase{"hex_one_digit", QStringLiteral("(\\x4)"), QStringLiteral("x4"), QStringLiteral("x4")},
        GetCase{"hex_two_digits", QStringLiteral("(\\x41)"), QStringLiteral("xA"), QStringLiteral("A")},
        GetCase{"dash_after_space_class", QStringLiteral("([\\s-a]+)"), QStringLiteral("5Z- a\tb"),
                QStringLiteral("- a\t")},
        GetCase{"dash_before_space_class", QStringLiteral("([a-\\s]+)"), QStringLiteral("5Z- a\tb"),
                QStringLiteral("- a\t")},
        GetCase{"dash_after_digit_class", QStringLiteral("([\\d-z]+)"), QStringLiteral("Ay-9z"),
                QStringLiteral("-9z")},
        GetCase{"range_between_escapes", QStringLiteral("([\\x41-\\x43]+)"), QStringLiteral("xabcd"),
                QStringLiteral("abc")}),
    [](const auto &info) { return std::string(info.param.label); });

// Each pattern is compiled once, but not once for all options: the same
// pattern matches by its own options every time.
TEST(PatternMatch, SamePatternOtherOptions) {
    // The second round meets patterns that the first has already compiled, each with both
    // settings, so a cache keyed by the pattern alone would give wrong counts.
    for (int round = 0; round < 2; ++round) {
        QString text = QStringLiteral("12\n34");
        // The list starts with an empty record, so its size is the matches plus one. The fourth
        // argument is multi-line: with it "$" also fits before the LF and both 12 and 34 match,
        // giving 3; without it just 34 matches, giving 2.
        EXPECT_EQ(mRegExp::RegExp_Match(QStringLiteral("(\\d+)$"), text, std::nullopt, true, true, true).size(), 3u);
        EXPECT_EQ(mRegExp::RegExp_Match(QStringLiteral("(\\d+)$"), text, std::nullopt, false, true, true).size(), 2u);
        text = QStringLiteral("ABC");
        // The last argument ignores case: "(abc)" finds ABC with it, and without it the empty
        // record stands alone.
        EXPECT_EQ(mRegExp::RegExp_Match(QStringLiteral("(abc)"), text, std::nullopt, true, true, true).size(), 2u);
        EXPECT_EQ(mRegExp::RegExp_Match(QStringLiteral("(abc)"), text, std::nullopt, true, true, false).size(), 1u);
    }
}

TEST(PatternMatch, ReplacesTheValueRegionsInPlace) {
    // The look-behind text stays; only the value region is replaced.
    QString text = QStringLiteral("abab");
    // The text is passed as a variable because the call rewrites it. In "abab" each b is a value
    // region behind its a, so both become XY while the two a's stay, giving "aXYaXY".
    std::vector<mRegExp::Match> list =
        mRegExp::RegExp_Match(QStringLiteral("(?<=a)(b)"), text, QStringLiteral("XY"), true, true, true);
    EXPECT_EQ(text, QStringLiteral("aXYaXY"));
    ASSERT_EQ(list.size(), 3u);
    // Entry 0 is the empty record that stands before the real matches; these begin at index 1.
    EXPECT_EQ(list[0].value, QString());
    EXPECT_EQ(list[0].position, 0);
    EXPECT_EQ(list[1].position, 1);
    // Positions count in the text as it was before replacing: the second b was at 3, although its
    // XY now begins at 4.
    EXPECT_EQ(list[2].position, 3);
    EXPECT_EQ(list[2].length, 1);
    // The value is the text that was found, not the replacement put in its place.
    EXPECT_EQ(list[2].value, QStringLiteral("b"));

    // Without global only the first match; without a replacement the text stays.
    text = QStringLiteral("b1b22");
    // The fifth argument is global; switched off, the search stops after b1 and never reports b22.
    list = mRegExp::RegExp_Match(QStringLiteral("b(\\d+)"), text, std::nullopt, true, false, true);
    EXPECT_EQ(text, QStringLiteral("b1b22"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].value, QStringLiteral("1"));
    // The length covers the whole match "b1", while the value holds just the first group, "1"; the
    // two need not agree.
    EXPECT_EQ(list[1].length, 2);

    // An invalid pattern: only the empty record, the text untouched.
    list = mRegExp::RegExp_Match(QStringLiteral("[a"), text, QString(), true, true, true);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(text, QStringLiteral("b1b22"));
}

// --- province names ---

TEST(ProvinceName, FirstFullNameContainingTheToken) {
    // The token is looked for inside the province names, not the other way round, so a whole
    // address finds nothing. The order of the names decides between several hits: 江 is also in 江苏省
    // and 浙江省, yet gives 黑龙江省, and 西 gives 山西省 ahead of 江西省 and 陕西省. An empty token is contained
    // in every name and therefore yields the first, 河北省. 天津 gives an empty result, so callers must
    // handle a municipality separately.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("江"), QStringLiteral("黑龙江省")},
        {QStringLiteral("西"), QStringLiteral("山西省")},
        {QStringLiteral("天津"), QString()},
        {QStringLiteral("广东省"), QStringLiteral("广东省")},
        {QStringLiteral("浙江省杭州市西湖区"), QString()},
        {QString(), QStringLiteral("河北省")},
        {QStringLiteral("台湾"), QStringLiteral("台湾省")},
    };
    for (const auto &[token, name] : cases)
        EXPECT_EQ(MainModule::get_ShengFen(token), name) << token.toStdString();
}

// --- text helpers ---

struct HelperCase {
    const char *label;
    // Takes the text alone, so a routine with further parameters needs a wrapper that fixes them,
    // as the ciZu functions do.
    std::function<QString(const QString &)> routine;
    QString text, result;
};

// Prints the label, because the std::function in the case has no readable form.
void PrintTo(const HelperCase &c, std::ostream *os) { *os << c.label; }

class TextHelpers : public ::testing::TestWithParam<HelperCase> {};

TEST_P(TextHelpers, Transform) {
    const HelperCase &c = GetParam();
    // Compares the complete output, so blanks or commas left at either end count as a difference.
    EXPECT_EQ(c.routine(c.text), c.result);
}

// One word with a blank as replacement: the number in "a13800000000b" gives way to the blank,
// leaving "a b".
QString ciZu(const QString &text) { return my_mod::del_CiZu(text, QStringLiteral("13800000000"), QStringLiteral(" ")); }
// The second argument holds several words separated by commas. Here the words stand at both ends
// of the text, and the expected "a" has no blanks left around it.
QString ciZuList(const QString &text) {
    return my_mod::del_CiZu(text, QStringLiteral("13800000000,13900000000"), QStringLiteral(" "));
}
// An empty word would fit between any two letters; the visible replacement x would show up if the
// empty list were not passed over.
QString ciZuEmpty(const QString &text) { return my_mod::del_CiZu(text, QString(), QStringLiteral("x")); }

// Several rows fix an order of preference, not the order in the text: the landline with "-" comes
// first although it stands second, and 先生 wins over an earlier 女士. For commas the length of the
// run matters: "a,,b" keeps one, while the runs of three in "a,,,b,,," vanish completely and leave
// "ab". del_MoDouHao trims blanks and then drops a single comma, so " a,b,, " becomes "a,b,".
// del_KongBai removes the CR LF pair but leaves a lone LF and the ideographic blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextHelpers,
    ::testing::Values(
        // Names.
        HelperCase{"label_before_name", my_mod::get_XingMing, QStringLiteral("收件人：张三,浙江省杭州市文三路1号"),
                   QStringLiteral("张三")},
        HelperCase{"label_with_blank", my_mod::get_XingMing, QStringLiteral("杭州市文三路1号 收货人 王五 "),
                   QStringLiteral("王五")},
        HelperCase{"name_before_shou", my_mod::get_XingMing, QStringLiteral("杭州市文三路1号,李四收"),
                   QStringLiteral("李四")},
        HelperCase{"two_xiansheng_run_together", my_mod::get_XingMing, QStringLiteral("王先生,文三路,赵先生"),
                   QStringLiteral("王先生赵先生")},
        HelperCase{"xiansheng_beats_nvshi", my_mod::get_XingMing, QStringLiteral("赵女士,文三路,王先生"),
                   QStringLiteral("王先生")},
        HelperCase{"word_between_commas", my_mod::get_XingMing, QStringLiteral("文三路1号,马六,"),
                   QStringLiteral("马六")},
        HelperCase{"word_at_start_last_resort", my_mod::get_XingMing, QStringLiteral("孙七 文三路1号"),
                   QStringLiteral("孙七")},
        HelperCase{"no_name", my_mod::get_XingMing, QStringLiteral("13800000000"), QString()},
        // Landlines: with "-" first, then without, then in parentheses.
        HelperCase{"landline_dash_first", my_mod::get_ZuoJi, QStringLiteral("02155556666,0571-88886666"),
                   QStringLiteral("0571-88886666,02155556666")},
        HelperCase{"landline_parentheses", my_mod::get_ZuoJi, QStringLiteral("电话(0571)88886666"),
                   QStringLiteral("(0571)88886666")},
        HelperCase{"mobile_no_landline", my_mod::get_ZuoJi, QStringLiteral("13800000000"), QString()},
        // Full-width digits and hyphen.
        HelperCase{"full_width", my_mod::QuanJiao_to_BanJiao, QStringLiteral("０５７１－８８８８６６６６　９"),
                   QStringLiteral("0571-88886666　9")},
        // Commas.
        HelperCase{"one_final_comma_kept", my_mod::del_DouHao, QStringLiteral("a,b,"), QStringLiteral("a,b,")},
        HelperCase{"three_final_commas_removed", my_mod::del_DouHao, QStringLiteral("a,,,b,,,"),
                   QStringLiteral("ab")},
        HelperCase{"comma_run_condensed", my_mod::del_DouHao, QStringLiteral("a,,b"), QStringLiteral("a,b")},
        HelperCase{"comma_blank_condensed", my_mod::del_DouHao, QStringLiteral("a, b"), QStringLiteral("a,b")},
        HelperCase{"commas_to_blanks", my_mod::DouHao_to_KongGe, QStringLiteral(" a,b, "), QStringLiteral("a b")},
        HelperCase{"final_comma_dropped", my_mod::del_MoDouHao, QStringLiteral(" a,b,, "), QStringLiteral("a,b,")},
        HelperCase{"final_comma_of_empty", my_mod::del_MoDouHao, QString(), QString()},
        // Labels.
        HelperCase{"mobile_label", my_mod::del_BiaoQian, QStringLiteral("手机号：13800000000"),
                   QStringLiteral("13800000000")},
        HelperCase{"all_labels", my_mod::del_BiaoQian,
                   QStringLiteral("姓名:张三;联系电话：1;邮政编码2；联系地址是3地点是4地址5收货人收件人"),
                   QStringLiteral("张三12是345")},
        HelperCase{"short_labels_keep_names", my_mod::del_BiaoQian2,
                   QStringLiteral("姓名:张三。手机号1;联系地点2"), QStringLiteral("姓名张三,1联系地点2")},
        HelperCase{"blanks", my_mod::del_KongBai, QStringLiteral(" 1 3\r\n8\t0\n　"), QStringLiteral("1380\n　")},
        // Word lists.
        HelperCase{"one_word_replaced", ciZu, QStringLiteral("a13800000000b"), QStringLiteral("a b")},
        HelperCase{"word_list_removed", ciZuList, QStringLiteral("13800000000a13900000000"), QStringLiteral("a")},
        HelperCase{"empty_word_list", ciZuEmpty, QStringLiteral("abc"), QStringLiteral("abc")},
        // Single quotes come out as they went in.
        HelperCase{"quote_labels", my_mod::del_BiaoQian, QStringLiteral("地址:O'Neil路"), QStringLiteral("O'Neil路")},
        HelperCase{"quote_blanks", my_mod::DouHao_to_KongGe, QStringLiteral("O'Neil,路"), QStringLiteral("O'Neil 路")},
        HelperCase{"quote_final_comma", my_mod::del_MoDouHao, QStringLiteral("O'Neil,"), QStringLiteral("O'Neil")},
        HelperCase{"quote_name", my_mod::get_XingMing, QStringLiteral("收件人：O'Neil,路"), QStringLiteral("O'Neil")}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
