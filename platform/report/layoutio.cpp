/*
 * Converts a Layout to JSON and back, and refuses input that is malformed or too costly to draw.
 * readLayout works from cheap checks to dear ones: byte size, a bound on the items, the parse, the
 * format mark and version, then the tree through Reader, and the drawn area last. One Counts
 * travels through the whole read, so the caps on text and controls hold for the layout and not for
 * a single band. Errors leave as LayoutError, those about a member with its JSON path. The writer
 * leaves out many defaults and Reader puts them back, so the defaults of both sides must agree.
 */
#include "platform/report/layoutio.h"

#include "platform/report/document.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Written into each file and demanded on reading: with another value here, existing files are
// refused.
const QString kFormatName = QStringLiteral("molu-report");

// ---- names of enum values in the file ----
template <typename E> struct Names { E value; const char *name; };

// The names in these tables are the stored form, so renaming one makes files that use it
// unreadable. A new enum value needs an entry here, or nameOf writes an empty text for it.
const Names<ControlType> kTypes[] = {
    {ControlType::Text, "text"},       {ControlType::Field, "field"},     {ControlType::Parameter, "parameter"},
    {ControlType::Summary, "summary"}, {ControlType::Picture, "picture"}, {ControlType::Line, "line"},
    {ControlType::Rect, "rect"}};
const Names<SummaryFunction> kFunctions[] = {{SummaryFunction::Sum, "sum"},
                                             {SummaryFunction::Count, "count"},
                                             {SummaryFunction::Avg, "avg"},
                                             {SummaryFunction::Min, "min"},
                                             {SummaryFunction::Max, "max"}};
