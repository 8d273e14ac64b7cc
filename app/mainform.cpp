/*
 * Builds the main window and sends its buttons and menus to the other windows. The constructor
 * makes the top bar, navigation, work area and menus in that order, then load() sets the texts,
 * picks the edition and places everything. A click arrives by index in SSCommand2_Click(), which
 * finds the window's name in kFunctionWindows and opens it through openModal(), openWaybill() or
 * adminOnly(). The tables at the top and the SSCommand2 array share one numbering, so an index has
 * to mean the same button in all of them. Closing the window ends the program through
 * g_endProgram.
 */
#include "app/mainform.h"

#include "app/pictures.h"
#include "app/weblink.h"
#include "app/welcome.h"
#include "templates/templatestore.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/settings.h"
#include "core/windows.h"
#include "platform/seams.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void exitProgram() { QCoreApplication::exit(0); }
// What ending the program means, shared by the main window and the login window. Unless
// setEndProgram() replaces it, it leaves the event loop with code 0.
std::function<void()> g_endProgram = exitProgram;

// Layout sizes are given in twips, 15 to a pixel at 96 dpi. The division drops the remainder: 1260
// gives 84 pixels, 50 gives 3.
constexpr int twips(int t) { return t / 15; }

// A colour given as a Windows value (blue-green-red).
QColor fromBgr(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// The window behind each SSCommand2 button, by index. An empty name means no window: the button
// stays enabled and its click opens nothing. Several buttons may share a window, which is then
// told apart in SSCommand2_Click(), as 9 and 13 are for ChaXunTJ.
const char *const kFunctionWindows[MainForm::kFunctionButtons] = {
    "ShouJianRenList", "FaJianRenList", "KDDMuBanZhongXin", "", "KuaiDiDan", "KuaiDiDanList", "", "KuaiDiDan",
    "KuaiDiDan_xls_DaoRu", "ChaXunTJ", "", "ZiLiao", "ZiLiao", "ChaXunTJ", "ZiLiao", "ZiLiao", "ZiLiao", "ZiLiao",
    "ZiLiao", "ZiLiao", "ZiLiao", "CaoZuoYuan", "MiMa", "YaSuoDB", "", "GeShiGL", "HuiFuDB", "BeiFen",
    "XiTongSheZhi", "GongSiXX", "", "", "", ""};

// Pairs an index with its caption, so the table can leave out buttons that have none.
struct Caption {
    int index;
    const char *text;
};
// The texts of 11, 12 and 14 to 20 are more than labels: SSCommand2_Click() hands them to the
// ZiLiao window as LeiBie, and buildMenus() uses them as menu texts. Changing one changes the
// category passed on. Indexes 9, 10, 13 and 33 are absent because those buttons show a picture and
// a tooltip.
const Caption kCaptions[] = {
    {0, "常用收件人"}, {1, "常用寄件人"}, {2, "模板中心"}, {3, "模板设置"}, {4, "单张打印"}, {5, "打印历史"},
    {6, "物流跟踪"}, {7, "批量打印"}, {8, " 批量导入"}, {11, "送货车号"}, {12, "付款方式"}, {14, "计量单位"},
    {15, "开票方式"}, {16, "送货方式"}, {17, "客户类别"}, {18, "地区资料"}, {19, "颜色"}, {20, "产品类别"},
    {21, "操作员设置"}, {22, "修改密码"}, {23, "优化数据库"}, {24, "如何开第一张快递单"}, {25, "打印格式管理"},
    {26, "数据恢复"}, {27, "数据备份"}, {28, "系统参数设置"}, {29, "公司资料"}, {30, "如何调整偏移量"},
    {31, "如何修改模板"}, {32, "其他使用技巧"}};

// Buttons hidden as the window is designed (Load hides 3 as well).
constexpr int kHiddenButtons[] = {3, 6, 8, 21, 22, 25, 29};
// The buttons the delivery-note edition shows.
constexpr int kEditionButtons[] = {21, 22, 25, 29};
// The nine basic-data buttons, in the order of their panel.
constexpr int kJiChuZiLiaoButtons[9] = {11, 12, 14, 15, 16, 17, 18, 19, 20};

// The minimum size grows with the caption, so a wide font does not cut it off. The resize matters
// for buttons that sit in no layout, such as those of the top bar and the upper row, which are
// placed by hand.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, QSize min) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    const QSize hint = b->sizeHint();
    b->setMinimumSize(qMax(min.width(), hint.width() + 8), qMax(min.height(), hint.height()));
    b->resize(b->minimumSize());
    return b;
}

QLabel *picture(QWidget *parent, const char *name, const QPixmap &pm) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pm);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

// An index outside the table gives an empty name, the same as a button without a window.
QString MainForm::functionWindow(int index) {
    return index >= 0 && index < kFunctionButtons ? QString::fromLatin1(kFunctionWindows[index]) : QString();
}

