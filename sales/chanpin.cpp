/*
 * Keeps the product list: browsing, searching, filtering by category or customer, printing and
 * editing, and picking a product for another window. Each filter builds a WHERE text with bound
 * values from the search box and hands it to loadList. pickIntoLine and jk1 record who asks in lY
 * and show the list modally; a double click then goes to pick, which writes the product back, and
 * otherwise opens the edit dialog. ChanPinAdd reads the list's current row, checks and saves its
 * boxes, and reloads the list. forgetOpener ends the picking state, so nothing may need lines or
 * opener after done.
 */
#include "sales/chanpin.h"

#include "core/companyheader.h"
#include "core/danjia.h"
#include "core/errorbox.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/pick.h"
#include "core/pinyin.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/seams.h"
#include "sales/danjiashezhi.h"
#include "sales/valuelist.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

const QString kModule = QStringLiteral("产品档案");
// The list's title: its caption and the title of its print.
const QString kListTitle = QStringLiteral("产品档案列表");
const QString kColumns =
    QStringLiteral("序号, 产品编号, 拼音码, 产品名称, 规格, 单位, 单价, 成本价, 产品类别, 备注, 状态");
// Searched by the full load, the panes and the print; typing in the search box adds 产品编号 and 规格.
const QStringList kNameColumns = {QStringLiteral("拼音码"), QStringLiteral("产品名称")};

platform::Grid *paneGrid(const char *name) {
    auto *g = new platform::Grid;
    g->setObjectName(QString::fromLatin1(name));
    core::styleList(g);
    return g;
}

// A pane's rows under a first row "显示全部产品" (in blue, in its visible
// column) when there is at least one row.
void showPane(platform::Grid *grid, platform::RecordSet rs, int visibleCol) {
    // Read before rs is moved into the grid, since the colour below still depends on it.
    const bool any = !rs.empty();
    if (any) {
        // The extra row is empty except in the visible column. visibleCol counts from 1, so for
        // the customer pane, with 3, the text goes into all[2].
        std::vector<QVariant> all(size_t(rs.columns.size()));
        all[size_t(visibleCol - 1)] = ChanPin::kAllRow;
        rs.rows.insert(rs.rows.begin(), std::move(all));
    }
    grid->setDataSource(std::move(rs));
    grid->setMaxRows(grid->dataRowCnt());
    if (any)
        grid->setColor(visibleCol, 1, QColor(), QColor(0, 0, 255));
}

} // namespace

// ---------------------------------------------------------------- list

