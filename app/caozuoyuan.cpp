/*
 * Lists the operators of 用户表 in a grid and lets the user add, rename or delete them, or open the
 * rights and password dialogs for the current row. Each action starts from current(), which reads
 * id and name out of the grid, so the column aliases of the list query tie loading and acting
 * together. Adding and renaming share one dialog: the list window fills its fields and shows one
 * of two save buttons, whose index selects insert or update. After a save the dialog calls back
 * into the list to reload it. Database exceptions are caught in the method that ran the statement
 * and turned into a message and a failure result.
 */
#include "app/caozuoyuan.h"
#include "app/mima.h"
#include "app/quanxian.h"
#include "app/widgets.h"

#include "core/errorbox.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/password.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Matched against the name to block renaming and rights; del() goes by id 1 instead.
const QString kAdministrator = QStringLiteral("系统管理员");

void critical(const QString &text) {
    platform::msgbox(text, platform::MsgIcon::Critical, platform::MsgButtons::Ok, QStringLiteral("提示"));
}
} // namespace

CaoZuoYuan::CaoZuoYuan(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("操作员"));
    Grid1 = app::named(new platform::Grid(this), "Grid1");
    Grid1->setRowSelectMode(true);
    // The initial password is a secret of the installation: it is never shown.
    Label1 = app::label(this, "Label1", QStringLiteral("新操作员的初始密码为安装时设定的默认密码。"));
    auto *buttons = new QHBoxLayout;
    // The number in each pair is the index passed to PushButton_Click, so it must agree with the
    // cases there.
    PushButton = app::buttonRow(this, buttons, "PushButton",
                                {{0, "添加"}, {1, "修改"}, {2, "删除"}, {3, "权限"}, {4, "密码"}, {5, "退出"}},
                                [this](int i) { PushButton_Click(i); }, 70);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Grid1, 1);
    v->addWidget(Label1);
    v->addLayout(buttons);
    resize(460, 360);

    Grid1->clearSheet();
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    // Comes last because it fills the grid that the lines above set up.
    jiazai();
}

// The aliases 编号 and 姓名 are the field names that current() looks up; renaming them here alone
// would break each action on a row. If the query fails, the column widths are left as they are.
void CaoZuoYuan::jiazai() {
    if (!chaxun(QStringLiteral("SELECT YongHuID AS 编号,YongHuMing AS 姓名  FROM 用户表 ORDER BY YongHuID")))
        return;
    Grid1->setColWidth(0, 3);
    Grid1->setColWidth(1, 10);
    Grid1->setColWidth(2, 20);
}

// The query runs before the grid is touched, so when it throws, the grid keeps its former rows.
// The row count is then taken from the new result.
bool CaoZuoYuan::chaxun(const QString &sql) {
    try {
        Grid1->setDataSource(MainModule::db().query(sql));
        Grid1->setMaxRows(Grid1->dataSource()->size());
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("chaxun"), core::describe(e));
        return false;
    }
}

bool CaoZuoYuan::current(QString &id, QString &name) const {
    // An active row below 1 falls back to row 1: with activeRow() at 0 the first operator is used.
    // An empty list has no record behind row 1, so the check below returns false.
    const int row = Grid1->activeRow() >= 1 ? Grid1->activeRow() : 1;
    if (Grid1->recordOfRow(row) < 0)
        return false;
    id = Grid1->fieldText(row, QStringLiteral("编号"));
    name = Grid1->fieldText(row, QStringLiteral("姓名"));
    return true;
}

void CaoZuoYuan::PushButton_Click(int index) {
    QString id, name;
    // Read once for all cases. Adding and closing work without a row; the other actions return
    // when hasRow is false.
    const bool hasRow = current(id, name);
    switch (index) {
    case 0:
    case 1: {
        // Without a row, 修改 does nothing; on the administrator's row it explains the refusal.
        // Adding passes this test untouched.
        if (index == 1 && (!hasRow || name == kAdministrator)) {
            if (hasRow)
                critical(QStringLiteral("不允许修改[系统管理员]这个用户名！"));
            return;
        }
        // The dialog has no parent, so it is deleted by hand after the modal loop. QPointer turns
        // null if the dialog is destroyed earlier, and deleting null is harmless.
        QPointer<CaoZuoYuanAdd> d = new CaoZuoYuanAdd;
        d->list = this;
        const bool edit = index == 1;
        d->setWindowTitle(edit ? QStringLiteral("修改操作员") : QStringLiteral("增加操作员"));
        // The hidden id field tells updateCP which row to change; it stays empty for a new
        // operator.
        d->Text_1->setText(edit ? id : QString());
        d->Text_0->setText(edit ? name : QString());
        d->Command[0]->setVisible(!edit);
        d->Command[2]->setVisible(edit);
        platform::showModal(d);
        delete d.data();
        return;
    }
    case 2:
        if (!hasRow)
            return;
        // The && chain deletes just after a Yes and reloads just when del() returns 0.
        if (platform::msgbox(QStringLiteral("确实要删除吗？"), platform::MsgIcon::Information,
                             platform::MsgButtons::YesNo, QStringLiteral("提示")) == platform::MsgResult::Yes &&
            del() == 0)
            jiazai();
        return;
    case 3: {
        if (!hasRow)
            return;
        if (name == kAdministrator) {
            critical(QStringLiteral("[系统管理员]拥有所有权限，无需设置！"));
            return;
        }
        QPointer<QuanXian> q = new QuanXian;
        q->strBh = id;
        q->Text1_0->setText(name);
        platform::showModal(q);
        delete q.data();
        return;
    }
    case 4: {
        if (!hasRow)
            return;
        QPointer<MiMa> m = new MiMa;
        m->Label_4->setText(name);
        m->Text_3->setText(id);
        platform::showModal(m);
        delete m.data();
        return;
    }
    case 5:
        close();
        return;
    default:
        return;
    }
}

