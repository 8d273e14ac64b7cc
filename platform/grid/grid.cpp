/*
 * Shows a sheet of cells in a table view and answers for each cell's text, colours and type on
 * request. Cells are numbered from 1, with row 0 for headings and column 0 for row numbers, while
 * Qt's indexes start at 0, so the calls convert between the two. The grid's methods write straight
 * into the model's columns and then have it signal the change, which repaints the view and drops
 * the cached merged cells. The delegate reads the same model through item roles. Widths and hidden
 * flags live in the model's columns and are applied to the header again after each rebuild.
 */
#include "platform/grid/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QRegularExpression>
#include <QPen>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The drop-down items of a ComboBox cell.
constexpr int kItemsRole = Qt::UserRole + 10;
} // namespace

namespace {

// Null and invalid values become empty text, and byte arrays are read as UTF-8.
QString valueText(const QVariant &v) {
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Letters count without a zero digit, hence the n - 1 in both steps. Column 28 gives 'B' from 27 %
// 26 = 1, then n = 27 / 26 = 1 gives 'A', so the result is "AB". Zero and negative numbers give
// empty text.
QString columnLetters(int col) {
    QString s;
    for (int n = col; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// Paints check-box and button cells, every other cell as usual; with the
// selection frame on, a selected row is framed instead of filled.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    // Without a Grid as the widget, or with its selection frame off, the cell is painted in the
    // ordinary way. Grid::paintMerged also calls this, with a rectangle spanning several rows, so
    // the frame then runs round the merged cell.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        auto *grid = qobject_cast<const Grid *>(option.widget);
        if (!grid || !grid->selectionFrame()) {
            paintCell(p, option, index);
            return;
        }
        // The view has already filled a selected row with the highlight and the
        // style would tint the current cell: the cell's own background covers
        // both, and the selected row gets a frame of its own instead.
        QStyleOptionViewItem plain = option;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const QVariant back = index.data(Qt::BackgroundRole);
        p->fillRect(option.rect, back.isValid() ? QBrush(back.value<QColor>()) : option.palette.base());
        paintCell(p, plain, index);
        // The test uses the original option, because the selected state has been taken out of the
        // copy.
        if (option.state & QStyle::State_Selected)
            paintRowFrame(p, grid, option.rect, index.column());
    }

    // Top and bottom on every cell, the sides on the row's first and last
    // shown columns in the order the user sees them.
    static void paintRowFrame(QPainter *p, const Grid *grid, const QRect &r, int column) {
        const QHeaderView *h = grid->horizontalHeader();
        // Walks the visual positions and skips hidden sections, which still count in h->count().
        // With four columns and the first hidden, first is 1 and last is 3, so the side lines land
        // on columns that are on screen.
        int first = -1, last = -1;
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (h->isSectionHidden(logical))
                continue;
            if (first < 0)
                first = logical;
            last = logical;
        }
        p->save();
        // A pen of width 0 is cosmetic: one pixel wide whatever the painter's scale.
        p->setPen(QPen(QColor(0x20, 0x20, 0x20), 0));
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        if (column == first)
            p->drawLine(r.topLeft(), r.bottomLeft());
        if (column == last)
            p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }

    // The type arrives through Qt::UserRole. Text and combo cells go to the base class and then
    // get their bottom border, which must come second or the cell's background would cover it.
    // Check-box and button cells take the second half and draw no such border.
    void paintCell(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
        const int type = index.data(Qt::UserRole).toInt();
        if (type != int(CellType::CheckBox) && type != int(CellType::Button)) {
            QStyledItemDelegate::paint(p, option, index);
            const QVariant border = index.data(Qt::UserRole + 2);
            if (border.isValid()) {
                p->save();
                p->setPen(QPen(border.value<QColor>(), 1));
                p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
                p->restore();
            }
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text emptied, the item control lays down just the cell's panel, and the
        // indicator or button goes on top.
        opt.text.clear();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w); // background and selection

        QStyleOptionButton b;
        b.state = QStyle::State_Enabled;
        if (type == int(CellType::CheckBox)) {
            const QSize ind(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w),
                            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w));
            // Centres the indicator by stepping back half its size from the cell's centre. In a
            // 100 by 20 cell at the origin the centre is (49, 9), so a 16 pixel indicator starts
            // at (41, 1).
            b.rect = QRect(option.rect.center() - QPoint(ind.width() / 2, ind.height() / 2), ind);
            // Just the exact text "1" counts as ticked; empty text and "0" are both unticked. The
            // edit role is read because the model returns nothing for this type under the display
            // role.
            b.state |= index.data(Qt::EditRole).toString() == QLatin1String("1") ? QStyle::State_On
                                                                                  : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, w);
        } else {
            b.rect = option.rect.adjusted(1, 1, -1, -1);
            // The caption belongs to the column, so the buttons of one column share it.
            b.text = index.data(Qt::UserRole + 1).toString();
            b.state |= QStyle::State_Raised;
            style->drawControl(QStyle::CE_PushButton, &b, p, w);
        }
    }

    // The combo box is editable, so a user can enter a text that is not among the column's items.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (index.data(Qt::UserRole).toInt() != int(CellType::ComboBox))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(index.data(kItemsRole).toStringList());
        return box;
    }
    // Sets the edit text rather than an index, so a cell text missing from the items still shows
    // in the editor.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setEditText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

// ---------------------------------------------------------------- GridModel

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {
    // Whatever changes the cells or their places changes the merged cells.
    connect(this, &QAbstractItemModel::dataChanged, this, &GridModel::textsChanged);
    // Resets and changes of the row or column count do not emit dataChanged, so each of them has
    // to be connected as well.
    connect(this, &QAbstractItemModel::modelReset, this, &GridModel::textsChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &GridModel::textsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GridModel::textsChanged);
    connect(this, &QAbstractItemModel::columnsInserted, this, &GridModel::textsChanged);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &GridModel::textsChanged);
}

