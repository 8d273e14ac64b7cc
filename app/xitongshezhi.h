#pragma once
// The system settings window: an automatic-backup tab and a default-printer
// tab. Only its printer list is filled; nothing in it is stored. The backup
// tab's controls are disabled under a note that points to 数据备份 (no
// backup is made at exit); 确定, 取消 and 关闭 close the window.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class XiTongSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit XiTongSheZhi(QWidget *parent = nullptr);

    // "device name,driver,port" for every installed printer, in the system's order.
    static QStringList printerEntries();

    QTabWidget *TabControl1;
    QGroupBox *GroupBox1, *GroupBox2;
    QCheckBox *SSCheck1;
    QLabel *Label1, *Label2, *Label_0, *Label_1, *Label_2;
    QLineEdit *Text1;
    QPushButton *Command1_0, *Command1_1, *Command1_2, *Command_0, *Command_1;
    QComboBox *Combo1;
    QRadioButton *SSOption_0, *SSOption_1;
};
