#pragma once
// What the spreadsheet import windows share: the mapping rows that name, for
// each field, the preview-grid column feeding it, the numbered columns of the
// preview, and the row loop that writes the rows in one transaction.
#include <QString>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QWidget;

namespace platform {
class Database;
class Grid;
} // namespace platform

namespace core::sheetimport {

struct MappingRow {
    QLabel *label;
    QComboBox *box;
};
// Adds a mapping row at gridRow: the caption (object name labelName), "第",
// an editable box Combo1_<index> offering a blank and 1 to 50 with the blank
// chosen, and "列".
MappingRow addMappingRow(QGridLayout *grid, int gridRow, QWidget *parent, const QString &caption,
                         const QString &labelName, int index);

// The corner and every column header of the preview read `format` with the
// column number (0 for the corner), so the mapping boxes can name them.
void numberColumns(platform::Grid *grid, const QString &format);

// A reader's progress shown on `bar` (thousandths), the window repainted as it
// moves; the caller hides the bar once the read is over.
std::function<void(int)> readingProgress(QProgressBar *bar);

// Runs `rows` inside one transaction on the shared connection; `rows` may
// commit and begin again between rows. A failure keeps the rows written
// before it (rolled back only when even that commit fails; *keptBefore tells
// which) and is thrown on.
void writeRows(const std::function<void(platform::Database &)> &rows, bool *keptBefore = nullptr);

} // namespace core::sheetimport
