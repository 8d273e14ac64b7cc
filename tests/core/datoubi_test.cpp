#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/my_mod.h"
#include "tests/common/regionaddresses.h"
#include "tests/common/testenv.h"

#include <QStringList>

#include <array>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

namespace {

using my_mod::RegionSet;

// Small region rows that show each rule of the search.
const RegionSet &fixture() {
    static const RegionSet regions(
        {
            {QStringLiteral("33"), QStringLiteral("浙江")},
            {QStringLiteral("11"), QStringLiteral("北京")},
            {QStringLiteral("44"), QStringLiteral("广东")},
            {QStringLiteral("32"), QStringLiteral("江苏")},
            {QStringLiteral("35"), QStringLiteral("福建")},
        },
        {
            {QStringLiteral("3301"), QStringLiteral("杭州"), QStringLiteral("33")},
            {QStringLiteral("3302"), QStringLiteral("宁波"), QStringLiteral("33")},
            {QStringLiteral("1101"), QStringLiteral("北京"), QStringLiteral("11")},
            // 中山 before 广州, so that the street rule decides.
            {QStringLiteral("4420"), QStringLiteral("中山"), QStringLiteral("44")},
            {QStringLiteral("4401"), QStringLiteral("广州"), QStringLiteral("44")},
            {QStringLiteral("3201"), QStringLiteral("南京"), QStringLiteral("32")},
            {QStringLiteral("3501"), QStringLiteral("福州"), QStringLiteral("35")},
            {QStringLiteral("3502"), QStringLiteral("厦门"), QStringLiteral("35")},
            // Its province row is missing.
            {QStringLiteral("4601"), QStringLiteral("海口"), QStringLiteral("46")},
        },
        {
            {QStringLiteral("西湖"), QStringLiteral("3301")},
            {QStringLiteral("建德市"), QStringLiteral("3301")},
            // Stored with blanks, as some rows are.
            {QStringLiteral("宁波 保税"), QStringLiteral("3302")},
            {QStringLiteral("江北"), QStringLiteral("3302")},
            {QStringLiteral("海曙"), QStringLiteral("3302")},
            {QStringLiteral("北仑"), QStringLiteral("3302")},
            {QStringLiteral("朝阳"), QStringLiteral("1101")},
            {QStringLiteral("天河"), QStringLiteral("4401")},
            // The same district name in two cities; Nanjing's row comes first.
            {QStringLiteral("鼓楼"), QStringLiteral("3201")},
            {QStringLiteral("鼓楼"), QStringLiteral("3501")},
        });
    return regions;
}

struct MarkCase {
    const char *label;
    const char *address;
    const char *mode;
    QString mark;
};

void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.label; }

const char *const kHangzhou = "浙江省杭州市西湖区文三路1号";
const char *const kBeijing = "北京市朝阳区建国路88号";

class RoutingMarkFixture : public ::testing::TestWithParam<MarkCase> {};

