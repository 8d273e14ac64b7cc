#pragma once
// The line grid of the delivery-note entry window as data: row 0 holds the
// captions, column 0 the row numbers; rows 1 and below are the lines.
#include <QString>
#include <array>
#include <vector>

namespace delivery {

class LineGrid {
public:
    static constexpr int kCols = 21;
    // Grid columns of the line fields.
    enum Col {
        ChanPinBianHao = 1, ChanPinMingCheng, GuiGe, DanWei, ShuLiang, DanJia, JinE, BeiZhu,
        XuHao, ChengBenJia, ChanPinLeiBie, ZheKou, YanSe, BeiYong1
    };

    int rows() const { return int(m_cells.size()); }
    // Keeps the rows that remain; new rows are empty.
    void setRows(int count);
    void removeRow(int row);
    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    int width(int col) const { return m_widths.at(size_t(col)); }
    void setWidth(int col, int twips) { m_widths.at(size_t(col)) = twips; }

    // The current cell.
    int row = 1;
    int col = 1;

private:
    std::vector<std::array<QString, kCols>> m_cells;
    std::array<int, kCols> m_widths{};
};

} // namespace delivery
