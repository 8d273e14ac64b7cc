#include "core/historysearch.h"

#include "core/mod_log.h"
#include "platform/db.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

using platform::DbError;
using platform::quoteIdent;

namespace core::historysearch {

namespace {

const QString kHistory = QStringLiteral("KD_业务_快递_开单_OK");
const QString kProgress = QStringLiteral("KD_历史检索_进度");
const QString kQueue = QStringLiteral("KD_历史检索_待办");
// The numbers table of the earlier triggers, which made the pieces in SQL.
const QString kOldNumbers = QStringLiteral("sys_numbers");
const QStringList kTriggers = {QStringLiteral("KD_历史检索_新增"), QStringLiteral("KD_历史检索_修改"),
                               QStringLiteral("KD_历史检索_删除")};
// The bound of an index that holds no row yet: every key is at or above it.
constexpr qint64 kNoneIndexed = std::numeric_limits<qint64>::min();
// More rows than this not yet indexed: a search reads the period instead.
constexpr qint64 kMostUnindexed = 20000;
// The index is kept by segments of 1024 blocks (65536 rows) first: the
// entries of new rows go to the end of the file, each page written once,
// and a piece is still read in one short range per segment.
constexpr int kSegmentShift = 10;

// Splits a text into its characters as SQLite counts them: up to the first
// NUL, a byte of 0xC0 or above with the continuation bytes after it, any
// other byte alone. Each is (offset, length).
void splitCharacters(const char *text, qsizetype size, std::vector<std::pair<int, int>> &out) {
    out.clear();
    const char *p = text;
    const char *end = p + qstrnlen(p, size_t(size));
    while (p < end) {
        const char *start = p;
        if (static_cast<unsigned char>(*p++) >= 0xC0)
            while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
                ++p;
        out.emplace_back(int(start - text), int(p - start));
    }
}

void lowerAscii(std::string &s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}

// Hands f each piece of a text (duplicates included): the pairs and the
// pairs round a middle character starting at the first `limit` characters,
// then the empty piece when the text has more characters than that. Scratch
// buffers are the caller's, so a long scan allocates nothing per text.
struct PieceMaker {
    std::vector<std::pair<int, int>> chars;
    std::string piece;

    template <class F>
    void each(const char *text, qsizetype size, size_t limit, F &&f) {
        if (!text || size <= 0)
            return;
        splitCharacters(text, size, chars);
        const size_t n = chars.size();
        auto add = [&](size_t i) { piece.append(text + chars[i].first, size_t(chars[i].second)); };
        for (size_t i = 0; i < limit && i + 1 < n; ++i) {
            piece.clear();
            add(i);
            add(i + 1);
            lowerAscii(piece);
            f(std::string_view(piece));
            if (i + 2 < n) {
                piece.clear();
                add(i);
                piece.push_back('\x01');
                add(i + 2);
                lowerAscii(piece);
                f(std::string_view(piece));
            }
        }
        if (n > limit)
            f(std::string_view());
    }
};

struct PieceHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The bits to set and to clear in the index, by piece and block.
class Changes {
public:
    struct Change {
        qint64 block;
        quint64 set = 0;
        quint64 clear = 0;
    };
    void add(std::string_view piece, qint64 key, bool set) {
        auto it = m_byPiece.find(piece);
        if (it == m_byPiece.end())
            it = m_byPiece.emplace(std::string(piece), std::vector<Change>()).first;
        std::vector<Change> &v = it->second;
        const qint64 block = key >> 6;
        if (v.empty() || v.back().block != block)
            v.push_back({block});
        (set ? v.back().set : v.back().clear) |= quint64(1) << (key & 63);
    }
    void addText(const QByteArray &text, qint64 key, bool set) {
        m_maker.each(text.constData(), text.size(), size_t(kMaxIndexedLength),
                     [&](std::string_view p) { add(p, key, set); });
    }
    struct Entry {
        const std::string *piece;
        Change change;
    };
    // Every change once per piece and block, in the index's order: segment,
    // piece (its bytes), block.
    std::vector<Entry> sorted() {
        std::vector<Entry> out;
        for (auto &[piece, v] : m_byPiece) {
            // Queued keys come in any order; new rows in key order.
            if (!std::is_sorted(v.begin(), v.end(), byBlock))
                std::stable_sort(v.begin(), v.end(), byBlock);
            for (const Change &c : v) {
                if (!out.empty() && out.back().piece == &piece && out.back().change.block == c.block) {
                    out.back().change.set |= c.set;
                    out.back().change.clear |= c.clear;
                } else {
                    out.push_back({&piece, c});
                }
            }
        }
        std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
            const qint64 sa = a.change.block >> kSegmentShift, sb = b.change.block >> kSegmentShift;
            if (sa != sb)
                return sa < sb;
            if (a.piece != b.piece)
                return *a.piece < *b.piece;
            return a.change.block < b.change.block;
        });
        return out;
    }

private:
    static bool byBlock(const Change &a, const Change &b) { return a.block < b.block; }
    std::unordered_map<std::string, std::vector<Change>, PieceHash, std::equal_to<>> m_byPiece;
    PieceMaker m_maker;
};