// An empty function puts the default back, so g_endProgram stays callable.
void MainForm::setEndProgram(std::function<void()> end) { g_endProgram = end ? std::move(end) : exitProgram; }

void MainForm::endProgram() {
    if (g_endProgram)
        g_endProgram();
}

// The order of the build steps counts: buildMenus() reads captions from the buttons that
// buildWorkArea() made, and load() touches widgets of all four steps, down to placing SSFrameHelp
// along with the top bar.
MainForm::MainForm(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    SSFrame[0] = new QFrame(central);
    SSFrame[0]->setObjectName(QStringLiteral("SSFrame_0"));
    SSFrame[0]->setFixedHeight(twips(1260));
    v->addWidget(SSFrame[0]);

    SSSplitter = new QSplitter(Qt::Horizontal, central);
    SSSplitter->setObjectName(QStringLiteral("SSSplitter"));
    SSSplitter->setChildrenCollapsible(false);
    SSSplitter->setHandleWidth(3);
    v->addWidget(SSSplitter, 1);
    SSFrame[1] = new QFrame(SSSplitter);
    SSFrame[1]->setObjectName(QStringLiteral("SSFrame_1"));
    SSFrame[2] = new QFrame(SSSplitter);
    SSFrame[2]->setObjectName(QStringLiteral("SSFrame_2"));
    SSSplitter->addWidget(SSFrame[1]);
    SSSplitter->addWidget(SSFrame[2]);
    SSSplitter->setStretchFactor(0, 0);
    SSSplitter->setStretchFactor(1, 1);
    // The navigation starts 207 pixels wide and the work area 842. The stretch factors above give
    // later growth to the work area.
    SSSplitter->setSizes({twips(3105), twips(15735 - 3105)});

    buildTopBar();
    buildNavigation();
    buildWorkArea();
    buildMenus();
    // The menu bar's height is added on top of the 583 pixels, so it takes nothing from the area
    // below.
    resize(twips(15735), twips(8745) + menuBar()->sizeHint().height());
    load();
}

// The widgets get no layout here; placeTopBar() positions them by their sizes, so each needs its
// final size before that runs.
void MainForm::buildTopBar() {
    QFrame *bar = SSFrame[0];
    bar->setStyleSheet(QStringLiteral(
        "#SSFrame_0 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0d47a1, stop:1 #1976d2); }"
        "#SSFrame_0 QLabel { color: white; }"));
    Label2 = new QLabel(bar);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont title(QStringLiteral("华文中宋"));
    title.setPointSize(22);
    title.setBold(true);
    Label2->setFont(title);
    Label3 = new QLabel(QStringLiteral("版本号："), bar);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(bar);
    Label4->setObjectName(QStringLiteral("Label4"));
    PushButton1_0 = makeButton(bar, QStringLiteral("PushButton1_0"), QStringLiteral("视频教程"), {88, 28});
    Command3 = new QPushButton(bar);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setIcon(QIcon(app::pictures::chatBubble(24, QColor(0xff, 0xb3, 0x00))));
    Command3->setIconSize(QSize(24, 24));
    Command3->setFlat(true);
    Command3->setCursor(Qt::PointingHandCursor);
    Command3->setToolTip(QStringLiteral("在线客服"));
    Command3->resize(32, 30);
    Label5 = new QLabel(QStringLiteral("技术支持QQ："), bar);
    Label5->setObjectName(QStringLiteral("Label5"));
    text = new QLineEdit(bar);
    text->setObjectName(QStringLiteral("text"));
    text->setReadOnly(true);
    QString number = core::settings::supportContact().trimmed();
    // Label5 already says QQ, so a leading QQ in either case is cut: "QQ 12345" is shown as
    // "12345".
    if (number.startsWith(QLatin1String("QQ"), Qt::CaseInsensitive))
        number = number.mid(2).trimmed();
    text->setText(number);
    // At least 110 pixels wide, more when the number needs it, with 16 pixels for frame and
    // margins.
    text->resize(qMax(110, text->fontMetrics().horizontalAdvance(number) + 16), 26);
    Label7 = new QLabel(QStringLiteral("联系电话：") + core::settings::supportTelephone(), bar);
    Label7->setObjectName(QStringLiteral("Label7"));
    for (QLabel *l : {Label3, Label5, Label7}) {
        QFont f = l->font();
        f.setPointSize(10);
        l->setFont(f);
    }
    connect(PushButton1_0, &QPushButton::clicked, this, &MainForm::ShiPinJiaoCheng_Click);
    connect(Command3, &QPushButton::clicked, this, &MainForm::Command3_Click);
}

