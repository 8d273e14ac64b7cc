#include "addressbook/bookindex.h"

#include "core/mainmodule.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace addressbook {

struct BookIndex::Entry {
    qint64 id = 0;
    std::vector<QVariant> values; // every column, in table order
    QString fold[6];              // the searched fields, ASCII letters in lower case
    unsigned nulls = 0;           // searched fields that are Null
};

namespace {

const char *const kSearchColumns[6] = {"拼音码", "编号", "姓名", "手机", "电话", "公司名称"};
// Above this many changed rows, reading the table again is cheaper than
// reading each row.
constexpr size_t kRefreshLimit = 2000;

// LIKE folds ASCII letters only.
QString foldAscii(const QString &s) {
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && !(p[i].unicode() >= u'A' && p[i].unicode() <= u'Z'))
        ++i;
    if (i == n)
        return s; // shares the text
    QString out = s;
    QChar *q = out.data();
    for (; i < n; ++i)
        if (q[i].unicode() >= u'A' && q[i].unicode() <= u'Z')
            q[i] = QChar(q[i].unicode() + 32);
    return out;
}

} // namespace

// The one update hook of the shared connection: it files the key of every
// changed book row with that book's copy.
struct HookState {
    BookIndex *books[2] = {nullptr, nullptr};
    sqlite3 *handle = nullptr;
    int generation = 0;

    static void onUpdate(void *arg, int, const char *dbName, const char *table, sqlite3_int64 rowid) {
        auto *self = static_cast<HookState *>(arg);
        if (qstrcmp(dbName, "main") != 0)
            return;
        for (BookIndex *b : self->books)
            if (b && qstrcmp(table, b->m_tableUtf8.constData()) == 0)
                b->m_dirty.push_back(rowid);
    }

    // Makes sure the hook sits on the connection now open; a connection
    // that did not carry it yet has changes nobody saw, so every copy reloads.
    void attach(sqlite3 *h) {
        void *prev = sqlite3_update_hook(h, &HookState::onUpdate, this);
        if (prev != this || h != handle) {
            handle = h;
            for (BookIndex *b : books)
                if (b) {
                    b->m_valid = false;
                    b->m_dirty.clear();
                }
        }
    }
};

static HookState &hookState() {
    static HookState s;
    return s;
}

BookIndex &BookIndex::of(const QString &table) {
    static BookIndex shou(QStringLiteral("DT_收件人"));
    static BookIndex fa(QStringLiteral("DT_发件人"));
    return table == fa.m_table ? fa : shou;
}

BookIndex::BookIndex(QString table) : m_table(std::move(table)), m_tableUtf8(m_table.toUtf8()) {
    HookState &hs = hookState();
    hs.books[hs.books[0] ? 1 : 0] = this;
}

void BookIndex::invalidate() { m_valid = false; }

QStringList BookIndex::columns() {
    sync();
    return m_columns;
}

int BookIndex::rowCount() {
    sync();
    return int(m_rows.size());
}

void BookIndex::fill(Entry &e, const platform::RecordSet &rs, int row) const {
    e.values = rs.rows[size_t(row)];
    e.id = e.values[size_t(m_idColumn)].toLongLong();
    e.nulls = 0;
    for (int f = 0; f < 6; ++f) {
        const QVariant &v = e.values[size_t(m_searchColumn[f])];
        if (v.isNull() || !v.isValid()) {
            e.nulls |= 1u << f;
            e.fold[f] = QString();
        } else {
            e.fold[f] = foldAscii(v.toString());
        }
    }
}

void BookIndex::reload() {
    platform::RecordSet rs = MainModule::db().query(QStringLiteral("select * from %1 order by 编号").arg(m_table));
    m_columns = rs.columns;
    m_idColumn = rs.columnIndex(QStringLiteral("编号"));
    for (int f = 0; f < 6; ++f)
        m_searchColumn[f] = rs.columnIndex(QString::fromUtf8(kSearchColumns[f]));
    if (m_idColumn < 0 || std::find(std::begin(m_searchColumn), std::end(m_searchColumn), -1) != std::end(m_searchColumn))
        throw platform::DbError(QStringLiteral("%1 缺少查找用的列").arg(m_table));
    std::vector<Entry> rows(size_t(rs.size()));
    for (int r = 0; r < rs.size(); ++r)
        fill(rows[size_t(r)], rs, r);
    m_rows = std::move(rows);
    m_dirty.clear();
    m_valid = true;
    ++m_reloads;
}

