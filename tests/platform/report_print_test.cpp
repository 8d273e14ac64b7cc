/*
 * Prints reports into PDF files and reads back their words, positions, page sizes and fonts; what
 * the viewer shows is checked by pixels, and page flow and sums on the built document. Most tests
 * start from the fixture, which writes the waybill layout to a temporary directory, loads it into
 * a report and gives it one row of data. Its printer object stands for the installed printers and
 * collects each print as a job with a file, in order, so tests pick jobs by index or take the last
 * one. Tests of groups and page flow use the delivery note layout with its own rows instead. Two
 * signals frame a print: initialize lets the host change names and values before the pages are
 * made, printEnd follows a finished job.
 */
#include "tests/common/pdftext.h"
#include "tests/common/jpegwrite.h"
#include "tests/common/testenv.h"
#include "platform/report/designer.h"
#include "platform/report/layoutio.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Word boxes are read in points; dividing by this gives centimetres, so a text placed at 3 cm
// shows up near 85 points.
constexpr double kPtPerCm = 72.0 / 2.54;

using testenv::findWord;
using testenv::pageSizes;
using testenv::pdfText;
using testenv::pdfWords;
using testenv::Word;

// Every value goes in as a string, amounts too, so number formats and sums have to read figures
// from text. The values of a row must follow the order of the columns.
platform::RecordSet rows(const QStringList &columns, const std::vector<QStringList> &values) {
    platform::RecordSet rs;
    rs.columns = columns;
    for (const QStringList &r : values) {
        std::vector<QVariant> row;
        for (const QString &v : r)
            row.emplace_back(v);
        rs.rows.push_back(row);
    }
    return rs;
}

// A waybill: one work row, fields placed on a 23 x 12.7 cm form.
const char *kWaybill = R"({
  "format": "molu-report", "version": 1, "title": "顺丰速运",
  "page": {"width": 23, "height": 12.7},
  "parameters": [{"name": "网点", "value": "上海浦东"}],
  "detail": {"height": 12.7, "controls": [
    {"type": "field", "name": "收件人姓名", "field": "收件人姓名", "x": 3, "y": 5.5, "width": 4, "height": 0.6,
     "font": {"family": "宋体", "size": 12}},
    {"type": "field", "field": "收件人地址", "x": 3, "y": 6.5, "width": 8, "height": 1.2, "wordWrap": true,
     "valign": "top", "font": {"family": "黑体", "size": 10}},
    {"type": "field", "name": "代收", "field": "代收金额", "format": "#0.00", "x": 14, "y": 2, "width": 3, "height": 0.6,
     "align": "right"},
    {"type": "parameter", "name": "网点框", "parameter": "网点", "x": 14, "y": 3, "width": 4, "height": 0.6},
    {"type": "text", "name": "备注", "text": "易碎物品", "x": 14, "y": 4, "width": 4, "height": 0.6},
    {"type": "picture", "name": "标志", "x": 18, "y": 8, "width": 2, "height": 2, "pictureMode": "stretch"},
    {"type": "line", "x": 1, "y": 11, "width": 20, "height": 0},
    {"type": "rect", "x": 0.5, "y": 0.5, "width": 22, "height": 11.7}
  ]}
})";

// The fixture offers two printers, the first of which is the default. Each test starts with an
// empty job list, so job indexes count from its own first print.
class ReportPrint : public ::testing::Test {
protected:
    void SetUp() override {
        layoutFile = QDir(dir.path()).filePath(QStringLiteral("顺丰速运"));
        // The file is closed when SetUp returns, which writes out its content before a test loads
        // it. A failed assertion here keeps gtest from running the test body.
        QFile f(layoutFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kWaybill);
    }
    // A report over the one work row, ready to print.
    std::unique_ptr<Report> waybill() {
        // A function that returns a value cannot use gtest's ASSERT macros, so a failed load is
        // only noted and the report is still handed back, with its rows set.
        auto r = std::make_unique<Report>();
        EXPECT_TRUE(r->loadFromFile(layoutFile)) << r->lastError().toStdString();
        r->setRecordSet(rows({QStringLiteral("收件人姓名"), QStringLiteral("收件人地址"), QStringLiteral("代收金额")},
                             {{QStringLiteral("张三丰"), QStringLiteral("湖北省十堰市武当山特区紫霄宫"),
                               QStringLiteral("100")}}));
        return r;
    }
    QTemporaryDir dir;
    QString layoutFile;
    PdfPrinters printers{{QStringLiteral("Office_LaserJet"), QStringLiteral("针式打印机")}};
};