void MainForm::buildNavigation() {
    QFrame *pane = SSFrame[1];
    pane->setMinimumWidth(twips(2400));
    pane->setStyleSheet(QStringLiteral("#SSFrame_1 { background: #e3ecf7; }"));
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);
    Label1 = new QLabel(QStringLiteral("主功能导航"), pane);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont hf = Label1->font();
    hf.setPointSize(14);
    hf.setBold(true);
    Label1->setFont(hf);
    Label1->setAlignment(Qt::AlignCenter);
    v->addWidget(Label1);
    const char *captions[5] = {"快递管理", "网店订单", "系统设置", "基础资料", "系统设置"};
    for (int i = 0; i < 5; ++i) {
        auto *b = makeButton(pane, QStringLiteral("SSCommand1_%1").arg(i), QString::fromUtf8(captions[i]), {150, 44});
        QFont f = b->font();
        f.setPointSize(13);
        b->setFont(f);
        // makeButton() measured the caption in the default font, so the minimum is worked out
        // again for 13 points.
        b->setMinimumSize(qMax(150, b->sizeHint().width() + 8), qMax(44, b->sizeHint().height()));
        SSCommand1[size_t(i)] = b;
        v->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { SSCommand1_Click(i); });
    }
    SSCommand1[3]->hide();
    SSCommand1[4]->hide();
    v->addStretch(1);
}

