/*
 * Tests the report library from its units up: length conversion, number and date formatting,
 * reading and writing layouts as JSON, and building and drawing pages. The layout tests go both
 * ways, writing a fully filled layout and reading it back, and feeding the reader bad JSON to
 * check the refusal it throws. Costly inputs come from small generator functions, are read in a
 * child process, and come back as one line of text that states the outcome, next to the processor
 * time and peak memory used. The expected texts repeat the library's limits and messages word for
 * word, so a changed cap or wording has to be changed here too.
 */
#include "platform/cputime.h"
#include "platform/report/document.h"
#include "platform/report/format.h"
#include "platform/report/layoutio.h"
#include "platform/report/length.h"
#include "platform/report/renderer.h"
#include "tests/common/childcost.h"
#include "tests/common/jpegwrite.h"
#include "tests/common/picturewrite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Every figure hangs on the inch: 2.54 cm is 1440 twips, 96 pixels, 72 points or 25.4 mm, so 15
// twips make one pixel. The double comparisons allow a few units in the last place, not a visible
// error.
TEST(ReportLength, ConvertsBetweenUnitsInOnePlace) {
    EXPECT_DOUBLE_EQ(Length::cm(2.54).toTwips(), 1440.0);
    EXPECT_DOUBLE_EQ(Length::twips(15).toPixels(), 1.0);
    EXPECT_DOUBLE_EQ(Length::pixels(96).toCm(), 2.54);
    EXPECT_DOUBLE_EQ(Length::points(72).toMm(), 25.4);
    EXPECT_DOUBLE_EQ(Length::cm(0.3).toCm(), 0.3); // centimetres are kept exactly as typed
    // Dots stay fractional: 1 cm at 1200 dpi is about 472.44, and the conversion must not round it
    // to whole dots.
    EXPECT_DOUBLE_EQ(Length::cm(1).toDots(1200), 1200 / 2.54);
    // The sum is compared through Length's own equality, with its terms given in different units,
    // so addition has to bring both to one unit first.
    EXPECT_EQ(Length::cm(1) + Length::mm(5), Length::cm(1.5));
}

TEST(ReportLength, ParsesNumbersWithUnits) {
    struct Case { const char *text; bool ok; double cm; };
    // A number without a unit is centimetres, and blanks around the text are ignored. Negative
    // lengths parse here; the layout reader refuses them itself where they make no sense. A
    // decimal comma, a unit without a number, and the words for infinity and not-a-number are all
    // refused.
    const Case cases[] = {
        {"2.5", true, 2.5},   {" 2.5cm ", true, 2.5}, {"25mm", true, 2.5},   {"1440tw", true, 2.54},
        {"96px", true, 2.54}, {"72pt", true, 2.54},   {"-0.5", true, -0.5},  {"1in", true, 2.54},
        {"", false, 0},       {"cm", false, 0},       {"abc", false, 0},     {"2,5cm", false, 0},
        {"inf", false, 0},    {"nan", false, 0},
    };
    for (const Case &c : cases) {
        // The 99 is a marker: when parsing fails the target must still hold it, so callers can
        // keep a default across a bad text.
        Length l = Length::cm(99);
        EXPECT_EQ(Length::parse(QString::fromUtf8(c.text), &l), c.ok) << c.text;
        EXPECT_NEAR(l.toCm(), c.ok ? c.cm : 99, 1e-12) << c.text;
    }
}

