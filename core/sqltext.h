#pragma once
// Small shared routines of MainModule: SQL text cleaning, new keys, numbers,
// tagged text, screen size and CSV export.
#include <QString>
#include <QVariant>

namespace MainModule {

// Null → "", CR LF pairs removed, cut at the first NUL, trimmed (U+0020 only),
// single quotes doubled; the argument receives the cleaned text too.
// Values bound as parameters take clean_SqlStr_bound instead: the same
// cleaning without the quote doubling.
QString clean_SqlStr(QString &v);
QString clean_SqlStr(QVariant &v);
QString clean_SqlStr_copy(const QString &v);
QString clean_SqlStr_bound(const QString &v);
QString cut_Null(const QString &text);
// Leading and trailing blanks (U+0020 only) removed, as the windows trim entries.
QString trimBlanks(const QString &text);
// Largest value of field in table, 0 for an empty table; reports its own failure.
qint32 get_Max_id(const QString &field, const QString &table);
bool isShuZi(const QString &text);
// A number as a price, quantity or amount of a delivery-note line is written:
// ASCII digits with at most one point, an optional leading sign, blanks
// around. The note reads such a text as the number it shows (Val); a text
// isShuZi also takes but Val reads otherwise (an exponent: "1e3" would be 1)
// is no such number.
bool isPlainNumber(const QString &text);
QString get_ZhongJianStr(const QString &text, const QString &startMark, const QString &endMark);
QString FormatShu(const QString &text, const QString &fmt);
// The same for a value already at hand.
QString FormatShu(double value, const QString &fmt);
// A quantity in its pattern (数量格式): at least the pattern's decimals and
// its grouping, and every further decimal the quantity has, up to the four a
// quantity keeps, so a stored quantity is never shown rounded ("#0": 1.5
// gives "1.5", 2 gives "2"). Every place that shows a quantity uses it.
QString FormatShuLiang(double value, const QString &pattern);
QString FormatShuLiang(const QString &text, const QString &pattern);
// The pattern FormatShuLiang writes with, for a report's display format:
// its decimal places filled up to four with optional ones ("#0" gives
// "#0.####", "#,##0.0" gives "#,##0.0###").
QString shuLiangPattern(const QString &pattern);
// The decimals a quantity keeps.
constexpr int kShuLiangDecimals = 4;
// A price in its pattern (单价格式), as FormatShuLiang shows a quantity: at
// least the pattern's decimals and grouping, and every further decimal the
// stored price has (up to kDanJiaDecimals), so a price is never shown other
// than the amount is computed with ("#0.00": 1.555 gives "1.555", 2 "2.00").
QString FormatDanJia(double value, const QString &pattern);
QString FormatDanJia(const QString &text, const QString &pattern);
// The pattern FormatDanJia writes with, for a report's display format.
QString danJiaPattern(const QString &pattern);
constexpr int kDanJiaDecimals = 10;
// The number at the start of a text as the entry boxes read it (blanks
// skipped, 0 when the text starts with no number).
double Val(const QString &text);
// value rounded once to the given decimals, exactly as FormatShu shows it, so
// the figure and the amount in capitals of one total agree.
double RoundShu(double value, int decimals);
void get_PingMu(int &width, int &height);
// Rows of the query as comma-separated GBK text, no header; only fields
// holding a comma, a double quote, CR or LF are quoted (quotes doubled).
bool Db_to_csv(const QString &sql, const QString &file, const QVariantList &params = {});

} // namespace MainModule