void MainForm::buildWorkArea() {
    QFrame *work = SSFrame[2];
    // The filter reports size changes of the work area that leave the window's own size alone,
    // such as a dragged splitter handle.
    work->installEventFilter(this);

    // refreshAvailability() uses each slot without a null test. The fn() calls below therefore
    // have to cover each index from 0 to kFunctionButtons - 1; a new index needs a button here
    // even if it stays hidden.
    for (int i = 0; i < kFunctionButtons; ++i)
        SSCommand2[size_t(i)] = nullptr;
    auto caption = [](int index) {
        for (const auto &c : kCaptions)
            if (c.index == index)
                return QString::fromUtf8(c.text);
        return QString();
    };
    // Makes a function button, enters it in SSCommand2 and wires it up. The size is measured again
    // because the font grows to 12 points after makeButton(). The event filter gives the hover
    // look, and the index is captured by value, so each button reports its own number.
    auto fn = [&](QWidget *parent, int index, QSize min) {
        auto *b = makeButton(parent, QStringLiteral("SSCommand2_%1").arg(index), caption(index), min);
        QFont f = b->font();
        f.setPointSize(12);
        b->setFont(f);
        const QSize hint = b->sizeHint();
        b->setMinimumSize(qMax(min.width(), hint.width() + 8), qMax(min.height(), hint.height()));
        b->resize(b->minimumSize());
        b->installEventFilter(this);
        SSCommand2[size_t(index)] = b;
        connect(b, &QPushButton::clicked, this, [this, index] { SSCommand2_Click(index); });
        return b;
    };

    // The always-present row.
    const QColor row[4] = {QColor(0x1e, 0x88, 0xe5), QColor(0x43, 0xa0, 0x47), QColor(0xfb, 0x8c, 0x00),
                           QColor(0x8e, 0x24, 0xaa)};
    const char *rowGlyph[4] = {"收", "寄", "模", "设"};
    for (int i = 0; i < 4; ++i) {
        auto *b = fn(work, i, {128, 40});
        b->setIcon(QIcon(app::pictures::tile(24, row[i], QString::fromUtf8(rowGlyph[i]))));
        b->setIconSize(QSize(24, 24));
        // The icon widens the size hint, so the width is taken once more after it is set.
        b->setMinimumWidth(b->sizeHint().width() + 8);
        b->resize(b->minimumSize());
    }
    for (int i = 0; i < 3; ++i) {
        auto *l = new QFrame(work);
        l->setObjectName(QStringLiteral("Line2_%1").arg(i));
        l->setFrameShape(QFrame::VLine);
        l->setFrameShadow(QFrame::Sunken);
        Line2[size_t(i)] = l;
    }

    // A hidden button that marks a position: load() moves the four panels to it, and
    // placeWorkArea() measures their size from it. Moving it moves all the panels.
    Command1 = new QPushButton(QStringLiteral("位置标签"), work);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(12, 66, 90, 24);
    Command1->hide();

    const char *panelCaptions[4] = {"送货管理", "送货统计", "基础资料", "系统设置"};
    // The four panels lie on top of each other at Command1's position; load() and
    // SSCommand1_Click() hide them all before showing one.
    for (int i = 0; i < 4; ++i) {
        auto *g = new QGroupBox(QString::fromUtf8(panelCaptions[i]), work);
        g->setObjectName(QStringLiteral("Frame1_%1").arg(i));
        QFont f = g->font();
        f.setPointSize(11);
        f.setBold(true);
        g->setFont(f);
        Frame1[size_t(i)] = g;
    }
    // Children inherit the bold font of their group box; this turns it off for captioned buttons.
    auto plainFont = [](QWidget *w) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
    };

    // 送货管理: the road of a waybill, pictures above their buttons.
    {
        QGroupBox *g = Frame1[0];
        Image1_0 = picture(g, "Image1_0", app::pictures::tile(96, QColor(0x1e, 0x88, 0xe5), QStringLiteral("单张")));
        Image2_0 = picture(g, "Image2_0", app::pictures::arrow(56, 30, QColor(0x90, 0xa4, 0xae)));
        Image1_1 = picture(g, "Image1_1", app::pictures::tile(96, QColor(0x43, 0xa0, 0x47), QStringLiteral("批量")));
        Image3_0 = picture(g, "Image3_0", app::pictures::arrow(56, 30, QColor(0x90, 0xa4, 0xae)));
        Image4 = picture(g, "Image4", app::pictures::tile(96, QColor(0xfb, 0x8c, 0x00), QStringLiteral("历史")));
        Image5 = picture(g, "Image5", app::pictures::databasePicture(64, QColor(0x78, 0x90, 0x9c)));
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(12);
        grid->addWidget(Image1_0, 0, 0);
        grid->addWidget(Image2_0, 0, 1);
        grid->addWidget(Image1_1, 0, 2);
        grid->addWidget(Image3_0, 0, 3);
        grid->addWidget(Image4, 0, 4);
        grid->addWidget(Image5, 0, 5);
        // The three arrays are read together: button 4 goes to column 0 under Image1_0, 7 to
        // column 2 under Image1_1 and 5 to column 4 under Image4. 6 and 8 share column 5, in rows
        // 1 and 2 under Image5.
        const int order[5] = {4, 7, 5, 6, 8};
        const int cols[5] = {0, 2, 4, 5, 5};
        const int rows[5] = {1, 1, 1, 1, 2};
        for (int k = 0; k < 5; ++k) {
            auto *b = fn(g, order[k], {128, 44});
            plainFont(b);
            grid->addWidget(b, rows[k], cols[k], Qt::AlignHCenter);
        }
        // Row 3 and column 6 are empty and take up the spare room, which keeps the pictures and
        // buttons together at the top left. The other panels do the same with their first empty
        // row and column.
        grid->setRowStretch(3, 1);
        grid->setColumnStretch(6, 1);
    }
    // 送货统计: picture buttons.
    {
        QGroupBox *g = Frame1[1];
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setSpacing(18);
        const int order[4] = {9, 13, 10, 33};
        const char *glyph[4] = {"年", "月", "统", "表"};
        const char *tip[4] = {"本年销售统计", "本月对账单", "统计", "报表"};
        const QColor colour[4] = {QColor(0x00, 0x89, 0x7b), QColor(0x39, 0x49, 0xab), QColor(0x6d, 0x4c, 0x41),
                                  QColor(0x54, 0x6e, 0x7a)};
        for (int k = 0; k < 4; ++k) {
            auto *b = fn(g, order[k], {104, 104});
            b->setIcon(QIcon(app::pictures::tile(88, colour[k], QString::fromUtf8(glyph[k]))));
            b->setIconSize(QSize(88, 88));
            b->setToolTip(QString::fromUtf8(tip[k]));
            grid->addWidget(b, 0, k);
        }
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(4, 1);
    }
    // 基础资料: the nine basic-data lists.
    {
        QGroupBox *g = Frame1[2];
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setSpacing(14);
        for (int k = 0; k < 9; ++k) {
            auto *b = fn(g, kJiChuZiLiaoButtons[k], {140, 44});
            plainFont(b);
            // Fills three rows of three: button 15, at k = 3, starts the second row.
            grid->addWidget(b, k / 3, k % 3);
        }
        grid->setRowStretch(3, 1);
        grid->setColumnStretch(3, 1);
    }
    // 系统设置: the shown entries first, the hidden ones after them.
    {
        QGroupBox *g = Frame1[3];
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setSpacing(14);
        const int order[8] = {28, 23, 27, 26, 21, 22, 29, 25};
        const char *glyph[8] = {"参", "优", "备", "恢", "员", "密", "司", "格"};
        const QColor colour[8] = {QColor(0x8e, 0x24, 0xaa), QColor(0x15, 0x65, 0xc0), QColor(0x2e, 0x7d, 0x32),
                                  QColor(0xc6, 0x28, 0x28), QColor(0x54, 0x6e, 0x7a), QColor(0x54, 0x6e, 0x7a),
                                  QColor(0x54, 0x6e, 0x7a), QColor(0x54, 0x6e, 0x7a)};
        for (int k = 0; k < 8; ++k) {
            auto *b = fn(g, order[k], {170, 48});
            plainFont(b);
            b->setIcon(QIcon(app::pictures::tile(28, colour[k], QString::fromUtf8(glyph[k]))));
            b->setIconSize(QSize(28, 28));
            b->setMinimumWidth(qMax(170, b->sizeHint().width() + 8));
            b->resize(b->minimumSize());
            // Two to a row, so 28, 23, 27 and 26 fill rows 0 and 1. The other four lie in rows 2
            // and 3, and hiding them leaves no gap between shown buttons.
            grid->addWidget(b, k / 2, k % 2);
        }
        grid->setRowStretch(4, 1);
        grid->setColumnStretch(2, 1);
    }
    // Help links: designed but never shown.
    {
        // Built although load() hides it, because its buttons fill slots 24 and 30 to 32 of
        // SSCommand2 and placeTopBar() moves the frame.
        SSFrameHelp = new QFrame(work);
        SSFrameHelp->setObjectName(QStringLiteral("SSFrameHelp"));
        SSFrameHelp->setFrameShape(QFrame::StyledPanel);
        auto *hv = new QVBoxLayout(SSFrameHelp);
        Label6 = new QLabel(QStringLiteral("使用说明"), SSFrameHelp);
        Label6->setObjectName(QStringLiteral("Label6"));
        hv->addWidget(Label6);
        for (int index : {24, 30, 31, 32}) {
            auto *b = fn(SSFrameHelp, index, {150, 28});
            hv->addWidget(b);
        }
        SSFrameHelp->adjustSize();
    }
    // Four of these, 21, 22, 25 and 29, are shown again by load() in the delivery-note edition.
    for (int index : kHiddenButtons)
        SSCommand2[size_t(index)]->hide();
}

