/*
 * Shows the delivery notes in a grid and runs the commands on them: open, delete, change state,
 * print, export and filter. strSql and sqlParams hold the query behind the rows, and reloads run
 * it again, so a filter survives them. State changes go through changeRow, which updates the
 * database before the cell. Where a note turns out to be changed or deleted elsewhere, the list is
 * reloaded and the current note is found again by key and number. The batch dialog only asks for a
 * state and a range, then calls back into the list.
 */
#include "delivery/songhuodanlist.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/windows.h"
#include "delivery/geshilist.h"
#include "delivery/noteprint.h"
#include "delivery/noterecord.h"
#include "delivery/songhuodan2.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace delivery {

namespace {
const QString kModule = QStringLiteral("送货单列表");
constexpr int kKeyCol = 1;
constexpr int kNumberCol = 2;
constexpr int kStateCol = 8;
// Converts at 15 twips to the pixel in whole numbers: 8160 gives 544.
constexpr int twips(int t) { return t / 15; }
} // namespace

// Without ifnull a note whose state is NULL would drop out, because comparing NULL with <> is not
// true in SQL.
const QString SongHuoDanList::kDefaultQuery =
    QStringLiteral("SELECT 序号, 送货单号, 送货日期, 客户名称, 数量, 金额, 制单日期, 单据状态 FROM DV_送货单列表 "
                   "WHERE ifnull(单据状态, '') <> '已作废'");

SongHuoDanList::SongHuoDanList(QWidget *parent) : ListWindow(kName, QStringLiteral("送货单列表"), parent) {
    const char *captions[] = {"新增", "修改", "删除", "批量处理", "刷新", "预览", "打印", "导出EXCEL", "查找/筛选", "关闭"};
    for (int i = 0; i < 10; ++i)
        addButton(i, QString::fromUtf8(captions[i]));
    Grid1->setRowHeight(0, 17);
    // Windows not built into the program leave their buttons off.
    for (int i : {0, 1})
        Command1[i]->setEnabled(core::windows::has(kEntryWindow));
    Command1[8]->setEnabled(core::windows::has(kQueryWindow));
    connect(Grid1, &platform::Grid::cellDoubleClicked, this, &SongHuoDanList::Grid1_DblClick);
    // Every load starts from the default list.
    strSql.clear();
    sqlParams.clear();
    Form_Load();
    set_YanSe();
}

// Defined here because the header only forward-declares Report, and its unique_ptr needs the
// complete type to delete it.
SongHuoDanList::~SongHuoDanList() = default;

void SongHuoDanList::jiazai() {
    setWindowTitle(QStringLiteral("送货单列表"));
    if (strSql.isEmpty()) {
        strSql = kDefaultQuery;
        // Cleared together with the query: the default one has no placeholders to take old values.
        sqlParams.clear();
    }
    loadList(strSql, sqlParams);
}

// The query and values become the list's own before the load, whatever its result. reloadKeeping
// passes the members themselves, so these assignments may be self-assignments, which Qt's
// containers allow.
bool SongHuoDanList::loadData(const QString &sql, const QVariantList &params) {
    strSql = sql;
    sqlParams = params;
    setWindowTitle(QStringLiteral("送货单列表"));
    const bool ok = loadList(strSql, sqlParams);
    set_YanSe();
    return ok;
}

void SongHuoDanList::set_YanSe() {
    // Worked out from the state column as rows are painted: opening a long
    // list costs no pass over its rows, and a row whose state is rewritten
    // takes its colour with the text.
    Grid1->setColor(-1, -1, QColor(), Qt::black);
    // The rule captures the grid pointer and reads the state afresh for the row it is asked about.
    // An invalid QColor means no special colour, leaving the black set above.
    Grid1->setRowForeRule([grid = Grid1](int row) {
        const QString state = grid->text(kStateCol, row);
        if (state == QStringLiteral("已签回"))
            return QColor(0, 0, 255);
        if (state == QStringLiteral("已收款"))
            return QColor(255, 0, 0);
        return QColor();
    });
}

// The key cell must hold a number; toLongLong turns any other text into 0.
NoteRef SongHuoDanList::noteAt(int row) const {
    return {Grid1->text(kKeyCol, row).toLongLong(), Grid1->text(kNumberCol, row)};
}

