/*
 * Shows a dialog that collects search conditions for delivery notes and turns them into SQL with
 * bound parameters. The same boxes feed three uses: a statement window, the filter of the note
 * list, and ten grouped statistics shown in a result window. A click first passes the rights or
 * date checks that apply to it, then one shared builder produces the clause and its values in
 * matching order. Other windows are created by name and driven through invokeMethod, so their
 * method names and argument types must match the calls here.
 */
#include "reports/chaxuntj.h"

#include "core/dates.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/seams.h"
#include "reports/tongjilist.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace reports {

namespace {

// 1440 twips make an inch, which at 96 pixels an inch is 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;

// applyPreset compares the chosen text with these same words, so a changed entry must be changed
// there too. The blank first entry stands for no preset.
const QStringList kPresets = {QString(),
                              QStringLiteral("本月"),
                              QStringLiteral("上月"),
                              QStringLiteral("本年"),
                              QStringLiteral("去年"),
                              QStringLiteral("今天"),
                              QStringLiteral("昨天")};
// The chosen text is bound as it stands against 单据状态, so these must equal the stored values. The
// blank entry does not mean every state; see the end of build.
const QStringList kStates = {QString(),
                             QStringLiteral("未打印"),
                             QStringLiteral("已打印"),
                             QStringLiteral("已签回"),
                             QStringLiteral("已收款"),
                             QStringLiteral("已作废")};

// The ten statistics: button caption, head, group clause, window caption.
struct Statistic {
    // The texts are UTF-8 and go through QString::fromUtf8. The head stops before FROM and the
    // group clause starts with a space, since SSCommand2_Click joins them around the table name
    // and the condition.
    const char *button;
    const char *head;
    const char *group;
    const char *caption;
};
// Money is summed exactly, as currency does it: in whole ten-thousandths, so
// 0.1 + 0.2 + 1012.72 is 1013.02 and not the REAL sum's 1013.0200000000001.
#define MOLU_MONEY(x) "sum(cast(round(" x " * 10000) as integer)) / 10000.0"
// Both macros start with a comma because they follow the grouping columns in a select list.
// Quantities are summed as they are; amounts go through MOLU_MONEY.
#define MOLU_SUMS ",sum(数量) as 总数量," MOLU_MONEY("金额") " as 销售额"
#define MOLU_COSTS "," MOLU_MONEY("成本") " as 成本额 ," MOLU_MONEY("利润") " as 利润额"
// The position is the button number: entry i labels SSCommand2[i] and runs when it is clicked.
// Columns selected without a sum must also stand in the group clause. The two product statistics
// with prices group by 单价 and 成本价, so one product sold at two prices gives two rows.
const Statistic kStatistics[10] = {
    {"统计(按客户及月份)", "select 客户编号,客户名称,送货年月" MOLU_SUMS MOLU_COSTS, " GROUP BY 客户编号,客户名称,送货年月",
     "按客户及月份(统计)"},
    {"统计(按客户)", "select 客户编号,客户名称" MOLU_SUMS MOLU_COSTS, " GROUP BY 客户编号,客户名称", "按客户(统计)"},
    {"统计(按送货车号及月份)", "select 送货车号,送货年月" MOLU_SUMS MOLU_COSTS, " GROUP BY 送货车号,送货年月",
     "按送货车号及月份(统计)"},
    {"统计(按送货车号)", "select 送货车号" MOLU_SUMS MOLU_COSTS, " GROUP BY 送货车号", "按送货车号(统计)"},
    {"统计(按业务员及月份)", "select 业务员,送货年月" MOLU_SUMS MOLU_COSTS, " GROUP BY 业务员,送货年月",
     "按业务员及月份(统计)"},
    {"统计(按业务员)", "select 业务员" MOLU_SUMS MOLU_COSTS, " GROUP BY 业务员", "按业务员(统计)"},
    {"统计(按产品利润)", "select 产品编号,产品名称,规格,单价 as 销售单价" MOLU_SUMS ",成本价" MOLU_COSTS,
     " GROUP BY 产品编号,产品名称,规格,单价,成本价", "按产品(统计)"},
    {"统计(按产品及月份)", "select 产品编号,产品名称,规格,送货年月,单价 as 销售单价" MOLU_SUMS ",成本价" MOLU_COSTS,
     " GROUP BY 产品编号,产品名称,规格,送货年月,单价,成本价", "按产品及月份(统计)"},
    {"统计(按产品类别)", "select 产品类别" MOLU_SUMS MOLU_COSTS, " GROUP BY 产品类别", "按产品类别(统计)"},
    {"统计(按产品类别及月份)", "select 产品类别,送货年月" MOLU_SUMS MOLU_COSTS, " GROUP BY 产品类别,送货年月",
     "按产品类别及月份(统计)"},
};
#undef MOLU_SUMS
#undef MOLU_COSTS
#undef MOLU_MONEY

// Integer division: 8160 gives 544 pixels and 11580 gives 772.
int twips(int t) { return t / kTwipsPerPixel; }

void warn(const QString &text) {
    platform::msgbox(text, platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
}

// Both overloads strip outer spaces, so a box holding only blanks counts as empty in the checks
// and in the conditions.
QString trimmed(const QLineEdit *box) { return box->text().trimmed(); }
QString trimmed(const QComboBox *combo) { return combo->currentText().trimmed(); }

} // namespace

// Builds the window in an order that matters: boxes and lists exist before the rows place them,
// the preset signals are connected once the lists are filled, and the reset at the end needs them
// all. The number in each object name is the index into its array, and the pickers find boxes by
// these names.
ChaXunTJ::ChaXunTJ(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("第一步：设置查询条件"));

