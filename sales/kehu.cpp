/*
 * Shows the customer table as a searchable list, edits single customers in a dialog, and hands a
 * picked customer back to the window that asked for one. lY decides what a double click does: if
 * it names an opener in kPickTargets, the row's values are typed into that window and the list
 * closes; otherwise the row opens for editing. The dialog fills itself from the list's current row
 * and writes straight to the database. After a save it calls jiazai on the list, so xinZeng and
 * xiuGai do no reload themselves.
 */
#include "sales/kehu.h"

#include "core/companyheader.h"
#include "core/errorbox.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/pinyin.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/seams.h"
#include "sales/valuelist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

const QString kModule = QStringLiteral("客户档案");
// The list's title: its caption and the title of its print.
const QString kListTitle = QStringLiteral("客户档案列表");
// pickedValues and KeHuAdd::prepareEdit look values up by these names, so a column renamed or
// dropped here has to change there and in kPickTargets too.
const QString kListColumns = QStringLiteral("编号, 客户编码, 客户名称, 地址, 联系人, 联系电话, 送货车号, 业务员, 付款方式, "
                                            "传真, email, 手机, 备注, 拼音码, 简称, 客户类型");
const QString kReportColumns = QStringLiteral("编号, 客户名称, 简称, 客户类型, 地址, 联系人, 联系电话, 送货车号, 业务员, "
                                              "付款方式, 传真, email, 手机, 备注, 拼音码");

// One window that can ask for a customer: opener is compared with lY, and writes pairs the object
// name of a control there with the list column typed into it. A further opener needs just an entry
// in the table below.
struct PickTarget {
    const char *opener;
    std::vector<std::pair<const char *, const char *>> writes; // control ← column
};
const PickTarget kPickTargets[] = {
    {"SongHuoDan",
     {{"Text1_1", "客户名称"},
      {"Text1_2", "地址"},
      {"Text1_3", "联系人"},
      {"Text1_4", "联系电话"},
      {"Text1_6", "备注"},
      {"Text1_9", "编号"},
      {"Combo1_0", "送货车号"},
      {"Combo1_1", "业务员"},
      {"Combo1_2", "付款方式"},
      {"Text1_20", "客户编码"}}},
    {"ChaXunTJ", {{"Text_2", "编号"}, {"Text_3", "客户名称"}}},
    {"DanJiaByKeHuAdd", {{"text1_3", "客户编码"}, {"text1_0", "客户名称"}}},
};

} // namespace

// ---------------------------------------------------------------- list

KeHu::KeHu(QWidget *parent) : ListWindow(kName, QStringLiteral("客户档案"), parent) {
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
    addButton(3, QStringLiteral("导出EXCEL"));
    addButton(8, QStringLiteral("从EXCEL导入"));
    addButton(4, QStringLiteral("打印预览"));
    addButton(7, QStringLiteral("打印"));
    addButton(6, QStringLiteral("刷新列表"));
    addButton(5, QStringLiteral("关闭"));
    // The import window is not part of the program until it is registered.
    Command1[8]->setEnabled(core::windows::has(kImportWindow));

    // Connected to load rather than jiazai, so each change of the search text runs the query again
    // but leaves the window title alone.
    connect(Text1, &QLineEdit::textChanged, this, &KeHu::load);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &KeHu::Grid1_DblClick);
    Form_Load();
}

// Opens the list to pick a customer for aa. ly and aa have to be stored before showModal, because
// the double click that reads them happens while the list is shown.
void KeHu::jk1(QWidget *aa, const QString &ly) {
    lY = ly;
    opener = aa;
    setWindowTitle(kPickCaption);
    platform::showModal(this);
}

// Accepting and rejecting a QDialog both end here, so pick mode is dropped however the list
// closes. Without the reset, the next ordinary use would still treat a double click as a pick.
void KeHu::done(int r) {
    lY.clear();
    opener = nullptr;
    ListWindow::done(r);
}

