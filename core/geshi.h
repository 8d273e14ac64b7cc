#pragma once
// The library of delivery-note print formats (DT_打印格式) without a window:
// importing a layout file, deleting, the default mark, and writing a format
// out into the template folder where a print loads it. The library window,
// the download window, the format chooser and other subsystems share it.
#include <QList>
#include <QString>
#include <optional>

namespace core::geshi {

// The maker's list page of print formats: the web site host (http:// when it
// names no scheme) and "/shd/格式下载页面/main.asp".
QString listAddress();

// Format name of a file path or an address: its last component (after the
// last "/" or "\") without the part from that component's last dot on.
QString formatName(const QString &path);

// The file a format of that name is written to: the template folder and the
// trimmed name. "" when the name cannot stand as one file name inside that
// folder; with report set the user is told so first.
QString formatFile(const QString &name, bool report = true);

// Imports the layout file at path as the format formatName(path). A name
// already in the library asks "该格式名称已经存在，是否替换掉？": Yes replaces
// the first row's bytes, No adds another row. Refused with a box: an empty
// path, a name that cannot be a file name, a file our report engine cannot
// load. A missing or empty file gives false without a box.
bool load_new_gs(const QString &path);

// Deletes the format; false (and nothing changed) when it fails, with *gone
// set when no format has that number any more (deleted elsewhere).
bool del_GeShi(qint64 id, bool *gone = nullptr);

// Marks exactly the given formats as default ("1"), all others "", in one
// transaction; false after the box "出错:GeShiGL，过程：insert_MoRen,…".
bool insert_MoRen(const QList<qint64> &defaults);

struct Format {
    qint64 id = 0;
    QString name; // trimmed
};
// The first format marked default; none after the box
// "出错:GeShiList，过程：getMoRen,…" when it cannot be read.
std::optional<Format> getMoRen();

// Writes the format's bytes into the template folder under its trimmed name
// (the folder is created when missing) and gives that name in *name.
// False after "没有找到格式" when the format is gone, or after the box of
// the step that failed.
bool tiquFile(qint64 id, QString *name = nullptr);

} // namespace core::geshi
