/*
 * Runs core::listpage::read over small hand-built pages and compares the validity flag and the
 * rows it returns. A page text starts with kHead, gets its records from row() or from literal
 * tags, and normally closes with 总结束. cases() pairs such texts with the expected result, and the
 * single parameterised test below checks each pair. The cases separate a page that is not
 * recognised at all from a recognised page that holds no rows.
 */
#include "core/listpage.h"

#include <gtest/gtest.h>

namespace {

const QStringList kFields{QStringLiteral("序号"), QStringLiteral("模板名称"), QStringLiteral("快递公司名")};

struct PageCase {
    const char *name;
    QString text;
    bool valid;
    // Cells follow the order of kFields, not the order of the tags in the page.
    std::vector<QStringList> rows;
};
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

QString row(const QString &id, const QString &name, const QString &company) {
    // The three-argument arg() substitutes in one pass, so a percent sign in an earlier value is
    // not taken for a later placeholder.
    return QStringLiteral("[序号]%1[/序号][模板名称]%2[/模板名称][快递公司名]%3[/快递公司名]行结束").arg(id, name, company);
}

const QString kHead = QStringLiteral("<html>格式名称 模板名称 上传时间<br>总开始");

std::vector<PageCase> cases() {
    return {
        {"ThreeRowsInPageOrder",
         kHead + row("3", "圆通", "圆通速递") + row("1", "申通", "申通快递") + row("2", "中通", "中通快递") +
             QStringLiteral("总结束</html>"),
         true,
         {{"3", "圆通", "圆通速递"}, {"1", "申通", "申通快递"}, {"2", "中通", "中通快递"}}},
        {"TextAfterTheLastRowEndIsNoRow",
         kHead + row("1", "申通", "申通快递") + QStringLiteral("[序号]9[/序号][模板名称]残[/模板名称]总结束"), true,
         {{"1", "申通", "申通快递"}}},
        {"NoRowEndHoldsNoRow", kHead + QStringLiteral("[序号]9[/序号][模板名称]残[/模板名称]总结束"), true, {}},
        {"NoBodyEndHoldsNoRow", kHead + row("1", "申通", "申通快递"), true, {}},
        {"WithoutTheMarkerNoPage", QStringLiteral("<html>404 Not Found 总开始") + row("1", "a", "b") +
                                       QStringLiteral("总结束"),
         false, {}},
        {"FieldsInAnyOrderOutsideTextIgnoredUntrimmed",
         kHead +
             QStringLiteral("<tr>[快递公司名] 韵达 [/快递公司名]<td>[模板名称]韵达 二联[/模板名称] x "
                            "[序号]12[/序号]</tr>行结束总结束"),
         true,
         {{"12", "韵达 二联", " 韵达 "}}},
        {"MissingFieldOrClosingTagIsEmpty",
         kHead + QStringLiteral("[序号]5[/序号][模板名称]无公司[/模板名称]行结束") +
             QStringLiteral("[序号]6[/序号][模板名称]没关上[快递公司名]顺丰[/快递公司名]行结束总结束"),
         true,
         {{"5", "无公司", ""}, {"6", "", "顺丰"}}},
        {"FirstOccurrenceInTheRowCounts",
         kHead + QStringLiteral("[序号]7[/序号][序号]8[/序号][模板名称]甲[/模板名称]行结束总结束"), true,
         {{"7", "甲", ""}}},
        {"OnlyTheFirstBodyCounts",
         kHead + row("1", "申通", "申通快递") + QStringLiteral("总结束总开始") + row("2", "x", "y") +
             QStringLiteral("总结束"),
         true,
         {{"1", "申通", "申通快递"}}},
    };
}

class ListPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ListPage, ReadsRowsAndFields) {
    const PageCase &c = GetParam();
    const core::listpage::Page page = core::listpage::read(c.text, kFields);
    EXPECT_EQ(page.valid, c.valid);
    EXPECT_EQ(page.rows, c.rows);
}

// The suffix comes from the case name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, ListPage, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
