// Layout adjustment of the waybill window: keys, dragging, the element list
// and leaving the mode.
#include "waybill/tiaozheng.h"

#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "templates/imagechicunset.h"
#include "tests/common/testenv.h"
#include "waybill/ceshi2.h"
#include "waybill/kuaididan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace {

// The positions and sizes written as literals in the tests below are those stored for this
// template.
const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

// Sends the event synchronously. The global position is worked out from where the target is at
// that moment, which matters because the target may have moved since the last event.
void mouse(QWidget *target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Presses at (5, 5), moves the pointer by delta in the given steps, releases.
void drag(QWidget *target, QPoint delta, Qt::MouseButton button = Qt::LeftButton, int steps = 1) {
    const QPoint start(5, 5);
    // Fixed once before the press. The target slides under the pointer while it is dragged, so
    // each local position has to be derived anew from this global point.
    const QPoint globalStart = target->mapToGlobal(start);
    mouse(target, QEvent::MouseButtonPress, start, button, button);
    for (int s = 1; s <= steps; ++s) {
        // Computed from the full delta each time, so rounding in the steps between does not add up
        // and the last step lands exactly on delta. The move names no button of its own, only the
        // held one, as Qt does.
        const QPoint pointer = globalStart + delta * s / steps;
        mouse(target, QEvent::MouseMove, target->mapFromGlobal(pointer), Qt::NoButton, button);
    }
    mouse(target, QEvent::MouseButtonRelease, target->mapFromGlobal(globalStart + delta), button, Qt::NoButton);
}

// Delivers a key press straight to the target, so the tests do not depend on which widget has the
// focus.
void key(QWidget *target, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(target, &e);
}

struct Row {
    QString left, top, width, height, show;
};

// Reads the stored layout row of one control, named as in Text1(20), so tests can compare the
// database with what the window shows. Without such a row all fields stay empty.
Row layoutRow(const QString &muBan, const QString &control) {
    auto rs = db().query(QStringLiteral("select 左部,顶部,宽度,高度,显示 from KD_界面设置 where 模板名称=? and 控件名称=?"),
                         {muBan, control});
    if (rs.empty())
        return {};
    return {rs.text(0, QStringLiteral("左部")), rs.text(0, QStringLiteral("顶部")), rs.text(0, QStringLiteral("宽度")),
            rs.text(0, QStringLiteral("高度")), rs.text(0, QStringLiteral("显示"))};
}

// Opens the waybill window on the sample template in a fresh home. Only w is owned here: t is
// taken from the window and is not deleted separately.
class AdjustTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        w = new KuaiDiDan;
        w->prepare_jk2(kSample);
        // Drops messages recorded while the window was being prepared, so tests count from zero.
        boxes->calls.clear();
        t = w->tiaoZheng;
    }
    void TearDown() override {
        // The window goes first, while the home it works in still exists.
        delete w;
        HomeTest::TearDown();
    }
    // The same handler enters and leaves the mode, so call this only from outside it. A failed
    // ASSERT ends just this helper, not the test that called it.
    void enter() {
        w->TiaoZhengJieMian_Click();
        ASSERT_TRUE(w->adjustMode());
    }
    // The tag is the element's field name, such as 收件人姓名. The result is null when the tag belongs
    // to something other than a line edit, for example a tick box.
    QLineEdit *box(const QString &tag) { return qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag)); }
    // The element list row of a tag, 0 when none.
    int listRow(const QString &tag) {
        // Grid rows count from 1, which leaves 0 free for not found. Column 3 holds the tag and
        // column 4 the tick.
        for (int r = 1; r <= t->Grid1->maxRows(); ++r)
            if (t->Grid1->text(3, r) == tag)
                return r;
        return 0;
    }
    // Clicks the tick cell as a user would, so it flips whatever state the element has at the
    // time.
    void toggle(const QString &tag) {
        const int r = listRow(tag);
        ASSERT_GT(r, 0) << tag.toStdString();
        t->Grid1->userClick(4, r);
    }
    KuaiDiDan *w = nullptr;
    TiaoZheng *t = nullptr;
};

// ------------------------------------------------------------------ keys

