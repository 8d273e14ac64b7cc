/*
 * Shows one delivery note for entry: header boxes, a line grid with drop-downs for products, units
 * and prices, a calendar, and a row of state commands. The note itself lives in `model`; typed
 * text is copied into it at once, and showNote() copies the model back to the widgets after a
 * command has run. m_sync is set while code fills the boxes, so that these writes are not taken
 * for typing. Lines are edited through one floating box, Text3, laid over the model's current
 * cell: enterCell() moves it, layEditor() places it and Text3_Change() passes its text on.
 */
#include "delivery/songhuodan2.h"

#include "core/danjia.h"
#include "core/dates.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/pick.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace delivery {

using platform::named;

namespace {

platform::Database &db() { return MainModule::db(); }
QString clean(const QString &t) { return MainModule::clean_SqlStr_bound(t); }

// 序号 has to stay eleventh, because Grid1_jz() hides column 11 by position. The code that fills a
// line or the product window reads the columns by name and does not depend on the order.
const QString kProductColumns =
    QStringLiteral("产品编号, 产品名称, 规格, 拼音码, 单位, 单价, 成本价, 备注, 状态, 产品类别, 序号");

// A registered window shown modal without owner; nothing is re-read after it.
void openModal(const QString &name) {
    // The window belongs to this function and is destroyed when the modal run ends. A name for
    // which nothing is created opens nothing.
    std::unique_ptr<QWidget> w(core::windows::create(name));
    if (w)
        platform::showModal(w.get());
}

// Twips as the grid's width units (120 twips each).
double units(int twips) { return twips / 120.0; }

} // namespace

// The order matters: build() makes the widgets that hideEditing() touches, the hook is set before
// Form_Load() so that the model can already use it, and showNote() comes last because it copies
// what the load put into the model.
SongHuoDan2::SongHuoDan2(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("送货开单"));
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(true);
    build();
    model.hide_BianJi = [this] { hideEditing(); };
    model.Form_Load();
    showNote();
}

