/*
 * Loads the server's template list into a grid and fetches the report layout of the active row.
 * Showing or activating the window leads to Form_Activate, which resets the grid and calls
 * loadList; the reply goes into Text1 and is parsed from there into rows. downloadfile checks the
 * address and the target path, downloads, and imports the file. m_listing blocks a second load
 * while one is running, and m_firstActivation ends the automatic loading once a download begins.
 */
#include "templates/kuaididanmbzx.h"

#include "core/errorbox.h"
#include "core/geshi.h"
#include "core/listpage.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "core/xiazaiup.h"
#include "platform/codepage.h"
#include "platform/controls/controls.h"
#include "platform/grid/grid.h"
#include "platform/http.h"
#include "platform/safepath.h"
#include "platform/seams.h"
#include "templates/templatestore.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::named;

namespace {

const QString kWindow = QStringLiteral("KuaiDiDanMBZx");

// tag is the field name looked up in the server's reply, header the caption shown; they differ for
// 格式文件名, shown as 模板文件名. A width of 0 hides the column, but its text stays readable.
struct Column {
    const char *header, *tag;
    double width;
};
// The order gives the grid columns: entry 0 becomes column 1. downloadfile reads its address from
// column 3, the 格式文件名, so moving entries changes what is downloaded.
const Column kColumns[8] = {{"序号", "序号", 0},           {"模板名称", "模板名称", 40},
                            {"模板文件名", "格式文件名", 0}, {"底片文件名", "底片文件名", 0},
                            {"界面布局文件名", "界面布局文件名", 0}, {"上传时间", "上传时间", 20},
                            {"审核时间", "审核时间", 0},     {"已审核", "已审核", 0}};

void downloadError(const QString &why) {
    core::showError(QStringLiteral("XiaZaiGeShi"), QStringLiteral("downloadfile"), why);
}

} // namespace

KuaiDiDanMBZx::KuaiDiDanMBZx(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("模板下载中心"));
    Grid1 = named(new platform::Grid(this), "Grid1");
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &KuaiDiDanMBZx::Grid1_DblClick);
    for (int i = 0; i < 2; ++i) {
        Command[i] = new QPushButton(QStringLiteral("刷新网络..."), this);
        Command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        // QDialog would otherwise let the Enter key press one of these buttons.
        Command[i]->setAutoDefault(false);
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    }
    Command1 = named(new QPushButton(QStringLiteral("Command1"), this), "Command1");
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, [this] { downloadfile(); });
    Label = named(new QLabel(this), "Label");
    Text1 = named(new QPlainTextEdit(this), "Text1");
    Text1->setReadOnly(true);
    Text1->setMaximumHeight(60);

    auto *frame = named(new QWidget(this), "SSFrame1");
    auto *bar = new QHBoxLayout(frame);
    bar->addWidget(Label, 1);
    bar->addWidget(Command[1]);
    bar->addWidget(Command[0]);
    bar->addWidget(Command1);
    auto *box = new QVBoxLayout(this);
    box->addWidget(Grid1, 1);
    box->addWidget(frame);
    box->addWidget(Text1);
    resize(560, 460);
    Command[0]->hide();
}

// Showing the window usually brings an activation as well; Form_Activate drops it if it arrives
// while the list is loading.
void KuaiDiDanMBZx::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    Form_Activate();
}

bool KuaiDiDanMBZx::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void KuaiDiDanMBZx::Form_Activate() {
    // The activations a list load itself causes do not start another.
    if (!m_firstActivation || m_listing)
        return;
    initGrid();
    loadList();
}

void KuaiDiDanMBZx::initGrid() {
    Grid1->clearSheet();
    Grid1->setMaxCols(8);
    Grid1->setMaxRows(0);
    for (int c = 1; c <= 8; ++c) {
        Grid1->setHeaderText(c, QString::fromUtf8(kColumns[c - 1].header));
        Grid1->setColWidth(c, kColumns[c - 1].width);
        Grid1->setColHidden(c, kColumns[c - 1].width == 0); // a column of no width is not seen
    }
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
    Grid1->setRowSelectMode(true);
}

