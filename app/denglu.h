#pragma once
// The login window of the delivery-note edition: an operator of 用户表 picks
// the name and types the password; a sign-in records the operator for the
// run (MainModule::CaoZuoYuan_ID / _MC) and shows the main window with the
// operator's name in its caption. 退 出 and the close box end the program.
#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
namespace platform { class FlatEdit; }

class DengLu : public QDialog {
    Q_OBJECT
public:
    explicit DengLu(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("DengLu");

    QComboBox *Combo1;
    platform::FlatEdit *Text1_2; // password, shown as "*"
    QLabel *Label2_2, *Label2_1, *Label3, *Label1, *Label4;
    QLabel *Label5; // while the sign-in pauses: "请等待 N 秒后再登录", counting down
    QPushButton *PushButton1_0, *PushButton1_1;

    // 0 signs in, 3 ends the program.
    void SSCommand1_Click(int index);

    // After each wrong password the window takes no attempt for a while:
    // 1 s, doubling with every further wrong password, at most 30 s. 登 录 is
    // disabled meanwhile and Enter only beeps; the pause runs on
    // core::dates::now().
    static constexpr qint64 kFirstPauseMs = 1000, kLongestPauseMs = 30000;
    qint64 pauseMs() const { return m_pauseMs; } // the last pause begun, 0 before any
    bool paused() const;
    // Enables 登 录 again once the pause is over, else counts the seconds
    // left down and waits on (its timer, once a second).
    void PauseTimer_Timer();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void Form_Load();
    void signIn();
    void endProgram();
    void startPause();
    void showPauseLeft();
    bool m_signedIn = false;
    QTimer *m_pauseTimer;
    qint64 m_pauseMs = 0;
    QDateTime m_pauseEnd;
};
