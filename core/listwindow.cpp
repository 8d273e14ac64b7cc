/*
 * Gives list windows their common working: toolbar and grid, the size rule, button commands and
 * the rows on show. The constructor builds an empty frame and grid; a derived constructor adds its
 * toolbar items and then calls Form_Load(), which lays out and loads. loadList() and setList()
 * keep the record set in m_rs and hand the same one to the grid, so the row and field getters
 * agree with what is displayed. Clicks pass through runCommand(), which turns exceptions into a
 * message. The free functions at the end work on a grid without needing a ListWindow.
 */
#include "core/listwindow.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/my_mod.h"
#include "core/windows.h"
#include "platform/grid/export.h"
#include "platform/grid/grid.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

namespace core {

namespace {
// The margins divide without remainder: 150 / 15 = 10 pixels at the side and 450 / 15 = 30 at the
// bottom.
constexpr int kTwipsPerPixel = 15;
constexpr int kSideTwips = 150;
constexpr int kBottomTwips = 450;
} // namespace

ListWindow::ListWindow(const QString &name, const QString &caption, QWidget *parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    resize(900, 560);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    m_bar = new QHBoxLayout(Frame1);
    m_bar->setContentsMargins(6, 4, 6, 4);
    // The stretch stays the last item of the bar and keeps the others packed to the left;
    // addToolbarWidget() counts on it being there.
    m_bar->addStretch(1);

    Grid1 = new platform::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    styleList(Grid1);
}

QPushButton *ListWindow::addButton(int index, const QString &caption) {
    auto *b = new QPushButton(caption, Frame1);
    b->setObjectName(QStringLiteral("Command1_%1").arg(index));
    // In a QDialog an auto-default button can be pressed by Enter, which would run a toolbar
    // command unasked.
    b->setAutoDefault(false);
    // The index is captured by value because the lambda outlives this call. The click goes to
    // runCommand(), not straight to Command1_Click(), so that exceptions are caught.
    connect(b, &QPushButton::clicked, this, [this, index] { runCommand(index); });
    Command1.insert(index, b);
    addToolbarWidget(b);
    return b;
}

QLabel *ListWindow::addLabel(const char *name, const QString &text) {
    auto *l = new QLabel(text, Frame1);
    l->setObjectName(QString::fromLatin1(name));
    addToolbarWidget(l);
    return l;
}

void ListWindow::addToolbarWidget(QWidget *w) {
    w->setParent(Frame1);
    m_bar->insertWidget(m_bar->count() - 1, w); // before the closing stretch
}

// Call this from the derived constructor, after the toolbar items are added: the width is measured
// from them, and jiazai() is pure virtual here, so the base constructor could not call it.
void ListWindow::Form_Load() {
    // Wide enough for every toolbar item at the default size.
    const int need = m_bar->sizeHint().width() + 2 * Frame1->frameWidth();
    if (width() < need)
        resize(need, height());
    layoutList();
    jiazai();
}

// For an outer size of 900 x 560 and a toolbar at y 0, 40 high, the grid gets width 900 - 10 =
// 890, height 560 - 40 - 30 = 490 and top 40.
QRect ListWindow::gridGeometry(const QSize &outer, const QRect &toolbar) {
    const int w = outer.width() - kSideTwips / kTwipsPerPixel;
    const int h = outer.height() - toolbar.height() - kBottomTwips / kTwipsPerPixel;
    if (w <= 0 || h <= 0)
        return {};
    return QRect(0, toolbar.y() + toolbar.height(), w, h);
}

void ListWindow::layoutList() {
    // Never narrower than the toolbar's least width, where its items would
    // overlap: the window stops shrinking there.
    setMinimumWidth(Frame1->minimumSizeHint().width());
    // The frame is placed before the grid because gridGeometry() takes the grid's top and height
    // from it. The height comes from the layout's hint plus the frame's two borders.
    Frame1->setGeometry(0, Frame1->y(), width(), m_bar->sizeHint().height() + 2 * Frame1->frameWidth());
    // The rule speaks of the outer size; before the window is shown that is its size.
    const QSize outer = isVisible() ? frameGeometry().size() : size();
    const QRect r = gridGeometry(outer, Frame1->geometry());
    if (!r.isEmpty())
        (m_area ? m_area : Grid1)->setGeometry(r);
}

void ListWindow::resizeEvent(QResizeEvent *e) {
    QDialog::resizeEvent(e);
    // A minimized window's size says nothing about the room for the list, so the last layout is
    // kept.
    if (!(windowState() & Qt::WindowMinimized))
        layoutList();
}

void ListWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Laid out again because layoutList() now measures by frameGeometry(), which can include the
    // title bar and borders that size() left out at load.
    layoutList();
}

// Qt does not support exceptions leaving a slot into the event loop, so those derived from
// std::exception end here and reach the clerk through commandFailed().
void ListWindow::runCommand(int index) {
    try {
        Command1_Click(index);
    } catch (const std::exception &e) {
        commandFailed(index, describe(e));
    }
}

void ListWindow::commandFailed(int, const QString &description) {
    platform::msgbox(QStringLiteral("出错了位置是") + objectName() + QStringLiteral("  ") + description);
}