SongHuoDan2::~SongHuoDan2() {
    // The hook captures this window and hides its child widgets, so it is taken away before they
    // go.
    model.hide_BianJi = nullptr;
    // The dialog's own destructor hides it, which moves the focus: the
    // calendar's focus handler must not run on the half-destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Creates and connects the widgets first and lays them out afterwards. The numbers in the widget
// arrays are also the indexes handed to the click handlers and the model, so a button may change
// its place in the row but not its number.
void SongHuoDan2::build() {
    // ---- top command row
    auto *top = new QHBoxLayout;
    const std::pair<int, const char *> commands[] = {{20, "< 前一单"}, {21, "后一单 >"}, {22, "签回"},
                                                    {23, "反签"},     {24, "作废"},     {25, "弃废"},
                                                    {26, "收款"},     {27, "反收款"}};
    for (auto [i, caption] : commands) {
        Command1[i] = platform::plainButton(this, QStringLiteral("Command1_%1").arg(i), QString::fromUtf8(caption));
        connect(Command1[i], &QPushButton::clicked, this, [this, i = i] { Command1_Click(i); });
        // 20 and 21 go straight into the row. An even number from 22 on is merely created in its
        // turn; its odd partner then lays both into one cell, so 22 waits for 23.
        if (i < 22) {
            top->addWidget(Command1[i]);
        } else if (i % 2 == 1) {
            // Each pair of state commands shares one place, kept while both
            // are hidden, so no button of the row moves when a note's state
            // shows or changes them.
            auto *slot = new QWidget(this);
            auto *cell = new QGridLayout(slot);
            cell->setContentsMargins(0, 0, 0, 0);
            cell->addWidget(Command1[i - 1], 0, 0);
            cell->addWidget(Command1[i], 0, 0);
            // A hidden button gives its layout no size. The slot therefore takes the larger of the
            // two hints as its own minimum, which holds the place for either caption or none.
            slot->setMinimumSize(Command1[i - 1]->sizeHint().expandedTo(Command1[i]->sizeHint()));
            top->addWidget(slot);
        }
    }
    const char *const prints[] = {"打印预览", "直接打印"};
    for (int i = 0; i < 2; ++i) {
        PushButton[size_t(i)] = platform::plainButton(this, QStringLiteral("PushButton_%1").arg(i), QString::fromUtf8(prints[i]));
        connect(PushButton[size_t(i)], &QPushButton::clicked, this, [this, i] {
            model.PushButton_Click(i, this);
            showNote();
        });
        top->addWidget(PushButton[size_t(i)]);
    }
    const char *const tools[] = {"查找", "参数设置"};
    for (int i = 0; i < 2; ++i) {
        Button1[size_t(i)] = platform::plainButton(this, QStringLiteral("Button1_%1").arg(i), QString::fromUtf8(tools[i]));
        connect(Button1[size_t(i)], &QPushButton::clicked, this, [this, i] { Button1_Click(i); });
        top->addWidget(Button1[size_t(i)]);
    }
    top->addStretch();

    menuCanShu = named(new QMenu(QStringLiteral("参数设置"), this), "参数设置");
    actJieMian = menuCanShu->addAction(QStringLiteral("界面参数设置"), this,
                                       [] { openModal(QStringLiteral("DanJuSheZhi")); });
    actDaYin = menuCanShu->addAction(QStringLiteral("打印参数设置"), this,
                                     [] { openModal(QStringLiteral("DaYinSheZhi")); });
    menuBiaoGe = named(new QMenu(QStringLiteral("表格操作"), this), "表格操作");
    menuBiaoGe->addAction(QStringLiteral("插入一行"));
    actShanChu = menuBiaoGe->addAction(QStringLiteral("删除此行"), this, [this] { Command2_Click(1); });

    // ---- header
    for (int i = 0; i < 24; ++i) {
        Text1[size_t(i)] = new platform::FlatEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        // Typing reaches the model here. Box 0 goes through setDanHao(); the others are stored
        // directly, and a change of box 1, 9 or 20 also runs the model's Text1_Change().
        connect(Text1[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString &t) {
            if (m_sync)
                return;
            if (i == 0) {
                model.setDanHao(t);
                return;
            }
            model.Text1[size_t(i)] = t;
            if (i == 1 || i == 9 || i == 20) {
                model.Text1_Change(i);
                // The number, the customer number and code may follow.
                m_sync = true;
                // Text1_Change() may have rewritten these three in the model. Box 1 is not among
                // them, so the cursor stays where it is while a customer name is typed. m_sync
                // keeps the writes from running this handler again.
                for (int k : {0, 9, 20})
                    if (Text1[size_t(k)]->text() != model.Text1[size_t(k)])
                        Text1[size_t(k)]->setText(model.Text1[size_t(k)]);
                m_sync = false;
            }
        });
    }
    // Read-only stops the user, not the code: a setText() on box 9 or 20 from outside still emits
    // textChanged and reaches the model.
    for (int i : {7, 8, 9, 10, 11, 12, 13, 14, 15, 20})
        Text1[size_t(i)]->setReadOnly(true);
    // The time boxes show a whole "yyyy-mm-dd hh:mm:ss".
    for (int i : {7, 11, 13, 15})
        Text1[size_t(i)]->setMinimumWidth(
            Text1[size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12);
    connect(Text1[1], &platform::FlatEdit::doubleClicked, this, &SongHuoDan2::pickCustomer);
    // The filter takes the green mark of a refused save off this box when it loses the focus.
    Text1[1]->installEventFilter(this);
    for (int i = 0; i < 4; ++i) {
        Combo1[size_t(i)] = new QComboBox(this);
        Combo1[size_t(i)]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[size_t(i)]->setEditable(true);
        // This signal comes for typed text as well as for a chosen item, so one handler covers
        // both. showNote() refills the lists with m_sync set, otherwise clearing a list would
        // empty the model's value.
        connect(Combo1[size_t(i)], &QComboBox::editTextChanged, this, [this, i](const QString &t) {
            if (!m_sync)
                model.Combo1[size_t(i)] = t;
        });
    }
    Text4 = named(new QLineEdit(this), "Text4");
    connect(Text4, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_sync)
            model.Text4 = t;
    });
    // The calendar is in no layout. Command5_Click() moves it under the date box, and it floats
    // over whatever lies there.
    rq1 = named(new QCalendarWidget(this), "rq1");
    rq1->hide();
    connect(rq1, &QCalendarWidget::clicked, this, &SongHuoDan2::rq1_Click);
    Command4 = platform::plainButton(this, QStringLiteral("Command4"), QStringLiteral("选择客户"));
    Command5 = platform::plainButton(this, QStringLiteral("Command5"), QStringLiteral("▼"));
    Command6 = platform::plainButton(this, QStringLiteral("Command6"), QStringLiteral("▼"));
    connect(Command4, &QPushButton::clicked, this, &SongHuoDan2::pickCustomer);
    connect(Command6, &QPushButton::clicked, this, &SongHuoDan2::pickCustomer);
    connect(Command5, &QPushButton::clicked, this, &SongHuoDan2::Command5_Click);
    for (auto *b : {Command5, Command6})
        b->setFixedWidth(24);
    // ▼ keeps the focus where it is, so a click on it while the calendar is
    // open hides it rather than the focus leaving and the click reopening it.
    Command5->setFocusPolicy(Qt::NoFocus);
    // The calendar closes when the focus goes to another control of this
    // window (its own month and year boxes are inside it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // `now` is null when the application loses the focus, and a menu or dialog is a window of
        // its own; the calendar stays open in those cases.
        if (rq1->isVisible() && now && now != rq1 && !rq1->isAncestorOf(now) && now->window() == this)
            rq1->hide();
    });

    Frame4 = named(new QFrame(this), "Frame4_0");
    Frame4->setFrameShape(QFrame::Box);
    Frame4->setLineWidth(2);
    Label2_0 = named(new QLabel(Frame4), "Label2_0");
    Label2_0->setAlignment(Qt::AlignCenter);
    QFont stamp = Label2_0->font();
    stamp.setPointSize(stamp.pointSize() + 4);
    stamp.setBold(true);
    Label2_0->setFont(stamp);
    (new QHBoxLayout(Frame4))->addWidget(Label2_0);
    // The stamp keeps one size and its place, shown or not, whatever state
    // it names: the header around it never shifts.
    Label2_0->setText(QStringLiteral("已作废"));
    // Measured while the sample caption is still in the label; after clear() the hint would be too
    // narrow for a stamp.
    Frame4->setFixedSize(Frame4->sizeHint());
    Label2_0->clear();
    QSizePolicy keep = Frame4->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Frame4->setSizePolicy(keep);

    auto *header = new QGridLayout;
    // `col` counts pairs of caption and box, so a pair takes the grid columns col * 2 and col * 2
    // + 1: pair(1, 2, ...) fills columns 4 and 5. An `extra` button is set flush against the right
    // of its box and shares the box's cell.
    const auto pair = [&](int row, int col, const char *caption, QWidget *box, QWidget *extra = nullptr) {
        header->addWidget(new QLabel(QString::fromUtf8(caption), this), row, col * 2);
        if (!extra) {
            header->addWidget(box, row, col * 2 + 1);
            return;
        }
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(box, 1);
        h->addWidget(extra);
        header->addLayout(h, row, col * 2 + 1);
    };
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(Text1[0], 1);
    numberRow->addWidget(Command4);
    header->addWidget(new QLabel(QStringLiteral("送货单号"), this), 0, 0);
    header->addLayout(numberRow, 0, 1);
    pair(0, 1, "客户编码", Text1[20]);
    pair(0, 2, "客户序号：", Text1[9]);
    header->addWidget(Frame4, 0, 6, 1, 2);
    pair(1, 0, "客户名称", Text1[1], Command6);
    pair(1, 1, "客户地址", Text1[2]);
    pair(1, 2, "送货日期", Text4, Command5);
    pair(2, 0, "联系人", Text1[3]);
    pair(2, 1, "联系电话", Text1[4]);
    pair(2, 2, "付款方式", Combo1[2]);
    pair(3, 0, "送货车号", Combo1[0]);
    pair(3, 1, "业务员", Combo1[1]);
    pair(3, 2, "送货方式", Combo1[3]);
    pair(4, 0, "合同号码", Text1[5]);
    pair(4, 1, "备  注", Text1[6]);
    int spare = 0;
    // The seven extra fields fill rows 1 to 4 of columns 6 and 7, then go on in columns 8 and 9.
    // Field 16 comes first and gets row 1, column 6; field 21 is the fifth, so 4 % 4 puts it back
    // on row 1, in column 8.
    for (int i : {16, 17, 18, 19, 21, 22, 23}) {
        Label8[size_t(i)] = new QLabel(this);
        Label8[size_t(i)]->setObjectName(QStringLiteral("Label8_%1").arg(i));
        const int row = 1 + spare % 4, col = spare < 4 ? 6 : 8;
        header->addWidget(Label8[size_t(i)], row, col);
        header->addWidget(Text1[size_t(i)], row, col + 1);
        ++spare;
    }

    // ---- line grid with its side column
    MS1 = named(new platform::Grid(this), "MS1");
    // LineGrid counts its header column 0 and the grid widget does not, hence one less. From 1 on
    // both give a column the same number, but the widget takes (column, row) and the model (row,
    // column).
    MS1->setMaxCols(LineGrid::kCols - 1);
    MS1->setSelectionMode(QAbstractItemView::SingleSelection);
    MS1->verticalHeader()->setFixedWidth(platform::Grid::widthToPixels(units(360)));
    MS1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MS1, &platform::Grid::cellClicked, this, [this](int col, int row) { MS1_Click(row, col); });
    connect(MS1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { menuBiaoGe->popup(MS1->viewport()->mapToGlobal(p)); });
    // A scroll closes the cell editor. For this reason layEditor() scrolls to the cell before it
    // shows Text3; the other way round its own scroll would hide the box again.
    for (auto *bar : {MS1->horizontalScrollBar(), MS1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            Text3->hide();
            Command3->hide();
        });
    // As a child of the viewport the box can take the rectangle from visualRect() unchanged. The
    // drop-down lists are children of the window instead and need their position mapped.
    Text3 = named(new platform::FlatEdit(MS1->viewport()), "Text3");
    Text3->hide();
    Text3->installEventFilter(this);
    connect(Text3, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_sync)
            Text3_Change(t);
    });
    connect(Text3, &platform::FlatEdit::doubleClicked, this, &SongHuoDan2::Text3_DblClick);
    Command3 = platform::plainButton(MS1->viewport(), QStringLiteral("Command3"), QStringLiteral("▼"));
    // A click on ▼ leaves the focus in Text3, so typing can go on while the list is open.
    Command3->setFocusPolicy(Qt::NoFocus);
    Command3->hide();
    connect(Command3, &QPushButton::clicked, this, &SongHuoDan2::Command3_Click);

    Grid1 = named(new platform::Grid(this), "Grid1");
    Grid1->setRowSelectMode(true);
    // The two converters take different units: the width goes in as twips / 120, so 7305 is
    // 60.875, and the height as twips / 20, so 2235 is 111.75.
    Grid1->resize(platform::Grid::widthToPixels(units(7305)), platform::Grid::heightToPixels(2235 / 20.0));
    Grid1->hide();
    Grid1->installEventFilter(this);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, [this] { Grid1_DblClick(); });
    Frame3 = named(new QFrame(this), "Frame3");
    Frame3->setFrameShape(QFrame::Panel);
    Frame3->setAutoFillBackground(true); // the grid under it does not show through
    auto *f3 = new QHBoxLayout(Frame3);
    f3->setContentsMargins(2, 0, 2, 0);
    const char *const productButtons[] = {"添加", "编辑", "置空"};
    for (int i = 0; i < 3; ++i) {
        SSCommand2[size_t(i)] = platform::plainButton(Frame3, QStringLiteral("SSCommand2_%1").arg(i), QString::fromUtf8(productButtons[i]));
        // Without focus of their own these buttons do not pull it out of the cell editor or the
        // product list.
        SSCommand2[size_t(i)]->setFocusPolicy(Qt::NoFocus);
        connect(SSCommand2[size_t(i)], &QPushButton::clicked, this, [this, i] { SSCommand2_Click(i); });
        f3->addWidget(SSCommand2[size_t(i)]);
    }
    f3->addStretch();
    // The button under the pointer is pointed out in blue.
    Frame3->setStyleSheet(QStringLiteral("QPushButton { color: black; } QPushButton:hover { color: rgb(0, 0, 255); }"));
    Frame3->resize(Grid1->width(), platform::Grid::heightToPixels(285 / 20.0) + 6);
    Frame3->hide();
    Grid2 = named(new platform::Grid(this), "Grid2");
    Grid2->setRowSelectMode(true);
    Grid2->hide();
    connect(Grid2, &platform::Grid::cellDoubleClicked, this, [this](int, int row) { Grid2_DblClick(row); });

    auto *side = named(new QFrame(this), "Frame1");
    auto *sideLayout = new QVBoxLayout(side);
    const char *const rowButtons[] = {"+ 添加行", "- 删除行"};
    for (int i = 0; i < 2; ++i) {
        Command2[size_t(i)] = platform::plainButton(side, QStringLiteral("Command2_%1").arg(i), QString::fromUtf8(rowButtons[i]));
        connect(Command2[size_t(i)], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        sideLayout->addWidget(Command2[size_t(i)]);
    }
    sideLayout->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(MS1, 1);
    middle->addWidget(side);

    // ---- bottom bar
    auto *bottom = named(new QFrame(this), "Frame2");
    auto *b = new QGridLayout(bottom);
    const char *const totals[] = {"数量", "金额", "大写金额"};
    for (int i = 0; i < 3; ++i) {
        Label[size_t(i)] = new QLabel(QString::fromUtf8(totals[i]), bottom);
        Label[size_t(i)]->setObjectName(QStringLiteral("Label_%1").arg(i));
    }
    b->addWidget(new QLabel(QStringLiteral("合 计："), bottom), 0, 0);
    b->addWidget(new QLabel(QStringLiteral(" 数量："), bottom), 0, 1);
    b->addWidget(Label[0], 0, 2);
    b->addWidget(new QLabel(QStringLiteral(" 金额："), bottom), 0, 3);
    b->addWidget(Label[1], 0, 4);
    b->addWidget(Label[2], 0, 5, 1, 3);
    b->addWidget(new QLabel(QStringLiteral("制单时间"), bottom), 1, 0);
    b->addWidget(Text1[7], 1, 1, 1, 2);
    b->addWidget(new QLabel(QStringLiteral("制单人"), bottom), 1, 3);
    b->addWidget(Text1[8], 1, 4);
    // `a` and `w` are the Text1 numbers of the person and the time. The boxes were created on the
    // window itself and move into the panel here, so they show and hide together with it.
    const auto panel = [&](const char *name, const char *who, const char *when, int a, int w) {
        auto *p = new QWidget(bottom);
        p->setObjectName(QString::fromUtf8(name));
        // The panels share one place; the one in front hides those behind it.
        p->setAutoFillBackground(true);
        auto *h = new QHBoxLayout(p);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(QString::fromUtf8(who), p));
        h->addWidget(Text1[size_t(a)]);
        h->addWidget(new QLabel(QString::fromUtf8(when), p));
        h->addWidget(Text1[size_t(w)]);
        Text1[size_t(a)]->setParent(p);
        Text1[size_t(w)]->setParent(p);
        b->addWidget(p, 1, 5);
        // Their place stays while none shows: 保存 and 关闭 never move.
        QSizePolicy keep = p->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        p->setSizePolicy(keep);
        return p;
    };
    // All three lie in cell (1, 5), and a sibling made later is stacked higher. If the status
    // shows several, frmezf covers frmesk and frmesk covers frmeqh, so the order of these lines
    // decides which one is seen.
    frmeqh = panel("frmeqh", "签回人", "签回时间", 10, 11);
    frmesk = panel("frmesk", "收款人", "收款时间", 12, 13);
    frmezf = panel("frmezf", "作废人", "作废时间", 14, 15);
    Command1[16] = platform::plainButton(bottom, QStringLiteral("Command1_16"), QStringLiteral("保存"));
    Command1[18] = platform::plainButton(bottom, QStringLiteral("Command1_18"), QStringLiteral("关闭"));
    connect(Command1[16], &QPushButton::clicked, this, [this] { Command1_Click(16); });
    connect(Command1[18], &QPushButton::clicked, this, [this] { Command1_Click(18); });
    b->addWidget(Command1[16], 1, 6);
    b->addWidget(Command1[18], 1, 7);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(header);
    all->addLayout(middle, 1);
    all->addWidget(bottom);
    // These four float outside the layouts. Some were created before the side column or the bottom
    // bar and would otherwise open underneath them.
    Grid1->raise();
    Frame3->raise();
    Grid2->raise();
    rq1->raise();
    resize(956, 560);
}