TEST_F(ReportPrint, TextsLandWhereTheLayoutPlacesThem) {
    auto r = waybill();
    ASSERT_TRUE(r->print()) << r->lastError().toStdString();
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0].printerName, QStringLiteral("Office_LaserJet")); // the default printer
    EXPECT_EQ(printers.jobs[0].title, QStringLiteral("顺丰速运"));
    const auto words = pdfWords(printers.jobs[0].file);
    const Word *name = findWord(words, QStringLiteral("张三丰"));
    ASSERT_NE(name, nullptr) << pdfText(printers.jobs[0].file).toStdString();
    EXPECT_NEAR(name->xMin / kPtPerCm, 3.0, 0.1);
    // The address box wraps, but 14 characters of 10 points take about 4.9 cm of its 8 cm. The
    // address thus stays on one line and can be found as a single word.
    const Word *addr = findWord(words, QStringLiteral("湖北省十堰市武当山特区紫霄宫"));
    ASSERT_NE(addr, nullptr);
    EXPECT_NEAR(addr->xMin / kPtPerCm, 3.0, 0.1);
    EXPECT_NEAR(addr->yMin / kPtPerCm, 6.5, 0.1); // top aligned
    const QString text = pdfText(printers.jobs[0].file);
    // The amount arrives as the text "100" and gets its decimals from the format "#0.00" of its
    // control.
    EXPECT_TRUE(text.contains(QStringLiteral("100.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("上海浦东")));
    EXPECT_TRUE(text.contains(QStringLiteral("易碎物品")));
    // Page sizes are given in whole millimetres, so the 23 x 12.7 cm form reads 230x127.
    EXPECT_EQ(pageSizes(printers.jobs[0].file), QStringList{QStringLiteral("230x127")});
}

TEST_F(ReportPrint, OffsetsMoveEveryText) {
    auto r = waybill();
    // The first print has no offsets and is the measure for the second, which uses the same report
    // and data.
    ASSERT_TRUE(r->print());
    r->printer().offsetX = Length::cm(0.5);
    r->printer().offsetY = Length::cm(-0.3);
    ASSERT_TRUE(r->print());
    const auto before = pdfWords(printers.jobs[0].file);
    const auto after = pdfWords(printers.jobs[1].file);
    ASSERT_EQ(before.size(), after.size());
    // Equal counts let words be paired by index, and the minimum keeps the loop from passing on an
    // empty page.
    ASSERT_GE(before.size(), 4u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].text, after[i].text);
        // Both prints share fonts and layout, so their inner distances cancel out. That allows
        // 0.01 cm here, where absolute positions need 0.1 cm. A negative vertical offset moves the
        // text up.
        EXPECT_NEAR((after[i].xMin - before[i].xMin) / kPtPerCm, 0.5, 0.01) << before[i].text.toStdString();
        EXPECT_NEAR((after[i].yMin - before[i].yMin) / kPtPerCm, -0.3, 0.01) << before[i].text.toStdString();
    }
}

TEST_F(ReportPrint, PaperOrientationAndCopies) {
    struct Case { double w, l; Orientation o; int copies; const char *printer; QStringList sizes; };
    // Landscape swaps width and length whatever their proportions: the 23 x 12.7 form comes out
    // upright as 127x230, the 21 x 29.7 sheet lies down as 297x210. An empty printer name means
    // the default printer, and two copies give two pages of the same job.
    const Case cases[] = {
        {23, 12.7, Orientation::Portrait, 1, "", {QStringLiteral("230x127")}},
        {23, 12.7, Orientation::Landscape, 1, "", {QStringLiteral("127x230")}},
        {21, 29.7, Orientation::Landscape, 1, "", {QStringLiteral("297x210")}},
        {10, 15, Orientation::Portrait, 2, "针式打印机", {QStringLiteral("100x150"), QStringLiteral("100x150")}},
    };
    for (const Case &c : cases) {
        auto r = waybill();
        r->printer().paperWidth = Length::cm(c.w);
        r->printer().paperLength = Length::cm(c.l);
        r->printer().orientation = c.o;
        r->printer().copies = c.copies;
        r->printer().printerName = QString::fromUtf8(c.printer);
        ASSERT_TRUE(r->print());
        // Jobs pile up over the passes of the loop, so the one just printed is the last.
        const auto &job = printers.jobs.back();
        EXPECT_EQ(pageSizes(job.file), c.sizes) << c.w << "x" << c.l;
        EXPECT_EQ(job.printerName, c.printer[0] ? QString::fromUtf8(c.printer) : QStringLiteral("Office_LaserJet"));
        // Each page carries the name once, so its count is the number of copies.
        EXPECT_EQ(pdfText(job.file).count(QStringLiteral("张三丰")), c.copies);
    }
}

