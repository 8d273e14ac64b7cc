/*
 * Runs the waybill entry window: boxes and ticks lie over a picture of the paper form, placed by a
 * template's stored layout and filled from history or from the last sender. Each control carries
 * its field's name as a tag, through which layouts, sender data and the routing mark find it.
 * init_Form empties the window and load_MuBan lays out a template, whose picture is looked up by
 * the name in Text2. KaiDanXuHao and m_keyIsWorkRow say which row is shown and steer the previous
 * and next buttons. Places are kept in twips beside the pixel geometry, so saving an unmoved
 * layout does not round it.
 */
#include "waybill/kuaididan.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/picture.h"
#include "platform/seams.h"
#include "templates/templatestore.h"
#include "waybill/mubanmenu.h"
#include "waybill/piliang.h"
#include "waybill/tiaozheng.h"
#include "waybill/waybillrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

using core::describe;
using platform::quoteIdent;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

using waybill::kTwipsPerPixel;
using waybill::pixelsOf;
const char *const kTagProperty = "tag";

// Reads the tag that set_Tag stores as a dynamic property. A null widget, or one not tagged yet,
// gives an empty text.
QString tagOf(const QWidget *w) { return w ? w->property(kTagProperty).toString() : QString(); }

// Text the program writes into a box shows from its start, as a clerk reads it.
void showText(QLineEdit *box, const QString &text) {
    box->setText(text);
    box->setCursorPosition(0);
}

QString bound(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

const QString kRecognitionWindow = QStringLiteral("KuaiDiDanDZSB");

// The address book behind ▼ number i: 0 senders, 1 recipients.
QString bookWindow(int i) { return i == 0 ? QStringLiteral("FaJianRenList") : QStringLiteral("ShouJianRenList"); }

} // namespace

const QStringList &KuaiDiDan::fieldTags() { return waybill::fieldTags(); }

KuaiDiDan::KuaiDiDan(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("快递单---填单"));
    // The controls come first, because the helpers and connectPanel are given this window and work
    // on what it contains. No template is loaded here; that waits for ensureLoaded, when the
    // template name is known.
    buildControls();
    tiaoZheng = new TiaoZheng(this);
    muBanMenu = new MuBanMenu(this);
    // The zero timer lets the menu finish its own handling before the modal dialog starts.
    connect(MoRenZhiSheZhi, &QAction::triggered, this,
            [this] { QTimer::singleShot(0, this, [this] { MoRenZhiSheZhi_Click(); }); });
    piliang::connectPanel(*this);
}

KuaiDiDan::~KuaiDiDan() {
    // The adjustment and template-menu helpers filter this window's events:
    // they go first, so no event reaches them through a half-destroyed window.
    delete tiaoZheng;
    tiaoZheng = nullptr;
    delete muBanMenu;
    muBanMenu = nullptr;
}

