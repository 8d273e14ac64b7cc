/*
 * Fills the template menu from the database each time it opens and carries out the pick. A click
 * on cmd1 or in Text2 leads to show_mblist_2, which has MuBanMenu::build read the templates and
 * then pops the menu up; a pick comes back to the window as an index into MuBanList.
 * MuBanList_Click then opens the template centre, switches to a template that has a stored layout,
 * or offers to design one. GengHuanMuBan_jk takes a name from outside the menu into the same
 * switch. Indexes hold only until the next build.
 */
#include "waybill/mubanmenu.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/db.h"
#include "platform/seams.h"
#include "waybill/kuaididan.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <memory>

using core::describe;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

const QString kCentre = QStringLiteral("KDDMuBanZhongXin");

QString bound(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

// Picture, layout, a new waybill, and the template becomes the default.
void switchTemplate(KuaiDiDan &w, const QString &name) {
    w.Text2->setText(name);
    w.load_MuBan(bound(name));
    w.KaiXinDan();
    // The name goes in unprepared because setMoRenMB applies bound() itself. Its result is not
    // used: after a failure the window stays on the new template while the stored default is still
    // the old one.
    w.setMoRenMB(name);
}

} // namespace

MuBanMenu::MuBanMenu(KuaiDiDan *window) : QObject(window), w(window) {
    setObjectName(QStringLiteral("MuBanMenu"));
    menu = new QMenu(w);
    menu->setObjectName(QStringLiteral("常用模板列表"));
    menu->setTitle(QStringLiteral("常用模板列表"));
    QAction *item0 = menu->addAction(QString());
    item0->setObjectName(QStringLiteral("MuBanList_0"));
    item0->setVisible(false);
    MuBanList << item0;

    w->cmd1->setEnabled(true);
    connect(w->cmd1, &QPushButton::clicked, this, [this] { w->show_mblist_2(); });
    w->Text2->installEventFilter(this);
}

bool MuBanMenu::eventFilter(QObject *watched, QEvent *e) {
    // The menu opens from a queued call, after Text2 has finished with the release; the false
    // below lets the event through to it.
    if (watched == w->Text2 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        QTimer::singleShot(0, w, [this] { w->show_mblist_2(); });
    return false;
}

bool MuBanMenu::build() {
    platform::RecordSet rs;
    try {
        // Read before any old item is removed, so a failed query leaves the previous menu whole.
        rs = MainModule::db().query(QStringLiteral("select 模板名称,备用字段1,序号 from KD_快递单模板 "
                                                   "where 常用='1' or 默认='1' ORDER BY 备用字段1,序号 ASC"));
    } catch (const std::exception &e) {
        core::showError(KuaiDiDan::kName, QStringLiteral("show_mblist_2"), describe(e));
        return false;
    }
    // The items of the previous build go; item 0 stays.
    if (!firstTime) {
        while (MuBanList.size() > 1) {
            QAction *a = MuBanList.takeLast();
            menu->removeAction(a);
            // Deletion waits for the event loop, so an action still delivering its signal is not
            // destroyed under it.
            a->deleteLater();
        }
    }
    firstTime = false;
    auto add = [this](const QString &caption) {
        // The index is the position the action is about to take in MuBanList. Three templates get
        // 1 to 3, the separator 4 and kMore 5, which becomes lastIndex; with no templates kMore is
        // 1.
        const int index = int(MuBanList.size());
        // "-" is a separator line, drawn without its text.
        const bool line = caption == QStringLiteral("-");
        QAction *a = line ? menu->addSeparator() : menu->addAction(caption);
        a->setObjectName(QStringLiteral("MuBanList_%1").arg(index));
        a->setVisible(true);
        // The pick runs after the menu has closed.
        connect(a, &QAction::triggered, w, [this, index] {
            QTimer::singleShot(0, w, [this, index] { w->MuBanList_Click(index); });
        });
        MuBanList << a;
        return a;
    };
    for (int r = 0; r < rs.size(); ++r)
        add(rs.text(r, QStringLiteral("模板名称")));
    if (rs.size() > 0)
        add(QStringLiteral("-"));
    // The template centre is offered once it is part of the program.
    add(kMore)->setEnabled(core::windows::has(kCentre));
    lastIndex = int(MuBanList.size()) - 1;
    return true;
}

QStringList MuBanMenu::captions() const {
    QStringList out;
    for (int i = 1; i < MuBanList.size(); ++i)
        out << (MuBanList[i]->isSeparator() ? QStringLiteral("-") : MuBanList[i]->text());
    return out;
}

// ---------------------------------------------------------------- the window's side

void KuaiDiDan::show_mblist_2() {
    if (!muBanMenu->build())
        return;
    muBanMenu->menu->popup(mapToGlobal(QPoint(Text2->x(), Text2->y() + Text2->height())));
}

void KuaiDiDan::MuBanList_Click(int index) {
    // The call was queued with an index, so it is checked against the list as it stands now.
    if (index < 0 || index >= muBanMenu->MuBanList.size())
        return;
    QAction *item = muBanMenu->MuBanList[index];
    const QString caption = item->text();
    if (caption.isEmpty() || item->isSeparator())
        return;
    if (caption.contains(QStringLiteral("更多快递单模板"))) {
        std::unique_ptr<QWidget> centre{core::windows::create(kCentre)};
        if (!centre)
            return;
        // The centre hands an installed template back through GengHuanMuBan_jk.
        centre->setProperty("strLaiYuanForm", kName);
        platform::showModal(centre.get());
        return;
    }
    if (check_JieMian(caption.trimmed())) {
        switchTemplate(*this, caption);
        return;
    }
    if (platform::msgbox(QStringLiteral("此模板名称，尚未设置界面。\r\n\r\n现在开始设计界面？"), MsgIcon::Question,
                         MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes)
        return;
    // The new template starts with the current arrangement of the elements.
    Text2->setText(caption);
    save_JieMian();
    begin_TiaoZheng();
    load_DiPian();
}

// A name without a stored layout is passed over silently, where MuBanList_Click would offer to
// design one.
void KuaiDiDan::GengHuanMuBan_jk(const QString &strMuBanMC) {
    if (check_JieMian(strMuBanMC.trimmed()))
        switchTemplate(*this, strMuBanMC);
}

// A failed query also answers false, after its error box, so callers treat it like a template with
// no layout rows.
bool KuaiDiDan::check_JieMian(const QString &name) {
    try {
        return MainModule::db()
                   .scalar(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {bound(name)})
                   .toLongLong() > 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("check_JieMian"), describe(e));
        return false;
    }
}

bool KuaiDiDan::setMoRenMB(const QString &name) {
    try {
        platform::Database &db = MainModule::db();
        // Both or neither: a failure keeps the previous default template.
        platform::Transaction tx(db);
        // Clearing comes first: in the other order it would wipe the mark just set.
        db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 默认=''"));
        db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 默认='1' WHERE 模板名称 = ?"), {bound(name)});
        tx.commit();
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("setMoRenMB"), describe(e));
        return false;
    }
}
