#pragma once
// Every message box, file dialog and shell action goes through here, so tests
// can answer them without a real dialog.
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

inline const QString kProgramTitle = QStringLiteral("墨鹭快递单");

struct MsgBoxCall {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    QString title;
};

MsgResult msgbox(const QString &text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                 const QString &title = kProgramTitle);

// The window message boxes and dialogs open centred over: the one the clerk
// is using (the active window; while none is, the modal window on top or
// else a shown window), never a hidden one; null when none is shown.
QWidget *dialogParent();

// File dialogs: return "" when cancelled.
struct FileDialogCall {
    bool save;
    QString caption;
    QString dir;      // proposed folder or full path
    QString filter;
};
QString openFileName(const QString &caption, const QString &dir = {}, const QString &filter = {});
QString saveFileName(const QString &caption, const QString &proposed = {}, const QString &filter = {});

// Shell: open a web address, start a program. Return whether it started.
bool openUrl(const QString &url);
// A program starts in workingFolder when one is given (the answerer of the
// tests sees path and args only).
bool startProgram(const QString &path, const QStringList &args = {}, const QString &workingFolder = {});
// Runs a program to its end, no shell between, and gives its exit code; -1
// when it could not start, crashed or ran longer than timeoutMs.
int runProgram(const QString &path, const QStringList &args, int timeoutMs = 30000);

// The system's default sound.
void beep();

// The input box: the typed text, "" when cancelled.
QString inputBox(const QString &prompt, const QString &title, const QString &defaultText = {});

// The colour dialog: the chosen colour, or an invalid colour when cancelled.
QColor chooseColor(const QColor &initial, const QString &title = {});

// Modal windows: shows w modal (QDialog::exec, or an application-modal show
// with a local event loop for other widgets) and returns the dialog result
// (0 for a plain widget). Tests answer instead, so nothing blocks.
using ModalAnswerer = std::function<int(QWidget *w)>;
int showModal(QWidget *w);
void setModalAnswerer(ModalAnswerer a);

// Test seams. Each answerer replaces the real dialog or action while set.
using MsgBoxAnswerer = std::function<MsgResult(const MsgBoxCall &)>;
using FileDialogAnswerer = std::function<QString(const FileDialogCall &)>;
using ShellAnswerer = std::function<bool(const QString &what, const QStringList &args)>;
using BeepAnswerer = std::function<void()>;
using ColorAnswerer = std::function<QColor(const QColor &initial)>;
using InputAnswerer = std::function<QString(const QString &prompt, const QString &title)>;
using RunAnswerer = std::function<int(const QString &path, const QStringList &args)>;
void setMsgBoxAnswerer(MsgBoxAnswerer a);
void setFileDialogAnswerer(FileDialogAnswerer a);
void setShellAnswerer(ShellAnswerer a);
void setBeepAnswerer(BeepAnswerer a);
void setColorAnswerer(ColorAnswerer a);
void setInputAnswerer(InputAnswerer a);
void setRunAnswerer(RunAnswerer a);

// Records every box and answers with a fixed button (tests).
struct MsgBoxRecorder {
    std::vector<MsgBoxCall> calls;
    MsgResult answer = MsgResult::Ok;
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    QStringList texts() const;
};

// Answers every file dialog with `answer` and keeps the calls, while it lives.
struct FileDialogRecorder {
    std::vector<FileDialogCall> calls;
    QString answer;
    FileDialogRecorder();
    ~FileDialogRecorder();
};

} // namespace platform
