/*
 * Gives small master tables a shared list window and a shared dialog, then sets both up for the
 * basic data and the salesmen. The shared classes build their SQL from a table name, a key column
 * and column lists, so a concrete window adds little more than names, captions and a filter.
 * openDialog gets a dialog from the subclass, prepares it and shows it modally; the dialog writes
 * the row and has the list reload. Columns, fields and boxes are matched by position, so their
 * orders must agree.
 */
#include "sales/valuelist.h"

#include "core/errorbox.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/controls/controls.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace sales {

// The result tells the caller whether to reload: it is true after a deletion and also when the
// record was already gone, false when the user declined or the statement failed. Names cannot be
// bound in SQL, so table and key are quoted into the text while the id is a parameter.
bool deleteListRow(const QString &window, const QString &table, const QString &key, const QVariant &id,
                   const QString &question, const QString &title) {
    if (platform::msgbox(question, MsgIcon::Information, MsgButtons::YesNo, QStringLiteral("提示")) != MsgResult::Yes)
        return false;
    try {
        if (MainModule::db().exec(QStringLiteral("delete from %1 where %2 = ?").arg(platform::quoteIdent(table),
                                                                                      platform::quoteIdent(key)),
                                  {id}) != 1) {
            core::showGone();
            return true;
        }
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是%1，过程是del").arg(window) + core::describe(e));
        platform::msgbox(QStringLiteral("操作失败"), MsgIcon::Exclamation, MsgButtons::Ok, title);
        return false;
    }
    platform::msgbox(QStringLiteral("删除成功"), MsgIcon::None, MsgButtons::Ok, title);
    return true;
}

