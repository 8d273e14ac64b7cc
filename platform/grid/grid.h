#pragma once
// The list grid of the windows: a table view over query rows (RecordSet),
// addressed the way the windows think of it — column first, row second, data
// cells from (1, 1), row 0 the header row and column 0 the row-number column.
//
// Bound cells are read from the record set only when the view paints them;
// what a window writes into a cell (ticks, texts) is kept apart per cell, so a
// list of 100,000 rows binds without creating a cell object for each value.
//
// Units: a column width unit is 120 twips (8 pixels), a row height unit is
// 20 twips (one point).
#include "platform/db.h"
#include "platform/sheet/reader.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// ComboBox: an editable text cell whose editor offers the column's items.
enum class CellType { Text, StaticText, CheckBox, Button, ComboBox };

// Vertical merging of a column: neighbouring rows of equal text show as one
// cell. Always merges any run of equal texts; Restricted merges only within
// the rows over which the column to its left is merged (column 1 has nothing
// to its left and merges as Always).
enum class Merge { None, Always, Restricted };

class GridModel;

class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // --- Binding -----------------------------------------------------------
    // Shows the record set's rows and columns, field names as headers. Column
    // settings, cell texts and cell colours of an earlier binding are dropped;
    // sheet settings (row heights, alternating colours, behaviour) stay.
    void setDataSource(std::shared_ptr<const RecordSet> rs);
    void setDataSource(RecordSet rs);
    // Shows only the records listed in `records` (indexes into rs, in the
    // order given): a filtered list over one shared record set, so a filter
    // never copies rows. Row r then shows record (*records)[r - 1].
    void setDataSource(std::shared_ptr<const RecordSet> rs, std::shared_ptr<const std::vector<int>> records);
    std::shared_ptr<const RecordSet> dataSource() const;
    // The last row and the last column holding data: bound rows and columns,
    // and written cells whose text is not empty.
    int dataRowCnt() const;
    int dataColCnt() const;
    int maxRows() const;
    void setMaxRows(int rows);
    int maxCols() const;
    void setMaxCols(int cols);
    // The record a grid row shows (row - 1, or the listed record), -1 beyond
    // the bound rows.
    int recordOfRow(int row) const;
    // A field of the record behind a grid row, NULL as "" (the record set's
    // current record following the row).
    QString fieldText(int row, const QString &field) const;

    // --- Cells ---------------------------------------------------------------
    // (0, 0) is the corner cell above the row numbers.
    QString text(int col, int row) const;
    // col or row -1 writes every column or every row.
    void setText(int col, int row, const QString &text);
    // Writes `count` rows of a read table (all from `first` when -1), row i of
    // the table into grid row i + 1 from column 1, growing the sheet to hold
    // them; empty texts leave their cells as they were.
    void placeCells(const sheet::Table &table, int first = 0, int count = -1);
    int activeRow() const;
    int activeCol() const;
    void setActiveCell(int col, int row);

    // --- Columns -------------------------------------------------------------
    void setColHidden(int col, bool hidden);
    bool colHidden(int col) const;
    void setColWidth(int col, double units);
    double colWidth(int col) const;
    // Makes column col as wide as its caption or `typical`, the wider, in the
    // grid's fonts, with the cells' and header's own margins.
    void fitColWidth(int col, const QString &typical);
    void setHeaderText(int col, const QString &text);
    // col -1: every column. The caption is for button cells.
    void setCellType(int col, CellType type, const QString &caption = {});
    CellType cellType(int col) const;
    // Appends tab-separated items to the drop-down list of a column (col -1:
    // every column); the list is offered by its ComboBox cells.
    void addComboItems(int col, const QString &tabList);
    QStringList comboItems(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment colAlignment(int col) const;
    // col -1: every column. A column keeps its mode when it moves; a new
    // binding drops it, like the other column settings.
    void setColMerge(int col, Merge mode);
    Merge colMerge(int col) const;
    // The first and last row of the merged cell that shows (col, row);
    // {row, row} for a cell that is not merged.
    struct RowSpan {
        int first, last;
        bool operator==(const RowSpan &) const = default;
    };
    RowSpan mergedRows(int col, int row) const;

    // A formula cell "SUM(H1:H2)" (column letters, rows from 1) shows the sum
    // of the numbers the range shows (thousands separators read as nothing),
    // written by `show`; texts that are no number count as nothing. It follows
    // the range as it changes.
    using NumberText = std::function<QString(double)>;
    void setFormula(int col, int row, const QString &formula, NumberText show);
    QString formula(int col, int row) const;
    // A solid line under the cell (an invalid colour takes it away).
    void setBottomBorder(int col, int row, const QColor &color);
    QColor bottomBorder(int col, int row) const;

    // --- Rows ----------------------------------------------------------------
    // row -1 every data row, 0 the header row.
    void setRowHeight(int row, double units);
    double rowHeight(int row) const;
    // Inserts count empty rows before row (maxRows() + 1 appends); deletes
    // count rows from row on. Cells, colours and texts below move with their rows.
    void insertRows(int row, int count = 1);
    void deleteRows(int row, int count = 1);

    // --- Colours ------------------------------------------------------------
    // col/row -1 stand for all columns/rows; (-1, -1) is the whole sheet and
    // replaces every earlier cell, row and column colour.
    void setColor(int col, int row, const QColor &back, const QColor &fore);
    void setOddEvenColors(const QColor &oddBack, const QColor &oddFore, const QColor &evenBack,
                          const QColor &evenFore);
    // A text colour worked out for a row when it is painted or asked for
    // (invalid: none), so a long list needs no pass over all its rows. Cell
    // and row colours set above win over it; it wins over column and sheet
    // colours. It stays through new bindings; an empty function removes it.
    void setRowForeRule(std::function<QColor(int row)> rule);
    // The colours a cell is painted with (invalid when the view's default).
    QColor backColor(int col, int row) const;
    QColor foreColor(int col, int row) const;
    void setGridLineColor(const QColor &color);

    // --- Behaviour -----------------------------------------------------------
    // Single selection of whole rows, cells not editable.
    void setRowSelectMode(bool on);
    // The selected row gets a frame instead of the selection fill, so the
    // rows' own colours stay readable.
    void setSelectionFrame(bool on);
    bool selectionFrame() const { return m_selectionFrame; }
    void setEditable(bool on);
    bool editable() const;
    // Whether the user may drag columns to a new position; every move asks
    // beforeColMove first and a cancelled move leaves the columns as they were.
    void setUserColMove(bool on);
    void setRedraw(bool on);
    // Back to the empty default state: no rows, no columns, no data source.
    void clearSheet();
    // Places the cells of the first sheet of an Excel 97-2003 workbook from
    // (1, 1) (platform/sheet/reader.h); what happened is written to logFile.
    // False, leaving the grid as it was, when the workbook cannot be read.
    bool importExcel2003(const QString &file, const QString &logFile);
    // Moves a column as a user drag does (beforeColMove included).
    bool moveColumn(int from, int to);

    // What a mouse click or double click on a cell does, for callers that act
    // for the user (and the mouse handlers themselves).
    void userClick(int col, int row);
    void userDoubleClick(int col, int row);

    GridModel *gridModel() const { return m_model; }
    // Pixel sizes of the units.
    static int widthToPixels(double units);
    static double pixelsToWidth(int pixels);
    static int heightToPixels(double units);

signals:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    // A button cell pressed or a check-box cell toggled (state: 1 ticked,
    // 0 unticked, 0 for buttons).
    void buttonClicked(int col, int row, int state);
    void cellMousePressed(int button, int col, int row);
    void cellMouseReleased(int button, int col, int row);
    // Asked before a column moves; set *cancel to refuse.
    void beforeColMove(int col, int toCol, bool *cancel);
    void colWidthChanged(int col);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void paintMerged(int col, int fromRow, int toRow);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void applyColumnGeometry();
    void cellAt(const QPoint &pos, int &col, int &row) const;

    GridModel *m_model;
    bool m_editable = false;
    bool m_applying = false;
    bool m_selectionFrame = false;
    double m_rowHeight = 15;
};