    // The condition panel on the left; the statistics column lies beyond the
    // width of the narrow faces (8160 twips).
    auto *heading = new QLabel(QStringLiteral("第一步：填写条件"), this);
    heading->setGeometry(12, 6, 300, 22);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(8, 30, twips(8160) - 24, 330);
    auto *grid = new QGridLayout(Frame1);

    for (int i = 0; i < int(text.size()); ++i) {
        text[i] = new QLineEdit(Frame1);
        text[i]->setObjectName(QStringLiteral("Text_%1").arg(i));
        text[i]->installEventFilter(this);
    }
    for (int i = 0; i < int(Combo.size()); ++i) {
        Combo[i] = new QComboBox(Frame1);
        Combo[i]->setObjectName(QStringLiteral("Combo_%1").arg(i));
        // Lists 0 to 2 offer fixed choices; from 3 on the user may also type a value that is not
        // in the list.
        Combo[i]->setEditable(i >= 3);
    }
    Combo[0]->addItems(kPresets);
    Combo[1]->addItems(kPresets);
    Combo[2]->addItems(kStates);
    // Boxes 2 and 4 receive the pickers' customer number and product code
    // and take part in no condition.
    text[2]->hide();
    text[4]->hide();

    Command[0] = new QPushButton(QStringLiteral("全部清空"), this);
    // Created without a parent because its frame does not exist yet; Frame3 takes it over further
    // down, as Frame2 does for button 5.
    Command[1] = new QPushButton(QStringLiteral("生成对账单！"));
    Command[2] = new QPushButton(QStringLiteral("取消"));
    Command[3] = new QPushButton(QStringLiteral("选择客户"), Frame1);
    Command[4] = new QPushButton(QStringLiteral("选择产品"), Frame1);
    Command[5] = new QPushButton(QStringLiteral("取消"));
    Command[6] = new QPushButton(QStringLiteral("筛选送货单"), this);
    for (int i = 0; i < int(Command.size()); ++i) {
        Command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        // In a QDialog, push buttons are auto-default, so Enter in a text box would click one of
        // them.
        Command[i]->setAutoDefault(false);
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    }
    Command[6]->hide();

