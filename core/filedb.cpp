/*
 * Creates folder trees level by level, and moves whole files into and out of one database field in
 * chunks. The two routes that take a SELECT first resolve it to a table, column and rowid, then
 * use SQLite's incremental blob calls, so no single buffer holds the content. Storing runs inside
 * a transaction or savepoint, while exporting goes through a QSaveFile that replaces the
 * destination only at the end. Both tell one shared observer about each chunk. A database error
 * while storing is shown in a box; while exporting, its text goes back to the caller.
 */
#include "core/sqltext.h"
#include "core/filedb.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace mdlFileSys {

// Returns 2 for a folder, 1 for anything else that exists and 0 for nothing there. Both kinds of
// slash count as separators. A file written with a trailing one, such as "a/b.txt/", gives 0,
// because that spelling can only mean a folder.
int get_LuJingLeiXing(const QString &path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool trailing = p.endsWith(QLatin1Char('/'));
    if (trailing)
        p.chop(1);
    if (p.isEmpty())
        return trailing ? 2 : 0; // "/" is the root folder
    QFileInfo fi(p);
    if (!fi.exists())
        return 0;
    if (fi.isDir())
        return 2;
    return trailing ? 0 : 1;
}

// Grows a prefix part by part and makes each level that is not yet a folder: "a\b//c" tries "a",
// "a/b" and "a/b/c". Folders that already exist are passed over, so repeating the call succeeds.
// The parameter itself is left unchanged.
bool create_Folder_api(QString &path) {
    QString norm = path;
    norm.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = norm.split(QLatin1Char('/'));
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty()) {
            // An empty first part is the root of an absolute path; other empty
            // parts come from doubled or trailing separators.
            if (i == 0 && parts.size() > 1)
                prefix = QStringLiteral("/");
            continue;
        }
        if (prefix.isEmpty())
            prefix = part;
        else if (prefix.endsWith(QLatin1Char('/')))
            prefix += part;
        else
            prefix += QLatin1Char('/') + part;
        // If a plain file already has this name, the check gives 1, mkdir fails and the whole call
        // returns false.
        if (get_LuJingLeiXing(prefix) != 2 && !QDir().mkdir(prefix))
            return false; // levels made so far stay
    }
    return true;
}

} // namespace mdlFileSys

