#pragma once
// Folders level by level, and files kept in binary fields of the database.
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <functional>

namespace mdlFileSys {
// 0 nothing there (or a file named with a trailing separator), 1 a file, 2 a folder.
int get_LuJingLeiXing(const QString &path);
// Creates each missing level; "/" and "\" both separate levels, and an
// absolute path starts at the root.
bool create_Folder_api(QString &path);
} // namespace mdlFileSys

namespace MainModule {
bool create_Folder(const QString &path);
bool create_Folder_by_api(const QString &path);
} // namespace MainModule

namespace File_inout_DB {
// Runs one statement on the shared connection; reports its own failure.
bool Insert_File_Name_Easy(const QString &sql, const QVariantList &params = {});
// Stores the file into field of the first row the SELECT returns (a plain
// select over one table). Streamed in chunks; a failed store leaves the
// field as it was.
bool upGeShiFile(const QString &filePath, const QString &sql, const QString &fieldName,
                 const QVariantList &params = {});
// Writes a binary field's bytes to a file (replacing it); false when it cannot.
bool writeFieldToFile(const QByteArray &field, const QString &filePath);
// Streams field of the first row the SELECT returns into a file (replacing
// it), without holding the whole field in memory. False, with the reason in
// *error, when there is no row, the field is empty (NULL) or a write fails.
bool readFieldToFile(const QString &sql, const QString &fieldName, const QString &filePath,
                     const QVariantList &params = {}, QString *error = nullptr);

// Binary fields move in chunks: first length mod 1000 bytes (when not 0),
// then whole chunks of 1000 bytes. The observer sees each chunk as it moves
// (tests); pass {} to remove it.
constexpr int kChunkSize = 1000;
using ChunkObserver = std::function<void(qint64 offset, int size)>;
void setChunkObserver(ChunkObserver observer);
} // namespace File_inout_DB