    // One grid row: label, first field, middle label, second field, extra button in columns 0 to
    // 4. Parts left out leave their column empty.
    auto row = [&](int r, const QString &label, QWidget *a, const QString &mid = {}, QWidget *b = nullptr,
                   QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(label, Frame1), r, 0);
        grid->addWidget(a, r, 1);
        if (!mid.isEmpty())
            grid->addWidget(new QLabel(mid, Frame1), r, 2);
        if (b)
            grid->addWidget(b, r, 3);
        if (extra)
            grid->addWidget(extra, r, 4);
    };
    row(0, QStringLiteral("单号"), text[0], QStringLiteral("至"), text[1]);
    grid->addWidget(new QLabel(QStringLiteral("客户名称"), Frame1), 1, 0);
    // Spans columns 1 to 3, which the row helper cannot do, so this row is placed by hand.
    grid->addWidget(text[3], 1, 1, 1, 3);
    grid->addWidget(Command[3], 1, 4);
    row(2, QStringLiteral("产品名称"), text[5], QStringLiteral("规格"), text[6], Command[4]);
    row(3, QStringLiteral("合同号码"), text[7], QStringLiteral("付款方式"), Combo[3]);
    row(4, QStringLiteral("业务员"), Combo[4], QStringLiteral("送货车号"), Combo[5]);
    row(5, QStringLiteral("送货日期"), text[8], QStringLiteral("至"), text[9], Combo[0]);
    row(6, QStringLiteral("制单日期"), text[10], QStringLiteral("至"), text[11], Combo[1]);
    row(7, QStringLiteral("制单人"), text[12], QStringLiteral("单据状态"), Combo[2]);

    // The statement group (buttons 1 and 2) at the bottom.
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *statement = new QHBoxLayout(Frame3);
    statement->setContentsMargins(0, 0, 0, 0);
    statement->addWidget(Command[1]);
    statement->addWidget(Command[2]);
    Command[1]->setParent(Frame3);
    Command[2]->setParent(Frame3);
    Command[0]->setGeometry(16, 372, 100, 30);
    Command[6]->setGeometry(130, 372, 110, 30);
    // With 8160 twips at 544 pixels, the group starts at 284 and ends at 514, inside the left part
    // of the window.
    Frame3->setGeometry(twips(8160) - 260, 372, 230, 30);

    // The statistics column: heading and the group of statistics buttons.
    auto *heading2 = new QLabel(QStringLiteral("第二步：统计查询及报表"), this);
    heading2->setGeometry(twips(8160) + 4, 6, 200, 22);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twips(8160), 30, twips(11580) - twips(8160) - 16, 380);
    auto *column = new QVBoxLayout(Frame2);
    column->setContentsMargins(4, 0, 4, 0);
    for (int i = 0; i < int(SSCommand2.size()); ++i) {
        // The test on i keeps the table access within its ten entries. Buttons from 10 on get the
        // fixed caption and are hidden below, and SSCommand2_Click ignores their numbers.
        SSCommand2[i] = new QPushButton(
            i < 10 ? QString::fromUtf8(kStatistics[i].button) : QStringLiteral("统计(按单据状态)"), Frame2);
        SSCommand2[i]->setObjectName(QStringLiteral("SSCommand2_%1").arg(i));
        SSCommand2[i]->setAutoDefault(false);
        SSCommand2[i]->setFlat(true);
        SSCommand2[i]->installEventFilter(this);
        SSCommand2[i]->setVisible(i < 10);
        column->addWidget(SSCommand2[i]);
        connect(SSCommand2[i], &QPushButton::clicked, this, [this, i] { SSCommand2_Click(i); });
    }
    column->addWidget(Command[5]);
    Command[5]->setParent(Frame2);
    column->addStretch(1);

    // Connected after addItems, which itself changes the current index of an empty list and would
    // otherwise run applyPreset during construction.
    connect(Combo[0], &QComboBox::currentIndexChanged, this, [this] { applyPreset(0); });
    connect(Combo[1], &QComboBox::currentIndexChanged, this, [this] { applyPreset(1); });

    resize(twips(11580), 420);
    // Load: every box empty, every list on its empty first item.
    clear_text();
    // Reads three lists from the database, so the connection should be ready before this window is
    // built.
    init_combo();
}

