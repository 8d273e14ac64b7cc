#pragma once
// Layout adjustment of the waybill window: the boxes, tick boxes and the
// picture are dragged with the mouse, the focused box is moved and sized with
// the arrow keys, and the element list shows or hides an element at once.
// Positions are kept in twips by the window (placeTwips), so a drag by n
// pixels moves an element by exactly 15·n twips whatever its fraction.
#include <QObject>
#include <QPoint>

class KuaiDiDan;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
namespace platform { class Grid; }

class TiaoZheng : public QObject {
    Q_OBJECT
public:
    explicit TiaoZheng(KuaiDiDan *w);

    // Element panel "界面元素设置" with its × and the element list.
    QFrame *Frame1;
    QLabel *Label4;
    QPushButton *Command1;
    platform::Grid *Grid1;
    // Hint panel with the key hints and 保存_布局 (PushButton1(3)).
    QFrame *Frame4;
    QLabel *Label6[2];
    QPushButton *PushButton1_3;
    // Never shown: where an element switched on in the list is put.
    QPushButton *Command8;

    void init_Grid1();
    void load_YuanSu(const QString &mbmc);
    void set_XianShi_Col();
    // A tick toggled in the element list (column 4).
    void Grid1_ButtonClicked(int col, int row);
    // An arrow key in a field box: Left/Right/Up/Down as Qt keys.
    void Text1_KeyDown(int index, int key, Qt::KeyboardModifiers modifiers);
    // Double click on the picture: the picture size window.
    void Image1_DblClick();

    bool dragging() const { return m_drag; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void dragTo(QWidget *pressed, const QPoint &localPos, Qt::MouseButtons buttons);
    // The followers of a field box: its label (when the picture is hidden)
    // and the ▼ button of a name box.
    void followLabel(int index);
    void followNameButton(int index);

    KuaiDiDan *w;
    bool m_drag = false;
    QWidget *m_pressed = nullptr;
    QPoint m_origin; // pointer at mouse-down, pixels relative to the pressed control
};
