#pragma once
// Folders level by level, and files kept in binary fields of the database.
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace mdlFileSys {
// 0 nothing there (or a file named with a trailing separator), 1 a file, 2 a folder.
int get_LuJingLeiXing(const QString &path);
bool create_Folder_api(QString &path);
} // namespace mdlFileSys

namespace MainModule {
bool create_Folder(const QString &path);
bool create_Folder_by_api(const QString &path);
} // namespace MainModule

namespace File_inout_DB {
// Runs one statement on the shared connection; reports its own failure.
bool Insert_File_Name_Easy(const QString &sql, const QVariantList &params = {});
// Stores the file into field of the first row the SELECT returns.
bool upGeShiFile(const QString &filePath, const QString &sql, const QString &fieldName,
                 const QVariantList &params = {});
// Writes a binary field's bytes to a file (replacing it); false when it cannot.
bool writeFieldToFile(const QByteArray &field, const QString &filePath);
} // namespace File_inout_DB