void ChaXunTJ::clear_text() {
    for (QLineEdit *box : text)
        box->clear();
}

// Refills a list from one column of a query. The blank item goes in before the query runs, so the
// list has a valid first entry even when the database fails, and the window still opens.
void ChaXunTJ::fillList(QComboBox *combo, const QString &sql, const QString &column) {
    combo->clear();
    combo->addItem(QString());
    try {
        const platform::RecordSet rs = MainModule::db().query(sql);
        for (int r = 0; r < rs.size(); ++r)
            combo->addItem(rs.text(r, column).trimmed());
    } catch (const std::exception &) {
        // An unreadable list stays with its empty item.
    }
    combo->setCurrentIndex(0);
}

// Resets the presets and the state, then reads the three database lists again, so entries added
// meanwhile appear after a reset.
void ChaXunTJ::init_combo() {
    // The presets and the state go back to their empty item; selecting the
    // empty preset empties its two boxes.
    for (int i : {0, 1, 2})
        Combo[i]->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the index is already 0; dates
    // typed by hand under a blank preset would otherwise stay.
    applyPreset(0);
    applyPreset(1);
    fillList(Combo[5], QStringLiteral("select 名称 from DT_基础资料 where 类别 = '送货车号'"), QStringLiteral("名称"));
    fillList(Combo[4], QStringLiteral("select 姓名 from DT_业务员 "), QStringLiteral("姓名"));
    fillList(Combo[3], QStringLiteral("select 名称 from DT_基础资料 where 类别 = '付款方式'"), QStringLiteral("名称"));
}

// Fills a pair of date boxes from a preset: list 0 serves boxes 8 and 9, list 1 serves boxes 10
// and 11. Whatever the two boxes held is overwritten.
void ChaXunTJ::applyPreset(int combo) {
    QLineEdit *from = text[combo == 0 ? 8 : 10];
    QLineEdit *to = text[combo == 0 ? 9 : 11];
    const QString preset = Combo[combo]->currentText();
    const QDate today = core::dates::today();
    QDate first, last;
    if (preset == QStringLiteral("本月")) {
        first = QDate(today.year(), today.month(), 1);
        // The day before the first of the next month, which needs no table of month lengths:
        // 2024-02-01 becomes 2024-03-01, then 2024-02-29.
        last = first.addMonths(1).addDays(-1);
    } else if (preset == QStringLiteral("上月")) {
        // addMonths falls back to the last valid day, so 31 March gives a day in February, and
        // January gives December of the year before. Only year and month are used.
        const QDate d = today.addMonths(-1);
        first = QDate(d.year(), d.month(), 1);
        last = first.addMonths(1).addDays(-1);
    } else if (preset == QStringLiteral("本年")) {
        first = QDate(today.year(), 1, 1);
        last = first.addYears(1).addDays(-1);
    } else if (preset == QStringLiteral("去年")) {
        first = QDate(today.year() - 1, 1, 1);
        last = first.addYears(1).addDays(-1);
    } else if (preset == QStringLiteral("今天")) {
        first = last = today;
    } else if (preset == QStringLiteral("昨天")) {
        first = last = today.addDays(-1);
    }
    // With a blank preset both dates are still invalid, and that empties the boxes.
    from->setText(first.isValid() ? core::dates::iso(first) : QString());
    to->setText(last.isValid() ? core::dates::iso(last) : QString());
}

// ---------------------------------------------------------------- pickers