void KuaiDiDan::buildControls() {
    // Client area: the picture's design rectangle (225, 1020, 13039 × 7200
    // twips: 23 × 12.7 cm, the usual waybill paper) with the button row above
    // it and the batch panel below.
    setFixedSize(935, 612);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::NoFrame);
    placeTwips(Image1, QRectF(225, 1020, 13039, 7200));

    const QString boxStyle = QStringLiteral(
        "QLineEdit { background: rgba(255, 255, 240, 190); border: 1px solid #7a8fb8; padding: 0 2px; }"
        "QLineEdit:focus { border: 1px solid #d04020; }");
    // Box i, label i and entry i of fieldTags belong together. The starting grid has 12 boxes to a
    // column: box 13 is in column 1, row 1, at 1500 + 3300 = 4800 and 1200 + 450 = 1650 twips.
    for (int i = 0; i < kTextCount; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->hide();
        Label1 << label;
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setStyleSheet(boxStyle);
        // Design places: a grid over the picture, used only until a layout loads.
        placeTwips(box, QRectF(1500 + (i / 12) * 3300, 1200 + (i % 12) * 450, 1800, 300));
        connect(box, &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
        box->installEventFilter(this); // double click: the address books
        Text1 << box;
    }
    for (int i = 0; i < kCheckCount; ++i) {
        auto *tick = new QCheckBox(this);
        tick->setObjectName(QStringLiteral("CheckBox2_%1").arg(i));
        tick->setStyleSheet(QStringLiteral("QCheckBox { background: transparent; }"));
        placeTwips(tick, QRectF(600 + i * 450, 6900, 210, 225));
        CheckBox2 << tick;
    }
    for (int i = 0; i < 2; ++i) {
        cmd_list[i] = new QPushButton(QStringLiteral("▼"), this);
        cmd_list[i]->setObjectName(QStringLiteral("cmd_list_%1").arg(i));
        placeTwips(cmd_list[i], QRectF(4000, 1200 + i * 450, 300, 300));
        connect(cmd_list[i], &QPushButton::clicked, this, [this, i] { cmd_list_Click(i); });
        cmd_list[i]->setFocusPolicy(Qt::NoFocus); // Tab goes from box to box
        // The books are other windows: usable once registered.
        cmd_list[i]->setEnabled(core::windows::has(bookWindow(i)));
    }

    // Top bar: template name, key, print state, then the button row.
    auto *muBanLabel = new QLabel(QStringLiteral("当前模板："), this);
    muBanLabel->setObjectName(QStringLiteral("Label3"));
    muBanLabel->setGeometry(15, 8, 66, 22);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setGeometry(81, 8, 220, 22);
    cmd1 = new QPushButton(QStringLiteral("▼"), this);
    cmd1->setObjectName(QStringLiteral("cmd1"));
    cmd1->setGeometry(301, 8, 22, 22);
    cmd1->setFocusPolicy(Qt::NoFocus);
    auto *xuHaoLabel = new QLabel(QStringLiteral("单据序号："), this);
    xuHaoLabel->setObjectName(QStringLiteral("Label5"));
    xuHaoLabel->setGeometry(340, 8, 66, 22);
    KaiDanXuHao = new QLabel(this);
    KaiDanXuHao->setObjectName(QStringLiteral("开单序号"));
    KaiDanXuHao->setGeometry(406, 8, 70, 22);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(480, 8, 80, 22);
    Label2->setStyleSheet(QStringLiteral("color: #c00000;"));

    // The order fixes the index each button passes to PushButton_Click, and buttons 3 and 4 are
    // also enabled, shown or hidden by index, so a new caption in the middle shifts them all.
    const QStringList captions{QStringLiteral("前一单"),   QStringLiteral("后一单"),  QStringLiteral("设置"),
                               QStringLiteral("修改模板"), QStringLiteral("淘宝地址识别"), QStringLiteral("保存"),
                               QStringLiteral("打印预览"), QStringLiteral("立即打印"), QStringLiteral("开新单")};
    int x = 15;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        // Only the fifth button is wider. With a gap of 6 the buttons start at 15, 109, 203, 297,
        // 391, 507 and so on, and the last ends at 877, inside the window's 935.
        const int w = i == 4 ? 110 : 88;
        b->setGeometry(x, 36, w, 28);
        x += w + 6;
        connect(b, &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        PushButton << b;
    }
    PushButton[3]->setEnabled(core::windows::has(QStringLiteral("SheJiGeShi")));
    PushButton[4]->setEnabled(core::windows::has(kRecognitionWindow));

    JieMianSheZhi = new QMenu(this);
    JieMianSheZhi->setObjectName(QStringLiteral("界面设置"));
    JieMianSheZhi->setTitle(QStringLiteral("界面设置"));
    TiaoZhengJieMian = JieMianSheZhi->addAction(QStringLiteral("调整界面"));
    TiaoZhengJieMian->setObjectName(QStringLiteral("调整界面"));
    TiaoZhengJieMian->setCheckable(true);
    JieMianSheZhi->addSeparator();
    MoRenZhiSheZhi = JieMianSheZhi->addAction(QStringLiteral("默认值设置"));
    MoRenZhiSheZhi->setObjectName(QStringLiteral("默认值设置"));
    JieMianSheZhi->addSeparator();
    HuiFuXiTongJieMian = JieMianSheZhi->addAction(QStringLiteral("恢复系统界面"));
    HuiFuXiTongJieMian->setObjectName(QStringLiteral("恢复系统界面"));

    // Batch panel below the picture.
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    Frame3->setGeometry(15, 555, 902, 50);
    const QStringList batchCaptions{QStringLiteral("第二步：批量打印"), QStringLiteral("第一步：导入EXCEL"),
                                    QStringLiteral("批量识别淘宝地址")};
    // Index and place differ: button 1, the first step, stands leftmost at 10, button 2 at 220 and
    // button 0 at 430.
    const int batchX[] = {430, 10, 220};
    for (int i = 0; i < batchCaptions.size(); ++i) {
        auto *b = new QPushButton(batchCaptions[i], Frame3);
        b->setObjectName(QStringLiteral("PushButton1_%1").arg(i));
        b->setGeometry(batchX[i], 10, 200, 30);
        b->setEnabled(false); // enabled as their windows land (piliang::connectPanel)
        PushButton1 << b;
    }
    lblGongTongBianHao = new QLabel(Frame3);
    lblGongTongBianHao->setObjectName(QStringLiteral("lbl共通编号"));
    lblGongTongBianHao->setGeometry(650, 10, 120, 30);
    Frame3->hide();

    Image1->lower();
    // Comes last because it goes through the finished lists by index. Until it has run,
    // get_kj_by_tag finds no control by its field name.
    set_Tag(false);
}

// ---------------------------------------------------------------- helpers

QRectF KuaiDiDan::twipsOf(const QWidget *w) const {
    auto it = m_twips.constFind(w);
    // Twips kept for an element stand as long as it was not moved in pixels.
    if (it != m_twips.constEnd() && pixelsOf(*it) == w->geometry())
        return *it;
    return waybill::twipsOf(w->geometry());
}

// Keeps the exact twips beside the whole-pixel geometry. twipsOf returns them as long as they
// still give the same pixels, so a control moved by dragging drops its old value without having to
// report the move.
void KuaiDiDan::placeTwips(QWidget *w, const QRectF &twips) {
    m_twips.insert(w, twips);
    w->setGeometry(pixelsOf(twips));
}

