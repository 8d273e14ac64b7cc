#pragma once
// The keyword index of the printed-waybill history (KD_业务_快递_开单_OK).
//
// For every history row and each pair of neighbouring characters and each
// pair of characters round a third (kept as first, U+0001, last) of its
// searched texts, ASCII letters in lower case, the index holds one bit:
// KD_历史检索(段, 片段, 块, 位) says which rows of the 64-row block 块 (序号 >> 6)
// hold the piece 片段 (bit 序号 & 63 of 位); 段 (块 >> 10) keeps the entries
// of each 65536 rows together, so new rows' entries are written at the end
// of the file and a piece is read in one range per segment. A text longer than
// kMaxIndexedLength characters marks its row with the empty piece: such a row
// is always a candidate.
//
// The index covers the rows below a bound (KD_历史检索_进度.下一序号): the
// rows at and above it are new rows not indexed yet, and every search takes
// them as candidates. A write to a row below the bound (a tracking number
// typed in, a deleted row, a key given back) only queues the key and the old
// texts in KD_历史检索_待办, through triggers, whichever program or
// connection writes: a print end adds a row at the cost of the row alone.
// catchUp() brings the queue and the new rows into the index in steps of
// their own transactions; the start-up window does it with its progress
// shown, a print end whenever enough rows wait. An interrupted step leaves
// the index as the step before left it.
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
// Rows a print end lets wait before it takes them into the index.
inline constexpr int kKeepUpAt = 256;
// Rows of one step of the start-up window: each step's commit writes again
// the index pages its pieces end on, so few long steps cost far less than
// many short ones.
inline constexpr int kStartUpStep = 65536;

// The history columns a keyword is looked for in, in the list's order.
const QStringList &columns();

// The statement that writes one history row with these (quoted) columns.
// "insert or fail": under the index's triggers a plain insert keeps a
// statement journal, an encrypted copy of every page it changes, only to undo
// the one statement; every writer of a history row rolls its whole
// transaction back instead, and the key is new, so no conflict can occur.
QString insertStatement(const QStringList &quotedColumns);

// The distinct pieces of one text as the index stores them, its characters
// counted as SQLite's length() and substr() count them (up to the first NUL),
// ASCII letters lowered as its lower() does; the empty piece when the text is
// longer than kMaxIndexedLength.
std::vector<QByteArray> pieces(const QByteArray &utf8);

// The pieces a row holding `keyword` must have; none for a keyword of one
// character.
std::vector<QByteArray> keywordPieces(const QString &keyword);

// Creates the index's tables and triggers when missing, inside the caller's
// transaction (the database step); indexes nothing itself, so it is quick
// whatever the history holds: the rows already there, and those of an index
// of an earlier layout, are left to catchUp(). Throws DbError.
void ensure(platform::Database &db);
// True when ensure() would change nothing: its tables, their layout and
// its triggers are all there. Reads only.
bool isSetUp(platform::Database &db);

// How many history rows wait to be taken into the index: queued changes and
// rows at and above the bound. Throws DbError (no index on this database).
qint64 behind(platform::Database &db);
// How many catchUp() steps of `rows` take in everything waiting now, each
// queued change and each new row counted once: stepping further means the
// index stopped advancing. Throws DbError.
qint64 stepsToCatchUp(platform::Database &db, int rows);
// The index's share of the whole history, for the start-up window: rows
// taken in and all rows (the waiting ones included), whatever an earlier
// start already did. Throws DbError.
struct Progress {
    qint64 done = 0;
    qint64 total = 0;
};
Progress progress(platform::Database &db);
// Takes up to `rows` of the waiting rows into the index in one BEGIN
// IMMEDIATE transaction, queued changes first, then the new rows in key
// order; gives how many still wait. Throws DbError.
qint64 catchUp(platform::Database &db, int rows);
// A print end's share: once kKeepUpAt rows wait, takes them in. A failure is
// logged and left to the next print end or start.
void keepUp(platform::Database &db);
// Empties the index and its queue, inside the caller's transaction, before
// the whole history is deleted: the deletes then queue nothing.
void clear(platform::Database &db);
// Builds the index anew from the history rows, in one transaction. Throws
// DbError.
void rebuild(platform::Database &db);

// The keys of the history rows that may hold keyword in one of the columns,
// ascending: a superset of those that do, every piece of the keyword
// intersected, with the rows not yet indexed. None when the index cannot
// narrow the search (a keyword of one character, or too many rows not yet
// indexed). Throws DbError (no index on this database): the caller then
// searches without it.
std::optional<std::vector<qint64>> candidateKeys(platform::Database &db, const QString &keyword);
// "序号 in (…)" with the keys written out (they are numbers of our own), or a
// condition no row meets when there are none.
QString keyList(const std::vector<qint64> &keys);
// keyList() of candidateKeys(), "" when the index cannot narrow the search;
// params is left as it is. Throws DbError.
QString candidates(platform::Database &db, const QString &keyword, QVariantList &params);

} // namespace core::historysearch
