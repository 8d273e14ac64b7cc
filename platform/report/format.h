#pragma once
// Display formats of report boxes: "#0.00", "#,##0.00", "0", "#.##", "0.0%",
// "¥#,##0.00元", "#0.00;(#0.00)" for numbers, "yyyy-MM-dd" style for dates.
#include <QString>
#include <QVariant>

namespace platform::report {

// A value as text in the given format. An empty format, a null value or an
// empty text gives the value's plain text; a text that is not a number (or a
// date, for a date format) is shown as it stands. A number is rounded on its
// exact decimal text (exactDecimal), so it shows no digit it does not have.
QString formatValue(const QVariant &value, const QString &format);

// A number's exact decimal text: a number stored as text with the digits it
// is stored with ("1.555", "-3.00", "1,234.5"), a number the database or a
// computation gives as its shortest text that reads back as the same double
// (so 2.675 is "2.675", not the binary value just below it). *minus takes
// the sign, *decimal the digits with at most one point. False for a value
// that is no number, as for toNumber.
bool exactDecimal(const QVariant &value, bool *minus, QString *decimal);

// A plain decimal text (digits, at most one point, no sign) rounded on its
// digits, half away from zero, to `places` decimals: the whole part without
// leading zeros ("" for none) and exactly `places` decimal digits. Every
// number on screen and on paper is rounded by it.
struct RoundedDecimal {
    QString whole, fraction;
};
RoundedDecimal roundDecimal(const QString &decimal, int places);

// A number from a record-set value ("100.00" as well as 100); false for an
// empty or non-numeric text.
bool toNumber(const QVariant &value, double *out);

} // namespace platform::report
