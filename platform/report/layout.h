#pragma once
// The report layout model: what a layout file holds, with no widgets and no
// data. The reader/writer (layoutio.h) turns it into our JSON format and back;
// the builder (document.h) combines it with rows; the renderer draws pages.
#include "platform/report/length.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <functional>
#include <vector>

namespace platform::report {

enum class Orientation { Portrait = 1, Landscape = 2 };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class PictureMode { Stretch, Fit, Clip };

enum class ControlType {
    Text,      // static text; "{page}", "{pages}" and "{title}" are replaced
    Field,     // a column of the current row, by name
    Parameter, // a named report parameter
    Summary,   // sum/count/avg/min/max of a column over the band's scope
    Picture,   // from the layout (file or embedded bytes) or set by the host
    Line,      // from (x, y) to (x + width, y + height)
    Rect,
};

enum class SummaryFunction { Sum, Count, Avg, Min, Max };

struct Font {
    QString family = QStringLiteral("宋体");
    double size = 9.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font &) const = default;
};

struct Control {
    ControlType type = ControlType::Text;
    QString name; // how the host finds it; may be empty, need not be unique
    Length x, y, width, height;
    bool visible = true;

    QString text;      // Text
    QString field;     // Field, Summary
    QString parameter; // Parameter
    SummaryFunction function = SummaryFunction::Sum;
    bool capitals = false; // Summary: the amount in Chinese capitals
    QString format;        // display format, e.g. "#0.00" or "yyyy-MM-dd"

    Font font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wordWrap = false;
    // A text that does not fit its box at the font size is set smaller, down
    // to half the size (not under 4 pt), before it is cut.
    bool shrinkToFit = false;
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    Length padding;
    Length borderWidth; // 0: no frame (text boxes and rectangles)
    QColor borderColor = Qt::black;
    Length lineWidth = Length::points(0.75); // lines

    QString pictureFile;    // a file name in the layout file's folder
    QByteArray pictureData; // embedded picture bytes
    PictureMode pictureMode = PictureMode::Fit;

    bool operator==(const Control &) const = default;
};

struct Band {
    bool present = false; // a layout without the band has present == false
    Length height;
    bool visible = true;
    bool pageBreakBefore = false;
    std::vector<Control> controls;
    bool operator==(const Band &) const = default;
};

struct Group {
    QString name;
    QString field; // a new group starts where this column's value changes
    Band header;
    Band footer;
    bool operator==(const Group &) const = default;
};

struct Parameter {
    QString name;
    QString value; // the default the layout carries
    bool operator==(const Parameter &) const = default;
};

struct PageSetup {
    // The paper as it is fed; Landscape turns the printed page by a quarter.
    Length width = Length::cm(21.0);
    Length height = Length::cm(29.7);
    Orientation orientation = Orientation::Portrait;
    Length marginLeft, marginTop, marginRight, marginBottom;
    bool operator==(const PageSetup &) const = default;
};

struct Layout {
    static constexpr int kVersion = 1;

    QString title;
    PageSetup page;
    std::vector<Parameter> parameters;
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
    std::vector<Group> groups; // outermost first
    QString baseFolder;        // where a relative picture file is looked for (not stored)

    bool operator==(const Layout &o) const {
        return title == o.title && page == o.page && parameters == o.parameters &&
               reportHeader == o.reportHeader && pageHeader == o.pageHeader && detail == o.detail &&
               pageFooter == o.pageFooter && reportFooter == o.reportFooter && groups == o.groups;
    }

    // Every band, present or not, in the order they come on paper from the
    // top (the designer numbers bands by it); the callback may change them.
    void forEachBand(const std::function<void(Band &)> &f);
    void forEachBand(const std::function<void(const Band &)> &f) const;
    // Calls f for every control with this name; returns how many there were.
    int forEachControl(const QString &name, const std::function<void(Control &)> &f);
    bool hasControl(const QString &name) const;
    Parameter *findParameter(const QString &name);
};

} // namespace platform::report
