/*
 * Shows a report layout as an editable page and turns mouse, key and drop input into changes of
 * it. m_layout is the source; rebuild derives from it m_design, the drawn page whose refs lead
 * from an item back to its band and control, and hit tests, handles and painting work on m_design.
 * An edit saves the layout with pushUndo, changes it, brings the page up to date with rebuild, or
 * with geometryChanged when only the selected control's place or size changed, and signals
 * layoutChanged. Layout geometry is in centimetres; toPixels and toCm convert it.
 */
#include "platform/report/designcanvas.h"

#include "platform/report/layoutio.h"
#include "platform/report/renderer.h"
#include "platform/seams.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace platform::report {

const QString DesignCanvas::kFieldMime = QStringLiteral("application/x-molu-report-field");

namespace {

constexpr int kMargin = 16;          // desk around the paper, pixels
constexpr double kHandle = 7.0;      // handle squares, pixels
constexpr double kMinSize = 0.1;     // smallest box, cm
constexpr double kStep = 0.1;        // arrow key, cm
constexpr double kFineStep = 0.01;   // Ctrl+arrow, cm
constexpr size_t kUndoDepth = 200;
const QColor kPlaceholder(0x90, 0x90, 0x90);
const QColor kFrame(0x8f, 0xb4, 0xe8);
const QColor kSelection(0x1f, 0x5f, 0xd0);

// A drag moves by whole tenths of a millimetre; positions typed elsewhere
// keep their own precision, without the noise of the additions.
double snap(double cm) { return std::round(cm * 100.0) / 100.0; }
// A sum such as 0.1 + 0.2 comes out as 0.30000000000000004. Six decimals bring it back to 0.3,
// while a typed 1.2345 stays as it is.
double tidy(double cm) { return std::round(cm * 1e6) / 1e6; }

bool isLine(const Control &c) { return c.type == ControlType::Line; }

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // t is how far along the segment the nearest point lies, clamped so that past an end the
    // distance is to that end. From (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped to 1,
    // and a distance of 5. A segment of no length uses t = 0 and avoids dividing by zero.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

} // namespace

DesignCanvas::DesignCanvas(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // paintEvent starts by filling the whole widget, so Qt need not clear the background before
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    rebuild();
}

// ---------------------------------------------------------------- state

void DesignCanvas::setLayout(const Layout &layout) {
    m_layout = layout;
    m_undo.clear();
    m_selected = {};
    rebuild();
    // The signals go out before the message about pictures, so listeners already follow the new
    // layout when it appears.
    emit selectionChanged();
    emit layoutChanged();
    // Said once, as the layout is opened, not at every edit that draws it again.
    if (!m_design.tooLargePictures.isEmpty())
        msgbox(tooLargePicturesText(m_design.tooLargePictures), MsgIcon::Exclamation, MsgButtons::Ok,
               QStringLiteral("提示"));
}

void DesignCanvas::setRows(const RecordSet &rows) {
    m_rows = rows;
    rebuild();
}

void DesignCanvas::setTitle(const QString &title) {
    m_title = title;
    rebuild();
}

void DesignCanvas::setBackground(const QImage &image) {
    m_background = image;
    // paintEvent scales again only when the pixmap's size differs from the paper's. A new picture
    // on the same paper would pass that test, so the old pixmap has to be emptied here.
    m_backgroundScaled = QPixmap();
    update();
}

void DesignCanvas::setBackgroundVisible(bool on) {
    m_showBackground = on;
    update();
}

void DesignCanvas::setZoom(double zoom) {
    // The lower limit also keeps the scale above zero, which toCm and applyDrag divide by.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_backgroundScaled = QPixmap();
    rebuild();
}

Band *DesignCanvas::band(int number) {
    Band *found = nullptr;
    int n = 0;
    // A band's number is its place in the order of forEachBand, and a number past the last band
    // gives null. The pointer leads into m_layout, so it must not be kept across a replacement of
    // the layout.
    m_layout.forEachBand([&](Band &b) {
        if (n++ == number)
            found = &b;
    });
    return found;
}

Control *DesignCanvas::control(Ref ref) {
    Band *b = ref.valid() ? band(ref.band) : nullptr;
    // A ref is only a pair of numbers and may outlive its control. Null for one that no longer
    // fits is what select and rebuild use to test a selection.
    if (!b || ref.control >= int(b->controls.size()))
        return nullptr;
    return &b->controls[size_t(ref.control)];
}

