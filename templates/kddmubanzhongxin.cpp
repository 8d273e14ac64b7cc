/*
 * Lists the waybill templates offered by the server, previews the clicked one and installs the
 * selected one into the local database. The first showing starts the list load, which fills the
 * grid; its hidden columns carry the id, company and size that previewing and installing read
 * back. Installing downloads three files into the download folder and then stores them under the
 * template's name in one transaction. Flags for a running list load and a running preview turn
 * away a second start, since events are processed in between. When another window opened this one,
 * it is told the new template's name before this window closes.
 */
#include "templates/kddmubanzhongxin.h"

#include "core/decode.h"
#include "core/errorbox.h"
#include "core/filedb.h"
#include "core/listpage.h"
#include "core/mainmodule.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "core/xiazaiup.h"
#include "platform/controls/controls.h"
#include "platform/grid/grid.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "templates/kuaididanpicshow.h"
#include "templates/layoutcsv.h"
#include "templates/templatestore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::named;

namespace {

const QString kWindow = QStringLiteral("KDDMuBanZhongXin");

// Server ids travel into addresses: digits only.
bool isId(const QString &xh) {
    // An empty id would pass the loop below without a single test, so it is refused first.
    if (xh.isEmpty())
        return false;
    // Compares with ASCII '0' to '9' because QChar::isDigit would also accept digits of other
    // scripts.
    for (QChar c : xh)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString notAnIdText(const QString &xh) { return QStringLiteral("模板序号“%1”不是数字").arg(xh); }

// The id goes into the address unescaped, so callers test it with isId first. Id 12 with type "dp"
// gives "file_download.asp?id=12&filetype=dp", which serverAddress turns into the full address.
QString fileRequest(const QString &xh, const QString &fileType) {
    return templatestore::serverAddress(QStringLiteral("file_download.asp?id=") + xh + QStringLiteral("&filetype=") +
                                        fileType);
}

// Like reportCheck, follows the convention of the check given to downloadfile: an empty string
// accepts the file, any other text is the reason for refusing it.
QString pictureCheck(const QString &file) {
    return templatestore::pictureReadable(file) ? QString()
                                                : QStringLiteral("下载的快递单底片不是可以读取的图片文件，模板没有安装。");
}

QString reportCheck(const QString &file) {
    const QString problem = templatestore::reportLayoutProblem(file);
    return problem.isEmpty() ? QString() : templatestore::unloadableLayoutText(problem);
}

void warn(const QString &text) { platform::msgbox(text, MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示")); }

// Adding bar and text to the layout makes the frame their parent, so showing or hiding the frame
// takes them along, whatever parent they were created with.
QFrame *loadingPanel(QWidget *owner, const char *name, QProgressBar *bar, QLabel *text) {
    auto *f = named(new QFrame(owner), name);
    f->setFrameShape(QFrame::StyledPanel);
    auto *box = new QHBoxLayout(f);
    box->addWidget(bar);
    box->addWidget(text);
    return f;
}

QProgressBar *busyBar(QWidget *owner) {
    auto *b = new QProgressBar(owner);
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a percentage.
    b->setRange(0, 0);
    b->setTextVisible(false);
    return b;
}

} // namespace

KDDMuBanZhongXin::KDDMuBanZhongXin(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("快递单模板下载中心  -- [所有模板，均实时更新，保证提供最新的模板]"));

    FlatEdit1 = named(new platform::FlatEdit(this), "FlatEdit1");
    // The order is the index that PushButton1_Click switches on.
    const char *captions[4] = {"确定下载", "关闭", "筛选", "放大显示"};
    for (int i = 0; i < 4; ++i) {
        PushButton1[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        PushButton1[i]->setObjectName(QStringLiteral("PushButton1_%1").arg(i));
        // In a QDialog, Enter can press an autoDefault button; here Enter in FlatEdit1 is meant
        // for the filter alone, through FlatEdit1_KeyPress.
        PushButton1[i]->setAutoDefault(false);
        connect(PushButton1[i], &QPushButton::clicked, this, [this, i] { PushButton1_Click(i); });
    }
    Command_0 = named(new QPushButton(QStringLiteral("刷新网络..."), this), "Command_0");
    Command_0->setAutoDefault(false);
    connect(Command_0, &QPushButton::clicked, this, [this] { Command_Click(0); });
    connect(FlatEdit1, &platform::FlatEdit::keyPressed, this, &KDDMuBanZhongXin::FlatEdit1_KeyPress);

    Label = named(new QLabel(this), "Label");
    Label2 = named(new QLabel(this), "Label2");
    Label4 = named(new QLabel(QStringLiteral("没有找到需要的模板？请联系客服（%1），我们为您免费制作。")
                                  .arg(core::settings::supportContact()),
                              this),
                   "Label4");
    Label4->setWordWrap(true);
    Image1 = named(new QLabel(this), "Image1");
    Image1->setScaledContents(true);
    Image1->setMinimumSize(360, 200);
    Image1->setFrameShape(QFrame::Box);

    Grid1 = named(new platform::Grid(this), "Grid1");
    connect(Grid1, &platform::Grid::cellClicked, this, &KDDMuBanZhongXin::Grid1_Click);

    Frame4 = loadingPanel(this, "Frame4", busyBar(this), new QLabel(QStringLiteral("正在加载，请稍等..."), this));
    Frame1 = loadingPanel(this, "Frame1", busyBar(this), new QLabel(QStringLiteral("正在加载，请稍等..."), this));
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    Label5 = named(new QLabel(QStringLiteral("正在加载，请稍等..."), this), "Label5");
    Frame3 = loadingPanel(this, "Frame3", ProgressBar1, Label5);

    auto *filter = new QHBoxLayout;
    filter->addWidget(named(new QLabel(QStringLiteral("选择快递公司："), this), "Label1_0"));
    filter->addWidget(FlatEdit1);
    filter->addWidget(PushButton1[2]);
    filter->addWidget(Command_0);
    filter->addWidget(Label, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(Grid1, 1);
    left->addWidget(Frame4);
    auto *right = new QVBoxLayout;
    right->addWidget(Label2);
    right->addWidget(Frame1);
    right->addWidget(Image1, 1);
    right->addWidget(PushButton1[3], 0, Qt::AlignHCenter);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 2);
    middle->addLayout(right, 3);

    auto *Frame2 = named(new QWidget(this), "Frame2");
    auto *bar = new QHBoxLayout(Frame2);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(Label4, 1);
    bar->addWidget(PushButton1[0]);
    bar->addWidget(PushButton1[1]);

    auto *box = new QVBoxLayout(this);
    box->addLayout(filter);
    box->addLayout(middle, 1);
    box->addWidget(Frame3);
    box->addWidget(Frame2);
    resize(900, 560);

    // Frame4 is left visible, as the list load starts right after the first showing and hides it
    // when done. Command_0 appears only after a failed load, and PushButton1[3] after the first
    // preview. ProgressBar1 is hidden by itself as well, so showing Frame3 does not bring it up.
    Command_0->hide();
    Frame1->hide();
    Frame3->hide();
    ProgressBar1->hide();
    PushButton1[3]->hide();
}

// Id 12, name 样例 and size 23x12.7 give "[12]样例 [尺寸：23x12.7]".
QString KDDMuBanZhongXin::previewCaption(const QString &xh, const QString &name, const QString &size) {
    return QLatin1Char('[') + xh + QLatin1Char(']') + name + QStringLiteral(" [尺寸：") + size + QLatin1Char(']');
}

void KDDMuBanZhongXin::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // The list is asked for once the window is on the screen.
    if (m_firstActivation)
        QTimer::singleShot(0, this, &KDDMuBanZhongXin::Form_Activate);
}

// Accepting, rejecting and closing a visible dialog all end here, so the opener's name holds for
// one showing only. Whatever needs strLaiYuanForm has to run before the window closes.
void KDDMuBanZhongXin::done(int r) {
    strLaiYuanForm.clear();
    QDialog::done(r);
}

void KDDMuBanZhongXin::Form_Activate() {
    // Several show events can queue more than one call; the flag is cleared before the load
    // starts, so a later call returns here even while the load is still running.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    initGrid();
    loadList(QString());
}

// Empties the grid and sets it up again; it runs before each list load, so a load that fails
// leaves no rows of an earlier list behind.
void KDDMuBanZhongXin::initGrid() {
    try {
        Grid1->clearSheet();
        Grid1->setMaxCols(5);
        Grid1->setMaxRows(0);
        // Headers and widths count from 0, grid columns from 1. The order must match the column
        // names loadList asks for.
        const char *headers[5] = {"序号", "模板名称", "更新日期", "快递公司名", "模板尺寸"};
        const double widths[5] = {0, 25, 16, 10, 10};
        for (int c = 1; c <= 5; ++c) {
            Grid1->setHeaderText(c, QString::fromUtf8(headers[c - 1]));
            Grid1->setColWidth(c, widths[c - 1]);
        }
        // Hidden columns still hold their text: Grid1_Click reads the id and the size from them,
        // install the id and the company.
        for (int c : {int(ColXh), int(ColCompany), int(ColSize)})
            Grid1->setColHidden(c, true);
        Grid1->setRowHeight(-1, 13);
        Grid1->setRowHeight(0, 17);
        Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
        Grid1->setGridLineColor(Qt::white);
        Grid1->setRowSelectMode(true);
    } catch (const std::exception &e) {
        core::showError(kWindow, QStringLiteral("initGrid"), core::describe(e));
    }
}

void KDDMuBanZhongXin::setStatus(const QString &text, const QColor &color) {
    // Changes a copy of the label's palette, so only the text colour differs and the other colours
    // stay.
    QPalette p = Label->palette();
    p.setColor(QPalette::WindowText, color);
    Label->setPalette(p);
    Label->setText(text);
}

// Loads the list at url, or the unfiltered list when url is empty, and puts it into the grid. The
// grid is expected to be set up by initGrid already.
void KDDMuBanZhongXin::loadList(const QString &url) {
    if (m_listing)
        return;
    m_listing = true;
    m_replyText.clear();
    m_listUrl = url.isEmpty() ? templatestore::serverAddress(QStringLiteral("gslist.asp")) : url;
    setStatus(QStringLiteral("正在连接网络...."), QColor(0, 0, 255));
    // Painted at once, because control does not go back to the event loop before the request below
    // begins.
    Label->repaint();
    Frame4->show();
    Frame4->repaint();

    // One byte over the limit tells a reply that is too long.
    const qint64 cap = qMin(kListBytes, core::settings::downloadCapBytes());
    QByteArray body;
    // The window may be destroyed while the request runs. self then turns null, and the function
    // must leave before it touches any member, m_listing included.
    QPointer<KDDMuBanZhongXin> self(this);
    const bool fetched = platform::http::get(m_listUrl, body, cap + 1, core::settings::downloadStallMs()).ok() &&
                         body.size() <= cap;
    if (!self)
        return;
    // Cleared before the reply is judged, so the refresh button offered after a failure can start
    // a new load.
    m_listing = false;
    // After a failed fetch m_replyText is still empty from the start of the load, and that empty
    // text goes through the same reading and validity test as a real reply.
    if (fetched)
        m_replyText = Mod_ShengJi::AnsiToStr(body);

    // The names stand in the grid's column order: value c of a row goes into grid column c + 1, so
    // 序号 lands in column 1 and 票据尺寸 in column 5.
    const core::listpage::Page page =
        core::listpage::read(m_replyText, {QStringLiteral("序号"), QStringLiteral("模板名称"), QStringLiteral("上传时间"),
                                           QStringLiteral("快递公司名"), QStringLiteral("票据尺寸")});
    Frame4->hide();
    if (!page.valid) {
        setStatus(QStringLiteral("网络连接错误，无法获得最新打印格式"), QColor(255, 0, 0));
        Command_0->show();
        Command_0->setEnabled(true);
        return;
    }
    Grid1->setMaxRows(int(page.rows.size()));
    for (int r = 0; r < int(page.rows.size()); ++r)
        for (int c = 0; c < 5; ++c)
            Grid1->setText(c + 1, r + 1, page.rows[size_t(r)][c]);
    m_previewing = false;
    // Replaces the text only, so the hint keeps the blue of the connecting message.
    Label->setText(QStringLiteral("[点击模板名称，显示单据样式图]"));
    if (page.rows.empty())
        platform::msgbox(QStringLiteral("没找到需要的模板？\r\n\r\n请联系客服：") + core::settings::supportContact(),
                         MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
}

void KDDMuBanZhongXin::Command_Click(int index) {
    // m_listing is tested before initGrid, because loadList would refuse to start and the grid
    // would have been emptied for nothing.
    if (index != 0 || m_listing)
        return;
    initGrid();
    loadList(QString());
}

void KDDMuBanZhongXin::FlatEdit1_KeyPress(int ascii) {
    // 13 is the carriage return: Enter in the company box does the same as 筛选.
    if (ascii == 13)
        PushButton1_Click(2);
}

void KDDMuBanZhongXin::PushButton1_Click(int index) {
    switch (index) {
    case 0:
        install();
        break;
    case 1:
        close();
        break;
    case 2: {
        if (m_listing)
            return;
        // Encoded so that Chinese characters, "&" or blanks in the company name stay inside the
        // kdgs value instead of breaking the query.
        const QString company = mdl_internet::URLEncode(MainModule::trimBlanks(FlatEdit1->text()));
        const QString address = templatestore::serverAddress(QStringLiteral("gslist.asp?kdgs=") + company);
        initGrid();
        // Without a root there is no address: the list load reports the failure.
        loadList(address);
        break;
    }
    case 3: {
        PictureShowMax w;
        platform::showModal(&w);
        break;
    }
    default:
        break;
    }
}

void KDDMuBanZhongXin::Grid1_Click(int col, int row) {
    Q_UNUSED(col);
    // Events handled here may reload the list or start another preview, so the row and
    // m_previewing are tested only afterwards.
    QCoreApplication::processEvents();
    if (row < 1 || row > Grid1->maxRows() || m_previewing)
        return;
    // While this is set, further clicks on the grid are ignored; each way out below that still has
    // a window must clear it again.
    m_previewing = true;
    const QString xh = Grid1->text(ColXh, row).trimmed();
    if (!isId(xh)) {
        core::showError(kWindow, QStringLiteral("Grid1_Click"), notAnIdText(xh));
        Frame1->hide();
        m_previewing = false;
        return;
    }
    Frame1->show();
    Frame1->repaint();
    Label2->setText(previewCaption(xh, Grid1->text(ColName, row), Grid1->text(ColSize, row)));
    // The picture of the template shown before never stands under the new caption.
    Image1->clear();
    const QString file = platform::programPath(QStringLiteral("tmp.jpg"));
    // Every preview uses the same tmp.jpg. The old file goes first, so a failed download cannot
    // leave the previous template's picture to be read as this one.
    QFile::remove(file);
    QCoreApplication::processEvents();

    // As in loadList, the window may be gone when the download returns.
    QPointer<KDDMuBanZhongXin> self(this);
    platform::http::Download download(fileRequest(xh, QStringLiteral("dp")), file, core::settings::downloadLimits());
    const bool fetched = download.run().ok();
    if (!self)
        return;
    // A null image stands for both a failed download and a file that cannot be decoded; fetched
    // tells the two apart below.
    const QImage picture = fetched ? platform::picture::fromFile(file) : QImage();
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
    else
        QFile::remove(file); // the enlarged view shows nothing either
    // Speaks up only when a file did arrive but is no picture.
    if (picture.isNull() && fetched)
        core::showError(kWindow, QStringLiteral("Grid1_Click"), QStringLiteral("无效的图片"));
    Frame1->hide();
    Frame1->repaint();
    m_previewing = false;
    PushButton1[3]->show();
}

// True when the name is still free, that is when the select finds no value. install asks about
// overwriting when it is false, and load_file_in_DB then skips the insert.
bool KDDMuBanZhongXin::checkName(const QString &name) {
    return !MainModule::db()
                .scalar(QStringLiteral("select 序号 from KD_快递单模板 where 模板名称=?"), {name})
                .isValid();
}

// Downloads url into the download folder as fileName and returns true on success. When a check is
// given, its verdict on the file goes into refusal; a failure before the check runs leaves refusal
// as it was, so the caller can tell a refused file from a failed transfer.
bool KDDMuBanZhongXin::downloadfile(const QString &url, const QString &fileName,
                                    const std::function<QString(const QString &)> &check, QString *refusal) {
    QCoreApplication::processEvents();
    // Joined without a separator, so templateFolder() has to end in one. install builds the same
    // folder path for reading the files, and the two must stay alike.
    const QString folder = MainModule::templateFolder() + QStringLiteral("download");
    if (!QDir().mkpath(folder)) {
        core::showError(QStringLiteral("XiaZaiGeShi"), QStringLiteral("downloadfile"),
                        QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    platform::http::Download::Check kept;
    // Holds check by reference and refusal as a plain pointer, so it may be called only while
    // downloadfile is still running.
    if (check)
        kept = [&check, refusal](const QString &file) {
            const QString why = check(file);
            if (refusal)
                *refusal = why;
            return why;
        };
    bool er = false;
    XiaZaiUP::start_download(this, url, QDir(folder).filePath(fileName), er, kept);
    return er;
}

void KDDMuBanZhongXin::install() {
    const QString time = QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const int row = Grid1->activeRow();
    if (row < 1 || row > Grid1->maxRows())
        return;
    try {
        // The cleaning may change the name, so both the listed and the cleaned form must pass the
        // file name test; from there on the cleaned one is used.
        const QString listed = Grid1->text(ColName, row);
        const QString name = MainModule::clean_SqlStr_bound(listed);
        const QString company = Grid1->text(ColCompany, row);
        const QString xh = Grid1->text(ColXh, row).trimmed();
        // The name becomes a file name in the template folder.
        if (!templatestore::safeTemplateName(listed) || !templatestore::safeTemplateName(name))
            return warn(QStringLiteral("模板名称“%1”不能用作文件名，无法下载此模板。").arg(name));
        if (!isId(xh))
            return core::showError(kWindow, QStringLiteral("PushButton1_Click"), notAnIdText(xh));
        // The question comes only for a name already in the table, and any answer but Yes ends the
        // installation before anything is downloaded.
        if (!checkName(name) &&
            platform::msgbox(QStringLiteral("该模板已经存在，是否要覆盖掉旧模板？"), MsgIcon::Question,
                             MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes)
            return;
        QCoreApplication::processEvents();

        // Report and picture reuse fixed file names, while the layout file gets the time of the
        // click, for example temp_布局093005.
        const QString report = QStringLiteral("temp_模板");
        const QString layout = QStringLiteral("temp_布局") + time;
        const QString picture = QStringLiteral("temp_底片");
        QString refusal;
        // The chain stops at the first file that fails, and the database is not touched until all
        // three have arrived. The layout has no check here; load_file_in_DB finds out whether it
        // can be read.
        if (!downloadfile(fileRequest(xh, QStringLiteral("mb")), report, reportCheck, &refusal) ||
            !downloadfile(fileRequest(xh, QStringLiteral("bj")), layout) ||
            !downloadfile(fileRequest(xh, QStringLiteral("dp")), picture, pictureCheck, &refusal)) {
            // Empty when the transfer itself failed, since an accepted file sets refusal back to
            // an empty string; then no warning is added here.
            if (!refusal.isEmpty())
                warn(refusal);
            return;
        }
        const QString folder = MainModule::templateFolder() + QStringLiteral("download/");
        if (!load_file_in_DB(company, name, folder + picture, folder + report, folder + layout))
            return;
        // With no opener named, the window reports success and stays open for further downloads.
        if (strLaiYuanForm.isEmpty()) {
            platform::msgbox(QStringLiteral("加载成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("正确"));
            platform::msgbox(QStringLiteral("操作成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("操作成功"));
            return;
        }
        // Must come before close(), because done() clears the name that handOver searches for.
        handOver(name);
        close();
    } catch (const std::exception &e) {
        core::showError(kWindow, QStringLiteral("PushButton1_Click"), core::describe(e));
    }
}

void KDDMuBanZhongXin::handOver(const QString &name) {
    // The opener is a top-level window of that name (the visible one, when
    // there are several).
    QWidget *opener = nullptr;
    // The first window of that name is taken, and a visible one found later replaces it. With a
    // hidden and a visible window of the same name the visible one gets the call, in whichever
    // order they are listed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == strLaiYuanForm && (!opener || w->isVisible()))
            opener = w;
    // Called by name, so the opener's class need not be known here; it must offer GengHuanMuBan_jk
    // as a slot or invokable method with one QString.
    if (opener)
        QMetaObject::invokeMethod(opener, "GengHuanMuBan_jk", Q_ARG(QString, name));
}

// Stores the downloaded files as template name, creating its row if needed, and makes it the
// default template. ok carries the outcome from step to step: after the first failure the later
// steps are skipped and the transaction is not committed.
bool KDDMuBanZhongXin::load_file_in_DB(const QString &company, const QString &name, const QString &picture,
                                       const QString &report, const QString &layout) {
    // The statements below, and the layout rows too, go by this cleaned name, so they all meet the
    // same row.
    const QString mbmc = MainModule::clean_SqlStr_bound(name);
    // Repaints directly, because the steps follow each other without a return to the event loop.
    auto step = [this](const QString &text) {
        Label5->setText(text);
        Label5->repaint();
    };
    // The layout import yields between lines: nothing else may start meanwhile.
    auto busy = [this](bool on) {
        // Takes in 关闭 as well, so that button cannot end the window in the middle of an import.
        for (QPushButton *b : PushButton1)
            b->setEnabled(!on);
        Command_0->setEnabled(!on);
        Grid1->setEnabled(!on);
        Frame3->setVisible(on);
    };
    busy(true);
    bool ok = false;
    try {
        platform::Database &db = MainModule::db();
        // Row, files, layout rows and flags: all of them or none.
        platform::Transaction t(db);
        // An existing row is kept with its number and company, and only its contents are replaced.
        // A new row gets the highest 序号 plus one: 8 when the highest is 7.
        ok = !checkName(mbmc) ||
             File_inout_DB::Insert_File_Name_Easy(
                 QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1) values (?,?,?)"),
                 {MainModule::get_Max_id(QStringLiteral("序号"), QStringLiteral("KD_快递单模板")) + 1, mbmc,
                  MainModule::clean_SqlStr_bound(company)});
        // Picks the row for both file imports; the column name given next to it says where the
        // file goes.
        const QString row = QStringLiteral("select * from KD_快递单模板 where 模板名称 = ?");
        if (ok) {
            step(QStringLiteral("正在导入底片文件..."));
            ok = File_inout_DB::upGeShiFile(picture, row, QStringLiteral("图片"), {mbmc});
        }
        if (ok) {
            step(QStringLiteral("正在导入模板文件..."));
            ok = File_inout_DB::upGeShiFile(report, row, QStringLiteral("格式文件"), {mbmc});
        }
        if (ok) {
            step(QStringLiteral("正在进行布局解析..."));
            QStringList lines;
            QString error;
            // An unreadable layout shows its error here and only sets ok to false; the picture and
            // report stored just before are then not committed either.
            ok = layoutcsv::readFile(layout, lines, error);
            if (!ok) {
                core::showError(QStringLiteral("KuaiDiDanDaoRu"), QStringLiteral("JieXiBuJuCsv"), error);
            } else {
                layoutcsv::LineLoop loop;
                loop.bar = ProgressBar1;
                loop.maximum = 70;
                loop.resetBar = true;
                loop.templateName = mbmc;
                loop.window = kWindow;
                layoutcsv::storeLines(lines, loop);
            }
        }
        if (ok) {
            step(QStringLiteral("正在刷新模板列表..."));
            db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 常用='1' WHERE 模板名称 = ?"), {mbmc});
            // The default mark is cleared on every row first and then set on this one; the other
            // way round, the new mark would be wiped too and no template would be the default.
            db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 默认=''"));
            db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 默认='1' WHERE 模板名称 = ?"), {mbmc});
            // Reached only when every step above succeeded.
            t.commit();
        }
    } catch (const std::exception &e) {
        ok = false;
        // The controls are released before the message appears, so the window does not stand
        // locked behind it. The transaction object is gone by now, as leaving the try block
        // destroyed it.
        busy(false);
        core::showError(kWindow, QStringLiteral("load_file_in_DB"), core::describe(e));
        return false;
    }
    // Also reached when a step failed without an exception, so the controls come back in that case
    // too.
    busy(false);
    return ok;
}