// A table has no child items, so a valid parent reports no rows, and likewise no columns below.
int GridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

// The first source that has something for the cell wins: a formula, then typed text, then the
// bound record. A typed text counts even when it is empty, so setting a bound cell to empty text
// hides the record's value. Row 0 gives the heading, or the column's letters while none has been
// set.
QString GridModel::cellText(int col, int row) const {
    if (row == 0) {
        if (col == 0)
            return m_corner;
        if (col > int(m_cols.size()))
            return QString();
        const Column &c = m_cols[size_t(col - 1)];
        return c.hasHeader ? c.header : columnLetters(col);
    }
    if (col == 0)
        return QString::number(row);
    if (col < 0 || col > int(m_cols.size()) || row < 0 || row > m_rows)
        return QString();
    const Column &c = m_cols[size_t(col - 1)];
    if (!c.formulas.isEmpty()) {
        auto f = c.formulas.constFind(row);
        if (f != c.formulas.constEnd())
            return formulaValue(f->first, f->second);
    }
    auto it = c.text.constFind(row);
    if (it != c.text.constEnd())
        return *it;
    if (c.source >= 0 && m_rs) {
        // Rows are numbered from 1 and records from 0. A row past the last record yields -1 and so
        // shows as empty.
        const int r = recordAt(row - 1);
        if (r >= 0)
            return valueText(m_rs->rows[size_t(r)][size_t(c.source)]);
    }
    return QString();
}

