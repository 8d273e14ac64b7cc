#include "platform/grid/export.h"

#include "platform/grid/grid.h"
#include "platform/xlsx.h"

namespace platform {

bool exportGridXlsx(const Grid &grid, const QString &path, const QString &sheetName, QString *error) {
    // Sheet row 0 is the grid's header row 0, sheet row r its row r; grid
    // column 0 (row numbers) is not exported.
    return xlsx::writeTextSheet(path, sheetName, grid.maxRows() + 1, grid.maxCols(),
                                [&grid](int row, int col) { return grid.text(col + 1, row); }, error);
}

} // namespace platform
