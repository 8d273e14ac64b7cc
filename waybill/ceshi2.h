#pragma once
// "用户自由移动控件": a small window that shows the dragging of the layout
// adjustment on a few controls. Nothing opens it and nothing is stored.
#include <QPoint>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CeShi2 : public QWidget {
    Q_OBJECT
public:
    explicit CeShi2(QWidget *parent = nullptr);

    QCheckBox *CheckBox[2];
    QLineEdit *Text1;
    QPushButton *Command1;
    QPushButton *Command2;
    QLabel *Label1;
    QLabel *Label2;   // the note
    QWidget *Picture1; // picture box
    QLabel *Image1;   // picture control

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool m_drag = false;
    QPoint m_origin;
};
