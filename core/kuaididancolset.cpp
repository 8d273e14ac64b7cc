/*
 * Lets the user choose which columns of a list grid are shown, by editing that grid's rows in
 * KD_表格列设置. jk1() drives it: it takes the owner, resets Grid1, has jiazai() load the rows for the
 * window and grid names, then runs modal. While it is open, each tick comes back through
 * Grid1_ButtonClicked() and is written straight to the table. A database error in either the load
 * or the write is logged and goes no further.
 */
#include "core/kuaididancolset.h"

#include "core/mainmodule.h"
#include "core/mod_log.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"

#include <QHeaderView>
#include <QVBoxLayout>

using platform::CellType;

namespace {
const QString kWindow = QStringLiteral("KuaiDiDanColSet");
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kGrey(242, 242, 242);
// These numbers follow the order of the SELECT list in jiazai(), counted from 1, so the two must
// change together.
enum { ColXh = 1, ColShunXu = 2, ColShow = 5, ColForm = 6, ColGrid = 7, ColTable = 8, ColWidth = 9 };
} // namespace

KuaiDiDanColSet::KuaiDiDanColSet(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("表格列设置(自定义)"));
    auto *v = new QVBoxLayout(this);
    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    v->addWidget(Grid1);
    connect(Grid1, &platform::Grid::buttonClicked, this, &KuaiDiDanColSet::Grid1_ButtonClicked);
    resize(520, 420);
    initForm();
}

void KuaiDiDanColSet::initForm() {}

void KuaiDiDanColSet::init_grid() {
    Grid1->setRedraw(false);
    Grid1->setText(-1, -1, QString());
    // Whole rows are selected and only the tick column reacts to the mouse;
    // no row-number column.
    Grid1->setRowSelectMode(true);
    Grid1->verticalHeader()->setVisible(false);
    Grid1->setRowHeight(-1, 15);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(kWhite, kBlack, kGrey, kBlack);
    Grid1->setRedraw(true);
}

void KuaiDiDanColSet::jk1(QWidget *aa, const QString &GridName) {
    // The flags are passed along because setParent() with the parent alone resets them, and the
    // dialog would turn into a child widget drawn inside aa.
    if (aa && parentWidget() != aa)
        setParent(aa, windowFlags());
    init_grid();
    jiazai(aa ? aa->objectName() : QString(), GridName);
    platform::showModal(this);
}

void KuaiDiDanColSet::jiazai(const QString &formName, const QString &gridName) {
    m_formName = formName;
    m_gridName = gridName;
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(QStringLiteral("SELECT 序号,顺序号,字段名,显示名,显示,窗体名,控件名,表名,宽度"
                                                   " FROM KD_表格列设置"
                                                   " WHERE 1=1 AND 窗体名=? AND 控件名 = ? ORDER BY 顺序号 ASC"),
                                    {formName, gridName});
    } catch (const platform::DbError &e) {
        // The window shows no messages; the list stays empty.
        Mod_log::write_Log(kWindow, QStringLiteral("jiazai"), e.description());
    }
    // After a failed query rs is still the default one, so the rows of an earlier load are
    // replaced all the same.
    Grid1->setDataSource(std::move(rs));
    Grid1->setMaxRows(Grid1->dataRowCnt());
    for (int c : {ColShunXu, ColForm, ColGrid, ColTable, ColWidth})
        Grid1->setColHidden(c, true);
    // 显示 is stored as -1 at insert and 1 or 0 from here: any value but 0 is ticked.
    for (int r = 1; r <= Grid1->maxRows(); ++r) {
        // "-1" and "1" become "1" and "0" stays "0"; empty or non-numeric text leaves ok false and
        // also counts as ticked.
        bool ok = false;
        const double v = Grid1->text(ColShow, r).trimmed().toDouble(&ok);
        Grid1->setText(ColShow, r, ok && v == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    }
    if (Grid1->maxCols() >= ColShow)
        Grid1->setCellType(ColShow, CellType::CheckBox);
    setWindowTitle(QStringLiteral("表格列设置(自定义)"));
}

void KuaiDiDanColSet::Grid1_ButtonClicked(int col, int row, int state) {
    // Data rows start at 1, so a click on the heading row stops here.
    if (col != ColShow || row < 1 || row > Grid1->maxRows())
        return;
    // The update goes by the row's own 序号, not its position in the list.
    const QString xh = Grid1->text(ColXh, row);
    try {
        MainModule::db().exec(QStringLiteral("update KD_表格列设置 set 显示=? where 序号=?"),
                              {state ? 1 : 0, xh.toLongLong()});
    } catch (const platform::DbError &e) {
        Mod_log::write_Log(kWindow, QStringLiteral("Grid1_ButtonClicked"), e.description());
    }
}