// The settings are read before any print, so the paper size must already be there once the layout
// is loaded. A host that wants other paper has to set it after loading, as the test above does.
TEST_F(ReportPrint, PaperComesFromTheLayoutUntilTheHostChangesIt) {
    auto r = waybill();
    EXPECT_DOUBLE_EQ(r->printer().paperWidth.toCm(), 23);
    EXPECT_DOUBLE_EQ(r->printer().paperLength.toCm(), 12.7);
    EXPECT_EQ(r->printer().orientation, Orientation::Portrait);
    EXPECT_EQ(r->printer().copies, 1);
}

TEST_F(ReportPrint, InitializeLetsTheHostSetNamesAndSkipsMissingOnes) {
    auto r = waybill();
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    std::vector<bool> results;
    int initialized = 0;
    // The handler runs inside print(), and what it sets has to show in that same print. It refers
    // to locals of this test, which outlive every use of the report here.
    QObject::connect(r.get(), &Report::initialize, [&] {
        ++initialized;
        r->setTitle(QStringLiteral("送货单"));
        // A braced list is evaluated from left to right, so the results stand in the order of the
        // calls. The first four names exist in the waybill; the last four do not, and each returns
        // false without stopping the print.
        results = {r->setParameter(QStringLiteral("网点"), QStringLiteral("北京朝阳")),
                   r->setControlVisible(QStringLiteral("备注"), false),
                   r->setFieldFormat(QStringLiteral("代收金额"), QStringLiteral("¥#,##0.0")),
                   r->setPicture(QStringLiteral("标志"), red),
                   r->setParameter(QStringLiteral("公司名称"), QStringLiteral("x")),
                   r->setControlVisible(QStringLiteral("大写金额值"), false),
                   r->setPictureFile(QStringLiteral("LOGOIMAGE"), QStringLiteral("pictemp")),
                   r->setControlFormat(QStringLiteral("小写金额值"), QStringLiteral("#0.00"))};
    });
    ASSERT_TRUE(r->print());
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, false, false, false, false}));
    const QString text = pdfText(printers.jobs[0].file);
    EXPECT_TRUE(text.contains(QStringLiteral("北京朝阳"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("上海浦东")));
    EXPECT_FALSE(text.contains(QStringLiteral("易碎物品")));
    // The new format replaces "#0.00" of the layout: 100 becomes ¥100.0, with one decimal and no
    // comma below a thousand.
    EXPECT_TRUE(text.contains(QStringLiteral("¥100.0"))) << text.toStdString();
    EXPECT_EQ(printers.jobs[0].title, QStringLiteral("送货单"));

    // The picture set by name is drawn where its box stands.
    PrintViewer viewer;
    viewer.setReport(r.get());
    viewer.start();
    const QImage page = viewer.pageImage(0);
    // At zoom 1 the page image has 96 pixels to the inch, about 37.8 to the centimetre. The
    // picture box spans 18 to 20 cm across and 8 to 10 cm down, so (19, 9) is its middle and 17.5
    // lies just left of it.
    const double px = 96 / 2.54;
    EXPECT_EQ(page.pixelColor(int(19 * px), int(9 * px)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(int(17.5 * px), int(9 * px)), QColor(Qt::white));
}

// A picture named in a layout is read from the layout's own folder only.
TEST_F(ReportPrint, PicturesComeOnlyFromTheLayoutsOwnFolder) {
    const QString sub = QDir(dir.path()).filePath(QStringLiteral("模板"));
    ASSERT_TRUE(QDir().mkpath(sub));
    QImage green(20, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QDir(sub).filePath(QStringLiteral("logo.png"))));
    // This picture exists and is readable, one folder above the layout. If its boxes stay white,
    // that is because the path was refused and not because the file was missing.
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("outside.png"));
    ASSERT_TRUE(green.save(outside));
    const QString file = QDir(sub).filePath(QStringLiteral("标志测试"));
    // The three boxes name a file beside the layout, one through "../" and one by its absolute
    // path, which takes the place of %1.
    testenv::writeFile(file, QStringLiteral(R"({"format":"molu-report","version":1,"page":{"width":10,"height":5},
      "reportHeader":{"height":4,"controls":[
        {"type":"picture","x":1,"y":1,"width":2,"height":2,"pictureMode":"stretch","pictureFile":"logo.png"},
        {"type":"picture","x":4,"y":1,"width":2,"height":2,"pictureMode":"stretch","pictureFile":"../outside.png"},
        {"type":"picture","x":7,"y":1,"width":2,"height":2,"pictureMode":"stretch","pictureFile":"%1"}]}})")
                                 .arg(outside)
                                 .toUtf8());
    Report r;
    // Refused pictures do not make the load fail; their boxes just stay empty.
    ASSERT_TRUE(r.loadFromFile(file)) << r.lastError().toStdString();
    PrintViewer viewer;
    viewer.setReport(&r);
    viewer.start();
    const QImage page = viewer.pageImage(0);
    const double px = 96 / 2.54;
    // The points are the middles of the three boxes, which start at 1, 4 and 7 cm and are 2 cm
    // wide.
    EXPECT_EQ(page.pixelColor(int(2 * px), int(2 * px)), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(int(5 * px), int(2 * px)), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(int(8 * px), int(2 * px)), QColor(Qt::white));
}

