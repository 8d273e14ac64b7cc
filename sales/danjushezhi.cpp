/*
 * Builds the settings dialog for sales documents: number rule, line and header fields, number
 * formats, defaults and auto-memory, one tab page each. Parameters come from DT_单据参数 and field
 * rows from DT_表字段; after loading, each page is reduced to a list of strings kept in m_saved.
 * Comparing a fresh list with that snapshot tells which pages are edited, and turning a tab or
 * closing the window then asks whether to save. A save writes one page inside one transaction and
 * renews its snapshot only on success. The small rule editor writes its text back into the
 * dialog's rule box, and the colour button holds a colour as one integer.
 */
#include "sales/danjushezhi.h"

#include "core/danhao.h"
#include "core/dates.h"
#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

namespace sales {

using platform::named;

namespace {

platform::Database &db() { return MainModule::db(); }
QString clean(const QString &text) { return MainModule::clean_SqlStr_bound(text); }
// Ticks are stored as the texts -1 and 0. The tick helpers in setPageState and load_CanShu compare
// with the same texts, so the two sides must change together.
QString flag(const QCheckBox *box) { return box->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"); }

// These names are used as values of the 表名 column in DT_表字段, to pick the field rows of one grid;
// the tables themselves are not queried here.
const char *const kLineTable = "T_开单_明细";
const char *const kHeaderTable = "T_开单_主信息";

// Turning autoDefault off matters because a QPushButton in a QDialog has it on by default, and
// Enter in a text box would then press one of these buttons.
QPushButton *commandButton(QWidget *parent, int index, const char *caption) {
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QStringLiteral("Command_%1").arg(index));
    b->setAutoDefault(false);
    return b;
}

// The buttons of a page, right-aligned.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (auto *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---------------------------------------------------------------- ColorPicker

ColorPicker::ColorPicker(QWidget *parent) : QPushButton(parent) {
    setMinimumWidth(60);
    // Goes through setValue so that the painted background agrees with m_value from the start.
    setValue(0);
    connect(this, &QPushButton::clicked, this, &ColorPicker::choose);
}

// The integer holds red in the low byte, green in the next and blue in the third. For example
// 16711680 gives 0, 0 and 255, which is pure blue, and 255 is pure red. This is not the byte order
// of a #rrggbb number, so such a number can't be passed in directly.
void ColorPicker::setValue(int value) {
    m_value = value;
    const QColor c(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

// Unpacks the current value to preselect it, then packs the answer the same way: red 255, green
// 128, blue 0 becomes 255 + 32768 = 33023. An invalid colour means nothing was chosen, and the old
// value stays.
void ColorPicker::choose() {
    const QColor now(m_value & 0xFF, (m_value >> 8) & 0xFF, (m_value >> 16) & 0xFF);
    const QColor c = platform::chooseColor(now);
    if (c.isValid())
        setValue(c.red() + c.green() * 256 + c.blue() * 65536);
}

// ---------------------------------------------------------------- preview

QString previewRule(const QString &rule) {
    // Only the rule comes from the caller. The other parts are whatever readParts returns, so text
    // typed into the prefix, start number, suffix or connector boxes is not passed on; the date is
    // today's and ABC1 is a fixed sample.
    core::danhao::Parts parts = core::danhao::readParts();
    parts.rule = rule;
    return core::danhao::compose(parts, core::dates::today(), QStringLiteral("ABC1")).text;
}

// ---------------------------------------------------------------- DanHaoGuiZe

const std::array<std::pair<const char *, const char *>, 9> DanHaoGuiZe::kTokens{{
    {"[CN]", "客户编号：[CN]"},
    {"[YYYY]", "年（四位数）：[YYYY]"},
    {"[YY]", "年（二位数）：[YY]"},
    {"[MM]", "月：[MM]"},
    {"[DD]", "日：[DD]"},
    {"[LINK]", "连接符：[LINK]"},
    {"[PRE]", "前缀：[PRE]"},
    {"[POST]", "后缀：[POST]"},
    {"[NUM]", "流水号：[NUM]"},
}};

DanHaoGuiZe::DanHaoGuiZe(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DanHaoGuiZe"));
    setWindowTitle(QStringLiteral("生成单号规则"));

    Text1 = named(new QLineEdit(this), "Text1");
    Label2 = named(new QLabel(this), "Label2");
    PushButton = named(new QPushButton(QStringLiteral("确定并返回"), this), "PushButton");
    PushButton->setAutoDefault(false);
    connect(PushButton, &QPushButton::clicked, this, &DanHaoGuiZe::PushButton_Click);
    // Reacts to changes made by code as well as by typing, so the token buttons and the text put
    // in by openRuleEditor refresh the preview without a call of their own.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString &t) { Label2->setText(previewRule(t)); });

    auto *left = new QVBoxLayout;
    left->addWidget(Text1);
    auto *preview = new QHBoxLayout;
    preview->addWidget(new QLabel(QStringLiteral("预览："), this));
    preview->addWidget(Label2, 1);
    left->addLayout(preview);
    left->addWidget(new QLabel(QStringLiteral("说明："), this));
    auto *note = new QLabel(QStringLiteral("单击右边的按钮，左边格式框将会自动添加规则。"), this);
    note->setWordWrap(true);
    left->addWidget(note);
    left->addStretch();
    left->addWidget(PushButton);

    auto *right = new QVBoxLayout;
    // The button index is also the index into kTokens, and Command_Click relies on that. The
    // lambda captures i by value because the loop variable is gone when the click arrives.
    for (int i = 0; i < int(kTokens.size()); ++i) {
        auto *b = commandButton(this, i, kTokens[size_t(i)].second);
        connect(b, &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        Command[size_t(i)] = b;
        right->addWidget(b);
    }
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);
    Text1->clear();
}

// Appends the token at the end of the rule, not at the cursor: with [YYYY] in the box, index 3
// gives [YYYY][MM]. An index outside the table is ignored.
void DanHaoGuiZe::Command_Click(int index) {
    if (index >= 0 && index < int(kTokens.size()))
        Text1->setText(Text1->text() + QString::fromUtf8(kTokens[size_t(index)].first));
}

// This is the one place where the text is handed back, so closing the editor in another way leaves
// the target box as it was. Without a target the editor just closes.
void DanHaoGuiZe::PushButton_Click() {
    if (target)
        target->setText(Text1->text());
    accept();
}

// ---------------------------------------------------------------- DanJuSheZhi

DanJuSheZhi::DanJuSheZhi(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("界面自定义"));
    resize(620, 460);

    TabControl1 = named(new QTabWidget(this), "TabControl1");
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(TabControl1);

    // The index is what Command_Click switches on, while the page a button appears on is decided
    // by the buttonRow calls further down. Equal captions therefore mean different pages: 1, 3, 7,
    // 10, 11 and 13 are all 确定.
    const std::array<std::pair<int, const char *>, 15> captions{{{0, "设置"},
                                                                 {1, "确定"},
                                                                 {2, "取消"},
                                                                 {3, "确定"},
                                                                 {4, "取消"},
                                                                 {5, "帮助"},
                                                                 {6, "帮助"},
                                                                 {7, "确定"},
                                                                 {8, "取消"},
                                                                 {9, "取消"},
                                                                 {10, "确定"},
                                                                 {11, "确定"},
                                                                 {12, "取消"},
                                                                 {13, "确定"},
                                                                 {14, "取消"}}};
    for (auto [i, caption] : captions) {
        Command[size_t(i)] = commandButton(this, i, caption);
        // The init capture i = i makes a plain copy, since C++17 does not allow a lambda to
        // capture a structured binding directly.
        connect(Command[size_t(i)], &QPushButton::clicked, this, [this, i = i] { Command_Click(i); });
    }
    // The temporary byte array behind constData lives until the end of the full expression, so the
    // name stays valid for the whole call to named.
    for (int i = 0; i < 5; ++i)
        Text[size_t(i)] = named(new QLineEdit(this), QStringLiteral("Text_%1").arg(i).toLatin1().constData());
    for (int i = 0; i < 8; ++i)
        Combo1[size_t(i)] = named(new QComboBox(this), QStringLiteral("Combo1_%1").arg(i).toLatin1().constData());
    const char *const checks[] = {"允许手动修改【送货单号】", "金额，采用四舍五入", "重量，采用四舍五入",
                                  "开单时，自动记忆新客户信息", "开单时，自动记忆新产品信息"};
    for (int i = 0; i < 5; ++i) {
        SSCheck[size_t(i)] = new QCheckBox(QString::fromUtf8(checks[i]), this);
        SSCheck[size_t(i)]->setObjectName(QStringLiteral("SSCheck_%1").arg(i));
    }
    Label_5 = named(new QLabel(QStringLiteral("示例"), this), "Label_5");
    ColorPicker1 = named(new ColorPicker(this), "ColorPicker");
    Grid1 = named(new platform::Grid(this), "Grid1");
    Grid2 = named(new platform::Grid(this), "Grid2");
    // Connected before Form_Load runs, so a rule loaded from the parameters already shows its
    // sample, and so does a rule put back by setPageState.
    connect(Text[4], &QLineEdit::textChanged, this, [this](const QString &t) { Label_5->setText(previewRule(t)); });

    // 1 【送货单号】规则
    {
        // The page starts without a parent and is taken over by addTab; controls created on the
        // dialog move to the page with its layout. The order of the addTab calls fixes the page
        // indexes used by pageState, setPageState and savePage. Those count from 0, one less than
        // the numbers in the comments above these blocks.
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *parts = new QGroupBox(QStringLiteral("第一步：设置基本元素"), page);
        auto *form = new QGridLayout(parts);
        const char *const labels[] = {"前缀：", "起始编号：", "后缀：", "连接符："};
        for (int i = 0; i < 4; ++i) {
            form->addWidget(new QLabel(QString::fromUtf8(labels[i]), parts), i, 0);
            form->addWidget(Text[size_t(i)], i, 1);
        }
        auto *rule = new QGroupBox(QStringLiteral("第二步：设置元素组合规则"), page);
        auto *rg = new QGridLayout(rule);
        rg->addWidget(Text[4], 0, 0);
        rg->addWidget(Command[0], 0, 1);
        auto *effect = new QHBoxLayout;
        effect->addWidget(new QLabel(QStringLiteral("效果："), rule));
        effect->addWidget(Label_5, 1);
        rg->addLayout(effect, 1, 0, 1, 2);
        v->addWidget(parts);
        v->addWidget(rule);
        v->addWidget(SSCheck[0]);
        v->addStretch();
        v->addLayout(buttonRow({Command[5], Command[1], Command[2]}));
        TabControl1->addTab(page, QStringLiteral("【送货单号】规则"));
    }
    // 2 产品明细
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        v->addWidget(Grid1);
        v->addLayout(buttonRow({Command[7], Command[8]}));
        TabControl1->addTab(page, QStringLiteral("产品明细"));
    }
    // 3 小数位数
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *form = new QGridLayout;
        const char *const labels[] = {"数量：", "单价：", "金额：", "单重：", "重量："};
        for (int i = 0; i < 5; ++i) {
            // The format boxes must be editable: setEditText does nothing on a box without a line
            // edit, so a stored format outside the fixed list could be neither shown nor restored.
            Combo1[size_t(i)]->setEditable(true);
            form->addWidget(new QLabel(QString::fromUtf8(labels[i]), page), i, 0);
            form->addWidget(Combo1[size_t(i)], i, 1);
        }
        v->addLayout(form);
        auto *negative = new QHBoxLayout;
        negative->addWidget(new QLabel(QStringLiteral("负数："), page));
        negative->addWidget(new QLabel(QStringLiteral("用"), page));
        negative->addWidget(ColorPicker1);
        negative->addWidget(new QLabel(QStringLiteral("表示出来"), page));
        negative->addStretch();
        v->addLayout(negative);
        v->addWidget(SSCheck[1]);
        v->addWidget(SSCheck[2]);
        v->addStretch();
        v->addLayout(buttonRow({Command[6], Command[3], Command[4]}));
        TabControl1->addTab(page, QStringLiteral("小数位数"));
    }
    // 4 单据主信息
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        v->addWidget(Grid2);
        v->addLayout(buttonRow({Command[10], Command[9]}));
        TabControl1->addTab(page, QStringLiteral("单据主信息"));
    }
    // 5 默认值
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *frame = new QGroupBox(QStringLiteral("开单时的默认值设置"), page);
        auto *form = new QGridLayout(frame);
        const char *const labels[] = {"产品备注", "产品显示范围", "产品单价"};
        // Boxes 5 to 7 stay pick-only, which is why their page state can be kept as list positions
        // instead of text.
        for (int i = 0; i < 3; ++i) {
            form->addWidget(new QLabel(QString::fromUtf8(labels[i]), frame), i, 0);
            form->addWidget(Combo1[size_t(5 + i)], i, 1);
        }
        v->addWidget(frame);
        v->addStretch();
        v->addLayout(buttonRow({Command[11], Command[12]}));
        TabControl1->addTab(page, QStringLiteral("默认值"));
    }
    // 6 自动记忆
    {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *frame = new QGroupBox(QStringLiteral("开单时自动记忆功能"), page);
        auto *fv = new QVBoxLayout(frame);
        fv->addWidget(SSCheck[3]);
        fv->addWidget(SSCheck[4]);
        v->addWidget(frame);
        v->addStretch();
        v->addLayout(buttonRow({Command[13], Command[14]}));
        TabControl1->addTab(page, QStringLiteral("自动记忆"));
    }

    // Runs before currentChanged is connected. Adding the first tab already emits that signal, and
    // the handler needs m_page and the snapshots, which Form_Load sets at its end.
    Form_Load();
    // The signal comes after the tab has turned, so a refusal has to turn it back. From page 0 to
    // page 2, now is 2 and m_page still 0; if leavePages returns false, index 0 is set again and
    // m_page is left alone. m_turning makes the handler ignore the signal caused by that step
    // back, which would otherwise start a second check.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this](int now) {
        if (m_turning)
            return;
        if (!leavePages({m_page})) {
            m_turning = true;
            TabControl1->setCurrentIndex(m_page);
            m_turning = false;
            return;
        }
        m_page = now;
    });
}

