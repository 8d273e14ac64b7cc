/*
 * Verifies an operator's old password against 用户表 and replaces it with the hash of a new one.
 * Activation looks the operator up by the name in Label_4, while checking and storing go by the id
 * in Text_3, so both must be filled before the dialog is used. 确定 runs check_old, then the
 * comparison of the two new entries, then up_mima; the first step that fails shows its message and
 * leaves the dialog open.
 */
#include "app/mima.h"
#include "app/widgets.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/password.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "platform/seams.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The id as a number; throws for an empty or non-numeric one (nobody signed in).
qint64 operatorId(const QLineEdit *box) {
    bool ok = false;
    // toLongLong returns 0 for text it cannot read, so ok, not the value, tells an empty box from
    // an id of 0.
    const qint64 id = MainModule::trimBlanks(box->text()).toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("没有指定操作员");
    return id;
}
} // namespace

MiMa::MiMa(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("更改密码"));
    Label_4 = app::label(this, "Label_4", QString());
    Text_3 = app::named(new QLineEdit(this), "Text_3");
    // Stays out of the layout as well: the box only carries the id to check_old and up_mima.
    Text_3->hide();
    auto *form = new QGridLayout;
    form->addWidget(app::label(this, "Label_0", QStringLiteral("姓名")), 0, 0);
    form->addWidget(Label_4, 0, 1);
    const char *captions[] = {"旧密码", "新密码", "确认新密码"};
    // Addresses of the members, so that the loop can both create the boxes and assign them.
    QLineEdit **boxes[] = {&Text_0, &Text_1, &Text_2};
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "Text_" + QByteArray::number(i);
        *boxes[i] = app::named(new QLineEdit(this), name.constData());
        (*boxes[i])->setEchoMode(QLineEdit::Password);
        (*boxes[i])->installEventFilter(this);
        // Label_0 is the name caption, so the labels run one ahead of the boxes: i = 0 pairs
        // Text_0 with Label_1 in grid row 1.
        const QByteArray label = "Label_" + QByteArray::number(i + 1);
        form->addWidget(app::label(this, label.constData(), QString::fromUtf8(captions[i])), i + 1, 0);
        form->addWidget(*boxes[i], i + 1, 1);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command = app::buttonRow(this, buttons, "Command", {{0, "确定"}, {1, "取消"}}, [this](int i) { Command_Click(i); });
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
}

bool MiMa::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

bool MiMa::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        // The cast holds only because the filter is installed on the three password boxes; a
        // watched object of another type would break it.
        auto *box = static_cast<QLineEdit *>(watched);
        box->setStyleSheet(e->type() == QEvent::FocusIn ? QStringLiteral("background-color: rgb(0, 255, 0);")
                                                        : QStringLiteral("background-color: white;"));
    }
    return QDialog::eventFilter(watched, e);
}

void MiMa::Form_Activate() {
    try {
        const auto rs = MainModule::db().query(
            QStringLiteral("select MiMa from 用户表 where YongHuMing = ? order by YongHuID limit 1"),
            {MainModule::clean_SqlStr_bound(Label_4->text())});
        // An unknown name leaves Text_0 untouched, whereas a password that does not match the
        // initial one empties it.
        if (rs.empty())
            return;
        const QString initial = core::settings::initialOperatorPassword();
        Text_0->setText(core::password::check(MainModule::trimBlanks(initial), rs.text(0, QStringLiteral("MiMa")))
                            ? initial
                            : QString());
    } catch (...) {
        // The box only saves typing; a failed look-up leaves it as it is.
    }
}

bool MiMa::check_old() {
    QString stored;
    try {
        const auto rs = MainModule::db().query(QStringLiteral("select MiMa from 用户表 where YongHuID = ?"),
                                               {operatorId(Text_3)});
        // Thrown so that a missing operator, an unreadable id and a failed query share one path:
        // showError, then false.
        if (rs.empty())
            throw std::runtime_error("找不到该操作员");
        stored = rs.text(0, QStringLiteral("MiMa"));
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("check_old"), core::describe(e));
        return false;
    }
    if (!core::password::check(MainModule::trimBlanks(Text_0->text()), stored)) {
        platform::msgbox(QStringLiteral("旧密码不正确！请正确输入旧密码"), platform::MsgIcon::Critical,
                         platform::MsgButtons::Ok, QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool MiMa::up_mima() {
    try {
        const QString hash = core::password::hash(MainModule::clean_SqlStr_bound(Text_1->text()));
        // Stops before the update, so an empty hash never replaces the stored password.
        if (hash.isEmpty())
            throw std::runtime_error("密码处理失败");
        // A result other than 1 is treated as an unknown operator, so an id that matches no row is
        // not reported as success.
        if (MainModule::db().exec(QStringLiteral("update 用户表 set MiMa = ? where YongHuID = ?"),
                                  {hash, operatorId(Text_3)}) != 1)
            throw std::runtime_error("找不到该操作员");
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("up_mima"), core::describe(e));
        return false;
    }
}

void MiMa::Command_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    // The index is tested first, so check_old, which queries and may show a message, runs only for
    // 确定.
    if (index != 0 || !check_old())
        return;
    // Compared before anything is written, so a mismatch leaves the stored password as it was.
    if (MainModule::trimBlanks(Text_2->text()) != MainModule::trimBlanks(Text_1->text())) {
        platform::msgbox(QStringLiteral("两次输入的新密码不一致，请重新输入"), platform::MsgIcon::Exclamation,
                         platform::MsgButtons::Ok, QStringLiteral("系统信息"));
        return;
    }
    // up_mima has already shown its error, so no second message follows.
    if (!up_mima())
        return;
    platform::msgbox(QStringLiteral("密码修改成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                     QStringLiteral("系统信息"));
    accept();
}
