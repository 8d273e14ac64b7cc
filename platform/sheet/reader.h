#pragma once
// Reading spreadsheet and CSV files as tables of texts, for the import
// windows. Every value arrives as the text a spreadsheet program shows as its
// value: numbers as plain digits (at most 15 significant digits, no exponent,
// no grouping: "13812345678", "12.5"), date-formatted numbers as "yyyy-mm-dd"
// ("yyyy-mm-dd hh:mm:ss" with a time part, "hh:mm:ss" for a time of day),
// formula cells by their last calculated value, a merged range's text in its
// first cell only.
//
// The readers only read: they keep no state and never touch the database.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform::sheet {

// A read table. rows[r][c], both from 0; a row may be shorter than `columns`
// (the missing cells are empty).
struct Table {
    QStringList header;            // Layout::Sheet1WithHeader: the names row
    std::vector<QStringList> rows; // the data rows, top to bottom
    int columns = 0;               // cells in the widest row (header included)

    QString cell(int row, int col) const;
    void addRow(QStringList cells); // appends a row and widens `columns`
};

struct Result {
    bool ok = false;
    QString error; // why the file could not be read (Chinese, for the user or a log)
    Table table;
    qint64 work = 0; // the work units the reading was charged (read or refused)
};

// Which sheet of a workbook, and whether its first row is data.
enum class Layout {
    // The workbook's first sheet, every row data, cells at their places from A1
    // (an empty first row or column stays in the table).
    FirstSheet,
    // The sheet named "Sheet1" (letter case ignored): its used range, whose
    // first row names the columns (Table::header) and the rest is data. A
    // workbook without such a sheet fails; a sheet holding only its names row
    // reads fine with no rows.
    Sheet1WithHeader,
};

// A workbook sheet whose used rectangle exceeds this many cells is refused,
// and so is a CSV file of more cells: a full sheet's height in one column.
// What a file costs is bounded apart from this, by the work and memory its
// bytes cause (CellGrid's budget): a sheet this large reads in well under a
// second.
inline constexpr qint64 kMaxCells = 1048576;

// CSV as spreadsheet programs write it. A file that starts with the UTF-8
// mark, or is valid UTF-8 holding a character beyond ASCII, reads as UTF-8;
// any other in the system code page (GBK, GB18030's four-byte characters
// included). A line ends at CR or CR LF (a lone LF does not end one).
// Leading empty lines are dropped; the other lines are joined behind
// `marker` and the text split at `marker` again, so a marker inside a line
// also ends a row there; when that gives one entry, the entry is split at LF
// instead. A field that starts with '"' (or with "=" and '"', the form of a
// number kept as text) is quoted: up to its closing quote it keeps every
// character, commas, line breaks and markers included, and '""' is one
// quote; after the closing quote the field goes on unquoted. Unquoted,
// every "," separates and every "=" and '"' is removed. Pieces are not
// trimmed, and cut at 32,767 characters as a sheet's cells are. Empty lines
// inside and at the end stay as empty rows.
//
// A file larger than kMaxCsvBytes, holding more rows or columns than a sheet
// or more than kMaxCells cells, or costing more than the workbook budget
// (CellGrid) allows, is refused.
inline constexpr qint64 kMaxCsvBytes = qint64(64) * 1024 * 1024;
Result parseCsv(const QByteArray &bytes, const QString &marker);
Result readCsv(const QString &path, const QString &marker);

// An Excel 97-2003 workbook (BIFF8 in a compound file). Anything else —
// CSV, HTML or xlsx content, an older BIFF, a truncated file, a sector chain
// that leaves the file or loops — is refused with a reason.
Result readXls(const QString &path, Layout layout);
Result readXlsBytes(const QByteArray &bytes, Layout layout);
// An Excel 2007 workbook (xlsx). `progress`, when given, is called now and
// then while the sheet is read with the thousandths of it read so far, so an
// import window can move its bar: a large sheet takes a second or so.
using Progress = std::function<void(int permille)>;
Result readXlsx(const QString &path, Layout layout, const Progress &progress = {});

} // namespace platform::sheet