// Understands one form, SUM over a range, and answers "#NAME?" to anything else. The two corners
// may come in either order. Cells are read through cellText, so formulas inside the range are
// worked out in turn. With "1,200", empty text and "30.5" in B2 to B4, SUM(B2:B4) shows 1230.5.
QString GridModel::formulaValue(const QString &formula, const Grid::NumberText &show) const {
    static const QRegularExpression sum(QStringLiteral("^\\s*SUM\\(([A-Z]+)(\\d+):([A-Z]+)(\\d+)\\)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = sum.match(formula);
    if (!m.hasMatch())
        return QStringLiteral("#NAME?");
    // The reverse of columnLetters: "AB" gives 1 * 26 + 2 = 28.
    auto column = [](const QString &letters) {
        int n = 0;
        for (QChar ch : letters.toUpper())
            n = n * 26 + (ch.unicode() - u'A' + 1);
        return n;
    };
    const int c1 = column(m.captured(1)), c2 = column(m.captured(3));
    const int r1 = m.captured(2).toInt(), r2 = m.captured(4).toInt();
    double total = 0;
    for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
        for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r) {
            bool ok = false;
            const double v = cellText(c, r).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
            if (ok)
                total += v;
        }
    // Without a formatter the total is written with up to 15 significant digits.
    return show ? show(total) : QString::number(total, 'g', 15);
}

// Layers are taken from the narrowest to the widest, and a later one fills just what is still
// missing: cell, row, row rule, column, sheet, then odd or even row. Background and text colour
// are settled separately, so a cell with a red background and no text colour can take blue text
// from its row.
GridModel::Colors GridModel::cellColors(int col, int row) const {
    Colors out;
    auto take = [&out](const Colors &c) {
        if (!out.back.isValid())
            out.back = c.back;
        if (!out.fore.isValid())
            out.fore = c.fore;
    };
    if (col >= 1 && col <= int(m_cols.size())) {
        const Column &c = m_cols[size_t(col - 1)];
        auto it = c.colors.constFind(row);
        if (it != c.colors.constEnd())
            take(*it);
        auto rit = m_rowColors.constFind(row);
        if (rit != m_rowColors.constEnd())
            take(*rit);
        // The rule is asked after the cell's and the row's own text colours, and it is not called
        // for the header row or once a text colour has been found.
        if (m_rowFore && !out.fore.isValid() && row >= 1)
            out.fore = m_rowFore(row);
        take(c.colColors);
    }
    take(m_sheet);
    take(row % 2 == 1 ? m_odd : m_even);
    return out;
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const int col = index.column() + 1, row = index.row() + 1;
    const Column &c = m_cols[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        if (c.type == CellType::CheckBox || c.type == CellType::Button)
            return {};
        // Counts the display texts handed out since the last bind or resetAll, which set it back
        // to zero.
        ++m_displayReads;
        return cellText(col, row);
    case Qt::EditRole:
        return cellText(col, row);
    case Qt::BackgroundRole: {
        QColor b = cellColors(col, row).back;
        return b.isValid() ? QVariant(b) : QVariant();
    }
    case Qt::ForegroundRole: {
        QColor f = cellColors(col, row).fore;
        return f.isValid() ? QVariant(f) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant(int(c.align));
    case Qt::UserRole:
        return int(c.type);
    case Qt::UserRole + 1:
        return c.caption;
    case kItemsRole:
        return c.items;
    // A row without a border returns an invalid value, which is how the delegate knows to draw
    // none.
    case Qt::UserRole + 2: {
        auto b = c.bottomBorders.constFind(row);
        return b != c.bottomBorders.constEnd() ? QVariant(*b) : QVariant();
    }
    default:
        return {};
    }
}

// The new text is kept beside the bound record, not in it, under the row number counted from 1.
// The signal clears the merged cells and lets the view repaint.
bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_cols[size_t(index.column())].text.insert(index.row() + 1, value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return o == Qt::Horizontal ? cellText(section + 1, 0) : QVariant(QString::number(section + 1));
}

// Check-box and button cells do not open an editor even in an editable grid; Grid::userClick
// handles them instead.
Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const CellType type = m_cols[size_t(index.column())].type;
    if (m_editable && (type == CellType::Text || type == CellType::ComboBox))
        f |= Qt::ItemIsEditable;
    return f;
}

// With a list of records the rows follow that list; without one the whole record set is shown.
int GridModel::dataRows() const {
    if (!m_rs)
        return 0;
    return m_records ? int(m_records->size()) : m_rs->size();
}

// Turns a row index counted from 0 into an index in the record set, or -1. With the list {4, 0,
// 7}, index 2 gives record 7, but -1 if the set holds just five records, so a list entry outside
// the set shows empty cells.
int GridModel::recordAt(int index) const {
    if (!m_rs || index < 0 || index >= dataRows())
        return -1;
    const int r = m_records ? (*m_records)[size_t(index)] : index;
    return r >= 0 && r < m_rs->size() ? r : -1;
}

// Columns are rebuilt from the record set, so types, widths, alignment, merging, typed texts and
// formulas set earlier are lost. Set them up after binding. The corner text, the sheet colours and
// the row rule stay.
void GridModel::bind(std::shared_ptr<const RecordSet> rs, std::shared_ptr<const std::vector<int>> records) {
    beginResetModel();
    m_rs = std::move(rs);
    // Tests the member, because the parameter has just been moved from. A record list without a
    // record set is dropped.
    m_records = m_rs ? std::move(records) : nullptr;
    m_cols.clear();
    if (m_rs) {
        for (int i = 0; i < m_rs->columns.size(); ++i) {
            Column c;
            // The column remembers which field it shows, so it still finds its values after
            // Grid::moveColumn has put it elsewhere.
            c.source = i;
            c.header = m_rs->columns[i];
            c.hasHeader = true;
            m_cols.push_back(std::move(c));
        }
        m_rows = dataRows();
    } else {
        m_rows = 0;
    }
    m_rowColors.clear();
    m_displayReads = 0;
    endResetModel();
}

// Goes further than binding nothing: the corner text, the sheet colours and the row rule go too.
// The odd and even row colours and the editable flag are kept.
void GridModel::resetAll() {
    beginResetModel();
    m_rs.reset();
    m_records.reset();
    m_cols.clear();
    m_rows = 0;
    m_corner.clear();
    m_rowColors.clear();
    m_rowFore = nullptr;
    m_sheet = {};
    m_displayReads = 0;
    endResetModel();
}

// A column or row below 1 stands for all of them. With 10 rows, cellsChanged(3, -1) signals rows 0
// to 9 of model column 2. A cell outside the sheet signals nothing.
void GridModel::cellsChanged(int col, int row) {
    if (m_rows == 0 || m_cols.empty())
        return;
    const int c0 = col < 1 ? 0 : col - 1, c1 = col < 1 ? int(m_cols.size()) - 1 : col - 1;
    const int r0 = row < 1 ? 0 : row - 1, r1 = row < 1 ? m_rows - 1 : row - 1;
    if (c0 > c1 || r0 > r1 || c1 >= int(m_cols.size()) || r1 >= m_rows)
        return;
    emit dataChanged(index(r0, c0), index(r1, c1));
}

// Clears every column, since a restricted column takes boundaries from its left neighbour. The
// starts are worked out again when mergeStarts next needs them.
void GridModel::textsChanged() {
    for (auto &c : m_cols)
        c.mergeStarts.clear();
}

// Returns the first row of each merged cell in ascending order, beginning with row 1. The list is
// cached in the column, and an empty list means it has yet to be built, so whatever changes texts
// or merge modes has to end in textsChanged.
const std::vector<int> &GridModel::mergeStarts(int col) const {
    const Column &c = m_cols[size_t(col - 1)];
    std::vector<int> &starts = c.mergeStarts;
    if (!starts.empty() || m_rows == 0)
        return starts;
    // Restricted: a cell of the left column's boundary starts a cell here too.
    const std::vector<int> *left = nullptr;
    // The left column may itself be restricted, so this can run on through several columns. A left
    // column without merging starts a cell in each row, which leaves nothing to join here.
    if (c.merge == Merge::Restricted && col > 1)
        left = &mergeStarts(col - 1);
    // Begins at the second entry, because the left column's first start is row 1 and that row is
    // already taken as a start here.
    size_t next = 1;
    starts.push_back(1);
    if (c.merge == Merge::None) { // each row a cell of its own
        for (int r = 2; r <= m_rows; ++r)
            starts.push_back(r);
        return starts;
    }
    // Each text is compared with the one in the row above, and equal empty texts join too. Texts
    // A, A, A, B beside a left column starting at {1, 3} give {1, 3, 4}: row 3 through the left
    // boundary, row 4 through the new text.
    QString previous = cellText(col, 1);
    for (int r = 2; r <= m_rows; ++r) {
        QString t = cellText(col, r);
        bool boundary = t != previous;
        if (left) {
            // Both lists ascend, so next just moves forward and the left column is read through
            // once.
            while (next < left->size() && (*left)[next] < r)
                ++next;
            boundary = boundary || (next < left->size() && (*left)[next] == r);
        }
        if (boundary)
            starts.push_back(r);
        previous = std::move(t);
    }
    return starts;
}

// --------------------------------------------------------------------- Grid

int Grid::widthToPixels(double units) { return qMax(0, qRound(units * 8.0)); }
// Eight pixels make one unit, so 84 pixels are 10.5 units. widthToPixels rounds to whole pixels,
// so going there and back may change a width slightly.
double Grid::pixelsToWidth(int pixels) { return pixels / 8.0; }
// Three units make four pixels: 15 units are 20 pixels. The result is at least 1, matching the
// smallest section the constructor allows.
int Grid::heightToPixels(double units) { return qMax(1, qRound(units * 4.0 / 3.0)); }

Grid::Grid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this)) {
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    auto *vh = verticalHeader();
    // Keeps the user from dragging row heights; setRowHeight still works on a fixed section.
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setMinimumSectionSize(1);
    vh->setDefaultSectionSize(heightToPixels(m_rowHeight));
    // Lets a column be as narrow as widthToPixels can ask for, which may be 0, where the style's
    // own minimum would stop it earlier.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &Grid::onSectionMoved);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &Grid::onSectionResized);
    // One changed text can join or part merged cells beyond its own row.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        // One merging column is enough to repaint the whole viewport, so the search stops there.
        for (const auto &c : m_model->m_cols)
            if (c.merge != Merge::None) {
                viewport()->update();
                return;
            }
    });
    // The corner button is the view's own child and has no accessor, so it is looked up by type.
    // Its painting is taken over in eventFilter.
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

