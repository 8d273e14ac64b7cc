#pragma once
// A list grid saved as a spreadsheet: the one export every list window uses.
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace platform {

class Grid;

// Writes an xlsx workbook with one sheet: the header captions of every
// column (hidden columns too) in the first row, then every grid row, each
// cell as the text the grid shows. False with the reason in *error when the
// file could not be written; an existing file is then left as it was.
bool exportGridXlsx(const Grid &grid, const QString &path, const QString &sheetName = QStringLiteral("sheet1"),
                    QString *error = nullptr);

// What a statement adds to the export: the columns headed exactly by one of
// numberHeadings hold numbers under their text heading (a format's thousands
// separators read as nothing), and, when there is a caption or a total, one
// more row under the last holds totalsCaption in the first column and, under
// each column headed by a key of totals, that total.
struct ExportTotals {
    QStringList numberHeadings;
    QString totalsCaption;
    QList<std::pair<QString, QString>> totals; // heading, value
};
bool exportGridXlsx(const Grid &grid, const QString &path, const ExportTotals &extras, QString *error = nullptr);

} // namespace platform