struct KeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers mods;
    QRectF expected; // from (1245, 3000, 2000, 375)
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class ArrowKeys : public AdjustTest, public ::testing::WithParamInterface<KeyCase> {};

// The box is first put at a known place, so each case is plain arithmetic on (1245, 3000, 2000,
// 375).
TEST_P(ArrowKeys, MoveOrSizeTheFocusedBoxInTwips) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    w->placeTwips(name, QRectF(1245, 3000, 2000, 375));
    // Only the size is compared later; the button's position is derived from the box.
    const QRectF buttonBefore = w->twipsOf(w->cmd_list[1]);
    key(name, GetParam().key, GetParam().mods);
    EXPECT_EQ(w->twipsOf(name), GetParam().expected);
    // The ▼ button sits again at the box's right edge with its own height.
    const QRectF b = w->twipsOf(w->cmd_list[1]);
    EXPECT_EQ(b.topLeft(), QPointF(GetParam().expected.right(), GetParam().expected.top()));
    EXPECT_EQ(b.size(), buttonBefore.size());
}

// A plain arrow moves by 20 twips and Ctrl reduces the step to 5. Shift changes the size by 20
// instead, so Shift+Down turns 375 into 395. Shift with Ctrl, Alt and the keypad flag all act like
// the plain arrow, and other keys change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowKeys,
    ::testing::Values(KeyCase{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, QRectF(1245, 3000, 2000, 395)},
                      KeyCase{"CtrlLeft", Qt::Key_Left, Qt::ControlModifier, QRectF(1240, 3000, 2000, 375)},
                      KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, QRectF(1245, 3020, 2000, 375)},
                      KeyCase{"ShiftCtrlDown", Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier,
                              QRectF(1245, 3020, 2000, 375)},
                      KeyCase{"AltLeft", Qt::Key_Left, Qt::AltModifier, QRectF(1225, 3000, 2000, 375)},
                      KeyCase{"Right", Qt::Key_Right, Qt::NoModifier, QRectF(1265, 3000, 2000, 375)},
                      KeyCase{"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, QRectF(1245, 3000, 2020, 375)},
                      KeyCase{"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, QRectF(1245, 3000, 1980, 375)},
                      KeyCase{"CtrlRight", Qt::Key_Right, Qt::ControlModifier, QRectF(1250, 3000, 2000, 375)},
                      KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, QRectF(1245, 2980, 2000, 375)},
                      KeyCase{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, QRectF(1245, 3000, 2000, 355)},
                      KeyCase{"CtrlUp", Qt::Key_Up, Qt::ControlModifier, QRectF(1245, 2995, 2000, 375)},
                      KeyCase{"CtrlDown", Qt::Key_Down, Qt::ControlModifier, QRectF(1245, 3005, 2000, 375)},
                      KeyCase{"KeypadDown", Qt::Key_Down, Qt::KeypadModifier, QRectF(1245, 3020, 2000, 375)},
                      KeyCase{"OtherKey", Qt::Key_A, Qt::NoModifier, QRectF(1245, 3000, 2000, 375)}));

TEST_F(AdjustTest, ArrowKeysOutsideTheModeOnlyMoveTheCaret) {
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    name->setText(QStringLiteral("张三丰"));
    name->setCursorPosition(3);
    const QRectF before = w->twipsOf(name);
    // The line edit handles this one itself: the caret goes from 3 to 2 while the box stays where
    // it is.
    key(name, Qt::Key_Left);
    key(name, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w->twipsOf(name), before);
    EXPECT_EQ(name->cursorPosition(), 2);
}

TEST_F(AdjustTest, KeysStillMoveTheCaretInTheMode) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    EXPECT_EQ(name->text(), QStringLiteral("收件人姓名")); // the box shows its tag
    name->setCursorPosition(3);
    // The adjustment must not swallow the key: the line edit still gets it and moves its caret.
    key(name, Qt::Key_Left);
    EXPECT_EQ(name->cursorPosition(), 2);
}

// A step that would leave nothing is skipped whole, not shortened. Height 20 minus 20 would be 0,
// so it stays 20; width 30 goes to 10, and the second step, to -10, is ignored.
TEST_F(AdjustTest, SizeStepsStopBeforeNothingIsLeft) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    w->placeTwips(name, QRectF(1000, 1000, 30, 20));
    key(name, Qt::Key_Up, Qt::ShiftModifier);
    key(name, Qt::Key_Left, Qt::ShiftModifier);
    key(name, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w->twipsOf(name), QRectF(1000, 1000, 10, 20));
}