const Control *DesignCanvas::selectedControl() const {
    return const_cast<DesignCanvas *>(this)->control(m_selected);
}

int DesignCanvas::itemIndex(Ref ref) const {
    // refs and page.items run in parallel, so the index found here is also used for the item.
    for (size_t i = 0; i < m_design.refs.size(); ++i)
        if (m_design.refs[i] == ref)
            return int(i);
    return -1;
}

double DesignCanvas::bandTop(int number) const {
    for (const DesignPage::BandArea &a : m_design.bands)
        if (a.band == number)
            return a.top;
    return 0.0;
}

void DesignCanvas::select(Ref ref) {
    // A ref that names no control becomes the empty one, so select({}) clears the selection.
    // Choosing what is already selected sends no signal.
    if (!control(ref))
        ref = {};
    if (ref == m_selected)
        return;
    m_selected = ref;
    update();
    emit selectionChanged();
}

// ---------------------------------------------------------------- geometry

double DesignCanvas::pixelsPerCmX() const { return logicalDpiX() / Length::kCmPerInch * m_zoom; }
double DesignCanvas::pixelsPerCmY() const { return logicalDpiY() / Length::kCmPerInch * m_zoom; }

QSizeF DesignCanvas::paperSize() const {
    return orientedPageSize(m_layout.page.width, m_layout.page.height, m_layout.page.orientation);
}

QPointF DesignCanvas::toPixels(QPointF cm) const {
    // At 96 dpi, 2.54 cm to the inch and zoom 1, a centimetre is about 37.8 pixels, so a point 1
    // cm from the paper's left edge lies at x = 16 + 37.8 = 53.8.
    return QPointF(kMargin + cm.x() * pixelsPerCmX(), kMargin + cm.y() * pixelsPerCmY());
}

QPointF DesignCanvas::toCm(QPointF pixels) const {
    return QPointF((pixels.x() - kMargin) / pixelsPerCmX(), (pixels.y() - kMargin) / pixelsPerCmY());
}

QRectF DesignCanvas::controlRect(Ref ref) const {
    const int i = itemIndex(ref);
    return i < 0 ? QRectF() : m_design.page.items[size_t(i)].rect;
}

DesignCanvas::Ref DesignCanvas::controlAt(QPointF pixels) const {
    // The last drawn is on top.
    for (int i = int(m_design.page.items.size()) - 1; i >= 0; --i) {
        const Item &it = m_design.page.items[size_t(i)];
        const QPointF a = toPixels(it.rect.topLeft()), b = toPixels(it.rect.bottomRight());
        // A line is hit within 4 pixels of its stroke and not anywhere in the rectangle it spans,
        // so a long diagonal leaves the boxes around it reachable. A box gets 2 pixels of slack on
        // each side, after normalizing in case its corners are swapped.
        if (isLine(it.control) ? distanceToSegment(pixels, a, b) <= 4.0
                               : QRectF(a, b).normalized().adjusted(-2, -2, 2, 2).contains(pixels))
            return m_design.refs[size_t(i)];
    }
    return {};
}

// The position in the returned list is the handle's number, and applyDrag and mouseMoveEvent read
// the edges from it, so the order must stay. For a box, 0, 2, 4 and 6 are corners and 1, 3, 5 and
// 7 the middles of the sides. An undrawn ref gives no handles.
std::vector<QRectF> DesignCanvas::handles(Ref ref) const {
    std::vector<QRectF> out;
    const int i = itemIndex(ref);
    if (i < 0)
        return out;
    const Item &it = m_design.page.items[size_t(i)];
    const QPointF a = toPixels(it.rect.topLeft()), b = toPixels(it.rect.bottomRight());
    auto at = [&](double x, double y) {
        out.emplace_back(x - kHandle / 2, y - kHandle / 2, kHandle, kHandle);
    };
    if (isLine(it.control)) {
        at(a.x(), a.y()); // 0 start
        at(b.x(), b.y()); // 1 end
        return out;
    }
    const double mx = (a.x() + b.x()) / 2, my = (a.y() + b.y()) / 2;
    // Clockwise from the top-left corner.
    at(a.x(), a.y()), at(mx, a.y()), at(b.x(), a.y()), at(b.x(), my);
    at(b.x(), b.y()), at(mx, b.y()), at(a.x(), b.y()), at(a.x(), my);
    return out;
}