Grid::~Grid() = default;

// The model's reset makes the header build its sections anew, so the columns' widths and hidden
// flags have to be applied after it.
void Grid::setDataSource(std::shared_ptr<const RecordSet> rs) {
    m_model->bind(std::move(rs));
    applyColumnGeometry();
}

void Grid::setDataSource(RecordSet rs) { setDataSource(std::make_shared<const RecordSet>(std::move(rs))); }

void Grid::setDataSource(std::shared_ptr<const RecordSet> rs, std::shared_ptr<const std::vector<int>> records) {
    m_model->bind(std::move(rs), std::move(records));
    applyColumnGeometry();
}

std::shared_ptr<const RecordSet> Grid::dataSource() const { return m_model->m_rs; }
// The last row with something in it: at least the number of bound rows, further if a non-empty
// typed text or a formula lies below them. With 10 records, a text in row 12 and a formula in row
// 15, the answer is 15.
int Grid::dataRowCnt() const {
    int last = m_model->dataRows();
    for (const auto &c : m_model->m_cols) {
        for (auto it = c.text.begin(); it != c.text.end(); ++it)
            if (it.key() > last && !it.value().isEmpty())
                last = it.key();
        for (auto it = c.formulas.begin(); it != c.formulas.end(); ++it)
            last = qMax(last, it.key());
    }
    return last;
}

// Searches from the right and stops at the first column with a non-empty typed text. Columns that
// came from the record set count even when they are empty.
int Grid::dataColCnt() const {
    const int bound = m_model->m_rs ? int(m_model->m_rs->columns.size()) : 0;
    for (int c = maxCols(); c > bound; --c) {
        const auto &cells = m_model->m_cols[size_t(c - 1)].text;
        if (std::any_of(cells.begin(), cells.end(), [](const QString &t) { return !t.isEmpty(); }))
            return c;
    }
    return bound;
}
int Grid::maxRows() const { return m_model->m_rows; }
int Grid::maxCols() const { return int(m_model->m_cols.size()); }

// The row count must change between the begin and end calls, whose last index is inclusive: going
// from 10 to 12 rows announces 10 to 11. Negative counts are taken as 0.
void Grid::setMaxRows(int rows) {
    rows = qMax(0, rows);
    const int now = m_model->m_rows;
    if (rows > now) {
        m_model->beginInsertRows({}, now, rows - 1);
        m_model->m_rows = rows;
        m_model->endInsertRows();
    } else if (rows < now) {
        m_model->beginRemoveRows({}, rows, now - 1);
        m_model->m_rows = rows;
        for (auto &c : m_model->m_cols) {
            // Typed texts below the new end are removed, or they would show up again when the
            // sheet grows. erase returns the next entry, so the loop steps forward itself in the
            // other case alone.
            for (auto it = c.text.begin(); it != c.text.end();)
                it = it.key() > rows ? c.text.erase(it) : std::next(it);
        }
        m_model->endRemoveRows();
    }
}

// Added columns start with default settings, and removed ones lose their texts and settings for
// good. The geometry is applied afterwards so that new sections get their column's width instead
// of the header's default.
void Grid::setMaxCols(int cols) {
    cols = qMax(0, cols);
    const int now = maxCols();
    if (cols > now) {
        m_model->beginInsertColumns({}, now, cols - 1);
        m_model->m_cols.resize(size_t(cols));
        m_model->endInsertColumns();
    } else if (cols < now) {
        m_model->beginRemoveColumns({}, cols, now - 1);
        m_model->m_cols.resize(size_t(cols));
        m_model->endRemoveColumns();
    }
    applyColumnGeometry();
}

int Grid::recordOfRow(int row) const { return m_model->recordAt(row - 1); }

// Reads the record by field name, so neither a moved column nor a text typed over the cell changes
// the answer. A row without a record gives empty text.
QString Grid::fieldText(int row, const QString &field) const {
    const int r = recordOfRow(row);
    if (r < 0)
        return QString();
    return m_model->m_rs->text(r, field);
}

QString Grid::text(int col, int row) const { return m_model->cellText(col, row); }

// A negative column or row means all of them: setText(2, -1, "x") fills column 2. Row 0 sets
// headings, and column 0 of row 0 the corner text. Other cells of column 0 are row numbers and
// cannot be set, and positions beyond the sheet are ignored.
void Grid::setText(int col, int row, const QString &text) {
    if (row == 0) {
        if (col == 0) {
            m_model->m_corner = text;
            // No model signal covers the corner text, so the button that paints it is told
            // directly.
            if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
                corner->update();
        } else if (col == -1) {
            for (int c = 1; c <= maxCols(); ++c)
                setHeaderText(c, text);
        } else {
            setHeaderText(col, text);
        }
        return;
    }
    if (col == 0 || col > maxCols() || row > maxRows())
        return;
    const int c0 = col < 0 ? 1 : col, c1 = col < 0 ? maxCols() : col;
    const int r0 = row < 0 ? 1 : row, r1 = row < 0 ? maxRows() : row;
    for (int c = c0; c <= c1; ++c) {
        auto &cells = m_model->m_cols[size_t(c - 1)].text;
        for (int r = r0; r <= r1; ++r)
            cells.insert(r, text);
    }
    // One signal covers the whole filled block instead of one per cell.
    m_model->cellsChanged(col, row);
}