// One statement prepared on the connection for a long run of writes. Not
// the connection's kept statements: those bind through QVariant lists, and a
// QByteArray as a blob, while the start-up build binds millions of pieces,
// as text, straight from its scratch buffer.
class Prepared {
public:
    Prepared(platform::Database &db, const char *sql) : m_h(db.handle()) {
        if (sqlite3_prepare_v2(m_h, sql, -1, &m_s, nullptr) != SQLITE_OK)
            fail();
    }
    ~Prepared() { sqlite3_finalize(m_s); }
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    void bind(const std::string &piece, qint64 block) {
        sqlite3_reset(m_s);
        sqlite3_bind_int64(m_s, 1, block >> kSegmentShift);
        // The piece's bytes as text, as the index has always stored them.
        sqlite3_bind_text(m_s, 2, piece.data(), int(piece.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_s, 3, block);
    }
    void bindBits(quint64 bits) { sqlite3_bind_int64(m_s, 4, qint64(bits)); }
    // The first column of the row, if there is one.
    std::optional<qint64> step() {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(m_s, 0);
        if (rc != SQLITE_DONE)
            fail();
        return std::nullopt;
    }

private:
    [[noreturn]] void fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_h))); }
    sqlite3 *m_h;
    sqlite3_stmt *m_s = nullptr;
};

QString columnList(const QString &prefix = QString()) {
    QStringList q;
    for (const QString &c : columns())
        q << prefix + quoteIdent(c);
    return q.join(QLatin1Char(','));
}

qint64 boundOf(platform::Database &db) {
    const QVariant v = db.scalar(QStringLiteral("select 下一序号 from %1 where 序号 = 1").arg(kProgress));
    return v.isValid() && !v.isNull() ? v.toLongLong() : kNoneIndexed;
}

void setBound(platform::Database &db, qint64 next) {
    db.exec(QStringLiteral("insert or replace into %1 (序号, 下一序号) values (1, ?)").arg(kProgress), {next});
}

void createTables(platform::Database &db) {
    db.exec(QStringLiteral("create table if not exists %1 (段 INTEGER NOT NULL, 片段 TEXT NOT NULL, 块 INTEGER NOT NULL, "
                           "位 INTEGER NOT NULL, PRIMARY KEY (段, 片段, 块)) WITHOUT ROWID")
                .arg(kIndexTable));
    db.exec(QStringLiteral("create table if not exists %1 (序号 INTEGER PRIMARY KEY CHECK (序号 = 1), "
                           "下一序号 INTEGER NOT NULL)")
                .arg(kProgress));
    QStringList texts;
    for (const QString &c : columns())
        texts << quoteIdent(c) + QStringLiteral(" TEXT");
    // 旧 1: the texts the row had, to be taken out; 0: the row's key, to be
    // taken in as the row stands. No constraint the triggers' inserts could
    // break: a write to the history then keeps no statement journal for them.
    db.exec(QStringLiteral("create table if not exists %1 (编号 INTEGER PRIMARY KEY, 序号 INTEGER, "
                           "旧 INTEGER DEFAULT 0, %2)")
                .arg(kQueue, texts.join(QLatin1Char(','))));
}

void createTriggers(platform::Database &db) {
    const QString below = QStringLiteral("%1.序号 < (select 下一序号 from %2 where 序号 = 1)");
    const QString takeOut = QStringLiteral("insert or ignore into %1 (序号, 旧, %2) select old.序号, 1, %3 where %4;")
                                .arg(kQueue, columnList(), columnList(QStringLiteral("old.")),
                                     below.arg(QStringLiteral("old"), kProgress));
    const QString takeIn = QStringLiteral("insert or ignore into %1 (序号) select new.序号 where %2;")
                               .arg(kQueue, below.arg(QStringLiteral("new"), kProgress));
    db.exec(QStringLiteral("create trigger if not exists %1 after insert on %2 begin %3 end")
                .arg(kTriggers[0], kHistory, takeIn));
    db.exec(QStringLiteral("create trigger if not exists %1 after update of 序号,%2 on %3 begin %4 %5 end")
                .arg(kTriggers[1], columnList(), kHistory, takeOut, takeIn));
    db.exec(QStringLiteral("create trigger if not exists %1 after delete on %2 begin %3 end")
                .arg(kTriggers[2], kHistory, takeOut));
}