// ------------------------------------------------------------------ dragging

TEST_F(AdjustTest, DraggingABoxMovesItByFifteenTwipsPerPixelAndStoresIt) {
    enter();
    QLineEdit *address = box(QStringLiteral("收件人地址"));
    // Checks the sample's stored position first, since the sums below start from it.
    ASSERT_EQ(w->twipsOf(address), QRectF(8295, 3930, 4650, 360));
    // 7 pixels are 105 twips and -3 pixels are -45. Four moves must give the same total as one.
    drag(address, QPoint(7, -3), Qt::LeftButton, 4);
    EXPECT_EQ(w->twipsOf(address), QRectF(8295 + 105, 3930 - 45, 4650, 360));
    EXPECT_FALSE(t->dragging());
    // A fraction survives a drag: pixels move the twips, not the reverse.
    w->placeTwips(address, QRectF(1000.5, 2000.25, 4890, 360));
    // 2 and 1 pixels add 30 and 15 twips, so 1000.5 becomes 1030.5 and 2000.25 becomes 2015.25.
    drag(address, QPoint(2, 1));
    EXPECT_EQ(w->twipsOf(address), QRectF(1030.5, 2015.25, 4890, 360));

    // Leaving the mode is what writes the layout; until then the dragged position exists only in
    // the window.
    w->TiaoZhengJieMian_Click();
    const Row r = layoutRow(kSample, QStringLiteral("Text1(20)"));
    EXPECT_EQ(r.left, QStringLiteral("1030.5"));
    EXPECT_EQ(r.top, QStringLiteral("2015.25"));
    EXPECT_EQ(r.width, QStringLiteral("4890"));
}

TEST_F(AdjustTest, RightButtonAloneDoesNotDragABox) {
    enter();
    QLineEdit *address = box(QStringLiteral("收件人地址"));
    const QRectF before = w->twipsOf(address);
    // The button is held during the moves as well, so the mode has to look at which button it is.
    drag(address, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(w->twipsOf(address), before);
}

TEST_F(AdjustTest, NothingDragsOutsideTheMode) {
    QLineEdit *address = box(QStringLiteral("收件人地址"));
    const QRectF before = w->twipsOf(address);
    const QRectF picture = w->twipsOf(w->Image1);
    drag(address, QPoint(10, 10));
    // The picture has to stay put just like the boxes.
    drag(w->Image1, QPoint(10, 10));
    EXPECT_EQ(w->twipsOf(address), before);
    EXPECT_EQ(w->twipsOf(w->Image1), picture);
}

TEST_F(AdjustTest, TheRecipientNameButtonFollowsItsBoxWithItsOwnHeight) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    const QRectF before = w->twipsOf(w->cmd_list[1]);
    drag(name, QPoint(-4, 6), Qt::LeftButton, 3);
    const QRectF b = w->twipsOf(name);
    // -4 pixels are -60 twips and 6 pixels are 90; the size is untouched.
    EXPECT_EQ(b, QRectF(7935 - 60, 1890 + 90, 1740, 360));
    EXPECT_EQ(w->twipsOf(w->cmd_list[1]), QRectF(b.right(), b.top(), before.width(), before.height()));
    // Shift+Down makes the box higher; the button keeps its height.
    key(name, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w->twipsOf(w->cmd_list[1]).height(), before.height());
    // One Shift step adds 20 twips to the stored 360.
    EXPECT_EQ(w->twipsOf(name).height(), 380);
}

