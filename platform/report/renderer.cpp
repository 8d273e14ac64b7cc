#include "platform/report/renderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::report {

namespace {

struct Scale {
    double dpiX, dpiY;
    double x(double cm) const { return cm / Length::kCmPerInch * dpiX; }
    double y(double cm) const { return cm / Length::kCmPerInch * dpiY; }
    QRectF rect(const QRectF &cm) const { return QRectF(x(cm.x()), y(cm.y()), x(cm.width()), y(cm.height())); }
    double pen(Length l) const { return l.toDots((dpiX + dpiY) / 2.0); }
};

// A text laid out in a box: the lines that fit, each with its text, where it
// starts and its width. A text that goes on past the last line that fits is
// cut there and that line ends in "…".
struct TextLine {
    QString text;
    double y = 0;      // top, from the top of the block
    double ascent = 0; // baseline below the top
    double width = 0;
};
struct TextBlock {
    std::vector<TextLine> lines;
    double height = 0;
    bool cut = false;
};

const QString kEllipsis = QStringLiteral("…");

// Line ends typed into a text are line breaks of the box.
QString lineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// The text of a line as it is drawn: without the blanks and breaks it ends on.
QString shownLine(const QString &text, int from, int length) {
    QString t = text.mid(from, length);
    while (!t.isEmpty() && (t.back() == QChar::LineSeparator || t.back().isSpace()))
        t.chop(1);
    return t;
}

// Cuts `rest` at its end to fit `width`, "…" last. The longest start that
// fits is found by halving, so a very long text costs a few measurements.
QString cutAtEnd(const QFontMetricsF &fm, QString rest, double width) {
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    const double room = width - fm.horizontalAdvance(kEllipsis);
    qsizetype fits = 0, over = rest.size() + 1;
    while (over - fits > 1) {
        const qsizetype mid = (fits + over) / 2;
        if (fm.horizontalAdvance(rest.left(mid)) <= room)
            fits = mid;
        else
            over = mid;
    }
    // A character is taken whole: a surrogate pair stays together.
    if (fits > 0 && fits < rest.size() && rest.at(fits - 1).isHighSurrogate())
        --fits;
    return rest.left(fits) + kEllipsis;
}

TextBlock layText(const QString &text, const QFont &font, QPaintDevice *device, const QSizeF &box, bool wrap) {
    TextBlock block;
    const QFontMetricsF fm(font, device);
    QTextLayout layout(text, font, device);
    QTextOption option;
    // Words first; a word wider than the box (a long number, an address
    // without blanks) breaks anywhere.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width()); // lays the line out; NoWrap still breaks nothing
        line.setPosition(QPointF(0, y));
        // The first line always shows: a box lower than one line keeps its start.
        if (!block.lines.empty() && y + line.height() > box.height() + 0.01) {
            block.cut = true;
            break;
        }
        TextLine shown;
        shown.text = shownLine(text, line.textStart(), line.textLength());
        shown.y = y;
        shown.ascent = line.ascent();
        shown.width = fm.horizontalAdvance(shown.text);
        block.lines.push_back(shown);
        y += line.height();
    }
    layout.endLayout();
    block.height = y;
    if (block.cut) {
        // The last line shown takes the rest of the text, cut at its end.
        TextLine &last = block.lines.back();
        const int from = layout.lineAt(int(block.lines.size()) - 1).textStart();
        last.text = cutAtEnd(fm, text.mid(from), box.width());
        last.width = fm.horizontalAdvance(last.text);
    }
    // A line wider than the box (no wrapping) is cut at its end as well.
    for (TextLine &line : block.lines) {
        if (line.width > box.width() + 0.01) {
            line.text = cutAtEnd(fm, line.text, box.width());
            line.width = fm.horizontalAdvance(line.text);
            block.cut = true;
        }
    }
    return block;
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
    const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
    const QString text = lineBreaks(it.text);
    QFont font = PageRenderer::font(c.font);
    TextBlock block = layText(text, font, p.device(), inner.size(), c.wordWrap);
    if (block.cut && c.shrinkToFit) {
        // The largest size in half points down to the smallest that fits,
        // found by halving (a smaller size never fits less): a large font
        // costs a few layouts of the text, not one per half point.
        const double smallest = std::max(4.0, c.font.size / 2);
        const int steps = int(std::floor((c.font.size - smallest) / 0.5 + 1e-9));
        auto at = [&](int step) {
            font.setPointSizeF(c.font.size - 0.5 * step);
            return layText(text, font, p.device(), inner.size(), c.wordWrap);
        };
        if (steps > 0) {
            TextBlock last = at(steps);
            if (!last.cut) {
                int over = 0, fits = steps; // step `over` is cut, step `fits` fits
                while (fits - over > 1) {
                    const int mid = (over + fits) / 2;
                    TextBlock b = at(mid);
                    if (b.cut) {
                        over = mid;
                    } else {
                        fits = mid;
                        last = std::move(b);
                    }
                }
                font.setPointSizeF(c.font.size - 0.5 * fits);
            }
            block = std::move(last);
        }
    }
    p.setFont(font);
    p.setPen(c.color);
    double top = inner.top();
    if (c.valign == VAlign::Middle)
        top += (inner.height() - block.height) / 2;
    else if (c.valign == VAlign::Bottom)
        top += inner.height() - block.height;
    for (const TextLine &line : block.lines) {
        double x = inner.left();
        if (c.align == HAlign::Center)
            x += (inner.width() - line.width) / 2;
        else if (c.align == HAlign::Right)
            x += inner.width() - line.width;
        p.drawText(QPointF(x, top + line.y + line.ascent), line.text);
    }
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
