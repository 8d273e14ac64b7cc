#pragma once
// How the workbook readers turn stored values into the texts the user sees:
// shared by the xls and the xlsx reader.
#include "platform/sheet/reader.h"

#include <QHash>
#include <QString>
#include <vector>

namespace platform::sheet {

// Plain decimal, at most 15 significant digits, no exponent, no grouping, no
// trailing zeros.
QString numberText(double v);

enum class DateKind { None, Date, Time, DateTime };

// What a number format shows of a number: a date, a time of day, both, or
// neither. Built-in formats are known by their id unless the workbook gives
// its own code for that id.
DateKind dateKindOfCode(const QString &code);
DateKind dateKindOfBuiltin(int id);

// A number shown through the format of kind `kind`; the plain number when the
// serial is no day a spreadsheet can show.
QString serialText(double serial, DateKind kind, bool date1904);

// The number formats of a workbook: codes by id, and the format id of each
// cell format (XF) index.
struct NumberFormats {
    QHash<int, QString> codes;
    std::vector<int> xfFormat;
    bool date1904 = false;

    DateKind kindOfXf(int xf) const;
    QString numberText(double v, int xf) const;
};

// The non-empty cells of one sheet as a reader finds them (row and column
// from 0), turned into a Table at the end.
class CellGrid {
public:
    // False once more than kMaxCells cells are held: the reader gives up.
    bool put(int row, int col, const QString &text);
    // A merged range shows its first cell's text only.
    void merge(int firstRow, int lastRow, int firstCol, int lastCol);
    // The steps that merge takes (a reader bounds the sum).
    qint64 mergeCost(int firstRow, int lastRow, int firstCol, int lastCol) const;
    // Fails when the table's rectangle exceeds kMaxCells cells.
    Result toTable(Layout layout) const;

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    QHash<quint64, QString> m_cells;
};

QString tooLargeText();

} // namespace platform::sheet