ChanPin::ChanPin(QWidget *parent) : ListWindow(kName, QStringLiteral("产品档案"), parent) {
    addButton(0, QStringLiteral("新增"));
    addButton(1, QStringLiteral("修改"));
    addButton(2, QStringLiteral("删除"));
    Label1 = addLabel("Label1", QStringLiteral("查找条件："));
    Label1->setMinimumWidth(80);
    setCountLabel(Label1);
    Label2 = addLabel("Label2", QStringLiteral("输入名称或拼音码,查询"));
    Text1 = new QLineEdit;
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(150);
    addToolbarWidget(Text1);

    auto pushButton = [this](int index, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QStringLiteral("PushButton1_%1").arg(index));
        b->setAutoDefault(false);
        addToolbarWidget(b);
        PushButton1.insert(index, b);
        return b;
    };
    menuDaoRuDaoChu = new QMenu(this);
    menuDaoRuDaoChu->setObjectName(QStringLiteral("导入导出"));
    actDaoRu = menuDaoRuDaoChu->addAction(QStringLiteral("从EXCEL中导入"), this, [this] { Command1_Click(8); });
    actDaoChu = menuDaoRuDaoChu->addAction(QStringLiteral("导出EXCEL"), this, [this] { Command1_Click(3); });
    pushButton(0, QStringLiteral("导入导出"))->setMenu(menuDaoRuDaoChu);
    menuDaYin = new QMenu(this);
    menuDaYin->setObjectName(QStringLiteral("打印"));
    actYuLan = menuDaYin->addAction(QStringLiteral("打印预览"), this, [this] { Command1_Click(4); });
    actZhiJieDaYin = menuDaYin->addAction(QStringLiteral("直接打印"), this, [this] { Command1_Click(7); });
    pushButton(1, QStringLiteral("打印"))->setMenu(menuDaYin);
    addButton(9, QStringLiteral("客户单价"));
    pushButton(2, QStringLiteral("界面设置"));
    addButton(6, QStringLiteral("刷新列表"));
    addButton(5, QStringLiteral("关闭"));
    // The same actions as the menu items, kept out of sight.
    for (auto [index, caption] : {std::pair{3, "导出EXCEL"}, {4, "打印预览"}, {7, "打印"}, {8, "从EXCEL导入"}})
        addButton(index, QString::fromUtf8(caption))->hide();
    // The import window is not part of the program until it is registered.
    const bool canImport = core::windows::has(kImportWindow);
    actDaoRu->setEnabled(canImport);
    Command1[8]->setEnabled(canImport);

    // The list frame: the two panes beside the list.
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *frameLayout = new QHBoxLayout(Frame2);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    SSSplitter1 = new QSplitter(Qt::Horizontal, Frame2);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    frameLayout->addWidget(SSSplitter1);
    TabControl1 = new QTabWidget;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    Grid2 = paneGrid("Grid2");
    Grid3 = paneGrid("Grid3");
    TabControl1->addTab(Grid2, QStringLiteral("产品类别"));
    TabControl1->addTab(Grid3, QStringLiteral("客户名称"));
    SSSplitter1->addWidget(TabControl1);
    SSSplitter1->addWidget(Grid1);
    // The list takes the extra width when the window grows.
    SSSplitter1->setStretchFactor(1, 1);
    SSSplitter1->setSizes({180, 700});
    setListArea(Frame2);

    connect(Text1, &QLineEdit::textChanged, this, &ChanPin::search);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &ChanPin::Grid1_DblClick);
    connect(Grid2, &platform::Grid::cellClicked, this, &ChanPin::Grid2_Click);
    connect(Grid3, &platform::Grid::cellClicked, this, &ChanPin::Grid3_Click);
    // A click on a heading counts as a click on the heading row.
    connect(Grid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { Grid2_Click(c + 1, 0); });
    connect(Grid3->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { Grid3_Click(c + 1, 0); });
    connect(SSSplitter1, &QSplitter::splitterMoved, this, &ChanPin::fitCategoryColumn);

    // Runs last, when the grids, labels and connections it may touch exist.
    Form_Load();
    loadPanes();
}

void ChanPin::loadPanes() {
    // Each pane has its own try, so that a failure in the categories still lets the customers
    // load.
    try {
        showPane(Grid2,
                 MainModule::db().query(QStringLiteral("select 名称 as 产品类别 from DT_基础资料 where 类别 = ?"),
                                        {QStringLiteral("产品类别")}),
                 1);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Form_Load"), core::describe(e));
    }
    try {
        showPane(Grid3, MainModule::db().query(QStringLiteral("SELECT 编号, 客户编码, 客户名称 from DT_客户档案")), 3);
        // Number and code stay in the grid but out of sight: Grid3_Click reads the customer code
        // from hidden column 2.
        Grid3->setColHidden(1, true);
        Grid3->setColHidden(2, true);
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("Form_Load"), core::describe(e));
    }
    fitCategoryColumn();
}

void ChanPin::fitCategoryColumn() {
    // After a failed query the pane may have no column to widen.
    if (Grid2->maxCols() >= 1)
        Grid2->setColWidth(1, platform::Grid::pixelsToWidth(Grid2->viewport()->width()));
}

// Lets the user pick a product for line hh of a delivery note. The customer's code and name are
// kept because pick needs them to work out the price. hh is narrowed to 16 bits, so it must not
// exceed 32767. The call returns after the list has closed, and the target is then forgotten.
void ChanPin::pickIntoLine(core::NoteLines *target, int hh, const QString &keHuBM, const QString &keHuMC) {
    lines = target;
    HH = qint16(hh);
    strKeHuBM = MainModule::clean_SqlStr_bound(keHuBM);
    strKeHuMC = MainModule::clean_SqlStr_bound(keHuMC);
    lY = QStringLiteral("SongHuoDan");
    setWindowTitle(kPickCaption);
    platform::showModal(this);
    forgetOpener();
}

// Lets the user pick for the window aa. pick acts on the source name "ChaXunTJ" here; with another
// ly, and no lines set, a double click opens the edit dialog instead.
void ChanPin::jk1(QWidget *aa, const QString &ly) {
    opener = aa;
    lY = ly;
    setWindowTitle(kPickCaption);
    platform::showModal(this);
    forgetOpener();
}

void ChanPin::forgetOpener() {
    // An empty lY is the browsing state: pick refuses, and jiazai shows the ordinary title.
    lY.clear();
    HH = 0;
    opener = nullptr;
    lines = nullptr;
}

