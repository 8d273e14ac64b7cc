// The report designer: its view is the renderer's page, and mouse, keys and
// settings change exactly the control they are aimed at.
#include "platform/report/designcanvas.h"
#include "platform/report/designer.h"
#include "platform/report/document.h"
#include "platform/report/layoutio.h"
#include "platform/seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace platform::report;
using Ref = DesignCanvas::Ref;

namespace {

// Positions and sizes are centimetres inside the band, page margins not counted. `fieldOrText`
// becomes the field name for Field and Summary and the static text for the other types, so a Line
// can pass {}.
Control box(ControlType type, const QString &fieldOrText, double x, double y, double w = 3, double h = 0.7) {
    Control c;
    c.type = type;
    (type == ControlType::Field || type == ControlType::Summary ? c.field : c.text) = fieldOrText;
    c.x = Length::cm(x), c.y = Length::cm(y), c.width = Length::cm(w), c.height = Length::cm(h);
    return c;
}

// A waybill layout: one detail band as tall as the paper.
Layout waybill() {
    // The tests address these controls by their index in the detail band: 0 name, 1 address, 2
    // caption, 3 rule, 4 hidden. Adding one in between shifts every Ref written out below.
    Layout l;
    l.title = QStringLiteral("测试单");
    l.page.width = Length::cm(23);
    l.page.height = Length::cm(12.7);
    l.page.marginLeft = Length::cm(0.4);
    l.page.marginTop = Length::cm(0.3);
    Control name = box(ControlType::Field, QStringLiteral("收件人姓名"), 2, 1.5);
    name.name = QStringLiteral("收件人姓名");
    Control addr = box(ControlType::Field, QStringLiteral("收件人地址"), 2, 3, 8, 1.2);
    addr.wordWrap = true;
    Control caption = box(ControlType::Text, QStringLiteral("第{page}页 {title}"), 15, 0.5);
    Control rule = box(ControlType::Line, {}, 1, 5, 10, 0);
    Control hidden = box(ControlType::Field, QStringLiteral("备注"), 12, 8);
    hidden.visible = false;
    // 12.4 cm of band under the 0.3 cm top margin fill the 12.7 cm paper exactly. The hidden
    // control has to stay last, as one test drops it with pop_back().
    l.detail = Band{true, Length::cm(12.4), true, false, {name, addr, caption, rule, hidden}};
    return l;
}

// The column names equal the field names used in waybill(), the hidden control's included, so
// every bound box there has a value to show.
platform::RecordSet oneRow() {
    platform::RecordSet rs;
    rs.columns = {QStringLiteral("收件人姓名"), QStringLiteral("收件人地址"), QStringLiteral("备注")};
    rs.rows = {{QStringLiteral("张三丰"), QStringLiteral("武当山"), QStringLiteral("轻放")}};
    return rs;
}

void send(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // As Qt reports real input, a move names no button of its own and only lists those held in
    // `buttons`. sendEvent() delivers at once, so a caller can check the result on its next line.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The halfway move makes the drag arrive in two steps, as from a real mouse; the undo test relies
// on this to show that several moves still make one undo step. On release no button is held any
// more.
void drag(QWidget *w, QPointF from, QPointF to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(w, QEvent::MouseMove, to, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Band coordinates as stored in the control, whereas canvas.controlRect() gives page coordinates
// with the margins added.
QRectF geometry(const Control &c) { return QRectF(c.x.toCm(), c.y.toCm(), c.width.toCm(), c.height.toCm()); }

// ------------------------------------------------------------------ the view is the print

TEST(DesignPage, AWaybillLayoutLooksExactlyLikeItsPrintedPage) {
    Layout l = waybill();
    l.detail.controls.pop_back(); // hidden controls are not printed
    const platform::RecordSet rows = oneRow();
    // One input feeds both builders, so a difference between the two pages can only come from the
    // builders.
    BuildInput in{&l, &rows, {}, QStringLiteral("测试单"), {}, {}};
    const Document printed = buildDocument(in);
    const DesignPage design = buildDesignPage(in);
    // The sizes are asserted before the loop because it indexes the printed items by the design
    // page's count.
    ASSERT_EQ(printed.pages.size(), 1u);
    ASSERT_EQ(design.page.items.size(), printed.pages[0].items.size());
    for (size_t i = 0; i < design.page.items.size(); ++i) {
        EXPECT_EQ(design.page.items[i].rect, printed.pages[0].items[i].rect) << i;
        EXPECT_EQ(design.page.items[i].text, printed.pages[0].items[i].text) << i;
        EXPECT_EQ(design.refs[i], (Ref{2, int(i)})) << i; // page header, report header, detail
    }
    // Item 2 is the caption "第{page}页 {title}": the design page fills in its placeholders as the
    // print does, page 1 and the title.
    EXPECT_EQ(design.page.items[2].text, QStringLiteral("第1页 测试单"));
    EXPECT_EQ(design.size, QSizeF(23, 12.7));
}

TEST(DesignPage, BandsStandOneBelowTheOtherInPaperOrderWithHiddenControls) {
    Layout l;
    l.page.height = Length::cm(5);
    Control hidden = box(ControlType::Text, QStringLiteral("隐藏"), 0, 0.1);
    hidden.visible = false;
    // The bands are assigned out of paper order, so the order found below has to come from
    // buildDesignPage().
    l.pageFooter = Band{true, Length::cm(1), true, false, {box(ControlType::Text, QStringLiteral("页脚"), 0, 0)}};
    l.reportHeader = Band{true, Length::cm(2), false, false, {hidden}};
    l.pageHeader = Band{true, Length::cm(1.5), true, false, {box(ControlType::Text, QStringLiteral("页眉"), 1, 0.2)}};
    l.detail = Band{true, Length::cm(3), true, false, {box(ControlType::Field, QStringLiteral("品名"), 0.5, 0)}};
    // Without a record set the detail's field has nothing to show, yet its item must still be
    // placed, with an empty text.
    const DesignPage d = buildDesignPage(BuildInput{&l, nullptr, {}, {}, {}, {}});
    struct Expect {
        const char *text;
        int band;
        double top;
    };
    // Each top is the heights of the bands above plus the control's own y: 0.2; 1.5 + 0.1 = 1.6;
    // 1.5 + 2 = 3.5; 1.5 + 2 + 3 = 6.5. The footer is band 4; number 3 does not occur in this
    // layout.
    const Expect expected[] = {{"页眉", 0, 0.2}, {"隐藏", 1, 1.6}, {"", 2, 3.5}, {"页脚", 4, 6.5}};
    ASSERT_EQ(d.page.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(d.page.items[i].text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(d.refs[i].band, expected[i].band) << i;
        EXPECT_DOUBLE_EQ(d.page.items[i].rect.top(), expected[i].top) << i;
    }
    // 1.5 + 2 + 3 + 1 = 7.5, the heights of the four bands present.
    EXPECT_DOUBLE_EQ(d.size.height(), 7.5); // longer than the 5 cm paper: every band has its room
}

// ------------------------------------------------------------------ the canvas

class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.setLayout(waybill());
        canvas.setRows(oneRow());
    }
    // Pixel at a point of a control, given in centimetres from its top-left corner.
    QPointF at(Ref r, double dx = 0.3, double dy = 0.3) const {
        // The default offset of 0.3 cm falls inside the name box (3 x 0.7) and the address box (8
        // x 1.2), away from their corners, so a press there takes the box and not a resize handle.
        return canvas.toPixels(canvas.controlRect(r).topLeft() + QPointF(dx, dy));
    }
    const Control &control(int i) const { return canvas.layout().detail.controls[size_t(i)]; }
    // Taking the difference of two points cancels whatever offset the paper has inside the widget.
    double pxPerCm() const { return canvas.toPixels({1, 0}).x() - canvas.toPixels({0, 0}).x(); }
    DesignCanvas canvas;
    // Band 2 is the detail; the second number is the index in waybill()'s list of controls.
    const Ref name{2, 0}, address{2, 1}, rule{2, 3};
};

TEST_F(Canvas, ShowsSampleValuesAndNamesTheEmptyFields) {
    EXPECT_EQ(canvas.designPage().page.items[0].text, QStringLiteral("张三丰"));
    // With no rows the canvas shows the field's name in brackets, where buildDesignPage() alone
    // leaves the text empty.
    canvas.setRows({});
    EXPECT_EQ(canvas.designPage().page.items[0].text, QStringLiteral("[收件人姓名]"));
    EXPECT_EQ(canvas.designPage().page.items[4].text, QStringLiteral("[备注]")); // hidden, still placed
}

TEST_F(Canvas, ClickSelectsTheBoxUnderThePointerAndEmptyPaperNone) {
    send(&canvas, QEvent::MouseButtonPress, at(address), Qt::LeftButton);
    send(&canvas, QEvent::MouseButtonRelease, at(address), Qt::NoButton);
    EXPECT_EQ(canvas.selected(), address);
    // With the margins the rule runs from (1.4, 5.3) to (11.4, 5.3) on the page. The press is at
    // its middle and 2 pixels below, so it hits only if a line of no height has some tolerance
    // around it.
    send(&canvas, QEvent::MouseButtonPress, canvas.toPixels({6.4, 5.3}) + QPointF(0, 2), Qt::LeftButton); // near the line
    EXPECT_EQ(canvas.selected(), rule);
    send(&canvas, QEvent::MouseButtonPress, canvas.toPixels({20, 11}), Qt::LeftButton);
    EXPECT_FALSE(canvas.selected().valid());
    EXPECT_EQ(canvas.layout(), waybill()); // clicks change nothing
}

TEST_F(Canvas, DragMovesTheBoxByThePointersWayAndUndoPutsItBack) {
    const QRectF before = geometry(control(0));
    const double px = pxPerCm();
    // 2 cm right and 0.5 cm down take the box from (2, 1.5) to (4, 2). The arguments are worked
    // out before the first event, so the end point does not shift with the box.
    drag(&canvas, at(name), at(name) + QPointF(2 * px, 0.5 * px));
    EXPECT_NEAR(control(0).x.toCm(), before.x() + 2, 0.01);
    EXPECT_NEAR(control(0).y.toCm(), before.y() + 0.5, 0.01);
    // 0.4 is the left margin, which page coordinates include.
    EXPECT_EQ(control(0).width, Length::cm(before.width()));
    // The view follows: the item is drawn where the control now is.
    EXPECT_NEAR(canvas.controlRect(name).x(), 0.4 + control(0).x.toCm(), 1e-9);
    // Every other control is untouched.
    Layout expected = waybill();
    // The moved control is copied into the expectation, so the comparison covers everything else
    // in the layout; its own position was checked above.
    expected.detail.controls[0] = control(0);
    EXPECT_EQ(canvas.layout(), expected);
    ASSERT_TRUE(canvas.undo()); // the whole drag is one step
    EXPECT_EQ(canvas.layout(), waybill());
    // Nothing left to undo also shows that setLayout() and setRows() in SetUp() made no undo
    // steps.
    EXPECT_FALSE(canvas.canUndo());
}

TEST_F(Canvas, HandlesResizeBoxesAndMoveLineEnds) {
    struct Case {
        const char *what;
        Ref target;
        QPointF handleCm; // from the control's top-left
        QPointF moveCm;
        QRectF expected; // x, y, width, height
    };
    // Expected values are in band coordinates. The address starts as (2, 3, 8, 1.2): its left edge
    // moved by 1.5 gives x 3.5 and width 6.5. Its top edge moved by 5 would pass the bottom at
    // 4.2, so it stops at 4.1 with height 0.1. The rule runs from (1, 5) to (11, 5): moving its
    // start to (2, 4) leaves the end in place, hence 9 x 1.
    const Case cases[] = {
        {"bottom-right corner grows", address, {8, 1.2}, {1, 0.5}, {2, 3, 9, 1.7}},
        {"left edge keeps the right edge", address, {0, 0.6}, {1.5, 0}, {3.5, 3, 6.5, 1.2}},
        {"top edge stops at the smallest box", address, {4, 0}, {0, 5}, {2, 4.1, 8, 0.1}},
        {"line end", rule, {10, 0}, {-2, 1}, {1, 5, 8, 1}},
        {"line start", rule, {0, 0}, {1, -1}, {2, 4, 9, 1}},
    };
    for (const Case &c : cases) {
        // Every case starts from the untouched layout, so the expected numbers do not build on one
        // another.
        canvas.setLayout(waybill());
        canvas.select(c.target);
        const QPointF from = canvas.toPixels(canvas.controlRect(c.target).topLeft() + c.handleCm);
        drag(&canvas, from, from + c.moveCm * pxPerCm());
        const Control &got = control(c.target.control);
        // The tolerance is just over 0.01 cm, since a drag goes through pixels and may land a
        // hundredth off.
        EXPECT_NEAR(got.x.toCm(), c.expected.x(), 0.011) << c.what;
        EXPECT_NEAR(got.y.toCm(), c.expected.y(), 0.011) << c.what;
        EXPECT_NEAR(got.width.toCm(), c.expected.width(), 0.011) << c.what;
        EXPECT_NEAR(got.height.toCm(), c.expected.height(), 0.011) << c.what;
    }
}

TEST_F(Canvas, ArrowKeysMoveAndResizeInMillimetreSteps) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int times;
        QRectF expected; // the name box starts at 2, 1.5, 3 x 0.7
    };
    // A plain arrow moves by 0.1 cm, Ctrl makes the step 0.01 cm, and Shift changes the size
    // instead of the position. So ten presses right give 2 + 1 = 3, five with Ctrl left give 2 -
    // 0.05 = 1.95, and three down with both give 0.7 + 0.03 = 0.73. Forty presses up would reach
    // -2.5 and stop at 0.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 10, {3, 1.5, 3, 0.7}},
        {Qt::Key_Up, Qt::NoModifier, 3, {2, 1.2, 3, 0.7}},
        {Qt::Key_Left, Qt::ControlModifier, 5, {1.95, 1.5, 3, 0.7}},
        {Qt::Key_Up, Qt::NoModifier, 40, {2, 0, 3, 0.7}}, // not off the band's top
        {Qt::Key_Right, Qt::ShiftModifier, 4, {2, 1.5, 3.4, 0.7}},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 3, {2, 1.5, 3, 0.73}},
    };
    for (const Case &c : cases) {
        canvas.setLayout(waybill());
        canvas.select(name);
        for (int i = 0; i < c.times; ++i)
            QTest::keyClick(&canvas, c.key, c.mods);
        // Key steps do not pass through pixels, so they are held to 1e-9, far tighter than the
        // drags.
        EXPECT_NEAR(control(0).x.toCm(), c.expected.x(), 1e-9) << c.key << " x" << c.times;
        EXPECT_NEAR(control(0).y.toCm(), c.expected.y(), 1e-9) << c.key << " x" << c.times;
        EXPECT_NEAR(control(0).width.toCm(), c.expected.width(), 1e-9) << c.key << " x" << c.times;
        EXPECT_NEAR(control(0).height.toCm(), c.expected.height(), 1e-9) << c.key << " x" << c.times;
        EXPECT_EQ(control(1), waybill().detail.controls[1]);
    }
    // Without a selection the keys edit nothing.
    canvas.setLayout(waybill());
    // The last case left the name box selected, so this also needs setLayout() to drop the
    // selection.
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_EQ(canvas.layout(), waybill());
}