// ---------------------------------------------------------------- showing

void SongHuoDan2::showNote() {
    // Without the flag every setText() below would come back as typing, and boxes 1, 9 and 20
    // would run Text1_Change() on a note that is merely being shown. It is a plain flag, not a
    // counter, so nothing called before it is cleared may set and clear it too.
    m_sync = true;
    for (size_t i = 0; i < Text1.size(); ++i)
        Text1[i]->setText(model.Text1[i]);
    Text1[0]->setReadOnly(!model.numberEditable);
    for (size_t i = 0; i < 4; ++i) {
        QComboBox *c = Combo1[i];
        QStringList items;
        for (int k = 0; k < c->count(); ++k)
            items << c->itemText(k);
        // A list is rebuilt when its items differ from the model's, not on each showing.
        if (items != model.Combo1Items[i]) {
            c->clear();
            c->addItems(model.Combo1Items[i]);
        }
        // The model's text need not be one of the items. The selection is dropped first, because
        // dropping it can also empty the edit text that the next line sets.
        c->setCurrentIndex(-1);
        c->setEditText(model.Combo1[i]);
    }
    Text4->setText(model.Text4);
    for (int i : {16, 17, 18, 19, 21, 22, 23}) {
        Label8[size_t(i)]->setText(model.Label8Caption[size_t(i)]);
        Label8[size_t(i)]->setVisible(model.Label8Visible[size_t(i)]);
        Text1[size_t(i)]->setVisible(model.Label8Visible[size_t(i)]);
    }
    const auto &s = model.status;
    Frame4->setVisible(s.stampVisible);
    Label2_0->setText(s.stampCaption);
    // The model's colour keeps red in the lowest byte, then green, then blue: 0x0000FF gives (255,
    // 0, 0), a red stamp, and 0xFF0000 gives a blue one.
    const QColor colour(s.stampColour & 0xFF, (s.stampColour >> 8) & 0xFF, (s.stampColour >> 16) & 0xFF);
    // The border rule names the frame's object. A QLabel is a QFrame too, so a bare QFrame rule
    // would draw a second border around the caption.
    Frame4->setStyleSheet(QStringLiteral("QFrame#Frame4_0 { border: 2px solid %1; } QLabel { color: %1; }").arg(colour.name()));
    for (int i = 22; i <= 27; ++i) {
        Command1[i]->setVisible(s.command(i).visible);
        Command1[i]->setEnabled(s.command(i).enabled);
    }
    frmeqh->setVisible(s.frmeqh);
    frmesk->setVisible(s.frmesk);
    frmezf->setVisible(s.frmezf);
    m_sync = false;
    // The flag can be cleared before this, since no handler that writes to the model listens for
    // text set in the grid or the total labels.
    showGrid();
    showTotals();
}

