#pragma once
// Grid column settings of the list windows: which columns a list grid shows,
// in which order, under which caption and how wide. One row of KD_表格列设置
// per window, grid and caption (显示名); 字段名 is the SQL expression behind
// the caption and 显示名 its alias in the list's SELECT.
//
// 字段名 is stored text that ends up inside a SELECT, so get_ColSQL only lets
// through expressions the caller vouches for: a real column of the list's
// table, or one of the computed forms the window itself maps a caption to.
// Anything else is left out and written to the error log.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace platform {
class Grid;
}

namespace mdl_fpspead7 {

// What a list may select: the real columns of `table` (compared without
// regard to case) and the exact expressions in `computed` (for example the
// history window's print time). An empty table allows the computed forms only.
struct ColSource {
    QString table;
    QStringList computed;
};

// A window's caption → 字段名 mapping (its Get_ZD_by_XSMC). It returns the
// expression as it is to be stored: values are bound, so no quote doubling.
using FieldOfCaption = std::function<QString(const QString &caption)>;

// One settings row as stored.
struct ColSetting {
    qint64 xuHao = 0;   // 序号
    int shunXuHao = 0;  // 顺序号
    QString field;      // 字段名
    QString caption;    // 显示名
    bool shown = true;  // 显示 <> 0
    double width = 0;   // 宽度 as a number (text that is no number reads 0)
};

// The rows of a window and grid in ascending 顺序号. With a source, rows whose
// 字段名 it does not allow (or whose caption is empty) are dropped, each with
// a log line — the same rows get_ColSQL leaves out.
std::vector<ColSetting> read_ColSet(const QString &formName, const QString &gridName,
                                    const ColSource *source = nullptr);

// "SELECT 字段名 AS 显示名, …" over the allowed rows in 顺序号 order, e.g.
// "SELECT 序号 AS 流水号, 模板名称 AS 模板名称"; "" when there is none, and the
// caller then uses its fixed column list. The caller appends FROM, WHERE and
// ORDER BY. A column name or caption that is not a plain identifier is
// written as a quoted identifier.
QString get_ColSQL(const QString &formName, const QString &gridName, const ColSource &source);
QString get_ColSQL(const QString &formName, const platform::Grid *grid, const ColSource &source);

// Applies the rows, by position, to the grid's columns 1, 2, …: 显示 = 0 hides
// the column; otherwise the width is set (0 reads as 5) and the column is
// left-aligned when 字段名 contains "地址", centred otherwise. Give the source
// that built the grid's SELECT with get_ColSQL, so rows dropped there are
// skipped here too and positions stay in step; a grid with its own fixed
// query (the batch list) passes none.
// No row: each column is made as wide as its caption and what such a column
// typically holds (a landline, a postcode, a district, a routing mark, the
// first 12 characters of an address …); `typical` gives the value of a
// caption that says less than its column holds (the batch list's 收件人手机
// joins mobile and telephone).
using TypicalTexts = QHash<QString, QString>;
void apply_ColSet(const QString &formName, platform::Grid *grid, const TypicalTexts &typical = {});
void apply_ColSet(const QString &formName, platform::Grid *grid, const ColSource &source);

// Stores the grid's current column order (顺序号) and widths (宽度) under
// frm's object name and the grid's object name, one row per header caption,
// in one transaction: an existing row gets its 宽度 and 顺序号 updated, a new
// one is inserted with 字段名 = Get_ZD_by_XSMC(caption) and 显示 = -1. When no
// mapping is passed, frm's own Q_INVOKABLE `QString Get_ZD_by_XSMC(QString)`
// is called by name; a window with neither stores an empty 字段名. A failing
// statement is skipped and the rest goes on; always true.
bool save_ColSet(QWidget *frm, platform::Grid *grid, const FieldOfCaption &Get_ZD_by_XSMC = {});

// Hides column col of the grid.
void hide_Col(platform::Grid *grid, int col);

// The shared cell style of the lists: every cell's text vertically centred,
// the horizontal alignment of each column kept.
void set_SpreadStyle(platform::Grid *grid);

} // namespace mdl_fpspead7