TEST_F(AdjustTest, PictureTickBoxAndPanelDragOnTheirOwn) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    const QRectF nameBefore = w->twipsOf(name);
    drag(w->Image1, QPoint(3, 2));
    // 3 and 2 pixels give 45 and 30 twips; the size stays as stored.
    EXPECT_EQ(w->twipsOf(w->Image1), QRectF(225 + 45, 1020 + 30, 13039, 7200));
    EXPECT_EQ(w->twipsOf(name), nameBefore); // boxes do not follow the picture

    QCheckBox *tick = w->CheckBox2[2];
    drag(tick, QPoint(-2, 4));
    EXPECT_EQ(w->twipsOf(tick), QRectF(10905 - 30, 6315 + 60, 210, 225));

    const QPoint panel = t->Frame1->pos();
    // Grabbing the label moves the whole panel, so Frame1 is the one whose position is checked.
    drag(t->Label4, QPoint(-20, 8));
    EXPECT_EQ(t->Frame1->pos(), panel + QPoint(-20, 8));
    drag(t->Frame1, QPoint(5, 0));
    // Measured in pixels from the first position: -20 from the label drag plus 5 from this one
    // gives -15.
    EXPECT_EQ(t->Frame1->pos(), panel + QPoint(-15, 8));
}

TEST_F(AdjustTest, WithoutThePictureTheDraggedBoxCarriesItsLabel) {
    enter();
    toggle(KuaiDiDan::kPictureTag); // hide the picture: labels name the boxes
    QLineEdit *address = box(QStringLiteral("收件人地址"));
    w->placeTwips(address, QRectF(6000, 2985, 4890, 360));
    // One pixel is 15 twips, so the top goes from 2985 to 3000 and the label has to be placed
    // anew.
    drag(address, QPoint(0, 1));
    ASSERT_EQ(w->twipsOf(address).top(), 3000);
    QLabel *label = w->Label1[20];
    EXPECT_TRUE(label->isVisibleTo(w));
    EXPECT_EQ(label->text(), QStringLiteral("收件人地址："));
    // The label sits 30 twips lower than the top of its box.
    EXPECT_EQ(w->twipsOf(label).top(), 3030);
    // QRect::right() is the last pixel inside the rectangle, hence the 1 to reach the edge shared
    // with the box.
    EXPECT_EQ(label->geometry().right() + 1, address->x()); // right edge touches the box
}

// ------------------------------------------------------------------ element list

TEST_F(AdjustTest, TheElementListShowsEveryRowTickedByItsShownFlag) {
    enter();
    // isVisibleTo(w) tells whether the widget would show if w did, so the check holds without the
    // window being on screen.
    EXPECT_TRUE(t->Frame1->isVisibleTo(w));
    EXPECT_TRUE(t->Frame4->isVisibleTo(w));
    // The element list takes exactly the place of Frame3.
    EXPECT_EQ(t->Frame4->geometry(), w->Frame3->geometry());
    EXPECT_TRUE(w->TiaoZhengJieMian->isChecked());
    EXPECT_EQ(t->Grid1->maxRows(), 62);
    EXPECT_EQ(t->Grid1->cellType(4), platform::CellType::CheckBox);
    EXPECT_EQ(t->Grid1->colWidth(3), 15);
    EXPECT_EQ(t->Grid1->colWidth(4), 6);
    EXPECT_EQ(t->Grid1->text(4, listRow(QStringLiteral("收件人姓名"))), QStringLiteral("1"));
    EXPECT_EQ(t->Grid1->text(4, listRow(QStringLiteral("自定义1"))), QStringLiteral("0"));
}