void SongHuoDan2::showTotals() {
    for (size_t i = 0; i < 3; ++i)
        Label[i]->setText(model.Label[i]);
}

// Brings the grid widget level with the model. The model counts its header as row 0, so rows() of
// 6 gives five lines. Values are compared before they are written because this also runs after a
// keystroke in the cell editor, when hardly anything has changed.
void SongHuoDan2::showGrid() {
    const LineGrid &g = model.MS1;
    if (MS1->maxRows() != g.rows() - 1)
        MS1->setMaxRows(g.rows() - 1);
    for (int c = 1; c < LineGrid::kCols; ++c) {
        if (MS1->text(c, 0) != g.text(0, c))
            MS1->setHeaderText(c, g.text(0, c));
        // A model width of 1200 twips gives 10 units. A width of 0 means a hidden column: the
        // widget's column keeps its last width and is hidden by the lines below.
        const double w = units(g.width(c));
        if (MS1->colWidth(c) != w && w > 0)
            MS1->setColWidth(c, w);
        if (MS1->colHidden(c) != (g.width(c) <= 0))
            MS1->setColHidden(c, g.width(c) <= 0);
    }
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 1; c < LineGrid::kCols; ++c)
            if (MS1->text(c, r) != g.text(r, c))
                MS1->setText(c, r, g.text(r, c));
}

// ---------------------------------------------------------------- the editor

int SongHuoDan2::visibleCol(int col, int step) const {
    // `step` is 1 or -1, and the search starts beside `col`, so `col` itself is not returned. 0
    // means there is no visible column on that side; it can serve as this answer because column 0
    // is the row header.
    for (int c = col + step; c >= 1 && c < LineGrid::kCols; c += step)
        if (model.MS1.width(c) > 0)
            return c;
    return 0;
}

