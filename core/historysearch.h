#pragma once
// The keyword index of the printed-waybill history (KD_业务_快递_开单_OK).
//
// For every history row and each pair of neighbouring characters and each
// pair of characters round a third (kept as first, U+0001, last) of its
// searched texts, ASCII letters in lower case, the index holds one bit:
// KD_历史检索(片段, 块, 位) says which rows of the 64-row block 块 (序号 >> 6)
// hold the piece 片段 (bit 序号 & 63 of 位). Triggers on the
// history table keep it in step inside the transaction that writes, changes or
// deletes the row, whichever program or connection does it, so no connection
// needs anything registered. A text longer than kMaxIndexedLength characters
// marks its row with the empty piece: such a row is always a candidate.
//
// The index only narrows a search: a row it names still has to match the
// LIKE of the search, so results are exactly those of the LIKE alone.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace platform {
class Database;
}

namespace core::historysearch {

inline const QString kIndexTable = QStringLiteral("KD_历史检索");
inline constexpr int kMaxIndexedLength = 4096;

// The history columns a keyword is looked for in, in the list's order.
const QStringList &columns();

// The distinct pieces of one text as the index stores them, its characters
// counted as SQLite's length() and substr() count them (up to the first NUL),
// ASCII letters lowered as its lower() does; the empty piece when the text is
// longer than kMaxIndexedLength.
std::vector<QByteArray> pieces(const QByteArray &utf8);

// The pieces a row holding `keyword` must have; none for a keyword of one
// character.
std::vector<QByteArray> keywordPieces(const QString &keyword);

// Creates the index table, its triggers and the numbers table when missing;
// when anything was missing, builds the index for the rows already there.
// Runs inside the caller's transaction (the database step). Throws DbError.
void ensure(platform::Database &db);
// Builds the index anew from the history rows. Throws DbError.
void rebuild(platform::Database &db);

// The keys of the history rows that may hold keyword in one of the columns,
// ascending: a superset of those that do, every piece of the keyword
// intersected. None when the index cannot narrow the search (a keyword of one
// character). Throws DbError (no index on this database): the caller then
// searches without it.
std::optional<std::vector<qint64>> candidateKeys(platform::Database &db, const QString &keyword);
// "序号 in (…)" with the keys written out (they are numbers of our own), or a
// condition no row meets when there are none.
QString keyList(const std::vector<qint64> &keys);
// keyList() of candidateKeys(), "" when the index cannot narrow the search;
// params is left as it is. Throws DbError.
QString candidates(platform::Database &db, const QString &keyword, QVariantList &params);

} // namespace core::historysearch
