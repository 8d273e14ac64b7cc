// The spreadsheet and CSV readers: CSV line and cell rules, sheet choice and
// header rows, values as the user sees them, and workbooks from real writers.
#include "platform/codepage.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/values.h"
#include "tests/common/biffwrite.h"
#include "tests/common/sheetwrite.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

namespace {

using platform::sheet::Layout;
using platform::sheet::Result;
using platform::sheet::Table;
using Rows = std::vector<QStringList>;

// The table's rows, each padded to the table's width.
Rows padded(const Table &t) {
    Rows out;
    // Each row is taken by value, so padding changes the copy and not the table under test. Rows
    // already as wide as t.columns pass through as they are, and tests need not care whether a
    // reader stores trailing empty cells.
    for (QStringList r : t.rows) {
        while (r.size() < t.columns)
            r << QString();
        out.push_back(r);
    }
    return out;
}

// Used for failure messages only, as in "[a|b] [c|]". The checks compare Rows themselves, so a "|"
// or "]" inside a cell can make a message ambiguous but cannot make two different tables look
// equal.
std::string show(const Rows &rows) {
    QStringList lines;
    for (const auto &r : rows)
        lines << QLatin1Char('[') + r.join(QLatin1Char('|')) + QLatin1Char(']');
    return lines.join(QLatin1Char(' ')).toStdString();
}

QByteArray gbk(const char *utf8) { return platform::gbk::encode(QString::fromUtf8(utf8)); }

// The name becomes part of the test's name, so it must be unique in the suite and hold only
// letters, digits and underscores. Bytes built from a plain literal end at its first zero byte.
struct CsvCase {
    const char *name;
    QByteArray bytes;
    const char *marker;
    Rows rows;
};

class CsvRules : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvRules, GiveTheseRows) {
    const CsvCase &c = GetParam();
    const Result r = platform::sheet::parseCsv(c.bytes, QString::fromUtf8(c.marker));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const Table &t = r.table;
    // The comparison is on padded rows, so an expected row must be written out to the full table
    // width. With "a\nb",c in the first line, the line holding only d is expected as {"d", ""}.
    EXPECT_EQ(padded(t), c.rows) << show(padded(t));
}