const Names<HAlign> kHAligns[] = {{HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
const Names<VAlign> kVAligns[] = {{VAlign::Top, "top"}, {VAlign::Middle, "middle"}, {VAlign::Bottom, "bottom"}};
const Names<Orientation> kOrientations[] = {{Orientation::Portrait, "portrait"},
                                            {Orientation::Landscape, "landscape"}};
const Names<PictureMode> kModes[] = {
    {PictureMode::Stretch, "stretch"}, {PictureMode::Fit, "fit"}, {PictureMode::Clip, "clip"}};

// Gives an empty text for a value the table lacks. Reader::choice would take that for a missing
// member and use the default.
template <typename E, size_t N> QString nameOf(const Names<E> (&table)[N], E v) {
    for (const auto &n : table)
        if (n.value == v)
            return QString::fromLatin1(n.name);
    return {};
}

// What a layout read so far holds, against its caps.
struct Counts {
    // Running totals over the whole layout; they are never reset between bands.
    int controls = 0;
    qint64 chars = 0;
    // The total is checked after adding, so a layout exactly at the cap passes. The size is in
    // UTF-16 units, so a character outside the basic plane counts as two.
    void addText(const QString &t) {
        chars += t.size();
        if (chars > kMaxLayoutTextChars)
            throw LayoutError(QStringLiteral("报表格式文件中的文字太多（超过 %1 个字符），无法读取").arg(kMaxLayoutTextChars));
    }
};

// ---- reading: every accessor knows the JSON path for its message ----
class Reader {
public:
    // Being noreturn, it can end a function that returns a value, as choice does. The path reads
    // like "$.detail.controls[2].x".
    [[noreturn]] static void fail(const QString &path, const QString &what) {
        throw LayoutError(QStringLiteral("报表格式文件有误：%1：%2").arg(path, what));
    }

    static QJsonObject object(const QJsonValue &v, const QString &path) {
        if (!v.isObject())
            fail(path, QStringLiteral("应为对象"));
        return v.toObject();
    }
    // Missing and null both give def, but a "" that is there is returned as it stands, even where
    // def is not empty.
    static QString text(const QJsonObject &o, const char *key, const QString &path, const QString &def = {}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isString())
            fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("应为文字"));
        return v.toString();
    }
    // Strict on the type: 0, 1 or "true" in quotes is an error, not a flag.
    static bool flag(const QJsonObject &o, const char *key, const QString &path, bool def) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isBool())
            fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("应为 true 或 false"));
        return v.toBool();
    }
    // JSON has one number type, so whole numbers pass isDouble as well.
    static double number(const QJsonObject &o, const char *key, const QString &path, double def) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isDouble())
            fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("应为数字"));
        return v.toDouble();
    }
    // A bare number is in centimetres, which is also what the writer puts out; a text goes through
    // Length::parse. Negative lengths pass unless mustBePositive is set, so callers that cannot
    // use them must test for themselves.
    static Length length(const QJsonObject &o, const char *key, const QString &path, Length def,
                         bool mustBePositive = false) {
        const QJsonValue v = o.value(QLatin1String(key));
        const QString p = path + QLatin1Char('.') + QLatin1String(key);
        Length l = def;
        if (v.isDouble())
            l = Length::cm(v.toDouble());
        else if (v.isString()) {
            if (!Length::parse(v.toString(), &l))
                fail(p, QStringLiteral("不是长度：\"%1\"").arg(v.toString()));
        } else if (!v.isUndefined() && !v.isNull())
            fail(p, QStringLiteral("应为长度（厘米数或带单位的文字）"));
        if (!std::isfinite(l.toCm())) // "1e308in": the writer could not write it back
            fail(p, QStringLiteral("长度超出范围"));
        // Tests the final value, so a default handed in must be positive too.
        if (mustBePositive && l.toCm() <= 0)
            fail(p, QStringLiteral("必须大于 0"));
        return l;
    }
    // Only the two forms the writer writes: a colour of finer steps or a
    // colour name would come back from a write and a read as another colour.
    static QColor color(const QJsonObject &o, const char *key, const QString &path, QColor def) {
        // Read without a default, so missing, null and "" look alike here and give def. For the
        // background that is the invalid colour, meaning transparent.
        const QString t = text(o, key, path);
        if (t.isEmpty())
            return def;
        // The return above guarantees one character at least, so begin() + 1 is at most end().
        const bool hex = std::all_of(t.begin() + 1, t.end(), [](QChar ch) {
            return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) ||
                   (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
        });
        // Seven characters are "#RRGGBB", nine are "#AARRGGBB" with the alpha in front.
        if (!(t.size() == 7 || t.size() == 9) || !t.startsWith(QLatin1Char('#')) || !hex)
            fail(path + QLatin1Char('.') + QLatin1String(key),
                 QStringLiteral("不是颜色（应为 #RRGGBB 或 #AARRGGBB）：\"%1\"").arg(t));
        return QColor::fromString(t);
    }
    template <typename E, size_t N>
    static E choice(const QJsonObject &o, const char *key, const QString &path, const Names<E> (&table)[N], E def) {
        // The comparison below is exact, so "Left" is refused where "left" is meant. A missing or
        // empty member gives def without an error, and a caller that needs the member has to check
        // that first.
        const QString t = text(o, key, path);
        if (t.isEmpty())
            return def;
        for (const auto &n : table)
            if (t == QLatin1String(n.name))
                return n.value;
        // Reached only when no name matched: the message lists what would have, as in
        // "left/center/right".
        QStringList allowed;
        for (const auto &n : table)
            allowed << QString::fromLatin1(n.name);
        fail(path + QLatin1Char('.') + QLatin1String(key),
             QStringLiteral("\"%1\" 不是可用的值（%2）").arg(t, allowed.join(QLatin1Char('/'))));
    }

    static Font font(const QJsonObject &o, const QString &path) {
        Font f;
        // Without the member the control gets the Font defaults. If it is there it must be an
        // object; a null is refused here, unlike a null inside it.
        if (!o.contains(QLatin1String("font")))
            return f;
        const QJsonObject fo = object(o.value(QLatin1String("font")), path + QStringLiteral(".font"));
        const QString p = path + QStringLiteral(".font");
        // f already holds the defaults, so a font that names only its size keeps the default
        // family.
        f.family = text(fo, "family", p, f.family);
        f.size = number(fo, "size", p, f.size);
        // The size is in points; a size of 0 or below is refused along with one above 1000.
        if (f.size <= 0 || f.size > 1000)
            fail(p + QStringLiteral(".size"), QStringLiteral("字号不合理"));
        f.bold = flag(fo, "bold", p, false);
        f.italic = flag(fo, "italic", p, false);
        f.underline = flag(fo, "underline", p, false);
        return f;
    }

    static Control control(const QJsonValue &v, const QString &path, Counts &counts) {
        const QJsonObject o = object(v, path);
        Control c;
        const QString type = text(o, "type", path);
        // choice would quietly turn a missing type into Text, so it has to be caught before.
        if (type.isEmpty())
            fail(path + QStringLiteral(".type"), QStringLiteral("缺少控件类型"));
        c.type = choice(o, "type", path, kTypes, ControlType::Text);
        c.name = text(o, "name", path);
        c.x = length(o, "x", path, {});
        c.y = length(o, "y", path, {});
        c.width = length(o, "width", path, {});
        c.height = length(o, "height", path, {});
        // A line runs to (x + width, y + height), so a negative value only means that it goes left
        // or up. For the other types it would be a box turned inside out.
        if (c.type != ControlType::Line && (c.width.toCm() < 0 || c.height.toCm() < 0))
            fail(path, QStringLiteral("宽度和高度不能为负"));
        c.visible = flag(o, "visible", path, true);
        // Members are read whatever the type is, so a text control that also has a field name
        // keeps it through a read and a write.
        c.text = text(o, "text", path);
        c.field = text(o, "field", path);
        c.parameter = text(o, "parameter", path);
        c.function = choice(o, "function", path, kFunctions, SummaryFunction::Sum);
        c.capitals = flag(o, "capitals", path, false);
        c.format = text(o, "format", path);
        // These types have nothing to show without their column, so it is refused here and not
        // left to the drawing.
        if ((c.type == ControlType::Field || c.type == ControlType::Summary) && c.field.isEmpty())
            fail(path + QStringLiteral(".field"), QStringLiteral("缺少字段名"));
        if (c.type == ControlType::Parameter && c.parameter.isEmpty())
            fail(path + QStringLiteral(".parameter"), QStringLiteral("缺少参数名"));
        c.font = font(o, path);
        c.align = choice(o, "align", path, kHAligns, HAlign::Left);
        c.valign = choice(o, "valign", path, kVAligns, VAlign::Middle);
        c.wordWrap = flag(o, "wordWrap", path, false);
        c.shrinkToFit = flag(o, "shrinkToFit", path, false);
        c.color = color(o, "color", path, Qt::black);
        c.background = color(o, "background", path, QColor());
        c.padding = length(o, "padding", path, {});
        c.borderWidth = length(o, "borderWidth", path, {});
        c.borderColor = color(o, "borderColor", path, Qt::black);
        // Taken from a default Control, the same source writeControl compares with, so a left-out
        // width comes back unchanged.
        c.lineWidth = length(o, "lineWidth", path, Control().lineWidth);
        c.pictureFile = text(o, "pictureFile", path);
        const QString data = text(o, "pictureData", path);
        if (!data.isEmpty()) {
            // Decoding stops at the first bad character. toLatin1 turns what Latin-1 lacks into
            // "?", which is not Base64 either and so is refused too.
            auto r = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                fail(path + QStringLiteral(".pictureData"), QStringLiteral("不是 Base64 数据"));
            c.pictureData = *r;
        }
        c.pictureMode = choice(o, "pictureMode", path, kModes, PictureMode::Fit);
        // Every text is looked up, formatted or laid out each time the
        // control is drawn; the picture's bytes are charged when decoded.
        for (const QString *t : {&c.name, &c.text, &c.field, &c.parameter, &c.format, &c.font.family, &c.pictureFile})
            counts.addText(*t);
        return c;
    }

    // A missing or null member gives a band with present false. An empty object gives one that is
    // present with height 0, so the two must not be mixed up when writing.
    static Band band(const QJsonObject &parent, const char *key, const QString &parentPath, Counts &counts) {
        Band b;
        const QJsonValue v = parent.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return b;
        const QString path = parentPath + QLatin1Char('.') + QLatin1String(key);
        const QJsonObject o = object(v, path);
        b.present = true;
        b.height = length(o, "height", path, {});
        if (b.height.toCm() < 0)
            fail(path + QStringLiteral(".height"), QStringLiteral("不能为负"));
        b.visible = flag(o, "visible", path, true);
        b.pageBreakBefore = flag(o, "pageBreakBefore", path, false);
        const QJsonValue cv = o.value(QLatin1String("controls"));
        // Only a missing member stands for no controls; a null is refused. toArray below then
        // gives an empty array for the missing one.
        if (!cv.isUndefined() && !cv.isArray())
            fail(path + QStringLiteral(".controls"), QStringLiteral("应为数组"));
        const QJsonArray arr = cv.toArray();
        // Clamped before the cast, so a huge array can neither overflow the int nor slip under the
        // cap. With a cap of 100, an array of 250 adds 101, which is enough to fail. The count
        // comes before the loop, so no control of a band that breaks the cap is read.
        counts.controls += int(qMin<qsizetype>(arr.size(), kMaxLayoutControls + 1));
        if (counts.controls > kMaxLayoutControls)
            throw LayoutError(QStringLiteral("报表格式文件的控件太多（超过 %1 个），无法读取").arg(kMaxLayoutControls));
        for (int i = 0; i < arr.size(); ++i)
            b.controls.push_back(control(arr.at(i), QStringLiteral("%1.controls[%2]").arg(path).arg(i), counts));
        return b;
    }
};