TEST(ReportFormat, NumberAndDateFormats) {
    // The value is a QVariant because the type matters: the same figure may arrive as text,
    // integer, double or null, and each takes its own way through formatValue().
    struct Case { QVariant value; const char *format; const char *expected; };
    // '#' drops a digit that is not needed and '0' forces it, so 0.5 is ".5" in "#.##" but "0.5"
    // in "0.##", and the decimal point goes too when nothing follows it. After a semicolon comes
    // the pattern for negatives, which supplies its own sign: -4 becomes "(4.00)" with no minus.
    // Text that is neither a number nor a date passes through unchanged, and null or empty input
    // prints as nothing.
    const Case cases[] = {
        {QStringLiteral("100"), "#0.00", "100.00"},
        {QStringLiteral("100.00"), "#0.00", "100.00"},
        {2.675, "#0.00", "2.68"},            // the decimal the user typed, not the double below it
        {-2.675, "#0.00", "-2.68"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "#.##", ".5"},
        {0.5, "0.##", "0.5"},
        {3.0, "0.##", "3"},
        {7, "000", "007"},
        {0.256, "0.0%", "25.6%"},
        {12.5, "¥#,##0.00元", "¥12.50元"},
        {-4, "#0.00;(#0.00)", "(4.00)"},
        {-0.001, "#0.00", "0.00"},           // no minus sign on a rounded zero
        {QStringLiteral("abc"), "#0.00", "abc"},
        {QStringLiteral(""), "#0.00", ""},
        {QVariant(), "#0.00", ""},
        {QStringLiteral("12.3"), "", "12.3"},
        {QStringLiteral("2025-03-01"), "yyyy年M月d日", "2025年3月1日"},
        {QStringLiteral("14:05:09"), "hh时mm分", "14时05分"},
        {QStringLiteral("not a date"), "yyyy-MM-dd", "not a date"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
}

// A figure is rounded on its decimal digits, half away from zero, whether the
// value comes as the text it is stored as or as a double (taken at its
// shortest round-trip text), and shows no digit the value does not have.
TEST(ReportFormat, NumbersAreRoundedOnTheirDecimalDigits) {
    // The price and quantity patterns the note and the statement print with
    // ("#0.00" and "#0" widened to ten and four places).
    const char *patterns[] = {"#0", "#0.0", "#0.00", "#0.000", "#,##0.00", "#0.00########", "#0.####"};
    // expected[i] is the result for patterns[i], so the two arrays must keep the same order and
    // length.
    struct Row {
        const char *value;
        const char *expected[7];
    };
    // The values sit on rounding ties. 45000000.5 in "#0" must give 45000001, where rounding half
    // to even would give 45000000. "#0.00########" shows at least two and at most ten decimals, so
    // 3 prints as "3.00" while 0.125 keeps its third digit. -0.005 loses its minus in "#0", where
    // it rounds to zero, and keeps it in "#0.00", where it rounds to -0.01.
    const Row rows[] = {
        {"0.005", {"0", "0.0", "0.01", "0.005", "0.01", "0.005", "0.005"}},
        {"0.125", {"0", "0.1", "0.13", "0.125", "0.13", "0.125", "0.125"}},
        {"1.005", {"1", "1.0", "1.01", "1.005", "1.01", "1.005", "1.005"}},
        {"1.555", {"2", "1.6", "1.56", "1.555", "1.56", "1.555", "1.555"}},
        {"2.675", {"3", "2.7", "2.68", "2.675", "2.68", "2.675", "2.675"}},
        {"3", {"3", "3.0", "3.00", "3.000", "3.00", "3.00", "3"}},
        {"3.00", {"3", "3.0", "3.00", "3.000", "3.00", "3.00", "3"}},
        {"128", {"128", "128.0", "128.00", "128.000", "128.00", "128.00", "128"}},
        {"99999.995", {"100000", "100000.0", "100000.00", "99999.995", "100,000.00", "99999.995", "99999.995"}},
        {"10000000", {"10000000", "10000000.0", "10000000.00", "10000000.000", "10,000,000.00", "10000000.00", "10000000"}},
        {"45000000.5", {"45000001", "45000000.5", "45000000.50", "45000000.500", "45,000,000.50", "45000000.50", "45000000.5"}},
        {"123456789.12",
         {"123456789", "123456789.1", "123456789.12", "123456789.120", "123,456,789.12", "123456789.12", "123456789.12"}},
        {"-0.005", {"0", "0.0", "-0.01", "-0.005", "-0.01", "-0.005", "-0.005"}},
        {"-1.005", {"-1", "-1.0", "-1.01", "-1.005", "-1.01", "-1.005", "-1.005"}},
        {"-2.675", {"-3", "-2.7", "-2.68", "-2.675", "-2.68", "-2.675", "-2.675"}},
        {"-123456789.12",
         {"-123456789", "-123456789.1", "-123456789.12", "-123456789.120", "-123,456,789.12", "-123456789.12",
          "-123456789.12"}},
    };
    for (const Row &r : rows) {
        const QString text = QString::fromUtf8(r.value);
        // The 7 is the length of both patterns and Row::expected; a new pattern needs this bound,
        // the array size and every row extended together.
        for (int i = 0; i < 7; ++i) {
            const QString pattern = QString::fromUtf8(patterns[i]);
            const QString expected = QString::fromUtf8(r.expected[i]);
            EXPECT_EQ(formatValue(text, pattern), expected) << "text " << r.value << " in " << patterns[i];
            // The same figure again as a double. 1.005 has no exact binary form, so this passes
            // only if the digits are taken from its shortest text and not from the stored value.
            EXPECT_EQ(formatValue(text.toDouble(), pattern), expected) << "double " << r.value << " in " << patterns[i];
        }
    }
    // A computed double shows its shortest text's digits, not its binary tail.
    EXPECT_EQ(formatValue(0.1 + 0.2, QStringLiteral("#0.00########")), QStringLiteral("0.30"));
    // In doubles 1.1 * 1.1 is 1.2100000000000002; cut to four optional places that leaves 1.21,
    // with the trailing zeros dropped.
    EXPECT_EQ(formatValue(1.1 * 1.1, QStringLiteral("#0.####")), QStringLiteral("1.21"));
    // A stored text with more digits than a double holds keeps them.
    EXPECT_EQ(formatValue(QStringLiteral("12345678901234567.89"), QStringLiteral("#,##0.00")),
              QStringLiteral("12,345,678,901,234,567.89"));
}

// Builds a layout that uses every control type and sets many properties to telling values, so that
// a property lost in writing or reading shows up as a difference. A new layout property should be
// given a value here too, or the round-trip test cannot notice its loss. The lookup test relies on
// the names and on where the controls sit.
Layout everyFeature() {
    Layout l;
    l.title = QStringLiteral("送货单");
    l.page.width = Length::cm(24.1);
    l.page.height = Length::cm(14);
    l.page.orientation = Orientation::Landscape;
    l.page.marginLeft = Length::cm(0.5);
    l.page.marginTop = Length::mm(3);
    // The second parameter has no value on purpose: a declared but empty parameter must survive
    // the round trip as well.
    l.parameters = {{QStringLiteral("公司名称"), QStringLiteral("墨鹭商贸")}, {QStringLiteral("公司地址"), QString()}};
    Control t;
    t.type = ControlType::Text;
    t.name = QStringLiteral("标题");
    t.text = QStringLiteral("送货单 第{page}页");
    t.x = Length::cm(1);
    t.y = Length::cm(0.2);
    t.width = Length::cm(8);
    t.height = Length::cm(1);
    t.font = Font{QStringLiteral("黑体"), 16, true, false, true};
    t.align = HAlign::Center;
    t.valign = VAlign::Top;
    t.wordWrap = true;
    t.shrinkToFit = true;
    t.color = QColor(QStringLiteral("#123456"));
    // The alpha of 128 forces the eight-digit colour form, while the text colour above needs only
    // six digits.
    t.background = QColor(255, 255, 0, 128);
    t.padding = Length::mm(1);
    t.borderWidth = Length::points(1);
    t.borderColor = Qt::red;
    // The band takes a copy of the control, so t has to be complete before this line; later
    // changes to t would not reach the layout.
    l.pageHeader = Band{true, Length::cm(1.5), true, false, {t}};
    Control f;
    f.type = ControlType::Field;
    f.field = QStringLiteral("金额");
    f.format = QStringLiteral("#0.00");
    f.function = SummaryFunction::Max; // read from any control, so written from any
    f.width = Length::cm(2);
    f.height = Length::cm(0.6);
    f.visible = false;
    Control pic;
    pic.type = ControlType::Picture;
    pic.name = QStringLiteral("LOGOIMAGE");
    pic.pictureFile = QStringLiteral("logo.png");
    // The explicit length of 6 keeps the zero byte and the one after it; without it the array
    // would end at the zero, after four bytes. The data need not be a picture that decodes, since
    // the round trip only carries the bytes.
    pic.pictureData = QByteArray("\x89PNG\0\1", 6);
    pic.pictureMode = PictureMode::Clip;
    Control line;
    line.type = ControlType::Line;
    line.width = Length::cm(10);
    line.lineWidth = Length::points(2);
    Control rect;
    rect.type = ControlType::Rect;
    rect.width = Length::cm(3);
    rect.height = Length::cm(2);
    // One band holds four control types in a fixed order, so the comparison after reading also
    // covers the order of controls.
    l.detail = Band{true, Length::cm(0.6), true, false, {f, pic, line, rect}};
    Control sum;
    sum.type = ControlType::Summary;
    sum.name = QStringLiteral("大写金额值");
    sum.field = QStringLiteral("金额");
    sum.function = SummaryFunction::Avg;
    sum.capitals = true;
    Control par;
    par.type = ControlType::Parameter;
    par.parameter = QStringLiteral("公司名称");
    Group g;
    g.name = QStringLiteral("单据");
    g.field = QStringLiteral("送货单号");
    g.header = Band{true, Length::cm(1), true, true, {par}};
    // Header and footer carry different flags, so a reader that swapped the two bands or their
    // flags would not get an equal layout.
    g.footer = Band{true, Length::cm(1), false, false, {sum}};
    l.groups = {g};
    l.reportFooter = Band{true, Length::cm(2), true, false, {}};
    return l;
}

TEST(ReportLayoutIO, WriteThenReadGivesTheSameLayout) {
    const Layout l = everyFeature();
    const QByteArray json = writeLayout(l);
    // Equality is checked on the layout first and on the text second: the first catches lost data,
    // the second catches output that varies from one write to the next.
    EXPECT_EQ(readLayout(json), l);
    EXPECT_EQ(writeLayout(readLayout(json)), json); // stable text, so files diff cleanly

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("顺丰标准"));
    writeLayoutFile(l, file);
    const Layout back = readLayoutFile(file);
    EXPECT_EQ(back, l);
    // everyFeature() sets no base folder, yet the layout read from the file equals it. Both checks
    // can hold only because comparing layouts leaves baseFolder out; it tells where a file was
    // read from and is not part of its content.
    EXPECT_EQ(back.baseFolder, dir.path());
}

TEST(ReportLayoutIO, MinimalFileTakesDefaults) {
    // Lengths come in three spellings: text with a unit, a bare JSON number in centimetres, and
    // twips. "230mm" must become 23 cm and 1440 twips 2.54 cm. All that is not given, such as
    // font, visibility, orientation and the page header, is left to the defaults checked below.
    const Layout l = readLayout(R"({"format":"molu-report","version":1,
        "page":{"width":"230mm","height":12.7},
        "detail":{"height":"1440tw","controls":[{"type":"field","field":"收件人姓名"}]}})");
    EXPECT_DOUBLE_EQ(l.page.width.toCm(), 23.0);
    EXPECT_DOUBLE_EQ(l.page.height.toCm(), 12.7);
    EXPECT_EQ(l.page.orientation, Orientation::Portrait);
    ASSERT_TRUE(l.detail.present);
    EXPECT_NEAR(l.detail.height.toCm(), 2.54, 1e-12);
    // An assertion and not an expectation, because the lines after it index the first control and
    // must not run on an empty list.
    ASSERT_EQ(l.detail.controls.size(), 1u);
    EXPECT_EQ(l.detail.controls[0].font.family, QStringLiteral("宋体"));
    EXPECT_TRUE(l.detail.controls[0].visible);
    EXPECT_FALSE(l.pageHeader.present);
}

