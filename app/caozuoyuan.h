#pragma once
// The operators (用户表): the list window CaoZuoYuan and its add/rename
// dialog CaoZuoYuanAdd. From the list the administrator also reaches an
// operator's rights (QuanXian) and password (MiMa). The administrator is the
// row with id 1, which is never deleted; rows named "系统管理员" can neither
// be renamed nor given rights here.
#include <QDialog>
#include <QMap>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
namespace platform { class Grid; }

class CaoZuoYuan : public QDialog {
    Q_OBJECT
public:
    explicit CaoZuoYuan(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("CaoZuoYuan");

    platform::Grid *Grid1;
    QMap<int, QPushButton *> PushButton; // 0 添加 … 5 退出, object names PushButton_<index>
    QLabel *Label1;

    // Reloads the list in table order (编号, 姓名).
    void jiazai();
    void PushButton_Click(int index);
    // Deletes the operator of the current row: 0 deleted, 1 refused or failed.
    int del();

private:
    bool chaxun(const QString &sql);
    // 编号 and 姓名 of the current row; false for an empty list.
    bool current(QString &id, QString &name) const;
};

class CaoZuoYuanAdd : public QDialog {
    Q_OBJECT
public:
    explicit CaoZuoYuanAdd(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("CaoZuoYuanAdd");

    QLineEdit *Text_0; // name
    QLineEdit *Text_1; // id of the operator being renamed, never shown
    QMap<int, QPushButton *> Command; // 0 保存, 1 退出, 2 保存修改
    QLabel *Label1;

    // The list reloaded after a save.
    QPointer<CaoZuoYuan> list;

    // A new operator with the initial password: 0 added, 1 failed.
    int insertCP();
    // The new name of operator Text_1: 0 changed, 1 failed.
    int updateCP();
    void Command_Click(int index);
};