// ---- writing: only what differs from the defaults, to keep files readable ----
QJsonValue len(Length l) { return QJsonValue(l.toCm()); }
// An opaque colour gets the short form and any other the one with alpha. Reader::color takes just
// these two, so a new form here needs a change there.
QString colorName(const QColor &c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

QJsonObject writeControl(const Control &c) {
    // The yardstick for what may be left out. A member that equals its value here is skipped, and
    // the reader fills in the same value.
    const Control d;
    QJsonObject o;
    // Written for each control, because the reader refuses one without a type.
    o[QStringLiteral("type")] = nameOf(kTypes, c.type);
    if (!c.name.isEmpty()) o[QStringLiteral("name")] = c.name;
    // Position and size are written even at 0, so a box can be found and edited in the file by
    // hand.
    o[QStringLiteral("x")] = len(c.x);
    o[QStringLiteral("y")] = len(c.y);
    o[QStringLiteral("width")] = len(c.width);
    o[QStringLiteral("height")] = len(c.height);
    if (!c.visible) o[QStringLiteral("visible")] = false;
    if (!c.text.isEmpty()) o[QStringLiteral("text")] = c.text;
    if (!c.field.isEmpty()) o[QStringLiteral("field")] = c.field;
    if (!c.parameter.isEmpty()) o[QStringLiteral("parameter")] = c.parameter;
    // Read from every control, so written from every control that has one.
    if (c.function != d.function || c.type == ControlType::Summary)
        o[QStringLiteral("function")] = nameOf(kFunctions, c.function);
    if (c.capitals) o[QStringLiteral("capitals")] = true;
    if (!c.format.isEmpty()) o[QStringLiteral("format")] = c.format;
    // The font is compared as a whole. If anything differs, family and size are both written, and
    // the style flags only where they are set.
    if (!(c.font == d.font)) {
        QJsonObject f;
        f[QStringLiteral("family")] = c.font.family;
        f[QStringLiteral("size")] = c.font.size;
        if (c.font.bold) f[QStringLiteral("bold")] = true;
        if (c.font.italic) f[QStringLiteral("italic")] = true;
        if (c.font.underline) f[QStringLiteral("underline")] = true;
        o[QStringLiteral("font")] = f;
    }
    if (c.align != d.align) o[QStringLiteral("align")] = nameOf(kHAligns, c.align);
    if (c.valign != d.valign) o[QStringLiteral("valign")] = nameOf(kVAligns, c.valign);
    if (c.wordWrap) o[QStringLiteral("wordWrap")] = true;
    if (c.shrinkToFit) o[QStringLiteral("shrinkToFit")] = true;
    if (c.color != d.color) o[QStringLiteral("color")] = colorName(c.color);
    // An invalid colour has no name to write; leaving the member out brings it back as invalid, so
    // the box stays transparent.
    if (c.background.isValid()) o[QStringLiteral("background")] = colorName(c.background);
    if (c.padding != d.padding) o[QStringLiteral("padding")] = len(c.padding);
    if (c.borderWidth != d.borderWidth) o[QStringLiteral("borderWidth")] = len(c.borderWidth);
    if (c.borderColor != d.borderColor) o[QStringLiteral("borderColor")] = colorName(c.borderColor);
    if (c.lineWidth != d.lineWidth) o[QStringLiteral("lineWidth")] = len(c.lineWidth);
    if (!c.pictureFile.isEmpty()) o[QStringLiteral("pictureFile")] = c.pictureFile;
    // Base64 is plain ASCII, so Latin-1 loses nothing.
    if (!c.pictureData.isEmpty()) o[QStringLiteral("pictureData")] = QString::fromLatin1(c.pictureData.toBase64());
    if (c.pictureMode != d.pictureMode) o[QStringLiteral("pictureMode")] = nameOf(kModes, c.pictureMode);
    return o;
}

QJsonValue writeBand(const Band &b) {
    // A null reads back as no band, the same as a missing key.
    if (!b.present)
        return QJsonValue();
    QJsonObject o;
    o[QStringLiteral("height")] = len(b.height);
    if (!b.visible) o[QStringLiteral("visible")] = false;
    if (b.pageBreakBefore) o[QStringLiteral("pageBreakBefore")] = true;
    QJsonArray arr;
    for (const Control &c : b.controls)
        arr.append(writeControl(c));
    // Written even when empty; what marks the band as present is the object itself.
    o[QStringLiteral("controls")] = arr;
    return o;
}

// Leaves the key out for an absent band, which Reader::band reads back as present false. A band
// that is present but empty keeps its object.
void putBand(QJsonObject &o, const char *key, const Band &b) {
    if (b.present)
        o[QLatin1String(key)] = writeBand(b);
}

// An upper bound of the keys and values in a JSON text, found without
// parsing it: every one but the first follows a "{", "[", "," or ":" outside
// a string. Counts up to limit + 1.
qint64 jsonItemBound(const QByteArray &json, qint64 limit) {
    // Starts at 1 for the top value, which follows no mark. {"a":[1,2]} has four marks and gives
    // 5: the object, the key, the array and two numbers. An empty {} gives 2, more than it holds,
    // which an upper bound may do.
    qint64 items = 1;
    bool inString = false;
    const char *p = json.constData();
    const char *end = p + json.size();
    // Stops as soon as the limit is passed, so a text far over it is not scanned to its end.
    // Single bytes are enough: in UTF-8 no byte of a longer character equals one of these marks.
    for (; p < end && items <= limit; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[' || c == ',' || c == ':') {
            ++items;
        }
    }
    return items;
}

// Drawing costs about as much as the area drawn: the controls' boxes (with
// their pens), each as far as it can lie on the page, together cover at most
// kMaxLayoutPaperAreas pages.
void checkDrawnArea(const Layout &l) {
    // The page as it is printed, with the orientation applied, since the boxes are placed on the
    // turned page.
    const QSizeF page = orientedPageSize(l.page.width, l.page.height, l.page.orientation);
    double area = 0;
    // Visibility is not looked at, so hidden bands and controls count as well. Each band counts
    // once, however many rows will repeat it.
    l.forEachBand([&](const Band &b) {
        for (const Control &c : b.controls) {
            // Lines and rectangles are drawn with lineWidth, text boxes with their border, and a
            // picture adds no pen.
            const double pen = c.type == ControlType::Line || c.type == ControlType::Rect ? c.lineWidth.toCm()
                               : c.type == ControlType::Picture                          ? 0
                                                                                         : c.borderWidth.toCm();
            // The absolute value is for lines that run left or up. The pen is added on both sides,
            // so a flat line still has an area: 10 cm by 0 with a 0.1 cm pen counts as 10.2 by
            // 0.2, or 2.04 square centimetres.
            const double w = std::abs(c.width.toCm()) + 2 * std::abs(pen);
            const double h = std::abs(c.height.toCm()) + 2 * std::abs(pen);
            // Each side is cut to the page, so one control adds at most one page however large its
            // box is. Its position plays no part.
            area += std::min(w, page.width()) * std::min(h, page.height());
        }
    });
    // The small factor leaves room for rounding in the sum, so boxes that add up to exactly the
    // cap are not refused.
    if (area > kMaxLayoutPaperAreas * page.width() * page.height() * (1 + 1e-9))
        throw LayoutError(QStringLiteral("报表格式文件中控件的面积合计太大（超过纸张的 %1 倍），无法读取")
                              .arg(kMaxLayoutPaperAreas));
}

// Shared by readLayout and readLayoutFile, so both refuse with the same words.
QString tooLargeText() {
    return QStringLiteral("报表格式文件太大（超过 %1 MB），无法读取").arg(kMaxLayoutBytes / (1024 * 1024));
}

} // namespace

