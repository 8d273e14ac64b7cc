#pragma once
// A stored row as a window loaded it, for the tables keyed by an INTEGER
// PRIMARY KEY without AUTOINCREMENT: deleting the newest row frees its key,
// and the next insert, in this program or another on the same folder, takes
// it. So a window names the row it changes by its key and by the values that
// told that row apart when it was loaded, and a change that finds no such
// row writes nothing and says so, never reporting success on zero rows.
#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace core {

// A table whose rows are named so: its key column and the columns whose
// loaded values tell the row from a later one under the same key.
struct RowKind {
    QString table;
    QString key;
    QStringList identity;
    // The box when the row is gone: where the identity columns can be
    // edited, a row changed elsewhere looks gone as well.
    bool editable = false;
};

struct LoadedRow {
    qint64 key = 0;
    QVariantList identity; // the identity columns' values as loaded, NULL kept
};

// The row from a record set holding the key and the identity columns under
// their own names; none when a column is missing or the key is no number.
std::optional<LoadedRow> loadedRow(const platform::RecordSet &rs, int record, const RowKind &kind);

// The row under that key as it stands now; none when there is none.
std::optional<LoadedRow> readRow(platform::Database &db, const RowKind &kind, qint64 key);

// Columns of the loaded row while it stands: no rows when it is gone.
platform::RecordSet readLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row,
                               const QString &columns);

// "update <table> set <set> where <the loaded row> [and (<also>)]", with
// params bound to set and alsoParams to also: true when exactly one row
// changed.
bool updateLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row, const QString &set,
                  QVariantList params, const QString &also = {}, const QVariantList &alsoParams = {});
// Deletes the loaded row: true when exactly one row went.
bool deleteLoaded(platform::Database &db, const RowKind &kind, const LoadedRow &row);
// True while the loaded row stands.
bool rowStands(platform::Database &db, const RowKind &kind, const LoadedRow &row);

// The text and the box that tell the clerk the row is gone and the command
// did nothing.
QString goneText(const RowKind &kind);
void showGone(const RowKind &kind);
// The box for a row that was deleted: a command that found no row.
void showGone();

} // namespace core