// Returns the where clause and appends its bound values to params, or returns an empty string,
// meaning all customers, when the search box is empty. load and DaYin share it, so the print
// covers the rows the search text selects.
QString KeHu::searchWhere(QVariantList &params) const {
    const QString s = MainModule::clean_SqlStr_bound(Text1->text());
    if (s.isEmpty())
        return {};
    // The search text is a value, looked for as text: quotes, "%" and "_" included.
    return QStringLiteral(" where ") +
           platform::likeAnyColumn({QStringLiteral("拼音码"), QStringLiteral("客户名称")}, s, params);
}

void KeHu::jiazai() {
    // While it picks, the list keeps saying so: a reload after 新增 or 刷新列表
    // leaves a double click picking.
    setWindowTitle(lY.isEmpty() ? kListTitle : kPickCaption);
    load();
}

void KeHu::load() {
    QVariantList params;
    const QString where = searchWhere(params);
    loadList(QStringLiteral("select ") + kListColumns + QStringLiteral(" from DT_客户档案") + where, params);
}

void KeHu::Command1_Click(int index) {
    masterCommand(index, {kModule, [this] { xinZeng(); }, [this] { xiuGai(); }, [this] { return shanChu(); },
                          QStringLiteral("客户资料列表.xlsx"), [this] { return DaYin(); }, kImportWindow});
}

// Empty when the list has no rows or ly is not in the table; Grid1_DblClick takes that as a
// request to edit. For ly ChaXunTJ and customer 7 it gives Text_2 with 7 and Text_3 with the name.
QList<core::PickedValue> KeHu::pickedValues(const QString &ly) const {
    QList<core::PickedValue> out;
    if (isEmpty())
        return out;
    for (const PickTarget &t : kPickTargets) {
        if (ly != QLatin1String(t.opener))
            continue;
        for (const auto &[control, column] : t.writes)
            out.push_back({QString::fromLatin1(control), currentText(QString::fromUtf8(column))});
    }
    return out;
}

void KeHu::Grid1_DblClick(int col, int row) {
    if (isEmpty() || row < 1)
        return;
    // The clicked row is made active first, before pickedValues or the edit dialog reads the
    // current row.
    Grid1->setActiveCell(col, row);
    const QList<core::PickedValue> values = pickedValues(lY);
    if (values.isEmpty()) {
        xiuGai();
        return;
    }
    // The values are typed in before accept, because accept leads to done, which clears opener.
    // Without an opener the parent window receives them.
    core::typeInto(opener ? opener.data() : parentWidget(), values);
    accept();
}

// The dialog stays open after a save so that several customers can be added in a row; the list is
// reloaded from inside it after each one.
void KeHu::xinZeng() {
    KeHuAdd d(this);
    d.prepareAdd();
    platform::showModal(&d);
}

bool KeHu::shanChu() {
    return sales::deleteListRow(kName, QStringLiteral("DT_客户档案"), QStringLiteral("编号"), currentValue(QStringLiteral("编号")),
                                QStringLiteral("确实要删除此客户吗？"), QStringLiteral("提示"));
}

void KeHu::xiuGai() {
    if (isEmpty())
        return;
    KeHuAdd d(this);
    d.prepareEdit();
    platform::showModal(&d);
}

// Builds a new report on each call and deletes the previous one, so a returned pointer is valid
// only until the next call. Report is assigned before the signal is connected because
// Report_Initialize works on the member.
platform::report::Report *KeHu::DaYin() {
    delete Report;
    Report = new platform::report::Report(this);
    connect(Report, &platform::report::Report::initialize, this, &KeHu::Report_Initialize);
    Report->loadFromFile(platform::programPath(QStringLiteral("report/客户档案.grf")));
    QVariantList params;
    const QString where = searchWhere(params);
    Report->setQuery(&MainModule::db(), QStringLiteral("select ") + kReportColumns + QStringLiteral(" from DT_客户档案") + where,
                     params);
    return Report;
}

void KeHu::Report_Initialize() {
    Report->setTitle(kListTitle);
    core::setCompanyHeader(*Report, core::CompanyParams::Three, core::CompanyNulls::Empty, QStringLiteral("标志"));
}

// ---------------------------------------------------------------- dialog

