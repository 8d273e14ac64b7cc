/*
 * Checks the MainModule helpers that clean text for SQL, recognise and format numbers, cut out
 * marked text, read the largest key and export query results. Most tests run tables of literal
 * inputs and expected texts, so a new rule usually means a new row. The SqlHelpers tests work on a
 * real database and also look at the recorded message boxes, because a failed call reports its
 * reason there while its return value is just 0 or false. The last test feeds one rounded value to
 * both the figure and the capitals, which must agree.
 */
#include "core/daxie.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/codepage.h"
#include "tests/common/testenv.h"

#include <QFile>

using platform::MsgIcon;

namespace {

// The two expected texts differ where a quote occurs. Inside an SQL literal O''Brien is read back
// as O'Brien, while a bound parameter is stored as it stands, so doubling there would put two
// quotes into the data.
struct CleanCase {
    const char *name;
    QString in;
    QString cleaned; // clean_SqlStr: quotes doubled
    QString bound;   // clean_SqlStr_bound: the same without doubling
};

void PrintTo(const CleanCase &c, std::ostream *os) { *os << c.name; }

class CleanSqlStr : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanSqlStr, CleansWritesBackAndKeepsBoundFormUndoubled) {
    const CleanCase &c = GetParam();
    // clean_SqlStr writes its result into its argument, so it gets a copy; c.in must stay raw for
    // the two calls below that start from it.
    QString v = c.in;
    EXPECT_EQ(MainModule::clean_SqlStr(v), c.cleaned);
    EXPECT_EQ(v, c.cleaned) << "the argument receives the cleaned text";
    EXPECT_EQ(MainModule::clean_SqlStr_copy(c.in), c.cleaned);
    EXPECT_EQ(MainModule::clean_SqlStr_bound(c.in), c.bound);
}

// The cases also fix the order of the steps. "\r\n  x  \r\n" gives x because the line breaks go
// first and expose the blanks to the trim; the other way round the blanks would stay. In the case
// with a NUL the cut comes before the trim, so " a " loses its blanks and the quote behind the NUL
// is never doubled. Tabs are not trimmed, and they shield the spaces inside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanSqlStr,
    ::testing::Values(
        CleanCase{"quote_crlf_blanks", QStringLiteral("  O'Brien\r\nx"), QStringLiteral("O''Brienx"),
                  QStringLiteral("O'Brienx")},
        CleanCase{"cut_at_nul", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), QStringLiteral("ab"),
                  QStringLiteral("ab")},
        CleanCase{"lone_cr_and_lf_stay", QStringLiteral("a\rb\nc"), QStringLiteral("a\rb\nc"),
                  QStringLiteral("a\rb\nc")},
        CleanCase{"only_spaces_trimmed", QStringLiteral("\t 张三 \t"), QStringLiteral("\t 张三 \t"),
                  QStringLiteral("\t 张三 \t")},
        CleanCase{"crlf_removed_before_trim", QStringLiteral("\r\n  x  \r\n"), QStringLiteral("x"),
                  QStringLiteral("x")},
        CleanCase{"blank_after_nul_not_seen", QStringLiteral(" a ") + QChar(0) + QStringLiteral(" '"),
                  QStringLiteral("a"), QStringLiteral("a")},
        CleanCase{"empty", QString(), QString(), QString()},
        CleanCase{"two_quotes", QStringLiteral("''"), QStringLiteral("''''"), QStringLiteral("''")}),
    [](const auto &info) { return std::string(info.param.name); });

// The QVariant form writes back as well. A null variant must come out as a variant holding an
// empty QString, so its type is checked besides its text.
TEST(CleanSqlStrVariant, NullBecomesEmptyTextAndOtherTypesTheirText) {
    QVariant nullValue;
    EXPECT_EQ(MainModule::clean_SqlStr(nullValue), QString());
    EXPECT_EQ(nullValue.typeId(), QMetaType::QString);
    EXPECT_EQ(nullValue.toString(), QString());

    QVariant number(42);
    EXPECT_EQ(MainModule::clean_SqlStr(number), QStringLiteral("42"));
    EXPECT_EQ(number.toString(), QStringLiteral("42"));

    QVariant text(QStringLiteral(" it's "));
    EXPECT_EQ(MainModule::clean_SqlStr(text), QStringLiteral("it''s"));
    EXPECT_EQ(text.toString(), QStringLiteral("it''s"));
}

