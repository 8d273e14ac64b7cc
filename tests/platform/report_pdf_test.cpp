// The printer choice with its "PDF 文件" entry, the one PDF file of a batch
// run, and texts that fit their boxes or show that they were cut.
#include "tests/common/cuttexts.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"
#include "platform/report/layoutio.h"
#include "platform/report/printchoice.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/seams.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// Layouts are measured in centimetres, PDF word boxes in points of 1/72 inch, so a box edge at 1
// cm is looked for at about 28.35 points.
constexpr double kPtPerCm = 72.0 / 2.54;

using testenv::pageSizes;
using testenv::pdfText;
using testenv::pdfWords;

// A one-box layout on a 10 x 6 cm page, the box showing column 文字.
Layout oneBox(double x, double y, double w, double h, bool wrap, bool shrink, double size = 10) {
    // Page and detail band are both 6 cm high, so a single record fills one page. With the one-row
    // data of textRow the page count of a job is therefore its number of copies.
    Layout l;
    l.page.width = Length::cm(10);
    l.page.height = Length::cm(6);
    l.detail.present = true;
    l.detail.height = Length::cm(6);
    Control c;
    c.type = ControlType::Field;
    c.name = c.field = QStringLiteral("文字");
    c.x = Length::cm(x);
    c.y = Length::cm(y);
    c.width = Length::cm(w);
    c.height = Length::cm(h);
    c.wordWrap = wrap;
    c.shrinkToFit = shrink;
    // Top alignment starts the text at the box's upper edge, which keeps the later checks of the
    // vertical limits meaningful.
    c.valign = VAlign::Top;
    c.font.size = size;
    l.detail.controls.push_back(c);
    return l;
}

// The only column must carry the same name as the field that oneBox binds, since the box finds its
// text through it. One row means one page.
platform::RecordSet textRow(const QString &text) {
    platform::RecordSet rs;
    rs.columns = {QStringLiteral("文字")};
    rs.rows.push_back({text});
    return rs;
}

// Every printed word of a PDF, in reading order.
QString printedText(const QString &file) {
    // Words are joined without a separator, so the result equals the printed text only for texts
    // that contain no spaces, like those in the cases below.
    QString out;
    for (const auto &w : pdfWords(file))
        out += w.text;
    return out;
}

// Each test gets its own fixture and so its own empty directory. That lets a test list the
// directory to prove which files a print left behind; QTemporaryDir removes them afterwards.
class PdfTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // The caller owns the report. Its settings are still those that came with the layout, so a
    // test sets copies, batch or printer before it prints.
    std::unique_ptr<Report> report(const Layout &l, const QString &text) {
        auto r = std::make_unique<Report>();
        r->setLayout(l);
        r->setRecordSet(textRow(text));
        return r;
    }
    QTemporaryDir dir;
};

// ---- the printer choice ----

TEST(PrintChoiceTest, ListsThePrintersThenThePdfFileAndStartsOnTheWantedOrDefaultPrinter) {
    // Without printers the PDF entry is the choice, even if a vanished printer was wanted. With 甲
    // and 乙 installed and nothing wanted, the system default 乙 wins although it is second; a
    // wanted PDF entry wins over that default.
    const struct {
        QStringList installed;
        QString systemDefault, wanted;
        QStringList shown;
        QString chosen;
    } cases[] = {
        {{}, {}, {}, {kPdfTarget}, kPdfTarget},
        {{}, {}, QStringLiteral("已删除的打印机"), {kPdfTarget}, kPdfTarget},
        {{QStringLiteral("甲"), QStringLiteral("乙")}, QStringLiteral("乙"), {},
         {QStringLiteral("甲"), QStringLiteral("乙"), kPdfTarget}, QStringLiteral("乙")},
        {{QStringLiteral("甲"), QStringLiteral("乙")}, QStringLiteral("乙"), kPdfTarget,
         {QStringLiteral("甲"), QStringLiteral("乙"), kPdfTarget}, kPdfTarget},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString() + " / " + c.wanted.toStdString());
        // The printer list has to be in place before the dialog is built, because the box is
        // already filled when the constructor returns.
        PdfPrinters installed{c.installed, c.systemDefault};
        PrinterSettings s;
        s.printerName = c.wanted;
        PrintChoice d(s, QStringLiteral("送货单"));
        QStringList shown;
        for (int i = 0; i < d.printerBox->count(); ++i)
            shown << d.printerBox->itemText(i);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(d.printerBox->currentText(), c.chosen);
        // Qt lays the widgets out at their real sizes when the dialog is shown, and only then can
        // a text be found too wide for its widget.
        d.show();
        EXPECT_EQ(testenv::cutTexts(&d), QStringList());
    }
}