int DesignCanvas::handleAt(QPointF pixels) const {
    const std::vector<QRectF> hs = handles(m_selected);
    // On a tiny box the squares overlap, and then the lowest number wins.
    for (size_t i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-2, -2, 2, 2).contains(pixels))
            return int(i);
    return -1;
}

QSize DesignCanvas::sizeHint() const {
    return QSize(int(std::ceil(m_design.size.width() * pixelsPerCmX())) + 2 * kMargin,
                 int(std::ceil(m_design.size.height() * pixelsPerCmY())) + 2 * kMargin);
}

// ---------------------------------------------------------------- building

void DesignCanvas::rebuild() {
    BuildInput in;
    in.layout = &m_layout;
    in.rows = &m_rows;
    in.title = m_title.isEmpty() ? m_layout.title : m_title;
    m_design = buildDesignPage(in);
    for (Item &it : m_design.page.items) {
        // Where no value is shown, the box says what it will show, in grey.
        const Control &c = it.control;
        // Only the drawn item gets the placeholder and its grey. The control in m_layout is
        // untouched, so neither ends up in the layout.
        if (!it.text.isEmpty())
            continue;
        if (c.type == ControlType::Field || c.type == ControlType::Parameter) {
            it.text = QLatin1Char('[') + (c.type == ControlType::Field ? c.field : c.parameter) + QLatin1Char(']');
            it.control.color = kPlaceholder;
        }
    }
    // A selection whose control is gone is dropped here without a signal. Callers that can cause
    // this must send selectionChanged themselves, as undo does.
    if (!control(m_selected))
        m_selected = {};
    const QSize size = sizeHint();
    if (size != this->size())
        setFixedSize(size);
    update();
}

void DesignCanvas::geometryChanged() {
    const Control *c = selectedControl();
    const int i = itemIndex(m_selected);
    if (!c || i < 0)
        return;
    // The text and its look stay; only the place changes.
    Item &it = m_design.page.items[size_t(i)];
    it.control.x = c->x, it.control.y = c->y, it.control.width = c->width, it.control.height = c->height;
    // A control's position counts from the left margin and its band's top, while the item's
    // rectangle counts from the paper's corner. With a 1 cm margin and a band top at 2 cm, a
    // control at (3, 0.5) is drawn at (4, 2.5). Doing this for one item spares a full rebuild at
    // each mouse move.
    it.rect = QRectF(m_layout.page.marginLeft.toCm() + c->x.toCm(), bandTop(m_selected.band) + c->y.toCm(),
                     c->width.toCm(), c->height.toCm());
    update();
    emit layoutChanged();
}

// ---------------------------------------------------------------- edits

void DesignCanvas::pushUndo() {
    // A step is a full copy of the layout, so it must be taken before the change. Past 200 steps
    // the oldest is dropped.
    m_undo.push_back(m_layout);
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
}

bool DesignCanvas::undo() {
    if (m_undo.empty())
        return false;
    m_layout = std::move(m_undo.back());
    m_undo.pop_back();
    // rebuild clears the selection when the older layout lacks that control, for example after
    // undoing the adding of the last box. Comparing before and after tells whether listeners must
    // hear of it.
    const Ref before = m_selected;
    rebuild();
    if (!(before == m_selected))
        emit selectionChanged();
    emit layoutChanged();
    return true;
}

void DesignCanvas::editSelected(const std::function<void(Control &)> &change) {
    Control *c = control(m_selected);
    if (!c)
        return;
    // pushUndo only copies m_layout, so c still points at the live control afterwards. The change
    // may touch anything in it, the type included, which is why a full rebuild follows.
    pushUndo();
    change(*c);
    rebuild();
    emit layoutChanged();
}

void DesignCanvas::moveSelected(double dxCm, double dyCm) {
    Control *c = control(m_selected);
    if (!c)
        return;
    pushUndo();
    // A move stops at the left margin and the band's top: 0.05 cm moved left by 0.1 becomes 0.
    // There is no limit to the right or downwards.
    c->x = Length::cm(tidy(std::max(0.0, c->x.toCm() + dxCm)));
    c->y = Length::cm(tidy(std::max(0.0, c->y.toCm() + dyCm)));
    geometryChanged();
}