void KuaiDiDanMBZx::loadList() {
    // Set before the request, during which events can arrive, and cleared as soon as it returns.
    // Until then activations and the refresh button are ignored.
    m_listing = true;
    m_url = templatestore::serverAddress(QStringLiteral("gslist.asp"));
    Label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255)"));
    Label->setText(QStringLiteral("正在连接网络...."));
    // Draws the status at once, before the request starts.
    Label->repaint();
    QByteArray body;
    // The window can be destroyed while the request runs. After that no member may be touched,
    // m_listing included, hence the check right behind the call.
    QPointer<KuaiDiDanMBZx> self(this);
    platform::http::get(m_url, body, kPageBytes, core::settings::downloadStallMs());
    if (!self)
        return;
    m_listing = false;
    // Cut before decoding, so the limit counts bytes and not characters. The list is parsed from
    // what the text box holds, in which line ends have become plain \n.
    Text1->setPlainText(platform::gbk::decode(platform::gbk::cutBytes(body, int(kPageBytes))));
    QStringList tags;
    for (const Column &c : kColumns)
        tags << QString::fromUtf8(c.tag);
    const core::listpage::Page page = core::listpage::read(Text1->toPlainText(), tags);
    // The result of the request itself is not looked at; an unusable reply is noticed here. The
    // grid keeps the zero rows initGrid gave it.
    if (!page.valid) {
        Label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
        Label->setText(QStringLiteral("网络连接错误，无法获得最新打印格式"));
        return;
    }
    Grid1->setMaxRows(int(page.rows.size()));
    for (int r = 0; r < int(page.rows.size()); ++r)
        for (int c = 0; c < 8; ++c)
            Grid1->setText(c + 1, r + 1, page.rows[size_t(r)][c]);
    Label->setText(QStringLiteral("  [双击格式名称，开始下载!]"));
}

void KuaiDiDanMBZx::Command_Click(int index) {
    if (index == 1) {
        // A refresh does not depend on m_firstActivation, so it still works after a download has
        // stopped the automatic loading.
        if (m_listing)
            return;
        initGrid();
        loadList();
    } else {
        downloadfile();
    }
}

void KuaiDiDanMBZx::Grid1_DblClick(int, int) {
    // The window closes after a completed import; after a failure it stays open for another
    // choice.
    if (downloadfile())
        accept();
}

bool KuaiDiDanMBZx::downloadfile() {
    const int row = Grid1->activeRow();
    // Without a valid active row the address is empty and ends in the message about the missing
    // extension below.
    const QString address = row >= 1 && row <= Grid1->maxRows() ? Grid1->text(3, row).trimmed() : QString();
    // The last part of the URL's path, without any query: the path /mb/a.b gives a.b, while a path
    // ending in a slash gives an empty segment, which the next test refuses.
    const QString segment = QUrl(address).path().section(QLatin1Char('/'), -1);
    if (!segment.contains(QLatin1Char('.'))) {
        downloadError(QStringLiteral("下载地址“%1”中没有文件的扩展名").arg(address));
        return false;
    }
    // The name is appended without a separator, so templateFolder() is expected to end with one.
    const QString folder = MainModule::templateFolder() + QStringLiteral("download");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        downloadError(QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // Only a web address, and a file name that stays inside the download folder.
    const QString target = platform::pathInside(folder, core::geshi::formatName(segment));
    if (!platform::http::allowedAddress(address) || target.isEmpty()) {
        downloadError(QStringLiteral("下载地址不可用：%1").arg(address));
        return false;
    }
    // Switched off before the download, because an activation during or after it would empty the
    // grid and load the list again. It stays off even if the download fails.
    m_firstActivation = false;
    // Starts as false, so a download that does not report success counts as failed.
    bool ok = false;
    XiaZaiUP::start_download(this, address, target, ok);
    if (!ok)
        return false;
    if (!core::geshi::load_new_gs(target)) {
        platform::msgbox(QStringLiteral("下载成功，但加载失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    platform::msgbox(QStringLiteral("下载成功! 加载成功!"), MsgIcon::Information, MsgButtons::Ok, QStringLiteral("提示"));
    return true;
}