// A layout's own pictures past the 8 megapixels they may take together draw
// nothing; the preview and the designer say so once as the layout opens,
// naming the controls (a control without a name by its file), and not again
// when it is drawn anew. An unreadable picture is not called too large.
TEST_F(ReportPrint, PicturesPastTheLayoutsAllowanceAreNamedOnceWhenPreviewedOrDesigned) {
    // Layouts carry embedded pictures as base64 text, which needs no escaping inside the JSON
    // string.
    auto data = [](const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); };
    QImage small(20, 20, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    // 4 megapixels, then 4.002: the second alone would fit, not after the first.
    const QByteArray fourMP = testenv::handMadeJpeg(2000, 2000, 3, false, true, {});
    // The 400 pixels of the small picture, 4,000,000 and then 4,002,000 make 8,002,400, just past
    // the allowance.
    const QByteArray past = testenv::handMadeJpeg(2000, 2001, 3, false, true, {});
    // The file lies in the layout's own folder, so its size is the only reason to leave it out.
    // Its control has no name, which is why the message gives the file name.
    testenv::writeFile(QDir(dir.path()).filePath(QStringLiteral("签名.jpg")),
                       testenv::handMadeJpeg(3000, 3000, 3, false, true, {})); // 9 megapixels alone
    const QString file = QDir(dir.path()).filePath(QStringLiteral("大图模板"));
    // %3 stands twice, so the same picture is tried in two controls and each of them has to be
    // named.
    testenv::writeFile(file, QStringLiteral(R"({"format":"molu-report","version":1,"page":{"width":21,"height":10},
      "reportHeader":{"height":9,"controls":[
        {"type":"picture","name":"徽标","x":1,"y":1,"width":2,"height":2,"pictureData":"%1"},
        {"type":"picture","name":"大图","x":4,"y":1,"width":2,"height":2,"pictureData":"%2"},
        {"type":"picture","name":"印章","x":7,"y":1,"width":2,"height":2,"pictureData":"%3"},
        {"type":"picture","name":"坏图","x":10,"y":1,"width":2,"height":2,"pictureData":"%4"},
        {"type":"picture","name":"印章副本","x":13,"y":1,"width":2,"height":2,"pictureData":"%3"},
        {"type":"picture","x":16,"y":1,"width":2,"height":2,"pictureFile":"签名.jpg"}]}})")
                                 .arg(data(png), data(fourMP), data(past), data("no picture"))
                                 .toUtf8());
    // The names follow the order of the controls. 坏图 is absent, because its data is not a picture
    // at all.
    const QString said = QStringLiteral("图片太大，没有显示：印章、印章副本、签名.jpg");

    platform::MsgBoxRecorder boxes;
    Report r;
    ASSERT_TRUE(r.loadFromFile(file)) << r.lastError().toStdString();
    // Starting at -1 tells a preview that never ran its callback from one that drew no picture.
    // The two expected are 徽标 and 大图.
    int drawn = -1;
    // The callback runs while preview() has the viewer open, so it sees the message that came on
    // opening. The zoom at its end draws the pages anew, and the count after preview() shows that
    // no second message followed.
    printers.onPreview = [&](PrintViewer &v) {
        EXPECT_EQ(boxes.texts(), QStringList{said}); // as the preview opened
        drawn = 0;
        for (const Item &it : v.document().pages[0].items)
            drawn += it.image.isNull() ? 0 : 1;
        v.setZoom(2.0);
    };
    r.preview();
    EXPECT_EQ(drawn, 2);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("提示"));

    // The list is emptied so that the designer's own message can be counted apart from that of the
    // preview.
    boxes.calls.clear();
    Designer designer;
    designer.setLayout(readLayoutFile(file));
    EXPECT_EQ(boxes.texts(), QStringList{said});
    // The next lines take the first entry, which must not be done on an empty list.
    ASSERT_FALSE(designer.canvas()->designPage().refs.empty());
    designer.canvas()->select(designer.canvas()->designPage().refs[0]);
    // Moving a control and zooming both draw the page again, yet the message list must stay as it
    // was.
    designer.canvas()->moveSelected(0.5, 0);
    designer.canvas()->setZoom(2.0);
    EXPECT_EQ(boxes.texts(), QStringList{said});

    // A layout whose pictures fit says nothing.
    boxes.calls.clear();
    // The callback expects the message about large pictures, so it has to go before a preview that
    // should say nothing.
    printers.onPreview = {};
    auto fits = waybill();
    fits->setPicture(QStringLiteral("标志"), small);
    fits->preview();
    designer.setLayout(fits->layout());
    EXPECT_TRUE(boxes.calls.empty());
}

