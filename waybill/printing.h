#pragma once
// Waybill printing helpers shared by the waybill window and batch printing.
// The window's own commands (LiJiDaYin, DaYinYuLan, DaYin, Report_PrintEnd)
// are members of KuaiDiDan, implemented in printing.cpp.
#include <QString>
#include <QVariantList>

namespace waybill_print {

// The template folder (MuBan_LuJing), with a trailing separator.
QString templateFolder();
// Where a template's report layout is written: the template folder followed
// by the trimmed template name, without extension; "" for a name that cannot
// name a file there (templatestore::templateFile).
QString reportFilePath(const QString &templateName);
// The report query of a work row.
QString workRowQuery();

// Writes the report layout (格式文件) of template muBanMC to reportFilePath
// of its stored name; *path gets the file written. False, after saying why,
// when nothing usable was written: no such template, an unsafe name, an
// empty layout (unless emptyLayoutAllowed: the designer then gets an empty
// file), a folder or file that cannot be written. owner is the window named
// in the error messages ("出错:<owner>，过程：tiquFile,…").
bool tiquFile(const QString &owner, const QString &muBanMC, QString *path, bool emptyLayoutAllowed = false);
// Streams fieldName of the first row of sql into filePath; a failure is shown
// under owner's name (routine WriteFile).
bool WriteFile(const QString &owner, const QString &sql, const QVariantList &params, const QString &fieldName,
               const QString &filePath);

} // namespace waybill_print
