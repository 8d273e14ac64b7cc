/*
 * Shows the program's version, looks up the newest one on the update server and can download and
 * start the updater. Each time the window becomes active, Form_Activate disables the upgrade
 * button and checkVersion fetches a page, cuts the version out of it and compares it with
 * currentVersion. Only a newer version enables the button again, which leads to upgrade. The fetch
 * can outlast the dialog, so m_checking and a guarded pointer protect the state shared between
 * activations.
 */
#include "app/about.h"

#include "app/mainform.h"
#include "app/weblink.h"
#include "app/widgets.h"
#include "core/decode.h"
#include "core/settings.h"
#include "core/updates.h"
#include "core/xiazaiup.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using app::named;

const QString kTitle = QStringLiteral("墨鹭rozezez");
const QString kStartMark = QStringLiteral("最新版本");
const QString kEndMark = QStringLiteral("结束");
constexpr int kPageBytes = 20000;

QLabel *plain(QWidget *parent, const char *name, const QString &text = {}) { return named(new QLabel(text, parent), name); }

} // namespace

about::about(QWidget *parent) : QDialog(parent), currentVersion(QString::fromLatin1(MOLU_VERSION)) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于本软件"));

    SSPanel = named(new QFrame(this), "SSPanel");
    SSPanel->setFrameShape(QFrame::StyledPanel);
    Label1 = plain(SSPanel, "Label1");
    QFont titleFont(QStringLiteral("华文中宋"));
    titleFont.setPointSizeF(18);
    Label1->setFont(titleFont);
    (new QHBoxLayout(SSPanel))->addWidget(Label1, 0, Qt::AlignCenter);

    SSIndexTab = named(new QTabWidget(this), "SSIndexTab");
    // Has no parent yet; addTab below gives the page to the tab widget, which then owns it. The
    // upgrade page works the same way.
    auto *info = new QWidget;
    Label_0 = plain(info, "Label_0", QStringLiteral("版    本："));
    Label_1 = plain(info, "Label_1");
    Label_3 = plain(info, "Label_3", QStringLiteral("公司网址："));
    // The caption doubles as data: SSCommand2_Click builds the web address from this button's
    // text, so changing the text changes the page that opens.
    SSCommand2_3 = named(new QPushButton(core::settings::webSiteHost(), info), "SSCommand2_3");
    SSCommand2_3->setFlat(true);
    SSCommand2_3->setCursor(Qt::PointingHandCursor);
    SSCommand2_3->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; text-align: left;"));
    Label_4 = app::label(info, "Label_4", {});
    {
        auto *g = new QGridLayout(info);
        g->addWidget(Label_0, 0, 0);
        g->addWidget(Label_1, 0, 1);
        g->addWidget(Label_3, 1, 0);
        g->addWidget(SSCommand2_3, 1, 1, Qt::AlignLeft);
        g->addWidget(Label_4, 2, 0, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(3, 1);
    }
    SSIndexTab->addTab(info, QStringLiteral("版本信息"));

    auto *upgradePage = new QWidget;
    Label_5 = plain(upgradePage, "Label_5", QStringLiteral("当前版本号："));
    Label_6 = plain(upgradePage, "Label_6");
    Label_7 = plain(upgradePage, "Label_7", QStringLiteral("最新版本号："));
    Label_8 = plain(upgradePage, "Label_8");
    Label_9 = plain(upgradePage, "Label_9", QStringLiteral("网络不通，无法获得最新版本号"));
    Label_9->setStyleSheet(QStringLiteral("color: red;"));
    SSCheck = named(new QCheckBox(QStringLiteral("当前已经是最新版本，无需升级"), upgradePage), "SSCheck");
    Command_0 = app::button(upgradePage, "Command_0", QStringLiteral("确定升级↑↑"), 96, 28);
    Command_1 = app::button(upgradePage, "Command_1", QStringLiteral("退出"), 80, 28);
    Text1 = named(new QPlainTextEdit(upgradePage), "Text1");
    {
        auto *g = new QGridLayout(upgradePage);
        g->addWidget(Label_5, 0, 0);
        g->addWidget(Label_6, 0, 1);
        g->addWidget(Label_7, 1, 0);
        g->addWidget(Label_8, 1, 1);
        g->addWidget(Label_9, 2, 0, 1, 2);
        g->addWidget(SSCheck, 3, 0, 1, 2);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(Command_0);
        row->addWidget(Command_1);
        g->addLayout(row, 4, 0, 1, 2);
        g->addWidget(Text1, 5, 0, 1, 2);
        g->setColumnStretch(1, 1);
        g->setRowStretch(6, 1);
    }
    SSIndexTab->addTab(upgradePage, QStringLiteral("软件升级"));

    auto *v = new QVBoxLayout(this);
    v->addWidget(SSPanel);
    v->addWidget(SSIndexTab, 1);
    resize(460, 300);

    connect(Command_0, &QPushButton::clicked, this, [this] { Command_Click(0); });
    connect(Command_1, &QPushButton::clicked, this, [this] { Command_Click(1); });
    connect(SSCommand2_3, &QPushButton::clicked, this, [this] { SSCommand2_Click(3); });
    // Comes last because it writes to labels that must already exist.
    Form_Load();
}

