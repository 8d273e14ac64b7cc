/*
 * Offers the template names in two grids, the first limited to templates flagged 常用 or 默认. The
 * opener puts its object name into strLy before showing the window; a double click then looks for
 * that window and writes the name into its text box. accept ends in done, which empties strLy, so
 * the name has to be handed over first.
 */
#include "templates/kuaididanmblist.h"

#include "core/mainmodule.h"
#include "platform/grid/grid.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

KuaiDiDanMBList::KuaiDiDanMBList(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KuaiDiDanMBList"));
    setWindowTitle(QStringLiteral("快递单-模板列表"));
    auto *v = new QVBoxLayout(this);
    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    v->addWidget(TabControl1);
    // The tab's position is the index into Grid2 and the one passed to Grid2_DblClick.
    const char *tabs[] = {"常用模板", "全部模板"};
    for (int i = 0; i < 2; ++i) {
        Grid2[i] = new platform::Grid(TabControl1);
        Grid2[i]->setObjectName(QStringLiteral("Grid2_%1").arg(i));
        Grid2[i]->setRowSelectMode(true);
        TabControl1->addTab(Grid2[i], QString::fromUtf8(tabs[i]));
        connect(Grid2[i], &platform::Grid::cellDoubleClicked, this,
                [this, i](int col, int row) { Grid2_DblClick(i, col, row); });
        // Each list follows its own width, which the tabs set after the window's.
        Grid2[i]->installEventFilter(this);
    }
    resize(320, 420);
    fun_ChaXun(QStringLiteral("select 模板名称 from KD_快递单模板 where 常用='1' or 默认='1'"), Grid2[0]);
    fun_ChaXun(QStringLiteral("select 模板名称 from KD_快递单模板"), Grid2[1]);
    fitNameColumns();
}

void KuaiDiDanMBList::fun_ChaXun(const QString &sql, platform::Grid *grid) {
    try {
        grid->setDataSource(MainModule::db().query(sql));
        grid->setMaxRows(grid->dataRowCnt());
    } catch (const std::exception &) {
        grid->clearSheet();
    }
}

// Multiplied before dividing, as this is integer arithmetic: a grid 320 pixels wide gives 320 * 15
// / 120 = 40.
void KuaiDiDanMBList::fitNameColumns() {
    // The grid's width in twips over 120: the name column about fills it.
    for (auto *g : Grid2)
        g->setColWidth(1, g->width() * 15 / 120);
}

bool KuaiDiDanMBList::eventFilter(QObject *watched, QEvent *e) {
    // The event is still passed on afterwards, so the grid handles its own resize too.
    if (e->type() == QEvent::Resize && (watched == Grid2[0] || watched == Grid2[1]))
        fitNameColumns();
    return QDialog::eventFilter(watched, e);
}

// With any other strLy the double click just closes the picker. The search ends at the first
// window of that name, even if it has no such text box.
void KuaiDiDanMBList::Grid2_DblClick(int index, int, int row) {
    if (strLy == QLatin1String("KuaiDiDan_xls_DaoRu")) {
        const QString name = Grid2[index]->fieldText(row, QStringLiteral("模板名称"));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != strLy)
                continue;
            if (auto *box = w->findChild<QLineEdit *>(QStringLiteral("FlatEdit1_1")))
                box->setText(name);
            break;
        }
    }
    accept();
}

void KuaiDiDanMBList::done(int r) {
    strLy.clear();
    QDialog::done(r);
}
