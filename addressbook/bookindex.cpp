#include "addressbook/bookindex.h"

#include "core/mainmodule.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace addressbook {

namespace {

const QString kSearchColumns = QStringLiteral("编号,拼音码,编号,姓名,手机,电话,公司名称");
// The change log of both books, written by triggers.
const QString kLog = QStringLiteral("sys_地址簿变更");
// Above this many changed rows reading the table again is as cheap.
constexpr size_t kRefreshLimit = 500;
// Column lists kept at once (a book uses one or two, and the keys).
constexpr size_t kProjections = 4;

// LIKE folds ASCII letters only.
void appendFolded(QString &out, const QString &s) {
    const qsizetype at = out.size();
    out += s;
    QChar *q = out.data() + at;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (q[i].unicode() >= u'A' && q[i].unicode() <= u'Z')
            q[i] = QChar(q[i].unicode() + 32);
}

} // namespace

platform::RecordSet BookView::materialize() const {
    platform::RecordSet out;
    if (!rows)
        return out;
    out.columns = rows->columns;
    if (hits)
        for (int r : *hits)
            out.rows.push_back(rows->rows[size_t(r)]);
    return out;
}

// One column list over every row of the table, in table order.
struct BookIndex::Projection {
    QString key;
    std::vector<OutColumn> out;
    QString select; // "SELECT … FROM <table>"
    std::shared_ptr<platform::RecordSet> rs;
};

// A row read again: its searched fields (absent when it is gone).
struct BookIndex::Changed {
    qint64 id;
    bool present = false;
    QString segment;
    unsigned char nulls = 0;
    std::vector<std::vector<QVariant>> projected; // one row per projection
};

// The one update hook of the shared connection: it files the key of every
// changed book row with that book's copy.
struct HookState {
    BookIndex *books[2] = {nullptr, nullptr};
    sqlite3 *handle = nullptr;

    static void onUpdate(void *arg, int, const char *dbName, const char *table, sqlite3_int64 rowid) {
        auto *self = static_cast<HookState *>(arg);
        if (qstrcmp(dbName, "main") != 0)
            return;
        for (BookIndex *b : self->books)
            if (b && qstrcmp(table, b->m_tableUtf8.constData()) == 0)
                b->m_dirty.push_back(rowid);
    }