void BookIndex::refresh(qint64 id) {
    platform::RecordSet rs =
        MainModule::db().query(QStringLiteral("select * from %1 where 编号=?").arg(m_table), {id});
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                               [](const Entry &e, qint64 key) { return e.id < key; });
    const bool present = it != m_rows.end() && it->id == id;
    if (rs.empty()) {
        if (present)
            m_rows.erase(it);
        return;
    }
    if (rs.columns != m_columns) { // the table was rebuilt meanwhile
        m_valid = false;
        return;
    }
    Entry e;
    fill(e, rs, 0);
    if (present)
        *it = std::move(e);
    else
        m_rows.insert(it, std::move(e));
}

void BookIndex::sync() {
    platform::Database &db = MainModule::db();
    sqlite3 *h = db.handle();
    hookState().attach(h);
    const long long changes = sqlite3_total_changes(h);
    if (m_valid && changes == m_seenChanges && m_dirty.empty())
        return;
    const bool inTransaction = sqlite3_get_autocommit(h) == 0;
    if (m_valid && m_dirty.size() <= kRefreshLimit) {
        std::vector<qint64> ids;
        ids.swap(m_dirty);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (qint64 id : ids) {
            refresh(id);
            if (!m_valid)
                break;
        }
        // Rows read inside a transaction may still be rolled back, which
        // the hook does not report: read them again next time.
        if (inTransaction)
            m_dirty = ids;
        if (m_valid) {
            const qint64 count = db.scalar(QStringLiteral("select count(*) from %1").arg(m_table)).toLongLong();
            if (count != qint64(m_rows.size()))
                m_valid = false;
        }
    }
    if (!m_valid || m_dirty.size() > kRefreshLimit)
        reload();
    m_seenChanges = inTransaction ? -1 : changes;
}

std::shared_ptr<const platform::RecordSet> BookIndex::search(const QString &text, unsigned fields,
                                                             const std::vector<OutColumn> &out) {
    sync();
    std::vector<int> source;
    source.reserve(out.size());
    auto rs = std::make_shared<platform::RecordSet>();
    for (const OutColumn &c : out) {
        int i = 0;
        while (i < m_columns.size() && m_columns[i].compare(c.column, Qt::CaseInsensitive) != 0)
            ++i;
        if (i == m_columns.size())
            throw platform::DbError(QStringLiteral("没有列 %1").arg(c.column));
        source.push_back(i);
        rs->columns << c.name;
    }
    bool identity = int(out.size()) == m_columns.size();
    for (size_t c = 0; identity && c < out.size(); ++c)
        identity = source[c] == int(c) && !out[c].asText;

    const QString needle = foldAscii(text);
    int tests[6], nTests = 0;
    for (int f = 0; f < 6; ++f)
        if (fields & (1u << f))
            tests[nTests++] = f;
    for (const Entry &e : m_rows) {
        bool hit = false;
        for (int t = 0; t < nTests && !hit; ++t) {
            const int f = tests[t];
            hit = !(e.nulls & (1u << f)) && e.fold[f].contains(needle);
        }
        if (!hit)
            continue;
        if (identity) {
            rs->rows.push_back(e.values);
            continue;
        }
        std::vector<QVariant> row;
        row.reserve(out.size());
        for (size_t c = 0; c < out.size(); ++c) {
            const QVariant &v = e.values[size_t(source[c])];
            row.push_back(out[c].asText && !v.isNull() ? QVariant(v.toString()) : v);
        }
        rs->rows.push_back(std::move(row));
    }
    return rs;
}

} // namespace addressbook
