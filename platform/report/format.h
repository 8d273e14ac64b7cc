#pragma once
// Display formats of report boxes: "#0.00", "#,##0.00", "0", "#.##", "0.0%",
// "¥#,##0.00元", "#0.00;(#0.00)" for numbers, "yyyy-MM-dd" style for dates.
#include <QString>
#include <QVariant>

namespace platform::report {

// A value as text in the given format. An empty format, a null value or an
// empty text gives the value's plain text; a text that is not a number (or a
// date, for a date format) is shown as it stands.
QString formatValue(const QVariant &value, const QString &format);

// A number from a record-set value ("100.00" as well as 100); false for an
// empty or non-numeric text.
bool toNumber(const QVariant &value, double *out);

} // namespace platform::report