void DesignCanvas::resizeSelected(double dwCm, double dhCm) {
    Control *c = control(m_selected);
    if (!c)
        return;
    pushUndo();
    // A line's width and height are the offsets from its start to its end and may be negative when
    // it runs left or up, so it gets practically no lower limit. A box keeps at least 0.1 cm of
    // width, and its height stops at 0.
    const double minimum = isLine(*c) ? -1e9 : kMinSize;
    c->width = Length::cm(tidy(std::max(minimum, c->width.toCm() + dwCm)));
    c->height = Length::cm(tidy(std::max(isLine(*c) ? -1e9 : 0.0, c->height.toCm() + dhCm)));
    geometryChanged();
}

DesignCanvas::Ref DesignCanvas::addControl(Control control, QPointF atCm) {
    // A layout with more controls than the reader takes could be saved but
    // never opened again: stop at the limit instead.
    int controls = 0;
    std::as_const(m_layout).forEachBand([&](const Band &b) { controls += int(b.controls.size()); });
    if (controls >= kMaxLayoutControls) {
        msgbox(QStringLiteral("一个报表格式最多只能有 %1 个控件，不能再添加。").arg(kMaxLayoutControls),
               MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("提示"));
        return {};
    }
    // The band under the point, else the detail band (made when missing).
    int target = -1;
    // The top edge belongs to a band and the bottom edge does not, so a point where two bands meet
    // goes to the lower one.
    for (const DesignPage::BandArea &a : m_design.bands)
        if (atCm.y() >= a.top && atCm.y() < a.top + a.height)
            target = a.band;
    // Saved before a missing detail band is made, so one undo takes back both the band and the
    // control.
    pushUndo();
    if (target < 0) {
        if (!m_layout.detail.present) {
            m_layout.detail.present = true;
            m_layout.detail.height = Length::cm(paperSize().height()) - m_layout.page.marginTop -
                                     m_layout.page.marginBottom;
        }
        // The detail band's number is found by comparing addresses while counting in the order
        // band() uses.
        int n = 0;
        m_layout.forEachBand([&](Band &b) {
            if (&b == &m_layout.detail)
                target = n;
            ++n;
        });
        rebuild(); // the detail band's place
    }
    Band *b = band(target);
    // The point counts from the paper's corner, so the margin and the band's top come off, the
    // reverse of geometryChanged. With a 1 cm margin, x = 4.237 becomes 3.237 and snaps to 3.24.
    // Points before the margin or band top land at 0.
    control.x = Length::cm(snap(std::max(0.0, atCm.x() - m_layout.page.marginLeft.toCm())));
    control.y = Length::cm(snap(std::max(0.0, atCm.y() - bandTop(target))));
    b->controls.push_back(std::move(control));
    m_selected = Ref{target, int(b->controls.size()) - 1};
    rebuild();
    setFocus();
    emit selectionChanged();
    emit layoutChanged();
    return m_selected;
}

void DesignCanvas::removeSelected() {
    Band *b = m_selected.valid() ? band(m_selected.band) : nullptr;
    if (!b || m_selected.control >= int(b->controls.size()))
        return;
    pushUndo();
    // Erasing shifts the numbers of later controls in the band, so the old ref could name a
    // neighbour. The selection is therefore cleared.
    b->controls.erase(b->controls.begin() + m_selected.control);
    m_selected = {};
    rebuild();
    emit selectionChanged();
    emit layoutChanged();
}

void DesignCanvas::setPage(const PageSetup &page) {
    if (page == m_layout.page)
        return;
    pushUndo();
    const auto printable = [](const PageSetup &p) {
        return orientedPageSize(p.width, p.height, p.orientation).height() - p.marginTop.toCm() -
               p.marginBottom.toCm();
    };
    // A waybill layout is one detail band as tall as the page.
    int present = 0;
    m_layout.forEachBand([&](const Band &b) { present += b.present; });
    // The detail height is tested against the old page, so this must come before m_layout.page is
    // replaced. A page 20 cm high with 1 cm margins and an 18 cm detail band, made 30 cm high,
    // gets a 28 cm band. The tolerance absorbs rounding in the stored lengths.
    if (present == 1 && m_layout.detail.present &&
        std::abs(m_layout.detail.height.toCm() - printable(m_layout.page)) < 1e-3)
        m_layout.detail.height = Length::cm(printable(page));
    m_layout.page = page;
    m_backgroundScaled = QPixmap();
    rebuild();
    emit layoutChanged();
}