// Two programs on one folder. The other deletes the newest layout row of the
// template shown here; in one case it then stores a row of another template,
// which takes its key; in another it stores the template's layout rows again
// in another order, so each key holds another element of the template (a
// template modified with a layout file). Ticking the element here leaves
// every row as stored, says the row is gone, and leaves the tick and the
// window as they were.
TEST_F(AdjustTest, ALayoutRowGoneElsewhereIsNotFlaggedEvenUnderItsKeyAndTheScreenStays) {
    // Snapshot of the whole table with keys and template names, so a flag written to a wrong row
    // or to another template's row shows up too.
    auto rows = [] {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 编号, 模板名称, 控件名称, 显示 from KD_界面设置 "
                                                       "order by 编号"))
                 .rows)
            out << r[0].toString() + ' ' + r[1].toString() + ' ' + r[2].toString() + ' ' + r[3].toString();
        return out;
    };
    // What the window shows of its elements.
    auto screen = [this] {
        // Visibility and position in pixels of the picture, boxes, tick boxes and labels. Ticking
        // an element can change both.
        QStringList out;
        QList<QWidget *> elements{w->Image1};
        for (QWidget *e : w->Text1)
            elements << e;
        for (QWidget *e : w->CheckBox2)
            elements << e;
        for (QWidget *e : w->Label1)
            elements << e;
        for (QWidget *e : elements) {
            const QRect g = e->geometry();
            out << QStringLiteral("%1 %2 %3,%4").arg(e->objectName()).arg(e->isVisibleTo(w)).arg(g.x()).arg(g.y());
        }
        return out;
    };
    // Each act gets its own database connection and the key of the newest row, and plays the other
    // program.
    const struct {
        const char *name;
        std::function<void(platform::Database &, const QVariant &key)> act;
    } cases[] = {
        {"deleted", [](platform::Database &other,
                       const QVariant &key) { other.exec(QStringLiteral("delete from KD_界面设置 where 编号 = ?"), {key}); }},
        {"replaced",
         [](platform::Database &other, const QVariant &key) {
             other.exec(QStringLiteral("delete from KD_界面设置 where 编号 = ?"), {key});
             // Names no key, so the row receives the one just freed, which was the highest.
             other.exec(QStringLiteral("insert into KD_界面设置(模板名称,控件名称,附加数据,显示) "
                                       "values('乙的模板', 'Text1(0)', '寄件人姓名', '1')"));
         }},
        {"stored again under other keys",
         [](platform::Database &other, const QVariant &key) {
             // The rows flagged as the newest one is take each other's keys,
             // so the newest key holds another element flagged the same.
             const QString columns = QStringLiteral("模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示");
             // Column 0 is the key and the last column the shown flag; the code below relies on
             // both places.
             const platform::RecordSet stored = other.query(
                 QStringLiteral("select 编号,%1 from KD_界面设置 where 模板名称 = ? order by 编号").arg(columns), {kSample});
             // Has to be read before the rows are deleted.
             const QVariant flag = other.scalar(QStringLiteral("select 显示 from KD_界面设置 where 编号 = ?"), {key});
             std::vector<size_t> alike;
             for (size_t i = 0; i < stored.rows.size(); ++i)
                 if (stored.rows[i].back() == flag)
                     alike.push_back(i);
             // With fewer than two such rows the newest key would go back to its own element and
             // the case would prove nothing.
             ASSERT_GE(alike.size(), 2u);
             // Deleting and storing again happen in one transaction, so the template is never seen
             // half empty.
             other.begin();
             other.exec(QStringLiteral("delete from KD_界面设置 where 模板名称 = ?"), {kSample});
             for (size_t i = 0; i < stored.rows.size(); ++i) {
                 std::vector<QVariant> row = stored.rows[i];
                 // Passes the keys round in a ring. If rows 2, 5 and 9 are alike, 2 takes the key
                 // of 5, 5 that of 9 and 9 that of 2. The set of keys stays the same, so none
                 // collides.
                 if (const auto at = std::find(alike.begin(), alike.end(), i); at != alike.end())
                     row[0] = stored.rows[alike[size_t(at - alike.begin() + 1) % alike.size()]][0];
                 other.exec(QStringLiteral("insert into KD_界面设置(编号,%1) values(?,?,?,?,?,?,?,?,?,?)").arg(columns),
                            QVariantList(row.begin(), row.end()));
             }
             other.commit();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Entered anew for each case, as every round ends by leaving the mode.
        enter();
        const platform::RecordSet newest = db().query(
            QStringLiteral("select 编号, 附加数据 from KD_界面设置 where 编号 = (select max(编号) from KD_界面设置)"));
        ASSERT_EQ(newest.size(), 1);
        const QString tag = newest.text(0, QStringLiteral("附加数据"));
        const int row = listRow(tag);
        ASSERT_GT(row, 0);
        // Runs after the list was filled, so the window still works with keys that no longer fit
        // the table.
        c.act(*testenv::openDb(home->dbPath()), newest.value(0, QStringLiteral("编号")));
        // The snapshots are taken after the other program's change, so they compare only what the
        // tick does.
        const QStringList before = rows();
        const QStringList shown = screen();
        const QString tick = t->Grid1->text(4, row);
        boxes->calls.clear();
        toggle(tag);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("该记录已在别处被删除，本次操作没有执行。")});
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(t->Grid1->text(4, row), tick);
        EXPECT_EQ(screen(), shown);
        w->TiaoZhengJieMian_Click(); // leaves the adjustment
        // Otherwise the next case would take this row of the other template for the newest one.
        db().exec(QStringLiteral("delete from KD_界面设置 where 模板名称 = '乙的模板'"));
    }
}

