#include "platform/seams.h"

#include "platform/filedialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
MsgBoxAnswerer g_msg;
FileDialogAnswerer g_file;
ShellAnswerer g_shell;
ModalAnswerer g_modal;
BeepAnswerer g_beep;
ColorAnswerer g_color;
InputAnswerer g_input;
RunAnswerer g_run;
} // namespace

QWidget *dialogParent() {
    if (QWidget *w = QApplication::activeWindow(); w && w->isVisible())
        return w;
    // No window has the focus (a question asked while a new window is still
    // being shown, or from a timer): the modal window on top, else a shown
    // window; never a hidden one (the main window of a waybill run), whose
    // place on the screen the clerk does not see.
    if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible())
        return w;
    // The list of top-level widgets also holds popups, menus and tooltips, which may vanish while
    // a dialog is open; the type test leaves only real windows and dialogs as parents.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return w;
    }
    return nullptr;
}

// An empty function passed to a setter brings the real action back, since callers test the
// answerer before using it.
void setMsgBoxAnswerer(MsgBoxAnswerer a) { g_msg = std::move(a); }
void setFileDialogAnswerer(FileDialogAnswerer a) { g_file = std::move(a); }
void setShellAnswerer(ShellAnswerer a) { g_shell = std::move(a); }
void setModalAnswerer(ModalAnswerer a) { g_modal = std::move(a); }
void setBeepAnswerer(BeepAnswerer a) { g_beep = std::move(a); }
void setColorAnswerer(ColorAnswerer a) { g_color = std::move(a); }
void setInputAnswerer(InputAnswerer a) { g_input = std::move(a); }

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) {
    if (g_input)
        return g_input(prompt, title);
    bool ok = false;
    const QString t = QInputDialog::getText(dialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    // OK on an emptied field gives an empty text as well, so a caller testing for emptiness treats
    // it like a cancel.
    return ok ? t : QString();
}
void setRunAnswerer(RunAnswerer a) { g_run = std::move(a); }

QColor chooseColor(const QColor &initial, const QString &title) {
    if (g_color)
        return g_color(initial);
    return QColorDialog::getColor(initial, dialogParent(), title);
}

void beep() {
    if (g_beep)
        g_beep();
    else
        QApplication::beep();
}

int showModal(QWidget *w) {
    if (!w)
        return 0;
    if (g_modal)
        return g_modal(w);
    if (auto *d = qobject_cast<QDialog *>(w))
        return d->exec();
    // A plain window: modal until it is hidden or destroyed.
    QPointer<QWidget> guard(w);
    // Set before show(), because Qt applies a changed modality only when the window is next shown.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    // Destruction ends the loop at once; hiding emits no such signal, so the timer below looks for
    // it.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    auto *watcher = new QTimer(&loop);
    QObject::connect(watcher, &QTimer::timeout, &loop, [&] {
        // guard turns null when the widget is destroyed, so it is tested before isVisible() is
        // called on it.
        if (!guard || !guard->isVisible())
            loop.quit();
    });
    // A hidden window is noticed at the next tick, so the call returns up to about 50 ms after the
    // window closes.
    watcher->start(50);
    loop.exec();
    return 0;
}

MsgResult msgbox(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title) {
    // Resolved before the answerer is asked, so a recorded call carries the title the user would
    // see even when the caller passed an empty one.
    const QString t = title.isEmpty() ? kProgramTitle : title;
    if (g_msg)
        return g_msg({text, icon, buttons, t});

    QMessageBox box(dialogParent());
    box.setText(text);
    box.setWindowTitle(t);
    switch (icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
    }
    QMessageBox::StandardButtons b;
    switch (buttons) {
    case MsgButtons::Ok: b = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::RetryCancel: b = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: b = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(b);
    switch (box.exec()) {
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    // Ok arrives here, having no case of its own.
    default: return MsgResult::Ok;
    }
}

QString openFileName(const QString &caption, const QString &dir, const QString &filter) {
    if (g_file)
        return g_file({false, caption, dir, filter});
    return runFileDialog(dialogParent(), false, caption, dir, filter);
}

QString saveFileName(const QString &caption, const QString &proposed, const QString &filter) {
    if (g_file)
        return g_file({true, caption, proposed, filter});
    return runFileDialog(dialogParent(), true, caption, proposed, filter);
}

bool openUrl(const QString &url) {
    if (g_shell)
        return g_shell(url, {});
    return QDesktopServices::openUrl(QUrl(url));
}

// Shares its answerer with openUrl, which passes an empty argument list. The real program is
// detached: the call returns once it is started and it may outlive this one.
bool startProgram(const QString &path, const QStringList &args, const QString &workingFolder) {
    if (g_shell)
        return g_shell(path, args);
    return QProcess::startDetached(path, args, workingFolder);
}

int runProgram(const QString &path, const QStringList &args, int timeoutMs) {
    if (g_run)
        return g_run(path, args);
    QProcess p;
    p.start(path, args);
    // The wait for the start has Qt's own time limit; timeoutMs counts only from there. Both waits
    // block the calling thread.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to end, so that p is not destroyed while it still runs.
        p.waitForFinished();
        return -1;
    }
    // After a crash the exit code means nothing, so the exit status is looked at first.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The answerer holds this, so the recorder must stay where it was built. `answer` is read at each
// call and can be changed between boxes.
MsgBoxRecorder::MsgBoxRecorder() {
    setMsgBoxAnswerer([this](const MsgBoxCall &c) {
        calls.push_back(c);
        return answer;
    });
}
// Clears the answerer rather than restoring an earlier one: after a nested recorder ends, the
// outer one records nothing more.
MsgBoxRecorder::~MsgBoxRecorder() { setMsgBoxAnswerer({}); }

FileDialogRecorder::FileDialogRecorder() {
    setFileDialogAnswerer([this](const FileDialogCall &c) {
        calls.push_back(c);
        return answer;
    });
}
FileDialogRecorder::~FileDialogRecorder() { setFileDialogAnswerer({}); }

QStringList MsgBoxRecorder::texts() const {
    QStringList out;
    for (auto &c : calls)
        out << c.text;
    return out;
}

} // namespace platform