// How a file ends matters to the expected rows: "a,b\nc,d\n" gives a third, empty row, while the
// same kind of ending with CR LF or CR alone adds none. Literals such as "\xEF\xBB\xBF" "a,b" are
// split on purpose of the language: a hex escape swallows every hex digit after it, so an unsplit
// "\xBFa" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Sheet, CsvRules,
    ::testing::Values(
        // Fields quoted as spreadsheet programs write them.
        CsvCase{"QuotedFieldsKeepCommasAndLineBreaks", gbk("\"上海,浦东\",138\r\n\"a\r\nb\",\"c\nd\"\r\n"), "@@@",
                {{"上海,浦东", "138"}, {"a\r\nb", "c\nd"}}},
        CsvCase{"DoubledQuoteIsOneQuote", gbk("\"说\"\"急件\"\"\",x\r\n"), "@@@", {{"说\"急件\"", "x"}}},
        CsvCase{"AQuoteOpensAFieldOnlyAtItsStart", "\"\",a\"b,c\"d, \"e,f\"\r\n", "@@@", {{"", "ab", "cd", " e", "f"}}},
        CsvCase{"InsideQuotesNothingIsRemoved", "\"a=b\",=c,\"=\"\"1\"\"\"\r\n", "@@@", {{"a=b", "c", "=\"1\""}}},
        CsvCase{"TextAfterTheClosingQuoteFollowsIt", "\"a,b\"c\"d,e\r\n", "@@@", {{"a,bcd", "e"}}},
        CsvCase{"MarkersInsideQuotesStay", "\"a@@@b;c\"@@@d;e\r\n", "@@@", {{"a@@@b;c"}, {"d;e"}}},
        CsvCase{"SemicolonInsideQuotesStays", "\"a;b\";c\r\n", ";", {{"a;b"}, {"c"}}},
        CsvCase{"AQuoteLeftOpenRunsToTheEnd", "a,\"b\r\nc,d\r\n", "@@@", {{"a", "b\r\nc,d\r\n"}}},
        CsvCase{"QuotedLineBreakInAnLfFile", "\"a\nb\",c\nd\n", "@@@", {{"a\nb", "c"}, {"d", ""}, {"", ""}}},
        // Unquoted fields as before: every comma separates, "=" and '"' go.
        CsvCase{"EqualsAndQuotesRemovedLeadingZerosKept", "=\"00123\",a=b,c\"d\r\n", "@@@", {{"00123", "ab", "cd"}}},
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
        CsvCase{"Gb18030FourByteCharacters", "\x81\x30\x81\x30,\x90\x30\x81\x30,\xE3\x32\x9A\x35\r\n", "@@@",
                {{"\u0080", "\U00010000", "\U0010FFFF"}}},
        // UTF-8 with or without its mark; GBK otherwise.
        CsvCase{"Utf8WithMark", "\xEF\xBB\xBF" "\xE5\xBC\xA0\xE4\xB8\x89,\"\xE5\x8C\x97,\xE4\xBA\xAC\"\r\n", "@@@",
                {{"张三", "北,京"}}},
        CsvCase{"Utf8WithoutMark", "\xE5\xBC\xA0\xE4\xB8\x89,\xF0\x9F\x98\x80\r\n\xC3\xA9,x\r\n", "@@@",
                {{"张三", "\U0001F600"}, {"é", "x"}}},
        CsvCase{"MarkBeforeAsciiOnly", "\xEF\xBB\xBF" "a,b\r\n", "@@@", {{"a", "b"}}},
        CsvCase{"MarkWithAByteThatIsNoUtf8", "\xEF\xBB\xBF" "a\xFF" "b\r\n", "@@@", {{"a\uFFFDb"}}},
        CsvCase{"Utf8AndGbkMixedReadsAsGbk", gbk("张三,") + "\xE5\xBC\xA0\r\n", "@@@", {{"张三", "寮?"}}},
        // A character that splits, quotes or goes is one only where it
        // stands alone: a lead byte before it reads as "?" and joins nothing.
        CsvCase{"EqualsAfterALeadByte", "\xB0=\xA1\r\n", "@@@", {{"??"}}},
        CsvCase{"QuoteAfterALeadByte", "a\xB0\"\xA1,b\r\n", "@@@", {{"a??", "b"}}},
        CsvCase{"LeadBytesAroundQuotesInAQuotedField", "\"\xB0\"\"\xA1\",\"\xB0\",x\r\n", "@@@", {{"?\"?", "?", "x"}}},
        CsvCase{"CommaAfterALeadByte", "\xB0,\xA1\r\n", "@@@", {{"?", "?"}}},
        // "@" ends a GBK character, so "@@@" right after a lead byte is no marker.
        CsvCase{"MarkerAfterALeadByte", "\xB0@@@x\r\ny\r\n", "@@@", {{"癅@@x"}, {"y"}}},
        CsvCase{"EmptyFile", "", "@@@", {{""}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SheetCsv, AFileThatCannotBeOpenedIsReportedByName) {
    const Result r = platform::sheet::readCsv(QStringLiteral("/nonexistent/a.csv"), QStringLiteral("@@@"));
    EXPECT_FALSE(r.ok);
    // The error must carry the whole path as it was passed in, not just report that opening
    // failed.
    EXPECT_TRUE(r.error.contains(QStringLiteral("/nonexistent/a.csv"))) << r.error.toStdString();
}

// ------------------------------------------------------------- workbooks

Result readBook(const QString &path, Layout layout) {
    // The ending alone picks the reader, and the match is case-sensitive. Any path that does not
    // end in ".xlsx" goes to the xls reader.
    return path.endsWith(QLatin1String(".xlsx")) ? platform::sheet::readXlsx(path, layout)
                                                 : platform::sheet::readXls(path, layout);
}

// Each test in this fixture runs once per parameter, "xls" and "xlsx". The parameter serves both
// as the format handed to writeWorkbook and as the file's ending, which is what readBook then
// looks at.
class Workbooks : public ::testing::TestWithParam<const char *> {
protected:
    // googletest builds a new fixture for each test, so each test gets its own directory, and it
    // is removed together with the fixture. A path from write() must not be kept beyond the test.
    QTemporaryDir dir;
    QString write(const std::vector<testenv::SheetSpec> &sheets) {
        const QString format = QString::fromUtf8(GetParam());
        // The name is fixed, so a second write() in the same test goes to the same path as the
        // first.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("book.") + format);
        const QString problem = testenv::writeWorkbook(path, format, sheets);
        // The ASSERT macros need a function returning void, so a failed write is recorded here and
        // the test carries on with the path.
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return path;
    }
};

// Dates and times are plain numbers with a format: 45352 is 2024-03-01, a further .75 of a day is
// 18:00, and 0.39583 of a day is 9.5 hours, so 09:30. The postcode is written as text, which is
// what keeps its leading zero.
const testenv::SheetRows kOrders = {
    {"姓名", "手机", "邮编", "金额", "下单日期", "时间", "备注"},
    {"张三", 13812345678.0, "010020", 12.5, testenv::SheetCell(45352, "yyyy-mm-dd"),
     testenv::SheetCell(0.3958333333333333, "hh:mm"), "O'Brien, \"大\""},
    {"李四", 2.0, "", -0.1, testenv::SheetCell(45352.75, "yyyy/m/d h:mm"), testenv::SheetCell(1e20), ""},
    // The first days of the 1900 date system, before the leap day it counts.
    {"王五", 3.0, "", 0.0, testenv::SheetCell(1, "yyyy-mm-dd"), testenv::SheetCell(59, "yyyy-mm-dd"), ""},
};

TEST_P(Workbooks, ValuesArriveAsTheUserSeesThem) {
    const QString path = write({{QStringLiteral("Sheet1"), kOrders}});
    const Result first = readBook(path, Layout::FirstSheet);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Dates and times come back in one fixed form whatever the cell's own format: "yyyy/m/d h:mm"
    // still gives "2024-03-01 18:00:00", and "hh:mm" gains its seconds. 1e20 is spelt out in
    // digits, not in exponent form. Day 59 must be 1900-02-28; day 60 is the 29 February that
    // never was, so days before it need a different offset from those after it.
    const Rows expected = {
        {"姓名", "手机", "邮编", "金额", "下单日期", "时间", "备注"},
        {"张三", "13812345678", "010020", "12.5", "2024-03-01", "09:30:00", "O'Brien, \"大\""},
        {"李四", "2", "", "-0.1", "2024-03-01 18:00:00", "100000000000000000000", ""},
        {"王五", "3", "", "0", "1900-01-01", "1900-02-28", ""},
    };
    EXPECT_EQ(padded(first.table), expected) << show(padded(first.table));
    EXPECT_TRUE(first.table.header.isEmpty());

    // The same file read with the other layout: the names row moves into header and the remaining
    // rows are the data. Under FirstSheet it stayed in rows as ordinary data and header was empty.
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(named.ok) << named.error.toStdString();
    EXPECT_EQ(named.table.header, expected[0]);
    EXPECT_EQ(padded(named.table), Rows(expected.begin() + 1, expected.end()));
}

TEST_P(Workbooks, Sheet1IsFoundByNameInAnyCaseAndFirstSheetIsTheFirstTab) {
    // Sheet1 is placed second and in capitals, so neither taking the first tab nor an exact name
    // comparison would give the expected header.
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
    // Reading the same file by its first tab succeeds, which shows that the refusal above came
    // from the missing name and not from a bad workbook.
    EXPECT_TRUE(readBook(path, Layout::FirstSheet).ok);
}

TEST_P(Workbooks, AHeaderOnlySheet1ReadsWithNoRows) {
    const QString path = write({{QStringLiteral("Sheet1"), {{"姓名", "电话"}}}});
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(named.ok) << named.error.toStdString();
    EXPECT_EQ(named.table.header, (QStringList{"姓名", "电话"}));
    // Having names but no data is a valid result, not an error, so callers must expect an empty
    // rows with ok set.
    EXPECT_TRUE(named.table.rows.empty());
}

// FirstSheet counts from the top left cell, so the empty first row and column stay and the grid is
// four by four. Sheet1WithHeader starts at the first used row and column: the empty column on the
// left goes, the gap between the two names stays as an empty header, and the blank row below the
// names stays as a data row.
TEST_P(Workbooks, TheNamesRowIsTheFirstUsedRowAndEmptyCellsKeepTheirPlaces) {
    const QString path = write({{QStringLiteral("Sheet1"), {{}, {"", "名", "", "值"}, {}, {"", "甲", "", "1"}}}});
    const Result first = readBook(path, Layout::FirstSheet);
    EXPECT_EQ(padded(first.table), (Rows{{"", "", "", ""}, {"", "名", "", "值"}, {"", "", "", ""}, {"", "甲", "", "1"}}));
    const Result named = readBook(path, Layout::Sheet1WithHeader);
    EXPECT_EQ(named.table.header, (QStringList{"名", "", "值"}));
    EXPECT_EQ(padded(named.table), (Rows{{"", "", ""}, {"甲", "", "1"}}));
}

// Enough distinct texts that the shared string table spans many records,
// plain and Chinese texts mixed, so texts break across records in both
// character widths.
TEST_P(Workbooks, ManyTextsArriveWhole) {
    testenv::SheetRows rows;
    Rows expected;
    // The running number makes all 6000 texts distinct, so a shared string table cannot fold them
    // into a few entries.
    for (int i = 0; i < 3000; ++i) {
        const QString a = QStringLiteral("order-%1-abcdefghij").arg(i);
        const QString b = QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i);
        rows.push_back({a, b});
        expected.push_back({a, b});
    }
    const Result r = readBook(write({{QStringLiteral("Sheet1"), rows}}), Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Comparing inside EXPECT_TRUE means a mismatch reports only false, without printing the
    // tables.
    EXPECT_TRUE(padded(r.table) == expected);
}

// Line breaks in texts arrive as they were written: openpyxl writes a CR as
// "&#13;" (a CR written so stays one) and a LF as it is.
TEST_P(Workbooks, LineBreaksInTextsArriveAsWritten) {
    // The three cells hold CR LF, LF alone and CR alone. An XML parser turns an unescaped CR or CR
    // LF into a single LF, so for xlsx the CRs survive only through the character reference.
    const Result r = readBook(write({{QStringLiteral("Sheet1"), {{"文三路\r\n2幢", "a\nb", "c\rd"}}}}), Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), (Rows{{"文三路\r\n2幢", "a\nb", "c\rd"}})) << show(padded(r.table));
}

INSTANTIATE_TEST_SUITE_P(Sheet, Workbooks, ::testing::Values("xls", "xlsx"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace

// ------------------------------------------------------- real writers' files

namespace {

// MOLU_TESTS_DIR has to be a string literal, since it is joined to the text after it at compile
// time. The closing slash lets tests append a file name directly.
const QString kSheets = QStringLiteral(MOLU_TESTS_DIR "/platform/data/sheets/");

// If the JSON cannot be read or parsed, this gives an empty object; the lookup in the test then
// yields an empty grid id and fails there.
QJsonObject expectedSheets() {
    QFile f(kSheets + QStringLiteral("expected.json"));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

class RealWorkbooks : public ::testing::TestWithParam<const char *> {};

// xls from the first sheet, every row data; xlsx from Sheet1 below its names row.
TEST_P(RealWorkbooks, GiveExactlyTheirExpectedGrid) {
    const QString name = QString::fromUtf8(GetParam());
    const QJsonObject all = expectedSheets();
    // The lookup takes two steps: the file's entry names a grid id, and the grid's cells are
    // stored under that id, so several files can share one expected grid.
    const QString gridId = all[QStringLiteral("files")][name][QStringLiteral("grid")].toString();
    ASSERT_FALSE(gridId.isEmpty()) << name.toStdString();
    Rows expected;
    for (const QJsonValue &row : all[QStringLiteral("grids")][gridId][QStringLiteral("cells")].toArray()) {
        // toString() gives an empty string for a JSON value that is not a string, so numbers and
        // dates must be stored in the JSON as the text the reader is to show. Rows must also be
        // stored at full table width, as the result is padded before it is compared.
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        expected.push_back(cells);
    }
    const Result r = readBook(kSheets + name, name.endsWith(QLatin1String(".xlsx")) ? Layout::Sheet1WithHeader
                                                                                    : Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), expected) << show(padded(r.table));
}

INSTANTIATE_TEST_SUITE_P(Sheet, RealWorkbooks,
                         ::testing::Values("t01-std17.lo.xls", "t01-std17.gn.xls", "t01-std17.sj.xls",
                                           "t01-std17.lo.xlsx", "t01-std17.sj.xlsx", "t08-numbers-dates.lo.xls",
                                           "t08-numbers-dates.gn.xls", "t08-numbers-dates.sj.xls",
                                           "t08-numbers-dates.lo.xlsx", "t08-numbers-dates.sj.xlsx"),
                         [](const auto &info) {
                             std::string s = info.param;
                             // googletest accepts only letters, digits and underscores here, so
                             // "t01-std17.lo.xls" becomes "t01_std17_lo_xls". File names that
                             // differ only in punctuation would collide. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return s;
                         });

// ------------------------------------------------------- crafted BIFF8 files

namespace biff = testenv::biff;

TEST(SheetXls, FormulaCellsShowTheirLastResult) {
    // A formula's result is either a number or a flagged value. Row 3 is flagged as text, and the
    // text itself comes in the string record after it, so those two must stay adjacent and in this
    // order. The other flags give #N/A, TRUE and an empty cell. The label in row 7 makes the table
    // two columns wide, hence the empty second cell in the rows above.
    const QByteArray file = biff::workbook(
        biff::number(0, 0, 1.5) + biff::number(1, 0, 2) + biff::formula(2, 0, biff::numberResult(3.5))
        + biff::formula(3, 0, biff::flaggedResult(0, 0)) + biff::stringRecord(QStringLiteral("上海市浦东新区"))
        + biff::formula(4, 0, biff::flaggedResult(2, 0x2A)) + biff::formula(5, 0, biff::numberResult(45352), 16)
        + biff::formula(6, 0, biff::flaggedResult(1, 1)) + biff::formula(7, 0, biff::flaggedResult(3, 0))
        + biff::label(7, 1, QStringLiteral("尾")));
    const Result r = platform::sheet::readXlsBytes(file, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), (Rows{{"1.5", ""}, {"2", ""}, {"3.5", ""}, {"上海市浦东新区", ""}, {"#N/A", ""},
                                     {"2024-03-01", ""}, {"TRUE", ""}, {"", "尾"}}))
        << show(padded(r.table));
}

// The cell count is capped, whatever the sheet claims or holds.
TEST(SheetXls, HugeSheetsAreRefusedQuickly) {
    // Only two cells are held, but they sit in opposite corners: the table between them would have
    // 65536 × 256 = 16,777,216 cells. The cap must therefore apply to the extent and not just to
    // the cells stored.
    const QByteArray far = biff::workbook(biff::number(0, 0, 1) + biff::number(65535, 255, 2));
    const Result wide = platform::sheet::readXlsBytes(far, Layout::FirstSheet);
    EXPECT_FALSE(wide.ok);
    EXPECT_TRUE(wide.error.contains(QString::number(platform::sheet::kMaxCells))) << wide.error.toStdString();

    QByteArray many;
    // The opposite case, a sheet that is really full. With 250 cells a row, the <= takes the total
    // just past the cap: a cap of 1000 would give rows 0 to 4, or 1250 cells.
    for (int row = 0; row <= platform::sheet::kMaxCells / 250; ++row)
        many += biff::mulrk(row, 0, 250, row);
    const Result full = platform::sheet::readXlsBytes(biff::workbook(many), Layout::FirstSheet);
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.error.contains(QString::number(platform::sheet::kMaxCells))) << full.error.toStdString();
}

// apply takes its bytes by value and returns the damaged ones, so a case can edit them freely
// without touching the sound workbook. Some cases ignore the input and return other content
// altogether.
struct Damage {
    const char *name;
    std::function<QByteArray(QByteArray)> apply;
};

class DamagedWorkbooks : public ::testing::TestWithParam<Damage> {};

// Every damage is refused with a reason and nothing read; none crashes or hangs.
TEST_P(DamagedWorkbooks, AreRefused) {
    QByteArray cells;
    // The damages below edit chain entries up to five past the stream's first sector, so the
    // workbook needs enough rows for its stream to reach that far.
    for (int row = 0; row < 400; ++row)
        cells += biff::label(row, 0, QStringLiteral("收件人%1").arg(row)) + biff::number(row, 1, row);
    const QByteArray good = biff::workbook(cells);
    // The sound workbook has to be readable first; otherwise the refusal of its damaged copy would
    // prove nothing.
    ASSERT_TRUE(platform::sheet::readXlsBytes(good, Layout::FirstSheet).ok);
    const Result r = platform::sheet::readXlsBytes(GetParam().apply(good), Layout::FirstSheet);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.table.rows.empty());
}

// Makes the chain continue from the given sector to next. Calling data() on a non-const QByteArray
// detaches it, so other copies sharing the same bytes keep theirs.
void setFat(QByteArray &f, int sector, quint32 next) {
    qToLittleEndian<quint32>(next, f.data() + biff::fatEntryOffset(sector));
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, DamagedWorkbooks,
    ::testing::Values(
        Damage{"Truncated", [](QByteArray f) { return f.left(f.size() / 2); }},
        Damage{"HeaderOnly", [](QByteArray f) { return f.left(512); }},
        Damage{"FlippedChainBytes",
               [](QByteArray f) {
                   // Inverts all 32 bits of one link in the middle of the chain. A link to sector
                   // 4, for instance, becomes 0xFFFFFFFB, which is no sector of this file.
                   const int s = biff::firstStreamSector(f) + 3;
                   for (int i = 0; i < 4; ++i)
                       f[biff::fatEntryOffset(s) + i] = char(~f[biff::fatEntryOffset(s) + i]);
                   return f;
               }},
        Damage{"ChainLoops",
               [](QByteArray f) {
                   // Sends the chain back from its sixth sector to its second. A reader that
                   // follows links without counting them or remembering where it has been would go
                   // round for ever.
                   const int s = biff::firstStreamSector(f);
                   setFat(f, s + 5, quint32(s + 1));
                   return f;
               }},
        Damage{"ChainEndsEarly",
               [](QByteArray f) {
                   // 0xFFFFFFFE is the end-of-chain mark of the compound file format. The chain
                   // now stops after three sectors, while the size recorded for the stream is left
                   // as it was.
                   setFat(f, biff::firstStreamSector(f) + 2, 0xFFFFFFFE);
                   return f;
               }},
        Damage{"HugeFatCountInA512ByteHeader",
               [](QByteArray f) {
                   // In the compound file header, 0x2C holds the number of allocation table
                   // sectors and 0x44 the first sector of the list that continues the header's
                   // own. The count claims 16,777,215 sectors, about 8 GB at 512 bytes each, in a
                   // file that ends with its header, so it must be checked against the file size
                   // before memory is set aside.
                   f = f.left(512);
                   qToLittleEndian<quint32>(0xFFFFFF, f.data() + 0x2C);
                   qToLittleEndian<quint32>(0, f.data() + 0x44);
                   return f;
               }},
        Damage{"SheetOffsetOutsideTheStream",
               [](QByteArray f) {
                   // 0x0085 is the record that names a sheet, stored low byte first. Its length of
                   // 2 must be passed explicitly, because the second byte is zero. Four bytes of
                   // record id and length come first, so at + 4 is the sheet's offset in the
                   // stream.
                   const int at = f.indexOf(QByteArray("\x85\x00", 2));
                   qToLittleEndian<quint32>(0x7FFFFFF0, f.data() + at + 4);
                   return f;
               }},
        Damage{"CsvText", [](QByteArray) { return QByteArray("姓名,电话\r\n张三,138\r\n"); }},
        Damage{"HtmlTable", [](QByteArray) { return QByteArray("<html><table><tr><td>1</td></tr></table></html>"); }},
        Damage{"XlsxContent",
               [](QByteArray) {
                   QFile x(kSheets + QStringLiteral("t01-std17.lo.xlsx"));
                   x.open(QIODevice::ReadOnly);
                   return x.readAll();
               }}),
    [](const auto &info) { return std::string(info.param.name); });

// Random damage anywhere: refused or read, never a crash (run under ASan).
TEST(SheetXls, RandomlyFlippedBytesNeverCrash) {
    const QByteArray good = biff::workbook(biff::label(0, 0, QStringLiteral("名")) + biff::number(0, 1, 1));
    QByteArray real;
    QFile x(kSheets + QStringLiteral("t01-std17.sj.xls"));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    real = x.readAll();
    // The seed is fixed, so each run makes the same damage and a crash can be repeated. The
    // sequence runs on through the rounds and both files, so changing the round count or the first
    // file alters the damage that follows.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const QByteArray &base : {good, real}) {
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the undamaged bytes, so damage does not pile up.
            QByteArray f = base;
            // At most four bytes change, since a position can be drawn twice or get the value it
            // already had. The new value comes from higher bits because the lowest bits of this
            // kind of generator repeat after very few steps.
            for (int k = 0; k < 4; ++k)
                f[int(next() % quint32(f.size()))] = char(next() >> 16);
            const Result r = platform::sheet::readXlsBytes(f, Layout::FirstSheet);
            EXPECT_TRUE(r.ok || !r.error.isEmpty());
        }
    }
}

} // namespace

