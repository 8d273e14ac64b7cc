/*
 * Shows the upgrade window and, on a button press, upgrades the database, downloads the new main
 * program over the old one and starts it. The click handler runs these steps in order under one
 * folder lock and stays in the same call until the transfer ends, while the window keeps handling
 * events. start_download has to come before runTransfer, because it clears errorFlag and stores
 * the address and target that runTransfer reads. The result comes back through errorFlag, and
 * m_closing tells that the window was closed meanwhile. closeEvent reaches the running transfer
 * through m_inet, which is null before and after it.
 */
#include "updater/update1.h"

#include "core/errorbox.h"
#include "core/settings.h"
#include "core/updates.h"
#include "platform/controls/controls.h"
#include "platform/folderlock.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/seams.h"
#include "updater/updatemod.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <climits>

using platform::named;

namespace {

// Runs after the new main program was started. setEndProgram can replace it for the whole process,
// and an empty function leaves this program running.
std::function<void()> g_endProgram = [] { QCoreApplication::exit(0); };

// Integer division at 15 twips a pixel, dropping any remainder: the window's 7485 by 3540 become
// 499 by 236 pixels.
constexpr int twips(int t) { return t / 15; }

void place(QWidget *w, int x, int y, int width, int height) {
    w->setGeometry(twips(x), twips(y), twips(width), twips(height));
}

// The picture at the left of the window.
QPixmap sidePicture(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1d, 0x5f, 0xa8));
    g.setColorAt(1, QColor(0x9c, 0xc7, 0xef));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("宋体"));
    // The size is in pixels: a picture 122 wide gets characters 40 high.
    f.setPixelSize(size.width() / 3);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("升\n级"));
    return pm;
}

} // namespace

void update1::setEndProgram(std::function<void()> end) { g_endProgram = std::move(end); }

update1::update1(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("update1"));
    setWindowTitle(QStringLiteral("墨鹭快递单-软件升级..."));
    setFixedSize(twips(7485), twips(3540));

    Label_0 = named(new QLabel(QStringLiteral("墨鹭快递单升级程序"), this), "Label_0");
    QFont big(QStringLiteral("宋体"));
    big.setPointSizeF(21.75);
    Label_0->setFont(big);
    place(Label_0, 2295, 615, 4275, 600);
    Label1 = named(new QLabel(this), "Label1");
    place(Label1, 5985, 1335, 1290, 345);
    Label_1 = named(new QLabel(QStringLiteral("下载进度："), this), "Label_1");
    place(Label_1, 2175, 1875, 975, 300);
    Label3 = named(new QLabel(this), "Label3");
    place(Label3, 3120, 1875, 3645, 345);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // A provisional scale; the first progress report replaces the maximum with the size of the
    // download.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    place(ProgressBar1, 2190, 2310, 4860, 315);
    PushButton = named(new QPushButton(QStringLiteral("开始下载"), this), "PushButton");
    place(PushButton, 3420, 2865, 1560, 435);
    Image1 = named(new QLabel(this), "Image1");
    place(Image1, 90, 165, 1830, 3000);
    // The picture is drawn to the label's size, so the label has to be placed first.
    Image1->setPixmap(sidePicture(Image1->size()));

    connect(PushButton, &QPushButton::clicked, this, &update1::PushButton_Click);
    Form_Load();
}

void update1::Form_Load() { Label1->setText(QStringLiteral(" V") + QString::fromLatin1(MOLU_VERSION)); }

// Only records what to fetch and where to put it; runTransfer does the work. The widget argument
// is not used.
void update1::start_download(QWidget *, const QString &a, const QString &target) {
    errorFlag = 0;
    address = a;
    targetPath = target;
}

