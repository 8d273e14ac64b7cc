#pragma once
// The welcome window shown at the main window's first activation, and the
// small help tip window KDD_Help (registered; no window opens it).
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class Welcome : public QDialog {
    Q_OBJECT
public:
    explicit Welcome(QWidget *parent = nullptr);

    QFrame *TabControlPage1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QPushButton *SSCommand2_3, *PushButton1, *PushButton2;
    QCheckBox *SSCheck1;
    QFrame *Line1, *Line2;

public slots:
    void PushButton1_Click();  // "开始使用": stores the check box, closes
    void PushButton2_Click();  // "复制网址"
    void SSCommand2_3_Click(); // the help page link

protected:
    void resizeEvent(QResizeEvent *e) override;
};

class KDD_Help : public QDialog {
    Q_OBJECT
public:
    explicit KDD_Help(QWidget *parent = nullptr);

    QFrame *SSPanel_0, *SSPanel_1, *Line_0;
    QLabel *Label_0, *Label1_0;
    QPushButton *SSCommand2_0; // "点击见答案": no action
    QPushButton *PushButton_0, *PushButton_1; // no action either

protected:
    // Its load hides it again at once.
    void showEvent(QShowEvent *e) override;
};