namespace {
// The pickers write into this window by the names of its boxes.
void openPicker(ChaXunTJ *self, const QString &name) {
    // The QPointer turns null if the window is destroyed during the call below, which makes the
    // final delete harmless.
    QPointer<QWidget> w = core::windows::create(name);
    if (!w)
        return;
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    // Found by name at run time: if no invokable method has exactly these argument types, the call
    // fails and no box is filled. The picker is deleted as soon as the call returns.
    QMetaObject::invokeMethod(w, "jk1", Q_ARG(QWidget *, self), Q_ARG(QString, ChaXunTJ::kName));
    delete w.data();
}
} // namespace

void ChaXunTJ::select_kehu() { openPicker(this, QStringLiteral("KeHu")); }
void ChaXunTJ::select_chanpin() { openPicker(this, QStringLiteral("ChanPin")); }

// ---------------------------------------------------------------- checks

bool ChaXunTJ::checkDates() {
    // Blank boxes pass, so dates stay optional here. The first unreadable one gets the message and
    // the focus, and the rest are not looked at.
    for (int i : {8, 9, 10, 11}) {
        const QString t = trimmed(text[i]);
        if (!t.isEmpty() && !core::dates::read(t)) {
            warn(QStringLiteral("日期格式不正确！"));
            text[i]->setFocus();
            return false;
        }
    }
    return true;
}

// Stricter than checkDates: both delivery dates must be filled in as well. Command_Click relies on
// this when it dereferences the results of core::dates::read for boxes 8 and 9.
bool ChaXunTJ::check_dzd() {
    for (int i : {8, 9}) {
        if (trimmed(text[i]).isEmpty()) {
            warn(QStringLiteral("请填写送货日期！"));
            text[i]->setFocus();
            return false;
        }
    }
    return checkDates();
}

bool ChaXunTJ::check_list() { return checkDates(); }

// ---------------------------------------------------------------- conditions

Condition ChaXunTJ::build(Target target) const {
    // Statistics read a single source, so both prefixes are the same there. The other two targets
    // query notes joined with their lines and need the table name to tell the columns apart.
    const bool stats = target == Target::Statistics;
    const QString head = stats ? QStringLiteral("DV_统计基表.") : QStringLiteral("T_开单_主信息.");
    const QString line = stats ? QStringLiteral("DV_统计基表.") : QStringLiteral("T_开单_明细.");
    // The always-true start lets each term begin with AND, whichever boxes are filled.
    Condition c{QStringLiteral(" WHERE 1=1"), {}};
    // Adds clause and value together. The placeholders are positional, so a term with any other
    // number of question marks would shift every value after it.
    auto term = [&c](const QString &sql, const QVariant &value) {
        c.where += QStringLiteral(" AND ") + sql;
        c.params << value;
    };
    auto text_ = [this](int i) { return trimmed(text[i]); };
    if (!text_(0).isEmpty())
        term(head + QStringLiteral("送货单号 >= ?"), text_(0));
    if (!text_(1).isEmpty())
        term(head + QStringLiteral("送货单号 <= ?"), text_(1));
    if (!text_(3).isEmpty()) {
        // The list finds any name containing the text, with wildcards escaped by a backslash.
        // Statement and statistics want the exact customer, so similar names are not added
        // together.
        if (target == Target::List)
            term(head + QStringLiteral("客户名称 LIKE ? ESCAPE '\\'"),
                 platform::likeContains(text_(3)));
        else
            term(head + QStringLiteral("客户名称 = ?"), text_(3));
    }
    if (!text_(5).isEmpty())
        term(line + QStringLiteral("产品名称 = ?"), text_(5));
    if (!text_(6).isEmpty())
        term(line + QStringLiteral("规格 = ?"), text_(6));
    if (!text_(7).isEmpty())
        term(head + QStringLiteral("合同号码 = ?"), text_(7));
    // These lists are editable, so a typed value works as a condition even if it is not among the
    // items.
    const std::pair<int, const char *> combos[] = {{3, "付款方式"}, {4, "业务员"}, {5, "送货车号"}};
    for (const auto &[i, column] : combos)
        if (!trimmed(Combo[i]).isEmpty())
            term(head + QString::fromUtf8(column) + QStringLiteral(" = ?"), trimmed(Combo[i]));
    // Dates are bound "yyyy-mm-dd"; a box that holds no date adds no term
    // (the checks refuse it before a statement or a filter runs).
    auto date = [&](int i, const QString &sql) {
        const QString d = core::dates::iso(text_(i));
        if (!d.isEmpty())
            term(sql, d);
    };
    date(8, head + QStringLiteral("送货日期 >= ?"));
    date(9, head + QStringLiteral("送货日期 <= ?"));
    // Compares only the date part. As text, "2024-05-31 14:20" is greater than "2024-05-31", so
    // without substr the upper bound would drop notes made during the last day.
    date(10, QStringLiteral("substr(") + head + QStringLiteral("制单时间, 1, 10) >= ?"));
    date(11, QStringLiteral("substr(") + head + QStringLiteral("制单时间, 1, 10) <= ?"));
    if (!text_(12).isEmpty())
        term(head + QStringLiteral("制单人 = ?"), text_(12));
    // A blank state still adds a term, excluding the state that stateNotVoided() names. Each
    // condition therefore carries at least one parameter.
    const QString state = trimmed(Combo[2]);
    if (state.isEmpty())
        term(head + QStringLiteral("单据状态 <> ?"), stateNotVoided());
    else
        term(head + QStringLiteral("单据状态 = ?"), state);
    return c;
}