TEST_F(AdjustTest, UntickingThePictureShowsLabelsAndTickingHidesThem) {
    enter();
    // The sample shows its picture, so the first click hides it.
    toggle(KuaiDiDan::kPictureTag);
    EXPECT_FALSE(w->isShown(w->Image1));
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Image1")).show, QStringLiteral("0"));
    // A label appears just for boxes that are shown themselves; hidden boxes must not leave a
    // stray label.
    for (int i = 0; i < KuaiDiDan::kTextCount; ++i)
        EXPECT_EQ(w->Label1[i]->isVisibleTo(w), w->isShown(w->Text1[i])) << i;
    // Makes sure the loop above did not pass with every label hidden.
    EXPECT_TRUE(w->Label1[13]->isVisibleTo(w));

    toggle(KuaiDiDan::kPictureTag);
    EXPECT_TRUE(w->isShown(w->Image1));
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Image1")).show, QStringLiteral("1"));
    for (QLabel *label : w->Label1)
        EXPECT_FALSE(label->isVisibleTo(w));
}

TEST_F(AdjustTest, TickingAHiddenBoxPutsItAtTheMarkerAndWritesTheFlagAtOnce) {
    enter();
    QLineEdit *custom = box(QStringLiteral("自定义1"));
    ASSERT_FALSE(w->isShown(custom));
    // Puts the box away from the marker and gives it a size other than the stored one, so a move
    // and an early save can both be noticed.
    w->placeTwips(custom, QRectF(5000, 5000, 1700, 330));
    toggle(QStringLiteral("自定义1"));
    EXPECT_TRUE(w->isShown(custom));
    // Only the position jumps to the marker at (210, 555); the size stays.
    EXPECT_EQ(w->twipsOf(custom), QRectF(210, 555, 1700, 330));
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(24)")).show, QStringLiteral("1"));
    // The position waits for the layout save: closing now keeps only the flag.
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(24)")).left, QStringLiteral("210"));
    // The table still has 1800 while the box on screen is 1700 wide, so ticking wrote the flag
    // alone.
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(24)")).width, QStringLiteral("1800"));

    toggle(QStringLiteral("自定义1"));
    EXPECT_FALSE(w->isShown(custom));
    // Hiding a box must take its label along.
    EXPECT_FALSE(w->Label1[24]->isVisibleTo(w));
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(24)")).show, QStringLiteral("0"));
}

TEST_F(AdjustTest, TickingATickBoxPutsItAtTheMarker) {
    enter();
    QCheckBox *tick = w->CheckBox2[2];
    w->placeTwips(tick, QRectF(4000, 4000, 210, 225));
    toggle(QStringLiteral("勾选3")); // shown: hides it
    EXPECT_FALSE(w->isShown(tick));
    // The second click shows it again, and showing is what moves it to the marker.
    toggle(QStringLiteral("勾选3"));
    EXPECT_TRUE(w->isShown(tick));
    EXPECT_EQ(w->twipsOf(tick), QRectF(210, 555, 210, 225));
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("CheckBox2(2)")).show, QStringLiteral("1"));
}

TEST_F(AdjustTest, ARowOfAnUnknownElementChangesNothing) {
    // Inserted before entering, so that the list includes it. Its control name Text1(99) fits no
    // element of the window.
    db().exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                             "values(9001,?,'KuaiDiDan','Text1(99)','旧字段','100','100','0','0','1')"),
              {kSample});
    enter();
    toggle(QStringLiteral("旧字段"));
    // The tick finds no element to act on, so the stored flag stays 1 and no message appears.
    EXPECT_EQ(db().scalar(QStringLiteral("select 显示 from KD_界面设置 where 编号=9001")).toString(),
              QStringLiteral("1"));
    EXPECT_TRUE(boxes->calls.empty());
}

// ------------------------------------------------------------------ leaving

