#pragma once
// The start-up window: builds the two heavy list windows once, then shows the
// main window and closes itself. In the delivery-note edition it shows the
// login window instead, which shows the main window after a sign-in.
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

    // The main window of the run once it is shown (tests look at it).
    static QWidget *mainWindow();
    // Builds the main window by its registered name, gives it the caption and
    // shows it modeless; closing it ends the program.
    static QWidget *showMainWindow(const QString &caption);

private:
    void step();
    void buildHidden(const QString &caption, const QString &window, QPointer<QWidget> &slot);
    qint16 m_counter = 0;
    QPointer<QWidget> m_songHuoDanList;
    QPointer<QWidget> m_chanPin;
};
