#include "platform/db.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <sys/statfs.h>

namespace platform {

int RecordSet::columnIndex(const QString &name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant &RecordSet::value(int row, const QString &column) const {
    int c = columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("在对应所需名称或序数的集合中，未找到项目。(%1)").arg(column));
    if (row < 0 || row >= size())
        throw DbError(QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。"));
    return rows[size_t(row)][size_t(c)];
}

QString RecordSet::text(int row, const QString &column) const {
    const QVariant &v = value(row, column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

Database::~Database() { close(); }

void Database::fail(const QString &what) const {
    QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : what;
    if (msg.isEmpty())
        msg = what;
    throw DbError(msg);
}

void Database::openWith(const QString &path, const QString &key, int flags) {
    // No connection is used by two threads at once, so SQLite need not lock
    // it around every call (a long list reads millions of values).
    flags |= SQLITE_OPEN_NOMUTEX;
    close();
    sqlite3 *db = nullptr;
    QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        if (rc == SQLITE_CANTOPEN && !QFileInfo::exists(path))
            msg = QStringLiteral("找不到文件“%1”。(%2)").arg(path, msg);
        sqlite3_close(db);
        throw DbError(msg);
    }
    QByteArray k = key.toUtf8();
    if (sqlite3_key(db, k.constData(), k.size()) != SQLITE_OK) {
        QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(msg);
    }
    // Before the first read: a program started while another commits waits
    // for the file instead of failing its key check with "database is locked".
    sqlite3_busy_timeout(db, 35000);
    // A wrong key only shows at the first read.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw DbError(msg);
    }
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    // Every page read from the encrypted file is decrypted again unless cached:
    // a larger cache keeps list searches over big tables from re-reading it all.
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    // The rollback journal is emptied at the end of a transaction instead of
    // being deleted: a new file for every commit cost the batch run and the
    // print end a file-system inode each. An empty journal is never replayed.
    sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
    // SQLite never maps the file either: a file cut short under it by
    // another tool then gives an error, not a fault.
    sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    m_db = db;
    m_path = path;
    m_headState = -1;
    m_versionKnown = false;
}

void Database::open(const QString &path, const QString &key) {
    openWith(path, key, SQLITE_OPEN_READWRITE);
}

void Database::create(const QString &path, const QString &key) {
    openWith(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Database::close() {
    dropKept();
    m_headState = -1;
    m_versionKnown = false;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

struct Stmt {
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

namespace {

void bindAll(sqlite3 *db, sqlite3_stmt *s, const QVariantList &params) {
    int n = sqlite3_bind_parameter_count(s);
    if (n != params.size())
        throw DbError(QStringLiteral("参数个数不符：需要 %1 个，给了 %2 个").arg(n).arg(params.size()));
    for (int i = 0; i < n; ++i) {
        const QVariant &v = params[i];
        int rc;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::Long:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(s, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(s, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

QVariant columnValue(sqlite3_stmt *s, int c) {
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, c));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(s, c);
        int n = sqlite3_column_bytes(s, c);
        return QVariant(QByteArray(static_cast<const char *>(p), n));
    }
    default: {
        const unsigned char *t = sqlite3_column_text(s, c);
        int n = sqlite3_column_bytes(s, c);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(t), n));
    }
    }
}

} // namespace

void Database::prepare(Stmt &st, const QString &sql, const QVariantList &params) {
    if (!m_db)
        throw DbError(QStringLiteral("对象关闭时，不允许操作。"));
    QByteArray q = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, q.constData(), q.size(), &st.s, nullptr) != SQLITE_OK)
        fail();
    if (st.s)
        bindAll(m_db, st.s, params);
}

RecordSet Database::query(const QString &sql, const QVariantList &params) {
    Stmt st;
    prepare(st, sql, params);
    if (!st.s)
        return {};
    RecordSet rs;
    int cols = sqlite3_column_count(st.s);
    for (int c = 0; c < cols; ++c)
        rs.columns << QString::fromUtf8(sqlite3_column_name(st.s, c));
    // A text equal to the one above it in its column shares that string:
    // long lists repeat dates, states and names row after row.
    std::vector<QByteArray> lastBytes(static_cast<size_t>(cols));
    std::vector<QVariant> lastText(static_cast<size_t>(cols));
    for (;;) {
        int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail();
        std::vector<QVariant> row;
        row.reserve(size_t(cols));
        for (int c = 0; c < cols; ++c) {
            if (sqlite3_column_type(st.s, c) != SQLITE_TEXT) {
                row.push_back(columnValue(st.s, c));
                continue;
            }
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st.s, c));
            const int n = sqlite3_column_bytes(st.s, c);
            QByteArray &last = lastBytes[size_t(c)];
            if (!lastText[size_t(c)].isValid() || last.size() != n || memcmp(last.constData(), t, size_t(n)) != 0) {
                last = QByteArray(t, n);
                lastText[size_t(c)] = QVariant(QString::fromUtf8(t, n));
            }
            row.push_back(lastText[size_t(c)]);
        }
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

void Database::eachText(const QString &sql, const QVariantList &params, const std::function<void(const QString &)> &f) {
    Stmt st;
    prepare(st, sql, params);
    if (!st.s)
        return;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        const unsigned char *t = sqlite3_column_text(st.s, 0);
        f(QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_column_bytes(st.s, 0)));
    }
    if (rc != SQLITE_DONE)
        fail();
}

