// The spreadsheet and CSV readers: CSV line and cell rules, sheet choice and
// header rows, values as the user sees them, and workbooks from real writers.
#include "platform/codepage.h"
#include "platform/sheet/reader.h"
#include "tests/common/sheetwrite.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::sheet::Layout;
using platform::sheet::Result;
using platform::sheet::Table;
using Rows = std::vector<QStringList>;

// The table's rows, each padded to the table's width.
Rows padded(const Table &t) {
    Rows out;
    for (QStringList r : t.rows) {
        while (r.size() < t.columns)
            r << QString();
        out.push_back(r);
    }
    return out;
}

std::string show(const Rows &rows) {
    QStringList lines;
    for (const auto &r : rows)
        lines << QLatin1Char('[') + r.join(QLatin1Char('|')) + QLatin1Char(']');
    return lines.join(QLatin1Char(' ')).toStdString();
}

QByteArray gbk(const char *utf8) { return platform::gbk::encode(QString::fromUtf8(utf8)); }

struct CsvCase {
    const char *name;
    QByteArray bytes;
    const char *marker;
    Rows rows;
};

class CsvRules : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvRules, GiveTheseRows) {
    const CsvCase &c = GetParam();
    const Table t = platform::sheet::parseCsv(c.bytes, QString::fromUtf8(c.marker));
    EXPECT_EQ(padded(t), c.rows) << show(padded(t));
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, CsvRules,
    ::testing::Values(
        CsvCase{"QuotesProtectNoComma", gbk("\"上海,浦东\",138\r\n"), "@@@", {{"上海", "浦东", "138"}}},
        CsvCase{"EqualsAndQuotesRemovedLeadingZerosKept", "=\"00123\",a=b\r\n", "@@@", {{"00123", "ab"}}},
        CsvCase{"LfOnlyLinesReadLineByLine", "a,b\nc,d\n", "@@@", {{"a", "b"}, {"c", "d"}, {"", ""}}},
        CsvCase{"OneLineWithoutLineEnd", "a,b", "@@@", {{"a", "b"}}},
        CsvCase{"LeadingEmptyLinesVanishInnerAndTrailingStay", "\r\n\r\na\r\n\r\nb\r\n\r\n", "@@@",
                {{"a"}, {""}, {"b"}, {""}}},
        CsvCase{"CrAloneEndsALine", "a\rb\r", "@@@", {{"a"}, {"b"}}},
        CsvCase{"LfInsideACrLfFileStaysInItsLine", "a\nb\r\nc\r\n", "@@@", {{"a\nb"}, {"c"}}},
        CsvCase{"MarkerSplitsALine", "a@@@b\r\nc;d\r\n", "@@@", {{"a"}, {"b"}, {"c;d"}}},
        CsvCase{"SemicolonMarkerSplitsALine", "a@@@b\r\nc;d\r\n", ";", {{"a@@@b"}, {"c"}, {"d"}}},
        CsvCase{"BlanksKept", " a , b \r\n", "@@@", {{" a ", " b "}}},
        CsvCase{"GbkText", gbk("张三,北京市朝阳区\r\n"), "@@@",
                {{"张三", "北京市朝阳区"}}},
        CsvCase{"EmptyFile", "", "@@@", {{""}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SheetCsv, AFileThatCannotBeOpenedIsReportedByName) {
    const Result r = platform::sheet::readCsv(QStringLiteral("/nonexistent/a.csv"), QStringLiteral("@@@"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("/nonexistent/a.csv"))) << r.error.toStdString();
}

// ------------------------------------------------------------- workbooks

Result readBook(const QString &path, Layout layout) {
    return path.endsWith(QLatin1String(".xlsx")) ? platform::sheet::readXlsx(path, layout)
                                                 : platform::sheet::readXls(path, layout);
}

class Workbooks : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    QString write(const std::vector<testenv::SheetSpec> &sheets) {
        const QString format = QString::fromUtf8(GetParam());
        const QString path = QDir(dir.path()).filePath(QStringLiteral("book.") + format);
        const QString problem = testenv::writeWorkbook(path, format, sheets);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return path;
    }
};

const testenv::SheetRows kOrders = {
    {"姓名", "手机", "邮编", "金额", "下单日期", "时间", "备注"},
    {"张三", 13812345678.0, "010020", 12.5, testenv::SheetCell(45352, "yyyy-mm-dd"),
     testenv::SheetCell(0.3958333333333333, "hh:mm"), "O'Brien, \"大\""},
    {"李四", 2.0, "", -0.1, testenv::SheetCell(45352.75, "yyyy/m/d h:mm"), testenv::SheetCell(1e20), ""},
};

TEST_P(Workbooks, ValuesArriveAsTheUserSeesThem) {
    const QString path = write({{QStringLiteral("Sheet1"), kOrders}});
    const Result first = readBook(path, Layout::FirstSheet);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const Rows expected = {
        {"姓名", "手机", "邮编", "金额", "下单日期", "时间", "备注"},
        {"张三", "13812345678", "010020", "12.5", "2024-03-01", "09:30:00", "O'Brien, \"大\""},
        {"李四", "2", "", "-0.1", "2024-03-01 18:00:00", "100000000000000000000", ""},
    };
    EXPECT_EQ(padded(first.table), expected) << show(padded(first.table));
    EXPECT_TRUE(first.table.header.isEmpty());

    const Result named = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(named.ok) << named.error.toStdString();
    EXPECT_EQ(named.table.header, expected[0]);
    EXPECT_EQ(padded(named.table), Rows(expected.begin() + 1, expected.end()));
}

TEST_P(Workbooks, Sheet1IsFoundByNameInAnyCaseAndFirstSheetIsTheFirstTab) {
    const QString path = write({{QStringLiteral("订单"), {{"甲"}, {"乙"}}}, {QStringLiteral("SHEET1"), {{"名"}, {"值"}}}});
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(named.ok) << named.error.toStdString();
    EXPECT_EQ(named.table.header, QStringList{"名"});
    EXPECT_EQ(padded(named.table), Rows{{"值"}});
    EXPECT_EQ(padded(readBook(path, Layout::FirstSheet).table), (Rows{{"甲"}, {"乙"}}));
}

TEST_P(Workbooks, WithoutSheet1OnlyTheFirstSheetLayoutReads) {
    const QString path = write({{QStringLiteral("订单"), {{"甲"}, {"乙"}}}});
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    EXPECT_FALSE(named.ok);
    EXPECT_TRUE(named.error.contains(QStringLiteral("Sheet1"))) << named.error.toStdString();
    EXPECT_TRUE(readBook(path, Layout::FirstSheet).ok);
}

TEST_P(Workbooks, AHeaderOnlySheet1ReadsWithNoRows) {
    const QString path = write({{QStringLiteral("Sheet1"), {{"姓名", "电话"}}}});
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(named.ok) << named.error.toStdString();
    EXPECT_EQ(named.table.header, (QStringList{"姓名", "电话"}));
    EXPECT_TRUE(named.table.rows.empty());
}

TEST_P(Workbooks, TheNamesRowIsTheFirstUsedRowAndEmptyCellsKeepTheirPlaces) {
    const QString path = write({{QStringLiteral("Sheet1"), {{}, {"", "名", "", "值"}, {}, {"", "甲", "", "1"}}}});
    const Result first = readBook(path, Layout::FirstSheet);
    EXPECT_EQ(padded(first.table), (Rows{{"", "", "", ""}, {"", "名", "", "值"}, {"", "", "", ""}, {"", "甲", "", "1"}}));
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    EXPECT_EQ(named.table.header, (QStringList{"名", "", "值"}));
    EXPECT_EQ(padded(named.table), (Rows{{"", "", ""}, {"甲", "", "1"}}));
}

INSTANTIATE_TEST_SUITE_P(Sheet, Workbooks, ::testing::Values("xls", "xlsx"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