// Puts defaults into the controls first and loads over them, so a value that cannot be read leaves
// a usable default. The snapshots have to come last.
void DanJuSheZhi::Form_Load() {
    static const QStringList formats = {"#0", "#0.0", "#0.00", "#0.000", "#0.0000"};
    static const QList<QStringList> lists = {{"设为空白", "从产品档案中提取"},
                                             {"所有产品", "单一客户产品"},
                                             {"默认为0.00元", "从产品档案中提取", "按不同客户不同单价", "按客户的最近一次成交价"}};
    for (auto *t : Text)
        t->clear();
    // Boxes 0 to 4 share the number formats; boxes 5, 6 and 7 take lists 0, 1 and 2. The list
    // positions of box 7 are what gets stored for 产品单价, so reordering its entries would change the
    // meaning of saved settings.
    for (int i = 0; i < 8; ++i) {
        QComboBox *c = Combo1[size_t(i)];
        c->clear();
        c->addItems(i < 5 ? formats : lists[i - 5]);
        c->setCurrentIndex(0);
    }
    // Stays ticked unless load_CanShu reads a value equal to 0 for 可修改单号.
    SSCheck[0]->setChecked(true);
    load_CanShu();
    setupGrid(Grid1);
    setupGrid(Grid2);
    load_ZiDuan();
    // Taken after both loads, so defaults standing in for unreadable values count as unedited and
    // do not cause a question on leaving.
    for (int p = 0; p < kPages; ++p)
        m_saved[size_t(p)] = pageState(p);
    m_page = TabControl1->currentIndex();
}

