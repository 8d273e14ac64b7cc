#include "reports/tongjilist.h"

#include "core/errorbox.h"
#include "core/my_mod.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QPushButton>

namespace reports {

TongJiList::TongJiList(QWidget *parent) : ListWindow(kName, QStringLiteral("统计"), parent) {
    addButton(0, QStringLiteral("预览"));
    addButton(1, QStringLiteral("打印"));
    addButton(2, QStringLiteral("导出EXCEL"));
    addButton(9, QStringLiteral("关闭"));
    // Rows 13 and the heading 17 units high; odd rows white, even light grey.
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
}

void TongJiList::load() { Form_Load(); }

void TongJiList::jiazai() { chaxun(sql, params); }

void TongJiList::chaxun(const QString &statement, const QVariantList &values) {
    QString why;
    if (!loadList(statement, values, &why)) {
        Grid1->setDataSource(platform::RecordSet{});
        Grid1->setMaxRows(0);
        core::showError(kName, QStringLiteral("chaxun"), why);
    }
}

void TongJiList::Command1_Click(int index) {
    switch (index) {
    case 2:
        if (!my_mod::hasRight(QStringLiteral("汇总统计"), QStringLiteral("导出EXCEL")))
            return;
        if (core::exportEXCEL(kName, *Grid1, windowTitle() + QStringLiteral(".xlsx")))
            platform::msgbox(QStringLiteral("操作成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                             QStringLiteral("成功"));
        return;
    case 9:
        reject();
        return;
    default: // 预览 and 打印 have nothing to print
        return;
    }
}

void TongJiList::done(int r) {
    sql.clear();
    params.clear();
    ListWindow::done(r);
}

} // namespace reports