// Gives array elements a name with their index, such as "Text1(13)", and other widgets their
// object name. save_JieMian stores these names with the layout rows, so a changed format would no
// longer match the rows already stored. w must not be null.
QString KuaiDiDan::controlName(const QWidget *w) const {
    if (w == Image1)
        return QStringLiteral("Image1");
    // Compared as widgets: casting a tick box to a line edit to look it up is undefined.
    const auto indexIn = [w](const auto &list) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (static_cast<const QWidget *>(list[i]) == w)
                return i;
        return qsizetype(-1);
    };
    if (const qsizetype i = indexIn(Text1); i >= 0)
        return QStringLiteral("Text1(%1)").arg(i);
    if (const qsizetype i = indexIn(CheckBox2); i >= 0)
        return QStringLiteral("CheckBox2(%1)").arg(i);
    return w->objectName();
}

// Asks whether the control would be visible inside this window, not whether it is on screen. The
// layout and data are loaded before show(), when isVisible() would still be false for every box.
bool KuaiDiDan::isShown(const QWidget *w) const { return w && w->isVisibleTo(this); }

bool KuaiDiDan::isTagShown(const QString &tag) const {
    return isShown(const_cast<KuaiDiDan *>(this)->get_kj_by_tag(tag));
}

// The setting is read at each call, so a choice made in the defaults dialog counts from the next
// new waybill on. A value other than "空白", an empty one included, means the last sender is filled
// in.
bool KuaiDiDan::senderDefaultIsBlank() const {
    QString v;
    mod_ini::read_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("寄件人默认值"), v);
    return v == QStringLiteral("空白");
}

// ---------------------------------------------------------------- tags

void KuaiDiDan::set_Tag(bool showTag) {
    const QStringList &tags = fieldTags();
    for (int i = 0; i < Text1.size(); ++i)
        Text1[i]->setProperty(kTagProperty, tags[i]);
    for (int i = 0; i < CheckBox2.size(); ++i)
        CheckBox2[i]->setProperty(kTagProperty, waybill::tickTags()[i]);
    Image1->setProperty(kTagProperty, kPictureTag);
    // The tags are set before the texts, because each change of text runs Text1_Change, which
    // looks at the tag. Both modes overwrite the boxes: with field names for the adjustment,
    // otherwise with nothing, so unsaved input is lost here.
    for (int i = 0; i < Text1.size(); ++i)
        Text1[i]->setText(showTag ? tags[i] : QString());
}

// Searches the boxes first, then the ticks, and returns the first match or null. The picture is
// not found here; get_KongJian adds it for the layout.
QWidget *KuaiDiDan::get_kj_by_tag(const QString &strTag) {
    for (QLineEdit *box : Text1)
        if (tagOf(box) == strTag)
            return box;
    for (QCheckBox *tick : CheckBox2)
        if (tagOf(tick) == strTag)
            return tick;
    return nullptr;
}

// Refuses ticks, unknown tags and hidden boxes with false and changes nothing then. writeHiddenTag
// is the variant that writes whether or not the box is shown.
bool KuaiDiDan::set_text_by_tag(const QString &strTag, const QString &text) {
    auto *box = qobject_cast<QLineEdit *>(get_kj_by_tag(strTag));
    if (!box || !isShown(box))
        return false;
    showText(box, text);
    return true;
}

// No value means that no text box carries the tag, which differs from a box that is there but
// empty.
std::optional<QString> KuaiDiDan::tagText(const QString &tag) const {
    auto *box = qobject_cast<QLineEdit *>(const_cast<KuaiDiDan *>(this)->get_kj_by_tag(tag));
    return box ? std::optional<QString>(box->text()) : std::nullopt;
}

bool KuaiDiDan::writeHiddenTag(const QString &tag, const QString &text) {
    auto *box = qobject_cast<QLineEdit *>(get_kj_by_tag(tag));
    if (box)
        showText(box, text);
    return box;
}

void KuaiDiDan::Text1_Change(int index) {
    // The region boxes and the street box together are the recipient's
    // address: the shown region boxes that are filled decide their parts of
    // the mark, the street box fills the rest.
    static const QStringList regions{QStringLiteral("收件人省份"), QStringLiteral("收件人城市"),
                                     QStringLiteral("收件人区县")};
    // Runs at every change of any box, whether typed or set by the program, so it leaves early
    // unless the box is part of the recipient's address.
    const QString tag = tagOf(Text1[index]);
    if (!tag.contains(QStringLiteral("收件人地址")) && !regions.contains(tag))
        return;
    auto *mark = qobject_cast<QLineEdit *>(get_kj_by_tag(QStringLiteral("大头笔")));
    if (!mark || !isShown(mark))
        return;
    my_mod::RegionFields fields;
    // Points to the fields in the order of regions, so one loop fills all three. A hidden or
    // missing region box leaves its field empty.
    QString *parts[] = {&fields.province, &fields.city, &fields.district};
    for (int i = 0; i < regions.size(); ++i) {
        auto *box = qobject_cast<QLineEdit *>(get_kj_by_tag(regions[i]));
        if (box && isShown(box))
            *parts[i] = bound(box->text());
    }
    QString street;
    // Unlike the region boxes, the street box counts even when the layout hides it.
    if (auto *box = qobject_cast<QLineEdit *>(get_kj_by_tag(QStringLiteral("收件人地址"))))
        street = bound(box->text());
    // Setting the mark runs Text1_Change once more, for the mark's own box. Its tag is no address
    // field, so that call returns at once and there is no endless round.
    showText(mark, my_mod::get_DaTouBi(street, m_daTouBiCS, fields));
}

