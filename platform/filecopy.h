#pragma once
// The program's file copy: one source file to one target file, with a small
// progress window (no file names) that the user can cancel, and a question
// before an existing target is replaced. The target is written beside itself
// and renamed into place, so it is either the old file or the whole new one;
// missing folders of the target are created.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

struct CopyResult {
    enum Outcome { Done, Aborted, Failed };
    Outcome outcome = Failed;
    QString description; // why it failed, "" when aborted or done
    bool ok() const { return outcome == Done; }
};

// The copy itself; reports nothing. owner: the window the progress window and
// the question belong to (may be null). beforeBytes, when given, runs after
// the question and right before the first byte is read (a backup holds the
// database still from there); when it throws DbError the copy fails with its
// description.
CopyResult shellCopy(const QString &source, const QString &target, QWidget *owner,
                     const std::function<void()> &beforeBytes = {});

// Reports a copy's result the way every copy caller does: an abort shows
// "Operation Failed" first; any failure then shows failureWords + "," + the
// description (critical, "提示"). True when the copy was done.
bool reportCopy(const CopyResult &result, const QString &failureWords);

// General copy for other windows: source to the trimmed target, no owner;
// failures reported with "操作失败！". True on success.
bool copy_file(const QString &source, const QString &target);

// Test seam: called after each chunk written, with the bytes done so far.
void setCopyChunkHook(std::function<void(qint64 done)> hook);

// Shown instead of doing what replaces the database (restore, compaction)
// while another program of the folder runs; action names what was refused.
void refuseWhileOthersRun(const QString &action);

} // namespace platform