// The model behind a Grid. Column c of the grid is m_cols[c-1]; a column keeps
// its settings and written cells when it moves.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Colors {
        QColor back, fore;
    };
    struct Column {
        int source = -1; // column of the record set, -1 for an added column
        QString header;
        bool hasHeader = false;
        bool hidden = false;
        double width = 9;
        CellType type = CellType::Text;
        QString caption;
        QStringList items; // drop-down items of ComboBox cells
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        QHash<int, QString> text;    // written cells by row
        QHash<int, Colors> colors;   // cell colours by row
        QHash<int, std::pair<QString, Grid::NumberText>> formulas; // formula cells by row, with their writers
        QHash<int, QColor> bottomBorders;             // cell bottom borders by row
        Colors colColors;
        Merge merge = Merge::None;
        // First rows of the merged cells, worked out when first asked for
        // after a change of texts (empty: not worked out).
        mutable std::vector<int> mergeStarts;
    };

    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Display reads of cell texts since the last binding: the view asks only
    // for what it paints.
    qint64 displayReads() const { return m_displayReads; }

private:
    friend class Grid;
    QString cellText(int col, int row) const; // 1-based
    QString formulaValue(const QString &formula, const Grid::NumberText &show) const;
    Colors cellColors(int col, int row) const;
    void bind(std::shared_ptr<const RecordSet> rs, std::shared_ptr<const std::vector<int>> records = {});
    int dataRows() const;
    int recordAt(int index) const; // record of data row index (0-based), -1 when none
    void resetAll();
    void cellsChanged(int col, int row);
    // Texts changed: merged cells are worked out again when next asked for.
    void textsChanged();
    const std::vector<int> &mergeStarts(int col) const; // 1-based column

    std::shared_ptr<const RecordSet> m_rs;
    std::shared_ptr<const std::vector<int>> m_records; // listed records, or all of m_rs
    std::vector<Column> m_cols;
    int m_rows = 0;
    QString m_corner;
    QHash<int, Colors> m_rowColors;
    std::function<QColor(int row)> m_rowFore;
    Colors m_sheet;
    Colors m_odd, m_even;
    bool m_editable = false;
    mutable qint64 m_displayReads = 0;
};

} // namespace platform
