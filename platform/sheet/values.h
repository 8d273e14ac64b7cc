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

// Excel's own limits: longer texts and format codes are cut to these.
inline constexpr int kMaxCellText = 32767;
inline constexpr int kMaxFormatCode = 255;

// A text cut to kMaxCellText characters (a surrogate pair is not split).
QString cellText(QString text);

// The number formats of a workbook: what each format id shows, and the
// format id of each cell format (XF) index.
class NumberFormats {
public:
    bool date1904 = false;

    // The workbook's own code for a format id. Its kind is worked out here,
    // once, from its first kMaxFormatCode characters: cells only look it up.
    void setCode(int id, const QString &code);
    // The next cell format (XF) shows format `formatId`.
    void addXf(int formatId) { m_xfFormat.push_back(formatId); }

    DateKind kindOfXf(int xf) const;
    QString numberText(double v, int xf) const;

private:
    QHash<int, DateKind> m_codeKinds;
    std::vector<int> m_xfFormat;
};

// The non-empty cells of one sheet as a reader finds them (row and column
// from 0), turned into a Table at the end.
class CellGrid {
public:
    // False once more than kMaxCells cells are held: the reader gives up.
    // A text longer than kMaxCellText is cut.
    bool put(int row, int col, const QString &text);
    // A merged range shows its first cell's text only. False, merging
    // nothing, once the merges of the sheet would take more than
    // kMaxMergeWork steps: many huge ranges over many cells would take hours,
    // so the reader gives up.
    bool merge(int firstRow, int lastRow, int firstCol, int lastCol);
    // Fails when the table's rectangle exceeds kMaxCells cells.
    Result toTable(Layout layout) const;

    static constexpr qint64 kMaxMergeWork = 50'000'000;

private:
    qint64 mergeCost(int firstRow, int lastRow, int firstCol, int lastCol) const;
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    QHash<quint64, QString> m_cells;
    qint64 m_mergeWork = 0;
};

QString tooLargeText();
QString tooManyMergesText();

} // namespace platform::sheet