// Clicks, the arrow keys, Enter and the choice of a product move the editor through here. The
// model is told first and may refuse to leave the current line; its own row and column then say
// where the cursor really is. A cell outside the lines is ignored, including the header row and
// column.
void SongHuoDan2::enterCell(int row, int col) {
    if (row < 1 || row >= model.MS1.rows() || col < 1 || col >= LineGrid::kCols)
        return;
    model.MS1_EnterCell(row, col);
    if (model.MS1.row != row || model.MS1.col != col)
        afterCheck(); // the line left was refused: the cursor went back to it
    // Read again from the model rather than taken from `col`, since after a refusal the cursor
    // stands in another cell.
    const int c = model.MS1.col;
    // Drop-downs that do not belong to the new column are closed, and none is opened. The product
    // list opens on typing, on ▼ or on Enter in an empty name; the unit list on ▼.
    if (c == LineGrid::ChanPinMingCheng) {
        Grid2->hide();
    } else if (c == LineGrid::DanWei) {
        showProducts(false);
    } else {
        Command3->hide();
        Grid2->hide();
        showProducts(false);
    }
    // The grid comes first: its row count and column widths decide the rectangle that layEditor()
    // reads.
    showGrid();
    layEditor();
}

void SongHuoDan2::afterCheck() {
    // The refused line's cell is entered as code that sets the cell does.
    model.MS1_EnterCell(model.MS1.row, model.MS1.col);
}

// Lays Text3 over the model's current cell, loads the cell's text and takes the focus. It does not
// move the cursor or check the line left; enterCell() does that before calling it.
void SongHuoDan2::layEditor() {
    const int r = model.MS1.row, c = model.MS1.col;
    m_sync = true;
    MS1->setActiveCell(c, r);
    m_sync = false;
    // A hidden column has no rectangle to edit in, so the editor is put away while the model keeps
    // its position.
    if (model.MS1.width(c) <= 0) {
        Text3->hide();
        Command3->hide();
        return;
    }
    const QModelIndex index = MS1->model()->index(r - 1, c - 1);
    MS1->scrollTo(index);
    const QRect rect = MS1->visualRect(index);
    Text3->setGeometry(rect);
    // The flag marks this as loading, so moving to a name cell does not count as typing and open
    // the product list.
    m_sync = true;
    Text3->setText(model.MS1.text(r, c));
    m_sync = false;
    Text3->selectAll();
    // These columns have something to choose from. In the others ▼ is already gone, because
    // enterCell() hides it before the editor is laid.
    if (c == LineGrid::ChanPinMingCheng || c == LineGrid::DanWei || c == LineGrid::DanJia) {
        // QRect::right() is the last pixel inside the cell. With left 100 and width 80 it is 179,
        // so the button starts at 163 and its 17 pixels end exactly at 179.
        Command3->setGeometry(rect.right() - 16, rect.top(), 17, rect.height());
        Command3->show();
        Command3->raise();
    }
    // The lists are children of the window, so the point is mapped out of the viewport.
    // bottomLeft() is still inside the cell, and the extra pixel puts the list just below it.
    const QPoint under = MS1->viewport()->mapTo(this, rect.bottomLeft() + QPoint(0, 1));
    if (c == LineGrid::ChanPinMingCheng) {
        Grid1->move(under);
        Frame3->move(under + QPoint(0, Grid1->height()));
    } else if (c == LineGrid::DanWei) {
        Grid2->setGeometry(QRect(under, QSize(rect.width(), Grid1->height())));
    }
    Text3->show();
    Text3->setFocus();
}

void SongHuoDan2::MS1_Click(int row, int col) {
    enterCell(row, col);
}

// Takes typed text and also text set by code: Grid2_DblClick() writes a chosen unit into Text3 so
// that it goes the same way as a typed one.
void SongHuoDan2::Text3_Change(const QString &text) {
    const int r = model.MS1.row, c = model.MS1.col;
    // Text equal to the cell is no edit, so nothing is calculated again and the product list stays
    // as it is.
    if (text == model.MS1.text(r, c))
        return;
    model.Text3_Change(text);
    // Typing in the name column filters the products as it goes. The blanks around the text are
    // ignored for the search but stay in the cell.
    if (c == LineGrid::ChanPinMingCheng) {
        Grid1_jz(MainModule::trimBlanks(text));
        showProducts(true);
    }
    showGrid();
    showTotals();
}

void SongHuoDan2::moveTo(int row, int col) { enterCell(row, col); }

// Returns true when the key has been used up; eventFilter() then keeps it from the box. While the
// product list is open, Left, Right and Up stay with the box for editing the search text.
// Otherwise the arrows move between cells, and they are used up even at the edge of the grid.
bool SongHuoDan2::Text3_Key(int key) {
    const int r = model.MS1.row, c = model.MS1.col, last = model.MS1.rows() - 1;
    const bool products = productsShown();
    switch (key) {
    case Qt::Key_Left:
        if (products)
            return false;
        if (const int to = visibleCol(c, -1))
            moveTo(r, to);
        return true;
    case Qt::Key_Right:
        if (products)
            return false;
        if (const int to = visibleCol(c, 1))
            moveTo(r, to);
        return true;
    case Qt::Key_Up:
        if (products)
            return false;
        if (r > 1)
            moveTo(r - 1, c);
        return true;
    case Qt::Key_Down:
        if (products) {
            Grid1->setFocus();
            // Grid1_jz() leaves row 1 active, so the first Down goes to row 2. With a single
            // product the focus moves to the list and row 1 stays chosen.
            if (Grid1->maxRows() > 1)
                Grid1->setActiveCell(1, qMax(1, Grid1->activeRow()) + 1);
            return true;
        }
        if (r < last)
            moveTo(r + 1, c);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the list open Enter takes the active product, which is the first match unless
        // another row was chosen.
        if (products) {
            Grid1_DblClick();
            return true;
        }
        // A number cell holding no number says so and keeps the editor.
        if (model.refuseCell())
            return true;
        // Enter in an empty name does not pass on to the next cell: it opens the product list
        // without a search text and leaves the focus in the box.
        if (c == LineGrid::ChanPinMingCheng && MainModule::trimBlanks(Text3->text()).isEmpty()) {
            Grid1_jz(QString());
            showProducts(true);
            Text3->setFocus();
            return true;
        }
        // The amount ends a line, so Enter goes to the product number of the next line even if
        // visible columns follow.
        if (c == LineGrid::JinE) {
            if (r < last) {
                moveTo(r + 1, LineGrid::ChanPinBianHao);
            } else {
                // On the last line a new one is added and numbered. The editor is then laid at the
                // model's current cell again, without a move; with the new line there, `last` is
                // one higher at the next Enter.
                model.MS1.setRows(model.MS1.rows() + 1);
                model.set_HangHao();
                showGrid();
                layEditor();
            }
            return true;
        }
        // Hidden columns are passed over: the editor never types into them.
        if (const int to = visibleCol(c, 1))
            moveTo(r, to);
        else if (r < last)
            moveTo(r + 1, LineGrid::ChanPinBianHao);
        return true;
    default:
        return false;
    }
}