void about::Form_Load() {
    Label1->setText(kTitle);
    Label_4->setText(kTitle + QStringLiteral("，是面向中小企业的开单打印的应用软件，全方位的帮助企业实现信息自动化。"));
    Label_6->setText(currentVersion);
    Label_8->clear();
    Label_9->hide();
    Text1->hide();
    m_loaded = true;
}

// The base class handles the event first. Activation recurs whenever the user returns to this
// window, so the version check runs again each time and not just at the first showing.
bool about::event(QEvent *e) {
    const bool done = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return done;
}

void about::Form_Activate() {
    Label_1->setText(currentVersion);
    Label_6->setText(currentVersion);
    // Stays disabled until a check has found a newer version. If a check is already running, that
    // one decides the button's state when it ends.
    Command_0->setEnabled(false);
    checkVersion();
}

// Cuts out the text between the two marks. For "最新版本1.2.3结束" the start mark is at 0 and is 4
// characters long, the end mark is at 9, so mid(4, 5) gives "1.2.3". On failure version is left
// untouched.
bool about::latestVersion(const QString &page, QString &version) {
    const qsizetype p1 = page.indexOf(kStartMark);
    const qsizetype p2 = page.indexOf(kEndMark);
    // A missing end mark gives -1, which the second test catches too. The first end mark on the
    // page counts, so one standing before the start mark makes the lookup fail.
    if (p1 < 0 || p2 < p1 + kStartMark.size())
        return false;
    version = page.mid(p1 + kStartMark.size(), p2 - p1 - kStartMark.size());
    return true;
}

void about::checkVersion() {
    // Activations that arrive while the page is awaited run no second check.
    if (m_checking)
        return;
    m_checking = true;
    Label_8->setText(QStringLiteral("正在检测最新版本号..."));
    Text1->clear();
    const QString address = core::updates::serverAddress(QStringLiteral("zezeviroda/lastbbh2.html"));
    QByteArray page;
    // The dialog may be destroyed while the page is awaited. The pointer then turns null, and no
    // member, not even m_checking, may be touched after the wait until it has been tested.
    QPointer<about> self(this);
    // An empty address skips the request and ends in the same failure branch as a failed fetch.
    const bool fetched =
        !address.isEmpty() && platform::http::get(address, page, kPageBytes, core::settings::downloadStallMs()).ok();
    if (!self) // closed while waiting
        return;
    m_checking = false;
    const QString text = fetched ? Mod_ShengJi::Utf8ToStr(page) : QString();
    Text1->setPlainText(text);

    QString latest;
    // Empty text stands for no address, a failed fetch or a blank page; a page without usable
    // marks is treated alike. All of them show the network message and leave upgrading disabled.
    if (text.isEmpty() || !latestVersion(text, latest)) {
        Label_9->show();
        Label_8->clear();
        SSCheck->hide();
        Command_0->setEnabled(false);
        return;
    }
    Label_9->hide();
    Label_8->setText(latest);
    Label_8->repaint();
    // Zero or less means the server offers nothing newer, so an equal or older published version
    // counts as up to date.
    if (core::updates::compareVersions(latest.trimmed(), currentVersion.trimmed()) <= 0) {
        SSCheck->setChecked(true);
        // The box only displays a result, so the user can't toggle it.
        SSCheck->setEnabled(false);
        SSCheck->show();
        Command_0->setEnabled(false);
    } else {
        SSCheck->hide();
        Command_0->setEnabled(true);
    }
}

// Index 1 closes the dialog; any other index starts the upgrade.
void about::Command_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    upgrade();
}

// Runs in a fixed order: confirm, download and check, report, start the updater, end this program.
// Cancelling or a failed download returns early and leaves the program running.
void about::upgrade() {
    if (platform::msgbox(QStringLiteral("升级前，请备份一下数据库！\r\n\r\n如果已备份好数据库，请点击确定。"), platform::MsgIcon::Question,
                         platform::MsgButtons::OkCancel, QStringLiteral("询问")) != platform::MsgResult::Ok)
        return;
    const QString address = core::updates::serverAddress(QStringLiteral("zezeviroda/update.exe"));
    const QString path = platform::programPath(QStringLiteral("update"));
    // Filled by the check callback and appended to the failure message. If the download fails
    // before the check runs, it stays empty and the message carries no reason.
    QString refused;
    // Starts as false, so a download that never reports success is handled as a failure.
    bool ok = false;
    // The callback captures locals by reference and ok is read right after the call, so the
    // download has to be finished when this returns.
    XiaZaiUP::start_download(
        this, address, path, ok,
        [&](const QString &file) {
            // The maker's updater of a newer version than this program.
            refused = core::updates::checkProgram(address, file, {QFileInfo(path).fileName(), currentVersion, {}});
            return refused;
        },
        true);
    if (!ok) {
        platform::msgbox(QStringLiteral("下载升级文件失败,") + refused, platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                         QStringLiteral("提示"));
        return;
    }
    platform::msgbox(QStringLiteral("升级安装包下载成功，关闭本软件继续下一步操作。"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                     QStringLiteral("提示"));
    // The updater is launched before endProgram, as this program can't start it once it has ended.
    platform::startProgram(path, {}, platform::programFolder());
    MainForm::endProgram();
}

void about::SSCommand2_Click(int index) {
    if (index == 3)
        app::openWebAddress(SSCommand2_3->text() + QStringLiteral("/kdd/index.html"));
}