void update1::PushButton_Click() {
    try {
        // No main program may run on this folder while its database and its
        // program file are replaced; a crashed one holds nothing.
        platform::FolderLock lock(platform::programFolder());
        // On failure nothing has been touched yet and the button is still enabled, so the user can
        // close the main program and press again.
        if (!lock.lockExclusive(0)) {
            platform::msgbox(QStringLiteral("请先关闭[rozezez],再进行升级操作"), platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                             QStringLiteral("提示"));
            return;
        }
        // Comes before the download, so a failed database upgrade leaves the old program file in
        // place.
        if (!updater::dbUpgrade()) {
            platform::msgbox(QStringLiteral("更新数据库，出错了。"), platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                             QStringLiteral("操作失败"));
            PushButton->setEnabled(true);
            return;
        }
        // Events are still handled during the transfer, so an enabled button could start a second
        // one inside the first.
        PushButton->setEnabled(false);
        start_download(this, core::updates::serverAddress(QStringLiteral("zezeviroda/墨鹭快递单.exe")),
                       platform::programPath(QStringLiteral("墨鹭快递单")));
        runTransfer();
        // The user closed the window: no message is shown and no program is started.
        if (m_closing)
            return;
        if (errorFlag == 0) {
            platform::msgbox(QStringLiteral("升级成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok, QStringLiteral("提示"));
            lock.unlock(); // the new main program takes its own hold
            platform::startProgram(targetPath, {}, platform::programFolder());
            if (g_endProgram)
                g_endProgram();
            return;
        }
        // transferFailed has already told the user the reason; only another try has to be made
        // possible.
        PushButton->setEnabled(true);
    } catch (const std::exception &e) {
        // Exceptions end here because they must not pass out of a slot into Qt's event loop.
        core::showError(QStringLiteral("update1"), QStringLiteral("PushButton_Click"), core::describe(e));
        PushButton->setEnabled(true);
    }
}

void update1::runTransfer() {
    if (address.isEmpty()) {
        transferFailed(QStringLiteral("没有设置升级服务器的地址"));
        return;
    }
    platform::http::Download inet(address, targetPath, core::settings::downloadLimits());
    inet.setExecutable(true);
    // Only the main program, signed by the maker, newer than the one it
    // replaces (as that one last wrote update.ini) and not older than this
    // updater, which came with it.
    QString installed, database;
    updater::read_update_ini(installed, database);
    // The check captures copies of the address and the expected values, so it does not depend on
    // the members.
    const QString from = address;
    const core::updates::Expected expected{QFileInfo(targetPath).fileName(), installed,
                                           QString::fromLatin1(MOLU_VERSION)};
    inet.setCheck([from, expected](const QString &file) { return core::updates::checkProgram(from, file, expected); });
    connect(&inet, &platform::http::Download::progress, this, [this](qint64 written, qint64 total) {
        // A report with nothing written yet sets the scale. The bar counts in int, so both the
        // total and the amount written are capped at INT_MAX.
        if (written == 0)
            ProgressBar1->setMaximum(int(qMin<qint64>(total, INT_MAX)));
        ProgressBar1->setValue(int(qMin<qint64>(written, INT_MAX)));
        if (written > 0)
            Label3->setText(QStringLiteral("已下载了%1 MB,共计%2 MB")
                                .arg(platform::http::megabytes(written), platform::http::megabytes(total)));
    });
    // The window stays alive while the transfer runs.
    m_inet = &inet;
    inet.run();
    // inet is a local object, so the pointer must not outlive this call.
    m_inet = nullptr;
    // Closing counts as a failure but is not reported: the user asked for it.
    if (m_closing) {
        errorFlag = 1;
        return;
    }
    Inet1_StateChanged(inet);
}

void update1::closeEvent(QCloseEvent *e) {
    // Set before the cancel, so that runTransfer already sees it when run() returns.
    m_closing = true;
    if (m_inet)
        m_inet->cancel();
    QWidget::closeEvent(e);
}

void update1::Inet1_StateChanged(platform::http::Download &inet) {
    // A good outcome changes nothing: errorFlag keeps the 0 from start_download, which the click
    // handler takes as success.
    if (!inet.outcome().ok())
        transferFailed(inet.outcome().reason);
}

void update1::transferFailed(const QString &reason) {
    // This flag keeps the click handler from announcing success and starting the program.
    errorFlag = 1;
    platform::msgbox(QStringLiteral("出错:update1，过程：Inet1_StateChanged,原因是：") + reason, platform::MsgIcon::Critical,
                     platform::MsgButtons::Ok, QStringLiteral("提示"));
}