Control DesignCanvas::fieldBox(const QString &field) {
    Control c;
    c.type = ControlType::Field;
    // The name starts out equal to the field. The designer relies on that to rename the box when
    // another field is chosen for it.
    c.name = field;
    c.field = field;
    c.width = Length::cm(4.0);
    c.height = Length::cm(0.7);
    c.font.size = 10;
    return c;
}

Control DesignCanvas::textBox(const QString &text) {
    Control c;
    c.type = ControlType::Text;
    c.text = text;
    c.width = Length::cm(3.0);
    c.height = Length::cm(0.7);
    c.font.size = 10;
    return c;
}

Control DesignCanvas::line() {
    Control c;
    c.type = ControlType::Line;
    c.width = Length::cm(5.0);
    return c;
}

// ---------------------------------------------------------------- painting

void DesignCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x9a, 0x9a, 0x9a));
    const QRectF all(toPixels({0, 0}), toPixels({m_design.size.width(), m_design.size.height()}));
    const QRectF paper(toPixels({0, 0}), toPixels({paperSize().width(), paperSize().height()}));
    p.fillRect(all, QColor(0xf2, 0xf2, 0xf2)); // bands that run past the paper
    p.fillRect(paper, Qt::white);
    if (m_showBackground && !m_background.isNull()) {
        const QSize size = paper.size().toSize();
        // Smooth scaling is costly, so its result is kept and made again only when the paper's
        // size in pixels changes or a setter has emptied it.
        if (m_backgroundScaled.size() != size)
            m_backgroundScaled = QPixmap::fromImage(
                m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.setOpacity(0.6);
        p.drawPixmap(paper.topLeft(), m_backgroundScaled);
        p.setOpacity(1.0);
    }

    // Band limits, when there is more than one band.
    if (m_design.bands.size() > 1) {
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
        for (const DesignPage::BandArea &a : m_design.bands) {
            const double y = toPixels({0, a.top + a.height}).y();
            p.drawLine(QPointF(all.left(), y), QPointF(all.right(), y));
        }
    }

    p.save();
    p.translate(kMargin, kMargin);
    // The shift and zoom apply to the renderer only. They are undone before the frames are drawn,
    // because toPixels already includes margin and zoom and would otherwise count them twice.
    p.scale(m_zoom, m_zoom);
    PageRenderer::render(p, m_design.page);
    p.restore();

    // Frames of the boxes, then the selection with its handles.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kFrame, 1, Qt::DotLine));
    for (const Item &it : m_design.page.items)
        if (!isLine(it.control))
            p.drawRect(QRectF(toPixels(it.rect.topLeft()), toPixels(it.rect.bottomRight())).normalized());
    const int sel = itemIndex(m_selected);
    if (sel >= 0) {
        const Item &it = m_design.page.items[size_t(sel)];
        p.setPen(QPen(kSelection, 1));
        if (!isLine(it.control))
            p.drawRect(QRectF(toPixels(it.rect.topLeft()), toPixels(it.rect.bottomRight())).normalized());
        p.setBrush(Qt::white);
        for (const QRectF &h : handles(m_selected))
            p.drawRect(h);
    }
}

// ---------------------------------------------------------------- mouse and keys

void DesignCanvas::mousePressEvent(QMouseEvent *e) {
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF at = e->position();
    // Handles of the current selection are tried before the controls, so a handle lying over
    // another box resizes instead of selecting that box. A press on empty paper clears the
    // selection.
    m_handle = handleAt(at);
    if (m_handle < 0)
        select(controlAt(at));
    const Control *c = selectedControl();
    if (!c) {
        m_drag = Drag::None;
        return;
    }
    m_drag = m_handle >= 0 ? Drag::Resize : Drag::Move;
    m_pressPixels = at;
    // applyDrag works from this copy and the press point, not from the last mouse position, so
    // rounding does not add up during a drag and going back to the start restores the geometry.
    m_pressControl = *c;
    m_dragEdited = false;
}