// ---------------------------------------------------------------- window life

void KuaiDiDan::ensureLoaded() {
    // Loads once per window. The callers set m_muBanMC beforehand, since init_Form takes the
    // template from it. The flag is set before the load, so a call from within the load does not
    // start it again.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void KuaiDiDan::Form_Load() {
    m_loaded = true;
    init_Form();
}

// The order matters: clear_Form sets the tags by which the layout finds its controls, and Text2
// must hold the template name before load_MuBan, because load_DiPian looks up the picture by
// Text2.
void KuaiDiDan::init_Form() {
    m_adjustMode = false;
    clear_Form();
    Text2->setText(m_muBanMC);
    load_MuBan(m_muBanMC);
}

// Empties boxes and ticks and closes the adjustment panel, but leaves the template name, the key
// and the layout. KaiXinDan relies on that to start a new waybill on the same form.
void KuaiDiDan::clear_Form() {
    set_Tag(false);
    clear_Text();
    clear_GouXuan();
    tiaoZheng->Frame1->hide();
}

// Runs whenever the window becomes active, also after a dialog over it closes. A mark setting
// changed there is thus used by Text1_Change from the next address change on.
void KuaiDiDan::Form_Activate() {
    show_BiaoQian();
    m_daTouBiCS = my_mod::get_DaTouBiCS();
}

bool KuaiDiDan::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void KuaiDiDan::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // A window opened over the history window cannot be minimized away from it.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        m_callerName != QStringLiteral("MainForm")) {
        // The state is put back after the current change has been handled. jk1 and jk2 leave
        // m_callerName unset, so their windows come back too.
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
    }
}

bool KuaiDiDan::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        // A watched object that is no line edit casts to null, which is not in Text1 and gives -1.
        // The event itself goes on to the box, which still selects the word.
        const int index = Text1.indexOf(qobject_cast<QLineEdit *>(watched));
        // The book opens after the double click's own handling is done.
        if (index >= 0)
            QTimer::singleShot(0, this, [this, index] { Text1_DblClick(index); });
    }
    return QWidget::eventFilter(watched, e);
}

void KuaiDiDan::cmd_list_Click(int index) {
    if (index != 0 && index != 1)
        return;
    std::unique_ptr<QWidget> book(core::windows::create(bookWindow(index)));
    // The book is known here only as a QWidget, so jk1 is called by name through its meta-object.
    // The direct connection runs it to its end before the unique_ptr deletes the book.
    if (book)
        QMetaObject::invokeMethod(book.get(), "jk1", Qt::DirectConnection, Q_ARG(QWidget *, this), Q_ARG(QString, kName));
}

void KuaiDiDan::Text1_DblClick(int index) {
    // Any box of a group opens its book: 寄件人姓名 the senders, 收件人地址 the recipients. Boxes of neither
    // group do nothing.
    const QString tag = tagOf(Text1[index]);
    if (tag.contains(QStringLiteral("寄件人")))
        cmd_list_Click(0);
    if (tag.contains(QStringLiteral("收件人")))
        cmd_list_Click(1);
}

void KuaiDiDan::closeEvent(QCloseEvent *e) {
    // Nothing asks about unsaved input: the work row keeps the last save.
    m_muBanMC.clear();
    // Brings back the main window that jk3 hid. The name is cleared first, so a repeated close
    // does not show it again. For jk1 and jk2 the local event loop is ended below instead, which
    // lets runModal return.
    if (m_callerName == QStringLiteral("MainForm")) {
        m_callerName.clear();
        if (m_caller)
            m_caller->show();
    }
    if (m_modalLoop)
        m_modalLoop->quit();
    e->accept();
}

void KuaiDiDan::prepare_jk1(const QString &dh, const QString &mbmc) {
    m_muBanMC = mbmc;
    // Must come before load_data, because a first load empties all boxes. The key shown afterwards
    // belongs to history, so m_keyIsWorkRow is cleared and 前一单 and 后一单 can start from it.
    ensureLoaded();
    load_data(dh.toLongLong());
    KaiDanXuHao->setText(dh);
    m_keyIsWorkRow = false;
    Frame3->hide();
    PushButton1[2]->hide();
}

void KuaiDiDan::prepare_jk2(const QString &mbmc) {
    if (mbmc.isEmpty())
        platform::msgbox(QStringLiteral("必须选择一个默认格式"));
    m_muBanMC = mbmc;
    ensureLoaded();
    // Done after ensureLoaded, whose clearing would otherwise wipe the sender again.
    if (!senderDefaultIsBlank())
        get_JiJianRen();
    Frame3->hide();
    PushButton1[2]->hide();
}

