#include "platform/report/renderer.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

namespace platform::report {

namespace {

struct Scale {
    double dpiX, dpiY;
    double x(double cm) const { return cm / Length::kCmPerInch * dpiX; }
    double y(double cm) const { return cm / Length::kCmPerInch * dpiY; }
    QRectF rect(const QRectF &cm) const { return QRectF(x(cm.x()), y(cm.y()), x(cm.width()), y(cm.height())); }
    double pen(Length l) const { return l.toDots((dpiX + dpiY) / 2.0); }
};

int alignFlags(const Control &c) {
    int f = 0;
    switch (c.align) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    }
    switch (c.valign) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Middle: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    if (c.wordWrap)
        f |= Qt::TextWordWrap;
    return f;
}

void drawText(QPainter &p, const Scale &s, const Item &it) {
    const Control &c = it.control;
    const QRectF r = s.rect(it.rect);
    if (c.background.isValid())
        p.fillRect(r, c.background);
    if (c.borderWidth.toCm() > 0) {
        QPen pen(c.borderColor, s.pen(c.borderWidth));
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double half = pen.widthF() / 2;
        p.drawRect(r.adjusted(half, half, -half, -half));
    }
    if (it.text.isEmpty())
        return;
    const double pad = s.pen(c.padding);
    p.setFont(PageRenderer::font(c.font));
    p.setPen(c.color);
    p.drawText(r.adjusted(pad, pad, -pad, -pad), alignFlags(c), it.text);
}

void drawPicture(QPainter &p, const Scale &s, const Item &it) {
    if (it.image.isNull())
        return;
    const QRectF r = s.rect(it.rect);
    const QImage &img = it.image;
    switch (it.control.pictureMode) {
    case PictureMode::Stretch:
        p.drawImage(r, img);
        break;
    case PictureMode::Fit: {
        QSizeF size = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(r.center());
        p.drawImage(target, img);
        break;
    }
    case PictureMode::Clip: {
        // The picture at its own physical size (96 dpi when it names none).
        const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
        const QSizeF size(s.x(img.width() / dpmX * 100.0), s.y(img.height() / dpmY * 100.0));
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.drawImage(QRectF(r.topLeft(), size), img);
        p.restore();
        break;
    }
    }
}

} // namespace

QFont PageRenderer::font(const Font &f) {
    QFont font;
    // The named face first; our two CJK faces as fallbacks so no other CJK
    // font (whose PDF text reads back wrongly) is picked for a missing glyph.
    // A families list bypasses the substitution table, so the substitutes go
    // into the list themselves, in their order.
    QStringList families{f.family};
    families += QFont::substitutes(f.family);
    families << QStringLiteral("AR PL UMing CN") << QStringLiteral("WenQuanYi Zen Hei");
    families.removeDuplicates();
    font.setFamilies(families);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

void PageRenderer::render(QPainter &p, const Page &page, QPointF offsetCm) {
    const QPaintDevice *dev = p.device();
    const Scale s{double(dev->logicalDpiX()), double(dev->logicalDpiY())};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.translate(s.x(offsetCm.x()), s.y(offsetCm.y()));
    for (const Item &it : page.items) {
        const Control &c = it.control;
        switch (c.type) {
        case ControlType::Text:
        case ControlType::Field:
        case ControlType::Parameter:
        case ControlType::Summary:
            drawText(p, s, it);
            break;
        case ControlType::Picture:
            drawPicture(p, s, it);
            break;
        case ControlType::Line: {
            p.setPen(QPen(c.color, s.pen(c.lineWidth)));
            const QRectF r = s.rect(it.rect);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ControlType::Rect: {
            const QRectF r = s.rect(it.rect);
            if (c.background.isValid())
                p.fillRect(r, c.background);
            QPen pen(c.color, s.pen(c.lineWidth));
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        }
        }
    }
    p.restore();
}

} // namespace platform::report