// No database here: the connection is closed for the whole test.
TEST_P(RoutingMarkFixture, SearchesAndComposes) {
    const MarkCase &c = GetParam();
    ASSERT_FALSE(MainModule::conn && MainModule::conn->isOpen());
    EXPECT_EQ(my_mod::get_DaTouBi(QString::fromUtf8(c.address), QString::fromUtf8(c.mode), fixture()), c.mark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutingMarkFixture,
    ::testing::Values(
        // Composition modes; blanks are never trimmed.
        MarkCase{"province_city", kHangzhou, "省市", QStringLiteral("浙江 杭州 ")},
        MarkCase{"empty_mode_is_province_city", kHangzhou, "", QStringLiteral("浙江 杭州 ")},
        MarkCase{"all_three", kHangzhou, "省市区", QStringLiteral("浙江 杭州 西湖")},
        MarkCase{"city_only", kHangzhou, "市", QStringLiteral(" 杭州 ")},
        MarkCase{"district_only", kHangzhou, "区", QStringLiteral("  西湖")},
        MarkCase{"province_district", kHangzhou, "省区", QStringLiteral("浙江  西湖")},
        MarkCase{"blank_mode", kHangzhou, "空白", QString()},
        // A municipality: the province part goes without removing the equal city name.
        MarkCase{"municipality_city_district", kBeijing, "市区", QStringLiteral("北京 朝阳")},
        MarkCase{"municipality_city", kBeijing, "市", QStringLiteral("北京 ")},
        MarkCase{"municipality_district", kBeijing, "区", QStringLiteral(" 朝阳")},
        MarkCase{"municipality_with_province", kBeijing, "省市区", QStringLiteral("北京 北京 朝阳")},
        // "中山" inside "中山路" is a street: the next city of the province is taken.
        MarkCase{"street_is_no_city", "广东省广州市天河区中山路5号", "省市区", QStringLiteral("广东 广州 天河")},
        MarkCase{"city_name_without_street", "广东省中山市石岐区", "省市", QStringLiteral("广东 中山 ")},
        // Nothing named: empty, and no district is searched.
        MarkCase{"nothing_named", "文三路1号", "省市区", QString()},
        MarkCase{"empty_address", "", "省市", QString()},
        // A city without its province: the province comes from the city's row.
        MarkCase{"city_gives_province", "杭州西湖区", "省市区", QStringLiteral("浙江 杭州 西湖")},
        // A district of the province's cities gives the city; the district's
        // own row decides which of two equal names is meant.
        MarkCase{"district_gives_own_city", "福建省鼓楼区五四路", "省市区", QStringLiteral("福建 福州 鼓楼")},
        MarkCase{"district_gives_own_city_default", "福建省鼓楼区五四路", "省市", QStringLiteral("福建 福州 ")},
        // A county-level city is a district of its city.
        MarkCase{"county_level_city", "浙江省建德市新安江街道", "省市区", QStringLiteral("浙江 杭州 建德市")},
        MarkCase{"county_level_city_without_province", "建德市新安江街道", "省市", QStringLiteral("浙江 杭州 ")},
        // A district whose name starts like its city's is read where it stands.
        MarkCase{"district_after_city", "浙江省宁波市江北区", "省市区", QStringLiteral("浙江 宁波 江北")},
        // Region names after the region part belong to the street.
        MarkCase{"later_names_are_street", "浙江省宁波市江北区海曙路", "省市区", QStringLiteral("浙江 宁波 江北")},
        MarkCase{"later_provinces", "浙江北京广东福建", "省市区", QStringLiteral("浙江  ")},
        MarkCase{"later_districts", "宁波保税江北海曙北仑", "省市区", QStringLiteral("浙江 宁波 ")},
        MarkCase{"province_without_city_or_district", "浙江省某某镇", "省市", QStringLiteral("浙江  ")},
        // A street named after a province, a municipality or a city.
        MarkCase{"street_after_municipality", "浙江省杭州市西湖区北京东路1号", "省市区", QStringLiteral("浙江 杭州 西湖")},
        MarkCase{"street_after_province_first", "广东广州天河浙江中路", "省市", QStringLiteral("广东 广州 ")},
        MarkCase{"street_after_city", "福建省福州市鼓楼区杭州大道8号", "省市区", QStringLiteral("福建 福州 鼓楼")},
        // A district alone gives its city only when no other city has one of that name.
        MarkCase{"district_alone_unique", "天河区体育西路", "省市区", QStringLiteral("广东 广州 天河")},
        MarkCase{"district_alone_shared", "鼓楼区五四路", "省市区", QString()},
        MarkCase{"district_alone_bare", "天河体育西路", "省市区", QString()},
        // The city's province row is missing: what was found so far.
        MarkCase{"province_row_missing", "海口市", "省市", QStringLiteral(" 海口")}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(RoutingMark, BlankModeReadsNothing) {
    ASSERT_FALSE(MainModule::conn && MainModule::conn->isOpen());
    EXPECT_EQ(my_mod::get_DaTouBi(QString::fromUtf8(kHangzhou), QStringLiteral("空白")), QString());
    // Without the tables every other mode finds nothing either.
    EXPECT_EQ(my_mod::get_DaTouBi(QString::fromUtf8(kHangzhou), QStringLiteral("省市")), QString());
}

// The same search on the shipped region tables through the shared connection.
class RoutingMarkShipped : public HomeTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(RoutingMarkShipped, SearchesTheShippedTables) {
    const MarkCase &c = GetParam();
    EXPECT_EQ(my_mod::get_DaTouBi(QString::fromUtf8(c.address), QString::fromUtf8(c.mode)), c.mark);
    EXPECT_TRUE(boxes->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoutingMarkShipped,
    ::testing::Values(MarkCase{"hangzhou", kHangzhou, "省市区", QStringLiteral("浙江 杭州 西湖")},
                      MarkCase{"hangzhou_default", kHangzhou, "", QStringLiteral("浙江 杭州 ")},
                      MarkCase{"beijing", kBeijing, "市区", QStringLiteral("北京 朝阳")},
                      MarkCase{"beijing_city", kBeijing, "市", QStringLiteral("北京 ")},
                      MarkCase{"shanghai", "上海市浦东新区世纪大道100号", "市区", QStringLiteral("上海 浦东新")},
                      MarkCase{"fuzhou_gulou", "福建省鼓楼区五四路", "省市区", QStringLiteral("福建 福州 鼓楼")},
                      MarkCase{"county_level_city", "广东省中山市东区", "省市", QStringLiteral("广东 中山 ")},
                      // 香港岛 starts with the province's name; 九龙 is written.
                      MarkCase{"hong_kong", "香港九龙弥敦道1号", "省市", QStringLiteral("香港 九龙 ")},
                      MarkCase{"taiwan", "台湾省台北市信义区市府路", "省市区", QStringLiteral("台湾 台北 信义")},
                      MarkCase{"city_without_province", "杭州市西湖区", "省市区", QStringLiteral("浙江 杭州 西湖")},
                      MarkCase{"nothing", "某某路1号", "省市区", QString()},
                      // Streets named after provinces, municipalities and cities.
                      MarkCase{"street_after_hong_kong", "山东省青岛市市南区香港中路107号", "省市区",
                               QStringLiteral("山东 青岛 市南")},
                      MarkCase{"street_after_chongqing", "上海市黄浦区重庆南路10号", "省市区",
                               QStringLiteral("上海 上海 黄浦")},
                      MarkCase{"street_after_beijing", "南京市玄武区北京东路1号", "省市区",
                               QStringLiteral("江苏 南京 玄武")},
                      MarkCase{"street_after_tianjin", "北京市门头沟区天津南路237号", "省市区",
                               QStringLiteral("北京 北京 门头沟")},
                      MarkCase{"street_after_macao", "石家庄市桥西区澳门路320号", "省市区",
                               QStringLiteral("河北 石家庄 桥西")},
                      // The province 吉林 is no city 吉林 unless written as one.
                      MarkCase{"jilin_province", "吉林省四平市铁东区光明巷165号", "省市区",
                               QStringLiteral("吉林 四平 铁东")},
                      MarkCase{"jilin_city", "吉林省吉林市船营区光明巷165号", "省市区",
                               QStringLiteral("吉林 吉林 船营")},
                      MarkCase{"street_after_heping", "张家口市阳原县和平里863号", "省市区",
                               QStringLiteral("河北 张家口 阳原")},
                      // A short name followed by a district of its own is no street (道里区).
                      MarkCase{"harbin_daoli", "哈尔滨道里区中央大街1号", "省市区",
                               QStringLiteral("黑龙江 哈尔滨 道里")},
                      // As clerks and shop orders write them. A district name
                      // several cities share is no city of that short name.
                      MarkCase{"chaoyang_district_alone", "朝阳区建国路88号", "省市区", QString()},
                      MarkCase{"zhongshan_district_alone", "中山区人民路5号", "省市区", QString()},
                      MarkCase{"chaoyang_city", "朝阳市双塔区", "省市区", QStringLiteral("辽宁 朝阳 双塔")},
                      // 大理市 is the county-level city of 大理州, written so.
                      MarkCase{"county_level_seat", "大理市人民路", "省市区", QStringLiteral("云南 大理 大理市")},
                      MarkCase{"prefecture_word", "云南省大理州大理市人民路", "省市区",
                               QStringLiteral("云南 大理 大理市")},
                      // Never a name from inside a longer one.
                      MarkCase{"yonghe_county", "永和县城关镇", "省市区", QStringLiteral("山西 临汾 永和")},
                      MarkCase{"huarong_county", "华容县章华镇", "省市区", QStringLiteral("湖南 岳阳 华容")},
                      MarkCase{"shizhong_district_alone", "市中区人民路", "省市区", QString()},
                      MarkCase{"neijiang_shizhong", "内江市中区人民路", "省市区", QStringLiteral("四川 内江 市中")},
                      // Other separators and brackets.
                      MarkCase{"dashes", "浙江省-杭州市-西湖区-文三路477号", "省市区",
                               QStringLiteral("浙江 杭州 西湖")},
                      MarkCase{"slashes", "浙江省/杭州市/西湖区/文三路477号", "省市区",
                               QStringLiteral("浙江 杭州 西湖")},
                      MarkCase{"dots", "广东省.深圳市.南山区.科技园", "省市区", QStringLiteral("广东 深圳 南山")},
                      MarkCase{"brackets", "浙江省（杭州市）西湖区文三路", "省市区",
                               QStringLiteral("浙江 杭州 西湖")},
                      // A province in an institution's name after the city.
                      MarkCase{"city_before_institution", "长沙湖南省人民医院", "省市区",
                               QStringLiteral("湖南 长沙 ")},
                      // Districts written short, under the province or the city.
                      MarkCase{"qinglong_county", "河北省青龙县人民路20号", "省市区",
                               QStringLiteral("河北 秦皇岛 青龙满族自治")},
                      MarkCase{"shizhu_county", "重庆市石柱县南宾街道", "省市区",
                               QStringLiteral("重庆 重庆 石柱土家族自治")},
                      MarkCase{"pudong_without_xin", "上海 上海市 浦东区 世纪大道100号", "省市区",
                               QStringLiteral("上海 上海 浦东新")},
                      MarkCase{"meilisi_district", "黑龙江齐齐哈尔市梅里斯区", "省市区",
                               QStringLiteral("黑龙江 齐齐哈尔 梅里斯达斡尔族")},
                      MarkCase{"molidawa_banner", "内蒙古呼伦贝尔市莫力达瓦旗尼尔基镇", "省市区",
                               QStringLiteral("内蒙古 呼伦贝尔 莫力达瓦达斡尔族自治旗")},
                      // The grouping words of the statistical codes.
                      MarkCase{"municipal_districts_word", "北京市 市辖区 东城区 东直门南大街1号", "省市区",
                               QStringLiteral("北京 北京 东城")},
                      MarkCase{"municipal_counties_word", "重庆市 县 城口县 葛城街道", "省市区",
                               QStringLiteral("重庆 重庆 城口")},
                      // A city before its province, a district before its city.
                      MarkCase{"city_before_province", "杭州市浙江省西湖区文三路", "省市区",
                               QStringLiteral("浙江 杭州 西湖")},
                      MarkCase{"city_before_province_shared_district", "南京市江苏省鼓楼区北京西路", "省市区",
                               QStringLiteral("江苏 南京 鼓楼")},
                      MarkCase{"district_before_city", "西湖区杭州市文三路", "省市区", QStringLiteral("浙江 杭州 西湖")},
                      // ... but never from a street named after them.
                      MarkCase{"province_street_after_city", "杭州市浙江路1号", "省市区", QStringLiteral("浙江 杭州 ")},
                      MarkCase{"city_street_after_district", "西湖区杭州路1号", "省市区", QString()},
                      // A county and a forest district without their level words.
                      MarkCase{"county_without_word", "内蒙古 和林格尔 盛乐经济园区", "省市区",
                               QStringLiteral("内蒙古 呼和浩特 和林格尔")},
                      MarkCase{"forest_district_without_word", "湖北神农架太阳村10组", "省市区",
                               QStringLiteral("湖北 神农架林 ")},
                      // A name several cities of the province share names none
                      // of them; a short form two cities' districts share is no
                      // district.
                      MarkCase{"shared_district_alone", "桥西区文化路12号", "省市区", QStringLiteral("河北  ")},
                      MarkCase{"shared_district_under_province", "河北省桥西区文化路12号", "省市区",
                               QStringLiteral("河北  ")},
                      MarkCase{"shared_short_form_under_province", "内蒙古自治区土默特旗察素齐镇", "省市区",
                               QStringLiteral("内蒙古  ")}),
    [](const auto &info) { return std::string(info.param.label); });

// The same search handing back the three names apart.
struct PartsCase {
    const char *label;
    const char *address;
    // nullopt: the search ended early and left the caller's texts alone.
    std::optional<std::array<QString, 3>> parts;
};

void PrintTo(const PartsCase &c, std::ostream *os) { *os << c.label; }

class RegionParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(RegionParts, SetsAllThreeOrNone) {
    const PartsCase &c = GetParam();
    const QString untouched = QStringLiteral("旧");
    QString province = untouched, city = untouched, district = untouched;
    my_mod::get_ShengShiQu(QString::fromUtf8(c.address), province, city, district, fixture());
    const std::array<QString, 3> expected = c.parts.value_or(std::array<QString, 3>{untouched, untouched, untouched});
    EXPECT_EQ(province, expected[0]);
    EXPECT_EQ(city, expected[1]);
    EXPECT_EQ(district, expected[2]);
}

std::optional<std::array<QString, 3>> parts(const char *p, const char *c, const char *d) {
    return std::array<QString, 3>{QString::fromUtf8(p), QString::fromUtf8(c), QString::fromUtf8(d)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionParts,
    ::testing::Values(
        PartsCase{"all_three", kHangzhou, parts("浙江", "杭州", "西湖")},
        // One province stays without a city; a district found through its
        // cities does not change it and brings the district's own city.
        PartsCase{"province_alone", "浙江省某某镇", parts("浙江", "", "")},
        PartsCase{"district_gives_own_city", "福建省鼓楼区五四路", parts("福建", "福州", "鼓楼")},
        // The region part written first is the recipient's.
        PartsCase{"first_region_part", "浙江杭州江苏南京", parts("浙江", "杭州", "")},
        PartsCase{"two_provinces_nothing_else", "浙江广东", parts("浙江", "", "")},
        // A city name before "路" is a street.
        PartsCase{"road_after_district", "广东省广州市天河区中山路5号", parts("广东", "广州", "天河")},
        PartsCase{"road_alone", "中山路5号", std::nullopt},
        PartsCase{"road_with_direction", "中山北路5号", std::nullopt},
        // A city without its province climbs to it.
        PartsCase{"city_climbs", "杭州西湖区", parts("浙江", "杭州", "西湖")},
        // A county-level city found as a district is the city.
        PartsCase{"county_level_city", "浙江省建德市新安江街道", parts("浙江", "杭州", "建德市")},
        PartsCase{"district_after_city", "浙江省宁波市江北区", parts("浙江", "宁波", "江北")},
        PartsCase{"later_district_is_street", "浙江省宁波市江北区海曙路", parts("浙江", "宁波", "江北")},
        // Blanks of a stored district name are stripped; blanks between the parts are skipped.
        PartsCase{"blanks_stripped", "浙江省宁波市宁波保税区", parts("浙江", "宁波", "宁波保税")},
        PartsCase{"blanks_between", " 浙江省 宁波市  江北区 ", parts("浙江", "宁波", "江北")},
        // Without a province row the city and district still come back.
        PartsCase{"province_row_missing", "海口市", parts("", "海口", "")},
        // Nothing found: outputs untouched.
        PartsCase{"nothing", "文三路1号", std::nullopt},
        PartsCase{"empty_address", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

class RegionPartsShipped : public HomeTest {};

TEST_F(RegionPartsShipped, SearchesTheShippedTables) {
    for (const char *address : {kHangzhou, "杭州市西湖区文三路1号"}) {
        QString province, city, district;
        my_mod::get_ShengShiQu(QString::fromUtf8(address), province, city, district);
        EXPECT_EQ(province, QStringLiteral("浙江")) << address;
        EXPECT_EQ(city, QStringLiteral("杭州")) << address;
        EXPECT_EQ(district, QStringLiteral("西湖")) << address;
    }
    QString province, city, district;
    my_mod::get_ShengShiQu(QStringLiteral("福建省鼓楼区五四路"), province, city, district);
    EXPECT_EQ(QStringList({province, city, district}).join(QLatin1Char('/')), QStringLiteral("福建/福州/鼓楼"));
    EXPECT_TRUE(boxes->calls.empty());
}

// Every city row of the shipped tables, written the ways recipients write
// it: the mark names the row's province and city, and its district where the
// address names one, whatever region the street is named after. The forms of
// the first table, the levels written in another order and the counties
// without their level word are all right; of the other forms clerks and shop
// exports write (short counties, grouping words, other separators, districts
// alone) the province and city are right on at least 99 % and the district on
// 97 %.
TEST_F(RegionPartsShipped, NamesTheRowOfEveryGeneratedAddress) {
    const std::vector<testenv::RegionAddress> table = testenv::regionAddresses(MainModule::db());
    ASSERT_GT(table.size(), size_t(3000));
    struct Figures {
        int all = 0, city = 0, district = 0;
    };
    std::map<std::string, Figures> forms;
    Figures exact, later;
    int hard = 0, hardRight = 0, reported = 0;
    for (const testenv::RegionAddress &a : table) {
        const QStringList mark = my_mod::get_DaTouBi(a.address, QStringLiteral("省市区")).split(QLatin1Char(' '));
        const bool empty = mark.size() == 1 && mark[0].isEmpty();
        const bool city = empty ? a.province.isEmpty() && a.city.isEmpty()
                                : mark.size() == 3 && mark[0] == a.province && mark[1] == a.city;
        const bool district = empty ? a.district.isEmpty() : mark.size() == 3 && mark[2] == a.district;
        for (Figures *f : {&forms[a.form], a.exact() ? &exact : &later}) {
            ++f->all;
            f->city += city;
            f->district += district;
        }
        if (!a.withProvince && a.regionStreet) {
            ++hard;
            hardRight += city;
        }
        if ((!city || !district) && reported++ < 40) {
            const std::string line = std::string(a.form) + ": " + a.address.toStdString() + " -> " +
                                     mark.join(QLatin1Char('/')).toStdString() + ", expected " +
                                     a.province.toStdString() + '/' + a.city.toStdString() + '/' +
                                     a.district.toStdString();
            if (a.exact())
                ADD_FAILURE() << line;
            else
                std::cout << line << '\n';
        }
    }
    for (const auto &[name, f] : forms)
        std::printf("%-36s %5d addresses: province and city right %5d (%.1f %%), district right %5d (%.1f %%)\n",
                    name.c_str(), f.all, f.city, 100.0 * f.city / f.all, f.district, 100.0 * f.district / f.all);
    std::printf("exact forms: %d addresses, province and city right %d, district right %d; without province, street "
                "after a region: %d of %d\n",
                exact.all, exact.city, exact.district, hardRight, hard);
    std::printf("later forms: %d addresses, province and city right %d, district right %d\n", later.all, later.city,
                later.district);
    EXPECT_EQ(exact.city, exact.all);
    EXPECT_EQ(exact.district, exact.all);
    EXPECT_GE(later.city, later.all * 0.99);
    EXPECT_GE(later.district, later.all * 0.97);
}

// Filled region fields decide their levels; the address fills only the
// empty ones under them, and a field naming no row stands as typed.
struct FieldsCase {
    const char *label;
    const char *province, *city, *district, *address;
    const char *found; // province/city/district as the search names them
};

void PrintTo(const FieldsCase &c, std::ostream *os) { *os << c.label; }

class RegionFieldsShipped : public HomeTest, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(RegionFieldsShipped, FieldsDecideTheirLevels) {
    const FieldsCase &c = GetParam();
    const RegionSet regions = RegionSet::load(MainModule::db());
    const my_mod::FoundRegions f = my_mod::findRegions(
        QString::fromUtf8(c.address), regions,
        {QString::fromUtf8(c.province), QString::fromUtf8(c.city), QString::fromUtf8(c.district)});
    EXPECT_EQ(QStringList({f.province, f.city, f.district}).join(QLatin1Char('/')), QString::fromUtf8(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionFieldsShipped,
    ::testing::Values(
        // A filled district is not searched for in the street.
        FieldsCase{"district_field_decides", "江苏省", "南京市", "玄武区", "鼓楼区中山路1号", "江苏/南京/玄武"},
        // A district box alone whose name several cities share names no city.
        FieldsCase{"shared_district_alone", "", "", "鼓楼区", "", "//鼓楼区"},
        FieldsCase{"unique_district_alone", "", "", "天河区", "", "广东/广州/天河"},
        // 州 after a city's short name is its level word: the district follows.
        FieldsCase{"prefecture_word", "", "", "", "湖北省恩施州恩施市航空路1号", "湖北/恩施/恩施市"},
        // Under filled fields a bare city name later in the street is no city.
        FieldsCase{"bare_city_in_street", "河北省", "", "", "和平里863号承德大厦", "河北//"},
        // A city box naming no row stands as typed: the address is not
        // searched under it and the district's city does not replace it.
        FieldsCase{"unknown_city_field", "浙江省", "杭洲市", "", "西湖区文三路1号", "浙江/杭洲市/"},
        FieldsCase{"unknown_city_over_district", "", "广洲市", "天河区", "", "/广洲市/天河"},
        // A short form two cities of the province share (土默特左旗, 土默特右旗)
        // and a name two cities have (桥西区) name no district under the
        // province or alone: they stand as typed.
        FieldsCase{"shared_short_form_under_province", "内蒙古自治区", "", "土默特旗", "", "内蒙古//土默特旗"},
        FieldsCase{"shared_short_form_alone", "", "", "土默特旗", "", "//土默特旗"},
        FieldsCase{"shared_district_under_province", "河北省", "", "桥西区", "", "河北//桥西区"},
        FieldsCase{"forest_district_under_province_field", "湖北", "", "", "神农架太阳村10组", "湖北/神农架林/"}),
    [](const auto &info) { return std::string(info.param.label); });

class RoutingMarkTables : public HomeTest {};

// The region rows are read once and read again when they change through the
// shared connection or the connection is replaced.
TEST_F(RoutingMarkTables, FollowsChangedRegionRows) {
    const QString address = QString::fromUtf8(kHangzhou);
    ASSERT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市区")), QStringLiteral("浙江 杭州 西湖"));

    MainModule::db().exec(QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'"));
    EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市区")), QStringLiteral("浙江 杭州 "));

    MainModule::db().exec(QStringLiteral("update base_区县 set 简称 = '西湖', 名称 = '西湖区' where 简称 = '西子'"));
    EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市区")), QStringLiteral("浙江 杭州 西湖"));

    // A change rolled back leaves the rows as they were.
    {
        platform::Transaction t(MainModule::db());
        MainModule::db().exec(QStringLiteral("delete from base_城市 where cityID = '3301'"));
        EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市")), QStringLiteral("浙江  "));
    }
    EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市")), QStringLiteral("浙江 杭州 "));

    // A new connection (after a restore) reads its own tables. Without the
    // province rows the city's province cannot be read: the search ends with
    // what it had.
    MainModule::conn->close();
    testenv::openDb(home->dbPath())->exec(QStringLiteral("delete from base_省份"));
    ASSERT_TRUE(MainModule::conn_access());
    EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市")), QStringLiteral(" 杭州"));
    EXPECT_TRUE(boxes->calls.empty());
}

// A second program on the same file changes the rows: its commit is seen at
// the next search, with the shared connection left open.
TEST_F(RoutingMarkTables, FollowsRowsChangedByAnotherProgram) {
    const QString address = QString::fromUtf8(kHangzhou);
    ASSERT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市区")), QStringLiteral("浙江 杭州 西湖"));
    auto other = testenv::openDb(home->dbPath());
    other->exec(QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'"));
    EXPECT_EQ(my_mod::get_DaTouBi(address, QStringLiteral("省市区")), QStringLiteral("浙江 杭州 "));
    EXPECT_TRUE(boxes->calls.empty());
}

// A change rolled back to a savepoint fires no trigger: the rows read inside
// the transaction are checked again until it ends.
TEST_F(RoutingMarkTables, FollowsAChangeRolledBackToASavepoint) {
    const QString address = QString::fromUtf8(kHangzhou);
    const QString mode = QStringLiteral("省市区");
    ASSERT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 西湖"));
    platform::Database &db = MainModule::db();
    const QString rename = QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'");
    {
        platform::Transaction t(db);
        db.exec(QStringLiteral("savepoint s"));
        db.exec(rename);
        EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 "));
        db.exec(QStringLiteral("rollback to s"));
        EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 西湖"));
        db.exec(rename);
        EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 "));
        t.commit();
    }
    EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 "));
}

// The region copy first read inside a transaction that rolls back: the watch
// set up with it goes with the rollback; the next mark reads the rows again
// and later changes, through this connection or another program, still show.
TEST_F(RoutingMarkTables, ACopyFirstReadInARolledBackTransactionIsReadAgain) {
    const QString address = QString::fromUtf8(kHangzhou);
    const QString mode = QStringLiteral("省市区");
    platform::Database &db = MainModule::db();
    {
        platform::Transaction t(db);
        EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 西湖"));
    }
    ASSERT_FALSE(db.inTransaction());
    EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 西湖"));
    db.exec(QStringLiteral("update base_区县 set 简称 = '西子', 名称 = '西子区' where 简称 = '西湖' and father = '3301'"));
    EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 "));
    testenv::openDb(home->dbPath())->exec(QStringLiteral("update base_区县 set 简称 = '西湖', 名称 = '西湖区' where 简称 = '西子'"));
    EXPECT_EQ(my_mod::get_DaTouBi(address, mode), QStringLiteral("浙江 杭州 西湖"));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(RoutingMarkTables, CompositionSettingFromKaiDanCS) {
    const QString address = QString::fromUtf8(kHangzhou);
    EXPECT_EQ(my_mod::get_DaTouBiCS(), QString());
    const QString missing = my_mod::get_DaTouBi(address, my_mod::get_DaTouBiCS());
    EXPECT_EQ(missing, QStringLiteral("浙江 杭州 "));

    struct Setting {
        QString value;
        QString mark;
    };
    const Setting settings[] = {
        {QString(), QStringLiteral("浙江 杭州 ")},
        {QStringLiteral("省市"), QStringLiteral("浙江 杭州 ")},
        {QStringLiteral("市区"), QStringLiteral(" 杭州 西湖")},
        {QStringLiteral("空白"), QString()},
    };
    for (const Setting &s : settings) {
        mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), s.value);
        EXPECT_EQ(my_mod::get_DaTouBiCS(), s.value);
        EXPECT_EQ(my_mod::get_DaTouBi(address, my_mod::get_DaTouBiCS()), s.mark) << s.value.toStdString();
    }
}

} // namespace