TEST(ReportLayoutIO, MalformedFilesAreRefusedWithAClearMessage) {
    struct Case { const char *json; const char *messagePart; };
    // Only a part of each message is given, chosen to show the reason and, for errors inside the
    // document, the JSON path with its array index, as in "$.detail.controls[1].field". The last
    // row is a number that is finite as typed but not once converted: 1e308 inches times 2.54 is
    // beyond the largest double.
    const Case cases[] = {
        {"{\"format\":\"molu-report\",\"version\":1,", "不是有效的 JSON"},
        {"[1,2]", "顶层应为对象"},
        {"{\"version\":1}", "不是报表格式文件"},
        {"{\"format\":\"molu-report\"}", "版本号"},
        {"{\"format\":\"molu-report\",\"version\":7}", "版本 7 比本程序支持的版本 1 新"},
        {"{\"format\":\"molu-report\",\"version\":1,\"page\":{\"width\":0}}", "$.page.width：必须大于 0"},
        {"{\"format\":\"molu-report\",\"version\":1,\"page\":{\"height\":\"12 furlongs\"}}",
         "$.page.height：不是长度：\"12 furlongs\""},
        {"{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"barcode\"}]}}",
         "$.detail.controls[0].type：\"barcode\" 不是可用的值"},
        {"{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"text\"},{\"type\":\"field\"}]}}",
         "$.detail.controls[1].field：缺少字段名"},
        {"{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":-1}}", "$.detail.height：不能为负"},
        {"{\"format\":\"molu-report\",\"version\":1,\"groups\":[{\"header\":{\"height\":1}}]}",
         "$.groups[0].field：缺少分组字段"},
        {"{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"text\",\"font\":{\"size\":\"big\"}}]}}",
         "$.detail.controls[0].font.size：应为数字"},
        {"{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"text\",\"color\":\"teal-ish\"}]}}",
         "不是颜色"},
        // Versions out of an int's range are judged as the numbers they are.
        {"{\"format\":\"molu-report\",\"version\":1e300}", "版本 1e+300 比本程序支持的版本 1 新"},
        {"{\"format\":\"molu-report\",\"version\":-3e9}", "版本号"},
        {"{\"format\":\"molu-report\",\"version\":1.5}", "版本号"},
        {"{\"format\":\"molu-report\",\"version\":0}", "版本号"},
        {"{\"format\":\"molu-report\",\"version\":\"1\"}", "版本号"},
        {"{\"format\":\"molu-report\",\"version\":1,\"page\":{\"width\":\"1e308in\"}}",
         "$.page.width：长度超出范围"},
    };
    for (const Case &c : cases) {
        try {
            // Reaching the next line means the file was accepted, which is the failure here. Only
            // LayoutError is caught, so an exception of another type also fails the test.
            readLayout(QByteArray(c.json));
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const LayoutError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart)))
                << c.json << "\n  message: " << e.message().toStdString();
        }
    }
}

