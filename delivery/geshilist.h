#pragma once
// Choosing the print format before a delivery note prints (GeShiList,
// "格式选择"), and the print setting of prices (DaYinSheZhi, "打印设置").
#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace delivery {

class GeShiList : public QDialog {
    Q_OBJECT
public:
    explicit GeShiList(QWidget *parent = nullptr);

    // The format of the next print. With a default format no window shows:
    // its file is written out and the price flag follows the print setting
    // 显示单价 ("-1" hides prices). Otherwise the chooser opens over a.
    // strGeShi stays "" when nothing was chosen or the file cannot be
    // written; XSDanJia is "-1" (prices hidden) or "0".
    static void jk2(QWidget *a, QString &strGeShi, QString &XSDanJia);

    QTableWidget *MS1;  // 编号, 格式名称; newest first
    QCheckBox *Check1;  // 不显示单价: this print only
    QLabel *Label2;     // "目前共N种格式"
    QList<QPushButton *> Command; // 0 确定, 1 取消
    QPushButton *Command2;        // 更多送货单格式

    // Results: the chosen format's trimmed name ("" when none) and its flag.
    QString m_GeShi, m_XSDanJia;

    void Command_Click(int index);
    void Form_Load();

private:
    void openDownload();
};

class DaYinSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit DaYinSheZhi(QWidget *parent = nullptr);

    QCheckBox *Check1; // 打印默认不显示单价
    // 制单人, 附注, 几联以及颜色说明: shown read-only, neither stored nor read.
    QList<QLineEdit *> Text1;
    QList<QPushButton *> Command1; // 0 取消, 1 确定

    void Form_Load();
    // 0 取消; 1 确定: stores the tick and closes, or stays open after the
    // error boxes.
    void Command1_Click(int index);
    // Stores the tick as 显示单价 ("-1" ticked, "0" not), adding the row when
    // the database lacks it; "设置成功" afterwards. False after the error boxes.
    bool up_qt_cs();
};

} // namespace delivery
