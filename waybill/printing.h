#pragma once
// Waybill printing helpers shared by the waybill window and batch printing.
// The window's own commands (LiJiDaYin, DaYinYuLan, DaYin, Report_PrintEnd)
// are members of KuaiDiDan, implemented in printing.cpp.
#include <QString>

namespace waybill_print {

// The template folder (MuBan_LuJing), with a trailing separator.
QString templateFolder();
// Where a template's report layout is written: the template folder followed
// by the trimmed template name, without extension.
QString reportFilePath(const QString &templateName);
// The report query of a work row.
QString workRowQuery();

} // namespace waybill_print