namespace {

// Flattens the editable columns row by row, three entries a row. Row 2, column 5 is entry (2 - 1)
// * 3 + 1 = 4. setGridState walks rows and columns in the same order, and the two loops must stay
// alike.
QStringList gridState(const platform::Grid *grid) {
    QStringList state;
    for (int r = 1; r <= grid->maxRows(); ++r)
        for (int c : {4, 5, 6}) // 显示名, 显示, 列宽
            state << grid->text(c, r);
    return state;
}

// Relies on the grid having the same rows as when the state was taken. Entries past the end of the
// list come back as empty text, because QList::value does not fail on a bad index.
void setGridState(platform::Grid *grid, const QStringList &state) {
    int i = 0;
    for (int r = 1; r <= grid->maxRows(); ++r)
        for (int c : {4, 5, 6})
            grid->setText(c, r, state.value(i++));
}

} // namespace

// The position of each entry is the contract with setPageState; a control added here needs the
// same position there, or a discarded edit would be restored into the wrong control. A control
// left out here is never noticed as edited. An unknown page gives an empty list.
QStringList DanJuSheZhi::pageState(int page) const {
    QStringList state;
    switch (page) {
    case 0:
        for (int i = 0; i < 5; ++i)
            state << Text[size_t(i)]->text();
        state << flag(SSCheck[0]);
        break;
    case 1:
        return gridState(Grid1);
    case 2:
        for (int i = 0; i < 5; ++i)
            state << Combo1[size_t(i)]->currentText();
        state << QString::number(ColorPicker1->value()) << flag(SSCheck[1]) << flag(SSCheck[2]);
        break;
    case 3:
        return gridState(Grid2);
    case 4:
        for (int i = 5; i < 8; ++i)
            state << QString::number(Combo1[size_t(i)]->currentIndex());
        break;
    case 5:
        state << flag(SSCheck[3]) << flag(SSCheck[4]);
        break;
    default:
        break;
    }
    return state;
}

