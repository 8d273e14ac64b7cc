/*
 * Lists in two tab grids which templates occur in the work table, the first tab with the number of
 * rows still 未打印. The constructor builds the controls and fills Grid2 once, while Grid1 is queried
 * again at each window activation, so its counts follow changes made elsewhere. Both loads go
 * through fun_ChaXun.
 */
#include "waybill/pilianglist.h"

#include "core/mainmodule.h"
#include "platform/db.h"
#include "platform/grid/grid.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

PiLiangList::PiLiangList(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("未打印数量统计"));
    resize(520, 420);

    SSFrame1 = new QFrame(this);
    SSFrame1->setObjectName(QStringLiteral("SSFrame1"));
    SSFrame1->setGeometry(0, 0, 520, 40);
    Image1 = new QLabel(SSFrame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 24, 24);
    Label2 = new QLabel(QStringLiteral("说明：双击模板名称，进入明细列表，开始批量打印！"), SSFrame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(40, 8, 470, 24);

    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setGeometry(5, 44, 510, 370);
    Grid1 = new platform::Grid;
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid2 = new platform::Grid;
    Grid2->setObjectName(QStringLiteral("Grid2"));
    TabControl1->addTab(Grid1, QStringLiteral("未打印"));
    TabControl1->addTab(Grid2, QStringLiteral("全部显示"));

    for (platform::Grid *g : {Grid1, Grid2}) {
        g->setRowHeight(-1, 15);
        g->setRowHeight(0, 17);
    }
    // Grid1 stays unfilled here: the first WindowActivate loads it, and jiazai1 then replaces the
    // window title set above.
    jiazai2(QString());
}

void PiLiangList::fun_ChaXun(const QString &sql, platform::Grid *grid) {
    // No exception may leave this function: it also runs inside event(), and Qt does not support
    // exceptions thrown through its event handlers.
    try {
        grid->setDataSource(MainModule::db().query(sql));
    } catch (const std::exception &) {
        grid->setDataSource(platform::RecordSet{});
    }
}

void PiLiangList::jiazai1(const QString &) {
    setWindowTitle(QStringLiteral("需要批量打印的快递单"));
    fun_ChaXun(QStringLiteral("SELECT 模板名称,count(序号)  as 未打印数量") + QStringLiteral(" FROM KD_业务_快递_开单 WHERE 1=1 AND 单据状态 = '未打印'") +
                   QStringLiteral(" group by 模板名称") + QStringLiteral(" order by count(序号) desc"),
               Grid1);
}

void PiLiangList::jiazai2(const QString &) {
    // Sorted by a count over rows of every 单据状态, so a template can stand at a different place than
    // in Grid1.
    fun_ChaXun(QStringLiteral("SELECT 模板名称 FROM KD_业务_快递_开单 WHERE 1=1 group by 模板名称 order by count(序号) desc"),
               Grid2);
    // The names as wide as in the first tab.
    if (Grid2->maxCols() >= 1)
        Grid2->setColWidth(1, 31);
}

bool PiLiangList::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate) {
        jiazai1(QString());
        if (Grid1->maxCols() >= 2) {
            Grid1->setColWidth(1, 31);
            Grid1->setColWidth(2, 10);
        }
    }
    return QDialog::event(e);
}