// One report goes through every way of output in turn, and the spy counts over the whole test.
// Each expected count therefore builds on the steps before it.
TEST_F(ReportPrint, PrintEndOncePerFinishedJobOnly) {
    auto r = waybill();
    QSignalSpy ends(r.get(), &Report::printEnd);
    ASSERT_TRUE(r->print());
    EXPECT_EQ(ends.count(), 1);
    r->printer().copies = 3; // one job, three copies
    ASSERT_TRUE(r->print());
    EXPECT_EQ(ends.count(), 2);

    // Neither a PDF export nor a preview is a print job.
    ASSERT_TRUE(r->exportPdf(QDir(dir.path()).filePath(QStringLiteral("out.pdf"))));
    r->preview();
    EXPECT_EQ(printers.previewShown, 1);
    EXPECT_EQ(ends.count(), 2);

    // A printer that is not installed: nothing printed, no PrintEnd, a reason.
    r->printer().printerName = QStringLiteral("已删除的打印机");
    // A printer that is set by name but not installed is an error; the job does not move to the
    // default printer. The error text carries the name so that a user can tell which one is gone.
    EXPECT_FALSE(r->print());
    EXPECT_TRUE(r->lastError().contains(QStringLiteral("已删除的打印机")));
    EXPECT_EQ(ends.count(), 2);
    EXPECT_EQ(printers.jobs.size(), 2u);

    // The print dialog: cancelled prints nothing; accepted takes its printer and copies.
    printers.dialogAccepts = false;
    EXPECT_FALSE(r->printWithDialog());
    EXPECT_EQ(ends.count(), 2);
    // The settings still hold the missing printer and three copies from the steps above. The
    // accepted dialog replaces both, so the job goes to the other printer and has two pages, not
    // three.
    printers.dialogAccepts = true;
    printers.dialogPrinter = QStringLiteral("针式打印机");
    printers.dialogCopies = 2;
    EXPECT_TRUE(r->printWithDialog());
    EXPECT_EQ(ends.count(), 3);
    EXPECT_EQ(printers.jobs.back().printerName, QStringLiteral("针式打印机"));
    EXPECT_EQ(pageSizes(printers.jobs.back().file).size(), 2);
}

TEST_F(ReportPrint, ViewerShowsPagesZoomsAndItsPrintButtonEndsAJob) {
    auto r = waybill();
    QSignalSpy ends(r.get(), &Report::printEnd);
    // The callback acts as the user while the preview is open. It refers to locals of this test,
    // and preview() has returned before they go.
    printers.onPreview = [&](PrintViewer &v) {
        EXPECT_EQ(v.pageCount(), 1);
        EXPECT_TRUE(v.document().texts(0).contains(QStringLiteral("张三丰")));
        const QSize at100 = v.pageImage(0).size();
        // The form is 23 / 2.54 * 96, about 869 pixels wide; one pixel is allowed for rounding,
        // and two at double zoom.
        EXPECT_NEAR(at100.width(), 23 / 2.54 * 96, 1);
        v.setZoom(2.0);
        EXPECT_NEAR(v.pageImage(0).width(), at100.width() * 2, 2);
        EXPECT_EQ(ends.count(), 0); // showing pages is no print job
        // The viewer stays usable after printing: each click brings its own print dialog and its
        // own finished job.
        v.printButton()->click();
        v.printButton()->click();
    };
    r->preview();
    EXPECT_EQ(printers.previewShown, 1);
    EXPECT_EQ(printers.dialogShown, 2);
    EXPECT_EQ(ends.count(), 2);
    EXPECT_EQ(printers.jobs.size(), 2u);

    // A host with its own print path (options dialog first) replaces the action.
    PrintViewer viewer;
    viewer.setReport(r.get());
    int own = 0;
    // With a handler set, the button calls it and does nothing more: no dialog result is used and
    // printEnd stays at 2. A host that sets one has to start the print itself.
    viewer.setPrintHandler([&] { ++own; });
    viewer.start();
    viewer.printButton()->click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(ends.count(), 2);
}