KeHuAdd::KeHuAdd(KeHu *list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("KeHuAdd"));
    setWindowTitle(QStringLiteral("增加客户资料"));

    Label5 = new QLabel(QStringLiteral("以下项目中红色标注为必填项目"), this);
    Label5->setObjectName(QStringLiteral("Label5"));

    auto *buttons = new QHBoxLayout;
    Command1 = platform::plainButtonRow(this, buttons, QStringLiteral("Command1"), {std::pair{0, "保存"}, {2, "保存修改"}, {1, "取消"}},
                                        [this](int index) { Command1_Click(index); });
    buttons->addStretch();

    for (int i = 0; i < 12; ++i) {
        // Index 9 is the remark, which needs several lines and gets its own QPlainTextEdit below.
        // Loops over Text1 therefore have to skip an empty slot.
        if (i == 9)
            continue;
        Text1[size_t(i)] = new QLineEdit(this);
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    // Disabled because it shows the key: updateKeHu takes the row to change from this box.
    Text1[0]->setEnabled(false);
    Text1_9 = new QPlainTextEdit(this);
    Text1_9->setObjectName(QStringLiteral("Text1_9"));
    Text1_9->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_9->setFixedHeight(80);
    for (int i = 0; i < 3; ++i) {
        Combo1[size_t(i)] = new QComboBox(this);
        Combo1[size_t(i)]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[size_t(i)]->setEditable(true);
    }

    auto *form = new QGridLayout;
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto label = [&](const char *text, bool required) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        if (required)
            l->setStyleSheet(QStringLiteral("color: red;"));
        return l;
    };
    // The caption goes into col and the box into col + 1, so captions stand in columns 0 and 2. A
    // span of 3 stretches a box over columns 1 to 3.
    auto place = [&](int row, int col, const char *caption, QWidget *box, bool required = false, int span = 1) {
        form->addWidget(label(caption, required), row, col);
        form->addWidget(box, row, col + 1, 1, span);
    };
    place(0, 0, "客户编码", Text1[11], true);
    place(0, 2, "序  号", Text1[0]);
    place(1, 0, "客户名称", Text1[1], true);
    place(1, 2, "拼音码", Text1[8]);
    place(2, 0, "客户地址", Text1[2], false, 3);
    place(3, 0, "联系人", Text1[3]);
    place(3, 2, "联系电话", Text1[4]);
    place(4, 0, "送货车号", Combo1[0]);
    place(4, 2, "业务员", Combo1[1]);
    place(5, 0, "付款方式", Combo1[2]);
    place(5, 2, "简称", Text1[10]);
    place(6, 0, "E-Mail", Text1[5]);
    place(6, 2, "传真", Text1[6]);
    place(7, 0, "手机", Text1[7]);
    place(8, 0, "备注", Text1_9, false, 3);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Label5);
    v->addLayout(buttons);
    v->addLayout(form);
    resize(620, sizeHint().height());

    // Any change of the name recomputes the pinyin code and overwrites one typed by hand, so a
    // code of its own has to be entered after the name.
    connect(Text1[1], &QLineEdit::textChanged, this, [this](const QString &name) {
        Text1[8]->setText(name.isEmpty() ? QString() : MainModule::get_PinYinMa(name));
    });
    Form_Load();
}

void KeHuAdd::Form_Load() {
    for (QLineEdit *e : Text1)
        if (e)
            e->clear();
    Text1_9->clear();
    const std::pair<const char *, QVariantList> lists[3] = {
        {"select 名称 from DT_基础资料 where 类别 = ?", {QStringLiteral("送货车号")}},
        {"select 姓名 from DT_业务员 ", {}},
        {"select 名称 from DT_基础资料 where 类别 = ?", {QStringLiteral("付款方式")}},
    };
    // Each list has its own try, so a failed query leaves the other two lists filled. The blank
    // first item lets a customer be saved without a choice.
    for (int i = 0; i < 3; ++i) {
        QComboBox *c = Combo1[size_t(i)];
        c->clear();
        c->addItem(QString());
        try {
            const auto rs = MainModule::db().query(QString::fromUtf8(lists[i].first), lists[i].second);
            for (const auto &row : rs.rows)
                c->addItem(MainModule::trimBlanks(row[0].toString()));
        } catch (const std::exception &) {
            // A list that cannot be read stays with its empty item.
        }
        c->setCurrentIndex(0);
    }
}

