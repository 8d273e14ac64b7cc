#pragma once
// The address books held in memory, one copy per book table, so the live
// search can answer every keystroke without scanning the table in SQL.
//
// A copy holds every record of its table in table order (编号, which is the
// rowid): all its columns as the database gives them, and the six searched
// fields (拼音码, 编号, 姓名, 手机, 电话, 公司名称) folded the way LIKE folds
// them. A search gives exactly the rows of
//   SELECT <columns> FROM <table> WHERE f1 LIKE '%t%' ESCAPE '\' OR f2 LIKE …
// with t matched as plain text, ASCII letters without regard to case and a
// Null field never matching.
//
// Kept current on every write: an update hook on the shared connection
// records the keys of rows inserted, changed or deleted in the book tables,
// whoever writes them; those rows are read again before the next search.
// A delete of the whole table (which SQLite does without telling the hook),
// a new connection or a row count that disagrees makes the copy reload.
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

// One output column of a search: the column of the table it shows, under
// which name, and whether it is turned into text (as CAST(… AS TEXT) does).
struct OutColumn {
    QString name;
    QString column;
    bool asText = false;
};

class BookIndex {
public:
    // The copy of DT_收件人 or DT_发件人 (the only tables it serves).
    static BookIndex &of(const QString &table);

    // Rows whose fields in `fields` contain `text`, in table order, with the
    // columns `out`. Brings the copy up to date first. Throws DbError when
    // the table cannot be read or a column does not exist.
    std::shared_ptr<const platform::RecordSet> search(const QString &text, unsigned fields,
                                                      const std::vector<OutColumn> &out);
    // The table's columns, in table order.
    QStringList columns();
    int rowCount();
    // Reads the whole table again at the next search.
    void invalidate();
    // How many times the whole table was read (benchmarks and tests).
    int reloads() const { return m_reloads; }

    const QString &table() const { return m_table; }

    struct Entry;

private:
    explicit BookIndex(QString table);
    void sync();
    void reload();
    void refresh(qint64 id);
    void fill(Entry &e, const platform::RecordSet &rs, int row) const;

    friend struct HookState;
    QString m_table;
    QByteArray m_tableUtf8;
    QStringList m_columns;
    int m_idColumn = -1;
    int m_searchColumn[6] = {-1, -1, -1, -1, -1, -1};
    std::vector<Entry> m_rows; // ordered by id
    std::vector<qint64> m_dirty;
    bool m_valid = false;
    long long m_seenChanges = -1;
    int m_reloads = 0;
};

} // namespace addressbook