// Builds 系统设置, 送货单 and 帮助. The 送货单 menu follows kEditionEntries, and its actions are stored under
// the same index, which refreshAvailability() and SongHuoDan_Click() rely on.
void MainForm::buildMenus() {
    xtsz = menuBar()->addMenu(QStringLiteral("系统设置"));
    xtsz->setObjectName(QStringLiteral("xtsz"));
    songHuoDan = menuBar()->addMenu(QStringLiteral("送货单"));
    songHuoDan->setObjectName(QStringLiteral("送货单"));
    for (int e = 0; e < int(kEditionEntries.size()); ++e) {
        const QString caption = QString::fromUtf8(kEditionEntries[size_t(e)].caption);
        if (e == kJiChuZiLiaoEntry) {
            jiChuZiLiao = songHuoDan->addMenu(caption);
            jiChuZiLiao->setObjectName(caption);
            // The submenu's own action takes the entry's slot, so no slot of songHuoDanActions
            // stays unset.
            songHuoDanActions[size_t(e)] = jiChuZiLiao->menuAction();
            for (int k = 0; k < 9; ++k) {
                const int index = kJiChuZiLiaoButtons[k];
                QAction *a = jiChuZiLiao->addAction(SSCommand2[size_t(index)]->text());
                a->setObjectName(a->text());
                // A menu item goes through the same click handler as its button and so hands over
                // the same LeiBie.
                connect(a, &QAction::triggered, this, [this, index] { SSCommand2_Click(index); });
                jiChuZiLiaoActions[size_t(k)] = a;
            }
            continue;
        }
        QAction *a = songHuoDan->addAction(caption);
        a->setObjectName(caption);
        connect(a, &QAction::triggered, this, [this, e] { SongHuoDan_Click(e); });
        songHuoDanActions[size_t(e)] = a;
    }
    bangZhu = menuBar()->addMenu(QStringLiteral("帮助"));
    bangZhu->setObjectName(QStringLiteral("帮助"));
    auto item = [this](QMenu *m, const char *name, const char *caption, void (MainForm::*slot)()) {
        QAction *a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separator = [](QMenu *m, const char *name) {
        QAction *a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actChangYongMoBanGuanLi = item(xtsz, "常用模板管理", "常用模板管理", &MainForm::ChangYongMoBanGuanLi_Click);
    actX = separator(xtsz, "x");
    actChuShiHua = item(xtsz, "初始化", "系统初始化", &MainForm::ChuShiHua_Click);
    actGuanYu = item(bangZhu, "关于本软件", "关于本软件", &MainForm::GuanYuBenRuanJian_Click);
    actA = separator(bangZhu, "a");
    actShiPinJiaoCheng = item(bangZhu, "视频教程", "视频教程", &MainForm::ShiPinJiaoCheng_Click);
}

// Enables what can be opened: an entry is greyed out when core::windows does not know its window.
// It needs the buttons and menu actions to exist, so it runs after the build steps.
void MainForm::refreshAvailability() {
    for (int i = 0; i < kFunctionButtons; ++i) {
        const QString w = functionWindow(i);
        // The printing buttons check the default template and the
        // administrator entries check the operator without their windows.
        const bool checksFirst = i == 4 || i == 7 || i == 21 || i == 29;
        SSCommand2[size_t(i)]->setEnabled(w.isEmpty() || checksFirst || core::windows::has(w));
    }
    actChangYongMoBanGuanLi->setEnabled(core::windows::has(QStringLiteral("KuaiDiDanGeShi")));
    actChuShiHua->setEnabled(core::windows::has(QStringLiteral("KuaiDiDanClear")));
    actGuanYu->setEnabled(core::windows::has(QStringLiteral("about")));
    // Covers the submenu's entry too, through the menu action kept in its slot; the nine items
    // inside are set by the loop after this one.
    for (size_t e = 0; e < kEditionEntries.size(); ++e)
        songHuoDanActions[e]->setEnabled(core::windows::has(QString::fromLatin1(kEditionEntries[e].window)));
    for (QAction *a : jiChuZiLiaoActions)
        a->setEnabled(core::windows::has(QStringLiteral("ZiLiao")));
}

// Brings the freshly built window to its starting state. Visibility is settled before the placing
// at the end, because placeWorkArea() gives hidden buttons no room.
void MainForm::load() {
    // Every step on its own: a failing one is passed over.
    try {
        SSCommand1[1]->hide();
        SSCommand1[2]->show();
        SSFrameHelp->hide();
    } catch (...) {
    }
    setWindowTitle(QStringLiteral("墨鹭rozezez"));
    Label2->setText(QStringLiteral("墨鹭rozezez"));
    Label2->adjustSize();
    const QString version = QString::fromLatin1(MOLU_VERSION);
    Label4->setText(version + QStringLiteral("  （单机版）"));
    Label4->adjustSize();
    for (QGroupBox *g : Frame1) {
        g->hide();
        g->move(Command1->pos());
    }
    Frame1[0]->show();

    // Stays empty if the query fails or finds no row; write_update_ini() is called all the same.
    QString dbVersion;
    try {
        const auto rs = MainModule::db().query(QStringLiteral("select BanBenHao from 版本号"));
        if (!rs.empty())
            dbVersion = rs.text(0, QStringLiteral("BanBenHao"));
    } catch (...) {
    }
    try {
        mod_ini::write_update_ini(version, dbVersion);
    } catch (...) {
    }

    SSCommand2[3]->hide();
    // The third line separates button 2 from button 3 and would stand alone once 3 is hidden.
    Line2[2]->hide();
    // Form_Activate() treats 0 as not yet activated.
    m_activated = 0;

    // The delivery-note edition: the statistics panel's navigation button,
    // the administration buttons and the menu 送货单.
    try {
        m_songHuoDanBan = mod_ini::read_SongHuoDanBan();
    } catch (...) {
        // A failing read counts as the plain edition, which keeps the additional buttons and the
        // 送货单 menu hidden.
        m_songHuoDanBan = false;
    }
    SSCommand1[1]->setVisible(m_songHuoDanBan);
    for (int index : kEditionButtons)
        SSCommand2[size_t(index)]->setVisible(m_songHuoDanBan);
    songHuoDan->menuAction()->setVisible(m_songHuoDanBan);
    refreshAvailability();
    placeTopBar();
    placeWorkArea();
}

// Places the right-hand group from right to left, each widget measured from the one before, so the
// order of the moves counts. With a bar of 1049 pixels and text 110 wide, text goes to 1049 - 110
// - 20 = 919, and Label5 ends 3 pixels before it.
void MainForm::placeTopBar() {
    const int W = SSFrame[0]->width();
    Label2->move(20, 8);
    Label3->adjustSize();
    Label3->move(24, Label2->y() + Label2->height() + 2);
    // Starts where Label3 ends, so Label3 has to be sized and moved first.
    Label4->move(Label3->x() + Label3->width(), Label3->y());
    Label5->adjustSize();
    Label7->adjustSize();
    const int y = 14;
    text->move(W - text->width() - twips(300), y);
    Label5->move(text->x() - Label5->width() - twips(50), y + (text->height() - Label5->height()) / 2);
    Command3->move(Label5->x() - Command3->width() - twips(300), y - 2);
    SSFrameHelp->move(SSFrame[2]->width() - SSFrameHelp->width() - 20, 8);
    Label7->move(W - Label7->width() - twips(300), y + text->height() + 12);
    PushButton1_0->move(Command3->x() - PushButton1_0->width() - twips(500), y - 1);
}

// Lays out the upper row from left to right and fits the panels to the space left. A first button
// 128 wide puts its line at 12 + 128 + 10 = 150 and the next button at 164.
void MainForm::placeWorkArea() {
    const QFrame *work = SSFrame[2];
    int x = 12;
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = SSCommand2[size_t(i)];
        b->move(x, 12);
        // isHidden() is asked, not isVisible(): load() calls this before the window is shown, when
        // isVisible() is false for each child. A hidden button adds nothing to x.
        if (b->isHidden())
            continue;
        x += b->width() + 10;
        if (i < 3) {
            Line2[size_t(i)]->setGeometry(x, 14, 4, b->height() - 4);
            x += 14;
        }
    }
    const QPoint at = Command1->pos();
    // All four panels get the same rectangle, hidden ones too, so changing panels needs no new
    // layout. 12 pixels stay free at the right and bottom, and 200 is the smallest size either
    // way.
    for (QGroupBox *g : Frame1)
        g->setGeometry(at.x(), at.y(), qMax(200, work->width() - at.x() - 12), qMax(200, work->height() - at.y() - 12));
}

void MainForm::resizeEvent(QResizeEvent *e) {
    QMainWindow::resizeEvent(e);
    placeTopBar();
}

// Looks again at each show, so windows registered or removed since load() are taken into account.
void MainForm::showEvent(QShowEvent *e) {
    refreshAvailability();
    QMainWindow::showEvent(e);
}

bool MainForm::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QMainWindow::event(e);
}