// ------------------------------------------------------- formulas from real writers

namespace {

class FormulaWorkbooks : public ::testing::TestWithParam<const char *> {};

// A SUM, a text joined from a cell, #N/A and a date from DATE(): each cell
// shows its last result, whoever wrote it.
TEST_P(FormulaWorkbooks, ShowTheirLastResults) {
    const QString path = QStringLiteral(MOLU_TESTS_DIR "/platform/data/formulas/") + QString::fromUtf8(GetParam());
    // Here the xls file is read through Sheet1 as well, unlike in RealWorkbooks, so one expected
    // header and grid serve both formats.
    const Result r = readBook(path, Layout::Sheet1WithHeader);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.table.header, (QStringList{"名称", "值"}));
    EXPECT_EQ(padded(r.table), (Rows{{"数量一", "10"},
                                     {"数量二", "32.5"},
                                     {"合计", "42.5"},
                                     {"浦东新区", "上海市浦东新区"},
                                     {"查找", "#N/A"},
                                     {"日期", "2024-03-01"}}))
        << show(padded(r.table));
}

INSTANTIATE_TEST_SUITE_P(Sheet, FormulaWorkbooks,
                         ::testing::Values("formulas.lo.xls", "formulas.lo.xlsx", "formulas.sj.xlsx"),
                         [](const auto &info) {
                             std::string s = info.param;
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return s;
                         });