namespace MainModule {

bool create_Folder_by_api(const QString &path) {
    // A copy is needed because create_Folder_api takes a non-const reference. A path that is empty
    // after the chop has no level to make and counts as success.
    QString p = path;
    if (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    try {
        return mdlFileSys::create_Folder_api(p);
    } catch (const std::exception &e) {
        core::showError(QStringLiteral("MainModule"), QStringLiteral("create_Folder_by_api"), QString::fromUtf8(e.what()));
        return false;
    }
}

bool create_Folder(const QString &path) { return create_Folder_by_api(path); }

} // namespace MainModule

namespace File_inout_DB {

namespace {

ChunkObserver &observer() {
    // Being local to the function, the observer is constructed on first use and does not depend on
    // the initialization order of other files.
    static ChunkObserver o;
    return o;
}

// The chunk order of every binary field file: the remainder first, then whole chunks.
template <class F> void forEachChunk(qint64 length, F &&step) {
    qint64 offset = 0;
    // With chunk size C, a length of 2C+5 gives the steps (0, 5), (5, C) and (5+C, C). What
    // follows the remainder is a multiple of C, so the last chunk ends exactly at the length. A
    // length of 0 makes no step.
    const int first = int(length % kChunkSize);
    if (first > 0) {
        step(offset, first);
        offset = first;
    }
    for (; offset < length; offset += kChunkSize)
        step(offset, kChunkSize);
}

void notify(qint64 offset, int size) {
    if (observer())
        observer()(offset, size);
}

using platform::DbError;

const QString kNoRow = QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。");

// Where a field of the first row of a SELECT lives, for the incremental blob I/O.
struct BlobTarget {
    QByteArray database;
    QByteArray table;
    QByteArray column;
    qint64 rowid = 0;
};

// Finds the field in two passes: preparing the statement tells which real table and column lie
// behind the result column, and running it gives the rowid of the first row. Throws DbError when
// either pass finds nothing usable.
BlobTarget resolve(platform::Database &db, const QString &sql, const QString &fieldName, const QVariantList &params) {
    static const QRegularExpression selectStart(QStringLiteral("^\\s*select\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = selectStart.match(sql);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("当前记录集不支持更新。(%1)").arg(sql));
    // The rowid is slipped in as the first result column under an alias unlikely to clash, so the
    // outer query below can pick it by name.
    const QString withRowid = QStringLiteral("select rowid as molu_rowid__, ") + sql.mid(m.capturedEnd());

    sqlite3_stmt *st = nullptr;
    const QByteArray text = withRowid.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        // The message is copied before the finalize, since a later call on the connection may
        // replace it.
        QString msg = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        sqlite3_finalize(st);
        throw DbError(msg);
    }
    BlobTarget t;
    int found = -1;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (QString::fromUtf8(sqlite3_column_name(st, i)).compare(fieldName, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    // SQLite reports no table name for a computed column, so the table stays empty and the field
    // is refused below. The names belong to the statement and must be copied before it is
    // finalized.
    if (found >= 0 && sqlite3_column_table_name(st, found)) {
        t.database = sqlite3_column_database_name(st, found);
        t.table = sqlite3_column_table_name(st, found);
        t.column = sqlite3_column_origin_name(st, found);
    }
    sqlite3_finalize(st);
    if (found < 0)
        throw DbError(QStringLiteral("在对应所需名称或序数的集合中，未找到项目。(%1)").arg(fieldName));
    if (t.table.isEmpty())
        throw DbError(QStringLiteral("字段“%1”不能更新。").arg(fieldName));

    // Only this run needs the parameters; the prepare above reads column information without bound
    // values. The limit keeps the SELECT's first row, the one whose field is read or written.
    const QVariant rowid =
        db.scalar(QStringLiteral("select molu_rowid__ from (%1) limit 1").arg(withRowid), params);
    if (!rowid.isValid() || rowid.isNull())
        throw DbError(kNoRow);
    t.rowid = rowid.toLongLong();
    return t;
}

QString quoteIdent(const QByteArray &name) { return platform::quoteIdent(QString::fromUtf8(name)); }

// Closes the blob handle on every path; close() reports a late write error.
class Blob {
public:
    Blob(platform::Database &db, const BlobTarget &t, bool write) : m_db(db) {
        if (sqlite3_blob_open(db.handle(), t.database.constData(), t.table.constData(), t.column.constData(), t.rowid,
                              write ? 1 : 0, &m_blob) != SQLITE_OK) {
            QString msg = QString::fromUtf8(sqlite3_errmsg(db.handle()));
            // A constructor that throws gets no destructor call, so cleanup has to happen here.
            // Closing a null handle does nothing.
            sqlite3_blob_close(m_blob);
            m_blob = nullptr;
            throw DbError(msg);
        }
    }
    ~Blob() {
        if (m_blob)
            sqlite3_blob_close(m_blob);
    }
    qint64 size() const { return sqlite3_blob_bytes(m_blob); }
    void write(const char *data, int n, qint64 offset) {
        // SQLite keeps a blob below 2 GB, so the offset fits an int. Such a write cannot lengthen
        // the blob; its size must be set beforehand.
        if (sqlite3_blob_write(m_blob, data, n, int(offset)) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
    }
    void read(char *data, int n, qint64 offset) {
        if (sqlite3_blob_read(m_blob, data, n, int(offset)) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
    }
    void close() {
        int rc = sqlite3_blob_close(m_blob);
        // SQLite frees the handle even when the close reports an error, so it is cleared before
        // the throw; otherwise the destructor would close it a second time.
        m_blob = nullptr;
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db.handle())));
    }

private:
    platform::Database &m_db;
    sqlite3_blob *m_blob = nullptr;
};

// A transaction, or a savepoint inside the caller's own transaction; rolled
// back unless committed, so a failed store leaves the field as it was.
class WriteScope {
public:
    // SQLite refuses a BEGIN inside an open transaction, hence the savepoint. The choice is
    // stored, so that the end matches the start.
    explicit WriteScope(platform::Database &db) : m_db(db), m_nested(db.inTransaction()) {
        if (m_nested)
            m_db.exec(QStringLiteral("savepoint molu_file_field"));
        else
            m_db.begin();
    }
    ~WriteScope() {
        if (m_done)
            return;
        try {
            if (m_nested) {
                m_db.exec(QStringLiteral("rollback to molu_file_field"));
                // Rolling back to a savepoint leaves it open, so it must also be released. The
                // caller's transaction goes on with its earlier changes intact.
                m_db.exec(QStringLiteral("release molu_file_field"));
            } else {
                m_db.rollback();
            }
        } catch (...) {
        }
    }
    void commit() {
        if (m_nested)
            m_db.exec(QStringLiteral("release molu_file_field"));
        else
            m_db.commit();
        // Set only after success: if the commit throws, the destructor still rolls back.
        m_done = true;
    }

private:
    platform::Database &m_db;
    bool m_nested;
    bool m_done = false;
};


} // namespace

void setChunkObserver(ChunkObserver o) { observer() = std::move(o); }

bool Insert_File_Name_Easy(const QString &sql, const QVariantList &params) {
    try {
        MainModule::db().exec(sql, params);
        return true;
    } catch (const DbError &e) {
        core::showError(QStringLiteral("File_inout_DB"), QStringLiteral("Insert_File_Name_Easy"), e.description());
        return false;
    }
}

// Sizes the field to the file, then fills it chunk by chunk. A path that is no file and an empty
// file both return false without a box and leave the field alone.
bool upGeShiFile(const QString &filePath, const QString &sql, const QString &fieldName, const QVariantList &params) {
    const QString path = MainModule::trimBlanks(filePath);
    if (path.isEmpty()) {
        platform::msgbox(QStringLiteral("未选择文件.!!"), platform::MsgIcon::Information, platform::MsgButtons::Ok,
                         QStringLiteral("保存出错"));
        return false;
    }
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(file.errorString());
        const qint64 length = file.size();
        if (length == 0)
            return false;
        platform::Database &db = MainModule::db();
        const BlobTarget target = resolve(db, sql, fieldName, params);

        WriteScope scope(db);
        // Reserves the full length up front, because the blob calls can only overwrite existing
        // bytes. This must precede opening the blob, since an update of the row makes an open
        // handle expire.
        db.exec(QStringLiteral("update %1.%2 set %3 = zeroblob(?) where rowid = ?")
                    .arg(quoteIdent(target.database), quoteIdent(target.table), quoteIdent(target.column)),
                {QVariant(length), QVariant(target.rowid)});
        // Declared after the scope and so destroyed before it: on an exception the handle closes
        // first, then the rollback runs.
        Blob blob(db, target, true);
        char buffer[kChunkSize]; // one buffer for every chunk
        forEachChunk(length, [&](qint64 offset, int n) {
            // A file that shrank since its size was taken gives a short read, which may carry no
            // error text of its own.
            if (file.read(buffer, n) != n)
                throw DbError(file.errorString().isEmpty() ? QStringLiteral("输入超出文件尾") : file.errorString());
            blob.write(buffer, n, offset);
            notify(offset, n);
        });
        // Closing before the commit lets an error reported only now still undo the store.
        blob.close();
        scope.commit();
        return true;
    } catch (const DbError &e) {
        // The blob and the scope are already gone here, so the field is rolled back before the box
        // appears.
        file.close();
        core::showError(QStringLiteral("File_inout_DB"), QStringLiteral("upGeShiFile"), e.description());
        return false;
    }
}

bool writeFieldToFile(const QByteArray &field, const QString &filePath) {
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    bool ok = true;
    forEachChunk(field.size(), [&](qint64 offset, int n) {
        // After a failed write the remaining steps only notify. Without the commit, QSaveFile
        // drops its temporary file and an existing destination keeps its content.
        if (ok && out.write(field.constData() + offset, n) != n)
            ok = false;
        notify(offset, n);
    });
    return ok && out.commit();
}

bool readFieldToFile(const QString &sql, const QString &fieldName, const QString &filePath, const QVariantList &params,
                     QString *error) {
    try {
        platform::Database &db = MainModule::db();
        const BlobTarget target = resolve(db, sql, fieldName, params);
        // SQLite cannot open a NULL as a blob, so this case gets its own message. A zero-length
        // value passes and produces an empty file.
        const QVariant type = db.scalar(QStringLiteral("select typeof(%1) from %2.%3 where rowid = ?")
                                            .arg(quoteIdent(target.column), quoteIdent(target.database),
                                                 quoteIdent(target.table)),
                                        {QVariant(target.rowid)});
        if (type.toString() == QStringLiteral("null"))
            throw DbError(QStringLiteral("字段“%1”为空。").arg(fieldName));
        Blob blob(db, target, false);
        QSaveFile out(filePath);
        if (!out.open(QIODevice::WriteOnly))
            throw DbError(out.errorString());
        char buffer[kChunkSize];
        forEachChunk(blob.size(), [&](qint64 offset, int n) {
            blob.read(buffer, n, offset);
            if (out.write(buffer, n) != n)
                throw DbError(out.errorString());
            notify(offset, n);
        });
        blob.close();
        if (!out.commit())
            throw DbError(out.errorString());
        return true;
    } catch (const DbError &e) {
        // The caller may pass no error pointer; the result alone then tells of the failure.
        if (error)
            *error = e.description();
        return false;
    }
}

} // namespace File_inout_DB
