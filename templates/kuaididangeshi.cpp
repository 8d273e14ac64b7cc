/*
 * Shows the stored templates in a grid and holds what the user ticks there until the window
 * closes. jiazai fills the grid from the database and records the flags it read in m_loaded;
 * initForm calls it and then paints the default row. Ticking changes the grid alone: done goes
 * through insert_MoRen, which compares the grid with m_loaded, writes the differences in one
 * transaction and keeps the window open when that fails. A deletion reloads the list through
 * initForm, and a reload replaces the ticks in the grid by the stored flags.
 */
#include "templates/kuaididangeshi.h"

#include "core/errorbox.h"
#include "core/loadedrow.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "core/windows.h"
#include "platform/grid/grid.h"
#include "platform/seams.h"
#include "templates/kuaididandaoru.h"
#include "templates/kuaididanpicshow.h"
#include "templates/templatestore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using platform::CellType;

namespace {
const QString kWindow = QStringLiteral("KuaiDiDanGeShi");
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kBlue(0, 0, 255), kGrey(242, 242, 242);
// Grid columns, counted from 1. The first six follow the field order of the select in jiazai, so
// the two must change together; ColPreview lies behind the query's fields and holds the button.
enum { ColXh = 1, ColName = 2, ColSize = 3, ColChangYong = 4, ColMoRen = 5, ColCompany = 6, ColPreview = 7 };
} // namespace

KuaiDiDanGeShi::KuaiDiDanGeShi(QWidget *parent) : QDialog(parent) {
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("快递单-模板管理"));
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("目前已有的格式列表"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("蓝色为当前默认格式。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch();
    top->addWidget(Label2);
    v->addLayout(top);
    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    v->addWidget(Grid1, 1);
    auto *buttons = new QHBoxLayout;
    // The position of a caption is the index Command_Click switches on, so a reordering here has
    // to be made there too.
    const char *captions[] = {"导入本地格式", "修改", "保存为文档", "模板下载中心", "删除"};
    for (int i = 0; i < 5; ++i) {
        Command[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        Command[i]->setObjectName(QStringLiteral("Command_%1").arg(i));
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(i); });
        buttons->addWidget(Command[i]);
    }
    // The template centre is opened by name once it exists.
    Command[3]->setEnabled(core::windows::has(QStringLiteral("KDDMuBanZhongXin")));
    v->addLayout(buttons);
    connect(Grid1, &platform::Grid::cellClicked, this, &KuaiDiDanGeShi::Grid1_Click);
    connect(Grid1, &platform::Grid::buttonClicked, this, &KuaiDiDanGeShi::Grid1_ButtonClicked);
    resize(640, 420);
    initForm();
}

// Serves as first load and as reload. jiazai has to run before the loop at the end, which reads
// the 默认 texts it brought in. moRenRow is reset because a row number of the old list means nothing
// in the new one.
void KuaiDiDanGeShi::initForm() {
    moRenRow = -100;
    Grid1->setRowSelectMode(true);
    // Blue marks the default template only: the selected row is framed.
    Grid1->setSelectionFrame(true);
    Grid1->setRowHeight(-1, 15);
    Grid1->setRowHeight(0, 17);
    Grid1->setOddEvenColors(kWhite, kBlack, kGrey, kBlack);
    jiazai();
    Grid1->setCellType(ColChangYong, CellType::CheckBox);
    Grid1->setCellType(ColMoRen, CellType::CheckBox);
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (Grid1->text(ColMoRen, r) == QLatin1String("1"))
            Grid1->setColor(-1, r, kBlue, kWhite);
}

