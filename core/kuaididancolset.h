#pragma once
// The column-settings window of the list grids: lists the settings rows of
// one window's grid and lets the user tick columns on and off. A tick is
// stored at once; the list shows it at its next load.
#include <QDialog>

namespace platform {
class Grid;
}

class KuaiDiDanColSet : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanColSet(QWidget *parent = nullptr);

    // Columns: 1 序号, 2 顺序号, 3 字段名, 4 显示名, 5 显示 (check box),
    // 6 窗体名, 7 控件名, 8 表名, 9 宽度; 2 and 6 to 9 hidden.
    platform::Grid *Grid1;

    // Opens the settings of grid GridName of window aa (its object name),
    // modal with owner aa; returns when the window is closed.
    void jk1(QWidget *aa, const QString &GridName);
    // Loads the rows of that window and grid (bound values, not SQL text) and
    // sets the caption "表格列设置(自定义)".
    void jiazai(const QString &formName, const QString &gridName);
    // Nothing to do; called at load.
    void initForm();
    // Clears the grid and sets its rows, heights and colours.
    void init_grid();
    // A click on a check-box cell: column 5 stores the new 显示 (1 or 0) of
    // the row's 序号 at once; other columns are ignored.
    void Grid1_ButtonClicked(int col, int row, int state);

    QString formName() const { return m_formName; }
    QString gridName() const { return m_gridName; }

private:
    QString m_formName;
    QString m_gridName;
};