    // Makes sure the hook sits on the connection now open; a connection that
    // did not carry it yet had changes nobody saw, so every copy reloads.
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

int BookIndex::rowCount() {
    sync();
    return int(m_ids.size());
}

// Appends the searched fields of row `row` (columns 编号, then the six).
void BookIndex::appendRow(const platform::RecordSet &rs, int row) {
    const auto &v = rs.rows[size_t(row)];
    m_ids.push_back(v[0].toLongLong());
    unsigned char nulls = 0;
    for (int f = 0; f < 6; ++f) {
        const QVariant &x = v[size_t(f + 1)];
        if (x.isNull() || !x.isValid())
            nulls |= 1u << f;
        else
            appendFolded(m_hay, x.toString());
        m_hay += QChar(0);
    }
    m_nulls.push_back(nulls);
    m_start.push_back(int(m_hay.size()));
}

// Where the change log stands, read before the table: whatever is logged
// later is read again at the next look.
void BookIndex::readLogPosition(platform::Database &db) {
    m_logSeq = 0;
    m_logStamp = 0;
    try {
        const platform::RecordSet rs = db.query(QStringLiteral("select 序号, 印记 from %1 order by 序号 desc limit 1").arg(kLog));
        if (!rs.empty()) {
            m_logSeq = rs.rows[0][0].toLongLong();
            m_logStamp = rs.rows[0][1].toLongLong();
        }
    } catch (const platform::DbError &) {
        // A database without the log: another program's commit reads the
        // whole table again.
    }
}

// Files the keys of the book's rows logged since the copy's position with
// the rows to read again. False when the log cannot vouch for every change
// since then: its entry at the position is gone (pruned) or is another
// change (the file was replaced), or there is no log.
bool BookIndex::takeLogged(platform::Database &db) {
    if (m_logSeq <= 0)
        return false;
    platform::RecordSet rs;
    try {
        rs = db.query(QStringLiteral("select 序号, 印记, 表名, 编号 from %1 where 序号 >= ? order by 序号").arg(kLog), {m_logSeq});
    } catch (const platform::DbError &) {
        m_logSeq = 0;
        return false;
    }
    if (rs.empty() || rs.rows[0][0].toLongLong() != m_logSeq || rs.rows[0][1].toLongLong() != m_logStamp) {
        m_logSeq = 0;
        return false;
    }
    for (size_t r = 1; r < rs.rows.size(); ++r)
        if (rs.rows[r][2].toString() == m_table)
            m_dirty.push_back(rs.rows[r][3].toLongLong());
    // This program's own changes come both from the hook and from the log.
    std::sort(m_dirty.begin(), m_dirty.end());
    m_dirty.erase(std::unique(m_dirty.begin(), m_dirty.end()), m_dirty.end());
    m_logSeq = rs.rows.back()[0].toLongLong();
    m_logStamp = rs.rows.back()[1].toLongLong();
    return true;
}

void BookIndex::reload() {
    platform::Database &db = MainModule::db();
    readLogPosition(db);
    const platform::RecordSet rs = db.query(
        QStringLiteral("select %1 from %2 order by 编号").arg(kSearchColumns, m_table));
    m_ids.clear();
    m_hay.clear();
    m_nulls.clear();
    m_start.assign(1, 0);
    m_ids.reserve(size_t(rs.size()));
    m_nulls.reserve(size_t(rs.size()));
    m_start.reserve(size_t(rs.size()) + 1);
    for (int r = 0; r < rs.size(); ++r)
        appendRow(rs, r);
    m_hay.squeeze();
    m_projections.clear();
    m_dirty.clear();
    m_valid = true;
    ++m_reloads;
}

void BookIndex::apply(std::vector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    platform::Database &db = MainModule::db();
    std::vector<Changed> changes;
    changes.reserve(ids.size());
    for (qint64 id : ids) {
        Changed c;
        c.id = id;
        const platform::RecordSet rs =
            db.query(QStringLiteral("select %1 from %2 where 编号=?").arg(kSearchColumns, m_table), {id});
        c.present = !rs.empty();
        if (c.present) {
            const auto &v = rs.rows[0];
            for (int f = 0; f < 6; ++f) {
                const QVariant &x = v[size_t(f + 1)];
                if (x.isNull() || !x.isValid())
                    c.nulls |= 1u << f;
                else
                    appendFolded(c.segment, x.toString());
                c.segment += QChar(0);
            }
            for (const auto &p : m_projections) {
                platform::RecordSet one = db.query(p->select + QStringLiteral(" where 编号=?"), {id});
                if (one.empty() || one.columns != p->rs->columns)
                    throw platform::DbError(QStringLiteral("%1 的行在读取时变了").arg(m_table));
                c.projected.push_back(std::move(one.rows[0]));
            }
        }
        changes.push_back(std::move(c));
    }

    // Merge the changed rows into the table order, for the searched fields
    // and for every column list.
    std::vector<qint64> ids2;
    QString hay;
    std::vector<int> start{0};
    std::vector<unsigned char> nulls;
    std::vector<std::shared_ptr<platform::RecordSet>> projected;
    for (const auto &p : m_projections) {
        auto rs = std::make_shared<platform::RecordSet>();
        rs->columns = p->rs->columns;
        rs->rows.reserve(p->rs->rows.size() + changes.size());
        projected.push_back(std::move(rs));
    }
    hay.reserve(m_hay.size() + qsizetype(changes.size()) * 64);
    // A column list no grid shows any more gives its rows up; one still
    // shown is copied (the grid keeps the rows it was given).
    auto takeOld = [&](size_t i) {
        ids2.push_back(m_ids[i]);
        hay += QStringView(m_hay).mid(m_start[i], m_start[i + 1] - m_start[i]);
        start.push_back(int(hay.size()));
        nulls.push_back(m_nulls[i]);
        for (size_t p = 0; p < m_projections.size(); ++p) {
            auto &old = m_projections[p]->rs;
            if (old.use_count() == 1)
                projected[p]->rows.push_back(std::move(old->rows[i]));
            else
                projected[p]->rows.push_back(old->rows[i]);
        }
    };
    auto takeNew = [&](Changed &c) {
        if (!c.present)
            return;
        ids2.push_back(c.id);
        hay += c.segment;
        start.push_back(int(hay.size()));
        nulls.push_back(c.nulls);
        for (size_t p = 0; p < projected.size(); ++p)
            projected[p]->rows.push_back(std::move(c.projected[p]));
    };
    size_t i = 0, j = 0;
    while (i < m_ids.size() || j < changes.size()) {
        if (j == changes.size() || (i < m_ids.size() && m_ids[i] < changes[j].id)) {
            takeOld(i++);
        } else {
            if (i < m_ids.size() && m_ids[i] == changes[j].id)
                ++i; // replaced or deleted
            takeNew(changes[j++]);
        }
    }
    m_ids = std::move(ids2);
    m_hay = std::move(hay);
    m_start = std::move(start);
    m_nulls = std::move(nulls);
    for (size_t p = 0; p < m_projections.size(); ++p)
        m_projections[p]->rs = std::move(projected[p]);
}

void BookIndex::sync() {
    platform::Database &db = MainModule::db();
    sqlite3 *h = db.handle();
    hookState().attach(h);
    // Another program's commits pass no hook of this connection.
    const qint64 version = db.dataVersion();
    const bool othersCommitted = version != m_seenVersion;
    m_seenVersion = version;
    const long long changes = sqlite3_total_changes(h);
    if (m_valid && !othersCommitted && changes == m_seenChanges && m_dirty.empty())
        return;
    const bool inTransaction = sqlite3_get_autocommit(h) == 0;
    // The log names the rows another program changed (and this one's, which
    // the hook has filed already). Inside a transaction its newest entries
    // may still be rolled back: another program's commit then costs a reload.
    if (m_valid && !inTransaction && (othersCommitted || changes != m_seenChanges)) {
        // The log cannot vouch also after this program's own rollback of a
        // change the copy read whole inside the transaction.
        if (!takeLogged(db))
            m_valid = false;
    } else if (othersCommitted) {
        m_valid = false;
    }
    if (m_valid && !m_dirty.empty() && m_dirty.size() <= kRefreshLimit) {
        std::vector<qint64> ids = m_dirty;
        m_dirty.clear();
        try {
            apply(ids);
        } catch (const platform::DbError &) {
            m_valid = false;
        }
        // Rows read inside a transaction may still be rolled back, which the
        // hook does not report: read them again next time.
        if (inTransaction)
            m_dirty = ids;
    }
    if (m_valid && changes != m_seenChanges) {
        const qint64 count = db.scalar(QStringLiteral("select count(*) from %1").arg(m_table)).toLongLong();
        if (count != qint64(m_ids.size()))
            m_valid = false;
    }
    if (!m_valid || m_dirty.size() > kRefreshLimit)
        reload();
    m_seenChanges = inTransaction ? -1 : changes;
}

BookIndex::Projection &BookIndex::projection(const std::vector<OutColumn> &out) {
    QString key;
    QStringList select;
    for (const OutColumn &c : out) {
        key += c.name + QChar(1) + c.column + QChar(c.asText ? '1' : '0') + QChar(2);
        const QString col = platform::quoteIdent(c.column);
        select << (c.asText ? QStringLiteral("CAST(%1 AS TEXT)").arg(col) : col) + QStringLiteral(" AS ") + platform::quoteIdent(c.name);
    }
    for (size_t p = 0; p < m_projections.size(); ++p) {
        if (m_projections[p]->key == key) {
            std::rotate(m_projections.begin(), m_projections.begin() + qsizetype(p),
                        m_projections.begin() + qsizetype(p) + 1);
            return *m_projections.front();
        }
    }
    auto p = std::make_unique<Projection>();
    p->key = key;
    p->out = out;
    p->select = QStringLiteral("SELECT ") + select.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + m_table;
    p->rs = derive(out);
    if (!p->rs)
        p->rs = std::make_shared<platform::RecordSet>(
            MainModule::db().query(p->select + QStringLiteral(" order by 编号")));
    if (p->rs->size() != int(m_ids.size()))
        throw platform::DbError(QStringLiteral("%1 在读取时变了").arg(m_table));
    m_projections.insert(m_projections.begin(), std::move(p));
    if (m_projections.size() > kProjections)
        m_projections.pop_back();
    return *m_projections.front();
}

std::shared_ptr<platform::RecordSet> BookIndex::derive(const std::vector<OutColumn> &out) const {
    // From a column list already read that holds every column asked for
    // unconverted: the same values, without reading the table again.
    for (const auto &p : m_projections) {
        std::vector<int> from;
        for (const OutColumn &c : out) {
            int found = -1;
            for (size_t k = 0; k < p->out.size() && found < 0; ++k)
                if (!p->out[k].asText && p->out[k].column.compare(c.column, Qt::CaseInsensitive) == 0)
                    found = int(k);
            if (found < 0)
                break;
            from.push_back(found);
        }
        if (from.size() != out.size())
            continue;
        auto rs = std::make_shared<platform::RecordSet>();
        for (const OutColumn &c : out)
            rs->columns << c.name;
        rs->rows.reserve(p->rs->rows.size());
        for (const auto &row : p->rs->rows) {
            std::vector<QVariant> r;
            r.reserve(out.size());
            for (size_t c = 0; c < out.size(); ++c) {
                const QVariant &v = row[size_t(from[c])];
                r.push_back(out[c].asText && !v.isNull() ? QVariant(v.toString()) : v);
            }
            rs->rows.push_back(std::move(r));
        }
        return rs;
    }
    return nullptr;
}

void BookIndex::prepare(const std::vector<OutColumn> &out) {
    sync();
    Projection &keep = projection(out);
    Q_UNUSED(keep);
}

BookView BookIndex::search(const QString &text, unsigned fields, const std::vector<OutColumn> &out) {
    sync();
    static const std::vector<OutColumn> keyColumns{
        {QStringLiteral("编号"), QStringLiteral("编号")},
        {QStringLiteral("姓名"), QStringLiteral("姓名")},
        {QStringLiteral("手机"), QStringLiteral("手机")}};
    const std::shared_ptr<const platform::RecordSet> keys = projection(keyColumns).rs;
    Projection &p = projection(out);
    auto hits = std::make_shared<std::vector<int>>();
    const int n = int(m_ids.size());
    if (text.isEmpty()) {
        // '%%' matches every field that is not Null.
        for (int r = 0; r < n; ++r)
            if ((~m_nulls[size_t(r)]) & fields & 0x3Fu)
                hits->push_back(r);
    } else {
        QString needle;
        appendFolded(needle, text);
        const QStringView hay(m_hay);
        qsizetype from = 0;
        int row = 0;
        for (;;) {
            const qsizetype at = hay.indexOf(needle, from);
            if (at < 0)
                break;
            while (m_start[size_t(row) + 1] <= at)
                ++row;
            // Which field of the row holds the match: count the NULs before it.
            int field = 0;
            for (qsizetype k = m_start[size_t(row)]; k < at; ++k)
                if (hay[k].unicode() == 0)
                    ++field;
            if (fields & (1u << field)) {
                hits->push_back(row);
                from = m_start[size_t(row) + 1];
                ++row;
                if (row >= n)
                    break;
            } else {
                from = at + 1;
            }
        }
    }
    return {p.rs, std::move(hits), keys};
}

} // namespace addressbook