// A colour is read only in the forms the writer writes, so that writing and
// reading a layout never turns it into another colour.
TEST(ReportLayoutIO, ColoursAreReadOnlyAsTheWriterWritesThem) {
    // Puts the colour into the smallest layout that holds one, so the text goes through the whole
    // reader and a refusal carries the full path.
    auto read = [](const QByteArray &colour) {
        return readLayout("{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,"
                          "\"controls\":[{\"type\":\"text\",\"color\":\"" + colour + "\"}]}}");
    };
    // With eight digits the alpha comes first: "#80ff0000" is red at alpha 0x80. "#ff123456" is
    // fully opaque and therefore equals qRgb(0x12, 0x34, 0x56), whose alpha is 255.
    const struct {
        const char *text;
        QRgb rgba;
    } accepted[] = {{"#E8EEF7", qRgb(0xe8, 0xee, 0xf7)}, {"#e8eef7", qRgb(0xe8, 0xee, 0xf7)},
                    {"#80ff0000", qRgba(0xff, 0, 0, 0x80)}, {"#00000000", qRgba(0, 0, 0, 0)},
                    {"#ff123456", qRgb(0x12, 0x34, 0x56)}};
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.text);
        const Layout l = read(c.text);
        EXPECT_EQ(l.detail.controls.at(0).color.rgba(), c.rgba);
        const QByteArray written = writeLayout(l);
        EXPECT_EQ(readLayout(written), l);
        // The second text is compared with the first one written, not with the input, because the
        // input may use capitals that the writer need not keep.
        EXPECT_EQ(writeLayout(readLayout(written)), written);
    }
    // Several of these are forms that QColor itself understands: three, nine and twelve digits,
    // and names such as "red". The reader therefore needs a check of its own before the text gets
    // to QColor. The others have a wrong digit, a wrong length, no '#' or a leading blank.
    for (const char *refused : {"#123456789", "#111222333444", "#fff", "#ffff", "red", "transparent", "#12345g",
                                "123456", "#1234567", " #123456"}) {
        SCOPED_TRACE(refused);
        try {
            read(refused);
            ADD_FAILURE() << "accepted";
        } catch (const LayoutError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("$.detail.controls[0].color：不是颜色")))
                << e.message().toStdString();
        }
    }
}