void ChanPin::done(int r) {
    // Covers every way of closing through done, including the accept in pick, which must therefore
    // come after the last use of lines.
    forgetOpener();
    ListWindow::done(r);
}

// Returns "" and leaves params alone when the search box is empty. Otherwise the values it adds
// belong to the first placeholders, so callers append theirs afterwards.
QString ChanPin::searchWhere(const QStringList &columns, QVariantList &params) const {
    const QString s = MainModule::clean_SqlStr_bound(Text1->text());
    if (s.isEmpty())
        return {};
    // The search text is a value, looked for as text: quotes, "%" and "_" included.
    return QStringLiteral(" where ") + platform::likeAnyColumn(columns, s, params);
}

namespace {
QString select(const QString &where) { return QStringLiteral("select ") + kColumns + QStringLiteral(" from DT_产品档案") + where; }
// The pane's condition after the search's own ("" when it has none).
QString andAlso(const QString &where, const QString &condition) {
    // With "" the category condition becomes " where 产品类别 = ?"; after a search it becomes the
    // search text followed by " and 产品类别 = ?".
    return where.isEmpty() ? QStringLiteral(" where ") + condition : where + QStringLiteral(" and ") + condition;
}
} // namespace

void ChanPin::jiazai() {
    // While it picks, the list keeps saying so.
    setWindowTitle(lY.isEmpty() ? kListTitle : kPickCaption);
    QVariantList params;
    // The full load is sorted by 序号, whereas the search and pane loads ask for no order.
    loadList(select(searchWhere(kNameColumns, params)) + QStringLiteral(" order by 序号"), params);
}

void ChanPin::search() {
    // Runs at each change of the box and replaces whatever a pane had chosen.
    QVariantList params;
    loadList(select(searchWhere(kNameColumns + QStringList{QStringLiteral("产品编号"), QStringLiteral("规格")}, params)),
             params);
}

void ChanPin::Grid2_Click(int col, int row) {
    const QString category = Grid2->text(col, row);
    QVariantList params;
    QString where = searchWhere(kNameColumns, params);
    // The all-products row adds no condition, but the text in the search box still counts.
    if (category != kAllRow) {
        where = andAlso(where, QStringLiteral("产品类别 = ?"));
        // Added after searchWhere has put in its own values, in the order of the placeholders.
        params << MainModule::clean_SqlStr_bound(category);
    }
    loadList(select(where), params);
}

void ChanPin::Grid3_Click(int, int row) {
    QVariantList params;
    QString where = searchWhere(kNameColumns, params);
    if (Grid3->text(3, row) != kAllRow) {
        where = andAlso(where, QStringLiteral("产品编号 in (select 产品编号 from DT_客户单价 where 客户编码 = ?)"));
        params << MainModule::clean_SqlStr_bound(Grid3->text(2, row));
    }
    loadList(select(where), params);
}

void ChanPin::Command1_Click(int index) {
    // Customer prices are particular to this list; the other indexes go to the shared
    // masterCommand with this window's handlers, export name and import window.
    if (index == 9) {
        keHuDanJia();
        return;
    }
    masterCommand(index, {kModule, [this] { xinZeng(); }, [this] { xiuGai(); }, [this] { return shanChu(); },
                          QStringLiteral("产品资料列表.xlsx"), [this] { return DaYin(); }, kImportWindow});
}

void ChanPin::Grid1_DblClick(int col, int row) {
    if (isEmpty() || row < 1)
        return;
    // The clicked row has to be current first, because pick and xiuGai read their fields through
    // currentText.
    Grid1->setActiveCell(col, row);
    if (!pick())
        xiuGai();
}