// Closes everything that floats over the grid, but not the calendar. The model calls it through
// hide_BianJi. Typed text is not lost, since Text3_Change() has passed each change to the model
// already.
void SongHuoDan2::hideEditing() {
    Text3->hide();
    Grid1->hide();
    Grid2->hide();
    Frame3->hide();
    Command3->hide();
}

// The list and its button bar open and close together as one drop-down. productsShown() looks at
// the list alone, so neither should be shown or hidden without the other.
void SongHuoDan2::showProducts(bool shown) {
    Grid1->setVisible(shown);
    Frame3->setVisible(shown);
    if (shown) {
        Grid1->raise();
        Frame3->raise();
    }
}

bool SongHuoDan2::productsShown() const { return Grid1->isVisible(); }

// What ▼ does depends on the model's column, not on the button. The name and unit lists are loaded
// afresh and then toggled; the price opens a window of reference prices.
void SongHuoDan2::Command3_Click() {
    switch (model.MS1.col) {
    case LineGrid::ChanPinMingCheng:
        Grid1_jz(Text3->text());
        showProducts(!productsShown());
        break;
    case LineGrid::DanWei:
        load_DanWei();
        Grid2->setVisible(!Grid2->isVisible());
        Grid2->raise();
        break;
    case LineGrid::DanJia:
        openCanKaoJiaGe();
        break;
    default:
        break;
    }
}


// ---------------------------------------------------------------- drop-downs

void SongHuoDan2::Grid1_jz(const QString &filter) {
    try {
        // A failed query throws before rsChanPin is replaced, so after the error box the old
        // records are still there and still match the list on show.
        const QString code = clean(model.Text1[20]);
        const QString scope = my_mod::get_DanJuCS(QStringLiteral("产品选择范围"));
        const QString f = clean(filter);
        const QString like = platform::likeContains(f);
        // The one pattern ?1 is compared with four columns, so a product is found by pinyin code,
        // name, number or specification. Wildcards in the search text are covered by the escape
        // clause. The pattern is bound as a value, while arg() puts column names and conditions
        // into the statement.
        const QString match = QStringLiteral("(拼音码 like ?1 escape '\\' or 产品名称 like ?1 escape '\\' or "
                                             "产品编号 like ?1 escape '\\' or 规格 like ?1 escape '\\')");
        platform::RecordSet rs;
        // With this setting the choice is limited to products that have a price for the note's
        // customer. The search condition is used here even when the filter is empty; in the other
        // case an empty filter lists all products by 序号.
        if (scope == QStringLiteral("单一客户产品"))
            rs = db().query(QStringLiteral("select %1 from DT_产品档案 where 产品编号 in (select 产品编号 from DT_客户单价 "
                                           "where 客户编码 = ?2) and %2")
                                .arg(kProductColumns, match),
                            {like, code});
        else if (!f.isEmpty())
            rs = db().query(QStringLiteral("select %1 from DT_产品档案 where %2").arg(kProductColumns, match), {like});
        else
            rs = db().query(QStringLiteral("select %1 from DT_产品档案 order by 序号").arg(kProductColumns));
        // The window and the grid share these records: the grid shows them, and Grid1_DblClick()
        // and up_CP() read the chosen one from them.
        rsChanPin = std::make_shared<const platform::RecordSet>(std::move(rs));
        Grid1->setDataSource(rsChanPin);
        Grid1->setMaxRows(rsChanPin->size());
        Grid1->setColHidden(11, true);
        // The first match is made active so that Enter in Text3 can take it straight away.
        if (rsChanPin->size() > 0)
            Grid1->setActiveCell(1, 1);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Grid1_jz"), core::describe(e));
    }
}

// Puts the chosen product into the current line. It runs on a double click, on Enter in the list
// and on Enter in Text3 while the list is open.
void SongHuoDan2::Grid1_DblClick() {
    LineGrid &g = model.MS1;
    // Kept before anything moves, so that the final step goes to the quantity of the line that was
    // filled.
    const int r = g.row;
    if (!rsChanPin || rsChanPin->empty()) {
        // Nothing to choose: the typed name stays and the editor moves on.
        showProducts(false);
        if (const int to = visibleCol(g.col, 1))
            enterCell(r, to);
        return;
    }
    try {
        const int rec = currentProduct();
        const auto f = [&](const char *column) { return rsChanPin->text(rec, QString::fromUtf8(column)); };
        const QString pattern = my_mod::get_GeShiForEntry(QStringLiteral("单价格式"));
        // The cells are written to the model directly, not through Text3, so Text3_Change() does
        // not run. The amount and the display are therefore brought up to date further down.
        g.setText(r, LineGrid::ChanPinBianHao, f("产品编号"));
        g.setText(r, LineGrid::ChanPinMingCheng, f("产品名称"));
        g.setText(r, LineGrid::GuiGe, f("规格"));
        g.setText(r, LineGrid::DanWei, f("单位"));
        // The price follows the rule set under 产品单价. The product's own price is one input to it;
        // the customer's code and name and the product number are the others.
        g.setText(r, LineGrid::DanJia,
                  my_mod::danJiaByGuiZe(my_mod::get_DanJuCS(QStringLiteral("产品单价")), rsChanPin->value(rec, QStringLiteral("单价")),
                                        clean(model.Text1[20]), clean(model.Text1[1]), f("产品编号"), pattern));
        // With 设为空白 the product's remark is not copied and the line's own remark stays as it
        // stands.
        if (my_mod::get_DanJuCS(QStringLiteral("备注显示方式")) != QStringLiteral("设为空白"))
            g.setText(r, LineGrid::BeiZhu, f("备注"));
        g.setText(r, LineGrid::ChengBenJia, MainModule::FormatShu(f("成本价"), pattern));
        g.setText(r, LineGrid::ChanPinLeiBie, f("产品类别"));
        // A line without a quantity has no amount to calculate yet. When the product of a finished
        // line is exchanged, the amount and the totals follow the new price.
        if (!clean(g.text(r, LineGrid::ShuLiang)).isEmpty()) {
            model.jsJinE();
            model.TongJiJinE();
        }
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Grid1_DblClick"), core::describe(e));
    }
    // These steps run after an error as well: the list closes, and the editor goes on to the
    // quantity.
    showProducts(false);
    enterCell(r, LineGrid::ShuLiang);
    model.czDB_Temp();
    showGrid();
    showTotals();
}