// Hand-made files of the kinds that went wrong, each read in a child process
// (undefined behaviour there crashes only the child): refused with the
// reason, within a second of processor time and 200 MB.
TEST(ReportLayoutIO, HandMadeFilesAreRefusedCheaply) {
    const struct {
        const char *name;
        QByteArray json;
        const char *messagePart;
    } cases[] = {
        {"version beyond int", "{\"format\":\"molu-report\",\"version\":3e9}",
         "版本 3000000000 比本程序支持的版本 1 新"},
        {"twelve-bit colour",
         "{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"text\","
         "\"color\":\"#123456789\"}]}}",
         "不是颜色"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An exception cannot cross from one process to another, so the child turns its outcome
        // into text. The prefix tells a refusal from a successful read, and the parent looks only
        // at that text and the measured cost.
        const testenv::ChildCost cost = testenv::runInChild([&] {
            try {
                return "read: " + writeLayout(readLayout(c.json));
            } catch (const LayoutError &e) {
                return "refused: " + e.message().toUtf8();
            }
        });
        // If the child did not finish, its output and cost mean nothing, so the test stops here
        // and does not go on to the next case.
        ASSERT_TRUE(cost.finished);
        EXPECT_TRUE(cost.output.startsWith("refused: ")) << cost.output.constData();
        EXPECT_TRUE(cost.output.contains(c.messagePart)) << cost.output.constData();
        EXPECT_LT(cost.cpuSeconds, 2 * platform::kReadingCpuSeconds);
        EXPECT_LT(cost.peakMB, 200);
    }
}

// A layout of `count` controls made by `control(i)`, all in the report
// header (drawn once, with or without rows).
QByteArray layoutOf(int count, const std::function<QJsonObject(int)> &control) {
    // The callback gets the control's index, which lets callers place controls on a grid or make
    // each one different. The controls are put in the array in index order.
    QJsonArray controls;
    for (int i = 0; i < count; ++i)
        controls.append(control(i));
    return QJsonDocument(QJsonObject{{"format", "molu-report"},
                                     {"version", 1},
                                     {"reportHeader", QJsonObject{{"height", 29}, {"controls", controls}}}})
        .toJson(QJsonDocument::Compact);
}

// Picture controls in a grid of 4 × 3 cm boxes.
QByteArray picturesLayout(int count, const std::function<QByteArray(int)> &picture) {
    // Five columns of 4 cm and nine rows of 3 cm: control 7 lands at x = 8, y = 3. From control 45
    // on the positions repeat and boxes cover each other, which still draws every one of them. The
    // bytes go in as base64 because JSON strings cannot hold raw binary.
    return layoutOf(count, [&](int i) {
        return QJsonObject{{"type", "picture"}, {"x", 4.0 * (i % 5)}, {"y", 3.0 * (i / 5 % 9)}, {"width", 4},
                           {"height", 3}, {"pictureData", QString::fromLatin1(picture(i).toBase64())}};
    });
}

QByteArray pngPicture(int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32);
    // One colour over the whole image compresses to very little, so a small file can stand for
    // many pixels: 2800 × 2800 takes about 31 MB once decoded at four bytes a pixel. The fill is
    // needed in any case, as a new QImage has undefined content.
    img.fill(qRgba(20, 120, 200, 180));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "PNG").write(img);
    return bytes;
}

// The i-th of the most controls sharing the most text, in a box of 1 cm
// wrapped and set smaller until it fits, from 1000 points down to 500.
QJsonObject shrinkingText(int i) {
    // With 16384 characters over 500 controls the division gives 32, and taking off the two of the
    // font name leaves 30. All 500 together then use 16000 characters, just inside the cap.
    const int each = int(kMaxLayoutTextChars / kMaxLayoutControls) - 2; // and the font's name 宋体
    // Each control repeats an ideograph of its own, so up to 1000 controls no two have the same
    // text and work done for one cannot be reused for another. The grid of 20 by 28 has 560 cells,
    // enough for 500 controls without overlap.
    return QJsonObject{{"type", "text"},      {"text", QString(each, QChar(0x4e00 + i % 1000))},
                       {"x", (i % 20) * 1.0}, {"y", (i / 20 % 28) * 1.0},
                       {"width", 1},          {"height", 1},
                       {"wordWrap", true},    {"shrinkToFit", true},
                       {"font", QJsonObject{{"size", 1000}}}};
}

struct HostileLayout {
    // Also serves as the name of the test case, so it must be unique among the rows and made of
    // letters, digits and underscores only.
    const char *name;
    // A function and not the bytes themselves: the rows are built when the tests are registered,
    // and a large input should be made only when its own test runs.
    std::function<QByteArray()> make;
    const char *outcome; // "drawn N": the pictures drawn; else "refused: " and the refusal
    // Empty by default, and the test calls it only when it is set. It gets the folder of the
    // layout file, which is where pictures named by file are looked up.
    std::function<void(const QString &folder)> beside = {}; // files written beside the layout
};
// Found by GoogleTest through the type's namespace; it prints the row's name where the default
// would be a dump of the object's bytes.
void PrintTo(const HostileLayout &h, std::ostream *os) { *os << h.name; }

class HostileLayouts : public ::testing::TestWithParam<HostileLayout> {};

