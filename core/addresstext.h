#pragma once
// Small text routines of the address recognition: the recipient's name,
// landline numbers, full-width digits, and the removal of labels, commas and
// blanks. None touches the database or shows a message; single quotes pass
// through unchanged.
#include <QString>

namespace my_mod {

// The recipient's name: after a label (收件人, 收货人, 姓名), before 收, with
// 先生/女士/小姐, or a short word set off by blanks or commas; "" when none.
QString get_XingMing(const QString &text);
QString get_XingMing_BQ(const QString &text);
QString get_XingMing_CH(const QString &text);
QString get_XingMing_DH(const QString &text);
// Landline numbers joined by ",": those with "-" first, then those without,
// then those with the area code in parentheses.
QString get_ZuoJi(const QString &text);
// Full-width digits and "－" in ASCII.
QString QuanJiao_to_BanJiao(const QString &text);
// Trailing commas removed (one final comma is kept) and comma runs condensed.
QString del_DouHao(const QString &text);
// Commas turned into blanks, trimmed.
QString DouHao_to_KongGe(const QString &text);
// Trimmed, and one final comma dropped.
QString del_MoDouHao(const QString &text);
// Label words, colons and semicolons removed.
QString del_BiaoQian(const QString &text);
// The same with fewer labels (the name labels stay), "。" becoming ",".
QString del_BiaoQian2(const QString &text);
// Blanks, CR LF pairs and tabs removed.
QString del_KongBai(const QString &text);
// words holding ",": each piece removed; otherwise words replaced by replacement.
QString del_CiZu(const QString &text, const QString &words, const QString &replacement);

} // namespace my_mod

namespace MainModule {

// The first of the 33 province-level full names that contains token, "" when
// none does.
QString get_ShengFen(const QString &token);

} // namespace MainModule
