#pragma once
// The program's file copy: one source file to one target file, with a small
// progress window (no file names) that the user can cancel, and a question
// before an existing target is replaced. The target is written beside itself
// and renamed into place, so it is either the old file or the whole new one;
// missing folders of the target are created.
#include <QString>

class QWidget;

namespace platform {

struct CopyResult {
    enum Outcome { Done, Aborted, Failed };
    Outcome outcome = Failed;
    QString description; // why it failed, "" when aborted or done
    bool ok() const { return outcome == Done; }
};

// The copy itself; reports nothing. owner: the window the progress window and
// the question belong to (may be null).
CopyResult shellCopy(const QString &source, const QString &target, QWidget *owner);

// Reports a copy's result the way every copy caller does: an abort shows
// "Operation Failed" first; any failure then shows failureWords + "," + the
// description (critical, "提示"). True when the copy was done.
bool reportCopy(const CopyResult &result, const QString &failureWords);

// General copy for other windows: source to the trimmed target, no owner;
// failures reported with "操作失败！". True on success.
bool copy_file(const QString &source, const QString &target);

} // namespace platform
