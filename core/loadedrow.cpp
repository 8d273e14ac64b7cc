/*
 * Selects, updates and deletes a row by its key together with the identity values it had when
 * loaded, so a reused key or a changed identity value matches nothing. A LoadedRow comes from
 * loadedRow(), out of records already read, or from readRow(), fresh from the database.
 * whereLoaded() turns it into the condition that readLoaded(), updateLoaded() and deleteLoaded()
 * share. Their empty or false result is the sign for the caller to use showGone().
 */
#include "core/loadedrow.h"

#include "platform/seams.h"

namespace core {

namespace {

// "key = ? and c1 is ? and …" with the row's values appended to params; IS
// keeps a NULL loaded as NULL comparable.
QString whereLoaded(const RowKind &kind, const LoadedRow &row, QVariantList &params) {
    // For key K and identity columns A and B this builds, with quoted names, K = ? and A is ? and
    // B is ?, and appends the key, A's value and B's value in that order.
    QString where = platform::quoteIdent(kind.key) + QStringLiteral(" = ?");
    params << row.key;
    for (qsizetype i = 0; i < kind.identity.size(); ++i) {
        where += QStringLiteral(" and %1 is ?").arg(platform::quoteIdent(kind.identity[i]));
        // A row holding fewer values than the kind has columns binds NULL for the rest, so
        // placeholders and parameters stay equal in number.
        params << (i < row.identity.size() ? row.identity[i] : QVariant());
    }
    return where;
}

} // namespace

std::optional<LoadedRow> loadedRow(const platform::RecordSet &rs, int record, const RowKind &kind) {
    if (record < 0 || record >= rs.size())
        return std::nullopt;
    const int keyColumn = rs.columnIndex(kind.key);
    if (keyColumn < 0)
        return std::nullopt;
    const auto &values = rs.rows[size_t(record)];
    bool isNumber = false;
    LoadedRow row;
    // A NULL or blank key becomes empty text, fails the conversion and yields no row instead of
    // key 0.
    row.key = values[size_t(keyColumn)].toString().trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    for (const QString &c : kind.identity) {
        const int i = rs.columnIndex(c);
        if (i < 0)
            return std::nullopt;
        // Kept as variants and not as text, so a NULL stays distinct from an empty string when
        // whereLoaded() binds it.
        row.identity << values[size_t(i)];
    }
    return row;
}

std::optional<LoadedRow> readRow(platform::Database &db, const RowKind &kind, qint64 key) {
    QStringList columns{platform::quoteIdent(kind.key)};
    for (const QString &c : kind.identity)
        columns << platform::quoteIdent(c);
    const platform::RecordSet rs = db.query(QStringLiteral("select %1 from %2 where %3 = ?")
                                                .arg(columns.join(QLatin1Char(',')), platform::quoteIdent(kind.table),
                                                     platform::quoteIdent(kind.key)),
                                            {key});
    if (rs.empty())
        return std::nullopt;
    LoadedRow row;
    row.key = key;
    // Column 0 is the key; the rest follow kind.identity, the order in which whereLoaded() pairs
    // values with columns.
    for (size_t i = 1; i < rs.rows[0].size(); ++i)
        row.identity << rs.rows[0][i];
    return row;
}

platform::RecordSet readLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row,
                               const QString &columns) {
    QVariantList params;
    const QString where = whereLoaded(kind, row, params);
    return db.query(QStringLiteral("select %1 from %2 where %3").arg(columns, platform::quoteIdent(kind.table), where),
                    params);
}

bool updateLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row, const QString &set,
                  QVariantList params, const QString &also, const QVariantList &alsoParams) {
    // params is a copy that already holds the values for set. The key and identity values go
    // behind them, then alsoParams, matching the order of the placeholders in the statement.
    QString where = whereLoaded(kind, row, params);
    if (!also.isEmpty()) {
        where += QStringLiteral(" and (%1)").arg(also);
        params += alsoParams;
    }
    // False means the row is gone or also did not hold; the two cases are not told apart.
    return db.exec(QStringLiteral("update %1 set %2 where %3").arg(platform::quoteIdent(kind.table), set, where),
                   params) == 1;
}

bool deleteLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row) {
    QVariantList params;
    const QString where = whereLoaded(kind, row, params);
    return db.exec(QStringLiteral("delete from %1 where %2").arg(platform::quoteIdent(kind.table), where), params) == 1;
}

bool rowStands(platform::Database &db, const RowKind &kind, const LoadedRow &row) {
    // Selecting the constant 1 tests for the row without reading its columns.
    return !readLoaded(db, kind, row, QStringLiteral("1")).empty();
}

QString goneText(const RowKind &kind) {
    return kind.editable ? QStringLiteral("该记录已在别处被修改或删除，本次操作没有执行。")
                         : QStringLiteral("该记录已在别处被删除，本次操作没有执行。");
}

void showGone(const RowKind &kind) {
    platform::msgbox(goneText(kind), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

// A default RowKind has editable false, which picks the text that speaks of deletion only.
void showGone() { showGone(RowKind{}); }

} // namespace core