int Grid::activeRow() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int Grid::activeCol() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

// A row outside the sheet is ignored, but a column is pulled to the nearest valid one.
void Grid::setActiveCell(int col, int row) {
    if (row < 1 || row > maxRows() || maxCols() == 0)
        return;
    const int c = qBound(1, col, maxCols());
    setCurrentIndex(m_model->index(row - 1, c - 1));
}

void Grid::setColHidden(int col, bool hidden) {
    if (col == -1) {
        for (int c = 1; c <= maxCols(); ++c)
            setColHidden(c, hidden);
        return;
    }
    if (col < 1 || col > maxCols())
        return;
    // The flag is kept with the column as well as in the view, so it moves with the column and
    // survives a reset.
    m_model->m_cols[size_t(col - 1)].hidden = hidden;
    setColumnHidden(col - 1, hidden);
}

bool Grid::colHidden(int col) const {
    return col >= 1 && col <= maxCols() && m_model->m_cols[size_t(col - 1)].hidden;
}

// While m_applying is set, onSectionResized leaves the stored width alone and colWidthChanged is
// not emitted. Otherwise 10.3 units, shown as 82 pixels, would be written back as 10.25.
void Grid::setColWidth(int col, double units) {
    if (col < 1 || col > maxCols())
        return;
    m_model->m_cols[size_t(col - 1)].width = units;
    m_applying = true;
    horizontalHeader()->resizeSection(col - 1, widthToPixels(units));
    m_applying = false;
}

// Takes the wider of the heading and the sample text, each measured in its own font with its own
// margins. For cells that is the focus margin plus 1 on both sides and 4 more pixels: a focus
// margin of 2 adds 2 * 3 + 4 = 10.
void Grid::fitColWidth(int col, const QString &typical) {
    if (col < 1 || col > maxCols())
        return;
    QStyle *st = style();
    const int cellMargin = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int headerMargin = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    const int px = qMax(horizontalHeader()->fontMetrics().horizontalAdvance(text(col, 0)) + headerMargin,
                        fontMetrics().horizontalAdvance(typical) + cellMargin);
    // Whole units, rounded up, so the text never loses a pixel to rounding.
    setColWidth(col, std::ceil(pixelsToWidth(px) * 8) / 8);
}

double Grid::colWidth(int col) const {
    return col >= 1 && col <= maxCols() ? m_model->m_cols[size_t(col - 1)].width : 0;
}

void Grid::setHeaderText(int col, const QString &text) {
    if (col < 1 || col > maxCols())
        return;
    auto &c = m_model->m_cols[size_t(col - 1)];
    c.header = text;
    // Marks even an empty heading as set, so the column shows no letters in its place.
    c.hasHeader = true;
    emit m_model->headerDataChanged(Qt::Horizontal, col - 1, col - 1);
}

// A negative column means all columns, and column 0 is refused. Check boxes and buttons are
// centred here, so a different alignment has to be set after the type.
void Grid::setCellType(int col, CellType type, const QString &caption) {
    const int c0 = col < 0 ? 1 : col, c1 = col < 0 ? maxCols() : col;
    if (c0 < 1 || c1 > maxCols())
        return;
    for (int c = c0; c <= c1; ++c) {
        auto &column = m_model->m_cols[size_t(c - 1)];
        column.type = type;
        column.caption = caption;
        if (type == CellType::CheckBox || type == CellType::Button)
            column.align = Qt::AlignCenter;
    }
    m_model->cellsChanged(col, -1);
}

// Items are added to those already there, so a second call extends the list. "A\tB" adds two
// items.
void Grid::addComboItems(int col, const QString &tabList) {
    const int c0 = col < 0 ? 1 : col, c1 = col < 0 ? maxCols() : col;
    if (c0 < 1 || c1 > maxCols() || tabList.isEmpty())
        return;
    for (int c = c0; c <= c1; ++c)
        m_model->m_cols[size_t(c - 1)].items << tabList.split(QLatin1Char('\t'));
}

QStringList Grid::comboItems(int col) const {
    return col >= 1 && col <= maxCols() ? m_model->m_cols[size_t(col - 1)].items : QStringList();
}

CellType Grid::cellType(int col) const {
    return col >= 1 && col <= maxCols() ? m_model->m_cols[size_t(col - 1)].type : CellType::Text;
}

void Grid::setColAlignment(int col, Qt::Alignment alignment) {
    const int c0 = col < 0 ? 1 : col, c1 = col < 0 ? maxCols() : col;
    if (c0 < 1 || c1 > maxCols())
        return;
    for (int c = c0; c <= c1; ++c)
        m_model->m_cols[size_t(c - 1)].align = alignment;
    m_model->cellsChanged(col, -1);
}

Qt::Alignment Grid::colAlignment(int col) const {
    return col >= 1 && col <= maxCols() ? m_model->m_cols[size_t(col - 1)].align : Qt::Alignment();
}

void Grid::setColMerge(int col, Merge mode) {
    const int c0 = col < 0 ? 1 : col, c1 = col < 0 ? maxCols() : col;
    if (c0 < 1 || c1 > maxCols())
        return;
    for (int c = c0; c <= c1; ++c)
        m_model->m_cols[size_t(c - 1)].merge = mode;
    // A new mode changes no text and so raises no signal; the cached starts have to be cleared by
    // hand before the repaint.
    m_model->textsChanged();
    viewport()->update();
}

Merge Grid::colMerge(int col) const {
    return col >= 1 && col <= maxCols() ? m_model->m_cols[size_t(col - 1)].merge : Merge::None;
}