// Reads the list by position. Page 2, for instance, has formats in 0 to 4, the colour in 5 and the
// two ticks in 6 and 7. A missing entry reads as empty text, which clears a tick and turns a
// number into 0.
void DanJuSheZhi::setPageState(int page, const QStringList &state) {
    const auto tick = [&state](QCheckBox *box, int i) { box->setChecked(state.value(i) == QLatin1String("-1")); };
    switch (page) {
    case 0:
        for (int i = 0; i < 5; ++i)
            Text[size_t(i)]->setText(state.value(i));
        tick(SSCheck[0], 5);
        break;
    case 1:
        setGridState(Grid1, state);
        break;
    case 2:
        for (int i = 0; i < 5; ++i)
            Combo1[size_t(i)]->setEditText(state.value(i));
        ColorPicker1->setValue(state.value(5).toInt());
        tick(SSCheck[1], 6);
        tick(SSCheck[2], 7);
        break;
    case 3:
        setGridState(Grid2, state);
        break;
    case 4:
        // The controls are numbered 5 to 7 but their entries start at 0, hence the offset.
        for (int i = 5; i < 8; ++i)
            Combo1[size_t(i)]->setCurrentIndex(state.value(i - 5).toInt());
        break;
    case 5:
        tick(SSCheck[3], 0);
        tick(SSCheck[4], 1);
        break;
    default:
        break;
    }
}