// Takes the result of insertRow or updateRow: 0 is success, 2 a record that is gone, anything else
// a failure whose details those methods have already shown. On false the dialog stays open.
bool reportSave(int result, bool added) {
    if (result == 2) {
        core::showGone();
        return false;
    }
    if (result != 0) {
        platform::msgbox(added ? QStringLiteral("添加出错！") : QStringLiteral("修改出错！"), MsgIcon::Exclamation,
                         MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    platform::msgbox(QStringLiteral("成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
    return true;
}

// ---------------------------------------------------------------- dialog

ValueListAdd::ValueListAdd(const QString &name, const QString &caption, const QString &table, const QString &key,
                           const QList<Field> &fields, QWidget *parent)
    : QDialog(parent), m_table(table), m_key(key), m_fields(fields) {
    setObjectName(name);
    setWindowTitle(caption);

    Label2 = new QLabel(caption, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont heading = Label2->font();
    heading.setPointSize(heading.pointSize() + 3);
    heading.setBold(true);
    Label2->setFont(heading);

    auto *form = new QGridLayout;
    auto row = [&](const QString &labelName, const QString &label, QLineEdit *box) {
        auto *l = new QLabel(label, this);
        l->setObjectName(labelName);
        // Read once, before the label is added: the label already enlarges the grid, so asking
        // again for the box would put it one row lower.
        const int r = form->rowCount();
        form->addWidget(l, r, 0);
        form->addWidget(box, r, 1);
    };
    Text1_0 = new QLineEdit(this);
    Text1_0->setObjectName(QStringLiteral("Text1_0"));
    Text1_0->setReadOnly(true);
    Text1_0->setEnabled(false);
    row(QStringLiteral("Label1_0"), QStringLiteral("编号"), Text1_0);
    for (int i = 0; i < fields.size(); ++i) {
        auto *box = new QLineEdit(this);
        // Text1_0 is the number, so the first field becomes Text1_1. boxes keeps the order of
        // fields, and the save methods pair typed[i] with m_fields[i].
        box->setObjectName(QStringLiteral("Text1_%1").arg(i + 1));
        box->setMinimumWidth(220);
        boxes << box;
        row(QString::fromLatin1(fields[i].labelName), fields[i].label, box);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = platform::plainButtonRow(this, buttons, QStringLiteral("Command1"), {std::pair{0, "保存"}, {2, "保存修改"}, {1, "取消"}},
                                        [this](int index) { Command1_Click(index); });

    auto *v = new QVBoxLayout(this);
    v->addWidget(Label2, 0, Qt::AlignHCenter);
    v->addLayout(form);
    v->addLayout(buttons);
    prepareNew(caption);
}

// Leaves the boxes as they are, since openDialog makes a new dialog each time. 自动生成 is for display
// only; insertRow does not send it.
void ValueListAdd::prepareNew(const QString &caption) {
    setWindowTitle(caption);
    Label2->setText(caption);
    Command1[0]->show();
    Command1[1]->show();
    Command1[2]->hide();
    Text1_0->setText(QStringLiteral("自动生成"));
}

void ValueListAdd::prepareEdit(const QString &caption, const QString &number, const QStringList &values) {
    setWindowTitle(caption);
    Label2->setText(caption);
    Command1[0]->hide();
    Command1[2]->show();
    Text1_0->setText(number);
    // value(i) gives an empty text when the list is too short, and surplus values are ignored.
    // ZiLiao passes 名称 and 类别 to a dialog with one box, so only 名称 is shown.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(values.value(i));
}

QStringList ValueListAdd::boxValues() const {
    QStringList out;
    for (QLineEdit *b : boxes)
        out << MainModule::clean_SqlStr_bound(b->text());
    return out;
}

// Collects a column name and a value together, then writes one placeholder per value. For
// ZiLiaoAdd the columns are 名称 and 类别 with values (?,?), where 类别 comes from fixedValues. The key
// column is left to the database.
int ValueListAdd::insertRow() {
    QStringList columns;
    QVariantList values;
    const QStringList typed = boxValues();
    for (int i = 0; i < m_fields.size(); ++i) {
        columns << platform::quoteIdent(m_fields[i].column);
        values << typed[i];
    }
    const QVariantMap fixed = fixedValues();
    for (auto it = fixed.begin(); it != fixed.end(); ++it) {
        columns << platform::quoteIdent(it.key());
        values << it.value();
    }
    try {
        MainModule::db().exec(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(platform::quoteIdent(m_table), columns.join(QLatin1Char(',')),
                                       QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                              values);
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是") + objectName() + core::describe(e));
        return 1;
    }
    return 0;
}

// Writes the fields alone and does not ask for fixedValues, so an edit leaves a record in its
// category. Any count other than one changed record gives 2.
int ValueListAdd::updateRow() {
    QStringList sets;
    QVariantList values;
    const QStringList typed = boxValues();
    for (int i = 0; i < m_fields.size(); ++i) {
        sets << platform::quoteIdent(m_fields[i].column) + QStringLiteral(" = ?");
        values << typed[i];
    }
    // Comes last because the where clause holds the last placeholder. The box is read-only, so it
    // still has the number from prepareEdit.
    values << MainModule::clean_SqlStr_bound(Text1_0->text());
    try {
        if (MainModule::db().exec(QStringLiteral("update %1 set %2 where %3 = ?")
                                      .arg(platform::quoteIdent(m_table), sets.join(QLatin1Char(',')),
                                           platform::quoteIdent(m_key)),
                                  values) != 1)
            return 2;
    } catch (const std::exception &e) {
        platform::msgbox(QStringLiteral("出错了，位置是") + objectName() + core::describe(e));
        return 1;
    }
    return 0;
}

void ValueListAdd::Command1_Click(int index) {
    switch (index) {
    case 0:
    case 2: {
        const bool insert = index == 0;
        if (!reportSave(insert ? insertRow() : updateRow(), insert))
            return;
        // The row is written by now, so done may clear what insertRow needed, as ZiLiaoAdd does.
        // The dialog object lives until openDialog deletes it, so list can still be used after
        // closing.
        accept();
        if (list)
            list->jiazai();
        return;
    }
    case 1:
        reject();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- list

ValueList::ValueList(const QString &name, const QString &caption, const QString &table, const QString &key,
                     const QStringList &columns, const QString &deleteQuestion, QWidget *parent)
    : ListWindow(name, caption, parent), m_table(table), m_key(key), m_columns(columns), m_deleteQuestion(deleteQuestion) {
    // The numbers are the cases of Command1_Click.
    addButton(0, QStringLiteral("新增"));
    addButton(1, QStringLiteral("修改"));
    addButton(2, QStringLiteral("删除"));
    addButton(5, QStringLiteral("关闭"));
    Label1 = addLabel("Label1", QString());
    Label1->setMinimumWidth(90);
    setCountLabel(Label1);
    resize(640, 480);
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &ValueList::Grid1_DblClick);
}

QString ValueList::selectList() const {
    QStringList q;
    for (const QString &c : m_columns)
        q << platform::quoteIdent(c);
    return QStringLiteral("SELECT %1 FROM %2").arg(q.join(QLatin1Char(',')), platform::quoteIdent(m_table));
}

void ValueList::openDialog(bool edit) {
    ValueListAdd *d = makeDialog();
    d->list = this;
    if (edit) {
        QStringList values;
        // The first column must be the key, which goes to the number box; the others fill the
        // boxes in order. For YeWuYuan, 姓名 goes to Text1_1 and 电话 to Text1_2.
        for (const QString &c : m_columns.mid(1))
            values << currentText(c);
        d->prepareEdit(dialogCaption(true), currentText(m_key), values);
    } else {
        d->prepareNew(dialogCaption(false));
    }
    platform::showModal(d);
    // The dialogs are made without a parent, so this method owns them and must delete them.
    delete d;
}

void ValueList::Command1_Click(int index) {
    switch (index) {
    case 0:
        openDialog(false);
        return;
    case 1:
        if (!isEmpty())
            openDialog(true);
        return;
    case 2:
        // An empty list has no current key to delete by. The reload also follows when the record
        // had already gone, which takes it off the list.
        if (!isEmpty() && deleteListRow(objectName(), m_table, m_key, currentValue(m_key), m_deleteQuestion,
                                        platform::kProgramTitle))
            jiazai();
        return;
    case 5:
        close();
        return;
    default:
        return;
    }
}

void ValueList::Grid1_DblClick(int col, int row) {
    if (isEmpty() || row < 1)
        return;
    // openDialog reads the current record, so the clicked row has to become the active one before
    // the edit starts.
    Grid1->setActiveCell(col, row);
    Command1_Click(1);
}

} // namespace sales

// ---------------------------------------------------------------- basic data

ZiLiaoAdd::ZiLiaoAdd(QWidget *parent)
    : ValueListAdd(QStringLiteral("ZiLiaoAdd"), QStringLiteral("新增基础资料"), QStringLiteral("DT_基础资料"),
                   QStringLiteral("序号"), {{QStringLiteral("名称"), QStringLiteral("名称"), "Label1_1"}}, parent) {}

// The category has no box of its own, so it joins the new record here. insertRow calls this while
// LeiBie is still set, before done empties it.
QVariantMap ZiLiaoAdd::fixedValues() const {
    return {{QStringLiteral("类别"), MainModule::clean_SqlStr_bound(LeiBie)}};
}

void ZiLiaoAdd::done(int r) {
    LeiBie.clear();
    ValueListAdd::done(r);
}

ZiLiao::ZiLiao(QWidget *parent)
    : ValueList(kName, QStringLiteral("基础资料列表"), QStringLiteral("DT_基础资料"), QStringLiteral("序号"),
                {QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("类别")}, QStringLiteral("确实要删除吗？"), parent) {
    Label2 = addLabel("Label2", QString());
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);
    // Called here and not in the base constructor, where virtual calls would not yet reach the
    // overrides of this class.
    Form_Load();
}

// Needed again after each closing, because done forgets the category. It reloads at once, so title
// and rows change together.
void ZiLiao::setLeiBie(const QString &category) {
    m_leiBie = category;
    jiazai();
}

void ZiLiao::jiazai() {
    // Title and filter share the trimmed text: 车型 gives the title 车型列表 and the rows whose 类别 is
    // 车型.
    const QString category = MainModule::trimBlanks(m_leiBie);
    setWindowTitle(category + QStringLiteral("列表"));
    loadList(selectList() + QStringLiteral(" where 类别 = ?"), {category});
}

// The dialog gets its own copy of the category, which fixedValues then stores with a new record.
sales::ValueListAdd *ZiLiao::makeDialog() {
    auto *d = new ZiLiaoAdd;
    d->LeiBie = m_leiBie;
    return d;
}

QString ZiLiao::dialogCaption(bool edit) const {
    return (edit ? QStringLiteral("修改") : QStringLiteral("新增")) + m_leiBie;
}

void ZiLiao::done(int r) {
    m_leiBie.clear();
    ValueList::done(r);
}

// ---------------------------------------------------------------- salesmen

YeWuYuanAdd::YeWuYuanAdd(QWidget *parent)
    : ValueListAdd(QStringLiteral("YeWuYuanAdd"), QStringLiteral("新增业务员"), QStringLiteral("DT_业务员"),
                   QStringLiteral("编号"),
                   {{QStringLiteral("姓名"), QStringLiteral("姓名"), "Label1_1"},
                    {QStringLiteral("电话"), QStringLiteral("联系电话"), "Label3"}},
                   parent) {}

// 编号 stands first because openDialog skips the first column when filling the boxes; 姓名 and 电话
// follow in the order of the fields in YeWuYuanAdd.
YeWuYuan::YeWuYuan(QWidget *parent)
    : ValueList(kName, QStringLiteral("业务员管理"), QStringLiteral("DT_业务员"), QStringLiteral("编号"),
                {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话")},
                QStringLiteral("确实要删除此业务员吗？"), parent) {
    Form_Load();
}

// The table has no categories, so the plain select without a where clause lists every salesman.
void YeWuYuan::jiazai() {
    setWindowTitle(QStringLiteral("业务员档案列表"));
    loadList(selectList());
}

sales::ValueListAdd *YeWuYuan::makeDialog() { return new YeWuYuanAdd; }

QString YeWuYuan::dialogCaption(bool edit) const {
    return edit ? QStringLiteral("修改业务员") : QStringLiteral("新增业务员");
}
