// The older token recognisers: classification of comma-separated pieces.
#include "addressbook/dizhishibie.h"
#include "core/dates.h"
#include "core/mainmodule.h"
#include "tests/addressbook/batchrows.h"

namespace {

using recognition::Recipient;

struct TokenCase {
    const char *label;
    const char *text;
    bool listMobiles;
    Recipient expected; // mark not compared
};

void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.label; }

Recipient fields(std::initializer_list<std::pair<QString Recipient::*, const char *>> values) {
    Recipient r;
    for (const auto &[field, value] : values)
        r.*field = QString::fromUtf8(value);
    return r;
}

class TokenClassifier : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenClassifier, FillsTheFields) {
    const TokenCase &c = GetParam();
    Recipient r;
    recognition::classifyTokens(QString::fromUtf8(c.text), r, c.listMobiles);
    EXPECT_EQ(QStringList({r.name, r.street, r.postcode, r.mobile, r.landline, r.province, r.city, r.district}),
              QStringList({c.expected.name, c.expected.street, c.expected.postcode, c.expected.mobile,
                           c.expected.landline, c.expected.province, c.expected.city, c.expected.district}));
}

using R = Recipient;

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenClassifier,
    ::testing::Values(
        // A short province token; a long one with 区 is a place of the street.
        TokenCase{"province", "广东省,内蒙古自治区", true, fields({{&R::province, "广东省"}, {&R::street, "内蒙古自治区"}})},
        TokenCase{"province_by_list", "浙江,杭州市,市中心大道", true,
                  fields({{&R::province, "浙江"}, {&R::city, "杭州市"}, {&R::street, "市中心大道,"}})},
        // "86-" before a mobile goes; the batch keeps every mobile, the single window the last.
        TokenCase{"mobiles_listed", "86-13800000000,13900000000", true, fields({{&R::mobile, "13800000000,13900000000"}})},
        TokenCase{"mobile_replaced", "86-13800000000,13900000000", false, fields({{&R::mobile, "13900000000"}})},
        // Six digits: postcode; five digits: street.
        TokenCase{"postcode_and_five_digits", "310000,31000", true, fields({{&R::postcode, "310000"}, {&R::street, "31000,"}})},
        TokenCase{"landlines", "0571-88886666,0571888866,0571-123", true,
                  fields({{&R::landline, "0571-88886666,0571888866"}, {&R::street, "0571-123,"}})},
        // Seven bare digits are a landline without its area code.
        TokenCase{"seven_digit_landline", "张三,8888666", true, fields({{&R::name, "张三"}, {&R::landline, "8888666"}})},
        // A province token has fewer than five characters.
        TokenCase{"five_characters_no_province", "浙江省杭州,文三路1号", true,
                  fields({{&R::street, "浙江省杭州,文三路1号"}})},
        // Street words run together; other pieces are set off by commas.
        TokenCase{"street_and_names", "张三,李四,文三路1号,西湖区,余杭县良渚镇,余杭区", true,
                  fields({{&R::name, "张三"}, {&R::district, "西湖区"}, {&R::street, "李四,文三路1号余杭县良渚镇,余杭区"}})},
        TokenCase{"no_separator", "浙江省杭州市西湖区文三路1号", true, Recipient{}}),
    [](const auto &info) { return std::string(info.param.label); });

class TokenRecognisers : public HomeTest {};

// The name search's value is reduced to its first group as a whole: the
// comma the word class admits stays.
TEST_F(TokenRecognisers, TokenRecogniserShowsWhatThePatternsFind) {
    QString text = QStringLiteral("13800000000 张三 浙江省 杭州市 文三路1号\r\n310000");
    const Recipient r = recognition::tokenRecognise(text);
    EXPECT_EQ(text, QStringLiteral("13800000000,张三,浙江省,杭州市,文三路1号,310000"));
    EXPECT_EQ(QStringList({r.name, r.mobile, r.postcode, r.province, r.city, r.street, r.mark}),
              QStringList({"张三", "13800000000", "310000", "浙江省", "杭州市", "文三路1号", "浙江 杭州 "}));
    EXPECT_EQ(boxes->texts(), QStringList({"手机号13800000000", "邮编：310000", "座机：", "姓名：张三,", "姓名：", "姓名："}));
    for (const auto &c : boxes->calls) {
        EXPECT_EQ(c.icon, platform::MsgIcon::None);
        EXPECT_EQ(c.title, platform::kProgramTitle);
    }
}

// Every field is stored trimmed, the routing mark too.
TEST_F(TokenRecognisers, LineRecogniserStoresOneRow) {
    core::dates::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
    ASSERT_EQ(recognition::lineRecognise(QStringLiteral("张三 13800000000，广东省 深圳市 南山区 科技路1号 518000"), QString()), 1);
    // Without any separator only the routing mark is found.
    ASSERT_EQ(recognition::lineRecognise(QStringLiteral("浙江省杭州市西湖区文三路1号"), QStringLiteral("省市区")), 1);
    // A province alone leaves the street ending in a comma.
    ASSERT_EQ(recognition::lineRecognise(QStringLiteral("广东省,O'N"), QStringLiteral("空白")), 1);

    EXPECT_EQ(batchtest::row(1), batchtest::expectedRow(1, "2024-03-05", "09:07:02",
                                                      {"张三", "13800000000", "", "518000", "广东省,深圳市,南山区,科技路1号",
                                                       "广东省", "深圳市", "南山区", "广东 深圳"}));
    EXPECT_EQ(batchtest::row(2), batchtest::expectedRow(2, "2024-03-05", "09:07:02",
                                                      {"", "", "", "", "", "", "", "", "浙江 杭州 西湖"}));
    EXPECT_EQ(batchtest::row(3), batchtest::expectedRow(3, "2024-03-05", "09:07:02",
                                                      {"O'N", "", "", "", "广东省,", "广东省", "", "", ""}));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(TokenRecognisers, LineRecogniserFailureLeavesNoRow) {
    MainModule::db().exec(QStringLiteral("create trigger fail5 before update of 收件人地址 on KD_批量_收件人 "
                                         "begin select raise(abort, '写入被拒绝'); end"));
    EXPECT_EQ(recognition::lineRecognise(QStringLiteral("张三,文三路1号"), QString()), -1);
    EXPECT_EQ(batchtest::rowCount(), 0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:KuaiDiDanPLSBDZ，过程：ShiBieDiZhi,写入被拒绝"));
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

} // namespace