// Compares content instead of tracking changes, so an edit that is typed and then undone by hand
// no longer counts. The result is in ascending page order, which is also the order in which
// leavePages saves.
QList<int> DanJuSheZhi::editedPages() const {
    QList<int> edited;
    for (int p = 0; p < kPages; ++p)
        if (pageState(p) != m_saved[size_t(p)])
            edited << p;
    return edited;
}

// The routines called here show their own error boxes, so a failure just returns false. The old
// snapshot then stays and the page still counts as edited.
bool DanJuSheZhi::savePage(int page) {
    bool saved = false;
    switch (page) {
    case 0: saved = XiuGaiCS(); break;
    case 1: saved = up_ZiDuan(); break;
    case 2: saved = XiuGaiXiaoShu(); break;
    case 3: saved = up_ZiDuan2(); break;
    case 4: saved = up_qt_cs(); break;
    case 5: saved = set_JiYi(); break;
    default: return false;
    }
    if (!saved)
        return false;
    // Without this the page would still differ from its snapshot, and leaving it would ask again
    // about changes already stored.
    m_saved[size_t(page)] = pageState(page);
    platform::msgbox(QStringLiteral("设置成功"), platform::MsgIcon::None, platform::MsgButtons::Ok, QStringLiteral("信息"));
    return true;
}

// True means the caller may go on, either because nothing was edited or because the edits were
// saved or dropped. Only edited pages that are also in the given list are asked about, so a tab
// turn concerns one page and closing concerns them all.
bool DanJuSheZhi::leavePages(const QList<int> &pages) {
    QList<int> edited;
    QStringList names;
    for (int p : editedPages())
        if (pages.contains(p)) {
            edited << p;
            names << TabControl1->tabText(p);
        }
    if (edited.isEmpty())
        return true;
    // The join text closes one quotation and opens the next, so two names come out as
    // “产品明细”、“小数位数” inside the outer pair of the message.
    switch (platform::msgbox(QStringLiteral("“%1”页的修改还没有保存，是否保存？").arg(names.join(QStringLiteral("”、“"))),
                             platform::MsgIcon::Question, platform::MsgButtons::YesNoCancel, QStringLiteral("询问"))) {
    case platform::MsgResult::Yes:
        // Stops at the first page that fails. Pages saved before it stay saved, since each has its
        // own transaction and snapshot, and a later attempt asks only about the rest.
        for (int p : edited)
            if (!savePage(p))
                return false;
        return true;
    case platform::MsgResult::No:
        // Restoring the controls is needed because the dialog may stay open after a tab turn; the
        // dropped edits would otherwise still be on the page.
        for (int p : edited)
            setPageState(p, m_saved[size_t(p)]);
        return true;
    default:
        return false;
    }
}