Layout readLayout(const QByteArray &json) {
    if (json.size() > kMaxLayoutBytes)
        throw LayoutError(tooLargeText());
    // Qt's parser costs about a microsecond a key or value: their number is
    // bounded before it runs.
    if (jsonItemBound(json, kMaxLayoutItems) > kMaxLayoutItems)
        throw LayoutError(QStringLiteral("报表格式文件中的项目太多，无法读取"));
    QJsonParseError err{};
    // On an error the offset and the parser's own message are passed on, so the spot can be found
    // in the file.
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw LayoutError(QStringLiteral("报表格式文件不是有效的 JSON（第 %1 个字节处：%2）")
                              .arg(err.offset)
                              .arg(err.errorString()));
    if (!doc.isObject())
        throw LayoutError(QStringLiteral("报表格式文件有误：顶层应为对象"));
    // Members are asked for by name, so an unknown key is passed over without a message.
    const QJsonObject root = doc.object();
    const QString path = QStringLiteral("$");
    // toString gives an empty text for a missing or non-text member, so both fail this comparison.
    if (root.value(QLatin1String("format")).toString() != kFormatName)
        throw LayoutError(QStringLiteral("不是报表格式文件（缺少 \"format\": \"%1\"）").arg(kFormatName));
    // Checked as the double JSON gives: any number may stand there.
    const QJsonValue ver = root.value(QLatin1String("version"));
    // Kept as a double until it is checked, since casting a huge number to int first would be
    // undefined. 0 and 1.5 fail the first test. With kVersion at 1, a 2 passes it and gets the
    // second message, which asks for a newer program.
    const double version = ver.toDouble();
    if (!ver.isDouble() || !(version >= 1) || version != std::floor(version))
        throw LayoutError(QStringLiteral("报表格式文件有误：缺少有效的版本号 \"version\""));
    if (version > Layout::kVersion)
        throw LayoutError(QStringLiteral("报表格式文件的版本 %1 比本程序支持的版本 %2 新，请升级程序")
                              .arg(QString::number(version, 'g', 15))
                              .arg(Layout::kVersion));

    Layout l;
    Counts counts;
    l.title = Reader::text(root, "title", path);
    counts.addText(l.title);
    // Without the member the page stays at the PageSetup defaults: 21 by 29.7 cm, upright, with no
    // margins.
    if (root.contains(QLatin1String("page"))) {
        const QString p = QStringLiteral("$.page");
        const QJsonObject po = Reader::object(root.value(QLatin1String("page")), p);
        // The current value goes in as the default. It has to be above 0, because checkDrawnArea
        // measures the boxes against the page.
        l.page.width = Reader::length(po, "width", p, l.page.width, true);
        l.page.height = Reader::length(po, "height", p, l.page.height, true);
        l.page.orientation = Reader::choice(po, "orientation", p, kOrientations, Orientation::Portrait);
        l.page.marginLeft = Reader::length(po, "marginLeft", p, {});
        l.page.marginTop = Reader::length(po, "marginTop", p, {});
        l.page.marginRight = Reader::length(po, "marginRight", p, {});
        l.page.marginBottom = Reader::length(po, "marginBottom", p, {});
        // A page is drawn whole for the preview.
        for (const auto &[side, key] : {std::pair{l.page.width, "width"}, std::pair{l.page.height, "height"}})
            if (side.toCm() > kMaxLayoutPaperCm)
                Reader::fail(p + QLatin1Char('.') + QLatin1String(key),
                             QStringLiteral("纸张不能大于 %1 厘米").arg(kMaxLayoutPaperCm));
    }
    const QJsonValue pv = root.value(QLatin1String("parameters"));
    if (!pv.isUndefined() && !pv.isArray())
        Reader::fail(QStringLiteral("$.parameters"), QStringLiteral("应为数组"));
    // A missing list gives an empty array here, so the loop does not run.
    const QJsonArray params = pv.toArray();
    for (int i = 0; i < params.size(); ++i) {
        const QString p = QStringLiteral("$.parameters[%1]").arg(i);
        const QJsonObject o = Reader::object(params.at(i), p);
        // Without a default, a missing value is an empty text. Only the name is required, since
        // findParameter looks a parameter up by it.
        Parameter par{Reader::text(o, "name", p), Reader::text(o, "value", p)};
        counts.addText(par.name);
        counts.addText(par.value);
        if (par.name.isEmpty())
            Reader::fail(p + QStringLiteral(".name"), QStringLiteral("缺少参数名"));
        l.parameters.push_back(par);
    }
    // Each band goes to its own member, so the order of these calls matters only for which error
    // is reported first.
    l.reportHeader = Reader::band(root, "reportHeader", path, counts);
    l.pageHeader = Reader::band(root, "pageHeader", path, counts);
    l.detail = Reader::band(root, "detail", path, counts);
    l.pageFooter = Reader::band(root, "pageFooter", path, counts);
    l.reportFooter = Reader::band(root, "reportFooter", path, counts);
    const QJsonValue gv = root.value(QLatin1String("groups"));
    if (!gv.isUndefined() && !gv.isArray())
        Reader::fail(QStringLiteral("$.groups"), QStringLiteral("应为数组"));
    const QJsonArray groups = gv.toArray();
    // Each level keeps a few numbers a row when the report is built.
    if (groups.size() > kMaxLayoutGroups)
        throw LayoutError(QStringLiteral("报表格式文件的分组太多（超过 %1 层），无法读取").arg(kMaxLayoutGroups));
    // The array order is the nesting order, outermost first, and must be kept.
    for (int i = 0; i < groups.size(); ++i) {
        const QString p = QStringLiteral("$.groups[%1]").arg(i);
        const QJsonObject o = Reader::object(groups.at(i), p);
        Group g;
        g.name = Reader::text(o, "name", p);
        g.field = Reader::text(o, "field", p);
        // The group breaks where this column changes, so it cannot do without one; the name may be
        // empty.
        if (g.field.isEmpty())
            Reader::fail(p + QStringLiteral(".field"), QStringLiteral("缺少分组字段"));
        counts.addText(g.name);
        counts.addText(g.field);
        g.header = Reader::band(o, "header", p, counts);
        g.footer = Reader::band(o, "footer", p, counts);
        l.groups.push_back(g);
    }
    // Comes last because it needs the page size and the controls of the group bands too.
    checkDrawnArea(l);
    return l;
}