// Gives the index of the chosen record, or -1 without records. If no row is active, row 1 counts,
// and a row that maps to no record gives record 0, so with records loaded the result can be used
// as an index. It also works while the list is hidden.
int SongHuoDan2::currentProduct() const {
    if (!rsChanPin || rsChanPin->empty())
        return -1;
    return qMax(0, Grid1->recordOfRow(qMax(1, Grid1->activeRow())));
}

void SongHuoDan2::SSCommand2_Click(int index) {
    // The list closes before any of the buttons acts. The records stay loaded, so currentProduct()
    // still finds the product to edit.
    showProducts(false);
    if (index == 0) {
        // A new product needs the same right as in the product list.
        if (!my_mod::hasRight(QStringLiteral("产品档案"), QStringLiteral("增加")))
            return;
        std::unique_ptr<QWidget> d(core::windows::create(QStringLiteral("ChanPinAdd")));
        if (!d)
            return;
        // The window is known here as a plain QWidget, so its method is called by name. The direct
        // call has finished before the window is shown.
        QMetaObject::invokeMethod(d.get(), "prepareAdd", Qt::DirectConnection);
        platform::showModal(d.get());
    } else if (index == 1 && currentProduct() >= 0) {
        up_CP();
    }
}

void SongHuoDan2::up_CP() {
    const int rec = currentProduct();
    std::unique_ptr<QWidget> d(core::windows::create(QStringLiteral("ChanPinAdd")));
    if (rec < 0 || !d)
        return;
    QMetaObject::invokeMethod(d.get(), "prepareEdit", Qt::DirectConnection);
    // The values come from the records loaded for the list, not from a new query. The boxes of the
    // product window are addressed by their object names, so a renamed box there has to be renamed
    // here too.
    const auto f = [&](const char *column) { return rsChanPin->text(rec, QString::fromUtf8(column)); };
    const QString pattern = my_mod::get_GeShiForEntry(QStringLiteral("单价格式"));
    // The name before the pinyin code: a new name refills that box.
    core::typeInto(d.get(), {{QStringLiteral("Text1_0"), f("产品编号")},
                             {QStringLiteral("Text1_1"), f("产品名称")},
                             {QStringLiteral("Text1_8"), f("拼音码")},
                             {QStringLiteral("Text1_2"), f("规格")},
                             {QStringLiteral("Combo2"), f("单位")},
                             {QStringLiteral("Text1_4"), MainModule::FormatShu(f("单价"), pattern)},
                             {QStringLiteral("Text1_5"), MainModule::FormatShu(f("成本价"), pattern)},
                             {QStringLiteral("Combo1"), f("状态")},
                             {QStringLiteral("Combo3"), f("产品类别")},
                             {QStringLiteral("Text1_7"), f("备注")},
                             {QStringLiteral("Text2"), f("序号")}});
    platform::showModal(d.get());
}

void SongHuoDan2::Text3_DblClick() {
    const int c = model.MS1.col;
    // The product window opens from the number and the name cell; in other columns a double click
    // does nothing more.
    if (c != LineGrid::ChanPinBianHao && c != LineGrid::ChanPinMingCheng)
        return;
    std::unique_ptr<QWidget> list(core::windows::create(QStringLiteral("ChanPin")));
    // The cast gives null both when no window was created and when it is not a picker, so one test
    // covers the two. The picker gets this window and the line number, and can write the line
    // through the methods further down.
    if (auto *picker = dynamic_cast<core::ProductPicker *>(list.get()))
        picker->pickIntoLine(this, model.MS1.row, model.Text1[20], model.Text1[1]);
    // The editor may still show the text from before the choice, so it is put away and the grid
    // shows the new line.
    Text3->hide();
    Command3->hide();
    showGrid();
    showTotals();
}

void SongHuoDan2::openCanKaoJiaGe() {
    std::unique_ptr<QWidget> w(core::windows::create(QStringLiteral("CanKaoJiaGe")));
    if (!w)
        return;
    const int r = model.MS1.row;
    const auto line = [&](int col) { return clean(model.MS1.text(r, col)); };
    // The line and customer are handed over as properties, which needs no type from that window.
    // They have to be set before it is shown; strHH carries the line number as text.
    w->setProperty("strKhbm", clean(model.Text1[20]));
    w->setProperty("strKhmc", clean(model.Text1[1]));
    w->setProperty("strCpbh", line(LineGrid::ChanPinBianHao));
    w->setProperty("strCpmc", line(LineGrid::ChanPinMingCheng));
    w->setProperty("strGuige", line(LineGrid::GuiGe));
    w->setProperty("strDw", line(LineGrid::DanWei));
    w->setProperty("strHH", QString::number(r));
    // The chosen price is typed into Text3, whose change handling does the rest.
    w->setProperty("opener", QVariant::fromValue(static_cast<QWidget *>(this)));
    platform::showModal(w.get());
}

// ---------------------------------------------------------------- the lines for a picker

QString SongHuoDan2::lineText(int row, int col) const { return model.MS1.text(row, col); }

// Writes to the model alone. The grid shows the new text after the picker has returned and
// Text3_DblClick() calls showGrid().
void SongHuoDan2::setLineText(int row, int col, const QString &text) { model.MS1.setText(row, col, text); }

void SongHuoDan2::jsJinE() { model.jsJinE(); }

// Unlike jsJinE() this also refreshes the labels, so the totals are right while a picker is still
// open.
void SongHuoDan2::TongJiJinE() {
    model.TongJiJinE();
    showTotals();
}