TEST_F(ReportPrint, AMissingOrMalformedLayoutGivesAnEmptyReport) {
    QFile bad(QDir(dir.path()).filePath(QStringLiteral("坏格式")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The JSON is well formed and the format is right, but "fieldx" is no control type. One
    // unknown type is enough to refuse the whole layout.
    bad.write("{\"format\":\"molu-report\",\"version\":1,\"detail\":{\"height\":1,\"controls\":[{\"type\":\"fieldx\"}]}}");
    // Closing writes the buffered text out; without it the load below could read an empty file and
    // fail for another reason.
    bad.close();
    for (const QString &file : {bad.fileName(), QDir(dir.path()).filePath(QStringLiteral("没有这个文件"))}) {
        Report r;
        EXPECT_FALSE(r.loadFromFile(file));
        EXPECT_FALSE(r.lastError().isEmpty());
        // A report that failed to load can still be built. It gives one page without items, so
        // code that looks at the first page needs no special case.
        const Document doc = r.build();
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_TRUE(doc.pages[0].items.empty());
    }
}

// A delivery note: two notes of 3 and 1 lines grouped by note number, line
// amounts summed per note and over the report, the note's sum in capitals.
const char *kNotes = R"({
  "format": "molu-report", "version": 1,
  "page": {"width": 21, "height": 14, "marginLeft": 1, "marginTop": 1, "marginBottom": 1},
  "parameters": [{"name": "公司名称", "value": "墨鹭商贸"}],
  "pageHeader": {"height": 1, "controls": [
    {"type": "parameter", "parameter": "公司名称", "x": 0, "y": 0, "width": 8, "height": 0.8},
    {"type": "text", "text": "第{page}页/共{pages}页", "x": 14, "y": 0, "width": 5, "height": 0.8, "align": "right"}]},
  "groups": [{"name": "单据", "field": "送货单号",
    "header": {"height": 0.8, "controls": [
      {"type": "text", "text": "单号", "x": 0, "y": 0, "width": 2, "height": 0.8},
      {"type": "field", "field": "送货单号", "x": 2, "y": 0, "width": 5, "height": 0.8}]},
    "footer": {"height": 0.8, "controls": [
      {"type": "text", "text": "小计", "x": 0, "y": 0, "width": 2, "height": 0.8},
      {"type": "summary", "name": "小写金额值", "field": "金额", "x": 12, "y": 0, "width": 3, "height": 0.8,
       "align": "right"},
      {"type": "summary", "name": "大写金额值", "field": "金额", "capitals": true, "x": 2, "y": 0, "width": 9, "height": 0.8},
      {"type": "summary", "name": "行数", "field": "金额", "function": "count", "x": 16, "y": 0, "width": 2, "height": 0.8}]}}],
  "detail": {"height": 0.7, "controls": [
    {"type": "field", "field": "产品名称", "x": 0, "y": 0, "width": 6, "height": 0.7},
    {"type": "field", "field": "数量", "x": 7, "y": 0, "width": 2, "height": 0.7, "align": "right"},
    {"type": "field", "field": "金额", "format": "#0.00", "x": 12, "y": 0, "width": 3, "height": 0.7, "align": "right"}]},
  "reportFooter": {"height": 0.8, "controls": [
    {"type": "text", "text": "合计", "x": 0, "y": 0, "width": 2, "height": 0.8},
    {"type": "summary", "field": "金额", "format": "#,##0.00", "x": 12, "y": 0, "width": 3, "height": 0.8, "align": "right"}]}
})";

// The amounts add up to 12.8 for SH001 and 1000 for SH002. Each extra row puts 1 more into a third
// note, so 20 of them raise the total from 1012.8 to 1032.8. Rows of one note stand together, as
// the grouping by note number expects.
platform::RecordSet noteRows(int extra = 0) {
    std::vector<QStringList> v = {{QStringLiteral("SH001"), QStringLiteral("螺丝钉"), QStringLiteral("10"), QStringLiteral("12.5")},
                                  {QStringLiteral("SH001"), QStringLiteral("螺母"), QStringLiteral("3"), QStringLiteral("0.1")},
                                  {QStringLiteral("SH001"), QStringLiteral("垫片"), QStringLiteral("2"), QStringLiteral("0.2")},
                                  {QStringLiteral("SH002"), QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("1000")}};
    for (int i = 0; i < extra; ++i)
        v.push_back({QStringLiteral("SH003"), QStringLiteral("钉%1").arg(i), QStringLiteral("1"), QStringLiteral("1")});
    return rows({QStringLiteral("送货单号"), QStringLiteral("产品名称"), QStringLiteral("数量"), QStringLiteral("金额")}, v);
}