// Cells outside the sheet and columns without merging form a span of their own single row.
Grid::RowSpan Grid::mergedRows(int col, int row) const {
    const RowSpan single{row, row};
    if (col < 1 || col > maxCols() || row < 1 || row > maxRows())
        return single;
    if (colMerge(col) == Merge::None)
        return single;
    const std::vector<int> &starts = m_model->mergeStarts(col);
    // Finds the first start beyond the row; the entry before it begins the span. With starts {1,
    // 4, 6} and 8 rows, row 5 gives 4 to 5 and row 7 gives 6 to 8. Stepping back is valid because
    // the list begins with 1.
    auto it = std::upper_bound(starts.begin(), starts.end(), row);
    return {*(it - 1), it == starts.end() ? maxRows() : *it - 1};
}

// The view paints its single cells first, and the merged ones then cover them, so the order
// matters.
void Grid::paintEvent(QPaintEvent *e) {
    QTableView::paintEvent(e);
    if (maxRows() == 0)
        return;
    const int top = rowAt(0);
    if (top < 0)
        return;
    int bottom = rowAt(viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the bottom of the viewport; the last row is then the
    // limit.
    if (bottom < 0)
        bottom = maxRows() - 1;
    for (int c = 1; c <= maxCols(); ++c)
        if (colMerge(c) != Merge::None && !isColumnHidden(c - 1))
            paintMerged(c, top + 1, bottom + 1);
}

// Paints each merged cell of the visible rows over its single cells: one
// cell with the first row's text and colours, no lines inside.
void Grid::paintMerged(int col, int fromRow, int toRow) {
    QPainter p(viewport());
    // Leaves the grid line at the right and bottom edges uncovered.
    const int line = showGrid() ? 1 : 0;
    const int x = columnViewportPosition(col - 1);
    const int width = columnWidth(col - 1) - line;
    for (int r = fromRow; r <= toRow;) {
        // The span may begin above the first visible row. It is still painted from its true first
        // row, so its text keeps its place while scrolling. Going on at the row after the span
        // paints each merged cell once.
        const RowSpan span = mergedRows(col, r);
        r = span.last + 1;
        if (span.last == span.first)
            continue;
        const int y0 = rowViewportPosition(span.first - 1);
        // Taking the last row's position and height allows for rows of unequal height. Three 20
        // pixel rows starting at 20 give y0 = 20 and y1 = 80, so the rectangle is 59 pixels high
        // with grid lines on.
        const int y1 = rowViewportPosition(span.last - 1) + verticalHeader()->sectionSize(span.last - 1);
        const QRect rect(x, y0, width, y1 - y0 - line);
        const QModelIndex index = m_model->index(span.first - 1, col - 1);
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = rect;
        if (selectionModel() && selectionModel()->isSelected(index))
            opt.state |= QStyle::State_Selected;
        // Wipes out the single cells' texts and lines before the delegate paints the first row's
        // cell over the whole span.
        p.fillRect(rect, palette().base());
        itemDelegateForIndex(index)->paint(&p, opt, index);
    }
}

// Row -1 sets the default height, row 0 the height of the header, and any other the height of that
// one row.
void Grid::setRowHeight(int row, double units) {
    const int px = heightToPixels(units);
    if (row == -1) {
        m_rowHeight = units;
        verticalHeader()->setDefaultSectionSize(px);
    } else if (row == 0) {
        horizontalHeader()->setFixedHeight(px);
    } else if (row <= maxRows()) {
        verticalHeader()->resizeSection(row - 1, px);
    }
}

namespace {

// Moves the entries of rows at or after `from` by `by` rows; entries moved
// to a row below 1 or landing on a deleted row are dropped.
template <typename T> void shiftRows(QHash<int, T> &cells, int from, int by, int deletedTo) {
    // Builds a new table, since moving keys in place could overwrite entries not yet handled.
    // Deleting rows 3 to 4 means from 3, by -2 and deletedTo 4: row 2 stays, rows 3 and 4 vanish,
    // and row 5 becomes row 3.
    QHash<int, T> out;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int r = it.key();
        if (r < from)
            out.insert(r, it.value());
        else if (by > 0 || r > deletedTo)
            out.insert(r + by, it.value());
    }
    cells.swap(out);
}

} // namespace

// The new rows take the place of the given row, and one past the last row appends. Inserting 2
// rows at row 3 announces model rows 2 to 3.
void Grid::insertRows(int row, int count) {
    if (count < 1 || row < 1 || row > maxRows() + 1)
        return;
    m_model->beginInsertRows({}, row - 1, row + count - 2);
    for (auto &c : m_model->m_cols) {
        shiftRows(c.text, row, count, 0);
        shiftRows(c.colors, row, count, 0);
    }
    shiftRows(m_model->m_rowColors, row, count, 0);
    m_model->m_rows += count;
    m_model->endInsertRows();
}

void Grid::deleteRows(int row, int count) {
    if (row < 1 || row > maxRows())
        return;
    // Cuts the count to what is left: deleting 5 rows from row 9 of 10 removes 2.
    count = qMin(count, maxRows() - row + 1);
    if (count < 1)
        return;
    m_model->beginRemoveRows({}, row - 1, row + count - 2);
    const int last = row + count - 1;
    for (auto &c : m_model->m_cols) {
        shiftRows(c.text, row, -count, last);
        shiftRows(c.colors, row, -count, last);
    }
    shiftRows(m_model->m_rowColors, row, -count, last);
    m_model->m_rows -= count;
    m_model->endRemoveRows();
}

// Reverses heightToPixels, so 20 pixels give 15 units. Apart from the default height, which is
// stored in units, the answer comes from whole pixels and may differ a little from what was set.
double Grid::rowHeight(int row) const {
    if (row == -1)
        return m_rowHeight;
    if (row == 0)
        return horizontalHeader()->height() * 3.0 / 4.0;
    if (row >= 1 && row <= maxRows())
        return verticalHeader()->sectionSize(row - 1) * 3.0 / 4.0;
    return 0;
}

