#pragma once
// The template management window: lists the templates, lets the user tick the
// frequently used ones and the one default, opens import, modify, the
// template centre and the picture preview, and deletes templates.
#include <QDialog>
#include <QHash>

namespace platform {
class Grid;
}
class QLabel;
class QPushButton;

class KuaiDiDanGeShi : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanGeShi(QWidget *parent = nullptr);

    platform::Grid *Grid1;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Command[5];

    // Row of the last click in the 设为默认 column, -100 when none.
    int moRenRow = -100;

    void initForm();
    void jiazai();
    // Deletes one template with its layout rows, in one transaction; a
    // template deleted elsewhere meanwhile (its key perhaps another's now)
    // is said so, nothing is deleted and the list is loaded again.
    bool del(const QString &xh, const QString &mbmc);
    // Writes the 常用 and 默认 flags the user changed in the grid, each to
    // the template as listed; when one was deleted elsewhere none is
    // written, the clerk is told and the list is loaded again (false).
    bool insert_MoRen();
    void Command_Click(int index);

    void Grid1_Click(int col, int row);
    void Grid1_ButtonClicked(int col, int row, int state);

protected:
    void done(int r) override;

private:
    struct Flags {
        bool changYong = false;
        bool moRen = false;
    };
    QHash<qint64, Flags> m_loaded; // flags as listed, by 序号
};