TEST_F(AdjustTest, LeavingThroughTheMenuSavesAndRefillsTheReopenedWaybill) {
    // A printed waybill with only some fields filled: the name and one tick. The sequence number
    // typed below points at it.
    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK(序号,模板名称,收件人姓名,勾选3) values(7,?,'李四','√')"),
              {kSample});
    w->KaiDanXuHao->setText(QStringLiteral("7"));
    enter();
    drag(box(QStringLiteral("收件人姓名")), QPoint(2, 0));
    w->TiaoZhengJieMian_Click();
    EXPECT_FALSE(w->adjustMode());
    EXPECT_FALSE(w->TiaoZhengJieMian->isChecked());
    EXPECT_FALSE(t->Frame1->isVisibleTo(w));
    EXPECT_FALSE(t->Frame4->isVisibleTo(w));
    // 7935 plus 2 pixels of 15 twips is 7965.
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(13)")).left, QStringLiteral("7965"));
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("李四"));
    EXPECT_TRUE(w->CheckBox2[2]->isChecked());
    // Boxes show their tags during the mode. A field without a stored value must end up empty, not
    // keep its tag.
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QString());
}

// A layout save whose later row fails keeps the stored layout, shows the
// error and stays in the adjustment mode with the box where the user put it.
TEST_F(AdjustTest, AFailedLayoutSaveKeepsTheStoredLayoutAndTheMode) {
    enter();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    drag(name, QPoint(2, 0));
    const QPoint moved = name->pos();
    // Lets the update of one tick box row fail, so the save breaks off in the middle of the
    // layout.
    db().exec(QStringLiteral("create trigger 满 before update on KD_界面设置 when new.控件名称 = 'CheckBox2(0)' "
                             "begin select raise(abort, '磁盘已满'); end"));
    boxes->calls.clear();
    w->TiaoZhengJieMian_Click();
    EXPECT_TRUE(w->adjustMode());
    EXPECT_TRUE(w->TiaoZhengJieMian->isChecked());
    EXPECT_TRUE(t->Frame1->isVisibleTo(w));
    EXPECT_EQ(name->pos(), moved);
    // The moved box's row still has its old value: the save applies as a whole or not at all.
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(13)")).left, QStringLiteral("7935"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan，过程：save_JieMian,")));
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("磁盘已满")));

    // With the trigger gone the same click succeeds and stores the position kept on screen,
    // without the box being dragged again.
    db().exec(QStringLiteral("drop trigger 满"));
    w->TiaoZhengJieMian_Click();
    EXPECT_FALSE(w->adjustMode());
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(13)")).left, QStringLiteral("7965"));
}

TEST_F(AdjustTest, LeavingAfterASaveRefillsFromTheWorkRowNotAnUnrelatedPrintedOne) {
    // This printed waybill has the number that the new one is about to get, which makes the two
    // easy to mix up.
    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK(序号,模板名称,收件人姓名) values(1,?,'旧单')"), {kSample});
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("王五"));
    ASSERT_TRUE(w->save_data());
    // Confirms that the numbers collide; without that the test would prove nothing.
    ASSERT_EQ(w->KaiDanXuHao->text(), QStringLiteral("1"));
    enter();
    w->TiaoZhengJieMian_Click();
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("王五"));
}

TEST_F(AdjustTest, LeavingWithoutAKeyOrThroughThePanelLeavesTheBoxesEmpty) {
    enter();
    // The number box was never filled, so there is nothing to refill the boxes from.
    w->TiaoZhengJieMian_Click();
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QString());

    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK(序号,模板名称,收件人姓名) values(7,?,'李四')"), {kSample});
    w->KaiDanXuHao->setText(QStringLiteral("7"));
    // Both panel buttons leave the mode. Unlike the menu, they do not refill the boxes, although
    // waybill 7 exists and its number is set.
    for (QPushButton *button : {t->PushButton1_3, t->Command1}) {
        enter();
        drag(box(QStringLiteral("收件人姓名")), QPoint(1, 0));
        button->click();
        QApplication::processEvents(); // the click runs queued
        EXPECT_FALSE(w->adjustMode());
        EXPECT_FALSE(w->TiaoZhengJieMian->isChecked());
        EXPECT_FALSE(t->Frame4->isVisibleTo(w));
        EXPECT_FALSE(t->Frame1->isVisibleTo(w));
        EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QString());
    }
    // Each round moved the box by one pixel, so 7935 + 15 + 15 = 7965 shows that both buttons
    // saved the layout.
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Text1(13)")).left, QStringLiteral("7965"));
}