void Database::eachRow(const QString &sql, const QVariantList &params,
                       const std::function<void(const std::vector<QByteArray> &)> &f) {
    Stmt st;
    prepare(st, sql, params);
    if (!st.s)
        return;
    const int cols = sqlite3_column_count(st.s);
    std::vector<QByteArray> row(static_cast<size_t>(cols));
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st.s, c));
            row[size_t(c)] = t ? QByteArray::fromRawData(t, sqlite3_column_bytes(st.s, c)) : QByteArray();
        }
        f(row);
    }
    if (rc != SQLITE_DONE)
        fail();
}

namespace {
constexpr size_t kKeptStatements = 16;
}

sqlite3_stmt *Database::keptStatement(const QString &sql) {
    if (!m_db)
        throw DbError(QStringLiteral("对象关闭时，不允许操作。"));
    for (size_t i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i].first == sql) {
            // Most recently used last.
            std::rotate(m_kept.begin() + long(i), m_kept.begin() + long(i) + 1, m_kept.end());
            return m_kept.back().second;
        }
    }
    const QByteArray q = sql.toUtf8();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_db, q.constData(), q.size(), &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        fail();
    }
    if (!s) // only blanks or a comment
        return nullptr;
    if (m_kept.size() == kKeptStatements) {
        sqlite3_finalize(m_kept.front().second);
        m_kept.erase(m_kept.begin());
    }
    m_kept.emplace_back(sql, s);
    return s;
}

void Database::dropKept() {
    for (auto &k : m_kept)
        sqlite3_finalize(k.second);
    m_kept.clear();
}