// The result tells whether the index belongs to the shared toolbar, not whether the action
// succeeded: a missing right or a cancelled export still gives true.
bool ListWindow::masterCommand(int index, const MasterCommands &c) {
    switch (index) {
    case 0:
        if (my_mod::hasRight(c.module, QStringLiteral("增加")))
            c.add();
        return true;
    case 1:
        if (my_mod::hasRight(c.module, QStringLiteral("修改")))
            c.edit();
        return true;
    case 2:
        // The tests run left to right: remove() is called only with the right and a non-empty
        // list, and the list reloads only if it returned true.
        if (my_mod::hasRight(c.module, QStringLiteral("删除")) && !isEmpty() && c.remove())
            jiazai();
        return true;
    case 3:
        // False covers both a cancelled dialog and a failed write; the latter has already shown
        // its own box, so nothing is added here.
        if (exportEXCEL(objectName(), *Grid1, c.exportFile))
            platform::msgbox(QStringLiteral("操作成功！"), platform::MsgIcon::None, platform::MsgButtons::Ok,
                             QStringLiteral("成功"));
        return true;
    case 4:
        // The report is requested at the moment of the click, here and for index 7, and the
        // function must return a non-null pointer.
        c.report()->preview(this);
        return true;
    case 5:
        close();
        return true;
    case 6:
        jiazai();
        return true;
    case 7:
        printWithChoice(*c.report(), this, objectName(), QStringLiteral("Command1_Click"));
        return true;
    case 8: {
        // The unique_ptr owns the import window and destroys it at the end of this block, after
        // the modal run; an unregistered name opens nothing.
        const std::unique_ptr<QWidget> w(windows::create(c.importWindow));
        if (w)
            platform::showModal(w.get());
        return true;
    }
    default:
        return false;
    }
}

bool ListWindow::loadList(const QString &sql, const QVariantList &params, QString *error) {
    std::shared_ptr<const platform::RecordSet> rs;
    try {
        rs = std::make_shared<const platform::RecordSet>(MainModule::db().query(sql, params));
    } catch (const std::exception &e) {
        if (error)
            *error = describe(e);
        return false;
    }
    // Reached only with a complete result, so a failed query has touched neither m_rs nor the
    // grid. m_rs takes its share before rs is moved away.
    m_rs = rs;
    showList(Grid1, m_count, std::move(rs));
    return true;
}

void ListWindow::setList(std::shared_ptr<const platform::RecordSet> rs) {
    m_rs = rs;
    showList(Grid1, m_count, std::move(rs));
}

// Before the first successful load m_rs is null, which counts as an empty list.
int ListWindow::rowCount() const { return m_rs ? m_rs->size() : 0; }

int ListWindow::currentRow() const {
    if (isEmpty())
        return 0;
    const int row = Grid1->activeRow();
    // With 5 rows, active row 3 gives 3, while 0 or 9 falls back to 1, so a non-empty list has a
    // current record.
    return row >= 1 && row <= rowCount() ? row : 1;
}

QVariant ListWindow::currentValue(const QString &field) const {
    const int row = currentRow();
    if (row == 0)
        return {};
    // The grid row counts from 1 and is translated by recordOfRow(), not used as a record index
    // itself.
    return m_rs->value(Grid1->recordOfRow(row), field);
}

QString ListWindow::currentText(const QString &field) const {
    const int row = currentRow();
    return row == 0 ? QString() : Grid1->fieldText(row, field);
}

void styleList(platform::Grid *grid) {
    grid->setRowSelectMode(true);
    grid->setRowHeight(-1, 15);
    grid->setRowHeight(0, 18);
}

// Row 0 is the heading. Only the first 200 rows are measured, which bounds the work on long lists;
// a longer text further down does not widen its column. A widest text of 84 pixels is given 84 +
// 16 = 100, converted to grid units and capped at 40.
void fitColumns(platform::Grid *grid) {
    const QFontMetrics fm(grid->font());
    for (int c = 1; c <= grid->dataColCnt(); ++c) {
        int px = fm.horizontalAdvance(grid->text(c, 0));
        for (int r = 1; r <= qMin(grid->dataRowCnt(), 200); ++r)
            px = qMax(px, fm.horizontalAdvance(grid->text(c, r)));
        grid->setColWidth(c, qMin(platform::Grid::pixelsToWidth(px + 16), 40.0));
    }
}

void showList(platform::Grid *grid, QLabel *count, std::shared_ptr<const platform::RecordSet> rs) {
    // The rows are bound first, since the row limit, the column widths and the count are all read
    // back from the grid.
    grid->setDataSource(std::move(rs));
    grid->setMaxRows(grid->dataRowCnt());
    fitColumns(grid);
    if (count)
        count->setText(QString::number(grid->dataRowCnt()) + QStringLiteral("条记录"));
}

bool exportEXCEL(const QString &owner, const platform::Grid &grid, const QString &fileName,
                 const platform::ExportTotals *extras) {
    // The home folder stands in when there is no documents folder or it does not exist on disk.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path =
        platform::saveFileName(QStringLiteral("另存为EXCEL电子表格"), QDir(folder).filePath(fileName), QString());
    if (path.isEmpty())
        return false; // cancelled
    QString reason;
    const bool written = extras ? platform::exportGridXlsx(grid, path, *extras, &reason)
                                : platform::exportGridXlsx(grid, path, QStringLiteral("sheet1"), &reason);
    if (!written) {
        showError(owner, QStringLiteral("exportEXCEL"), reason);
        return false;
    }
    return true;
}

} // namespace core