// Escape and the window's close button arrive here through QDialog, so both ask about unsaved
// pages. The page list is written out by hand and has to grow with a new page.
void DanJuSheZhi::reject() {
    if (leavePages({0, 1, 2, 3, 4, 5}))
        QDialog::reject();
}

// One query serves all the lookups below. If it fails, the defaults from Form_Load remain and the
// dialog still opens, without a message.
void DanJuSheZhi::load_CanShu() {
    platform::RecordSet rs;
    try {
        rs = db().query(QStringLiteral("select * from DT_单据参数 order by 编号"));
    } catch (const platform::DbError &) {
        return;
    }
    // Each value is taken alone: one that cannot be read or shown leaves its
    // control as it was.
    const auto each = [&rs](const char *name, const std::function<void(const QString &)> &show) {
        try {
            show(my_mod::get_CanShu_rs(QString::fromUtf8(name), rs));
        } catch (const platform::DbError &) {
        }
    };
    // Accepts exactly -1 or 0; other text leaves the tick at its earlier state.
    const auto tick = [](QCheckBox *box) {
        return [box](const QString &v) {
            if (v == QLatin1String("-1") || v == QLatin1String("0"))
                box->setChecked(v == QLatin1String("-1"));
        };
    };
    // Looks for the whole stored text among the entries. A text that is not in the list leaves the
    // default selected, so rewording an entry makes older stored settings fall back to the
    // default.
    const auto item = [](QComboBox *box) {
        return [box](const QString &v) {
            const int i = box->findText(v);
            if (i >= 0)
                box->setCurrentIndex(i);
        };
    };
    const auto text = [](QLineEdit *box) { return [box](const QString &v) { box->setText(v); }; };
    const auto format = [](QComboBox *box) { return [box](const QString &v) { box->setEditText(v); }; };

    each("前缀", text(Text[0]));
    each("起始编号", text(Text[1]));
    each("后缀", text(Text[2]));
    each("连接符", text(Text[3]));
    each("组合规则", text(Text[4]));
    // Compared as a number, unlike the other ticks, so a spelling such as 0.0 is treated as 0 if
    // isShuZi accepts it. A number other than -1 and 0 changes nothing.
    each("可修改单号", [this](const QString &v) {
        if (!MainModule::isShuZi(v))
            return;
        const double n = v.trimmed().toDouble();
        if (n == -1 || n == 0)
            SSCheck[0]->setChecked(n == -1);
    });
    each("数量格式", format(Combo1[0]));
    each("单价格式", format(Combo1[1]));
    each("金额格式", format(Combo1[2]));
    each("单重格式", format(Combo1[3]));
    each("重量格式", format(Combo1[4]));
    // The colour is stored in decimal. Negative numbers and those above 16777215 do not fit the
    // three colour bytes and are skipped.
    each("负数颜色", [this](const QString &v) {
        bool ok = false;
        const int colour = v.trimmed().toInt(&ok);
        if (ok && colour >= 0 && colour <= 0xFFFFFF)
            ColorPicker1->setValue(colour);
    });
    each("金额四舍五入", tick(SSCheck[1]));
    each("重量四舍五入", tick(SSCheck[2]));
    each("备注显示方式", item(Combo1[5]));
    each("产品选择范围", item(Combo1[6]));
    // This setting is stored as a list position, not as text like the two before it. The match is
    // on the exact digit: 2 selects the third entry, while 02 or 4 leaves the default.
    each("产品单价", [this](const QString &v) {
        static const QStringList positions = {"0", "1", "2", "3"};
        const int i = positions.indexOf(v.trimmed());
        if (i >= 0)
            Combo1[7]->setCurrentIndex(i);
    });
    each("记忆客户", tick(SSCheck[3]));
    each("记忆产品", tick(SSCheck[4]));
}