// Writes the changes into the index. A block wholly at or above `bound`
// has no entry yet: its bits are written without reading.
void write(platform::Database &db, Changes &changes, qint64 bound) {
    // Plain one-row statements: an INSERT OR REPLACE would keep a statement
    // journal, an encrypted copy of each page it changes.
    Prepared get(db, "select 位 from KD_历史检索 where 段 = ? and 片段 = ? and 块 = ?");
    Prepared add(db, "insert into KD_历史检索 (段, 片段, 块, 位) values (?, ?, ?, ?)");
    Prepared change(db, "update KD_历史检索 set 位 = ?4 where 段 = ?1 and 片段 = ?2 and 块 = ?3");
    Prepared drop(db, "delete from KD_历史检索 where 段 = ? and 片段 = ? and 块 = ?");
    for (const Changes::Entry &e : changes.sorted()) {
        const Changes::Change &c = e.change;
        std::optional<qint64> stored;
        if (c.block * 64 < bound) {
            get.bind(*e.piece, c.block);
            stored = get.step();
        }
        const quint64 old = quint64(stored.value_or(0));
        const quint64 bits = (old & ~c.clear) | c.set;
        if (bits == old)
            continue;
        Prepared &s = !bits ? drop : stored ? change : add;
        s.bind(*e.piece, c.block);
        if (bits)
            s.bindBits(bits);
        s.step();
    }
}

qint64 waiting(platform::Database &db, qint64 bound) {
    return db.scalar(QStringLiteral("select (select count(distinct 序号) from %1) + "
                                    "(select count(*) from %2 where 序号 >= ?)")
                         .arg(kQueue, kHistory),
                     {bound})
        .toLongLong();
}

// One step of catchUp() inside the caller's transaction; the rows taken.
qint64 step(platform::Database &db, qint64 most) {
    const qint64 bound = boundOf(db);
    Changes changes;
    qint64 taken = 0;

    // Queued changes: the texts a row had are taken out, then the row as it
    // stands now is taken in, whatever happened to it in between.
    std::vector<qint64> keys;
    QVariant lastEntry;
    db.eachRow(QStringLiteral("select 编号, 序号, 旧, %1 from %2 order by 编号 limit ?").arg(columnList(), kQueue), {most},
               [&](const std::vector<QByteArray> &row) {
                   lastEntry = row[0].toLongLong();
                   const qint64 key = row[1].toLongLong();
                   keys.push_back(key);
                   if (row[2] == "1")
                       for (size_t c = 3; c < row.size(); ++c)
                           changes.addText(row[c], key, false);
                   ++taken;
               });
    if (taken) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        const QString one = QStringLiteral("select %1 from %2 where 序号 = ?").arg(columnList(), kHistory);
        for (const qint64 key : keys)
            db.eachRow(one, {key}, [&](const std::vector<QByteArray> &row) {
                for (const QByteArray &text : row)
                    changes.addText(text, key, true);
            });
        db.exec(QStringLiteral("delete from %1 where 编号 <= ?").arg(kQueue), {lastEntry});
    }

    // New rows, in key order from the bound.
    qint64 next = bound;
    if (taken < most) {
        db.eachRow(QStringLiteral("select 序号, %1 from %2 where 序号 >= ? order by 序号 limit ?").arg(columnList(), kHistory),
                   {bound, most - taken}, [&](const std::vector<QByteArray> &row) {
                       const qint64 key = row[0].toLongLong();
                       for (size_t c = 1; c < row.size(); ++c)
                           changes.addText(row[c], key, true);
                       next = key + 1;
                       ++taken;
                   });
    }
    write(db, changes, bound);
    if (next != bound)
        setBound(db, next);
    return taken;
}

} // namespace

const QStringList &columns() {
    static const QStringList c = {
        QStringLiteral("收件人公司名称"), QStringLiteral("收件人姓名"), QStringLiteral("收件人手机"),
        QStringLiteral("收件人电话"),     QStringLiteral("收件人邮编"), QStringLiteral("收件人地址"),
        QStringLiteral("收件人省份"),     QStringLiteral("收件人城市"), QStringLiteral("收件人区县"),
        QStringLiteral("收件人备注"),     QStringLiteral("快递单号"),   QStringLiteral("模板名称")};
    return c;
}