void DesignCanvas::applyDrag(QPointF pixels) {
    Control *c = control(m_selected);
    if (!c)
        return;
    // The offset is the whole way since the press. At 96 dpi and zoom 1, 10 pixels are 0.2646 cm
    // and snap to 0.26.
    const double dx = snap((pixels.x() - m_pressPixels.x()) / pixelsPerCmX());
    const double dy = snap((pixels.y() - m_pressPixels.y()) / pixelsPerCmY());
    const Control &g = m_pressControl;
    double x = g.x.toCm(), y = g.y.toCm(), w = g.width.toCm(), h = g.height.toCm();
    if (m_drag == Drag::Move) {
        x = std::max(0.0, x + dx);
        y = std::max(0.0, y + dy);
    } else if (isLine(g)) {
        // Moving the start takes the same amount off the extent, so the end stays put: x = 1,
        // width 5, moved by 2 gives x = 3, width 3, and the end is still at 6.
        if (m_handle == 0)
            x += dx, y += dy, w -= dx, h -= dy;
        else
            w += dx, h += dy;
    } else {
        // The numbers follow the clockwise order of handles(). A corner sets two of these flags
        // and the middle of a side sets one.
        const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
        const bool right = m_handle >= 2 && m_handle <= 4;
        const bool top = m_handle <= 2;
        const bool bottom = m_handle >= 4 && m_handle <= 6;
        if (left) {
            // The right edge stays fixed even when the width hits its minimum. With x = 1, width 2
            // and dx = 3, the width becomes 0.1 and x 2.9, so the right edge remains at 3.
            const double nw = std::max(kMinSize, w - dx);
            x += w - nw, w = nw;
        }
        if (right)
            w = std::max(kMinSize, w + dx);
        if (top) {
            const double nh = std::max(kMinSize, h - dy);
            y += h - nh, h = nh;
        }
        if (bottom)
            h = std::max(kMinSize, h + dy);
    }
    x = tidy(x), y = tidy(y), w = tidy(w), h = tidy(h);
    // A press and release without movement ends here, so a plain click leaves no undo step.
    if (x == c->x.toCm() && y == c->y.toCm() && w == c->width.toCm() && h == c->height.toCm())
        return;
    if (!m_dragEdited) {
        pushUndo(); // the whole drag is one step
        c = control(m_selected);
        m_dragEdited = true;
    }
    c->x = Length::cm(x), c->y = Length::cm(y), c->width = Length::cm(w), c->height = Length::cm(h);
    geometryChanged();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *e) {
    if (m_drag != Drag::None && (e->buttons() & Qt::LeftButton)) {
        applyDrag(e->position());
        return;
    }
    // The pointer says what a press would do.
    const int h = handleAt(e->position());
    const Control *c = selectedControl();
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Handles 1 and 5 move the top or bottom edge, 3 and 7 a side edge, 0 and 4 lie on the falling
    // diagonal and 2 and 6 on the rising one. A line's ends can go in any direction and show a
    // cross.
    if (h >= 0 && c && !isLine(*c))
        shape = (h % 4 == 1) ? Qt::SizeVerCursor : (h % 4 == 3) ? Qt::SizeHorCursor
                : (h == 0 || h == 4) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    else if (h >= 0)
        shape = Qt::CrossCursor;
    else if (controlAt(e->position()).valid())
        shape = Qt::SizeAllCursor;
    setCursor(shape);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *e) {
    if (m_drag != Drag::None && e->button() == Qt::LeftButton) {
        applyDrag(e->position());
        m_drag = Drag::None;
        m_handle = -1;
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    const double step = (e->modifiers() & Qt::ControlModifier) ? kFineStep : kStep;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete:
        removeSelected();
        return;
    case Qt::Key_Escape:
        select({});
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Without a selection the arrows go to the base class, which ignores them, so a parent such as
    // a scroll area can use them.
    if (!m_selected.valid()) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (resize)
        resizeSelected(dx, dy);
    else
        moveSelected(dx, dy);
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *e) {
    // Qt sends no move or drop events to a widget that has not accepted the drag on entry.
    if (e->mimeData()->hasFormat(kFieldMime))
        e->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *e) {
    if (e->mimeData()->hasFormat(kFieldMime))
        e->acceptProposedAction();
}

void DesignCanvas::dropEvent(QDropEvent *e) {
    const QString field = QString::fromUtf8(e->mimeData()->data(kFieldMime));
    if (field.isEmpty())
        return;
    // The drop point becomes the new box's top-left corner, not its centre.
    addControl(fieldBox(field), toCm(e->position()));
    e->acceptProposedAction();
}

} // namespace platform::report
