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
    // The controls whose own picture was left out as too large (past the
    // layout's allowance), by name (else file name), in layout order.
    QStringList tooLargePictures;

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

// The designer's view of a layout: every present band once, one below the
// other in paper order, hidden bands and controls included, fields filled
// from the first row. A layout with only a detail band looks exactly like its
// first printed page.
struct DesignPage {
    struct Ref {
        int band = -1;    // the band's number in Layout::forEachBand
        int control = -1; // its index in that band's controls
        bool valid() const { return band >= 0 && control >= 0; }
        bool operator==(const Ref &) const = default;
    };
    struct BandArea {
        int band;
        double top, height; // centimetres from the paper's top edge
    };
    QSizeF size; // the page as seen, longer when the bands need more room
    Page page;
    std::vector<Ref> refs; // the control of each item of page
    std::vector<BandArea> bands;
    QStringList tooLargePictures; // as Document's
};

// What the designer and the preview say once when a layout's pictures were
// left out as too large: "图片太大，没有显示：" and their names.
QString tooLargePicturesText(const QStringList &names);
DesignPage buildDesignPage(const BuildInput &in);

// The page as seen when printed: landscape turns the paper.
QSizeF orientedPageSize(Length width, Length height, Orientation o);

} // namespace platform::report
