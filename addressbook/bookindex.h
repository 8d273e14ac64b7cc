#pragma once
// The address books held in memory, one copy per book table, so the live
// search answers every keystroke without scanning the table in SQL and
// without copying rows.
//
// A copy holds, in table order (编号, which is the rowid):
//  - the six searched fields (拼音码, 编号, 姓名, 手机, 电话, 公司名称) of every
//    record, folded as LIKE folds them (ASCII letters in lower case) and laid
//    end to end in one text, each field closed by a NUL (a search text never
//    holds one: the SQL text cleaning cuts it there);
//  - the record set of each column list asked for (the list's SELECT list),
//    every record of the table, read once.
// A search gives that record set with the list of the records whose fields
// contain the text: exactly the rows, in the order, of
//   SELECT <columns> FROM <table> WHERE f1 LIKE '%t%' ESCAPE '\' OR f2 LIKE …
// with t matched as plain text, a Null field never matching.
//
// Kept current on every write: an update hook on the shared connection
// records the keys of rows inserted, changed or deleted in the book tables
// through it; those rows are read again before the next search. When another
// connection (another program on the same file) has committed, seen through
// PRAGMA data_version, the change log sys_地址簿变更, written by triggers
// whoever changes a book, names the rows to read again: a commit to another
// table costs one look at the log. A log that cannot vouch for every change
// since the copy's last look (entries pruned, another history, no log), a
// delete of the whole table (which SQLite does without telling the hook), a
// new connection or a row count that disagrees makes the copy read the whole
// table again.
#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace addressbook {

// The searched fields, as a mask.
enum SearchField : unsigned {
    PinYinMa = 1u << 0,
    BianHao = 1u << 1,
    XingMing = 1u << 2,
    ShouJi = 1u << 3,
    DianHua = 1u << 4,
    GongSiMingCheng = 1u << 5,
    AllSearchFields = (1u << 6) - 1,
};

// One output column: the column of the table it shows, under which name, and
// whether it is turned into text (CAST(… AS TEXT)).
struct OutColumn {
    QString name;
    QString column;
    bool asText = false;
};

// A search result: every record of the book in the asked columns, and which
// of them the search keeps (indexes into rows, ascending).
struct BookView {
    std::shared_ptr<const platform::RecordSet> rows;
    std::shared_ptr<const std::vector<int>> hits;
    // 编号, 姓名 and 手机 of every record as stored, in the order of rows:
    // what names a record the window changes (none from a plain query).
    std::shared_ptr<const platform::RecordSet> keys;
    int size() const { return hits ? int(hits->size()) : 0; }
    // The kept rows as a record set of their own (tests, comparisons).
    platform::RecordSet materialize() const;
};

class BookIndex {
public:
    // The copy of DT_收件人 or DT_发件人 (the only tables it serves).
    static BookIndex &of(const QString &table);

    // Brings the copy up to date, then searches. Throws DbError when the
    // table cannot be read or a column does not exist.
    BookView search(const QString &text, unsigned fields, const std::vector<OutColumn> &out);
    // Reads the record set of a column list ahead of the first search that
    // needs it (the list's load does it for the search's columns).
    void prepare(const std::vector<OutColumn> &out);
    int rowCount();
    // Reads the whole table again at the next search.
    void invalidate();
    // How many times the whole table was read (benchmarks and tests).
    int reloads() const { return m_reloads; }
    const QString &table() const { return m_table; }

private:
    struct Projection;
    struct Changed;
    explicit BookIndex(QString table);
    void sync();
    void reload();
    void apply(std::vector<qint64> ids);
    bool takeLogged(platform::Database &db);
    void readLogPosition(platform::Database &db);
    Projection &projection(const std::vector<OutColumn> &out);
    std::shared_ptr<platform::RecordSet> derive(const std::vector<OutColumn> &out) const;
    void appendRow(const platform::RecordSet &rs, int row);

    friend struct HookState;
    QString m_table;
    QByteArray m_tableUtf8;
    // The searched fields of all rows: ids, the folded text and where each
    // row starts in it (one more entry: the end), Null fields as bits.
    std::vector<qint64> m_ids;
    QString m_hay;
    std::vector<int> m_start;
    std::vector<unsigned char> m_nulls;
    std::vector<std::unique_ptr<Projection>> m_projections; // most recently used first
    std::vector<qint64> m_dirty;
    bool m_valid = false;
    long long m_seenChanges = -1;
    qint64 m_seenVersion = -1;
    // The newest entry of the change log the copy holds: 序号 and 印记
    // (0 when there is no log to trust).
    qint64 m_logSeq = 0;
    qint64 m_logStamp = 0;
    int m_reloads = 0;
};

} // namespace addressbook