TEST(CutNull, UpToFirstNul) {
    EXPECT_EQ(MainModule::cut_Null(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(MainModule::cut_Null(QChar(0) + QStringLiteral("abc")), QString());
    EXPECT_EQ(MainModule::cut_Null(QStringLiteral("a") + QChar(0) + QChar(0)), QStringLiteral("a"));
}

struct NumericCase {
    const char *text;
    bool number;
};

TEST(IsShuZi, Cases) {
    // A minus sign passes at the front and nowhere else, which is why 1.5E+2 counts as a number
    // and 1.5E-2 does not. Blanks may surround the number but not split it, at least one digit is
    // needed, and grouping commas and full-width digits are refused.
    const NumericCase cases[] = {
        {"-5", true},    {"-12.5", true}, {"12", true},   {"1.5", true},   {" 7 ", true},  {"+3", true},
        {".5", true},    {"5.", true},    {"1e3", true},  {"1.5E+2", true}, {"1.5E-2", false}, {"5-", false}, {"12-5", false},
        {"1,5", false},  {"1,000", false}, {"", false},   {" ", false},    {"abc", false}, {"1.2.3", false},
        {"--5", false},  {"1 2", false},  {".", false},   {"-", false},    {"12a", false}, {"１２", false},
    };
    for (const NumericCase &c : cases)
        EXPECT_EQ(MainModule::isShuZi(QString::fromUtf8(c.text)), c.number) << '"' << c.text << '"';
}

struct MiddleCase {
    const char *text;
    const char *start;
    const char *end;
    const char *result;
};

TEST(GetZhongJianStr, Cases) {
    // Both marks are searched from the beginning of the text, so an end mark standing before the
    // start mark gives nothing. A missing start mark counts as position 0, with positions starting
    // at 1: in abc总结束 the result begins at 0 + 3 = 3 and the end mark stands at 4, which leaves
    // the single character c.
    const MiddleCase cases[] = {
        {"x总开始abc总结束y", "总开始", "总结束", "abc"},
        {"x总开始abc", "总开始", "总结束", ""},             // end mark missing
        {"总结束x总开始abc", "总开始", "总结束", ""},       // end before start
        {"abc总结束", "总开始", "总结束", "c"},             // start missing: counts from its length
        {"[名称]顺丰[/名称][编号]7[/编号]", "[编号]", "[/编号]", "7"},
        {"[a][/a]", "[a]", "[/a]", ""},
        {"a[x]b[/x]c[x]d[/x]", "[x]", "[/x]", "b"},        // first occurrences count
        {"", "[x]", "[/x]", ""},
    };
    for (const MiddleCase &c : cases)
        EXPECT_EQ(MainModule::get_ZhongJianStr(QString::fromUtf8(c.text), QString::fromUtf8(c.start),
                                               QString::fromUtf8(c.end)),
                  QString::fromUtf8(c.result))
            << c.text;
}

// Shared by the tests of FormatShu, FormatShuLiang and FormatDanJia, so one input can be compared
// across the three.
struct FormatCase {
    const char *text;
    const char *fmt;
    const char *result;
};

TEST(FormatShu, Cases) {
    // Text is read as far as it makes a number, with blanks, tabs and line breaks skipped:
    // "\t3\n.5x9" is read as 3.5 and stops at x, and text without a leading number counts as 0.
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67 where 2.68 is expected. An empty pattern leaves the number without fixed decimals.
    const FormatCase cases[] = {
        {"12.5", "#0.00", "12.50"},
        {"abc", "#0.00", "0.00"},
        {"1 2", "#0", "12"},
        {"", "#0.00", "0.00"},
        {"\t3\n.5x9", "#0.00", "3.50"},
        {"2.675", "#0.00", "2.68"},   // half away from zero on the decimal value
        {"2.665", "#0.00", "2.67"},
        {"-2.675", "#0.00", "-2.68"},
        {"0.5", "#0", "1"},
        {"1.5", "#0", "2"},
        {"-0.5", "#0", "-1"},
        {"9.999", "#0.00", "10.00"},
        {"99.95", "#0.0", "100.0"},
        {"0.004", "#0.00", "0.00"},
        {"1.23456", "#0.0000", "1.2346"},
        {"7", "#0.000", "7.000"},
        {"-3abc", "#0.00", "-3.00"},
        {"+4", "#0", "4"},
        {"1.2.3", "#0.00", "1.20"},
        {"5", "00", "05"},
        {"1234567.891", "#,##0.00", "1,234,567.89"},
        {"1.5", "0.0#", "1.5"},
        {"1.567", "0.0#", "1.57"},
        {"12.5", "#0.00元", "12.50元"},
        {"12.5", "", "12.5"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(MainModule::FormatShu(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt)),
                  QString::fromUtf8(c.result))
            << '"' << c.text << "\" with \"" << c.fmt << '"';
}

// A quantity never shows rounded: the pattern gives the least decimals and
// the grouping, the quantity's own decimals show up to the four it keeps.
TEST(FormatShuLiang, ShowsEveryKeptDecimalAtLeastThePatterns) {
    // Where FormatShu rounds to the pattern, this keeps up to four decimals: 2.333 with #0 stays
    // 2.333, and 2.33333 becomes 2.3333. With #0.00, 2.00004 rounds to 2.0000 at the fourth
    // decimal, and the two zeros the pattern demands remain. A whole number with #0 must not end
    // in a bare decimal point.
    const FormatCase cases[] = {
        {"1.5", "#0", "1.5"},          {"2", "#0", "2"},
        {"2.333", "#0", "2.333"},      {"12.75", "#0", "12.75"},
        {"1.5", "#0.00", "1.50"},      {"2", "#0.00", "2.00"},
        {"2.333", "#0.00", "2.333"},   {"12.75", "#0.00", "12.75"},
        {"1.5", "#,##0.0", "1.5"},     {"1234.5678", "#,##0.0", "1,234.5678"},
        {"2", "#,##0.0", "2.0"},       {"2.333", "#,##0.0", "2.333"},
        {"2.33333", "#0", "2.3333"},   {"2.00004", "#0.00", "2.00"}, // past the fourth decimal
        {"-1.5", "#0", "-1.5"},        {"0", "#0", "0"},
        {"7.125", "#0.0000", "7.1250"}, {"3.5", "#0件", "3.5件"},
        {"abc", "#0", "0"},            {"1.5", "", "1.5"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(MainModule::FormatShuLiang(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt)),
                  QString::fromUtf8(c.result))
            << '"' << c.text << "\" with \"" << c.fmt << '"';
    // A sum of kept quantities shows without the binary remainder.
    EXPECT_EQ(MainModule::FormatShuLiang(0.1 + 0.2, QStringLiteral("#0")), QStringLiteral("0.3"));

    // The pattern is filled up with # to four decimals, and # shows a digit just where one is
    // needed. #0.00 has two places and gains two, #0.0000 is full and stays as it is, and in #0件
    // the new places go before the suffix.
    const std::pair<const char *, const char *> patterns[] = {
        {"#0", "#0.####"}, {"#0.00", "#0.00##"}, {"#,##0.0", "#,##0.0###"}, {"#0.0000", "#0.0000"}, {"#0件", "#0.####件"}};
    for (const auto &[pattern, widened] : patterns)
        EXPECT_EQ(MainModule::shuLiangPattern(QString::fromUtf8(pattern)), QString::fromUtf8(widened)) << pattern;
}

// A price shows as FormatShuLiang shows a quantity, with every decimal it is
// stored with (prices are kept as typed, so up to ten).
TEST(FormatDanJia, ShowsEveryStoredDecimalAtLeastThePatterns) {
    const FormatCase cases[] = {
        {"1.555", "#0.00", "1.555"}, {"2", "#0.00", "2.00"},      {"12.5", "#0.00", "12.50"},
        {"3", "#0", "3"},            {"1234.5", "#,##0.00", "1,234.50"}, {"0.1234567891", "#0.00", "0.1234567891"},
        {"-1.5", "#0.00", "-1.50"},  {"7.25", "", "7.25"},
    };
    // A price read as a number (a product's, a reference price) shows the same.
    for (const FormatCase &c : cases) {
        // The text form and the number form are compared with the same expected text, so a double
        // such as 1.555, which has no exact binary form, must not show stray digits even with ten
        // decimals allowed.
        EXPECT_EQ(MainModule::FormatDanJia(QString::fromUtf8(c.text), QString::fromUtf8(c.fmt)), QString::fromUtf8(c.result))
            << '"' << c.text << "\" with \"" << c.fmt << '"';
        EXPECT_EQ(MainModule::FormatDanJia(QString::fromUtf8(c.text).toDouble(), QString::fromUtf8(c.fmt)),
                  QString::fromUtf8(c.result))
            << c.text << " as a number with \"" << c.fmt << '"';
    }
    // Two fixed places plus eight optional ones make the ten decimals.
    EXPECT_EQ(MainModule::danJiaPattern(QStringLiteral("#0.00")), QStringLiteral("#0.00########"));
}

// What a delivery-note line takes as a price, quantity or amount: what Val
// reads as the same number.
TEST(IsPlainNumber, RefusesWhatValReadsAsAnotherNumber) {
    // This is stricter than isShuZi, which accepts 1e3 and 1.5E+2; both are refused here.
    const NumericCase cases[] = {
        {"12.5", true},   {" 3 ", true},    {"-5", true},     {"+3", true},    {".5", true},   {"5.", true},
        {"1e3", false},   {"1.5E+2", false}, {"1,000", false}, {"１２", false}, {"abc", false}, {"", false},
    };
    for (const NumericCase &c : cases) {
        EXPECT_EQ(MainModule::isPlainNumber(QString::fromUtf8(c.text)), c.number) << '"' << c.text << '"';
        // The comparison with Val runs for accepted texts alone, since agreement is promised for
        // nothing else. Exact equality is meant: both sides read the same decimal text.
        if (c.number) {
            EXPECT_EQ(MainModule::Val(QString::fromUtf8(c.text)), QString::fromUtf8(c.text).trimmed().toDouble()) << c.text;
        }
    }
}

// The tests count on DT_收件人 starting without rows: one expects 0 as its largest key, another a
// count of 1 after a single insert.
class SqlHelpers : public HomeTest {};

// The keys 7 and 12 leave a gap, so neither the row count, 2, nor the first key could pass for the
// largest one.
TEST_F(SqlHelpers, GetMaxIdIsZeroOnEmptyTableThenTheLargestKey) {
    EXPECT_EQ(MainModule::get_Max_id(QStringLiteral("编号"), QStringLiteral("DT_收件人")), 0);
    auto &db = MainModule::db();
    db.exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (?, ?)"), {7, QStringLiteral("甲")});
    db.exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (?, ?)"), {12, QStringLiteral("乙")});
    EXPECT_EQ(MainModule::get_Max_id(QStringLiteral("编号"), QStringLiteral("DT_收件人")), 12);
    EXPECT_TRUE(boxes->calls.empty());
}

// A failure returns 0 just as an empty table does, so a caller can tell them apart by the message
// box alone. The size check makes sure that a reason follows the fixed prefix.
TEST_F(SqlHelpers, GetMaxIdReportsAnUnknownTableAndGivesZero) {
    EXPECT_EQ(MainModule::get_Max_id(QStringLiteral("编号"), QStringLiteral("没有这个表")), 0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:MainModule，过程：get_Max_id,")));
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出错:MainModule，过程：get_Max_id,").size());
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

TEST_F(SqlHelpers, GetMaxIdQuotesNamesSoNoStatementCanBeAppended) {
    auto &db = MainModule::db();
    db.exec(QStringLiteral("insert into DT_收件人 (编号, 姓名) values (3, 'x')"));
    // Quoted as a whole, the argument is one odd table name that does not exist, and the delete
    // inside it is never run as a statement. The surviving row is the proof, so the return value
    // is ignored.
    MainModule::get_Max_id(QStringLiteral("编号"), QStringLiteral("DT_收件人; delete from DT_收件人"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from DT_收件人")).toInt(), 1);
}

// A NULL becomes an empty field with no quotes, and an extra empty line closes the file. Besides
// commas and quotes, the characters = and ; and the sequence @@@ cause quoting, while the single @
// in a@b does not.
TEST_F(SqlHelpers, DbToCsvWritesGbkRowsWithoutHeaderQuotingOnlyWhatNeedsIt) {
    auto &db = MainModule::db();
    db.exec(QStringLiteral("create table t_csv (a TEXT, b INTEGER, c TEXT)"));
    db.exec(QStringLiteral("insert into t_csv values (?, ?, ?)"), {QStringLiteral("张三"), 5, QVariant()});
    db.exec(QStringLiteral("insert into t_csv values (?, ?, ?)"),
            {QStringLiteral("a,\"b\""), QVariant(), QStringLiteral("北京市")});
    // What the program's own import would change unquoted is quoted too.
    db.exec(QStringLiteral("insert into t_csv values (?, ?, ?)"),
            {QStringLiteral("门牌=5号"), QVariant(), QStringLiteral("周末;不送")});
    db.exec(QStringLiteral("insert into t_csv values (?, ?, ?)"), {QStringLiteral("K@@@3"), 1, QStringLiteral("a@b")});
    const QString file = home->path(QStringLiteral("out.csv"));
    // The old content is longer than the export, so a write that failed to shorten the file would
    // leave a tail and break the byte comparison.
    testenv::writeFile(file, "old content that must be replaced, longer than the new one\r\n\r\n\r\n");

    ASSERT_TRUE(MainModule::Db_to_csv(QStringLiteral("select * from t_csv order by rowid"), file));
    QByteArray expected = platform::gbk::encode(QStringLiteral("张三,5,\r\n\"a,\"\"b\"\"\",,北京市\r\n"
                                                               "\"门牌=5号\",,\"周末;不送\"\r\n\"K@@@3\",1,a@b\r\n\r\n"));
    EXPECT_EQ(testenv::fileBytes(file), expected);
    // The bytes are spelled out here because the expected text above comes from
    // platform::gbk::encode; a mistake in that encoder could otherwise appear on both sides and
    // cancel out.
    EXPECT_TRUE(testenv::fileBytes(file).contains("\xD5\xC5\xC8\xFD")) << "张三 in GBK";
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(SqlHelpers, DbToCsvFailuresShowTheMessageAndLeaveTheFileUntouched) {
    const QString file = home->path(QStringLiteral("out.csv"));
    const QByteArray before = "keep me\r\n";
    // Two kinds of failure are covered: a valid query that returns no rows and a query that cannot
    // run. Both must leave an existing file as it was.
    const QString queries[] = {QStringLiteral("select * from DT_收件人"), QStringLiteral("select * from 没有这个表")};
    for (const QString &sql : queries) {
        testenv::writeFile(file, before);
        // The recorder keeps adding calls, so without clearing it the second query would find two
        // boxes.
        boxes->calls.clear();
        EXPECT_FALSE(MainModule::Db_to_csv(sql, file)) << sql.toStdString();
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("操作失败:MainModule，过程：Db_to_csv,")));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        EXPECT_EQ(testenv::fileBytes(file), before);
    }
    // With no file there beforehand, a failed export must not leave an empty one behind.
    const QString missing = home->path(QStringLiteral("never.csv"));
    EXPECT_FALSE(MainModule::Db_to_csv(QStringLiteral("select * from DT_收件人"), missing));
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace

// One rounding serves the figure and the amount in capitals: where the two
// used to round apart (615.15 × 72.1 is 44352.314999… in binary, 44352.315 in
// fifteen digits), the rounded value reads the same in both.
TEST(RoundShu, FigureAndCapitalsAgree) {
    // The array holds the exact amounts and the tail of their capitals. -0.125 is exact in binary
    // and so a true tie, which goes away from zero to -0.13; 7.5 without decimals becomes 8, and
    // its capitals then show zero for both smaller units.
    const struct {
        double value;
        int decimals;
        const char *figure, *capitalsEnd;
    } cases[] = {
        {615.15 * 72.1, 2, "44352.32", "叁角贰分"},
        {2.675, 2, "2.68", "陆角捌分"},
        {1234567.89, 2, "1234567.89", "捌角玖分"},
        {-0.125, 2, "-0.13", "壹角叁分"},
        {7.5, 0, "8", "捌元 零角零分"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.figure);
        // Rounding happens once, and r goes to both outputs. Exact equality holds because r must
        // be the very double that the decimal text in figure reads as.
        const double r = MainModule::RoundShu(c.value, c.decimals);
        EXPECT_EQ(r, QString::fromUtf8(c.figure).toDouble());
        // The pattern depends on whether decimals is zero, so a new case with 1 or 3 decimals
        // would still be formatted with two.
        EXPECT_EQ(MainModule::FormatShu(r, c.decimals ? QStringLiteral("#0.00") : QStringLiteral("#0")),
                  QString::fromUtf8(c.figure));
        // Comparing the end is enough, because that is where differently rounded values would
        // show.
        EXPECT_TRUE(MainModule::get_JinEDaXie(r).endsWith(QString::fromUtf8(c.capitalsEnd)))
            << MainModule::get_JinEDaXie(r).toStdString();
    }
}