Condition ChaXunTJ::get_where_dzd() const { return build(Target::Statement); }
Condition ChaXunTJ::get_where_list() const { return build(Target::List); }
Condition ChaXunTJ::get_where_tj() const { return build(Target::Statistics); }

// Returns a complete SELECT in the where field, not just a clause. The subquery joins the lines so
// that product conditions work, and IN gives a note with three matching lines one row instead of
// three. LEFT JOIN keeps notes without lines as long as no line condition is set.
Condition ChaXunTJ::get_list_sql() const {
    const Condition w = get_where_list();
    return {QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间 AS 制单日期, 单据状态 "
                           "from T_开单_主信息 WHERE 送货单号 IN ( SELECT T_开单_主信息.送货单号 FROM T_开单_主信息 "
                           "LEFT JOIN T_开单_明细 ON T_开单_主信息.送货单号=T_开单_明细.送货单号") +
                w.where + QStringLiteral(") order by T_开单_主信息.序号 DESC"),
            w.params};
}

// ---------------------------------------------------------------- buttons

namespace {
// The list window the filter goes to: the opener when it is the list, else
// the program's list window.
QWidget *listWindow(QWidget *self) {
    // The parent chain is searched first, so the list that opened this dialog wins over another
    // top-level list. Null when neither search finds one.
    const QString name = QStringLiteral("SongHuoDanList");
    for (QWidget *p = self->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == name)
            return p;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}
} // namespace

