/*
 * Lets the user rearrange the waybill form in the live window: elements are dragged or nudged, and
 * a list switches them on and off. KuaiDiDan's handlers at the end start the mode and leave it
 * through save_JieMian. While adjustMode() holds, eventFilter turns mouse and key events of the
 * watched widgets into dragTo and Text1_KeyDown calls. Both change positions through the window's
 * twipsOf and placeTwips, then pull along the widgets that belong to a moved box. The list works
 * separately: Grid1_ButtonClicked stores the flag at once and touches the window only after that
 * succeeded.
 */
#include "waybill/tiaozheng.h"

#include "core/errorbox.h"
#include "core/mainmodule.h"
#include "core/sqltext.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "templates/imagechicunset.h"
#include "waybill/kuaididan.h"
#include "waybill/waybillrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

using core::describe;

namespace {

using waybill::kTwipsPerPixel;

// The tag is the element name that links a widget to its row in the list; a widget without the
// property gives an empty string.
QString tagOf(const QWidget *w) { return w->property("tag").toString(); }

QString bound(const QString &text) { return MainModule::clean_SqlStr_bound(text); }

// Grid columns of the element list.
enum { ColBianHao = 1, ColKongJian = 2, ColYuanSu = 3, ColXianShi = 4, ColMuBan = 5 };

} // namespace

