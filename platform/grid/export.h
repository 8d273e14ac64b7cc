#pragma once
// A list grid saved as a spreadsheet: the one export every list window uses.
#include <QString>

namespace platform {

class Grid;

// Writes an xlsx workbook with one sheet: the header captions of every
// column (hidden columns too) in the first row, then every grid row, each
// cell as the text the grid shows. False with the reason in *error when the
// file could not be written; an existing file is then left as it was.
bool exportGridXlsx(const Grid &grid, const QString &path, const QString &sheetName = QStringLiteral("sheet1"),
                    QString *error = nullptr);

} // namespace platform