// Since cellColors prefers narrower settings, a wider one first removes the cell colours it
// covers, or it would not show there. Colouring the whole sheet also clears the row and column
// colours. Colouring a column leaves row colours in place, and these still win over it.
void Grid::setColor(int col, int row, const QColor &back, const QColor &fore) {
    GridModel::Colors colors{back, fore};
    auto &cols = m_model->m_cols;
    if (col == -1 && row == -1) {
        for (auto &c : cols) {
            c.colors.clear();
            c.colColors = {};
        }
        m_model->m_rowColors.clear();
        m_model->m_sheet = colors;
    } else if (col == -1) {
        for (auto &c : cols)
            c.colors.remove(row);
        m_model->m_rowColors.insert(row, colors);
    } else if (col >= 1 && col <= maxCols()) {
        auto &c = cols[size_t(col - 1)];
        if (row == -1) {
            c.colors.clear();
            c.colColors = colors;
        } else {
            c.colors.insert(row, colors);
        }
    }
    m_model->cellsChanged(col, row);
    viewport()->update();
}

void Grid::setOddEvenColors(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                            const QColor &evenFore) {
    m_model->m_odd = {oddBack, oddFore};
    m_model->m_even = {evenBack, evenFore};
    viewport()->update();
}

// An empty function removes the rule. The rule runs each time a text colour is looked up and no
// cell or row colour decides it, so its cost adds to that of painting.
void Grid::setRowForeRule(std::function<QColor(int row)> rule) {
    m_model->m_rowFore = std::move(rule);
    m_model->cellsChanged(-1, -1);
    viewport()->update();
}

QColor Grid::backColor(int col, int row) const { return m_model->cellColors(col, row).back; }
QColor Grid::foreColor(int col, int row) const { return m_model->cellColors(col, row).fore; }

// The sheet grows to hold the cell, and this must come first because the formula is stored in its
// column. No result is kept: cellText works it out on each read. An empty formatter gives the
// plain number.
void Grid::setFormula(int col, int row, const QString &formula, NumberText show) {
    if (col < 1 || row < 1)
        return;
    if (col > maxCols())
        setMaxCols(col);
    if (row > maxRows())
        setMaxRows(row);
    m_model->m_cols[size_t(col - 1)].formulas.insert(row, {formula, std::move(show)});
    m_model->cellsChanged(col, row);
}

QString Grid::formula(int col, int row) const {
    if (col < 1 || col > maxCols())
        return QString();
    return m_model->m_cols[size_t(col - 1)].formulas.value(row).first;
}

// An invalid colour takes the border away, and bottomBorder returns an invalid colour where there
// is none.
void Grid::setBottomBorder(int col, int row, const QColor &color) {
    if (col < 1 || col > maxCols() || row < 1)
        return;
    auto &borders = m_model->m_cols[size_t(col - 1)].bottomBorders;
    if (color.isValid())
        borders.insert(row, color);
    else
        borders.remove(row);
    m_model->cellsChanged(col, row);
}

QColor Grid::bottomBorder(int col, int row) const {
    if (col < 1 || col > maxCols())
        return QColor();
    return m_model->m_cols[size_t(col - 1)].bottomBorders.value(row);
}

// Replaces the widget's whole style sheet. color.name() leaves out the alpha value, so the line
// colour is opaque.
void Grid::setGridLineColor(const QColor &color) {
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(color.name()));
}

// Switching row selection on also ends editing; switching it off does not bring editing back.
void Grid::setRowSelectMode(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    if (on)
        setEditable(false);
}

void Grid::setSelectionFrame(bool on) {
    m_selectionFrame = on;
    viewport()->update();
}