TEST_F(Canvas, DeleteRemovesTheSelectionAndCtrlZBringsItBack) {
    canvas.select(address);
    QTest::keyClick(&canvas, Qt::Key_Delete);
    ASSERT_EQ(canvas.layout().detail.controls.size(), 4u);
    // The caption has moved up from index 2 to 1. A selection kept at index 1 would now point at
    // it, which is why the next check wants none.
    EXPECT_EQ(control(1).text, QStringLiteral("第{page}页 {title}"));
    EXPECT_FALSE(canvas.selected().valid());
    QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(canvas.layout(), waybill());
}

TEST_F(Canvas, FieldDroppedOnThePaperLandsWhereItWasDropped) {
    QMimeData data;
    // The payload of a field drag is the bare field name in UTF-8.
    data.setData(DesignCanvas::kFieldMime, QStringLiteral("收件人手机").toUtf8());
    const QPointF drop = canvas.toPixels({10.4, 7.3});
    // A drop follows only an accepted enter in real use. Both events are sent by hand here, so the
    // acceptance is asserted separately.
    QDragEnterEvent enter(drop.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent e(drop, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &e);
    ASSERT_EQ(canvas.layout().detail.controls.size(), 6u);
    const Control &c = control(5);
    EXPECT_EQ(c.type, ControlType::Field);
    EXPECT_EQ(c.field, QStringLiteral("收件人手机"));
    EXPECT_EQ(c.name, QStringLiteral("收件人手机"));
    // Band coordinates: the margins are not part of them.
    EXPECT_NEAR(c.x.toCm(), 10.0, 0.011);
    // 7.3 on the page less the 0.3 cm top margin; likewise 10.4 - 0.4 = 10.0 for x.
    EXPECT_NEAR(c.y.toCm(), 7.0, 0.011);
    // The new control is appended, after the five of waybill(), and becomes the selection.
    EXPECT_EQ(canvas.selected(), (Ref{2, 5}));
}

// ------------------------------------------------------------------ the settings beside the canvas

TEST(Designer, SettingsChangeOnlyTheSelectedBox) {
    Designer d;
    d.setFields({QStringLiteral("收件人姓名"), QStringLiteral("收件人地址"), QStringLiteral("收件人手机")});
    d.setLayout(waybill());
    d.canvas()->select(Ref{2, 2}); // the static text
    ASSERT_TRUE(d.boxGroup->isEnabled());
    EXPECT_TRUE(d.text->isEnabled());
    EXPECT_EQ(d.text->text(), QStringLiteral("第{page}页 {title}"));

    // The widgets are set directly; their change signals carry each value to the selected control,
    // as a user's edit would.
    d.boxLeft->setValue(12.5);
    d.fontFamily->setCurrentText(QStringLiteral("黑体"));
    d.fontSize->setValue(14);
    d.bold->setChecked(true);
    d.align->setCurrentIndex(1);
    d.wordWrap->setChecked(true);
    d.shrinkToFit->setChecked(true);
    QTest::keyClicks(d.text, QStringLiteral("!"));

    // The same changes are made by hand on a fresh layout, so a setting that reached another
    // control or the page would fail the comparison.
    Layout expected = waybill();
    Control &t = expected.detail.controls[2];
    t.x = Length::cm(12.5);
    t.font.family = QStringLiteral("黑体");
    t.font.size = 14;
    t.font.bold = true;
    t.align = HAlign::Center;
    t.wordWrap = true;
    t.shrinkToFit = true;
    t.text += QLatin1Char('!');
    EXPECT_EQ(d.layout(), expected);

    // Bound to a field, then static again with its text kept.
    d.source->setCurrentIndex(3);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test emits
    // it itself. Entry 0 is static text and the fields follow in the order of setFields(), which
    // makes 3 the phone field.
    emit d.source->activated(3);
    EXPECT_EQ(d.layout().detail.controls[2].type, ControlType::Field);
    EXPECT_EQ(d.layout().detail.controls[2].field, QStringLiteral("收件人手机"));
    EXPECT_FALSE(d.text->isEnabled());
    d.source->setCurrentIndex(0);
    emit d.source->activated(0);
    EXPECT_EQ(d.layout().detail.controls[2].type, ControlType::Text);
    EXPECT_EQ(d.layout().detail.controls[2].text, t.text);

    // Selecting another box shows its settings and edits nothing.
    const Layout now = d.layout();
    // Selecting fills the widgets with the new box's values, and that must not be written back as
    // an edit; the comparison with `now` below would show it.
    d.canvas()->select(Ref{2, 1});
    EXPECT_DOUBLE_EQ(d.boxWidth->value(), 8);
    EXPECT_TRUE(d.wordWrap->isChecked());
    EXPECT_EQ(d.source->currentText(), QStringLiteral("收件人地址"));
    EXPECT_EQ(d.layout(), now);
}

TEST(Designer, PageSizeAndOrientationKeepAFullPageDetailBandFull) {
    Designer d;
    Layout l = waybill();
    l.page.marginTop = Length::cm(0);
    // With no top margin, 12.7 cm is the whole paper height, which makes this a full-page band.
    l.detail.height = Length::cm(12.7);
    d.setLayout(l);
    d.pageWidth->setValue(24);
    d.pageHeight->setValue(14);
    EXPECT_EQ(d.layout().page.width, Length::cm(24));
    EXPECT_EQ(d.layout().page.height, Length::cm(14));
    // The band was as tall as the page and follows it from 12.7 to 14 cm.
    EXPECT_EQ(d.layout().detail.height, Length::cm(14));
    d.orientation->setCurrentIndex(1);
    EXPECT_EQ(d.layout().page.orientation, Orientation::Landscape);
    EXPECT_EQ(d.layout().detail.height, Length::cm(24)); // the page as printed is now 24 cm high
    EXPECT_EQ(d.layout().detail.controls, l.detail.controls);
}

TEST(Designer, FieldsAddedFromTheListGoOneBelowTheOther) {
    Designer d;
    d.setFields({QStringLiteral("内容"), QStringLiteral("数量")});
    d.setLayout(Layout());
    ASSERT_FALSE(d.layout().detail.present);
    // One field comes through the list's double click and the other through addField(), so both
    // ways must share the same placing.
    emit d.fieldList->itemDoubleClicked(d.fieldList->item(0));
    d.addField(QStringLiteral("数量"));
    ASSERT_TRUE(d.layout().detail.present); // made for the first box
    ASSERT_EQ(d.layout().detail.controls.size(), 2u);
    const Control &a = d.layout().detail.controls[0], &b = d.layout().detail.controls[1];
    EXPECT_EQ(a.field, QStringLiteral("内容"));
    EXPECT_EQ(b.field, QStringLiteral("数量"));
    EXPECT_EQ(a.x, b.x);
    // The second box starts 0.8 cm below the first, at the same x.
    EXPECT_NEAR(b.y.toCm() - a.y.toCm(), 0.8, 1e-9);
}

} // namespace

// A layout the designer lets grow past what the reader takes could be saved
// but never opened again: the designer stops at the reader's limit.
TEST_F(Canvas, TheDesignerStopsAtTheControlsALayoutMayHoldAndWhatItMakesReadsBack) {
    // Set up before the first control is added, so it records any message box shown from then on.
    platform::MsgBoxRecorder boxes;
    // The five controls of waybill() count towards the limit. The assertion inside the loop ends
    // the test if a control is refused early; otherwise the count would never grow and the loop
    // never finish.
    while (canvas.layout().detail.controls.size() < size_t(kMaxLayoutControls))
        ASSERT_TRUE(canvas.addControl(DesignCanvas::line(), {5, 5}).valid());
    EXPECT_TRUE(boxes.calls.empty());
    const Layout full = canvas.layout();
    // Exactly at the limit the reader must still accept what the writer made.
    EXPECT_EQ(readLayout(writeLayout(full)), full);

    // One more is refused with an invalid Ref, an unchanged layout and a single message.
    EXPECT_FALSE(canvas.addControl(DesignCanvas::textBox(QStringLiteral("文字")), {5, 5}).valid());
    EXPECT_EQ(canvas.layout(), full);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("一个报表格式最多只能有 500 个控件，不能再添加。")});
}
