#pragma once
// Empties the waybill side of the database: the sender book, the recipient
// book, or every waybill, batch and history row. Opened modal from the main
// window's menu "系统初始化".
#include <QDialog>
#include <QVector>

class QLabel;
class QPushButton;

class KuaiDiDanClear : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanClear(QWidget *parent = nullptr);

    QLabel *Label1; // heading
    QVector<QPushButton *> Command1;

    // One button: asks, empties its tables, reports. Anything but Yes ends at the question.
    void Command1_Click(int index);
};
