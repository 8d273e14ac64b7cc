/*
 * Builds a dialog with one button per entry of a fixed action table and, after a Yes, empties the
 * database tables that entry names. The button's position is the link between the two: the
 * constructor captures it and Command1_Click uses it to index the same table. The deletes of one
 * press share a transaction, and the closing message comes only after the commit.
 */
#include "waybill/kuaididanclear.h"

#include "core/historysearch.h"
#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/seams.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {
// The two texts are UTF-8 literals, hence QString::fromUtf8 where they are shown. The tables are
// emptied in the order listed.
struct Action {
    const char *caption;
    QStringList tables;
    const char *done;
};

// Built on the first call and kept until the program ends, so the reference Command1_Click holds
// across the deletes stays valid.
const std::vector<Action> &clearActions() {
    static const std::vector<Action> a{
        {"1.清空所有寄件人资料", {QStringLiteral("DT_发件人")}, "寄件人列表已清空"},
        {"2.清空所有收件人资料", {QStringLiteral("DT_收件人")}, "收件人列表已清空"},
        {"3.清空快递单历史打印记录",
         // The history's keyword index first: the history then empties without
         // queueing each row to be taken out of it.
         {QStringLiteral("KD_业务_快递_开单"), QStringLiteral("KD_批量_共通"), QStringLiteral("KD_批量_收件人"),
          core::historysearch::kIndexTable, QStringLiteral("KD_业务_快递_开单_OK")},
         "快递单历史记录已清空"},
    };
    return a;
}
} // namespace

KuaiDiDanClear::KuaiDiDanClear(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KuaiDiDanClear"));
    setWindowTitle(QStringLiteral("清空数据"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("系统数据-初始化"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    for (int i = 0; i < int(clearActions().size()); ++i) {
        auto *b = new QPushButton(QString::fromUtf8(clearActions()[size_t(i)].caption), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setMinimumHeight(36);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        layout->addWidget(b);
        Command1 << b;
    }
    resize(320, 220);
}

void KuaiDiDanClear::Command1_Click(int index) {
    if (index < 0 || index >= int(clearActions().size()))
        return;
    if (platform::msgbox(QStringLiteral("确定要删除吗？删除后将不可恢复"), MsgIcon::Question, MsgButtons::YesNo,
                         QStringLiteral("询问")) != MsgResult::Yes)
        return;
    const Action &a = clearActions()[size_t(index)];
    try {
        platform::Database &db = MainModule::db();
        // The waybill tables go together or not at all.
        platform::Transaction tx(db);
        for (const QString &table : a.tables) {
            // The keyword index is emptied by its own module, the others by a plain delete. A
            // table name cannot be a bound value, so it goes into the statement in double quotes;
            // it comes from the constants above.
            if (table == core::historysearch::kIndexTable)
                core::historysearch::clear(db);
            else
                db.exec(QStringLiteral("delete from \"%1\"").arg(table));
        }
        // An exception in the loop skips this line and the success message alike.
        tx.commit();
    } catch (const std::exception &) {
        platform::msgbox(QStringLiteral("出错了,操作失败"), MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("提示"));
        return;
    }
    platform::msgbox(QString::fromUtf8(a.done), MsgIcon::None, MsgButtons::Ok, QStringLiteral("提示"));
}