TEST(PrintChoiceTest, ThePdfFileIsAskedForAndWithoutOneTheChoiceStaysOpen) {
    testenv::Home home;
    PdfPrinters none{QStringList{}};
    PrinterSettings s;
    PrintChoice d(s, QStringLiteral("对账单"));
    d.copiesBox->setValue(2);
    // The recorder answers the file dialog in place of a user. Its answer starts empty, which
    // counts as a cancelled question.
    platform::FileDialogRecorder files;
    // No file is named, so the dialog is not accepted. The suggested file name comes from the
    // title: 对账单 becomes 对账单.pdf.
    d.confirm();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_TRUE(files.calls[0].save);
    EXPECT_EQ(QFileInfo(files.calls[0].dir).fileName(), QStringLiteral("对账单.pdf"));

    // The same dialog is confirmed again, which works because the first attempt left it open. The
    // name has no suffix, so 三月对账 comes back as 三月对账.pdf.
    files.answer = home.path(QStringLiteral("三月对账"));
    d.confirm();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.settings().printerName, kPdfTarget);
    EXPECT_EQ(d.settings().pdfFile, files.answer + QStringLiteral(".pdf"));
    EXPECT_EQ(d.settings().copies, 2);
}

// With no printer installed a print through the choice becomes the PDF file
// and ends as a printed job; a cancelled file question prints nothing.
TEST_F(PdfTest, APrintWithoutAnyPrinterGoesIntoTheFileNamedInTheChoice) {
    PdfPrinters none{QStringList{}};
    printerSeam()->printDialog = nullptr; // the real choice, answered below
    int shown = 0;
    // The answerer is handed the modal dialog and plays the user; what it returns is the dialog's
    // result. It refers to locals of this test, so it has to be removed before they go.
    platform::setModalAnswerer([&](QWidget *w) {
        auto *d = qobject_cast<PrintChoice *>(w);
        EXPECT_NE(d, nullptr);
        // EXPECT_NE lets the code run on, and gtest's ASSERT macros need a function returning
        // void, so a wrong widget is turned away here by hand. Zero is QDialog::Rejected.
        if (!d)
            return 0;
        ++shown;
        EXPECT_EQ(d->printerBox->currentText(), kPdfTarget);
        d->copiesBox->setValue(2);
        d->confirm();
        if (d->result() != QDialog::Accepted)
            d->reject(); // the user gives up at the choice
        return d->result();
    });
    platform::FileDialogRecorder files;
    files.answer = path(QStringLiteral("运单"));
    auto r = report(oneBox(1, 1, 8, 1, false, false), QStringLiteral("张三丰收"));
    QSignalSpy ends(r.get(), &Report::printEnd);

    ASSERT_TRUE(r->printWithDialog()) << r->lastError().toStdString();
    EXPECT_EQ(ends.count(), 1);
    const QString file = path(QStringLiteral("运单.pdf"));
    // Two copies of the one-page layout give two pages in one file, while printEnd above counted a
    // single job.
    EXPECT_EQ(pageSizes(file).size(), 2);
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("张三丰收")));
    EXPECT_TRUE(r->printer().pdfFile.isEmpty()); // the next print asks again

    // An empty answer now cancels the file question. The choice is shown a second time, but
    // printEnd stays at 1 and the directory still holds just the first file, not even an empty
    // second one.
    files.answer.clear();
    EXPECT_FALSE(r->printWithDialog());
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("运单.pdf")});
    platform::setModalAnswerer({});
}

// ---- one PDF file for a batch run ----