void KeHuAdd::prepareAdd() {
    Command1[0]->show();
    Command1[1]->show();
    Command1[2]->hide();
    Text1[0]->setText(QStringLiteral("自动生成"));
}

void KeHuAdd::prepareEdit() {
    setWindowTitle(QStringLiteral("修改客户资料"));
    Command1[0]->hide();
    Command1[2]->show();
    if (!m_list)
        return;
    const auto field = [this](const char *column) { return m_list->currentText(QString::fromUtf8(column)); };
    // In this order: the name refills the pinyin box before the stored code.
    Text1[0]->setText(field("编号"));
    Text1[1]->setText(field("客户名称"));
    Text1[8]->setText(field("拼音码"));
    Text1[2]->setText(field("地址"));
    Text1[3]->setText(field("联系人"));
    Text1[4]->setText(field("联系电话"));
    // Set as text rather than by selecting an item, so a stored value that is no longer in the
    // list still shows and is saved back.
    Combo1[0]->setEditText(field("送货车号"));
    Combo1[1]->setEditText(field("业务员"));
    Combo1[2]->setEditText(field("付款方式"));
    Text1[5]->setText(field("email"));
    Text1[6]->setText(field("传真"));
    Text1[7]->setText(field("手机"));
    Text1_9->setPlainText(field("备注"));
    Text1[10]->setText(field("简称"));
    Text1[11]->setText(field("客户编码"));
    // Remembered so that updateKeHu can tell whether the user changed the code.
    m_loadedCode = Text1[11]->text();
}