TEST_F(ReportPrint, GroupsWithSumsAndCapitals) {
    Report r;
    r.setLayout(readLayout(kNotes));
    r.setRecordSet(noteRows());
    // The host supplies the wording of capitals. A plain marker around the number shows which
    // value the report hands over, here each note's own sum.
    r.setCapitalsFunction([](double v) { return QStringLiteral("大写[%1]").arg(v, 0, 'f', 2); });
    // The layout gives this summary no format, so the two decimals of 12.80 come from here. The
    // control is named once, but the format applies to the footer of every note.
    QObject::connect(&r, &Report::initialize, [&] {
        r.setControlFormat(QStringLiteral("小写金额值"), QStringLiteral("#0.00"));
    });
    ASSERT_TRUE(r.print());
    const QString text = pdfText(printers.jobs[0].file);
    // Gaps between columns come out as varying runs of blanks, so lines are matched by pattern
    // rather than by exact text.
    auto line = [&](const QString &re) { return text.contains(QRegularExpression(re)); };
    EXPECT_TRUE(line(QStringLiteral("墨鹭商贸\\s+第1页/共1页"))) << text.toStdString();
    // The pattern spans line breaks, so header, rows and footer must follow each other with
    // nothing between. The sum starts anew for the next note, and the closing 3 is the number of
    // rows.
    EXPECT_TRUE(line(QStringLiteral("单号\\s+SH001\\n\\s*螺丝钉\\s+10\\s+12.50\\n\\s*螺母\\s+3\\s+0.10\\n\\s*垫片\\s+2\\s+0.20\\n"
                                    "\\s*小计\\s+大写\\[12.80\\]\\s+12.80\\s+3\\n")))
        << text.toStdString();
    EXPECT_TRUE(line(QStringLiteral("单号\\s+SH002\\n\\s*扳手\\s+1\\s+1000.00\\n\\s*小计\\s+大写\\[1000.00\\]\\s+1000.00\\s+1\\n"
                                    "\\s*合计\\s+1,012.80")))
        << text.toStdString();
}

// A sum has the decimals of its figures and no binary remainder, then is
// rounded like any figure: the amounts of a wholesaler's statement, the
// widened quantity and price patterns.
TEST_F(ReportPrint, SumsAreExactToTheDecimalsOfTheirFigures) {
    struct Case {
        std::vector<double> values; // as a REAL column gives them
        const char *format;
        const char *sum;
    };
    // The optional digits of a pattern show only when used: 1013.02 stays short under eight of
    // them, and 99999.995 keeps its three decimals. Fixed digits are filled up, as in -0.30, or
    // rounded to: 2 + 3 + 1.555 is 6.555 and prints as 6.56.
    const Case cases[] = {
        {{0.1, 0.2, 1012.72}, "#0.00########", "1013.02"},
        {{123456789.12}, "#,##0.00", "123,456,789.12"},
        {{100000000.1, 23456789.02}, "#0.00", "123456789.12"},
        {{99999.995}, "#0.####", "99999.995"},
        {{2, 3, 1.555}, "#0.00", "6.56"},
        {{-0.1, -0.2}, "#0.00", "-0.30"},
        {{10000000}, "#0.00", "10000000.00"},
    };
    for (const Case &c : cases) {
        // The data is built by hand because rows() would turn the figures into strings, and this
        // test is about sums of doubles.
        platform::RecordSet rs;
        rs.columns = {QStringLiteral("金额")};
        for (double v : c.values)
            rs.rows.push_back({QVariant(v)});
        Report r;
        r.setLayout(readLayout(QStringLiteral(R"({"format":"molu-report","version":1,"page":{"width":21,"height":10},
          "reportFooter":{"height":1,"controls":[
            {"type":"summary","name":"合计","field":"金额","format":"%1","x":1,"y":0,"width":8,"height":0.8}]}})")
                                   .arg(QString::fromUtf8(c.format))
                                   .toUtf8()));
        r.setRecordSet(rs);
        // The layout has nothing but the summary, so the sum is the only text on the page. build()
        // is enough here and needs no PDF.
        EXPECT_EQ(r.build().texts(0), QStringList{QString::fromUtf8(c.sum)}) << c.sum;
    }
}

