#pragma once
// A built report: the layout's bands laid out over the rows, page by page,
// every text resolved. The renderer draws it; nothing here knows a device.
#include "platform/db.h"
#include "platform/report/layout.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <map>
#include <vector>

namespace platform::report {

// Amount in Chinese capitals; the host supplies it (see Report).
using CapitalsFunction = std::function<QString(double)>;

struct Item {
    Control control; // what to draw and how
    QRectF rect;     // centimetres from the paper's top-left corner
    QString text;    // resolved text of a text-like control
    QImage image;    // a picture's image (null: nothing to draw)
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    QSizeF pageSize; // centimetres, as the page is seen (landscape already turned)
    QString title;
    std::vector<Page> pages;

    // Texts of a page in drawing order (tests, search).
    QStringList texts(int page) const;
};

struct BuildInput {
    const Layout *layout = nullptr;
    const RecordSet *rows = nullptr; // may be null: no rows
    QSizeF pageSize;                 // centimetres; empty: the layout's page
    QString title;
    std::map<QString, QImage> pictures; // by control name, lower case
    CapitalsFunction capitals;
};

Document buildDocument(const BuildInput &in);

// The page as seen when printed: landscape turns the paper.
QSizeF orientedPageSize(Length width, Length height, Orientation o);

} // namespace platform::report