void DanJuSheZhi::setupGrid(platform::Grid *grid) {
    grid->setRowHeight(-1, 13);
    grid->setRowHeight(0, 17);
    grid->setOddEvenColors(Qt::white, QColor(), QColor(242, 242, 242), QColor());
}

void DanJuSheZhi::load_ZiDuan() {
    const auto fill = [](platform::Grid *grid, const char *table) {
        try {
            // The order of the selected columns gives the grid its column numbers: 1 序号 up to 6
            // 列宽. gridState and saveFields use these numbers, so a column inserted here would
            // shift what they read and write.
            grid->setDataSource(db().query(
                QStringLiteral("select 序号,表名,字段名,显示名,显示,列宽 from DT_表字段 where 表名=? order by 序号"),
                {QString::fromUtf8(table)}));
        } catch (const platform::DbError &) {
            return;
        }
        // Cuts the grid to its data rows, because gridState and saveFields loop up to maxRows and
        // would otherwise treat blank rows as fields.
        grid->setMaxRows(grid->dataRowCnt());
        grid->setEditable(true);
        grid->setColWidth(1, 0);
        grid->setColWidth(2, 0);
        // Column 1 is hidden but still needed: saveFields reads the row key from it.
        grid->setColHidden(1, true);
        grid->setColHidden(2, true);
        grid->setColWidth(3, 10);
        grid->setCellType(3, platform::CellType::StaticText);
        grid->setColWidth(5, 6);
        // A ticked cell reads as the text 1, which saveFields tests for.
        grid->setCellType(5, platform::CellType::CheckBox);
        grid->setColWidth(6, 12);
    };
    fill(Grid1, kLineTable);
    fill(Grid2, kHeaderTable);
}

// Maps buttons to pages, and the numbers do not run in page order: 7 saves page 1 and 3 saves page
// 2. The result of savePage is not needed, as the dialog stays open either way. The cancel buttons
// call QDialog::reject directly and so bypass the question in the override.
void DanJuSheZhi::Command_Click(int index) {
    switch (index) {
    case 0: openRuleEditor(); return;
    case 1: savePage(0); return;
    case 7: savePage(1); return;
    case 3: savePage(2); return;
    case 10: savePage(3); return;
    case 11: savePage(4); return;
    case 13: savePage(5); return;
    // 取消 drops every unsaved edit without asking.
    case 2: case 4: case 8: case 9: case 12: case 14: QDialog::reject(); return;
    default: return; // 帮助
    }
}

// The editor writes straight into Text[4] when confirmed, so the result of showModal is not looked
// at. The new rule is then an ordinary unsaved edit of page 0 until that page is saved.
void DanJuSheZhi::openRuleEditor() {
    DanHaoGuiZe editor(this);
    editor.target = Text[4];
    editor.Text1->setText(Text[4]->text());
    platform::showModal(&editor);
}

// Updates first and inserts only when no row had the name, so a parameter missing from the table
// is created on its first save. False means an error box has already been shown. Note the bind
// order: value then name here, name then value in the insert.
bool DanJuSheZhi::up_DanJuSheZhi(const QString &name, const QString &value) {
    try {
        if (db().exec(QStringLiteral("update DT_单据参数 set 参数值 = ? where 参数名称 = ?"), {value, name}) > 0)
            return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("up_DanJuSheZhi"), core::describe(e));
        return false;
    }
    return add_DanJuSheZhi(name, value);
}

bool DanJuSheZhi::add_DanJuSheZhi(const QString &name, const QString &value) {
    try {
        db().exec(QStringLiteral("insert into DT_单据参数 (参数名称,参数值) values (?, ?)"), {name, value});
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("add_DanJuSheZhi"), core::describe(e));
        return false;
    }
}

// Writes the values of one page as a unit: the commit is reached only if each step succeeded, and
// the first failure ends the loop. A failed step has already shown its box; reportStepFailure
// decides whether a second one, naming the page's routine, follows with an empty description.
// Exceptions from the transaction itself are reported in either case, with their text.
bool DanJuSheZhi::saveParameters(const QString &routine, Values values, bool reportStepFailure) {
    QString description;
    try {
        platform::Transaction t(db());
        bool all = true;
        for (const auto &[name, value] : values) {
            if (!up_DanJuSheZhi(QString::fromUtf8(name), value)) {
                all = false;
                break;
            }
        }
        if (all) {
            t.commit();
            return true;
        }
        // The step has shown its own error: the page's box has no description.
        if (!reportStepFailure)
            return false;
    } catch (const std::exception &e) {
        description = core::describe(e);
    }
    // Stands after the try block, so the transaction object is already destroyed when this box
    // opens.
    core::showError(kName, routine, description);
    return false;
}