// Does two jobs: it places the widgets again when the work area changes size, and it underlines
// and colours a function button under the mouse. The event is passed on in both cases, so the
// buttons go on working as usual.
bool MainForm::eventFilter(QObject *watched, QEvent *e) {
    if (watched == SSFrame[2] && e->type() == QEvent::Resize) {
        // Both are placed, since the help frame's position, set in placeTopBar(), depends on the
        // width of the work area.
        placeWorkArea();
        placeTopBar();
    } else if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        if (auto *b = qobject_cast<QPushButton *>(watched);
            b && std::find(SSCommand2.begin(), SSCommand2.end(), b) != SSCommand2.end()) {
            const bool over = e->type() == QEvent::Enter;
            QFont f = b->font();
            f.setUnderline(over);
            b->setFont(f);
            QPalette p = b->palette();
            // 16711680 is 0xFF0000, and fromBgr() takes the high byte as blue, so the caption
            // turns blue; 0 turns it black again on leaving.
            p.setColor(QPalette::ButtonText, fromBgr(over ? 16711680u : 0u));
            b->setPalette(p);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Ending the program is asked for outright, so other windows still open, such as a waybill, do not
// keep it running under the default handler.
void MainForm::closeEvent(QCloseEvent *e) {
    e->accept();
    QMainWindow::closeEvent(e);
    endProgram();
}

// Windows are activated again and again, for instance when a dialog closes, so m_activated lets
// the first time through alone. It is set before the welcome window is planned, or closing that
// window could bring it up once more.
void MainForm::Form_Activate() {
    if (m_activated != 0)
        return;
    m_activated = 1;
    QString value;
    mod_ini::read_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("显示欢迎界面"), value);
    // A missing setting or "0" shows the welcome window; another value, such as "1", suppresses
    // it. The zero timer lets the activation event finish first, since the modal window would
    // otherwise run inside its handler.
    if (value.isEmpty() || value == QLatin1String("0"))
        QTimer::singleShot(0, this, &MainForm::showWelcome);
}

void MainForm::showWelcome() {
    // The pointer turns null if the window is destroyed while it is shown, and the delete then
    // does nothing.
    QPointer<Welcome> w = new Welcome(this);
    platform::showModal(w);
    delete w.data();
}

// Button and panel numbers differ: 0 and 1 open the panel of the same number, but 2 opens
// Frame1[3]. Another index leaves all panels hidden.
void MainForm::SSCommand1_Click(int index) {
    for (QGroupBox *g : Frame1)
        g->hide();
    if (index == 0)
        Frame1[0]->show();
    else if (index == 1)
        Frame1[1]->show();
    else if (index == 2)
        Frame1[3]->show();
}

// Creates the named window, lets handOver fill it, shows it and deletes it. handOver runs before
// the showing, so the user sees the filled fields from the start. An exception at any step is
// swallowed here, and the delete after the block still removes a window already created.
void MainForm::openModal(const QString &name, const std::function<void(QWidget *)> &handOver) {
    QPointer<QWidget> w;
    try {
        // Held in a QPointer, so a window that deletes itself on closing is not deleted twice.
        w = core::windows::create(name);
        if (!w)
            return;
        if (handOver)
            handOver(w);
        platform::showModal(w);
    } catch (...) {
    }
    delete w.data();
}

// Opens the waybill window for a single print or a batch. The default template is looked up first,
// and without one the user is asked for it and no window is made. Unlike openModal(), this does
// not wait for the window to close.
void MainForm::openWaybill(bool batch) {
    std::optional<QString> found;
    try {
        found = templatestore::defaultTemplate();
    } catch (...) {
        return; // a failing query: no window, no message
    }
    if (!found) {
        templatestore::askForDefaultTemplate();
        return;
    }
    const QString mbmc = *found;
    QWidget *w = core::windows::create(QStringLiteral("KuaiDiDan"));
    if (!w)
        return;
    // Nobody keeps the pointer after this method, so the window has to delete itself when closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Q_ARG compares types by name. A plain this would be a MainForm pointer and would not match
    // the QWidget * written there.
    QWidget *self = this;
    // jk3 is called by name, so its parameters have to stay QWidget *, QString and bool, in this
    // order. If the call cannot be made, the window is deleted here, as it would otherwise remain
    // without being closed.
    if (!QMetaObject::invokeMethod(w, "jk3", Qt::DirectConnection, Q_ARG(QWidget *, self), Q_ARG(QString, mbmc),
                                   Q_ARG(bool, batch)))
        delete w;
}

// Lets operator number 1 through and shows others a message. The id is text, set at sign-in, and
// is compared as a number: " 1 " and "01" both pass, while an empty or non-numeric id fails.
void MainForm::adminOnly(const QString &name) {
    bool ok = false;
    if (MainModule::CaoZuoYuan_ID.trimmed().toInt(&ok) == 1 && ok) {
        openModal(name);
        return;
    }
    platform::msgbox(QStringLiteral("只有[系统管理员]才能做此操作！"), platform::MsgIcon::Critical, platform::MsgButtons::Ok,
                     QStringLiteral("提示"));
}

// The common way in for function buttons and the 基础资料 menu items. Cases that prepare their window
// hand openModal() a function; the rest fall to the default, where an empty name, as for 3, 6, 10
// and 24, opens nothing.
void MainForm::SSCommand2_Click(int index) {
    // Indexes 30 to 33 stop here; their slots in kFunctionWindows are empty as well.
    if (index < 0 || index >= 30)
        return;
    const QString name = functionWindow(index);
    switch (index) {
    case 4:
    case 7:
        openWaybill(index == 7);
        return;
    case 9:
    case 13: {
        // One window serves both reports. 9 gives the year: 本年, 772 pixels wide, with Frame2
        // shown. 13 gives the month: 本月, 544 pixels wide, with Frame3 shown. A child that is not
        // found by its name is passed over.
        const bool year = index == 9;
        openModal(name, [year](QWidget *w) {
            if (auto *c = w->findChild<QComboBox *>(QStringLiteral("Combo_0")))
                c->setCurrentText(year ? QStringLiteral("本年") : QStringLiteral("本月"));
            w->resize(twips(year ? 11580 : 8160), w->height());
            if (auto *f = w->findChild<QWidget *>(QStringLiteral("Frame2")))
                f->setVisible(year);
            if (auto *f = w->findChild<QWidget *>(QStringLiteral("Frame3")))
                f->setVisible(!year);
        });
        return;
    }
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: {
        // The category is read from the button's caption, so the two have to stay the same text.
        const QString leiBie = SSCommand2[size_t(index)]->text();
        openModal(name, [leiBie](QWidget *w) {
            w->setProperty("LeiBie", leiBie);
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("Label2")))
                l->setText(leiBie);
        });
        return;
    }
    case 21:
    case 29:
        adminOnly(name);
        return;
    case 22:
        // Fills in the signed-in operator's name and id, which DengLu stored in MainModule.
        openModal(name, [](QWidget *w) {
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("Label_4")))
                l->setText(MainModule::CaoZuoYuan_MC);
            if (auto *t = w->findChild<QLineEdit *>(QStringLiteral("Text_3")))
                t->setText(MainModule::CaoZuoYuan_ID);
        });
        return;
    default:
        if (!name.isEmpty())
            openModal(name);
    }
}

// The submenu entry is excluded, as its items have their own handler. The range test keeps a wrong
// number from reading past kEditionEntries.
void MainForm::SongHuoDan_Click(int entry) {
    if (entry >= 0 && entry < int(kEditionEntries.size()) && entry != kJiChuZiLiaoEntry)
        openModal(QString::fromLatin1(kEditionEntries[size_t(entry)].window));
}

// The window names in these three handlers have to match those refreshAvailability() asks for, or
// an enabled entry would open nothing.
void MainForm::ChangYongMoBanGuanLi_Click() { openModal(QStringLiteral("KuaiDiDanGeShi")); }
void MainForm::ChuShiHua_Click() { openModal(QStringLiteral("KuaiDiDanClear")); }
void MainForm::GuanYuBenRuanJian_Click() { openModal(QStringLiteral("about")); }
void MainForm::ShiPinJiaoCheng_Click() { app::openWebAddress(app::helpPageAddress()); }
void MainForm::Command3_Click() { app::openWebAddress(core::settings::supportChatAddress()); }
