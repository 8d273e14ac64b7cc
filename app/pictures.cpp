/*
 * Draws small icons with QPainter on transparent pixmaps and returns them by value. The functions
 * share no state; each starts from blank() and paints back to front, later shapes covering earlier
 * ones. Most coordinates are fractions of the requested size, so the shapes scale with it. As with
 * any QPixmap, the GUI application object must exist first.
 */
#include "app/pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace app::pictures {

namespace {
QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    // A new QPixmap has undefined content, so without the fill stray pixels could show around the
    // shapes.
    p.fill(Qt::transparent);
    return p;
}
} // namespace

QPixmap databasePicture(int size, const QColor &colour) {
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For size 100 the ellipses are 70 wide and 18 high from x = 15; the lid starts at y = 12 and
    // the base at 70, ending at 88.
    const qreal w = size * 0.7, x = (size - w) / 2, eh = size * 0.18;
    const qreal top = size * 0.12, bottom = size * 0.88 - eh;
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    QPainterPath body;
    body.moveTo(x, top + eh / 2);
    body.lineTo(x, bottom + eh / 2);
    // Runs from the left end through the lowest point to the right end. The outline stays open at
    // the top, where the lid is drawn over it.
    body.arcTo(x, bottom, w, eh, 180, 180);
    body.lineTo(x + w, top + eh / 2);
    p.drawPath(body);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(QRectF(x, top, w, eh));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i < 3; ++i) {
        const qreal y = top + (bottom - top) * i / 3.0;
        // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16.
        p.drawArc(QRectF(x, y, w, eh), 180 * 16, 180 * 16);
    }
    return pm;
}

QPixmap tile(int size, const QColor &colour, const QString &glyph) {
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size * 0.18, size * 0.18);
    QFont f(QStringLiteral("黑体"));
    // Two characters need a smaller font to fit side by side: size 64 gives 32 pixels for one and
    // 20 for two.
    f.setPixelSize(int(size * (glyph.size() > 1 ? 0.32 : 0.5)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pm;
}

QPixmap arrow(int width, int height, const QColor &colour) {
    QPixmap pm = blank(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // head is both the length and the half-height of the arrowhead: at 60 by 40 it is 16, so the
    // head runs from x = 42 to 58.
    const qreal cy = height / 2.0, shaft = height * 0.18, head = height * 0.4;
    QPainterPath path;
    path.moveTo(2, cy - shaft);
    path.lineTo(width - head - 2, cy - shaft);
    path.lineTo(width - head - 2, cy - head);
    path.lineTo(width - 2, cy);
    path.lineTo(width - head - 2, cy + head);
    path.lineTo(width - head - 2, cy + shaft);
    path.lineTo(2, cy + shaft);
    path.closeSubpath();
    p.drawPath(path);
    return pm;
}

QPixmap chatBubble(int size, const QColor &colour) {
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size * 0.7), size * 0.2, size * 0.2);
    QPainterPath tail;
    // The tail starts inside the bubble, whose lower edge is near 0.7 of the size, so no gap shows
    // between them.
    tail.moveTo(size * 0.25, size * 0.65);
    tail.lineTo(size * 0.2, size - 1);
    tail.lineTo(size * 0.5, size * 0.68);
    p.drawPath(tail);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(size * (0.3 + 0.2 * i), size * 0.36), size * 0.06, size * 0.06);
    return pm;
}

} // namespace app::pictures