// The parameter names must match those load_CanShu asks for, since a misspelt name would be
// inserted as a new row and never read back.
bool DanJuSheZhi::XiuGaiCS() {
    return saveParameters(QStringLiteral("XiuGaiCS"), {{"前缀", clean(Text[0]->text())},
                                                       {"起始编号", clean(Text[1]->text())},
                                                       {"后缀", clean(Text[2]->text())},
                                                       {"连接符", clean(Text[3]->text())},
                                                       {"组合规则", clean(Text[4]->text())},
                                                       {"可修改单号", flag(SSCheck[0])}});
}

bool DanJuSheZhi::XiuGaiXiaoShu() {
    // The page reports its failures under page 1's routine name.
    return saveParameters(QStringLiteral("XiuGaiCS"), {{"数量格式", clean(Combo1[0]->currentText())},
                                                       {"单价格式", clean(Combo1[1]->currentText())},
                                                       {"金额格式", clean(Combo1[2]->currentText())},
                                                       {"单重格式", clean(Combo1[3]->currentText())},
                                                       {"重量格式", clean(Combo1[4]->currentText())},
                                                       {"负数颜色", QString::number(ColorPicker1->value())},
                                                       {"金额四舍五入", flag(SSCheck[1])},
                                                       {"重量四舍五入", flag(SSCheck[2])}});
}

// The first two boxes are stored by their text and the last by its position, matching how
// load_CanShu reads them.
bool DanJuSheZhi::up_qt_cs() {
    return saveParameters(QStringLiteral("up_qt_cs"), {{"备注显示方式", clean(Combo1[5]->currentText())},
                                                       {"产品选择范围", clean(Combo1[6]->currentText())},
                                                       {"产品单价", QString::number(Combo1[7]->currentIndex())}});
}

// Passes false, so a failed step shows just its own box and not a second one for the page.
bool DanJuSheZhi::set_JiYi() {
    return saveParameters(QStringLiteral("set_JiYi"), {{"记忆客户", flag(SSCheck[3])}, {"记忆产品", flag(SSCheck[4])}},
                          false);
}

// Clears 显示 for all rows of the table and then sets it again for the ticked ones. Both belong to
// one transaction, because a failure in between would otherwise leave fields switched off. Errors
// from both grids are reported under the name up_ZiDuan.
bool DanJuSheZhi::saveFields(platform::Grid *grid, const QString &table, bool numericWidth) {
    QString description;
    try {
        platform::Transaction t(db());
        db().exec(QStringLiteral("update DT_表字段 set 显示 = '' where 表名 = ?"), {table});
        for (int r = 1; r <= grid->maxRows(); ++r) {
            const qint64 key = grid->text(1, r).toLongLong();
            QString width = clean(grid->text(6, r));
            // With numericWidth set, an empty or non-numeric width is stored as 0: abc becomes 0,
            // while 12 is kept. The cell in the grid keeps what was typed.
            if (numericWidth && (width.isEmpty() || !MainModule::isShuZi(width)))
                width = QStringLiteral("0");
            db().exec(QStringLiteral("update DT_表字段 set 显示名 = ?, 列宽 = ? where 序号 = ?"),
                      {clean(grid->text(4, r)), width, key});
            if (grid->text(5, r) == QLatin1String("1"))
                db().exec(QStringLiteral("update DT_表字段 set 显示 = '1' where 序号 = ?"), {key});
        }
        t.commit();
        return true;
    } catch (const std::exception &e) {
        description = core::describe(e);
    }
    core::showError(kName, QStringLiteral("up_ZiDuan"), description);
    return false;
}

bool DanJuSheZhi::up_ZiDuan() { return saveFields(Grid1, QString::fromUtf8(kLineTable), true); }
// Passes false, so header widths are stored as clean returns them, without the replacement by 0
// that the line grid gets.
bool DanJuSheZhi::up_ZiDuan2() { return saveFields(Grid2, QString::fromUtf8(kHeaderTable), false); }

} // namespace sales
