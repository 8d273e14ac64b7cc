#pragma once
// The stored delivery note as two programs on one program folder both see
// it: whether a number is taken, and every change of a note's state. A note
// is named by its number and the key (序号) of its header row together: a
// deleted note frees its number for the next new note, but never its key.
// Each state change is one statement that names the note so and the states
// it may leave, so a note another program moved or deleted meanwhile (and a
// new note under its number) is left alone and the caller can say so. The
// entry window, the list, the batch windows and every print end call these;
// nothing else writes 单据状态.
#include <QString>
#include <QStringList>

namespace platform { class Database; }

namespace delivery {

// A stored note as a window read it.
struct NoteRef {
    qint64 key = 0; // 序号 of its header row; 0: none read
    QString number;
};

// True when a stored note carries that number (compared as the number index
// compares), and for the empty number: no note may be saved without one.
bool numberTaken(platform::Database &db, const QString &number);

// True while the note stands as read: its header row still carries that key
// and that number.
bool noteStands(platform::Database &db, const NoteRef &note);

// Before a print: false after showMoved's box when the note no longer
// stands; true also when that cannot be read (the print names the note by
// its key anyway).
bool printable(const NoteRef &note);

// The key of the note carrying that number now, 0 when none does.
qint64 noteKey(platform::Database &db, const QString &number);

enum class StateChange {
    Done,  // the note left one of the given states for the new one
    Moved, // it is in none of them (another program changed it): nothing written
    Gone,  // it was deleted (its number may be another note's now): nothing written
};

// How a state change writes the who/when pair that belongs to its new
// state (已签回, 已收款, 已作废; the other states have none).
struct Stamp {
    bool write = true; // false: the reversals, which keep the pair of the step they undo
    QString when;      // the time text written; empty: now, "yyyy-mm-dd hh:mm:ss"
};

// Gives the note the state `to` while its state is one of `from`, in one
// statement with the who/when pair of `to`: the signed-in operator and the
// stamp's time. Throws platform::DbError.
StateChange changeState(const NoteRef &note, const QString &to, const QStringList &from, const Stamp &stamp = {});

// The end of a print job of that note: "未打印" becomes "已打印", any other
// state stays. A note deleted meanwhile gets the box of showMoved; a failure
// is passed over.
StateChange printEnded(const NoteRef &note);

// The box that tells the clerk the note was changed or deleted by another
// program meanwhile, so the command did nothing.
void showMoved(const NoteRef &note);

} // namespace delivery
