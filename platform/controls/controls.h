#pragma once
// Small controls the windows need beyond Qt's own: an edit box that reports
// double clicks and typed characters, and a file dialog object that keeps its
// filter, index and file name between uses; push buttons that are never a
// dialog's default. Progress bars and tab controls are Qt's.
#include <QLineEdit>
#include <QMap>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QPushButton;

namespace platform {

// Gives a control the object name tests and callers find it by.
template <class W>
W *named(W *w, const char *name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A push button that never becomes its dialog's default button, so Enter in
// an edit box does not press it.
QPushButton *plainButton(QWidget *parent, const QString &name, const QString &caption);
// Plain buttons "<prefix>_<index>" added to row in the order given; a click
// calls click(index).
QMap<int, QPushButton *> plainButtonRow(QWidget *parent, QBoxLayout *row, const QString &prefix,
                                        std::initializer_list<std::pair<int, const char *>> captions,
                                        const std::function<void(int)> &click);

// An edit box whose double click and key presses the window handles
// (Enter arrives as character 13).
class FlatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FlatEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

signals:
    void doubleClicked();
    void keyPressed(int ascii);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// "desc|patterns|desc|patterns" as Qt's "desc (patterns);;…". A description
// without patterns offers every file. The entry at filterIndex (from 1) comes
// first, so the dialog opens on it.
QString qtFileFilter(const QString &pairs, int filterIndex = 1);

// The open and save dialog as the windows use it: a confirmed dialog leaves
// the full path in fileName, a cancelled one leaves fileName as it was set.
class CommonDialog {
public:
    QString filter;   // description|patterns pairs
    int filterIndex = 1;
    QString fileName;
    QString initDir;
    QString dialogTitle;

    // True when the user chose a file.
    bool showOpen();
    bool showSave();
};

} // namespace platform
