#include "core/historysearch.h"

#include "platform/db.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

using platform::quoteIdent;

namespace core::historysearch {

namespace {

const QString kHistory = QStringLiteral("KD_业务_快递_开单_OK");
const QString kNumbers = QStringLiteral("sys_numbers");
const QStringList kTriggers = {QStringLiteral("KD_历史检索_新增"), QStringLiteral("KD_历史检索_修改"),
                               QStringLiteral("KD_历史检索_删除")};
// Rows of one insert while building (three values each, under SQLite's 999).
constexpr int kRowsPerInsert = 300;

// The characters of a text as SQLite counts them: up to the first NUL, a
// byte of 0xC0 or above with the continuation bytes after it, any other
// byte alone.
std::vector<QByteArrayView> characters(const QByteArray &utf8) {
    std::vector<QByteArrayView> out;
    const char *p = utf8.constData();
    const char *end = p + qstrnlen(p, size_t(utf8.size()));
    while (p < end) {
        const char *start = p;
        if (static_cast<unsigned char>(*p++) >= 0xC0)
            while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
                ++p;
        out.emplace_back(start, p - start);
    }
    return out;
}

QByteArray lowered(QByteArrayView a, QByteArrayView b, QByteArrayView c = {}) {
    QByteArray s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a);
    s.append(b);
    s.append(c);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The pieces of row `row` ("new" or "old") as one SELECT, the same as
// pieces(). Each bound is on n alone, so only the numbers needed are read.
QString piecesOf(const QString &row) {
    QStringList arms, lengths;
    for (const QString &c : columns()) {
        const QString v = row + QLatin1Char('.') + quoteIdent(c);
        arms << QStringLiteral("select lower(substr(%1, n, 2)) as 片段 from %2 where n < length(%1)").arg(v, kNumbers)
             << QStringLiteral("select lower(substr(%1, n, 1)) || char(1) || lower(substr(%1, n + 2, 1)) from %2 "
                               "where n < length(%1) - 1")
                    .arg(v, kNumbers);
        lengths << QStringLiteral("ifnull(length(%1), 0)").arg(v);
    }
    arms << QStringLiteral("select '' where max(%1) > %2").arg(lengths.join(QLatin1Char(','))).arg(kMaxIndexedLength);
    return arms.join(QStringLiteral(" union "));
}

QString addRow(const QString &row) {
    return QStringLiteral("insert or replace into %1 (片段, 块, 位) select p.片段, (%2.序号 >> 6), "
                          "(ifnull((select i.位 from %1 i where i.片段 = p.片段 and i.块 = (%2.序号 >> 6)), 0) | "
                          "(1 << (%2.序号 & 63))) from (%3) p;")
        .arg(kIndexTable, row, piecesOf(row));
}

QString removeRow(const QString &row) {
    const QString block = QStringLiteral("(%1.序号 >> 6)").arg(row);
    return QStringLiteral("update %1 set 位 = (位 & ~(1 << (%2.序号 & 63))) where 块 = %3 and 片段 in (%4);"
                          "delete from %1 where 块 = %3 and 位 = 0 and 片段 in (%4);")
        .arg(kIndexTable, row, block, piecesOf(row));
}

QString columnList() {
    QStringList q;
    for (const QString &c : columns())
        q << quoteIdent(c);
    return q.join(QLatin1Char(','));
}

void create(platform::Database &db) {
    db.exec(QStringLiteral("create table if not exists %1 (n INTEGER PRIMARY KEY)").arg(kNumbers));
    db.exec(QStringLiteral("insert or ignore into %1 (n) with recursive c(n) as (select 1 union all select n + 1 "
                           "from c where n < %2) select n from c")
                .arg(kNumbers)
                .arg(kMaxIndexedLength));
    db.exec(QStringLiteral("create table if not exists %1 (片段 TEXT NOT NULL, 块 INTEGER NOT NULL, 位 INTEGER NOT NULL, "
                           "PRIMARY KEY (片段, 块)) WITHOUT ROWID")
                .arg(kIndexTable));
    db.exec(QStringLiteral("create trigger if not exists %1 after insert on %2 begin %3 end")
                .arg(kTriggers[0], kHistory, addRow(QStringLiteral("new"))));
    db.exec(QStringLiteral("create trigger if not exists %1 after update of 序号,%2 on %3 begin %4 %5 end")
                .arg(kTriggers[1], columnList(), kHistory, removeRow(QStringLiteral("old")),
                     addRow(QStringLiteral("new"))));
    // An empty index has nothing to take out: emptying the history after
    // the index costs no work per row.
    db.exec(QStringLiteral("create trigger if not exists %1 after delete on %2 when exists (select 1 from %3) "
                           "begin %4 end")
                .arg(kTriggers[2], kHistory, kIndexTable, removeRow(QStringLiteral("old"))));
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

namespace {
// The pairs and the pairs round a middle character starting at the first
// `from` characters.
void addPieces(const std::vector<QByteArrayView> &chars, size_t from, std::set<QByteArray> &out) {
    const QByteArrayView gap("\x01", 1);
    for (size_t i = 0; i < from && i + 1 < chars.size(); ++i) {
        out.insert(lowered(chars[i], chars[i + 1]));
        if (i + 2 < chars.size())
            out.insert(lowered(chars[i], gap, chars[i + 2]));
    }
}
} // namespace

std::vector<QByteArray> pieces(const QByteArray &utf8) {
    const std::vector<QByteArrayView> chars = characters(utf8);
    std::set<QByteArray> out;
    addPieces(chars, size_t(kMaxIndexedLength), out);
    if (chars.size() > size_t(kMaxIndexedLength))
        out.insert(QByteArray(""));
    return {out.begin(), out.end()};
}

std::vector<QByteArray> keywordPieces(const QString &keyword) {
    const QByteArray utf8 = keyword.toUtf8();
    const std::vector<QByteArrayView> chars = characters(utf8);
    std::set<QByteArray> out;
    addPieces(chars, chars.size(), out);
    return {out.begin(), out.end()};
}

void ensure(platform::Database &db) {
    int present = db.hasTable(kIndexTable) && db.hasTable(kNumbers) ? 1 : 0;
    for (const QString &t : kTriggers)
        present += db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name = ?"), {t})
                       .toInt();
    if (present == 1 + int(kTriggers.size()))
        return;
    create(db);
    rebuild(db);
}

void rebuild(platform::Database &db) {
    db.exec(QStringLiteral("delete from %1").arg(kIndexTable));
    std::map<QByteArray, quint64> bits; // of the block being read
    qint64 block = 0;
    QStringList rows;
    QVariantList values;
    auto insertRows = [&] {
        if (rows.isEmpty())
            return;
        db.exec(QStringLiteral("insert into %1 (片段, 块, 位) values %2").arg(kIndexTable, rows.join(QLatin1Char(','))),
                values);
        rows.clear();
        values.clear();
    };
    auto flushBlock = [&] {
        for (const auto &[piece, b] : bits) {
            // The piece's bytes as text, exactly as the triggers store them.
            rows << QStringLiteral("(cast(? as text),?,?)");
            values << piece << block << qint64(b);
            if (rows.size() == kRowsPerInsert)
                insertRows();
        }
        bits.clear();
    };
    db.eachRow(QStringLiteral("select 序号,%1 from %2 order by 序号").arg(columnList(), kHistory), {},
               [&](const std::vector<QByteArray> &row) {
                   const qint64 key = row[0].toLongLong();
                   if (!bits.empty() && key >> 6 != block)
                       flushBlock();
                   block = key >> 6;
                   const quint64 bit = quint64(1) << (key & 63);
                   for (size_t c = 1; c < row.size(); ++c)
                       for (const QByteArray &p : pieces(row[c]))
                           bits[p] |= bit;
               });
    flushBlock();
    insertRows();
}

std::optional<std::vector<qint64>> candidateKeys(platform::Database &db, const QString &keyword) {
    const std::vector<QByteArray> wanted = keywordPieces(keyword);
    if (wanted.empty())
        return std::nullopt;
    // Each piece's blocks are one run of the index's key: read them in block
    // order and keep the blocks every piece so far has, their bits ANDed.
    using Blocks = std::vector<std::pair<qint64, quint64>>;
    auto blocksOf = [&](const QByteArray &piece) {
        Blocks out;
        db.eachRow(QStringLiteral("select 块, 位 from %1 where 片段 = cast(? as text) order by 块").arg(kIndexTable),
                   {piece}, [&](const std::vector<QByteArray> &r) {
                       out.emplace_back(r[0].toLongLong(), quint64(r[1].toLongLong()));
                   });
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
    const Blocks unindexed = blocksOf(QByteArray(""));
    std::map<qint64, quint64> all(common.begin(), common.end());
    for (const auto &[block, bits] : unindexed)
        all[block] |= bits;
    std::vector<qint64> keys;
    for (const auto &[block, bits] : all)
        for (int i = 0; i < 64; ++i)
            if (bits & (quint64(1) << i))
                keys.push_back(block * 64 + i);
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
