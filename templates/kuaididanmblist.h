#pragma once
// The template picker: template names in two tabs; a double click hands the
// name back to the window that opened it (by its name in strLy) and closes.
#include <QDialog>

namespace platform {
class Grid;
}
class QTabWidget;

class KuaiDiDanMBList : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString strLy MEMBER strLy)
public:
    explicit KuaiDiDanMBList(QWidget *parent = nullptr);

    QString strLy;  // the opener's window name; emptied when the picker closes
    QTabWidget *TabControl1;
    platform::Grid *Grid2[2];

    // Runs the query and binds its rows to the grid; a failure leaves it empty.
    void fun_ChaXun(const QString &sql, platform::Grid *grid);
    void Grid2_DblClick(int index, int col, int row);

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void fitNameColumns();
};