void KuaiDiDan::jk1(QWidget *aa, const QString &dh, const QString &mbmc) {
    prepare_jk1(dh, mbmc);
    runModal(aa);
}

void KuaiDiDan::jk2(QWidget *aa, const QString &mbmc) {
    prepare_jk2(mbmc);
    runModal(aa);
}

// Blocks until the window is closed or destroyed, then lets it delete itself. It must therefore be
// created with new, and the caller must not use it after the call has returned to the event loop.
void KuaiDiDan::runModal(QWidget *owner) {
    if (owner)
        setParent(owner, Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    // The owner may destroy the window while the loop runs. destroyed then ends the loop, and self
    // keeps the code below from touching members that are gone.
    QPointer<KuaiDiDan> self(this);
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_modalLoop = &loop;
    show();
    loop.exec();
    if (self) {
        // The loop lives on this function's stack, so closeEvent must not find the pointer after
        // it has ended.
        m_modalLoop = nullptr;
        deleteLater();
    }
}

// Unlike jk1 and jk2 this returns at once: the window stays open by itself, deletes itself on
// closing, and aa stays hidden meanwhile. isPL chooses between the batch panel, with the sender of
// the last batch, and the single waybill with its recognition button.
void KuaiDiDan::jk3(QWidget *aa, const QString &mbmc, bool isPL) {
    if (mbmc.isEmpty())
        platform::msgbox(QStringLiteral("必须选择一个默认格式"));
    m_muBanMC = mbmc;
    ensureLoaded();
    const bool blank = senderDefaultIsBlank();
    if (!isPL) {
        Frame3->hide();
        PushButton[4]->show();
        PushButton1[2]->hide();
        setWindowTitle(QStringLiteral("快递单-单张打印"));
        if (!blank)
            get_JiJianRen();
    } else {
        Frame3->show();
        PushButton[4]->hide();
        PushButton1[2]->show();
        setWindowTitle(QStringLiteral("快递单-批量打印"));
        if (!blank)
            get_JiJianRen_PL();
    }
    setAttribute(Qt::WA_DeleteOnClose);
    show();
    if (aa)
        aa->hide();
    m_caller = aa;
    m_callerName = aa ? aa->objectName() : QString();
}

// ---------------------------------------------------------------- work row

waybill::Waybill KuaiDiDan::currentWaybill() const {
    // Field i is taken from box i, so the lists must keep the order of fieldTags. Whether a
    // control is shown travels along, because a hidden box can hold text as well, for example from
    // writeHiddenTag.
    waybill::Waybill w;
    w.templateName = Text2->text();
    for (int i = 0; i < waybill::kFieldCount; ++i) {
        w.fields[size_t(i)] = Text1[i]->text();
        w.fieldShown[size_t(i)] = isShown(Text1[i]);
    }
    for (int i = 0; i < waybill::kTickCount; ++i) {
        w.ticks[size_t(i)] = CheckBox2[i]->isChecked();
        w.tickShown[size_t(i)] = isShown(CheckBox2[i]);
    }
    return w;
}

// Stores the input and shows the key of the saved row. m_keyIsWorkRow then marks that number as no
// history key, so historyKey refuses it. If saving throws, the error is shown and m_saved and the
// key stay as they were.
bool KuaiDiDan::save_data() {
    try {
        m_saved = std::make_shared<platform::RecordSet>(
            waybill::saveWorkRow(MainModule::db(), currentWaybill(), QDateTime::currentDateTime()));
        KaiDanXuHao->setText(m_saved->text(0, QStringLiteral("序号")));
        m_keyIsWorkRow = true;
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("save_data"), describe(e));
        return false;
    }
}

void KuaiDiDan::load_data(qint64 id) { loadBoxesFrom(waybill::kHistoryTable, id); }

void KuaiDiDan::loadBoxesFrom(const QString &table, qint64 id) {
    try {
        const std::optional<waybill::Waybill> w = waybill::loadRow(MainModule::db(), table, id);
        // A key without a row changes nothing and gives no message.
        if (!w)
            return;
        // Index order: the stored routing mark (box 45) is written after the
        // address (box 20), so it wins over the one computed from the address.
        for (int i = 0; i < waybill::kFieldCount; ++i)
            showText(Text1[i], w->fields[size_t(i)]);
        for (int i = 0; i < waybill::kTickCount; ++i)
            CheckBox2[i]->setChecked(w->ticks[size_t(i)]);
        // Only the name is set. The controls keep their places until load_MuBan runs, as
        // loadAndShow does right after.
        Text2->setText(w->templateName);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("load_data"), describe(e));
    }
}

// Keeps the template and layout on screen. The key is cleared, so 前一单 goes to the newest history
// row and 后一单 does nothing.
void KuaiDiDan::KaiXinDan() {
    clear_Form();
    KaiDanXuHao->clear();
    m_keyIsWorkRow = false;
    if (!senderDefaultIsBlank())
        get_JiJianRen();
}