int CaoZuoYuan::del() {
    QString id, name;
    if (!current(id, name))
        return 1;
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    // Tests the id, not the name: a row with id "1" is refused even if its name is something else.
    if (ok && number == 1) {
        critical(QStringLiteral("系统管理员不能删除！"));
        return 1;
    }
    try {
        // The operator's denials stay; ids are never given out again.
        // Deleted elsewhere already: said so, and the list shows it gone.
        if (MainModule::db().exec(QStringLiteral("delete from 用户表 where YongHuID = ?"), {number}) != 1)
            core::showGone();
        // Also reached when the row was already gone, so that the caller reloads and the stale
        // line disappears.
        return 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("del"), core::describe(e));
        return 1;
    }
}

CaoZuoYuanAdd::CaoZuoYuanAdd(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("增加操作员"));
    Label1 = app::label(this, "Label1", QStringLiteral("操作员姓名"));
    Text_0 = app::named(new QLineEdit(this), "Text_0");
    Text_1 = app::named(new QLineEdit(this), "Text_1");
    Text_1->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Text_0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // 保存 and 保存修改 share one place: one of them is shown.
    Command = app::buttonRow(this, buttons, "Command", {{0, "保存"}, {2, "保存修改"}, {1, "退出"}},
                             [this](int i) { Command_Click(i); });
    // The dialog starts out in add mode; the list window switches the two buttons when it opens it
    // for a rename.
    Command[2]->hide();
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addLayout(buttons);
}

// Stores a hash of the initial password, not the password itself. The id is left out of the
// insert, so the database has to supply it. Name and hash are bound as parameters.
int CaoZuoYuanAdd::insertCP() {
    try {
        const QString hash = core::password::hash(MainModule::clean_SqlStr_bound(core::settings::initialOperatorPassword()));
        // An empty hash must not reach the table; the throw lands in the catch below and is
        // reported like a database error.
        if (hash.isEmpty())
            throw std::runtime_error("密码处理失败");
        MainModule::db().exec(QStringLiteral("insert into 用户表 (YongHuMing, MiMa) values (?, ?)"),
                              {MainModule::clean_SqlStr_bound(Text_0->text()), hash});
        return 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("insertCP"), core::describe(e));
        return 1;
    }
}

int CaoZuoYuanAdd::updateCP() {
    try {
        bool ok = false;
        // An id that is not a number leaves ok false and ends in the catch below, before the
        // update is sent.
        const qint64 id = MainModule::trimBlanks(Text_1->text()).toLongLong(&ok);
        if (!ok)
            throw std::runtime_error("操作员编号无效");
        // Deleted elsewhere: said so; the dialog closes on the list read anew.
        if (MainModule::db().exec(QStringLiteral("update 用户表 set YongHuMing = ? where YongHuID = ?"),
                                  {MainModule::clean_SqlStr_bound(Text_0->text()), id}) != 1)
            core::showGone();
        return 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("updateCP"), core::describe(e));
        return 1;
    }
}

// Index 1 closes without saving, 0 inserts, 2 updates, and other values are ignored. On failure
// the dialog stays open with the typed name, so the user can try again.
void CaoZuoYuanAdd::Command_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    if (index != 0 && index != 2)
        return;
    if ((index == 0 ? insertCP() : updateCP()) != 0) {
        platform::msgbox(QStringLiteral("添加出错！"), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok,
                         QStringLiteral("提示"));
        return;
    }
    // The QPointer is null when no list was set or its window has been destroyed; the save itself
    // still counts.
    if (list)
        list->jiazai();
    accept();
}