int Database::exec(const QString &sql, const QVariantList &params) {
    sqlite3_stmt *s = keptStatement(sql);
    if (!s)
        return 0;
    // Reset whatever happens, after the error text is read: a kept
    // statement holds no lock and no values between uses.
    struct Reset {
        sqlite3_stmt *s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{s};
    bindAll(m_db, s, params);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail();
    return sqlite3_changes(m_db);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) {
    RecordSet rs = query(sql, params);
    if (rs.empty() || rs.columns.isEmpty())
        return QVariant(QMetaType(QMetaType::UnknownType));
    return rs.rows[0][0];
}

void Database::execScript(const QString &sql) {
    if (!m_db)
        throw DbError(QStringLiteral("对象关闭时，不允许操作。"));
    QByteArray q = sql.toUtf8();
    char *err = nullptr;
    if (sqlite3_exec(m_db, q.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw DbError(msg);
    }
}

qint64 Database::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void Database::begin() { exec(QStringLiteral("BEGIN IMMEDIATE")); }
void Database::beginRead() {
    exec(QStringLiteral("BEGIN"));
    try {
        // The shared lock is taken at the first read.
        exec(QStringLiteral("select count(*) from sqlite_master"));
    } catch (...) {
        rollback();
        throw;
    }
}
void Database::commit() { exec(QStringLiteral("COMMIT")); }
void Database::rollback() {
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}
bool Database::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

QStringList Database::tables() {
    QStringList out;
    RecordSet rs = query(QStringLiteral("select name from sqlite_master where type='table' order by name"));
    for (auto &r : rs.rows)
        out << r[0].toString();
    return out;
}

QStringList Database::columns(const QString &table) {
    QStringList out;
    RecordSet rs = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)));
    for (auto &r : rs.rows)
        out << r[1].toString();
    return out;
}

bool Database::hasTable(const QString &table) {
    return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                  {table})
               .toLongLong() > 0;
}

namespace {

constexpr int kCounterAt = 24;
constexpr int kCounterSize = 16;

// File systems that other machines may write behind this one's page cache:
// there a cached read of the header could lag, so every question goes to the
// database.
bool sharedOverNetwork(const char *path) {
    struct statfs fs;
    if (statfs(path, &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
        return true;
    default:
        return false;
    }
}

} // namespace

// Every commit in a rollback journal rewrites the file's first page with its
// change counter (bytes 24 to 39, which SQLite itself compares to know its
// page cache is stale; with a key the page is encrypted afresh at every
// write, so these bytes change with every commit all the same). They are read
// through the connection's own file, whose read is a pread on the
// connection's descriptor: no mapping, so a file cut short by another tool
// gives a short read rather than a fault, and no descriptor of our own, whose
// closing would drop every lock the process holds on the file.
bool Database::readCounter(unsigned char *counter) {
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    return file->pMethods->xRead(file, counter, kCounterSize, kCounterAt) == SQLITE_OK;
}

// While the change counter stands as it was at the last answer, no other
// connection has committed and that answer holds: no statement, no lock.
// A WAL journal commits without rewriting the first page, but a file cannot
// go over to WAL without its first page rewritten: the counter has moved
// before the first such commit, and every answer given after a move asks
// the journal mode too. Once in WAL mode, every call asks.
qint64 Database::dataVersion() {
    if (m_db && m_headState < 0) {
        const char *file = sqlite3_db_filename(m_db, "main");
        m_headState = file && *file && !sharedOverNetwork(file) ? 1 : 0;
    }
    unsigned char now[kCounterSize];
    bool trusted = m_db && m_headState == 1 && readCounter(now);
    if (trusted && m_versionKnown && memcmp(now, m_counter, sizeof now) == 0)
        return m_version;
    // The counter was read before the answer: a commit in between costs
    // only another question next time. The answer's read has opened the
    // WAL of a file gone over to it, so the journal mode reads "wal" then.
    m_version = scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (trusted && scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"),
                                                                                  Qt::CaseInsensitive) == 0) {
        m_headState = 0;
        trusted = false;
    }
    m_versionKnown = trusted;
    if (trusted)
        memcpy(m_counter, now, sizeof now);
    return m_version;
}

bool Database::isReadOnly() const { return m_db && sqlite3_db_readonly(m_db, "main") == 1; }

QString quoteIdent(const QString &name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString likeEscape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString &text) { return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%'); }

QString likeAnyColumn(const QStringList &columns, const QString &text, QVariantList &params) {
    const QString pattern = likeContains(text);
    QStringList terms;
    for (const QString &c : columns) {
        terms << c + QStringLiteral(" like ? escape '\\'");
        params << pattern;
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace platform
