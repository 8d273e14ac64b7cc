/*
 * Stores the entry window's grid as rows of 21 texts; reads outside it give an empty string and
 * writes there are dropped.
 */
#include "delivery/linegrid.h"

namespace delivery {

// At least the caption row remains: setRows(0) leaves one row.
void LineGrid::setRows(int count) { m_cells.resize(size_t(count < 1 ? 1 : count)); }

void LineGrid::removeRow(int row) {
    if (row >= 1 && row < rows())
        m_cells.erase(m_cells.begin() + row);
}

QString LineGrid::text(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= kCols)
        return QString();
    return m_cells[size_t(row)][size_t(col)];
}

void LineGrid::setText(int row, int col, const QString &text) {
    if (row >= 0 && row < rows() && col >= 0 && col < kCols)
        m_cells[size_t(row)][size_t(col)] = text;
}

} // namespace delivery
