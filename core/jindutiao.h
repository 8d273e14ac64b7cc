#pragma once
// The start-up window: takes the history rows still waiting into the keyword
// index, a step per tick with its progress shown (an upgraded database's long
// history), builds the two heavy list windows once, then shows the main window
// and closes itself. In the delivery-note edition it shows the
// login window instead, which shows the main window after a sign-in.
#include "core/historysearch.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

class JinDuTiao : public QWidget {
    Q_OBJECT
public:
    explicit JinDuTiao(QWidget *parent = nullptr);
    ~JinDuTiao() override;

    QFrame *SSPanel;
    QLabel *Label;
    QTimer *Timer1;

    // History rows a step of the keyword index takes in (tests take fewer).
    static inline int indexStepRows = core::historysearch::kStartUpStep;

    // The main window of the run once it is shown (tests look at it).
    static QWidget *mainWindow();
    // Builds the main window by its registered name, gives it the caption and
    // shows it modeless; closing it ends the program.
    static QWidget *showMainWindow(const QString &caption);

private:
    void step();
    // One step of the keyword index of the history; false once no row waits
    // (or the index cannot be reached, or stopped advancing, which is
    // logged: the search then reads the rows not taken in as they are).
    bool indexStep();
    void buildHidden(const QString &caption, const QString &window, QPointer<QWidget> &slot);
    qint16 m_counter = 0;
    bool m_indexDone = false;
    qint64 m_indexStepsLeft = -1; // steps the build may still take (-1: not counted yet)
    QPointer<QWidget> m_songHuoDanList;
    QPointer<QWidget> m_chanPin;
};