void KuaiDiDanGeShi::jiazai() {
    setWindowTitle(QStringLiteral("快递单-模板管理"));
    // Emptied before the query: when that fails, grid and snapshot are both empty and insert_MoRen
    // finds no row to write.
    m_loaded.clear();
    platform::RecordSet rs;
    try {
        rs = MainModule::db().query(
            QStringLiteral("SELECT 序号,模板名称,尺寸参数,常用 as 设为常用,默认 as 设为默认,备用字段1 as 快递公司") +
            QStringLiteral(" FROM KD_快递单模板") + QStringLiteral(" ORDER BY 备用字段1,序号 ASC"));
    } catch (const std::exception &) {
        rs = {}; // the list stays empty
    }
    // The text "1" counts as set, anything else as not set. insert_MoRen reads the grid by the
    // same test, so an untouched row compares equal.
    for (int r = 0; r < rs.size(); ++r)
        m_loaded.insert(rs.value(r, QStringLiteral("序号")).toLongLong(),
                        {rs.text(r, QStringLiteral("设为常用")) == QLatin1String("1"),
                         rs.text(r, QStringLiteral("设为默认")) == QLatin1String("1")});
    Grid1->setDataSource(std::move(rs));
    Grid1->setMaxRows(Grid1->dataRowCnt());
    Grid1->setColHidden(ColXh, true);
    Grid1->setColHidden(ColSize, true);
    Grid1->setColHidden(ColCompany, true);
    Grid1->setColWidth(ColName, 30);
    Grid1->setMaxCols(ColPreview);
    Grid1->setHeaderText(ColPreview, QStringLiteral("预览"));
    Grid1->setCellType(ColPreview, CellType::Button, QStringLiteral("预览"));
    // Gives the buttons a row to act on from the start; without an active row, cell() in
    // Command_Click yields empty texts.
    if (Grid1->maxRows() > 0)
        Grid1->setActiveCell(ColName, 1);
}

bool KuaiDiDanGeShi::del(const QString &xh, const QString &mbmc) {
    const core::RowKind &kind = templatestore::templateRowKind();
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction t(db);
        // The layout rows are found by name alone, so they are deleted only after the template
        // itself was matched and removed.
        if (core::deleteLoaded(db, kind, {xh.toLongLong(), {mbmc}})) {
            db.exec(QStringLiteral("delete from KD_界面设置 where 模板名称=?"), {MainModule::clean_SqlStr_bound(mbmc)});
            t.commit();
            return true;
        }
    } catch (const platform::DbError &e) {
        core::showError(kWindow, QStringLiteral("del"), e.description());
        return false;
    }
    // Reached when the listed template was not found. The transaction ended with the try block, so
    // it is not held open while the message waits for the user.
    core::showGone(kind);
    initForm();
    return false;
}

// Rows whose flags equal m_loaded cost no statement. 常用 and a removed 默认 are written inside the
// loop, a new 默认 after it. Example: the default moves from row 2 to row 5. The loop empties 默认 of
// row 2 and notes row 5; then any 默认 still set is cleared and row 5 gets its '1'.
bool KuaiDiDanGeShi::insert_MoRen() {
    const core::RowKind &kind = templatestore::templateRowKind();
    // A copy that replaces m_loaded after the commit, so that after a failure the next attempt
    // still compares with the flags as they were read.
    QHash<qint64, Flags> now = m_loaded;
    bool gone = false;
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction t(db);
        std::optional<core::LoadedRow> newDefault;
        for (int r = 1; r <= Grid1->maxRows() && !gone; ++r) {
            const core::LoadedRow row{Grid1->text(ColXh, r).toLongLong(), {Grid1->text(ColName, r)}};
            auto it = m_loaded.constFind(row.key);
            if (it == m_loaded.constEnd())
                continue;
            const bool cy = Grid1->text(ColChangYong, r) == QLatin1String("1");
            const bool mr = Grid1->text(ColMoRen, r) == QLatin1String("1");
            if (cy != it->changYong)
                gone = !core::updateLoaded(db, kind, row, QStringLiteral("常用=?"), {cy ? QStringLiteral("1") : QString("")});
            // The test of gone keeps a failed 常用 update from being overwritten by a successful 默认
            // update of the same row.
            if (mr != it->moRen && !gone) {
                if (mr)
                    newDefault = row;
                else
                    gone = !core::updateLoaded(db, kind, row, QStringLiteral("默认=''"), {});
            }
            now[row.key] = {cy, mr};
        }
        if (newDefault && !gone) {
            // One default: every other row loses it, also one set meanwhile.
            db.exec(QStringLiteral("UPDATE KD_快递单模板 SET 默认='' WHERE 默认='1'"));
            // Must follow the clearing above, which would wipe it again. If this template is gone,
            // the commit is left out and the clearing is not kept either.
            gone = !core::updateLoaded(db, kind, *newDefault, QStringLiteral("默认='1'"), {});
        }
        // A template deleted elsewhere: none of the flags is written.
        if (!gone)
            t.commit();
    } catch (const platform::DbError &e) {
        core::showError(kWindow, QStringLiteral("insert_MoRen"), e.description());
        return false;
    }
    if (gone) {
        core::showGone(kind);
        initForm();
        return false;
    }
    m_loaded = now;
    return true;
}

