#include "platform/grid/export.h"

#include "platform/grid/grid.h"
#include "platform/xlsxexport.h"

namespace platform {

bool exportGridXlsx(const Grid &grid, const QString &path, const QString &sheetName, QString *error) {
    // Sheet row 0 is the grid's header row 0, sheet row r its row r; grid
    // column 0 (row numbers) is not exported.
    return xlsx::writeTextSheet(path, sheetName, grid.maxRows() + 1, grid.maxCols(),
                                [&grid](int row, int col) { return grid.text(col + 1, row); }, error);
}

bool exportGridXlsx(const Grid &grid, const QString &path, const ExportTotals &extras, QString *error) {
    // Headings, the grid's rows, and the totals row when there is one.
    const bool totalsRow = !extras.totalsCaption.isEmpty() || !extras.totals.isEmpty();
    const int rows = grid.maxRows() + (totalsRow ? 2 : 1);
    const int cols = grid.maxCols();
    auto text = [&](int row, int col) -> QString {
        if (!totalsRow || row < rows - 1)
            return grid.text(col + 1, row);
        if (col == 0)
            return extras.totalsCaption;
        for (const auto &[heading, value] : extras.totals)
            if (grid.text(col + 1, 0) == heading)
                return value.trimmed();
        return QString();
    };
    auto isNumber = [&](int row, int col) {
        return row > 0 && extras.numberHeadings.contains(grid.text(col + 1, 0));
    };
    return xlsx::writeSheet(path, QStringLiteral("sheet1"), rows, cols, text, isNumber, error);
}

} // namespace platform