TEST_F(PdfTest, ABatchRunWritesOneFileWithEveryJobsPagesInPrintOrder) {
    PdfPrinters none{QStringList{}};
    const QString file = path(QStringLiteral("批量.pdf"));
    // The batch is shared because each report lives for only one pass of the loop, while the batch
    // has to last until finish() writes the file.
    auto batch = std::make_shared<PdfBatch>(file);
    const QStringList names{QStringLiteral("第一张甲"), QStringLiteral("第二张乙"), QStringLiteral("第三张丙")};
    int ends = 0;
    for (int k = 0; k < names.size(); ++k) {
        Layout l = oneBox(1, 1, 8, 1, false, false);
        if (k == 2) { // a job on other paper keeps its own page size
            l.page.width = Length::cm(12);
            l.detail.controls[0].width = Length::cm(10);
        }
        auto r = report(l, names[k]);
        QObject::connect(r.get(), &Report::printEnd, [&] { ++ends; });
        // The jobs bring 1, 2 and 1 pages, four in all. Copies add pages but no further printEnd,
        // so three jobs end three times.
        r->printer().copies = k == 1 ? 2 : 1;
        r->printer().pdfBatch = batch;
        // Printing succeeds with no printer installed because the job has a batch to go to.
        ASSERT_TRUE(r->print()) << r->lastError().toStdString();
    }
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(batch->pageCount(), 4);
    EXPECT_FALSE(QFile::exists(file)); // whole or not at all
    ASSERT_TRUE(batch->finish());
    EXPECT_EQ(pageSizes(file), (QStringList{QStringLiteral("100x60"), QStringLiteral("100x60"), QStringLiteral("100x60"),
                                            QStringLiteral("120x60")}));
    const QString text = pdfText(file);
    // The last 第二张乙 must still stand before 第三张丙, so both copies of the second job lie together
    // between the other two.
    EXPECT_LT(text.indexOf(names[0]), text.indexOf(names[1]));
    EXPECT_LT(text.lastIndexOf(names[1]), text.indexOf(names[2]));
    EXPECT_EQ(text.count(names[1]), 2);

    // A batch that got no page leaves no file behind.
    PdfBatch empty(path(QStringLiteral("空.pdf")));
    // With no pages collected finish() reports failure, so a caller has to check its result before
    // using the file.
    EXPECT_FALSE(empty.finish());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("空.pdf"))));
}

// ---- texts in their boxes ----

// Each case prints one text into a box: what shows is the text whole, or its
// start with "…" as its last character; never a piece from its middle, and
// nothing outside the box.
TEST_F(PdfTest, TextsStayInTheirBoxesAndAreCutOnlyAtTheirEnd) {
    // The digits run on in a fixed pattern and "-end" stands only at the tail, so a piece from the
    // middle cannot pass as the start of the text.
    QString digits;
    for (int i = 0; i < 1000; ++i)
        digits += QChar(u'0' + i % 10);
    const QString unbroken = QStringLiteral("Room-") + digits + QStringLiteral("-end");
    const QString name45 = QStringLiteral("浙江省杭州市西湖区文三路墨鹭商贸有限公司第一分公司驻上海办事处采购部门"
                                          "仓储科收货组张经理室");
    const struct {
        const char *label;
        QString text;
        double w, h;
        bool wrap, shrink, whole;
    } cases[] = {
        {"unbroken text wraps at any character, then is cut", unbroken, 8, 1.5, true, false, false},
        {"unbroken text in a box that holds it", QStringLiteral("Room-") + digits.left(120) + QStringLiteral("-end"), 8, 3,
         true, false, true},
        {"one line wider than its box", name45, 5, 0.6, false, false, false},
        {"a very long line costs a few measurements", QString(30000, QLatin1Char('7')), 8, 0.6, false, false, false},
        {"Chinese text wraps between any two characters", name45, 8, 1.2, true, false, true},
        {"too many lines shrink until they fit", name45 + name45.left(10), 8, 1.0, true, true, true},
    };
    // The cases rest on this length. A 10 point Chinese character is about 0.35 cm wide, so 8 cm
    // hold 22 and 45 need three lines, about 1.06 cm: they fit in 1.2 cm. The 55 characters of the
    // last case also need three lines, but have only 1.0 cm and must shrink.
    ASSERT_EQ(name45.size(), 45);
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto r = report(oneBox(1, 1, c.w, c.h, c.wrap, c.shrink), c.text);
        const QString file = path(QStringLiteral("box%1.pdf").arg(++k));
        ASSERT_TRUE(r->exportPdf(file));
        const QString shown = printedText(file);
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
        } else {
            // The ellipsis is one QChar, so chopped(1) leaves exactly the text that was kept.
            ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            // A lone "…" would pass both checks above, because every text starts with the empty
            // string.
            EXPECT_GT(shown.size(), 5);
        }
        const double tolerance = 1.0; // points
        for (const auto &w : pdfWords(file)) {
            // The box starts at 1 cm both ways, as passed to oneBox. For a width of 8 cm the right
            // limit is 9 cm, about 255 points, plus the tolerance.
            EXPECT_GE(w.xMin, 1 * kPtPerCm - tolerance) << w.text.toStdString();
            EXPECT_LE(w.xMax, (1 + c.w) * kPtPerCm + tolerance) << w.text.toStdString();
            EXPECT_GE(w.yMin, 1 * kPtPerCm - tolerance) << w.text.toStdString();
            EXPECT_LE(w.yMax, (1 + c.h) * kPtPerCm + tolerance) << w.text.toStdString();
        }
    }
}

} // namespace
