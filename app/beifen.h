#pragma once
// Backup and restore of the database file db.mdb.
#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
// "数据备份_yyyy-mm-dd_hh点mm分ss秒.dat" for the given moment.
QString backupFileName(const QDateTime &when = QDateTime::currentDateTime());
// Checks that a file can stand in for db.mdb: it opens with the database
// password and holds the program's tables. why: the reason when it cannot.
bool checkDatabaseFile(const QString &file, QString *why = nullptr);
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
