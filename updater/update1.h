#pragma once
// The updater's window: one button "开始下载" that brings the database schema
// up to date, downloads the new main program, checks its signature, puts it
// in place of the old one and starts it.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::http {
class Download;
}

class update1 : public QWidget {
    Q_OBJECT
public:
    explicit update1(QWidget *parent = nullptr);

    QLabel *Label_0, *Label1, *Label_1, *Label3, *Image1;
    QProgressBar *ProgressBar1;
    QPushButton *PushButton;

    // The transfer's address and target, and 0 / 1 = no error so far / failed.
    QString address;
    QString targetPath;
    int errorFlag = 0;

    void Form_Load();
    // Clears the error flag and keeps the address and the target.
    void start_download(QWidget *a, const QString &address, const QString &target);

    // What ending the updater does (default: leave the event loop).
    static void setEndProgram(std::function<void()> end);

public slots:
    void PushButton_Click();

protected:
    // Closing the window ends the updater: a running transfer is cancelled
    // and nothing further is shown or started.
    void closeEvent(QCloseEvent *e) override;

private:
    void runTransfer();
    void Inet1_StateChanged(platform::http::Download &inet);
    void transferFailed(const QString &reason);

    platform::http::Download *m_inet = nullptr; // the running transfer
    bool m_closing = false;
};