// Returns false when nobody is waiting for a product, and the double click then means edit. True
// means the click has been dealt with, even if writing failed.
bool ChanPin::pick() {
    const bool intoLine = lY == QLatin1String("SongHuoDan") && lines;
    const bool intoQuery = lY == QLatin1String("ChaXunTJ");
    if (isEmpty() || !(intoLine || intoQuery))
        return false;
    const auto field = [this](const char *column) { return currentText(QString::fromUtf8(column)); };
    try {
        if (intoQuery) {
            // Text_4 is a hidden box of the query window, so the product number travels along
            // unseen with the name and size.
            core::typeInto(opener ? opener.data() : parentWidget(), {{QStringLiteral("Text_4"), field("产品编号")},
                                                                     {QStringLiteral("Text_5"), field("产品名称")},
                                                                     {QStringLiteral("Text_6"), field("规格")}});
        } else {
            const QString rule = my_mod::get_DanJuCS(QStringLiteral("产品单价"));
            const QString pattern = my_mod::get_GeShiForEntry(QStringLiteral("单价格式"));
            const int row = HH;
            lines->setLineText(row, 1, field("产品编号"));
            lines->setLineText(row, 2, field("产品名称"));
            lines->setPinYinMa(row, field("拼音码"));
            lines->setLineText(row, 3, field("规格"));
            lines->setLineText(row, 4, field("单位"));
            // The price is not simply the product's own: danJiaByGuiZe gets the rule from 产品单价,
            // the product's price and the customer, and its result goes into column 6.
            lines->setLineText(row, 6,
                               my_mod::danJiaByGuiZe(rule, currentValue(QStringLiteral("单价")), strKeHuBM, strKeHuMC,
                                                     field("产品编号"), pattern));
            lines->setLineText(row, 10, MainModule::FormatShu(field("成本价"), pattern));
            lines->setLineText(row, 11, field("产品类别"));
            // These calls come after all cells of the line are written, so they work on the new
            // product and price and not on a half-filled line.
            lines->jsJinE();
            lines->TongJiJinE();
            lines->hideProductList();
            lines->czDB_Temp();
        }
    } catch (const std::exception &e) {
        // What was written stays; the list stays open.
        platform::msgbox(QStringLiteral("出错位置：chanpin 过程名：Grid1_DblClick ,") + core::describe(e));
        return true;
    }
    // Last, because closing clears lines, HH and opener.
    accept();
    return true;
}

void ChanPin::xinZeng() {
    ChanPinAdd d(this);
    d.prepareAdd();
    platform::showModal(&d);
}

bool ChanPin::shanChu() {
    // The row is identified by 序号, the same key that the edit dialog updates by.
    return sales::deleteListRow(kName, QStringLiteral("DT_产品档案"), QStringLiteral("序号"), currentValue(QStringLiteral("序号")),
                                QStringLiteral("确实要删除此产品吗？"), QStringLiteral("提示"));
}

void ChanPin::xiuGai() {
    // Without a row there is nothing to fill the dialog from.
    if (isEmpty())
        return;
    ChanPinAdd d(this);
    d.prepareEdit();
    platform::showModal(&d);
}

void ChanPin::keHuDanJia() {
    if (isEmpty())
        return;
    DanJiaSheZhi d(this);
    const auto field = [this](const char *column) { return currentText(QString::fromUtf8(column)); };
    // The price window is given its product through these labels, so they are filled before it is
    // shown.
    d.Label1[3]->setText(field("产品编号"));
    d.Label1[4]->setText(field("产品名称"));
    d.Label1[5]->setText(field("规格"));
    d.Label1[8]->setText(field("单价"));
    d.Label1[9]->setText(field("成本价"));
    platform::showModal(&d);
}

platform::report::Report *ChanPin::DaYin() {
    // Only one report is kept. A pointer returned earlier is no longer valid after this.
    delete Report;
    Report = new platform::report::Report(this);
    connect(Report, &platform::report::Report::initialize, this, &ChanPin::Report_Initialize);
    Report->loadFromFile(platform::programPath(QStringLiteral("report/产品档案.grf")));
    QVariantList params;
    // The print follows the search box but not a pane: with a category clicked and no search text,
    // it lists all products.
    Report->setQuery(&MainModule::db(), select(searchWhere(kNameColumns, params)), params);
    return Report;
}

void ChanPin::Report_Initialize() {
    Report->setTitle(kListTitle);
    core::setCompanyHeader(*Report, core::CompanyParams::Three, core::CompanyNulls::Empty, QStringLiteral("标志"));
    // Prices in the pattern of the moment of printing.
    Report->setFieldFormat(QStringLiteral("单价"), my_mod::get_GeShi(QStringLiteral("单价格式")));
}

// ---------------------------------------------------------------- dialog

