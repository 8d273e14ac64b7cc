#pragma once
// The upload window ShangChuan ("上传消费记录数据"): sends the current
// operator's consumption records not yet uploaded to the head-office server,
// one row at a time, and marks each row the server took. Its settings dialog
// ZongBuSheZhi holds the server's address, database, user and password.
//
// Two programs may upload at once, and a send may take long: no database
// transaction is open while a row is sent. A row is claimed first (ZhuangTai
// 2, from 0, in a statement of its own), then sent, then marked 1 (or 0 again
// when the send failed). Every run holds the lock file kUploadLock shared;
// a run that gets it alone first puts rows back to 0 that a run which ended
// (killed, crashed) left claimed, so they are sent again.
#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Grid;
class RecordSet;
} // namespace platform

class ShangChuan : public QDialog {
    Q_OBJECT
public:
    explicit ShangChuan(QWidget *parent = nullptr);
    ~ShangChuan() override;

    static inline const QString kName = QStringLiteral("ShangChuan");
    static inline const QString kUploadLock = QStringLiteral("upload.lock");

    // ---- controls
    QLabel *Label1, *Label2, *Label3, *Label4;
    platform::Grid *Grid1;
    QProgressBar *pb1;
    QPushButton *Command1; // 开始上传↑↑↑↑↑
    // 开始测试 and 停止上传测试: only with the diagnostic setting on, else null.
    QPushButton *Command2 = nullptr, *Command3 = nullptr;
    QPushButton *Command4; // the server settings

    // ---- routines
    // The current operator's rows not yet uploaded, and their count.
    void jiazai();
    // One upload run; true when every row was sent and marked.
    bool Command1_Click();
    // Repeated test runs: every row of the table unsent again, then a run,
    // until stopped or a run ends early.
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    // Sends the current row of the list (reopening the connection first):
    // 1 = failed or refused, any other value = stored.
    int execProc();
    bool testing() const { return m_test; }

private:
    void endRun();
    // The two halves of execProc: the connection is reopened before a row is
    // claimed, so a row is claimed only when it can be sent.
    bool reconnect();
    int sendRow(const platform::RecordSet &rs, int row);

    std::shared_ptr<const platform::RecordSet> m_rs;
    int m_current = 0;
    bool m_test = false;
};

class ZongBuSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit ZongBuSheZhi(QWidget *parent = nullptr);

    QLineEdit *Text_FuWuQi, *Text_ShuJuKu, *Text_YongHu, *Text_MiMa, *Text_QuDong;
    QPushButton *Command_QueDing, *Command_QuXiao;

    // Stores the boxes and closes; a file that cannot be written is reported
    // and the dialog stays open.
    bool baoCun();
};