QString insertStatement(const QStringList &quotedColumns) {
    return QStringLiteral("insert or fail into %1 (%2) values (%3)")
        .arg(kHistory, quotedColumns.join(QLatin1Char(',')),
             QStringList(quotedColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

std::vector<QByteArray> pieces(const QByteArray &utf8) {
    std::set<QByteArray> out;
    PieceMaker().each(utf8.constData(), utf8.size(), size_t(kMaxIndexedLength),
                      [&](std::string_view p) { out.insert(QByteArray(p.data(), qsizetype(p.size()))); });
    return {out.begin(), out.end()};
}

std::vector<QByteArray> keywordPieces(const QString &keyword) {
    const QByteArray utf8 = keyword.toUtf8();
    std::set<QByteArray> out;
    PieceMaker().each(utf8.constData(), utf8.size(), std::numeric_limits<size_t>::max(),
                      [&](std::string_view p) { out.insert(QByteArray(p.data(), qsizetype(p.size()))); });
    return {out.begin(), out.end()};
}

bool isSetUp(platform::Database &db) {
    int triggers = 0;
    for (const QString &t : kTriggers)
        triggers += db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name = ?"), {t})
                        .toInt();
    // The index of the earlier triggers had no segments: it is built again.
    return db.hasTable(kIndexTable) && db.columns(kIndexTable).contains(QStringLiteral("段")) && db.hasTable(kProgress) &&
           db.hasTable(kQueue) && triggers == int(kTriggers.size());
}

void ensure(platform::Database &db) {
    if (isSetUp(db))
        return;
    const bool hasIndex = db.hasTable(kIndexTable);
    const bool segmented = hasIndex && db.columns(kIndexTable).contains(QStringLiteral("段"));
    for (const QString &t : kTriggers)
        db.exec(QStringLiteral("drop trigger if exists %1").arg(t));
    db.exec(QStringLiteral("drop table if exists %1").arg(kOldNumbers));
    if (hasIndex && !segmented)
        db.exec(QStringLiteral("drop table %1").arg(kIndexTable));
    createTables(db);
    db.exec(QStringLiteral("delete from %1").arg(kIndexTable));
    db.exec(QStringLiteral("delete from %1").arg(kQueue));
    setBound(db, kNoneIndexed);
    createTriggers(db);
}

qint64 behind(platform::Database &db) { return waiting(db, boundOf(db)); }

qint64 stepsToCatchUp(platform::Database &db, int rows) {
    const qint64 entries = db.scalar(QStringLiteral("select (select count(*) from %1) + "
                                                    "(select count(*) from %2 where 序号 >= ?)")
                                         .arg(kQueue, kHistory),
                                     {boundOf(db)})
                               .toLongLong();
    const qint64 step = qMax(1, rows);
    return (entries + step - 1) / step;
}

Progress progress(platform::Database &db) {
    const qint64 left = behind(db);
    const qint64 all = db.scalar(QStringLiteral("select count(*) from %1").arg(kHistory)).toLongLong();
    // Queued changes of deleted rows wait too: they count among all.
    const qint64 total = qMax(left, all);
    return {total - left, total};
}

qint64 catchUp(platform::Database &db, int rows) {
    // A long step keeps the pages it changes in memory until its commit, so
    // each is encrypted and written once.
    struct Cache {
        platform::Database &db;
        QVariant before;
        Cache(platform::Database &d, bool big) : db(d) {
            if (!big)
                return;
            before = db.scalar(QStringLiteral("PRAGMA cache_size"));
            db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
        }
        ~Cache() {
            if (before.isValid())
                try {
                    db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(before.toLongLong()));
                } catch (...) {
                }
        }
    } cache(db, rows > 4 * kKeepUpAt);
    platform::Transaction tx(db);
    step(db, qMax(1, rows));
    const qint64 left = behind(db);
    tx.commit();
    return left;
}

void keepUp(platform::Database &db) {
    try {
        // Counted no further than needed, in one statement: this runs at
        // every print end.
        const qint64 waitingRows =
            db.scalar(QStringLiteral("select (select count(*) from (select 1 from %1 where 序号 >= "
                                     "(select 下一序号 from %2 where 序号 = 1) limit %4)) + "
                                     "(select count(*) from (select 1 from %3 limit %4))")
                          .arg(kHistory, kProgress, kQueue)
                          .arg(kKeepUpAt))
                .toLongLong();
        if (waitingRows >= kKeepUpAt)
            catchUp(db, 4 * kKeepUpAt);
    } catch (const DbError &e) {
        Mod_log::write_Log(QStringLiteral("historysearch"), QStringLiteral("keepUp"), e.description());
    }
}

void clear(platform::Database &db) {
    if (db.hasTable(kIndexTable))
        db.exec(QStringLiteral("delete from %1").arg(kIndexTable));
    if (!db.hasTable(kProgress))
        return;
    db.exec(QStringLiteral("delete from %1").arg(kQueue));
    setBound(db, kNoneIndexed);
}

void rebuild(platform::Database &db) {
    platform::Transaction tx(db);
    clear(db);
    step(db, std::numeric_limits<qint64>::max());
    tx.commit();
}

std::optional<std::vector<qint64>> candidateKeys(platform::Database &db, const QString &keyword) {
    const std::vector<QByteArray> wanted = keywordPieces(keyword);
    if (wanted.empty())
        return std::nullopt;
    // The index, its bound and the rows above it read as of one moment: a
    // step of another program in between would hide the rows it moved.
    struct ReadTogether {
        platform::Database &db;
        bool own;
        explicit ReadTogether(platform::Database &d) : db(d), own(!d.inTransaction()) {
            if (own)
                db.beginRead();
        }
        ~ReadTogether() {
            if (own)
                try {
                    db.rollback();
                } catch (...) {
                }
        }
    } together(db);

    const qint64 bound = boundOf(db);
    const qint64 unindexed = waiting(db, bound);
    if (unindexed > kMostUnindexed)
        return std::nullopt;

    // Each piece's blocks are one run of the index's key: read them in block
    // order and keep the blocks every piece so far has, their bits ANDed.
    using Blocks = std::vector<std::pair<qint64, quint64>>;
    auto blocksOf = [&](const QByteArray &piece) {
        Blocks out;
        // One short range in each segment, the segments found by skipping.
        db.eachRow(QStringLiteral("with recursive s(x) as (select min(段) from %1 union all "
                                  "select (select min(段) from %1 where 段 > s.x) from s where s.x is not null) "
                                  "select i.块, i.位 from s, %1 i where s.x is not null and i.段 = s.x and "
                                  "i.片段 = cast(? as text)")
                       .arg(kIndexTable),
                   {piece}, [&](const std::vector<QByteArray> &r) {
                       out.emplace_back(r[0].toLongLong(), quint64(r[1].toLongLong()));
                   });
        // In block order as read; sorted here rather than through a temporary
        // table when a plan should read otherwise.
        if (!std::is_sorted(out.begin(), out.end()))
            std::sort(out.begin(), out.end());
        return out;
    };
    Blocks common;
    bool first = true;
    for (const QByteArray &p : wanted) {
        const Blocks next = blocksOf(p);
        if (first) {
            common = next;
            first = false;
        } else {
            Blocks kept;
            auto a = common.begin();
            auto b = next.begin();
            while (a != common.end() && b != next.end()) {
                if (a->first < b->first) {
                    ++a;
                } else if (b->first < a->first) {
                    ++b;
                } else {
                    if (const quint64 bits = a->second & b->second)
                        kept.emplace_back(a->first, bits);
                    ++a;
                    ++b;
                }
            }
            common.swap(kept);
        }
        if (common.empty())
            break;
    }
    // Rows with a text too long to index are always candidates.
    const Blocks unindexable = blocksOf(QByteArray(""));
    std::map<qint64, quint64> all(common.begin(), common.end());
    for (const auto &[block, bits] : unindexable)
        all[block] |= bits;
    std::vector<qint64> keys;
    for (const auto &[block, bits] : all)
        for (int i = 0; i < 64; ++i)
            if (bits & (quint64(1) << i))
                keys.push_back(block * 64 + i);
    // So are the rows not yet taken in.
    if (unindexed > 0) {
        db.eachRow(QStringLiteral("select 序号 from %1 where 序号 >= ? union select 序号 from %2 where 旧 = 0")
                       .arg(kHistory, kQueue),
                   {bound}, [&](const std::vector<QByteArray> &r) { keys.push_back(r[0].toLongLong()); });
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    }
    return keys;
}

QString keyList(const std::vector<qint64> &keys) {
    if (keys.empty())
        return QStringLiteral("0 = 1");
    QString s = QStringLiteral("序号 in (");
    s.reserve(int(keys.size()) * 8 + 16);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(keys[i]);
    }
    s += QLatin1Char(')');
    return s;
}

QString candidates(platform::Database &db, const QString &keyword, QVariantList &params) {
    Q_UNUSED(params);
    const std::optional<std::vector<qint64>> keys = candidateKeys(db, keyword);
    return keys ? keyList(*keys) : QString();
}

} // namespace core::historysearch