namespace {
// Takes the sender from the first row the query returns. The tags double as column names: the box
// tagged 寄件人姓名 reads the column 寄件人姓名. With no row the boxes keep their text.
void fillSender(KuaiDiDan &w, const QString &sql) {
    try {
        platform::RecordSet rs = MainModule::db().query(sql);
        if (rs.empty())
            return;
        for (QLineEdit *box : w.Text1) {
            const QString tag = tagOf(box);
            if (tag.contains(QStringLiteral("寄件人")))
                showText(box, rs.text(0, tag));
        }
    } catch (const std::exception &) {
        // The boxes keep what they had.
    }
}
} // namespace

void KuaiDiDan::get_JiJianRen() {
    fillSender(*this, QStringLiteral("select * from KD_业务_快递_开单 order by 序号 desc limit 1"));
}

void KuaiDiDan::get_JiJianRen_PL() {
    fillSender(*this, QStringLiteral("select * from KD_批量_共通 order by 序号 desc limit 1"));
}

void KuaiDiDan::PushButton_Click(int index) {
    switch (index) {
    case 0:
        getqyd(bound(KaiDanXuHao->text()));
        break;
    case 1:
        gethyd(bound(KaiDanXuHao->text()));
        break;
    case 2: {
        QPushButton *b = PushButton[2];
        JieMianSheZhi->popup(mapToGlobal(QPoint(b->x(), b->y() + b->height())));
        break;
    }
    case 3:
        XiuGaiMoBan();
        break;
    case 4:
        // The unique_ptr deletes the window when its modal run ends, while its parent still
        // exists, so it is not deleted a second time as a child.
        if (std::unique_ptr<QWidget> dzsb{core::windows::create(kRecognitionWindow)}) {
            // It writes its result into its owner's boxes.
            dzsb->setParent(this, dzsb->windowFlags());
            platform::showModal(dzsb.get());
        }
        break;
    case 5:
        if (save_data())
            platform::msgbox(QStringLiteral("保存成功"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
        else
            platform::msgbox(QStringLiteral("保存出错"), MsgIcon::None, MsgButtons::Ok,
                             QStringLiteral("错误提示"));
        break;
    // Preview and printing go ahead only when the save has succeeded. On a failure save_data has
    // already shown the error, so nothing more is said here.
    case 6:
        if (save_data())
            DaYinYuLan();
        break;
    case 7:
        if (save_data())
            LiJiDaYin();
        break;
    case 8:
        KaiXinDan();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- previous / next

void KuaiDiDan::loadAndShow(qint64 key) {
    KaiDanXuHao->setText(QString::number(key));
    m_keyIsWorkRow = false;
    // load_data puts the row's template name into Text2, which the next line and load_DiPian read.
    // The other way round, the row would appear on the previous waybill's form.
    load_data(key);
    load_MuBan(bound(Text2->text()));
}

namespace {
// The history row holding the key shown, or nothing.
std::optional<qint64> historyKey(const QString &strXH, bool keyIsWorkRow) {
    bool ok = false;
    const qint64 k = strXH.toLongLong(&ok);
    // A work row's key is refused even when history happens to hold the same number, as that would
    // be another waybill. Text that is no number is refused before the database is asked.
    if (keyIsWorkRow || !ok || !waybill::historyHas(MainModule::db(), k))
        return std::nullopt;
    return k;
}

// The history row to show from key on, going to older or newer rows. A row
// whose template was deleted cannot be laid out: the rows from it on are
// stepped over to the nearest one whose template is there, and its template
// is named once.
std::optional<qint64> showableHistoryKey(std::optional<qint64> key, bool older) {
    if (!key)
        return key;
    platform::Database &db = MainModule::db();
    const std::optional<waybill::Waybill> row = waybill::loadRow(db, waybill::kHistoryTable, *key);
    if (!row || templatestore::templateExists(row->templateName))
        return key;
    // With rows 5, 6 and 7 and the template of 6 deleted, going older from 6 gives 5 and going
    // newer gives 7. If no row is left in that direction, the result is empty after the message.
    const std::optional<qint64> shown = waybill::historyKeyWithTemplate(db, *key, older);
    templatestore::showTemplateMissing(row->templateName);
    return shown;
}
} // namespace

void KuaiDiDan::getqyd(const QString &strXH) {
    try {
        // No key means a waybill not saved yet, so stepping back begins at the newest history row.
        // An empty history leaves the window as it is.
        if (KaiDanXuHao->text().isEmpty()) {
            if (const std::optional<qint64> newest = showableHistoryKey(
                    MainModule::get_Max_id(QStringLiteral("序号"), waybill::kHistoryTable), true))
                loadAndShow(*newest);
            return;
        }
        const std::optional<qint64> prev =
            showableHistoryKey(waybill::previousHistoryKey(MainModule::db(), historyKey(strXH, m_keyIsWorkRow)), true);
        if (prev)
            loadAndShow(*prev);
        else
            platform::msgbox(QStringLiteral("目前已经是第一条单据了！"), MsgIcon::Exclamation, MsgButtons::Ok,
                             QStringLiteral("提示"));
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("getqyd"), describe(e));
    }
}

void KuaiDiDan::gethyd(const QString &strXH) {
    try {
        if (KaiDanXuHao->text().isEmpty())
            return;
        // A key not in history, such as that of a row just saved, has no next row and leads
        // straight to the question about a new waybill.
        const std::optional<qint64> found = historyKey(strXH, m_keyIsWorkRow);
        const std::optional<qint64> next =
            found ? showableHistoryKey(waybill::nextHistoryKey(MainModule::db(), *found), false) : std::nullopt;
        if (next) {
            loadAndShow(*next);
            return;
        }
        if (platform::msgbox(QStringLiteral("已经是最后一条单据了！\n\n是否要开一票新单据？"), MsgIcon::Question,
                             MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes)
            return;
        // Goes back to the template in m_muBanMC and lays it out again, because the rows stepped
        // through may have used others. KaiXinDan, by contrast, stays on the form shown.
        init_Form();
        KaiDanXuHao->clear();
        m_keyIsWorkRow = false;
        if (!senderDefaultIsBlank())
            get_JiJianRen();
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("gethyd"), describe(e));
    }
}

// ---------------------------------------------------------------- screen layout

void KuaiDiDan::load_MuBan(const QString &mbmc) {
    // The picture starts hidden and reappears only when the layout lists it. The picture is found
    // by Text2 and the places by mbmc, so both must name the same template. An error in the layout
    // is shown, and the labels are still set to where the boxes are.
    Image1->hide();
    load_DiPian();
    try {
        load_JieMian(mbmc);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("load_JieMian"), describe(e));
    }
    set_BiaoQian();
    update();
}

void KuaiDiDan::load_DiPian() {
    Image1->setScaledContents(true);
    load_pic(bound(Text2->text()));
}

void KuaiDiDan::hide_KongJian() {
    for (QLineEdit *box : Text1)
        box->hide();
    for (QCheckBox *tick : CheckBox2)
        tick->hide();
    cmd_list[0]->hide();
    cmd_list[1]->hide();
}

void KuaiDiDan::load_JieMian(const QString &mbmc) {
    // Everything is hidden first, since the query returns only the elements to show; a control
    // without a row must not remain from the previous template. With no rows at all the boxes stay
    // hidden after the message.
    hide_KongJian();
    const std::vector<waybill::LayoutRow> rows = waybill::shownLayout(MainModule::db(), mbmc);
    if (rows.empty()) {
        platform::msgbox(QStringLiteral("界面加载出错，无配置信息"), MsgIcon::Critical, MsgButtons::Ok,
                         QStringLiteral("提示"));
        return;
    }
    for (const waybill::LayoutRow &row : rows) {
        QWidget *w = get_KongJian(row.tag);
        if (!w)
            continue; // a tag no element carries: the other rows still load
        placeTwips(w, row.twips);
        w->show();
        // The ▼ takes its place from the name box, so it is set only after that box has been
        // placed. set_cmd_list ignores name tags other than the sender's and the recipient's.
        if (row.tag.contains(QStringLiteral("姓名")))
            set_cmd_list(row.tag);
    }
    setTabOrderByPlace();
}

namespace {
// Rows of boxes whose heights overlap, top down; each row left to right.
QList<QWidget *> readingOrder(QList<QWidget *> widgets) {
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> out;
    for (int start = 0; start < widgets.size();) {
        int bottom = widgets[start]->geometry().bottom();
        int end = start + 1;
        // bottom() is the last pixel inside: a box at y 10, 20 high, ends at 29, so one at 25
        // joins its row and one at 30 begins the next. The limit grows with each box taken in, so
        // a chain of overlapping boxes is one row.
        while (end < widgets.size() && widgets[end]->y() <= bottom) {
            bottom = std::max(bottom, widgets[end]->geometry().bottom());
            ++end;
        }
        QList<QWidget *> row = widgets.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        out << row;
        start = end;
    }
    return out;
}
} // namespace

// Tab goes through the sender, the recipient, the other boxes and then the ticks, each group in
// reading order, however the groups lie on the form. Hidden controls are left out, so this has to
// run again after each change of the layout.
void KuaiDiDan::setTabOrderByPlace() {
    QList<QWidget *> sender, recipient, rest, ticks;
    for (QLineEdit *box : Text1) {
        if (!isShown(box))
            continue;
        const QString tag = tagOf(box);
        (tag.startsWith(QStringLiteral("寄件人")) ? sender
         : tag.startsWith(QStringLiteral("收件人")) ? recipient
                                                    : rest) << box;
    }
    for (QCheckBox *tick : CheckBox2)
        if (isShown(tick))
            ticks << tick;
    const QList<QWidget *> order =
        readingOrder(sender) + readingOrder(recipient) + readingOrder(rest) + readingOrder(ticks);
    // The pairs are linked from front to back, as each call puts the second widget behind the
    // first. With fewer than two controls there is nothing to link.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget *KuaiDiDan::get_KongJian(const QString &strTag) {
    if (QWidget *w = get_kj_by_tag(strTag))
        return w;
    if (tagOf(Image1) == strTag)
        return Image1;
    return nullptr;
}

void KuaiDiDan::set_cmd_list(const QString &strTag) {
    int which;
    QLineEdit *box;
    if (strTag == QStringLiteral("寄件人姓名")) {
        which = 0;
        // The fixed numbers 2 and 13 must be the places of the two name tags in fieldTags;
        // reordering the tags means changing them here too.
        box = Text1[2];
    } else if (strTag == QStringLiteral("收件人姓名")) {
        which = 1;
        box = Text1[13];
    } else {
        return;
    }
    const QRectF b = twipsOf(box);
    const QRectF own = twipsOf(cmd_list[which]);
    // The button touches the box's right edge, takes its height and keeps its own width: a box at
    // 1500, 1800 wide, puts it at 3300 twips.
    placeTwips(cmd_list[which], QRectF(b.left() + b.width(), b.top(), own.width(), b.height()));
    cmd_list[which]->show();
}

void KuaiDiDan::set_BiaoQian() {
    for (int i = 0; i < Text1.size(); ++i) {
        QLabel *label = Label1[i];
        label->setText(tagOf(Text1[i]) + QStringLiteral("："));
        // The size must be settled before the move, which uses the width to let the label end
        // where the box begins.
        label->adjustSize();
        const QRectF box = twipsOf(Text1[i]);
        // The label sits 1 percent of the box's top further down: a top of 3000 twips gives 3030
        // before the change to pixels.
        label->move(Text1[i]->x() - label->width(), qRound(box.top() * 1.01 / kTwipsPerPixel));
    }
}

void KuaiDiDan::show_BiaoQian() {
    // The picture has the captions printed on it, so the labels appear only without it, and only
    // beside boxes that are shown.
    const bool pictureHidden = !isShown(Image1);
    for (int i = 0; i < Label1.size(); ++i)
        Label1[i]->setVisible(pictureHidden && isShown(Text1[i]));
}

void KuaiDiDan::clear_Text() {
    for (QLineEdit *box : Text1)
        box->clear();
}

void KuaiDiDan::clear_GouXuan() {
    for (QCheckBox *tick : CheckBox2)
        tick->setChecked(false);
}

bool KuaiDiDan::save_JieMian() {
    const QString name = bound(Text2->text());
    QList<QWidget *> elements;
    for (QLineEdit *box : Text1)
        elements << box;
    for (QCheckBox *tick : CheckBox2)
        elements << tick;
    elements << Image1;
    std::vector<waybill::LayoutRow> rows;
    rows.reserve(size_t(elements.size()));
    // Hidden controls are stored too, marked as not shown, so their places are not lost. twipsOf
    // returns the exact kept value for those that were not moved.
    for (QWidget *w : elements)
        rows.push_back({controlName(w), tagOf(w), twipsOf(w), isShown(w)});
    // All rows or none: a failure keeps the stored layout and the window in
    // the adjustment mode, so nothing the user arranged is lost unsaid.
    try {
        waybill::saveLayout(MainModule::db(), name, kName, rows);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("save_JieMian"), describe(e));
        return false;
    }
    m_adjustMode = false;
    // Takes the field names shown during the adjustment out of the boxes again. This and the end
    // of the mode come after the save, so a failed save leaves the user where he was.
    set_Tag(false);
    tiaoZheng->Frame1->hide();
    setTabOrderByPlace();
    return true;
}

// Names the layout table, its key column and the two columns that identify a row, for updateLoaded
// in up_XianShi. It is built at the first call and the same object is returned afterwards.
const core::RowKind &KuaiDiDan::layoutRowKind() {
    static const core::RowKind k{QStringLiteral("KD_界面设置"), QStringLiteral("编号"),
                                 {QStringLiteral("模板名称"), QStringLiteral("控件名称")}};
    return k;
}

bool KuaiDiDan::up_XianShi(const core::LoadedRow &bianHao, const QString &xianShi) {
    return core::updateLoaded(MainModule::db(), layoutRowKind(), bianHao, QStringLiteral("显示=?"), {xianShi});
}

// ---------------------------------------------------------------- template picture

void KuaiDiDan::load_pic(const QString &name) {
    const QString failure = QStringLiteral("出错:KuaiDiDan，过程：load_pic,加载模板底片出错");
    try {
        platform::RecordSet rs = MainModule::db().query(
            QStringLiteral("select 模板名称,图片 from KD_快递单模板 where 模板名称 =?"), {name});
        // A template without a row is reported and the earlier picture stays set; load_MuBan goes
        // on to the layout in either case.
        if (rs.empty()) {
            platform::msgbox(failure, MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
            return;
        }
        ShowPic(rs, 0);
    } catch (const std::exception &e) {
        platform::msgbox(failure + describe(e), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
    }
}

void KuaiDiDan::ShowPic(const platform::RecordSet &rsd, int row) {
    // Straight from the field's bytes; no scratch file.
    try {
        const QVariant v = rsd.value(row, QStringLiteral("图片"));
        const QByteArray bytes = v.toByteArray();
        const QImage picture = platform::picture::fromBytes(bytes);
        // Bytes that give no image leave the label's pixmap as it was, and so does an error while
        // reading them. Neither shows a message.
        if (!picture.isNull())
            Image1->setPixmap(QPixmap::fromImage(picture));
    } catch (const std::exception &) {
    }
}