TEST_F(AdjustTest, TheMenuItemEntersAndLeavesByItsTick) {
    w->TiaoZhengJieMian->trigger(); // the click itself runs after the menu
    // Not yet in the mode: the handler is queued and runs only when events are processed.
    EXPECT_FALSE(w->adjustMode());
    QApplication::processEvents();
    EXPECT_TRUE(w->adjustMode());
    EXPECT_TRUE(w->TiaoZhengJieMian->isChecked());
    w->TiaoZhengJieMian->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w->adjustMode());
    EXPECT_FALSE(w->TiaoZhengJieMian->isChecked());
}

TEST_F(AdjustTest, ANewWaybillHidesThePanelButStaysInTheMode) {
    enter();
    // Starting a new waybill puts away the panel but does not leave the mode or end the
    // adjustment.
    w->KaiXinDan();
    EXPECT_FALSE(t->Frame1->isVisibleTo(w));
    EXPECT_TRUE(w->adjustMode());
}

// ------------------------------------------------------------------ picture size

TEST_F(AdjustTest, DoubleClickOnThePictureOpensItsSizeWindowOverTheWindow) {
    std::vector<QWidget *> shown; // the owners of the windows shown
    QString width;
    // Acts as the user in the size window: notes its owner and the width it shows, then presses
    // one button, which here adds 100 to the width.
    platform::setModalAnswerer([&](QWidget *dlg) {
        shown.push_back(dlg->parentWidget());
        auto *size = qobject_cast<imageChiCunSet *>(dlg);
        if (size) {
            width = size->Text1[0]->text();
            size->Command1_Click(1);
        }
        return 0;
    });
    t->Image1_DblClick(); // outside the mode: nothing
    EXPECT_TRUE(shown.empty());
    enter();
    mouse(w->Image1, QEvent::MouseButtonDblClick, QPoint(9, 9), Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    // The answerer refers to locals of this test, so it is removed once the window has been
    // answered.
    platform::setModalAnswerer({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], w);
    EXPECT_EQ(width, QStringLiteral("13039")); // the sample's stored size
    // 13039 + 100 = 13139; position and height stay as they were.
    EXPECT_EQ(w->twipsOf(w->Image1), QRectF(225, 1020, 13139, 7200));
    // The next layout save stores the size in the picture's row.
    w->TiaoZhengJieMian_Click();
    EXPECT_EQ(layoutRow(kSample, QStringLiteral("Image1")).width, QStringLiteral("13139"));
}

// ------------------------------------------------------------------ the small test window

TEST(CeShi2Window, ControlsFollowThePointerAndTheBoxReportsWhereItIs) {
    CeShi2 c;
    EXPECT_EQ(c.windowTitle(), QStringLiteral("用户自由移动控件"));
    const QPoint text = c.Text1->pos();
    // This window has no mode to enter: its controls can be dragged at once.
    drag(c.Text1, QPoint(4, 2), Qt::LeftButton, 2);
    EXPECT_EQ(c.Text1->pos(), text + QPoint(4, 2));
    // The label reports twips, so pixel positions are multiplied by 15 after the drag is added.
    EXPECT_EQ(c.Label1->text(),
              QStringLiteral("text1.top=%1text1.left=%2").arg((text.y() + 2) * 15).arg((text.x() + 4) * 15));
    // The casts give the list one common type; pointers to different widget classes could not be
    // deduced together.
    for (QWidget *moved : {static_cast<QWidget *>(c.Label1), static_cast<QWidget *>(c.Command1),
                           static_cast<QWidget *>(c.CheckBox[1])}) {
        const QPoint before = moved->pos();
        drag(moved, QPoint(-3, 5));
        EXPECT_EQ(moved->pos(), before + QPoint(-3, 5)) << moved->objectName().toStdString();
    }
    // The second button is the counterexample: it does not follow the pointer.
    const QPoint fixed = c.Command2->pos();
    drag(c.Command2, QPoint(6, 6));
    EXPECT_EQ(c.Command2->pos(), fixed);
}

} // namespace