SongHuoDanList::RowChange SongHuoDanList::changeRow(int row, const QString &zt) {
    // The note leaves the state its row shows, or nothing happens to it.
    try {
        // The shown state is the only one the note may leave. If the row shows 未打印 but the note
        // has become 已签回 meanwhile, the result is Moved and the cell stays untouched.
        switch (changeState(noteAt(row), zt, {Grid1->text(kStateCol, row)})) {
        case StateChange::Moved:
            return RowChange::Moved;
        case StateChange::Gone:
            return RowChange::Gone;
        case StateChange::Done:
            break;
        }
    } catch (const std::exception &e) {
        core::showError(QStringLiteral("my_mod"), QStringLiteral("up_ZhuangTai"), core::describe(e));
        return RowChange::Failed;
    }
    // Reached only after the database took the change, so the row does not show a state that was
    // refused or failed.
    Grid1->setText(kStateCol, row, zt);
    return RowChange::Done;
}

// Gives the first row with that number, or 0 for none, which works because data rows count from 1.
int SongHuoDanList::rowOf(const QString &number) const {
    for (int r = 1; r <= rowCount(); ++r)
        if (Grid1->text(kNumberCol, r) == number)
            return r;
    return 0;
}

// Key and number must both match, so another note that now carries the same number is not mistaken
// for this one.
int SongHuoDanList::rowOf(const NoteRef &note) const {
    for (int r = 1; r <= rowCount(); ++r)
        if (noteAt(r).key == note.key && Grid1->text(kNumberCol, r) == note.number)
            return r;
    return 0;
}

bool SongHuoDanList::up_zt(const QString &zt) {
    if (isEmpty())
        return false;
    // The row shown first with that number takes the new state.
    const QString number = Grid1->text(kNumberCol, currentRow());
    const int r = rowOf(number);
    if (!r)
        return true;
    const RowChange result = changeRow(r, zt);
    if (result == RowChange::Moved || result == RowChange::Gone) {
        // Read before the reload, after which row r may hold another note. A Failed result does
        // not come here, since changeRow has shown its error.
        const NoteRef note = noteAt(r);
        showMoved(note);
        reloadKeeping(note);
    }
    set_YanSe();
    return true;
}

bool SongHuoDanList::pl_up_zt(const QString &zt) {
    // Collected instead of handled row by row: a reload inside the loop would renumber the rows
    // while r still counts them, and one box can name all the notes.
    QStringList moved, gone;
    for (int r = 1; r <= rowCount(); ++r) {
        // A failing note has shown its box; the others go on.
        const RowChange result = changeRow(r, zt);
        if (result == RowChange::Moved)
            moved << Grid1->text(kNumberCol, r);
        else if (result == RowChange::Gone)
            gone << Grid1->text(kNumberCol, r);
    }
    if (!moved.isEmpty() || !gone.isEmpty()) {
        QStringList parts;
        if (!moved.isEmpty())
            parts << QStringLiteral("以下送货单的状态已在别处被改动，没有改成[%1]：\r\n%2").arg(zt, moved.join(QStringLiteral("\r\n")));
        if (!gone.isEmpty())
            parts << QStringLiteral("以下送货单已在别处被删除，没有改成[%1]：\r\n%2").arg(zt, gone.join(QStringLiteral("\r\n")));
        platform::msgbox(parts.join(QStringLiteral("\r\n\r\n")), MsgIcon::Exclamation, MsgButtons::Ok,
                         QStringLiteral("提示"));
        // noteAt runs before the reload begins, so the current note is remembered by identity and
        // not by row.
        reloadKeeping(noteAt(currentRow()));
    }
    set_YanSe();
    return true;
}