TEST_F(ReportPrint, RowsFlowOverPagesWithHeadersOnEveryPage) {
    Report r;
    r.setLayout(readLayout(kNotes));
    // The rows make 24 detail lines, a header and a footer for each of three notes and one report
    // footer: 31 bands. At 15 bands a page that takes three pages.
    r.setRecordSet(noteRows(20));
    const Document doc = r.build();
    // 12 cm between the margins, 1 cm page header: 15 bands of 0.7-0.8 cm fit on a page.
    ASSERT_EQ(doc.pages.size(), 3u);
    int lines = 0;
    for (int p = 0; p < 3; ++p) {
        const QStringList t = doc.texts(p);
        EXPECT_EQ(t.first(), QStringLiteral("墨鹭商贸"));
        // The page total already stands on the first page, so it has to be known for all pages
        // before this text is final.
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页/共3页").arg(p + 1))) << t.join(QLatin1Char('|')).toStdString();
        for (const Item &it : doc.pages[size_t(p)].items) {
            // The page is 14 cm high with a bottom margin of 1 cm, so no item may reach below 13
            // cm. The tiny allowance covers rounding in adding up band heights.
            EXPECT_LE(it.rect.bottom(), 13.0 + 1e-9);
            // Detail lines are recognised by the field of their control, since headers and footers
            // also put texts on the page. 4 + 20 lines must be found, so none is lost or repeated
            // at a page break.
            if (it.control.field == QStringLiteral("产品名称"))
                ++lines;
        }
    }
    EXPECT_EQ(lines, 24);
    EXPECT_TRUE(doc.texts(2).contains(QStringLiteral("1,032.80")));
}

TEST_F(ReportPrint, QueryRunsOnTheHostConnectionAtEveryBuild) {
    // The report is given a pointer to this database and uses it at each print. It is declared
    // before the report and so is destroyed after it.
    platform::Database db;
    db.create(QDir(dir.path()).filePath(QStringLiteral("t.mdb")), QStringLiteral("k"));
    db.exec(QStringLiteral("create table w (序号 INTEGER, 收件人姓名 TEXT, 收件人地址 TEXT, 代收金额 TEXT)"));
    db.exec(QStringLiteral("insert into w values (1, '李四', '北京', '5'), (2, '王五', '天津', '6')"));
    auto r = waybill();
    // The query takes the place of the row set by waybill(). The 2 is bound to the question mark
    // and picks 王五, not 李四.
    r->setQuery(&db, QStringLiteral("select * from w where 序号=?"), {2});
    ASSERT_TRUE(r->print());
    // The row changes between two prints without a new setQuery, so 赵六 in the second job shows
    // that the query ran again.
    db.exec(QStringLiteral("update w set 收件人姓名='赵六' where 序号=2"));
    ASSERT_TRUE(r->print());
    EXPECT_TRUE(pdfText(printers.jobs[0].file).contains(QStringLiteral("王五")));
    EXPECT_TRUE(pdfText(printers.jobs[1].file).contains(QStringLiteral("赵六")));

    QSignalSpy ends(r.get(), &Report::printEnd);
    // A failing query ends the print before any job is made: the error names the table, and the
    // job count stays at 2.
    r->setQuery(&db, QStringLiteral("select * from no_such_table"));
    EXPECT_FALSE(r->print());
    EXPECT_TRUE(r->lastError().contains(QStringLiteral("no_such_table"))) << r->lastError().toStdString();
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(printers.jobs.size(), 2u);
}

TEST_F(ReportPrint, WindowsFontNamesPrintInOurChineseFaces) {
    // Two texts ask for two Windows families, so both replacements show up in one file.
    Layout l = readLayout(R"({"format":"molu-report","version":1,"page":{"width":10,"height":5},
      "reportHeader":{"height":4,"controls":[
        {"type":"text","text":"宋体：寄件人签名","x":0.5,"y":0.5,"width":9,"height":1,"font":{"family":"宋体","size":12}},
        {"type":"text","text":"黑体：收件人地址","x":0.5,"y":2,"width":9,"height":1,"font":{"family":"黑体","size":12,"bold":true}}]}})");
    Report r;
    r.setLayout(l);
    ASSERT_TRUE(r.print());
    const QString file = printers.jobs[0].file;
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("宋体：寄件人签名"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("黑体：收件人地址"))) << text.toStdString();
    // The words read the same in any face, so the fonts listed in the PDF are checked too: 宋体 has
    // to come out in UMing and 黑体 in WenQuanYi. A Noto font there would mean that a general
    // fallback was used.
    const QString fonts = testenv::pdfFonts(file);
    EXPECT_TRUE(fonts.contains(QStringLiteral("UMing"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("WenQuanYi"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("Noto"))) << fonts.toStdString();
}

// This test stands outside the fixture, which would bring its two printers along.
TEST(ReportPrinters, NoPrinterInstalled) {
    PdfPrinters none{QStringList{}};
    EXPECT_TRUE(installedPrinters().isEmpty());
    EXPECT_TRUE(defaultPrinter().isEmpty());
    Report r;
    QSignalSpy ends(&r, &Report::printEnd);
    // The report has neither layout nor data, yet the reason given is the missing printer. The
    // message is compared whole, so changing its wording means changing this test.
    EXPECT_FALSE(r.print());
    EXPECT_EQ(r.lastError(), QStringLiteral("没有安装打印机"));
    EXPECT_EQ(ends.count(), 0);
    EXPECT_TRUE(none.jobs.empty());
}

} // namespace
