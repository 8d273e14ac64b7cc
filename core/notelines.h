#pragma once
// What the product list needs of a delivery-note entry it picks into, and
// what the entry needs of the product list, so the two subsystems meet
// without including each other.
#include <QString>

namespace core {

// The lines of the note being entered. Columns are those of the line grid:
// 1 产品编号, 2 产品名称, 3 规格, 4 单位, 5 数量, 6 单价, 7 金额, 8 备注,
// 10 成本价, 11 产品类别.
class NoteLines {
public:
    virtual ~NoteLines() = default;
    virtual QString lineText(int row, int col) const = 0;
    virtual void setLineText(int row, int col, const QString &text) = 0;
    // 金额 of the current line from 数量 × 单价 when both are filled.
    virtual void jsJinE() = 0;
    // The quantity and amount totals.
    virtual void TongJiJinE() = 0;
    // Hides the entry's own product drop-down and the panel under it.
    virtual void hideProductList() = 0;
    // The current line into the note's edit buffer when it is complete.
    virtual void czDB_Temp() = 0;
    // The picked product's 拼音码, for entries whose lines show it (the line
    // grid above has no column for it).
    virtual void setPinYinMa(int row, const QString &pinYinMa) {
        (void)row;
        (void)pinYinMa;
    }
};

// The product list window as a picker of a delivery-note line ("ChanPin" in
// the window registry). Windows whose controls take the product call its
// jk1(opener, opener's name) as they call the customer list's.
class ProductPicker {
public:
    virtual ~ProductPicker() = default;
    // Shows the list modally; a double-click puts the product into line hh
    // (the current line of `lines`) priced for the customer (code and name),
    // and closes the list.
    virtual void pickIntoLine(NoteLines *lines, int hh, const QString &keHuBM, const QString &keHuMC) = 0;
};

} // namespace core