// The index is the position in the constructor's captions, from 0 新增 to 9 关闭.
void SongHuoDanList::Command1_Click(int index) {
    switch (index) {
    case 0:
        openEntry(QString());
        return;
    case 1:
        if (my_mod::hasRight(kModule, QStringLiteral("修改单据")) && !isEmpty())
            openEntry(currentText(QStringLiteral("送货单号")));
        return;
    case 2:
        if (!my_mod::hasRight(kModule, QStringLiteral("删除单据")) || isEmpty())
            return;
        // Named: after a reload the current row may be another note than the clerk last looked at.
        if (platform::msgbox(QStringLiteral("确实要删除此单“%1”吗？删除后将不能恢复！").arg(currentText(QStringLiteral("送货单号"))),
                             MsgIcon::Information, MsgButtons::YesNo, QStringLiteral("提示")) != MsgResult::Yes)
            return;
        // Only success reloads here. On any other result del has shown its own box and, for a note
        // already gone, has reloaded the list itself.
        if (del() == 0) {
            platform::msgbox(QStringLiteral("删除成功"));
            jiazai();
            set_YanSe();
        }
        return;
    case 3:
        if (!isEmpty()) {
            // The argument is the list to work on, not the parent; the dialog has no parent and
            // ends with this block.
            PiLiangCL w(this);
            platform::showModal(&w);
        }
        return;
    case 4:
        jiazai();
        set_YanSe();
        return;
    case 5:
    case 6:
        // Both commands share one path; 5 is the preview and 6 the direct print.
        if (!isEmpty())
            printCurrent(index == 5);
        return;
    case 7:
        if (!my_mod::hasRight(kModule, QStringLiteral("导出EXCEL")) || isEmpty())
            return;
        if (core::exportEXCEL(kName, *Grid1, QStringLiteral("送货单列表.xlsx")))
            platform::msgbox(QStringLiteral("操作成功！"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("成功"));
        return;
    case 8: {
        // The QPointer becomes null if the window deletes itself while shown, and the delete after
        // showModal then does nothing.
        QPointer<QWidget> w = core::windows::create(kQueryWindow);
        if (!w)
            return;
        // The filter face; the query window hands its query to this list.
        w->setParent(this, w->windowFlags() | Qt::Window);
        w->resize(twips(8160), w->height());
        // Names of child widgets and whether the filter face shows them; a name the window does
        // not have is skipped.
        const std::pair<const char *, bool> face[] = {
            {"Frame2", false}, {"Frame3", true}, {"Command_6", true}, {"Command_1", false}};
        for (const auto &[name, shown] : face)
            if (auto *c = w->findChild<QWidget *>(QString::fromLatin1(name)))
                c->setVisible(shown);
        platform::showModal(w);
        delete w.data();
        return;
    }
    case 9:
        close();
        return;
    default:
        return;
    }
}

void SongHuoDanList::Grid1_DblClick(int col, int row) {
    if (isEmpty() || row < 1)
        return;
    // The clicked row must become current first, because currentText and openEntry both work from
    // the current row.
    Grid1->setActiveCell(col, row);
    openEntry(currentText(QStringLiteral("送货单号")));
}

void SongHuoDanList::openEntry(const QString &number) {
    QPointer<QWidget> w = core::windows::create(kEntryWindow);
    if (!w)
        return;
    // Remembered before the window opens, as the fallback when the entry window ends without a
    // loaded note. An empty list gives a blank NoteRef.
    const NoteRef opened = isEmpty() ? NoteRef{} : noteAt(currentRow());
    auto *entry = qobject_cast<SongHuoDan2 *>(w.data());
    // An empty number means a new note, so the window is shown as it was created. For a stored one
    // the model is loaded before showNote displays it.
    if (entry && !number.isEmpty()) {
        entry->model.load_data(number);
        entry->showNote();
    }
    platform::showModal(w);
    // The note the entry window showed last (it may have stepped to another
    // or stored a new one) stays current in the reloaded list.
    NoteRef last = opened;
    // Checks w first: entry is a plain pointer into the same window and would dangle if that were
    // gone. The note is copied out before the window is deleted.
    if (w && entry && !entry->model.loadedNumber().isEmpty())
        last = entry->model.loadedNote();
    delete w.data();
    reloadKeeping(last);
}

void SongHuoDanList::reloadKeeping(const NoteRef &note) {
    // After a failed load the previous rows are still there, so the current cell is left as it is.
    if (!loadData(strSql, sqlParams))
        return;
    if (const int target = rowOf(note))
        Grid1->setActiveCell(kNumberCol, target);
    else
        Grid1->setCurrentIndex(QModelIndex());
}

// Works on the current row, so the caller has to rule out an empty list first. The result 0 means
// deleted, and 1 means a box has already told the user why not.
int SongHuoDanList::del() {
    const NoteRef note = noteAt(currentRow());
    try {
        platform::Database &db = MainModule::db();
        platform::Transaction tx(db);
        // Only the note of the row: a note saved since under its number is another one.
        const bool gone =
            db.exec(QStringLiteral("delete from T_开单_主信息 where 序号 = ? and 送货单号 = ?"), {note.key, note.number}) == 0;
        // The header delete comes first because its row count tells whether the note still exists.
        // The line tables are matched by number alone, so when the header is gone their lines may
        // belong to another note and stay.
        if (!gone)
            for (const char *table : {"T_开单_明细", "T_开单_明细_temp"})
                db.exec(QStringLiteral("delete from %1 where 送货单号 = ?").arg(QString::fromUtf8(table)), {note.number});
        // Reached only when every delete went through; an exception skips it and ends in the error
        // box.
        tx.commit();
        if (gone) {
            showMoved(note);
            reloadKeeping(note);
            return 1;
        }
        return 0;
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("del"), core::describe(e));
        return 1;
    }
}