// QDialog leads accept, reject and the close button here, so the flags are stored whichever way
// the user leaves. When a template was gone, the list is already reloaded and the next attempt to
// close compares with the new state.
void KuaiDiDanGeShi::done(int r) {
    if (!insert_MoRen())
        return; // the window stays open
    QDialog::done(r);
}

void KuaiDiDanGeShi::Command_Click(int index) {
    const int row = Grid1->activeRow();
    auto cell = [&](int col) { return row >= 1 ? Grid1->text(col, row) : QString(); };
    switch (index) {
    case 0: {
        KuaiDiDanDaoRu w(this);
        w.geShi = this;
        platform::showModal(&w);
        break;
    }
    case 1: {
        KuaiDiDanDaoRu w(this);
        w.geShi = this;
        // jk1 shows the window itself, so there is no showModal here.
        w.jk1(this, cell(ColXh), cell(ColName), cell(ColCompany));
        break;
    }
    case 3:
        // The window belongs to this branch and is deleted at its end; a null result opens
        // nothing.
        if (std::unique_ptr<QWidget> w{core::windows::create(QStringLiteral("KDDMuBanZhongXin"))})
            platform::showModal(w.get());
        break;
    case 4: {
        if (Grid1->maxRows() < 1)
            return;
        // Printed waybills keep their texts in the history, but can no longer
        // be opened on this template: the user hears it before deciding.
        qint64 used = 0;
        try {
            // Counted before the question: if counting fails, the deletion stops here, because the
            // user could not be told what it affects.
            used = templatestore::historyRowsUsing(cell(ColName));
        } catch (const platform::DbError &e) {
            core::showError(kWindow, QStringLiteral("del"), e.description());
            return;
        }
        if (used > 0)
            platform::msgbox(QStringLiteral("快递单历史记录中有 %1 张已打印的快递单使用此模板。\r\n\r\n"
                                            "删除模板后，这些单据仍留在历史记录中，可以查看和导出，"
                                            "但不能再用此模板打开。")
                                 .arg(used),
                             platform::MsgIcon::Exclamation, platform::MsgButtons::Ok, QStringLiteral("提示"));
        // Named in the question: the active row is easily another than the one meant.
        if (platform::msgbox(QStringLiteral("确实要删除模板格式“%1”吗？删除后将不能恢复！").arg(cell(ColName)),
                             platform::MsgIcon::Information, platform::MsgButtons::YesNo,
                             QStringLiteral("提示")) != platform::MsgResult::Yes)
            return;
        // del has already reported its own failures, so false needs no message here.
        if (del(cell(ColXh), cell(ColName))) {
            platform::msgbox(QStringLiteral("删除成功"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                             QStringLiteral("提示"));
            initForm();
        }
        break;
    }
    default: // 2 "保存为文档" does nothing
        break;
    }
}

// Keeps 默认 to one row: a click in that column empties it in the other rows and takes the blue off
// all of them. The clicked row's own text is left alone; Grid1_ButtonClicked paints the row by
// what it then reads. Row 0 is the header and is ignored.
void KuaiDiDanGeShi::Grid1_Click(int col, int row) {
    if (col != ColMoRen || row < 1)
        return;
    moRenRow = row;
    Grid1->setColor(-1, -1, kWhite, kBlack);
    for (int r = 1; r <= Grid1->maxRows(); ++r)
        if (r != row)
            Grid1->setText(ColMoRen, r, QString());
}

// A 默认 box is painted only in the row Grid1_Click noted. Ticked it turns blue, unticked white,
// which leaves the list without a default; insert_MoRen stores that state as well.
void KuaiDiDanGeShi::Grid1_ButtonClicked(int col, int row, int) {
    if (col == ColMoRen && row == moRenRow) {
        if (Grid1->text(ColMoRen, row) == QLatin1String("1"))
            Grid1->setColor(-1, row, kBlue, kWhite);
        else
            Grid1->setColor(-1, row, kWhite, kBlack);
    } else if (col == ColPreview && row >= 1) {
        KuaiDiDanPicShow w;
        w.xh = Grid1->text(ColXh, row).toLong();
        platform::showModal(&w);
    }
}
