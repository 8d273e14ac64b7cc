#pragma once
// Changing one operator's password. The opener writes the operator's name
// into Label_4 and the id into the hidden Text_3 before the modal show.
#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;

class MiMa : public QDialog {
    Q_OBJECT
public:
    explicit MiMa(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("MiMa");

    QLabel *Label_4;    // operator's name
    QLineEdit *Text_3;  // operator's id, never shown
    QLineEdit *Text_0, *Text_1, *Text_2; // old, new, new again
    QMap<int, QPushButton *> Command; // 0 确定, 1 取消

    // Each activation: an operator who still has the initial password finds
    // it typed in as the old password.
    void Form_Activate();
    // The old password matches the stored one (else its own message).
    bool check_old();
    // Stores the new password.
    bool up_mima();
    void Command_Click(int index);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
