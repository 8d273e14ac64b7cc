#pragma once
// Backup and restore of the database file db.mdb, and the exit window that
// offers a backup before the program ends (registered; no window opens it).
#include <QDateTime>
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
// "数据备份_yyyy-mm-dd_hh点mm分ss秒.dat" for the given moment.
QString backupFileName(const QDateTime &when = QDateTime::currentDateTime());
// Checks that a file can stand in for db.mdb: it opens with the database
// password and holds the program's tables. why: the reason when it cannot.
bool checkDatabaseFile(const QString &file, QString *why = nullptr);
// Copies db.mdb to target while the shared connection holds a read
// transaction, so another program's writes wait for the whole copy; reports
// its failures under "备份数据库失败！". owner: the progress window's owner.
bool backupDatabase(const QString &target, QWidget *owner);
} // namespace app

class BeiFen : public QDialog {
    Q_OBJECT
public:
    explicit BeiFen(QWidget *parent = nullptr);

    // Copies db.mdb to the trimmed path of txtFilePath; reports its failures.
    bool copy_db();

    QLabel *Label_0, *Label_1, *Label_2, *SSPanel;
    QLineEdit *txtFilePath;
    QPushButton *Command, *PushButton_0, *PushButton_1;

public slots:
    void Command_Click();      // "另存为"
    void PushButton_0_Click(); // "开始备份！"
};

class HuiFuDB : public QDialog {
    Q_OBJECT
public:
    explicit HuiFuDB(QWidget *parent = nullptr);

    // Copies the checked file named by txtFilePath over db.mdb; the caller has
    // closed the shared connection. Reports its failures.
    bool copy_db();

    QLabel *Label_0, *Label_1, *Label_2, *SSPanel;
    QLineEdit *txtFilePath;
    QPushButton *Command, *PushButton_0, *PushButton_1;

public slots:
    void Command_Click();      // "选择..."
    void PushButton_0_Click(); // "开始恢复！"
};

class TuiChu : public QDialog {
    Q_OBJECT
public:
    explicit TuiChu(QWidget *parent = nullptr);

    // Copies db.mdb to the trimmed path of txtFilePath, as the backup window does.
    bool copy_db();

    QFrame *Frame;
    QLabel *Label_0, *Label_1, *Label_2;
    QLineEdit *txtFilePath;
    QPushButton *Command, *PushButton_0, *PushButton_1, *PushButton_2;

public slots:
    void Command_Click(); // "另存为..."
    // 0 "备份并退出", 1 "直接退出", 2 "取消退出".
    void PushButton_Click(int index);

private:
    void endProgram();
};
