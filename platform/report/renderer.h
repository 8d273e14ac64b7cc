#pragma once
// The one renderer: draws a built page onto any QPainter (printer, PDF file,
// viewer image). Printing, PDF export and preview all go through it.
#include "platform/report/document.h"

#include <QPointF>

class QPainter;

namespace platform::report {

class PageRenderer {
public:
    // Draws `page` with the paper's top-left corner at the painter's origin,
    // at the device's own resolution (fonts in points come out right on any
    // device); offsetCm moves everything right and down.
    static void render(QPainter &painter, const Page &page, QPointF offsetCm = {});
    // Font used for a control's text (layout names such as 宋体 are mapped to
    // installed faces by platform/fonts).
    static QFont font(const Font &f);
};

} // namespace platform::report
