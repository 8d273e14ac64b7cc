#pragma once
// The download window: the one download service of the main program (the
// about window's updater download, the template centre, the print-format
// download). It shows the progress of one transfer and closes itself when the
// file is complete; failures are reported by the window itself.
#include "platform/http.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class XiaZaiUP : public QDialog {
    Q_OBJECT
public:
    // Downloads Geturl into save_path through a modal download window owned by
    // a. er is true exactly when the whole announced body was written and the
    // file replaced save_path; false after a failure (the window said so),
    // a cancel, any other closing, or when check refused the complete file
    // (check runs on the temporary file first; its caller reports why).
    // save_path is left as it was unless er is true.
    static void start_download(QWidget *a, const QString &Geturl, const QString &save_path, bool &er,
                               const platform::http::Download::Check &check = {}, bool executable = false);

    explicit XiaZaiUP(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1;
    QLabel *Label3;
    QPushButton *PushButton1; // 取消

    QString address;
    QString targetPath;
    bool completed = false;
    platform::http::Download::Check check;
    bool executable = false;

    // The transfer this window runs (null before the window's load).
    platform::http::Download *Inet1() const { return m_inet; }
    // "已下载了0.500(MB),共计1.250(MB)"
    static QString progressText(qint64 written, qint64 total);

public slots:
    void PushButton1_Click();

    // Every closing (the button, the close box, Escape) ends a running transfer.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void StartDownLoad(const QString &Geturl, const QString &save_path);
    void Inet1_StateChanged();
    void onProgress(qint64 written, qint64 total);
    void failed();

    platform::http::Download *m_inet = nullptr;
    bool m_loaded = false;
    int m_scale = 1; // bytes per progress-bar step, for bodies over the bar's range
};