void ChaXunTJ::Command_Click(int index) {
    switch (index) {
    case 0:
        clear_text();
        init_combo();
        return;
    case 1: {
        // Rights come before the date check, so a user without them is not asked to fill in dates.
        if (!my_mod::hasRight(QStringLiteral("对账单"), QStringLiteral("浏览")))
            return;
        if (!check_dzd())
            return;
        const Condition where = get_where_dzd();
        QPointer<QWidget> w = core::windows::create(QStringLiteral("DuiZhangDan"));
        if (!w)
            return;
        // Period and condition before anything else: the statement loads with them.
        QMetaObject::invokeMethod(w, "setShiJian", Q_ARG(QDate, *core::dates::read(trimmed(text[8]))),
                                  Q_ARG(QDate, *core::dates::read(trimmed(text[9]))));
        QMetaObject::invokeMethod(w, "setWhere", Q_ARG(QString, where.where), Q_ARG(QVariantList, where.params));
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
        // Returns once the statement window is closed; the window is deleted afterwards, or was
        // already gone and the QPointer is null.
        platform::showModal(w);
        delete w.data();
        return;
    }
    case 2:
    case 5:
        close();
        return;
    case 3:
        select_kehu();
        return;
    case 4:
        select_chanpin();
        return;
    case 6: {
        if (!check_list())
            return;
        const Condition sql = get_list_sql();
        // Hands over the whole statement with its values. The lambda refers to the local sql, so
        // it must not outlive this case.
        auto load = [&sql](QWidget *list) {
            QMetaObject::invokeMethod(list, "loadData", Q_ARG(QString, sql.where), Q_ARG(QVariantList, sql.params));
        };
        // An open list is reloaded before this dialog closes, and no second list is created.
        if (QWidget *list = listWindow(this)) {
            load(list);
            close();
            return;
        }
        // No list is open (this window came from elsewhere): the filtered
        // list opens on its own once this window is gone, so the filter is
        // not lost.
        close();
        // From here on only the local statement is used, not the boxes of the closed window. The
        // unique_ptr deletes the list when showModal returns.
        std::unique_ptr<QWidget> list(core::windows::create(QStringLiteral("SongHuoDanList")));
        if (!list)
            return;
        load(list.get());
        platform::showModal(list.get());
        return;
    }
    default:
        return;
    }
}

// Runs one grouped statistic and shows its result modally. Numbers outside the table are ignored,
// then the right and the dates are checked; blank dates are allowed and leave the period open.
void ChaXunTJ::SSCommand2_Click(int index) {
    if (index < 0 || index >= 10)
        return;
    if (!my_mod::hasRight(QStringLiteral("汇总统计"), QStringLiteral("浏览")))
        return;
    // No date text reaches the statement: the list filter's date test first.
    if (!check_list())
        return;
    const Statistic &s = kStatistics[index];
    const Condition where = get_where_tj();
    TongJiList w(this);
    // With only the default state term, button 1 gives "select 客户编号,客户名称 ... FROM DV_统计基表 WHERE
    // 1=1 AND DV_统计基表.单据状态 <> ? GROUP BY 客户编号,客户名称". Head and group hold no placeholders, so the
    // condition's values fit unchanged.
    w.sql = QString::fromUtf8(s.head) + QStringLiteral(" FROM DV_统计基表") + where.where + QString::fromUtf8(s.group);
    w.params = where.params;
    w.setWindowTitle(QString::fromUtf8(s.caption));
    // Must follow the assignment of sql and params, which it works from. The window lives on the
    // stack, so it is gone when this method returns.
    w.load();
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    platform::showModal(&w);
}

// ---------------------------------------------------------------- look

bool ChaXunTJ::eventFilter(QObject *watched, QEvent *event) {
    // Serves the text boxes and statistics buttons that installed this filter: green marks the box
    // with the focus, and a double click on the customer or product name opens the same picker as
    // the button beside it.
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn)
            box->setStyleSheet(QStringLiteral("background-color: rgb(0, 255, 0);"));
        else if (event->type() == QEvent::FocusOut)
            box->setStyleSheet(QStringLiteral("background-color: white;"));
        else if (event->type() == QEvent::MouseButtonDblClick) {
            if (box == text[3])
                select_kehu();
            else if (box == text[5])
                select_chanpin();
        }
    } else if (auto *button = qobject_cast<QPushButton *>(watched)) {
        // Makes the flat statistics buttons look like links: blue and underlined under the mouse,
        // plain black once it leaves.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            const bool in = event->type() == QEvent::Enter;
            QFont f = button->font();
            f.setUnderline(in);
            button->setFont(f);
            button->setStyleSheet(in ? QStringLiteral("color: rgb(0, 0, 255);") : QStringLiteral("color: black;"));
        }
    }
    // Passing the event on keeps normal behaviour; returning true here would swallow focus changes
    // and clicks.
    return QDialog::eventFilter(watched, event);
}

} // namespace reports
