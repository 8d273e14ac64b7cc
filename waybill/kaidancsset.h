#pragma once
// "默认值设置": the entry defaults of the waybill window in KaiDanCS.ini —
// whether a new waybill starts with the last sender, and which parts of the
// recipient's address make the routing mark.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class KuaiDiDan_set : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDan_set(QWidget *parent = nullptr);

    QGroupBox *FrameMoRen;       // "默认值设置"
    QRadioButton *RadioButton[2];
    QLabel *RadioLabel[2];       // the rest of each option's caption
    QGroupBox *Frame1;           // "大头笔设置"
    QLabel *Label1;              // "样式："
    QCheckBox *SSCheck1[3];      // 省份, 城市, 区县
    QPushButton *PushButton[2];  // 确定, 取消

    // Shown modal over aa; strMoBan is the waybill window's template name,
    // kept while the dialog is open.
    void jk(QWidget *aa, const QString &strMoBan);
    // Reads both settings into the controls (the dialog's load).
    void Form_Load();
    void PushButton_Click(int index);

    QString moBan() const { return m_strMoBan; }

private:
    QString m_strMoBan;
};
