/*
 * Shows the catalogue of functions for one operator in a grid, lets the ticks be changed there,
 * and writes them back when the dialog goes away. The first show runs the query through chaxun and
 * turns its last field into check boxes; from then on the grid cells alone hold the pending choice
 * until closeEvent or done saves it. m_loaded and m_unloaded let the load and the save each run
 * once per object, so a second use needs a new dialog. strBh must be set before the show, because
 * both steps take the operator from it.
 */
#include "app/quanxian.h"
#include "app/widgets.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/grid/grid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Grid columns count from 1 in the order of Form_Load's select list: YongHuID, 模块编号, 功能模块, 权限名称,
// 不允许. Reordering that list means changing these numbers too.
constexpr int kColModule = 3;
constexpr int kColDenied = 5;
// Form_Load writes this text for a denial and Form_Unload compares against it, so both must use
// the same value.
const QString kTick = QStringLiteral("1");

// The operator id as a number; throws for anything else.
qint64 operatorId(const QString &strBh) {
    // An empty id or one such as "12a" leaves ok false and ends in the exception, never in
    // operator 0.
    bool ok = false;
    const qint64 id = MainModule::trimBlanks(strBh).toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("操作员编号无效");
    return id;
}
} // namespace

QuanXian::QuanXian(QWidget *parent) : QDialog(parent) {
    setObjectName(kName);
    setWindowTitle(QStringLiteral("权限设置"));
    Text1_0 = app::named(new QLineEdit(this), "Text1_0");
    Text1_0->setReadOnly(true);
    Grid1 = app::named(new platform::Grid(this), "Grid1");
    auto *top = new QHBoxLayout;
    top->addWidget(app::label(this, "Label1", QStringLiteral("用户名：")));
    top->addWidget(Text1_0, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(app::label(this, "Label2", QStringLiteral("说明：打勾为没有权限。")), 1);
    Button1 = app::buttonRow(this, bottom, "Button1", {{0, "全选中"}, {1, "全取消"}}, [this](int i) { Button1_Click(i); });
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Grid1, 1);
    v->addLayout(bottom);
    resize(520, 460);
}

void QuanXian::showEvent(QShowEvent *e) {
    // Filled before the base class handles the event, so the list is there when the window
    // appears.
    Form_Load();
    QDialog::showEvent(e);
}

void QuanXian::Form_Load() {
    if (m_loaded)
        return;
    // Set before the query: a later show neither retries a failed load nor overwrites ticks the
    // user has changed.
    m_loaded = true;
    Grid1->setOddEvenColors(Qt::white, Qt::black, QColor(242, 242, 242), Qt::black);
    try {
        // The operator is filtered inside the subquery, before the left join. With three functions
        // and one denial this gives three rows, two of them with an empty 不允许; a filter after the
        // join would drop those two.
        if (!chaxun(QStringLiteral("SELECT 权限表.YongHuID,软件功能表.模块编号, 软件功能表.功能模块, 软件功能表.权限名称, "
                                   "权限表.允许 as 不允许 FROM 软件功能表 LEFT JOIN"
                                   " (SELECT YongHuID,模块编号,允许 FROM 权限表 WHERE YongHuID=?) AS 权限表"
                                   " ON 软件功能表.模块编号 = 权限表.模块编号"
                                   " ORDER BY 软件功能表.功能模块, 软件功能表.模块编号"),
                    {operatorId(strBh)}))
            return;
    } catch (const std::exception &e) {
        // Reached when operatorId throws while the arguments are built; chaxun reports its own
        // failures.
        core::showError(kName, QStringLiteral("chaxun"), core::describe(e));
        return;
    }
    // The query sorts by 功能模块 first, so equal names are neighbours and can merge.
    Grid1->setColMerge(kColModule, platform::Merge::Always);
    Grid1->setColWidth(1, 0);
    Grid1->setColWidth(2, 0);
    Grid1->setColHidden(1, true);
    Grid1->setColHidden(2, true);
    Grid1->setCellType(kColDenied, platform::CellType::CheckBox);
    // Any stored value denies; the box shows it ticked.
    for (int row = 1; row <= Grid1->maxRows(); ++row)
        Grid1->setText(kColDenied, row, Grid1->fieldText(row, QStringLiteral("不允许")).isEmpty() ? QString() : kTick);
}

bool QuanXian::chaxun(const QString &sql, const QVariantList &params) {
    try {
        // If the query throws, no data source is set, and Form_Unload takes that as the sign not
        // to save.
        Grid1->setDataSource(MainModule::db().query(sql, params));
        Grid1->setMaxRows(Grid1->dataSource()->size());
        Grid1->setEditable(true);
        return true;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("chaxun"), core::describe(e));
        return false;
    }
}

void QuanXian::Button1_Click(int index) {
    if (index == 0 || index == 1)
        for (int row = 1; row <= Grid1->maxRows(); ++row)
            Grid1->setText(kColDenied, row, index == 0 ? kTick : QString());
}

// An ordinary close comes here twice, since QDialog::closeEvent rejects a visible dialog and that
// ends in done; m_unloaded stops the second pass.
void QuanXian::Form_Unload() {
    // Nothing listed (the list failed): the stored denials stay as they are.
    if (m_unloaded || !m_loaded || !Grid1->dataSource())
        return;
    m_unloaded = true;
    // Names the step under way, so the error report tells a failed delete from a failed insert.
    QString routine = QStringLiteral("del_QX");
    try {
        const qint64 id = operatorId(strBh);
        auto &db = MainModule::db();
        // The delete and the inserts count only together: an exception leaves the block before
        // commit is reached.
        platform::Transaction t(db);
        db.exec(QStringLiteral("delete from 权限表 where YongHuID = ?"), {id});
        routine = QStringLiteral("insert_QX");
        // Only ticked rows are stored. Ticks on rows 2 and 5 give two inserts, and a function
        // without a row is permitted.
        for (int row = 1; row <= Grid1->maxRows(); ++row) {
            if (Grid1->text(kColDenied, row) != kTick)
                continue;
            db.exec(QStringLiteral("insert into 权限表 (YongHuID,模块编号,允许) values(?, ?, '1')"),
                    {id, Grid1->fieldText(row, QStringLiteral("模块编号")).toLongLong()});
        }
        t.commit();
    } catch (const std::exception &e) {
        core::showError(kName, routine, core::describe(e));
    }
}

void QuanXian::closeEvent(QCloseEvent *e) {
    Form_Unload();
    QDialog::closeEvent(e);
}

// Escape and other calls of accept or reject end here without a close event, so the save is needed
// here as well.
void QuanXian::done(int r) {
    Form_Unload();
    QDialog::done(r);
}