void SongHuoDan2::hideProductList() { showProducts(false); }

void SongHuoDan2::czDB_Temp() { model.czDB_Temp(); }

void SongHuoDan2::load_DanWei() {
    try {
        Grid2->setDataSource(db().query(QStringLiteral("select 名称 from DT_基础资料 where 类别 = '计量单位' order by 序号")));
        Grid2->setMaxRows(Grid2->dataRowCnt());
        // The list has one column, a unit narrower than the grid column above it: 960 twips give 8
        // units there and 7 here.
        Grid2->setColWidth(1, units(model.MS1.width(LineGrid::DanWei)) - 1);
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

void SongHuoDan2::Grid2_DblClick(int row) {
    // A double click outside the loaded rows, such as on the header, chooses nothing.
    if (row < 1 || row > Grid2->maxRows())
        return;
    Grid2->hide();
    // The current cell is the unit cell under which the list was opened. Setting the box runs
    // Text3_Change(), which puts the unit into the model.
    Text3->setText(Grid2->text(1, row));
}

// ---------------------------------------------------------------- commands

void SongHuoDan2::Command1_Click(int index) {
    // Closing goes through closeEvent(), where the model can refuse it. Nothing may touch the note
    // after this, hence the return.
    if (index == 18) {
        close();
        return;
    }
    // Cleared first, so that a mark left by an earlier refusal does not move the focus after a
    // command that went through.
    model.focus.clear();
    model.Command1_Click(index);
    showNote();
    // A refused save points at what is missing.
    if (model.focus == QStringLiteral("Text1_1")) {
        // The green stays until the box loses the focus; eventFilter() then takes it off.
        Text1[1]->setStyleSheet(QStringLiteral("background-color: rgb(0, 255, 0);"));
        Text1[1]->setFocus();
    } else if (model.focus == QStringLiteral("MS1")) {
        enterCell(model.MS1.row, model.MS1.col);
    }
}

void SongHuoDan2::Command2_Click(int index) {
    model.Command2_Click(index);
    showGrid();
    showTotals();
}

void SongHuoDan2::Button1_Click(int index) {
    if (index == 1) {
        menuCanShu->popup(Button1[1]->mapToGlobal(QPoint(0, Button1[1]->height())));
        return;
    }
    const QString answer = platform::inputBox(QStringLiteral("请输入送货单号："), QStringLiteral("输入"));
    model.find_DanJu(answer);
    showNote();
}

void SongHuoDan2::pickCustomer() {
    std::unique_ptr<QWidget> list(core::windows::create(QStringLiteral("KeHu")));
    // The call finds jk1 by its name and these two argument types, so its declaration must match
    // them exactly. It has to be direct, because the window is destroyed when this function ends.
    if (list)
        QMetaObject::invokeMethod(list.get(), "jk1", Qt::DirectConnection, Q_ARG(QWidget *, this),
                                  Q_ARG(QString, QStringLiteral("SongHuoDan")));
    Text3->hide();
}

// ▼ works as a switch. A date box that holds no readable date opens the calendar on today, and the
// box itself is not changed until a day is clicked.
void SongHuoDan2::Command5_Click() {
    if (rq1->isVisible()) {
        rq1->hide();
        return;
    }
    const QDate shown = core::dates::read(Text4->text()).value_or(core::dates::today());
    rq1->setSelectedDate(shown);
    rq1->move(Text4->mapTo(this, QPoint(0, Text4->height())));
    rq1->show();
    rq1->raise();
    // With the focus inside the calendar, the focus handler set up in build() notices when it
    // leaves and closes it.
    rq1->setFocus();
}

void SongHuoDan2::rq1_Click(const QDate &date) {
    // Setting the box emits textChanged, and that is how the chosen date gets into the model.
    Text4->setText(core::dates::iso(date));
    rq1->hide();
}

// ---------------------------------------------------------------- events

void SongHuoDan2::reject() {
    // A rejected dialog would be hidden without asking the model, so reject() is turned into
    // close(). QDialog::closeEvent() in turn calls reject(), and m_closing lets that call through;
    // without it the two would call each other.
    if (m_closing)
        QDialog::reject();
    else
        close();
}

void SongHuoDan2::closeEvent(QCloseEvent *e) {
    // The model may refuse the closing. The note is shown again afterwards in case the question
    // changed it.
    if (!model.Form_QueryUnload()) {
        e->ignore();
        showNote();
        return;
    }
    model.strGeShi.clear();
    m_closing = true;
    QDialog::closeEvent(e); // hides the dialog through reject()
    m_closing = false;
}

// Closes one thing at a time, the product list first, then the unit list, then the calendar, and
// returns the focus to the box it belongs to. False means nothing was open and Esc may go on to
// the window.
bool SongHuoDan2::closeInnermost() {
    if (productsShown()) {
        showProducts(false);
        if (Text3->isVisible())
            Text3->setFocus();
        return true;
    }
    if (Grid2->isVisible()) {
        Grid2->hide();
        if (Text3->isVisible())
            Text3->setFocus();
        return true;
    }
    if (rq1->isVisible()) {
        rq1->hide();
        Text4->setFocus();
        return true;
    }
    return false;
}

void SongHuoDan2::keyPressEvent(QKeyEvent *e) {
    // Esc closes what is open over the window first; the next one closes the
    // window through its close path.
    if (e->key() == Qt::Key_Escape && closeInnermost()) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SongHuoDan2::mousePressEvent(QMouseEvent *e) {
    // Presses that no child widget takes arrive here, such as those on empty space, where the
    // focus does not move and the focus handler stays silent.
    rq1->hide();
    QDialog::mousePressEvent(e);
}

void SongHuoDan2::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // A new window size can shift the cells, so the editor and the lists are closed instead of
    // being left beside their cell.
    if (Text3)
        hideEditing();
}

bool SongHuoDan2::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Text3 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Returning true ends the event, so a key that moved the editor does not also act on the
        // text in the box.
        if (Text3_Key(k->key()))
            return true;
    } else if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter in the list chooses like a double click; the other keys keep their usual work in
        // the grid.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Grid1_DblClick();
            return true;
        }
    } else if (watched == Text1[1] && event->type() == QEvent::FocusOut) {
        // The mark is removed but the event goes on, since the box has its own work to do when it
        // loses the focus.
        Text1[1]->setStyleSheet(QString());
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace delivery