void SongHuoDanList::printCurrent(bool preview) {
    // Cleared so that leaving the format choice without a pick gives an empty format, which stops
    // the print, and not the choice of the previous one.
    strGeShi.clear();
    XSDanJia.clear();
    GeShiList::jk2(this, strGeShi, XSDanJia);
    if (strGeShi.isEmpty())
        return;
    // Kept in a member because printEnd may arrive later, when another row can be current.
    m_printed = noteAt(currentRow());
    m_printed.number = m_printed.number.trimmed();
    if (!printable(m_printed)) {
        reloadKeeping(m_printed);
        return;
    }
    Report.reset(DaYin(nullptr, m_printed, strGeShi, XSDanJia));
    // Connected before previewing or printing, so that the end of a job started from either is
    // noticed.
    connect(Report.get(), &platform::report::Report::printEnd, this, &SongHuoDanList::Report_PrintEnd);
    if (preview)
        Report->preview(this);
    else
        core::printWithChoice(*Report, this, kName, QStringLiteral("printCurrent"));
}

void SongHuoDanList::Report_PrintEnd() {
    // Any result other than Done leaves the row as it stands.
    if (printEnded(m_printed) != StateChange::Done)
        return;
    // The row is looked up again, as the list may have been reloaded since; a note that the filter
    // no longer shows gives 0.
    if (const int r = rowOf(m_printed.number))
        Grid1->setText(kStateCol, r, QStringLiteral("已打印"));
}

// ---------------------------------------------------------------- PiLiangCL

PiLiangCL::PiLiangCL(SongHuoDanList *list, QWidget *parent) : QDialog(parent), m_list(list) {
    setObjectName(QStringLiteral("PiLiangCL"));
    setWindowTitle(QStringLiteral("批量处理"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The chosen text itself becomes the new state, so it must match the state texts used
    // elsewhere, such as 已签回 in set_YanSe.
    Combo1->addItems({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"), QStringLiteral("已收款"),
                      QStringLiteral("已作废")});
    Combo1->setCurrentIndex(0);
    auto *range = new QGroupBox(QStringLiteral("影响范围"), this);
    auto *rangeLayout = new QVBoxLayout(range);
    const char *options[] = {"表格中的所有数据", "已选择的数据"};
    for (int i = 0; i < 2; ++i) {
        // Sharing the group box as parent makes the two options exclude each other.
        SSOption[i] = new QRadioButton(QString::fromUtf8(options[i]), range);
        SSOption[i]->setObjectName(QStringLiteral("SSOption_%1").arg(i));
        rangeLayout->addWidget(SSOption[i]);
    }
    SSOption[1]->setChecked(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const char *captions[] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        PushButton[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        PushButton[i]->setObjectName(QStringLiteral("PushButton_%1").arg(i));
        // Keeps Enter in the dialog from pressing either button on its own.
        PushButton[i]->setAutoDefault(false);
        connect(PushButton[i], &QPushButton::clicked, this, [this, i] { PushButton_Click(i); });
        buttons->addWidget(PushButton[i]);
    }
    auto *state = new QHBoxLayout;
    state->addWidget(new QLabel(QStringLiteral("更改状态为："), this));
    state->addWidget(Combo1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(state);
    v->addWidget(range);
    v->addLayout(buttons);
}

void PiLiangCL::PushButton_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QString zt = Combo1->currentText();
    const bool all = SSOption[0]->isChecked();
    const QString question = (all ? QStringLiteral("确定要把表格中所有单据，改成[") : QStringLiteral("确定要把表格中所选的单据，改成[")) +
                             zt + QStringLiteral("]状态吗？");
    // Answering No leaves the dialog open with its choices intact.
    if (platform::msgbox(question, MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("询问")) != MsgResult::Yes)
        return;
    // The QPointer is null once the list has been destroyed; the dialog then just closes.
    if (m_list) {
        // The first option goes through every listed row; the other one reaches a single note,
        // through the current row.
        if (all)
            m_list->pl_up_zt(zt);
        else
            m_list->up_zt(zt);
    }
    // Closes whatever the outcome, since the list has already shown any boxes about notes left
    // unchanged.
    accept();
}

} // namespace delivery