bool KeHuAdd::check() {
    if (!MainModule::trimBlanks(Text1[1]->text()).isEmpty())
        return true;
    platform::msgbox(QStringLiteral("客户名称不能为空！"), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    Text1[1]->setFocus();
    return false;
}

// Collects the boxes for both saves. pinyin and code are set here even when their boxes are empty,
// which is what lets values, insertKeHu and updateKeHu dereference them without a test.
core::masterdata::Customer KeHuAdd::customer() const {
    const auto box = [](const QString &text) { return MainModule::clean_SqlStr_bound(text); };
    core::masterdata::Customer c;
    c.name = box(Text1[1]->text());
    c.shortName = box(Text1[10]->text());
    c.address = box(Text1[2]->text());
    c.contact = box(Text1[3]->text());
    c.phone = box(Text1[4]->text());
    c.vehicle = box(Combo1[0]->currentText());
    c.salesman = box(Combo1[1]->currentText());
    c.payment = box(Combo1[2]->currentText());
    c.fax = box(Text1[6]->text());
    c.email = box(Text1[5]->text());
    c.mobile = box(Text1[7]->text());
    // The remark keeps its line breaks; every other value loses them.
    c.remark = MainModule::trimBlanks(Text1_9->toPlainText());
    c.pinyin = box(Text1[8]->text());
    c.code = box(Text1[11]->text());
    return c;
}

// The order has to match the set list of the update statement in updateKeHu: 14 values, 客户名称 first
// and 客户编码 last. A column added to one has to be added at the same place in the other.
QVariantList KeHuAdd::values() const {
    const core::masterdata::Customer c = customer();
    return {c.name,  c.shortName, c.address, c.contact, c.phone,  c.vehicle, c.salesman,
            c.payment, c.fax,     c.email,   c.mobile,  c.remark, *c.pinyin, *c.code};
}

// Returns the name of another customer that has the code, or an empty string. An empty code is not
// looked up, so several customers may go without one. With code A1 on customers 7 and 12, self 7
// yields the name of 12. An empty self, used for a new customer, excludes no row. 编号 is cast
// because self is text.
QString KeHuAdd::codeHolder(const QString &code, const QString &self) {
    if (code.isEmpty())
        return {};
    const auto rs = MainModule::db().query(
        QStringLiteral("select 客户名称 from DT_客户档案 where 客户编码 = ? and cast(编号 as text) <> ? order by 编号 limit 1"),
        {code, self});
    return rs.empty() ? QString() : rs.text(0, QStringLiteral("客户名称"));
}

// Returns kCodeRefused so that Command1_Click skips reportSave and no second message follows. Both
// callers reach it after their transaction has ended, so none stays open while the box waits for
// the user.
int KeHuAdd::refuseCode(const QString &code, const QString &holder) {
    platform::msgbox(QStringLiteral("客户编码“%1”已是客户“%2”的编码，请换一个客户编码。").arg(code, holder),
                     MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
    Text1[11]->setFocus();
    return kCodeRefused;
}

// Gives 0 when saved, 1 after a database error and kCodeRefused when the code is taken. Lookup and
// insert share one transaction; with a holder found, nothing is inserted and the commit is empty.
int KeHuAdd::insertKeHu() {
    const core::masterdata::Customer c = customer();
    QString holder;
    try {
        platform::Transaction tx(MainModule::db());
        holder = codeHolder(*c.code, QString());
        if (holder.isEmpty())
            core::masterdata::addCustomer(MainModule::db(), c);
        tx.commit();
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是KeHuAdd") + core::describe(e));
        return 1;
    }
    return holder.isEmpty() ? 0 : refuseCode(*c.code, holder);
}

int KeHuAdd::updateKeHu() {
    const QString self = MainModule::clean_SqlStr_bound(Text1[0]->text());
    const QString code = *customer().code;
    QVariantList params = values();
    // The key follows the 14 values as the fifteenth, for the where clause.
    params << self;
    QString holder;
    try {
        platform::Transaction tx(MainModule::db());
        // An unchanged code is not looked up, so a customer whose stored code is already shared
        // can still have other fields edited. If 7 and 12 both have A1, a new phone number for 7
        // saves, but giving 7 the code of customer 9 is refused. Both sides are cleaned alike, so
        // cleaning alone does not count as a change.
        if (code != MainModule::clean_SqlStr_bound(m_loadedCode))
            holder = codeHolder(code, self);
        if (holder.isEmpty() &&
            MainModule::db().exec(QStringLiteral("update DT_客户档案 set 客户名称 = ?, 简称 = ?, 地址 = ?, 联系人 = ?, "
                                                 "联系电话 = ?, 送货车号 = ?, 业务员 = ?, 付款方式 = ?, 传真 = ?, email = ?, "
                                                 "手机 = ?, 备注 = ?, 拼音码 = ?, 客户编码 = ? where 编号 = ?"),
                                  params) != 1)
            return 2; // deleted elsewhere; the transaction rolls back with nothing written
        tx.commit();
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是KeHuAdd") + core::describe(e));
        return 1;
    }
    return holder.isEmpty() ? 0 : refuseCode(code, holder);
}

// Saving a new customer keeps the dialog open and empties it, while saving an edit closes it. A
// failed check or save returns early, so the typed values stay in the boxes.
void KeHuAdd::Command1_Click(int index) {
    switch (index) {
    case 0: {
        if (!check())
            return;
        // A code in use has had its box; the dialog stays for another code.
        const int rc = insertKeHu();
        if (rc == kCodeRefused || !sales::reportSave(rc, true))
            return;
        // Ready for the next customer: every box empty, the lists read anew.
        Form_Load();
        if (m_list)
            m_list->jiazai();
        return;
    }
    case 2: {
        if (!my_mod::hasRight(kModule, QStringLiteral("修改")) || !check())
            return;
        const int rc = updateKeHu();
        if (rc == kCodeRefused || !sales::reportSave(rc, false))
            return;
        // accept just hides the dialog, which lives on the stack of xiuGai, so m_list can still be
        // used afterwards.
        accept();
        if (m_list)
            m_list->jiazai();
        return;
    }
    case 1:
        reject();
        return;
    default:
        return;
    }
}