// Each read from its file, built and drawn as a page preview in a child
// process: drawn or refused as the row says, within 200 MB; the time is held
// to the pictures' backstop of processor time only.
TEST_P(HostileLayouts, AreDrawnOrRefusedWithin200MB) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("layout.json"));
    {
        // The inner block closes the file, and so flushes it, before the child opens it by path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().make());
    }
    if (GetParam().beside)
        GetParam().beside(dir.path());
    {
        // Fonts and the picture plugins are loaded before the clock starts.
        QImage warm(10, 10, QImage::Format_RGB32);
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter p(&warm);
        p.drawText(0, 5, QStringLiteral("送货单"));
    }
    const testenv::ChildCost cost = testenv::runInChild([&]() -> QByteArray {
        try {
            const Layout l = readLayoutFile(path);
            BuildInput in;
            // The input holds a pointer to the layout, so the layout has to live until the
            // document is built. No rows are given, hence the generators put their controls where
            // they are drawn without any.
            in.layout = &l;
            const Document d = buildDocument(in);
            QImage page(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi, as the preview draws it
            page.fill(Qt::white);
            QPainter p(&page);
            // Counts the items of the built document that carry an image, not what ends up
            // visible. A picture that was passed over adds nothing, and texts, lines and boxes
            // never count, which is why many rows expect "drawn 0".
            int drawn = 0;
            for (const Page &pg : d.pages) {
                // All pages are painted onto the same image, one over the other; the point is the
                // cost of drawing them, not the look of the result.
                PageRenderer::render(p, pg);
                for (const Item &it : pg.items)
                    drawn += it.image.isNull() ? 0 : 1;
            }
            return "drawn " + QByteArray::number(drawn);
        } catch (const LayoutError &e) {
            return "refused: " + e.message().toUtf8();
        }
    });
    // Printed before the checks, so the measured cost is in the log even when one of them ends the
    // test.
    std::printf("[ cost     ] %s, %lld bytes: %.2f s, %.1f MB\n", GetParam().name, qlonglong(QFileInfo(path).size()),
                cost.cpuSeconds, cost.peakMB);
    ASSERT_TRUE(cost.finished);
    // Compared whole and not by a part, so both the number of pictures and the full wording of a
    // refusal are fixed by the row.
    EXPECT_EQ(cost.output, QByteArray(GetParam().outcome));
    EXPECT_LT(cost.cpuSeconds, 2 * platform::kReadingCpuSeconds);
    EXPECT_LT(cost.peakMB, 200);
}

// A layout of the given bands, each of `counts[i]` lines, and `groups`
// groups each with a header of one line.
QByteArray bandsOf(const std::vector<std::pair<const char *, int>> &counts, int groups = 0, double paperCm = 21) {
    // The paper is square, with one figure for both sides, so the paper limit can be tested with a
    // single argument.
    QJsonObject root{{"format", "molu-report"}, {"version", 1},
                     {"page", QJsonObject{{"width", paperCm}, {"height", paperCm}}}};
    auto band = [](int lines) {
        QJsonArray controls;
        for (int i = 0; i < lines; ++i)
            controls.append(QJsonObject{{"type", "line"}, {"width", 1}});
        return QJsonObject{{"height", 1}, {"controls", controls}};
    };
    for (const auto &[name, lines] : counts)
        root[QLatin1String(name)] = band(lines);
    QJsonArray g;
    // Each group gets a field name of its own because a group without a field is refused, which
    // would hide the limit on groups being tested.
    for (int i = 0; i < groups; ++i)
        g.append(QJsonObject{{"field", QStringLiteral("f%1").arg(i)}, {"header", band(1)}});
    // The key is left out altogether when no groups are asked for, so such a layout has no trace
    // of grouping.
    if (groups > 0)
        root[QStringLiteral("groups")] = g;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A 1 × 1 PNG whose image data inflates to 256 MB after its one row.
QByteArray inflatingPng() {
    // The header declares one pixel of 8-bit grey, so the only row needs two bytes: the filter
    // type and the sample. All further bytes are surplus. Zeros deflate at roughly 1000 to 1, so
    // the 256 MB shrink to a few hundred kilobytes in the file. The lengths 8 and 13 are given
    // because the header contains zero bytes.
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + testenv::pngChunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13))
           + testenv::pngChunk("IDAT", testenv::zlibOf(QByteArray(256 << 20, '\0'))) + testenv::pngChunk("IEND", {});
}

