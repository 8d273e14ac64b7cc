#pragma once
// Spreadsheet files written for the user: xlsx workbooks through
// libxlsxwriter. Every cell is written as text, so postcodes, telephone and
// tracking numbers keep their leading zeros and all their digits.
#include <QString>
#include <functional>

namespace platform::xlsx {

// The text of cell (row, col), both from 0; asked row by row, left to right.
using CellText = std::function<QString(int row, int col)>;

// Writes a workbook of one sheet with rows × cols cells, each a text cell
// formatted as text ("@") so that editing it in a spreadsheet keeps it text;
// empty texts leave the cell empty. The file at path is replaced only once
// the whole workbook has been written; on failure it is left as it was and
// the reason is put into *error.
bool writeTextSheet(const QString &path, const QString &sheetName, int rows, int cols, const CellText &text,
                    QString *error = nullptr);

// The same with some cells as numbers: where `isNumber` says so and the text
// reads as a number (thousands separators "," left out), the cell holds that
// number; every other cell is text.
using CellIsNumber = std::function<bool(int row, int col)>;
bool writeSheet(const QString &path, const QString &sheetName, int rows, int cols, const CellText &text,
                const CellIsNumber &isNumber, QString *error = nullptr);

} // namespace platform::xlsx