// The window must already have built its menu action, boxes, tick boxes, picture and PushButton1
// list, because the constructor uses them all. Boxes added to Text1 or CheckBox2 later would get
// no event filter and could not be dragged.
TiaoZheng::TiaoZheng(KuaiDiDan *window) : QObject(window), w(window) {
    setObjectName(QStringLiteral("TiaoZheng"));

    Frame1 = new QFrame(w);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setAutoFillBackground(true);
    Frame1->setGeometry(w->width() - 232, 68, 217, 440);
    Label4 = new QLabel(QStringLiteral("界面元素设置"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(4, 4, 180, 22);
    Label4->setStyleSheet(QStringLiteral("QLabel { background: #3a5a8c; color: white; padding-left: 4px; }"));
    Label4->setCursor(Qt::SizeAllCursor);
    Command1 = new QPushButton(QStringLiteral("×"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(188, 4, 24, 22);
    Grid1 = new platform::Grid(Frame1);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(4, 30, 209, 405);
    Frame1->hide();

    Frame4 = new QFrame(w);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::StyledPanel);
    Frame4->setAutoFillBackground(true);
    Frame4->setGeometry(15, 555, 902, 50); // over the batch panel
    Label6[1] = new QLabel(QStringLiteral("调整输入框的位置：上下左右方向键"), Frame4);
    Label6[1]->setObjectName(QStringLiteral("Label6_1"));
    Label6[1]->setGeometry(10, 3, 400, 20);
    Label6[0] = new QLabel(QStringLiteral("调整输入框的大小：shift + 上下左右方向键"), Frame4);
    Label6[0]->setObjectName(QStringLiteral("Label6_0"));
    Label6[0]->setGeometry(10, 25, 400, 20);
    PushButton1_3 = new QPushButton(QStringLiteral("保存_布局"), Frame4);
    PushButton1_3->setObjectName(QStringLiteral("PushButton1_3"));
    PushButton1_3->setGeometry(770, 10, 120, 30);
    // Appended, so its index in PushButton1 depends on what the window put there before; build
    // this object at the same point to keep the index.
    w->PushButton1 << PushButton1_3;
    Frame4->hide();

    Command8 = new QPushButton(QStringLiteral("初始坐标"), w);
    Command8->setObjectName(QStringLiteral("Command8"));
    // In twips, unlike the pixel geometries above: at 15 twips per pixel this is 14, 37 with a
    // size of 81 by 25 pixels. Only the top left corner is used later, by Grid1_ButtonClicked.
    w->placeTwips(Command8, QRectF(210, 555, 1215, 375));
    Command8->hide();

    // Clicks run after the event that carried them.
    auto queued = [this](auto fn) { return [this, fn] { QTimer::singleShot(0, w, fn); }; };
    connect(Command1, &QPushButton::clicked, this, queued([this] { w->Command1_Click(); }));
    connect(PushButton1_3, &QPushButton::clicked, this, queued([this] { w->Command1_Click(); }));
    connect(Grid1, &platform::Grid::buttonClicked, this, [this](int col, int row, int) { Grid1_ButtonClicked(col, row); });

    w->TiaoZhengJieMian->setEnabled(true);
    // Qt has already flipped the tick when triggered arrives, so it is flipped back here.
    // setChecked emits toggled but not triggered, so this does not call the slot again.
    connect(w->TiaoZhengJieMian, &QAction::triggered, this, [this](bool checked) {
        // The click handler decides the tick from the state before the click.
        w->TiaoZhengJieMian->setChecked(!checked);
        QTimer::singleShot(0, w, [this] { w->TiaoZhengJieMian_Click(); });
    });

    for (QLineEdit *box : w->Text1)
        box->installEventFilter(this);
    for (QCheckBox *tick : w->CheckBox2)
        tick->installEventFilter(this);
    w->Image1->installEventFilter(this);
    Frame1->installEventFilter(this);
    Label4->installEventFilter(this);
}

// ---------------------------------------------------------------- element list

void TiaoZheng::init_Grid1() {
    Grid1->setText(-1, -1, QString());
    Grid1->setRowSelectMode(true);
    Grid1->setEditable(false);
    Grid1->setRowHeight(-1, 13);
    Grid1->setRowHeight(0, 17);
}

void TiaoZheng::load_YuanSu(const QString &mbmc) {
    // The select order must match the Col enum: 编号 is column 1 and 模板名称 is column 5. A column
    // added in between would shift the tick column and the key columns.
    platform::RecordSet rs = MainModule::db().query(
        QStringLiteral("select 编号,控件名称,附加数据 as 元素名称,显示,模板名称 from KD_界面设置 where 模板名称=? "
                       "order by rowid"),
        {bound(mbmc)});
    Grid1->setDataSource(std::move(rs));
    // Must follow setDataSource, since the count is taken from the rows just handed over.
    Grid1->setMaxRows(Grid1->dataRowCnt());
    Grid1->setColWidth(ColBianHao, 0);
    Grid1->setColWidth(ColKongJian, 0);
    Grid1->setColHidden(ColBianHao, true);
    Grid1->setColHidden(ColKongJian, true);
    Grid1->setColHidden(ColMuBan, true);
    Grid1->setColWidth(ColYuanSu, 15);
    Grid1->setColWidth(ColXianShi, 6);
}

void TiaoZheng::set_XianShi_Col() {
    // begin_TiaoZheng calls this even when load_YuanSu failed, and the grid may then have no
    // column 4 to format.
    if (Grid1->maxCols() < ColXianShi)
        return;
    Grid1->setCellType(ColXianShi, platform::CellType::CheckBox);
    Grid1->setColAlignment(ColXianShi, Qt::AlignCenter);
}

void TiaoZheng::Grid1_ButtonClicked(int col, int row) {
    if (col != ColXianShi || row < 1)
        return;
    // The cell already holds the new state here: "1" means the user has just switched the element
    // on.
    const bool on = Grid1->text(ColXianShi, row) == QLatin1String("1");
    // The layout row as listed: another program may have deleted the
    // template and given its keys to another template's rows, or stored the
    // template's rows again under other keys.
    const auto rs = Grid1->dataSource();
    // The row is identified by the record behind it, not by its position or name alone. Without a
    // data source or a loaded record there is no key to store under, and the click ends here.
    const std::optional<core::LoadedRow> bianHao =
        rs ? core::loadedRow(*rs, Grid1->recordOfRow(row), KuaiDiDan::layoutRowKind()) : std::nullopt;
    if (!bianHao)
        return;
    const QString t = Grid1->text(ColYuanSu, row);
    const auto tagged = [&t](const QWidget *e) { return tagOf(e) == t; };
    if (std::none_of(w->Text1.begin(), w->Text1.end(), tagged) &&
        std::none_of(w->CheckBox2.begin(), w->CheckBox2.end(), tagged) && t != KuaiDiDan::kPictureTag)
        return; // no element of the window: nothing to show, nothing stored

    // The flag first: the window changes only once it is stored; otherwise
    // the tick goes back and the window stays as it was.
    bool stands = false;
    // A missing row and a database error are reported differently but end the same way: stands
    // remains false and the tick is put back below.
    try {
        stands = w->up_XianShi(*bianHao, on ? QStringLiteral("1") : QStringLiteral("0"));
        if (!stands)
            core::showGone(KuaiDiDan::layoutRowKind());
    } catch (const std::exception &e) {
        core::showError(KuaiDiDan::kName, QStringLiteral("up_XianShi"), describe(e));
    }
    if (!stands) {
        Grid1->setText(ColXianShi, row, on ? QStringLiteral("0") : QStringLiteral("1"));
        return;
    }

    // An element switched on appears at the marker instead of its old place, where it might be
    // hard to find or lie under another one. Its size is kept; the user drags it on from there.
    const QPointF marker = w->twipsOf(Command8).topLeft();
    const bool pictureHidden = !w->isShown(w->Image1);
    // The loop does not stop at the first hit, so boxes sharing a tag are switched together. Text1
    // and Label1 run in parallel: the same index is a box and its label.
    for (int i = 0; i < w->Text1.size(); ++i) {
        QLineEdit *box = w->Text1[i];
        if (!tagged(box))
            continue;
        if (on) {
            QRectF r = w->twipsOf(box);
            r.moveTopLeft(marker);
            w->placeTwips(box, r);
            box->show();
            // The label shows where it stood; it follows at the next drag.
            if (pictureHidden)
                w->Label1[i]->show();
        } else {
            box->hide();
            w->Label1[i]->hide();
        }
    }
    for (QCheckBox *tick : w->CheckBox2) {
        if (!tagged(tick))
            continue;
        if (on) {
            QRectF r = w->twipsOf(tick);
            r.moveTopLeft(marker);
            w->placeTwips(tick, r);
            tick->show();
        } else {
            tick->hide();
        }
    }
    // show_BiaoQian comes after setVisible because the labels depend on whether the picture is
    // shown.
    if (t == KuaiDiDan::kPictureTag) {
        w->Image1->setVisible(on);
        w->show_BiaoQian();
    }
}

// ---------------------------------------------------------------- keys

void TiaoZheng::Text1_KeyDown(int index, int key, Qt::KeyboardModifiers modifiers) {
    // The index is checked here because it is used directly on Text1 and, through
    // followNameButton, once more.
    if (!w->adjustMode() || index < 0 || index >= w->Text1.size())
        return;
    QLineEdit *box = w->Text1[index];
    // Arrow keys can carry the keypad flag, on the number pad for instance. The comparisons below
    // need an exact match, so without this mask Shift+arrow could be taken for a plain arrow.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    // Only Shift alone or Ctrl alone counts. Ctrl+Shift matches neither, gives 0 and so moves the
    // box by the plain step.
    const int shift = m == Qt::ShiftModifier ? 1 : m == Qt::ControlModifier ? 2 : 0;
    QRectF r = w->twipsOf(box);
    const QRectF before = r;
    // In twips: a plain arrow moves by 20, Ctrl by 5, and Shift sizes by 20. One plain step is
    // 1.33 pixels, but the fraction is kept, so three steps make 60 twips, exactly 4 pixels.
    const double step = shift == 2 ? 5 : 20;
    switch (key) {
    case Qt::Key_Left:
        if (shift == 1)
            r.setWidth(r.width() - 20);
        else
            r.moveLeft(r.left() - step);
        break;
    case Qt::Key_Right:
        if (shift == 1)
            r.setWidth(r.width() + 20);
        else
            r.moveLeft(r.left() + step);
        break;
    case Qt::Key_Up:
        if (shift == 1)
            r.setHeight(r.height() - 20);
        else
            r.moveTop(r.top() - step);
        break;
    case Qt::Key_Down:
        if (shift == 1)
            r.setHeight(r.height() + 20);
        else
            r.moveTop(r.top() + step);
        break;
    default:
        break;
    }
    // A box cannot be narrower or lower than nothing.
    if (r != before && r.width() > 0 && r.height() > 0)
        w->placeTwips(box, r);
    followNameButton(index);
}

// ---------------------------------------------------------------- mouse

void TiaoZheng::followLabel(int index) {
    // Puts the label's right edge on the box's left edge, so adjustSize must run before the width
    // is read. With a box at left 3000, top 3000 and a label 60 pixels wide, the label is 900
    // twips wide and lands at left 2100, top 3030.
    QLabel *label = w->Label1[index];
    QLineEdit *box = w->Text1[index];
    label->setText(tagOf(box) + QStringLiteral("："));
    label->adjustSize();
    const QRectF b = w->twipsOf(box);
    const double lw = label->width() * kTwipsPerPixel;
    w->placeTwips(label, QRectF(b.left() - lw, b.top() * 1.01, lw, label->height() * kTwipsPerPixel));
    label->show();
}

// Only the two name boxes have a button in cmd_list, 0 for the sender and 1 for the recipient; for
// other tags nothing moves. The button keeps its size and sits against the box's right edge, level
// with its top.
void TiaoZheng::followNameButton(int index) {
    const QString tag = tagOf(w->Text1[index]);
    int which;
    if (tag == QStringLiteral("寄件人姓名"))
        which = 0;
    else if (tag == QStringLiteral("收件人姓名"))
        which = 1;
    else
        return;
    const QRectF b = w->twipsOf(w->Text1[index]);
    QRectF own = w->twipsOf(w->cmd_list[which]);
    own.moveTopLeft(QPointF(b.left() + b.width(), b.top()));
    w->placeTwips(w->cmd_list[which], own);
}

void TiaoZheng::dragTo(QWidget *pressed, const QPoint &localPos, Qt::MouseButtons buttons) {
    // The position is relative to the pressed widget, which moves along with the pointer, so
    // m_origin stays fixed for the whole drag. Pressed at x 5 and moved to 8, the widget shifts 3
    // pixels, 45 twips, and the pointer is at 5 within it again. Updating m_origin here would make
    // the widget lag behind.
    const QPoint d = localPos - m_origin;
    if (d.isNull())
        return;
    const QPointF off(d.x() * kTwipsPerPixel, d.y() * kTwipsPerPixel);
    // The caption sits inside the panel, so dragging either one moves the whole panel. It moves in
    // pixels because it is no part of the stored layout.
    if (pressed == Frame1 || pressed == Label4) {
        Frame1->move(Frame1->pos() + d);
        return;
    }
    // A widget that is not a line edit casts to null and gives -1, so tick boxes and the picture
    // move without followers.
    const int index = w->Text1.indexOf(qobject_cast<QLineEdit *>(pressed));
    if (index >= 0 && buttons == Qt::RightButton)
        return;
    w->placeTwips(pressed, w->twipsOf(pressed).translated(off));
    if (index >= 0) {
        if (!w->isShown(w->Image1))
            followLabel(index);
        followNameButton(index);
    }
}

void TiaoZheng::Image1_DblClick() {
    // Checked again because the call is queued by eventFilter, and the mode may have ended in the
    // meantime.
    if (!w->adjustMode())
        return;
    imageChiCunSet dlg;
    // The dialog gets two callbacks instead of the widget, so the size is read and set in twips
    // and the top left corner stays. The casts to float match the precision in which layouts are
    // stored.
    imageChiCunSet::PictureControl picture{
        [this] { return w->twipsOf(w->Image1).size(); },
        [this](const QSizeF &s) {
            QRectF r = w->twipsOf(w->Image1);
            r.setSize(QSizeF(float(s.width()), float(s.height())));
            w->placeTwips(w->Image1, r);
        }};
    dlg.jk(w, picture, bound(w->Text2->text()));
}

bool TiaoZheng::eventFilter(QObject *watched, QEvent *e) {
    // Outside adjustment every event passes untouched, so the filters can stay installed for the
    // window's whole life.
    if (!w->adjustMode())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        m_drag = true;
        m_pressed = widget;
        m_origin = me->position().toPoint();
        // Boxes and tick boxes still take the focus and the click; the
        // picture and the panel end the press here, so it does not travel on
        // to the panel under the caption with other coordinates.
        return !(qobject_cast<QLineEdit *>(widget) || qobject_cast<QCheckBox *>(widget));
    }
    case QEvent::MouseMove: {
        // Moves count only for the widget that took the press, because m_origin is expressed in
        // its coordinates.
        if (!m_drag || widget != m_pressed)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        dragTo(widget, me->position().toPoint(), me->buttons());
        // A box being dragged does not select its text meanwhile.
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_drag = false;
        return false;
    // Qt delivers the second press of a double click as this event, not as a press, so m_drag
    // stays false and the picture does not shift. The dialog opens from the event loop, once the
    // mouse event is finished.
    case QEvent::MouseButtonDblClick:
        if (widget == w->Image1)
            QTimer::singleShot(0, this, [this] { Image1_DblClick(); });
        return false;
    case QEvent::KeyPress: {
        const int index = w->Text1.indexOf(qobject_cast<QLineEdit *>(widget));
        if (index < 0)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        Text1_KeyDown(index, ke->key(), ke->modifiers());
        return false; // the caret moves as usual
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- the window's side

void KuaiDiDan::begin_TiaoZheng() {
    // Starts the mode but leaves the hint panel to TiaoZhengJieMian_Click. If the list cannot be
    // loaded, the error is shown and dragging still works.
    m_adjustMode = true;
    set_Tag(true);
    tiaoZheng->init_Grid1();
    try {
        tiaoZheng->load_YuanSu(bound(Text2->text()));
    } catch (const std::exception &e) {
        core::showError(kName, QStringLiteral("load_YuanSu"), describe(e));
    }
    tiaoZheng->set_XianShi_Col();
    tiaoZheng->Frame1->show();
    tiaoZheng->Frame1->raise();
}

void KuaiDiDan::TiaoZhengJieMian_Click() {
    // Unticked means adjustment is to begin; ticked means it is to be saved and left. If
    // save_JieMian fails, tick and hint panel stay, so the user can go on or try again.
    if (!TiaoZhengJieMian->isChecked()) {
        TiaoZhengJieMian->setChecked(true);
        begin_TiaoZheng();
        tiaoZheng->Frame4->setGeometry(Frame3->geometry());
        tiaoZheng->Frame4->show();
        tiaoZheng->Frame4->raise();
        return;
    }
    if (!save_JieMian())
        return;
    TiaoZhengJieMian->setChecked(false);
    tiaoZheng->Frame4->hide();
    // Without a number no waybill is loaded, and there is nothing to bring back into the boxes.
    const QString key = KaiDanXuHao->text();
    if (key.isEmpty())
        return;
    if (!m_keyIsWorkRow) {
        load_data(key.toLongLong());
        return;
    }
    // After a save the key is the work row's, not a history row: the boxes
    // come back from the work row, not from an unrelated printed waybill.
    loadBoxesFrom(waybill::kWorkTable, key.toLongLong());
}

// Serves both the × of the element panel and 保存_布局. It saves like the menu item does, but does not
// reload the waybill afterwards.
void KuaiDiDan::Command1_Click() {
    if (!save_JieMian())
        return;
    TiaoZhengJieMian->setChecked(false);
    tiaoZheng->Frame4->hide();
}
