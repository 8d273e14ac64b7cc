/*
 * Shows a window of sample controls, five of which can be dragged with the mouse. The constructor
 * installs the window as event filter on them, and eventFilter carries a drag from press through
 * move to release, with m_drag and m_origin as the state between events. Releasing Text1 writes
 * its new place in twips into Label1.
 */
#include "waybill/ceshi2.h"
#include "waybill/waybillrecord.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int kTwipsPerPixel = int(waybill::kTwipsPerPixel);
}

CeShi2::CeShi2(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CeShi2"));
    setWindowTitle(QStringLiteral("用户自由移动控件"));
    resize(480, 320);
    for (int i = 0; i < 2; ++i) {
        CheckBox[i] = new QCheckBox(QStringLiteral("勾选框%1").arg(i + 1), this);
        CheckBox[i]->setObjectName(QStringLiteral("CheckBox_%1").arg(i));
        CheckBox[i]->setGeometry(20, 20 + i * 30, 100, 24);
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(20, 90, 160, 24);
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(200, 20, 100, 28);
    Command2 = new QPushButton(QStringLiteral("Command2"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(200, 60, 100, 28);
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 130, 300, 24);
    Label2 = new QLabel(QStringLiteral("测试：用户能够自由移动控件。很神奇！已测试成功。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 280, 440, 24);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(320, 110, 140, 100);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(320, 220, 140, 50);
    // Command2, Label2, Picture1 and Image1 get no filter and therefore stay where they are.
    for (QWidget *w : {static_cast<QWidget *>(CheckBox[0]), static_cast<QWidget *>(CheckBox[1]),
                       static_cast<QWidget *>(Command1), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Text1)})
        w->installEventFilter(this);
}

// Runs before the control sees the event. Returning false passes it on, so a dragged button or
// tick box still gets its own press and release.
bool CeShi2::eventFilter(QObject *watched, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(watched);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        m_drag = true;
        m_origin = static_cast<QMouseEvent *>(e)->position().toPoint();
        // The label would hand the press on to the window.
        return w == Label1;
    case QEvent::MouseMove:
        // The position is relative to the control, which moves along. Gripped at (10, 5) with the
        // mouse now at (14, 5), it moves 4 to the right, and the pointer is over (10, 5) again.
        if (m_drag)
            w->move(w->pos() + static_cast<QMouseEvent *>(e)->position().toPoint() - m_origin);
        return false;
    case QEvent::MouseButtonRelease:
        m_drag = false;
        if (w == Text1) {
            Label1->setText(QStringLiteral("text1.top=%1").arg(Text1->y() * kTwipsPerPixel));
            Label1->setText(Label1->text() + QStringLiteral("text1.left=%1").arg(Text1->x() * kTwipsPerPixel));
        }
        return false;
    default:
        return false;
    }
}