ChanPinAdd::ChanPinAdd(ChanPin *list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("增加产品资料"));

    Label2 = new QLabel(QStringLiteral("以下项目中带*的为必填项目"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEnabled(false);
    // Indexes 3, 6 and 7 get no line edit here (the remark box is the separate Text1_7), which is
    // why Form_Load tests each pointer.
    for (int i : {0, 1, 2, 4, 5, 8}) {
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    Text1_7 = new QPlainTextEdit(this);
    Text1_7->setObjectName(QStringLiteral("Text1_7"));
    Text1_7->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_7->setFixedHeight(80);
    const auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    Combo1 = combo("Combo1", false);
    Combo2 = combo("Combo2", true);
    Combo3 = combo("Combo3", true);

    auto *form = new QGridLayout;
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto place = [&](int row, int col, const char *caption, QWidget *box, int span = 1, bool required = false) {
        auto *l = new QLabel(QString::fromUtf8(caption), this);
        if (required)
            l->setStyleSheet(QStringLiteral("color: red;"));
        form->addWidget(l, row, col);
        form->addWidget(box, row, col + 1, 1, span);
    };
    place(0, 2, "序号", Text2);
    place(1, 0, "产品编号", Text1[0]);
    place(1, 2, "拼音码", Text1[8]);
    place(2, 0, "产品名称*", Text1[1], 3, true);
    place(3, 0, "规格", Text1[2]);
    place(3, 2, "单位", Combo2);
    place(4, 0, "单价*", Text1[4]);
    place(4, 2, "成本价*", Text1[5]);
    place(5, 0, "状态", Combo1);
    place(5, 2, "产品类别", Combo3);
    place(6, 0, "备注", Text1_7, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = platform::plainButtonRow(this, buttons, QStringLiteral("Command1"), {std::pair{0, "保存并新增"}, {3, "保存修改"}, {1, "保存后退出"}, {2, "退出"}},
                                        [this](int index) { Command1_Click(index); });

    auto *v = new QVBoxLayout(this);
    v->addWidget(Label2);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(560, sizeHint().height());
    setTabOrder(Text1[0], Text1[8]);
    setTabOrder(Text1[8], Text1[1]);

    // Each change of the name overwrites the pinyin code, including one typed by hand, so a code
    // of one's own has to be entered after the name.
    connect(Text1[1], &QLineEdit::textChanged, this, [this](const QString &name) {
        Text1[8]->setText(name.isEmpty() ? QString() : MainModule::get_PinYinMa(name));
    });
    Form_Load();
}

// Resets the dialog to an empty product, at construction and again after 保存并新增. The unit and
// category lists are read afresh each time, so entries added meanwhile appear.
void ChanPinAdd::Form_Load() {
    Combo1->clear();
    Combo1->addItems({QStringLiteral("有效"), QStringLiteral("无效")});
    Combo1->setCurrentIndex(0);
    for (auto [c, category] : {std::pair{Combo2, "计量单位"}, {Combo3, "产品类别"}}) {
        c->clear();
        // The blank first item lets a product have no unit or category, and it is the one selected
        // after a reset.
        c->addItem(QString());
        try {
            const auto rs = MainModule::db().query(QStringLiteral("select 名称 from DT_基础资料 where 类别 = ?"),
                                                   {QString::fromUtf8(category)});
            for (const auto &row : rs.rows)
                c->addItem(MainModule::trimBlanks(row[0].toString()));
        } catch (const std::exception &) {
            // A list that cannot be read stays with its empty item.
        }
        c->setCurrentIndex(0);
    }
    for (QLineEdit *e : Text1)
        if (e)
            e->clear();
    Text1_7->clear();
}

void ChanPinAdd::prepareAdd() {
    Command1[0]->show();
    Command1[1]->show();
    Command1[3]->hide();
    // A placeholder for the user; insertChanPin does not read this box.
    Text2->setText(QStringLiteral("自动生成"));
}

// Turns the dialog into an editor of the list's current row. It has to be called before showing,
// and the row must still be current, as the boxes are filled from it.
void ChanPinAdd::prepareEdit() {
    setWindowTitle(QStringLiteral("修改产品资料"));
    Command1[0]->hide();
    Command1[1]->hide();
    Command1[3]->show();
    if (!m_list)
        return;
    const auto field = [this](const char *column) { return m_list->currentText(QString::fromUtf8(column)); };
    const QString pattern = my_mod::get_GeShiForEntry(QStringLiteral("单价格式"));
    // In this order: the name refills the pinyin box before the stored code.
    Text1[0]->setText(field("产品编号"));
    Text1[1]->setText(field("产品名称"));
    Text1[8]->setText(field("拼音码"));
    Text1[2]->setText(field("规格"));
    Combo2->setEditText(field("单位"));
    Text1[4]->setText(MainModule::FormatShu(field("单价"), pattern));
    Text1[5]->setText(MainModule::FormatShu(field("成本价"), pattern));
    // findText gives -1 for a state other than the two offered, which leaves the box without a
    // selection.
    Combo1->setCurrentIndex(Combo1->findText(field("状态")));
    Combo3->setEditText(field("产品类别"));
    Text1_7->setPlainText(field("备注"));
    // Becomes the key of the UPDATE in updateChanPin; the box is disabled, so the user cannot
    // change it.
    Text2->setText(field("序号"));
}

bool ChanPinAdd::check() {
    const auto text = [](QLineEdit *e) { return MainModule::trimBlanks(e->text()); };
    struct Check {
        QLineEdit *box;
        bool failed;
        const char *message;
    };
    // All tests are worked out first, then the first failure in this order is shown. An empty
    // price therefore gives the message about the missing price, not the one about a number.
    const Check checks[] = {
        {Text1[1], text(Text1[1]).isEmpty(), "产品名称不能为空"},
        {Text1[4], text(Text1[4]).isEmpty(), "产品单价不能为空"},
        {Text1[5], text(Text1[5]).isEmpty(), "产品成本价不能为空"},
        {Text1[4], !MainModule::isShuZi(text(Text1[4])), "单价必须为数字"},
        {Text1[5], !MainModule::isShuZi(text(Text1[5])), "成本价必须为数字"},
    };
    for (const Check &c : checks) {
        if (!c.failed)
            continue;
        platform::msgbox(QString::fromUtf8(c.message), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        c.box->setFocus();
        return false;
    }
    return true;
}

// Gathers the boxes into one product for both saving paths. The prices pass through Val, so check
// must have accepted them before.
core::masterdata::Product ChanPinAdd::product() const {
    const auto box = [](const QString &text) { return MainModule::clean_SqlStr_bound(text); };
    core::masterdata::Product p;
    p.code = box(Text1[0]->text());
    p.pinyin = box(Text1[8]->text());
    p.name = box(Text1[1]->text());
    p.size = box(Text1[2]->text());
    p.unit = box(Combo2->currentText());
    p.price = MainModule::Val(box(Text1[4]->text()));
    p.cost = MainModule::Val(box(Text1[5]->text()));
    p.category = box(Combo3->currentText());
    p.remark = box(Text1_7->toPlainText());
    p.state = box(Combo1->currentText());
    return p;
}

QVariantList ChanPinAdd::values() const {
    const core::masterdata::Product p = product();
    // Prices stored as rounded to the price pattern, as an added product's.
    return {p.code, *p.pinyin, p.name, p.size, p.unit, core::masterdata::roundedPrice(p.price),
            core::masterdata::roundedPrice(p.cost), p.category, p.remark, p.state};
}

// Returns 0 when the product was added and 1 when an error has been shown; sales::reportSave takes
// this code.
int ChanPinAdd::insertChanPin() {
    try {
        core::masterdata::addProduct(MainModule::db(), product());
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是ChanPinAdd") + core::describe(e));
        return 1;
    }
    return 0;
}

int ChanPinAdd::updateChanPin() {
    QVariantList params = values();
    // The eleventh value, after the ten from values, fills the placeholder of the WHERE part.
    params << MainModule::clean_SqlStr_bound(Text2->text());
    try {
        if (MainModule::db().exec(QStringLiteral("update DT_产品档案 set 产品编号 = ?, 拼音码 = ?, 产品名称 = ?, 规格 = ?, "
                                                 "单位 = ?, 单价 = ?, 成本价 = ?, 产品类别 = ?, 备注 = ?, 状态 = ? where 序号 = ?"),
                                  params) != 1)
            return 2; // deleted elsewhere
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是ChanPinAdd") + core::describe(e));
        return 1;
    }
    return 0;
}

void ChanPinAdd::Command1_Click(int index) {
    switch (index) {
    case 0:
    case 1:
        // The tests run from left to right, so nothing is written unless check has passed, and the
        // list is reloaded only when reportSave accepts the result.
        if (!check() || !sales::reportSave(insertChanPin(), true))
            return;
        if (m_list)
            m_list->jiazai();
        // 保存并新增 empties the boxes and stays open, while 保存后退出 closes the dialog.
        if (index == 0)
            Form_Load(); // ready for the next product
        else
            accept();
        return;
    case 3:
        // The right is tested before the boxes, so a user without it sees no message about their
        // contents. On a failure the dialog stays open with the input kept.
        if (!my_mod::hasRight(QStringLiteral("产品档案"), QStringLiteral("修改")) || !check() ||
            !sales::reportSave(updateChanPin(), false))
            return;
        if (m_list)
            m_list->jiazai();
        accept();
        return;
    case 2:
        reject();
        return;
    default:
        return;
    }
}