Layout readLayoutFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("无法打开报表格式文件 %1：%2").arg(path, f.errorString()));
    // Asked before readAll, so an oversized file is not loaded into memory. readLayout checks
    // again for callers that hand it bytes.
    if (f.size() > kMaxLayoutBytes)
        throw LayoutError(tooLargeText());
    Layout l = readLayout(f.readAll());
    // The JSON does not carry the folder, and readLayout leaves it empty. It is set here so that
    // relative picture names can be found next to the layout file.
    l.baseFolder = QFileInfo(path).absolutePath();
    return l;
}

// Gives what readLayout takes. QJsonObject keeps its keys sorted, so the order of the assignments
// does not show in the file.
QByteArray writeLayout(const Layout &l) {
    QJsonObject root;
    root[QStringLiteral("format")] = kFormatName;
    // The version of this writer, whatever the layout was read from.
    root[QStringLiteral("version")] = Layout::kVersion;
    if (!l.title.isEmpty())
        root[QStringLiteral("title")] = l.title;
    // The page is written in full, defaults included, so the paper of a file does not depend on
    // the defaults of the program that reads it.
    QJsonObject page;
    page[QStringLiteral("width")] = len(l.page.width);
    page[QStringLiteral("height")] = len(l.page.height);
    page[QStringLiteral("orientation")] = nameOf(kOrientations, l.page.orientation);
    page[QStringLiteral("marginLeft")] = len(l.page.marginLeft);
    page[QStringLiteral("marginTop")] = len(l.page.marginTop);
    page[QStringLiteral("marginRight")] = len(l.page.marginRight);
    page[QStringLiteral("marginBottom")] = len(l.page.marginBottom);
    root[QStringLiteral("page")] = page;
    // An empty list is left out and comes back as an empty one.
    if (!l.parameters.empty()) {
        QJsonArray arr;
        for (const Parameter &p : l.parameters)
            arr.append(QJsonObject{{QStringLiteral("name"), p.name}, {QStringLiteral("value"), p.value}});
        root[QStringLiteral("parameters")] = arr;
    }
    putBand(root, "reportHeader", l.reportHeader);
    putBand(root, "pageHeader", l.pageHeader);
    putBand(root, "detail", l.detail);
    putBand(root, "pageFooter", l.pageFooter);
    putBand(root, "reportFooter", l.reportFooter);
    if (!l.groups.empty()) {
        QJsonArray arr;
        for (const Group &g : l.groups) {
            QJsonObject o;
            if (!g.name.isEmpty()) o[QStringLiteral("name")] = g.name;
            // Written without a test, unlike the name, because the reader demands it.
            o[QStringLiteral("field")] = g.field;
            putBand(o, "header", g.header);
            putBand(o, "footer", g.footer);
            arr.append(o);
        }
        root[QStringLiteral("groups")] = arr;
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void writeLayoutFile(const Layout &layout, const QString &path) {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
    // leaves the existing layout as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw LayoutError(QStringLiteral("无法写入报表格式文件 %1：%2").arg(path, f.errorString()));
    // The result need not be looked at here: QSaveFile remembers a write error, and commit then
    // fails.
    f.write(writeLayout(layout));
    if (!f.commit())
        throw LayoutError(QStringLiteral("无法写入报表格式文件 %1：%2").arg(path, f.errorString()));
}

} // namespace platform::report