// A merged range shows its text in its first cell only, and a range that
// covers the whole sheet costs no more than the cells held.
TEST(SheetXls, MergedRangesKeepTheFirstCellsText) {
    // The record holds a count and then, for each range, first row, last row, first column and
    // last column. The first range covers the top left 2 × 2 cells and hides the second label. The
    // other spans rows 5 to 65535 in full, 16,775,936 cells, yet holds none of the labels, so the
    // table must stay three by three.
    QByteArray merge;
    biff::put16(merge, 2);
    for (const quint16 v : {0, 1, 0, 1, 5, 65535, 0, 255})
        biff::put16(merge, v);
    const QByteArray file = biff::workbook(biff::label(0, 0, QStringLiteral("合并")) + biff::label(0, 1, QStringLiteral("被盖住"))
                                           + biff::label(2, 2, QStringLiteral("外")) + biff::record(0x00E5, merge));
    const Result r = platform::sheet::readXlsBytes(file, Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), (Rows{{"合并", "", ""}, {"", "", ""}, {"", "", "外"}})) << show(padded(r.table));
}

// Cells in reading order and out of it, written over, emptied and merged
// away (over a small range, and over a range larger than the cells held)
// give one table.
TEST(SheetCells, OrderOverwritesAndMergesGiveOneTable) {
    // The constructor takes columns before rows, whereas put() takes the row first.
    platform::sheet::CellGrid g(platform::sheet::kMaxColumns, platform::sheet::kMaxRows);
    // The last write to a cell wins: (1,1) ends as "b2", (3,0) is emptied, and (0,2) goes from
    // "early" through empty to "again".
    const struct {
        int row, col;
        const char *text;
    } puts[] = {{1, 1, "b"}, {3, 0, "d"}, {0, 2, "early"}, {1, 1, "b2"}, {3, 0, ""}, {2, 2, "x"},
                {0, 0, "a"}, {4, 4, "late"}, {0, 2, ""}, {0, 2, "again"}, {3, 3, "covered"}};
    for (const auto &p : puts)
        ASSERT_TRUE(g.put(p.row, p.col, QString::fromUtf8(p.text)));
    ASSERT_TRUE(g.merge(2, 2, 1, 2));         // covers "x" only
    ASSERT_TRUE(g.merge(3, 100000, 2, 16383)); // larger than what is held: covers "covered" and "late"
    // After the merges only (0,0), (0,2) and (1,1) still hold text, so the table shrinks to two
    // rows of three. Rows whose texts were emptied or covered must not linger at the end.
    const Result r = g.toTable(Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), (Rows{{"a", "", "again"}, {"", "b2", ""}})) << show(padded(r.table));
}

// A sheet that claims the largest size (DIMENSIONS) but holds one cell is
// read by what it holds.
TEST(SheetXls, ClaimedDimensionsAreNotTrusted) {
    // The fields are first row, end row, first column, end column and a last word of zero, with
    // both ends one past the last used. The claim amounts to 65536 × 256 cells, the same extent
    // that HugeSheetsAreRefusedQuickly expects to be refused, so reading succeeds only if the
    // claim is ignored.
    QByteArray dims;
    biff::put32(dims, 0);
    biff::put32(dims, 65536);
    biff::put16(dims, 0);
    biff::put16(dims, 256);
    biff::put16(dims, 0);
    const Result r = platform::sheet::readXlsBytes(biff::workbook(biff::record(0x0200, dims) + biff::number(0, 0, 7)),
                                                   Layout::FirstSheet);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(padded(r.table), Rows{{"7"}});
}

} // namespace
