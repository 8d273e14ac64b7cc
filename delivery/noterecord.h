#pragma once
// The stored delivery note as two programs on one program folder both see
// it: whether a number is taken, and every change of a note's state. Each
// state change is one statement that names the states it may leave, so a
// note another program moved meanwhile is left alone and the caller can say
// so. The entry window, the list, the batch windows and every print end call
// these; nothing else writes 单据状态.
#include <QString>
#include <QStringList>

namespace platform { class Database; }

namespace delivery {

// True when a stored note carries that number (compared as the number index
// compares), and for the empty number: no note may be saved without one.
bool numberTaken(platform::Database &db, const QString &number);

enum class StateChange {
    Done,  // the note left one of the given states for the new one
    Moved, // it is in none of them (another program changed it) or is gone: nothing written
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
StateChange changeState(const QString &number, const QString &to, const QStringList &from, const Stamp &stamp = {});

// The end of a print job of that note: "未打印" becomes "已打印", any other
// state stays. True when it changed; a failure is passed over.
bool printEnded(const QString &number);

// The box that tells the clerk the note was changed or deleted by another
// program meanwhile, so the command did nothing.
void showMoved(const QString &number);

} // namespace delivery
