#pragma once
// Our database layer over SQLCipher: one keyed file, bound parameters only,
// record sets read by column name with NULL kept apart from "".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct Stmt;

// Carries the provider's own error text; callers show it as the description.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// A fully read result: client-side, like the record sets the windows work on.
class RecordSet {
public:
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;

    int size() const { return int(rows.size()); }
    bool empty() const { return rows.empty(); }
    int columnIndex(const QString &name) const; // -1 when absent (case-insensitive)
    // Throws DbError for an unknown column, as a missing field would.
    const QVariant &value(int row, const QString &column) const;
    bool isNull(int row, const QString &column) const { return value(row, column).isNull(); }
    // NULL reads as "", the way the windows put a field into a text box.
    QString text(int row, const QString &column) const;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file only; the key is checked by reading the schema,
    // so a wrong password or a file that is not a database fails here.
    void open(const QString &path, const QString &key);
    // Creates a new keyed file (the database step and tests only).
    void create(const QString &path, const QString &key);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Returns the number of rows changed.
    int exec(const QString &sql, const QVariantList &params = {});
    RecordSet query(const QString &sql, const QVariantList &params = {});
    // Hands the first column of each row to f as text (NULL as ""), without
    // building a record set: long scans that keep nothing but a result.
    void eachText(const QString &sql, const QVariantList &params, const std::function<void(const QString &)> &f);
    // Hands each row to f as the bytes of its columns' texts (NULL as a null
    // QByteArray), valid during the call only: long scans over raw texts.
    void eachRow(const QString &sql, const QVariantList &params,
                 const std::function<void(const std::vector<QByteArray> &)> &f);
    // First column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements without parameters (schema files).
    void execScript(const QString &sql);
    qint64 lastInsertId() const;

    // Every transaction of the program writes, and many read first: each
    // starts BEGIN IMMEDIATE, so a second program waits under the busy
    // timeout instead of failing at its first write with "database is locked".
    void begin();
    // A read-only transaction that holds the file still (a backup's byte
    // copy): writers of other connections wait until it ends.
    void beginRead();
    void commit();
    void rollback();
    bool inTransaction() const;

    QStringList tables();
    QStringList columns(const QString &table);
    bool hasTable(const QString &table);
    // PRAGMA data_version: changes whenever another connection has committed
    // a change to the file, so in-memory copies know when to reload. Cheap
    // enough for every keystroke: the database is asked only when the file's
    // change counter moved since the last answer, or the file is in WAL mode.
    qint64 dataVersion();
    // True when the file opened read-only (file or folder not writable).
    bool isReadOnly() const;

    sqlite3 *handle() const { return m_db; }

private:
    void openWith(const QString &path, const QString &key, int flags);
    void prepare(Stmt &st, const QString &sql, const QVariantList &params);
    [[noreturn]] void fail(const QString &what = {}) const;
    // The header's change counter (16 bytes at 24) read through the
    // connection's own file; false when the read falls short.
    bool readCounter(unsigned char *counter);
    // exec()'s statements stay prepared for their next use on this
    // connection, reset after each: a write whose table has triggers then
    // compiles them once, not at every row. The least recently used goes first.
    sqlite3_stmt *keptStatement(const QString &sql);
    void dropKept();
    std::vector<std::pair<QString, sqlite3_stmt *>> m_kept;
    sqlite3 *m_db = nullptr;
    QString m_path;
    // Whether dataVersion() may trust the header's change counter (not in
    // WAL mode), the last answer of dataVersion() and the counter it was
    // given at.
    int m_headState = -1; // -1 not checked yet on this connection, 0 always ask, 1 read the counter
    bool m_versionKnown = false;
    unsigned char m_counter[16] = {};
    qint64 m_version = 0;
};

// Rolls back unless committed: writes that belong together.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction() {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }

private:
    Database &m_db;
    bool m_done = false;
};

// An identifier written into SQL text (a table or column name), always
// quoted with inner double quotes doubled, so no name can end the statement.
QString quoteIdent(const QString &name);

// Escapes a user's text for LIKE ... ESCAPE '\', so "%" and "_" match themselves.
QString likeEscape(const QString &text);
// The LIKE ... ESCAPE '\' pattern finding the text anywhere, as typed.
QString likeContains(const QString &text);
// "(c1 like ? escape '\' or c2 like ? …)": the text anywhere in any of the
// columns. Appends the pattern to params once per column.
QString likeAnyColumn(const QStringList &columns, const QString &text, QVariantList &params);

} // namespace platform