// The rows mostly come in pairs around a limit, one that just keeps it and one that just breaks
// it, so a limit that moves or is off by one shows up. Where an input breaks several limits at
// once, the expected message also fixes which check comes first.
INSTANTIATE_TEST_SUITE_P(
    ReportLayoutIO, HostileLayouts,
    ::testing::Values(
        // One picture of 33.5 megapixels (a few hundred bytes of JPEG) in 25
        // boxes: more than a layout's pictures may have, decoded never.
        HostileLayout{"jpeg_5790px_in_25_controls",
                      [] {
                          const QByteArray jpeg = testenv::handMadeJpeg(5790, 5790, 3, false, true, {});
                          return picturesLayout(25, [&](int) { return jpeg; });
                      },
                      "drawn 0"},
        // The largest picture a layout may have in 25 boxes, and a PNG in 40:
        // each decoded once and shared.
        HostileLayout{"jpeg_8MP_in_25_controls",
                      [] {
                          // 2828 × 2828 is 7,997,584 pixels, just under 8 million. The 25 boxes
                          // hold identical bytes, so together they use the allowance once and all
                          // are drawn.
                          const QByteArray jpeg = testenv::handMadeJpeg(2828, 2828, 3, false, true, {});
                          return picturesLayout(25, [&](int) { return jpeg; });
                      },
                      "drawn 25"},
        HostileLayout{"png_7_8MP_in_40_controls",
                      [] {
                          const QByteArray png = pngPicture(2800, 2800);
                          return picturesLayout(40, [&](int) { return png; });
                      },
                      "drawn 40"},
        // 40 different pictures: those past the layout's allowance draw nothing.
        HostileLayout{"jpeg_8MP_40_different",
                      [] {
                          // The same size as above, but the first picture takes nearly the whole
                          // allowance, so each further one, counted as a new picture, no longer
                          // fits and only one is drawn.
                          const QByteArray jpeg = testenv::handMadeJpeg(2828, 2828, 3, false, true, {});
                          // Bytes after the end of the picture make each file another.
                          return picturesLayout(40, [&](int i) { return jpeg + QByteArray::number(i); });
                      },
                      "drawn 1"},
        HostileLayout{"most_controls_each_its_own_picture",
                      [] {
                          // 500 pictures of 64 × 64 come to 2,048,000 pixels, well inside what a
                          // single large picture may use. This row is therefore about the number
                          // of decodes, not about their size.
                          const QByteArray png = pngPicture(64, 64);
                          return picturesLayout(kMaxLayoutControls, [&](int i) { return png + QByteArray::number(i); });
                      },
                      "drawn 500"},
        // Pictures and filled boxes over the whole page, as many pages of
        // them as a layout may have, and one more.
        HostileLayout{"pictures_over_the_most_pages",
                      [] {
                          const QByteArray png = pngPicture(64, 64);
                          // Each picture covers 21 × 29.7 cm, exactly one A4 page, so the number
                          // of controls is also the drawn area counted in pages. All of them share
                          // one decoded picture.
                          return layoutOf(int(kMaxLayoutPaperAreas), [&](int) {
                              return QJsonObject{{"type", "picture"}, {"width", 21}, {"height", 29.7}, {"pictureMode", "stretch"},
                                                 {"pictureData", QString::fromLatin1(png.toBase64())}};
                          });
                      },
                      "drawn 25"},
        HostileLayout{"filled_boxes_over_the_most_pages",
                      [] {
                          // Texts and rectangles alternate so that both kinds paint their
                          // background. The colour is half transparent, so every layer has to be
                          // blended with what lies below it.
                          return layoutOf(int(kMaxLayoutPaperAreas), [&](int i) {
                              return QJsonObject{{"type", i % 2 ? "rect" : "text"}, {"width", 20.9}, {"height", 29.6},
                                                 {"background", "#80ff0000"}, {"borderWidth", 0.05}, {"lineWidth", 0.05}};
                          });
                      },
                      "drawn 0"},
        HostileLayout{"boxes_over_one_page_more",
                      [] {
                          return layoutOf(int(kMaxLayoutPaperAreas) + 1, [&](int) {
                              return QJsonObject{{"type", "rect"}, {"width", 1e6}, {"height", 1e6}};
                          });
                      },
                      "refused: 报表格式文件中控件的面积合计太大（超过纸张的 25 倍），无法读取"},
        // The worst layout admitted: every cap reached at once. Its largest
        // picture over the whole page, as many pages as the drawn area
        // leaves, and the rest of the controls texts set smaller until they
        // fit, sharing the most text.
        HostileLayout{"every_cap_at_once",
                      [] {
                          const QByteArray png = pngPicture(2800, 2800); // PNG decodes slowest
                          // One page's worth of area is kept back for the texts. The remaining 476
                          // controls take 1 cm² each, 476 in all, which fits in the 623.7 cm² of
                          // an A4 page.
                          const int pictures = int(kMaxLayoutPaperAreas) - 1;
                          return layoutOf(kMaxLayoutControls, [&](int i) {
                              if (i < pictures)
                                  return QJsonObject{{"type", "picture"}, {"width", 21}, {"height", 29.7},
                                                     {"pictureMode", "stretch"},
                                                     {"pictureData", QString::fromLatin1(png.toBase64())}};
                              return shrinkingText(i);
                          });
                      },
                      "drawn 24"},
        // The caps: controls over all bands together, groups, the paper.
        HostileLayout{"controls_at_the_cap_over_all_bands",
                      [] { return bandsOf({{"reportHeader", 100}, {"detail", 200}, {"pageFooter", 200}}); }, "drawn 0"},
        HostileLayout{"controls_over_the_cap_over_all_bands",
                      [] { return bandsOf({{"reportHeader", 100}, {"detail", 200}, {"pageFooter", 201}}); },
                      "refused: 报表格式文件的控件太多（超过 500 个），无法读取"},
        HostileLayout{"groups_at_the_cap", [] { return bandsOf({{"detail", 1}}, kMaxLayoutGroups); }, "drawn 0"},
        HostileLayout{"groups_over_the_cap", [] { return bandsOf({{"detail", 1}}, kMaxLayoutGroups + 1); },
                      "refused: 报表格式文件的分组太多（超过 32 层），无法读取"},
        HostileLayout{"paper_at_the_cap", [] { return bandsOf({{"detail", 1}}, 0, kMaxLayoutPaperCm); }, "drawn 0"},
        HostileLayout{"paper_over_the_cap", [] { return bandsOf({{"detail", 1}}, 0, kMaxLayoutPaperCm + 0.01); },
                      "refused: 报表格式文件有误：$.page.width：纸张不能大于 100 厘米"},
        // Pictures named by file, beside the layout, share its allowance:
        // 40 of 8 megapixels, the first decoded and no other.
        HostileLayout{"jpeg_8MP_40_different_files",
                      [] {
                          // The file names must match those written by the function further down
                          // in this row, p0.jpg to p39.jpg; a name that does not match would draw
                          // nothing and blur what is being counted.
                          return layoutOf(40, [](int i) {
                              return QJsonObject{{"type", "picture"}, {"x", 4.0 * (i % 5)}, {"y", 3.0 * (i / 5 % 9)},
                                                 {"width", 4}, {"height", 3}, {"pictureFile", QStringLiteral("p%1.jpg").arg(i)}};
                          });
                      },
                      "drawn 1",
                      [](const QString &folder) {
                          const QByteArray jpeg = testenv::handMadeJpeg(2828, 2828, 3, false, true, {});
                          for (int i = 0; i < 40; ++i) {
                              QFile f(QDir(folder).filePath(QStringLiteral("p%1.jpg").arg(i)));
                              f.open(QIODevice::WriteOnly);
                              // The number after the picture data makes the files differ in
                              // content as well as in name, so sharing by equal bytes cannot
                              // apply.
                              f.write(jpeg + QByteArray::number(i));
                          }
                      }},
        // A PNG whose data inflates far past its one row, in a layout.
        HostileLayout{"png_inflating_256MB",
                      [] { return picturesLayout(1, [](int) { return inflatingPng(); }); }, "drawn 0"},
        HostileLayout{"100000_controls",
                      [] {
                          // Far over the limit on controls too, yet the refusal expected is the
                          // one about items: that count is checked before the controls are looked
                          // at.
                          return layoutOf(100'000, [](int i) {
                              return QJsonObject{{"type", "text"}, {"text", QString::number(i)}, {"width", 2}, {"height", 1}};
                          });
                      },
                      "refused: 报表格式文件中的项目太多，无法读取"},
        HostileLayout{"one_control_over_the_cap",
                      [] { return layoutOf(kMaxLayoutControls + 1, [](int) { return QJsonObject{{"type", "line"}}; }); },
                      "refused: 报表格式文件的控件太多（超过 500 个），无法读取"},
        // The most controls a layout may have, sharing the most text it may
        // have, each set smaller until it fits its box.
        HostileLayout{"most_controls_shrinking_texts",
                      [] {
                          return layoutOf(kMaxLayoutControls, [&](int i) {
                              return shrinkingText(i);
                          });
                      },
                      "drawn 0"},
        HostileLayout{"one_control_of_the_most_text",
                      [] {
                          return layoutOf(1, [](int) {
                              // Ten characters are kept back, since the font name counts towards
                              // the same total. Here one text carries the whole load, where the
                              // row before spreads it over 500 controls.
                              return QJsonObject{{"type", "text"},
                                                 {"text", QString(kMaxLayoutTextChars - 10, QChar(0x4e2d))},
                                                 {"width", 18},
                                                 {"height", 25},
                                                 {"wordWrap", true},
                                                 {"shrinkToFit", true},
                                                 {"font", QJsonObject{{"size", 1000}}}};
                          });
                      },
                      "drawn 0"},
        HostileLayout{"text_over_the_cap",
                      [] {
                          return layoutOf(2, [](int) {
                              // Half the cap and one more is 8193 characters, so neither text is
                              // too long by itself. Only the sum, 16386, goes over, which shows
                              // that the cap is for the whole layout.
                              return QJsonObject{{"type", "text"}, {"text", QString(kMaxLayoutTextChars / 2 + 1, QLatin1Char('x'))}};
                          });
                      },
                      "refused: 报表格式文件中的文字太多（超过 16384 个字符），无法读取"},
        // The most keys and values the reader lets Qt's parser meet.
        HostileLayout{"most_json_items",
                      [] {
                          // Ten fewer than the limit leaves room for the other keys and values in
                          // the object. The key "x" is unknown to the reader and is passed over,
                          // so the layout is read and simply draws nothing.
                          return "{\"format\":\"molu-report\",\"version\":1,\"x\":[" +
                                 QByteArray("0,").repeated(kMaxLayoutItems - 10) + "0]}";
                      },
                      "drawn 0"},
        HostileLayout{"json_items_over_the_cap",
                      [] { return "[" + QByteArray("{},").repeated(kMaxLayoutItems) + "0]"; },
                      "refused: 报表格式文件中的项目太多，无法读取"},
        HostileLayout{"file_over_the_size_limit",
                      [] {
                          return layoutOf(1, [](int) {
                              // The text alone is as long as the size limit, so the JSON around it
                              // takes the file over. It breaks the limit on text as well, but the
                              // size is checked first.
                              return QJsonObject{{"type", "text"}, {"text", QString(kMaxLayoutBytes, QLatin1Char('x'))}};
                          });
                      },
                      "refused: 报表格式文件太大（超过 8 MB），无法读取"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportLayoutIO, MissingFileNamesThePath) {
    try {
        readLayoutFile(QStringLiteral("/nonexistent/圆通"));
        ADD_FAILURE();
    } catch (const LayoutError &e) {
        // The message must name the path, including its non-ASCII part, so a user can tell which
        // layout file was not found.
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/圆通"))) << e.message().toStdString();
    }
}

TEST(ReportLayoutIO, ControlsAreFoundByNameWithoutRegardToCase) {
    Layout l = everyFeature();
    // The control is stored as "LOGOIMAGE" in the detail band; the lower-case query must still
    // find it.
    EXPECT_TRUE(l.hasControl(QStringLiteral("logoimage")));
    EXPECT_FALSE(l.hasControl(QStringLiteral("标志")));
    // The return value is the number of controls visited. The name belongs to a control in a
    // group's footer, so the search has to go into the groups and not only the page and detail
    // bands.
    EXPECT_EQ(l.forEachControl(QStringLiteral("大写金额值"), [](Control &c) { c.visible = false; }), 1);
    // Read back from the layout itself to show that the callback was given the stored control and
    // not a copy.
    EXPECT_FALSE(l.groups[0].footer.controls[0].visible);
}

} // namespace