// Both halves are needed: the model's flag makes cells editable at all, and the triggers decide
// which user actions open the editor.
void Grid::setEditable(bool on) {
    m_editable = on;
    m_model->m_editable = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

bool Grid::editable() const { return m_editable; }

// A dragged column ends up in onSectionMoved, which turns the drag into a call of moveColumn.
void Grid::setUserColMove(bool on) { horizontalHeader()->setSectionsMovable(on); }

// Calls are not counted, so a single call with true turns painting back on however many calls with
// false came before it.
void Grid::setRedraw(bool on) {
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

void Grid::clearSheet() {
    m_model->resetAll();
    applyColumnGeometry();
}

bool Grid::moveColumn(int from, int to) {
    if (from < 1 || from > maxCols() || to < 1 || to > maxCols() || from == to)
        return false;
    bool cancel = false;
    // The slot answers through a pointer to a local variable that is read on the next line, so it
    // must be connected directly; a queued slot would answer too late.
    emit beforeColMove(from, to, &cancel);
    if (cancel)
        return false;
    // Remembered now because the reset clears the current cell. Afterwards the same row is made
    // current in the moved column.
    const int current = activeRow();
    // A reset rebuilds the header from the columns, so positions, widths and
    // hidden flags stay attached to the columns that moved.
    m_model->beginResetModel();
    auto &cols = m_model->m_cols;
    // Rotating shifts the columns between the two places by one and keeps their order. For A B C
    // D, moving 1 to 3 gives B C A D, and moving 3 to 1 gives C A B D.
    auto f = cols.begin() + (from - 1), t = cols.begin() + (to - 1);
    if (from < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
    m_model->endResetModel();
    applyColumnGeometry();
    if (current > 0)
        setActiveCell(to, current);
    return true;
}

void Grid::onSectionMoved(int logical, int oldVisual, int newVisual) {
    // Moving the section back below emits sectionMoved again, and this check ends that second
    // call.
    if (m_applying)
        return;
    // Undo the header's own move: column numbers stay positions, and the
    // columns themselves move only when the move is allowed.
    m_applying = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    m_applying = false;
    Q_UNUSED(logical);
    // Visual positions serve as column numbers because the header's order is restored after each
    // drag.
    const int from = oldVisual + 1, to = newVisual + 1;
    // The reset in moveColumn rebuilds the header, which is still in the middle of its own signal
    // here, so the move waits for the event loop. With the grid as context, the call is dropped if
    // the grid is destroyed first.
    QMetaObject::invokeMethod(this, [this, from, to] { moveColumn(from, to); }, Qt::QueuedConnection);
}

// Stores a width the user has dragged, 84 pixels as 10.5 units, and reports it. Resizes made by
// the grid itself are left out through m_applying.
void Grid::onSectionResized(int logical, int, int newSize) {
    if (m_applying || logical < 0 || logical >= maxCols())
        return;
    m_model->m_cols[size_t(logical)].width = pixelsToWidth(newSize);
    emit colWidthChanged(logical + 1);
}

// Carries widths and hidden flags from the columns to the header, which is needed whenever its
// sections were rebuilt. m_applying keeps the rounded pixel widths from coming back through
// onSectionResized.
void Grid::applyColumnGeometry() {
    m_applying = true;
    auto *h = horizontalHeader();
    for (int i = 0; i < maxCols(); ++i) {
        const auto &c = m_model->m_cols[size_t(i)];
        h->resizeSection(i, widthToPixels(c.width));
        setColumnHidden(i, c.hidden);
    }
    m_applying = false;
}

// Gives -1 for both numbers when the point is on no cell.
void Grid::cellAt(const QPoint &pos, int &col, int &row) const {
    QModelIndex i = indexAt(pos);
    col = i.isValid() ? i.column() + 1 : -1;
    row = i.isValid() ? i.row() + 1 : -1;
}

void Grid::userClick(int col, int row) {
    emit cellClicked(col, row);
    // Checked after the signal, because a slot may have removed rows or columns in the meantime.
    if (row < 1 || row > maxRows() || col < 1 || col > maxCols())
        return;
    switch (cellType(col)) {
    case CellType::CheckBox: {
        // Any text other than "1" counts as unticked, so a click on an empty cell ticks it. The
        // new text is stored before buttonClicked is emitted, so a slot reading the cell sees the
        // new state.
        const bool ticked = text(col, row) != QLatin1String("1");
        setText(col, row, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        emit buttonClicked(col, row, ticked ? 1 : 0);
        break;
    }
    case CellType::Button:
        emit buttonClicked(col, row, 0);
        break;
    default:
        break;
    }
}

void Grid::userDoubleClick(int col, int row) { emit cellDoubleClicked(col, row); }

void Grid::mousePressEvent(QMouseEvent *e) {
    // The base class goes first, so the current cell and the selection are already updated when
    // slots hear of the press.
    QTableView::mousePressEvent(e);
    int col, row;
    cellAt(e->position().toPoint(), col, row);
    emit cellMousePressed(int(e->button()), col, row);
}

void Grid::mouseReleaseEvent(QMouseEvent *e) {
    int col, row;
    // The cell is found before the base class runs, since slots it triggers may change or scroll
    // the grid. The place of the release decides which cell was clicked. cellMouseReleased comes
    // last and is emitted for every button, even off the cells.
    cellAt(e->position().toPoint(), col, row);
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && row >= 1)
        userClick(col, row);
    emit cellMouseReleased(int(e->button()), col, row);
}

// Qt sends a release after the double click as well, so userClick also runs for the second click.
void Grid::mouseDoubleClickEvent(QMouseEvent *e) {
    int col, row;
    cellAt(e->position().toPoint(), col, row);
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && row >= 1)
        userDoubleClick(col, row);
}

// Table row r, counted from 0, goes to grid row r + 1, so a table placed in portions ends up where
// a single call would put it. A negative count means all rows from first on. The sheet grows where
// needed but does not shrink, and empty table cells leave the grid's text as it is.
void Grid::placeCells(const sheet::Table &table, int first, int count) {
    const int total = int(table.rows.size());
    // Both ends are held within the table: of 100 rows, first 90 with count 20 places rows 90 to
    // 99.
    first = qBound(0, first, total);
    const int end = count < 0 ? total : qMin(total, first + count);
    if (end > maxRows())
        setMaxRows(end);
    if (table.columns > maxCols())
        setMaxCols(table.columns);
    for (int r = first; r < end; ++r) {
        const QStringList &cells = table.rows[size_t(r)];
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                m_model->m_cols[size_t(c)].text.insert(r + 1, cells[c]);
    }
    if (end > first)
        m_model->cellsChanged(-1, -1);
}

// The file is read completely before the grid is touched, so a failed read leaves the sheet as it
// was. The log is written for success and failure alike and replaces the earlier one. An empty log
// name writes none, and a log that cannot be opened does not change the result.
bool Grid::importExcel2003(const QString &file, const QString &logFile) {
    const sheet::Result read = sheet::readXls(file, sheet::Layout::FirstSheet);
    QFile f(logFile);
    if (!logFile.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&f);
        out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << ' ' << file << '\n';
        if (read.ok)
            out << read.table.rows.size() << " rows, " << read.table.columns << " columns\nOK\n";
        else
            out << read.error << "\nFAILED\n";
    }
    if (!read.ok)
        return false;
    setRedraw(false);
    placeCells(read.table);
    setRedraw(true);
    return true;
}

// The corner button of the view paints a bare header section; it shows the
// corner cell's text here.
bool Grid::eventFilter(QObject *watched, QEvent *event) {
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    // Without a corner text the button paints itself as usual, and events other than painting pass
    // through.
    if (!corner || event->type() != QEvent::Paint || m_model->m_corner.isEmpty())
        return QTableView::eventFilter(watched, event);
    QStyleOptionHeader opt;
    opt.initFrom(corner);
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.text = m_model->m_corner;
    opt.textAlignment = Qt::AlignCenter;
    QPainter p(corner);
    corner->style()->drawControl(QStyle::CE_Header, &opt, &p, corner);
    // Reports the event as handled, or the button would paint its bare section over the text.
    return true;
}

} // namespace platform
