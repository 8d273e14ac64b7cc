#pragma once
// The start-up window: builds the two heavy list windows once, then shows the
// main window and closes itself.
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

    // The main window shown in the last step (tests look at it).
    static QWidget *mainWindow();

private:
    void step();
    void buildHidden(const QString &caption, const QString &window, QPointer<QWidget> &slot);
    qint16 m_counter = 0;
    QPointer<QWidget> m_songHuoDanList;
    QPointer<QWidget> m_chanPin;
};
