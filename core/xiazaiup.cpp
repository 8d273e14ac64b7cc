/*
 * Runs one file transfer inside a modal dialog and tells the caller only whether it completed.
 * start_download sets the window's fields and shows it; the first showEvent starts the transfer,
 * whose progress signal drives the bar and whose finished signal leads to Inet1_StateChanged,
 * where the outcome decides whether the window closes, reports or stays open. The fields must be
 * set before the window is shown, because the transfer starts from them at that moment. Closing
 * passes through done, which cancels a transfer still running.
 */
#include "core/xiazaiup.h"

#include "core/errorbox.h"
#include "core/settings.h"
#include "platform/controls/controls.h"
#include "platform/seams.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

using platform::named;
using platform::http::Failure;

void XiaZaiUP::start_download(QWidget *a, const QString &Geturl, const QString &save_path, bool &er,
                              const platform::http::Download::Check &check, bool executable) {
    er = false;
    QCoreApplication::processEvents();
    // The window is a child of a and can be destroyed with it while the modal loop runs. The
    // guarded pointer then turns null, and er keeps the false set above.
    QPointer<XiaZaiUP> w = new XiaZaiUP(a);
    w->address = Geturl;
    w->targetPath = save_path;
    w->completed = false;
    w->check = check;
    w->executable = executable;
    platform::showModal(w);
    if (w) {
        er = w->completed;
        delete w.data();
    }
}

XiaZaiUP::XiaZaiUP(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("XiaZaiUP"));
    setWindowTitle(QStringLiteral("正在下载文件！请耐心等待..."));
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label3 = named(new QLabel(this), "Label3");
    PushButton1 = named(new QPushButton(QStringLiteral("取消"), this), "PushButton1");
    connect(PushButton1, &QPushButton::clicked, this, &XiaZaiUP::PushButton1_Click);

    auto *box = new QVBoxLayout(this);
    box->addWidget(ProgressBar1);
    box->addWidget(Label3);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(PushButton1);
    box->addLayout(row);
    // Room for the longest progress text of a large file.
    setMinimumWidth(Label3->fontMetrics().horizontalAdvance(progressText(999LL << 20, 999LL << 20)) + 60);
}

QString XiaZaiUP::progressText(qint64 written, qint64 total) {
    return QStringLiteral("已下载了%1(MB),共计%2(MB)")
        .arg(platform::http::megabytes(written), platform::http::megabytes(total));
}

void XiaZaiUP::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // A dialog can receive more than one show event; without this flag a later one would start a
    // second transfer.
    if (m_loaded)
        return;
    m_loaded = true;
    StartDownLoad(address, targetPath);
}

void XiaZaiUP::StartDownLoad(const QString &Geturl, const QString &save_path) {
    QCoreApplication::processEvents();
    targetPath = save_path;
    // The transfer is a child of the window and is deleted with it. Its check, its executable flag
    // and both connections are set before start, so that no report is missed.
    m_inet = new platform::http::Download(Geturl, save_path, core::settings::downloadLimits(), this);
    m_inet->setCheck(check);
    m_inet->setExecutable(executable);
    connect(m_inet, &platform::http::Download::progress, this, &XiaZaiUP::onProgress);
    connect(m_inet, &platform::http::Download::finished, this, &XiaZaiUP::Inet1_StateChanged);
    // A start that fails leaves the window open until the user cancels.
    if (!m_inet->start())
        core::showError(QStringLiteral("XiaZaiUP"), QStringLiteral("StartDownLoad"), m_inet->outcome().reason);
}

void XiaZaiUP::onProgress(qint64 written, qint64 total) {
    // A report with nothing written yet sets the bar's range; the later ones only move it. The bar
    // counts in int, so for a body of 5368709120 bytes the division gives 2, m_scale becomes 3 and
    // the maximum 1789569706.
    if (written == 0) {
        m_scale = int(total / INT_MAX) + 1;
        ProgressBar1->setMaximum(int(total / m_scale));
    }
    ProgressBar1->setValue(int(written / m_scale));
    if (written > 0)
        Label3->setText(progressText(written, total));
}

void XiaZaiUP::Inet1_StateChanged() {
    QCoreApplication::processEvents();
    const auto &o = m_inet->outcome();
    switch (o.failure) {
    case Failure::None:
        completed = true;
        close();
        return;
    case Failure::Empty:     // nothing to write: the window waits for the user's cancel
    case Failure::Cancelled: // the window is closing already
        return;
    case Failure::Refused: // the caller's check says why
        close();
        return;
    default:
        failed();
    }
}

void XiaZaiUP::failed() {
    platform::msgbox(QStringLiteral("下载文件的过程中，出现错误。\r\n可能是您的网络不稳定造成的，\r\n请重启本软件后，重新操作升级试一下。"),
                     platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("异常错误"));
    close();
}

void XiaZaiUP::PushButton1_Click() { close(); }

void XiaZaiUP::done(int r) {
    // m_inet is null when the window closes before it was ever shown. Inet1_StateChanged returns
    // at once for a cancelled transfer, so cancelling here does not lead to another close.
    if (m_inet && m_inet->running())
        m_inet->cancel();
    QDialog::done(r);
}
