/*
 * Drives the print options dialog from opening to confirming or cancelling and checks three
 * places: the boxes on screen, the lines in printerset.ini and the printer settings of the report.
 * Opening fills the boxes from the stored section or from defaults; confirming checks the typed
 * values, stores the changed ones and hands them to the report. The shared fixture supplies a home
 * folder, a fake printer list, a report and one dialog, and setUp has to run before boxes are
 * edited or buttons pressed. Tests that need a reopened dialog build another one over the same
 * report, so its values come back through the ini file.
 */
#include "core/mod_ini.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "tests/common/testenv.h"
#include "waybill/printoptions.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

using platform::MsgIcon;
using namespace platform::report;

namespace {

// Also serves as the proposed PDF file name in the file question test.
const QString kSection = QStringLiteral("快递A");

// The key=value lines of printerset.ini, in file order.
QStringList iniLines() {
    // The file is GBK with CRLF line ends. A section header has no equals sign and drops out, so
    // an empty list means that no value was stored.
    const QByteArray bytes = testenv::fileBytes(platform::programPath(QStringLiteral("printerset.ini")));
    QStringList out;
    for (const QString &line : platform::gbk::decode(bytes).split(QStringLiteral("\r\n")))
        if (line.contains(QLatin1Char('=')))
            out << line;
    return out;
}

// Members are built in declaration order and destroyed in reverse: the printer list is in place
// before the dialog exists, and the report outlives the dialog that was given its address.
class PrintOptions : public HomeTest {
protected:
    // The layout's 23 by 12.7 cm page is what the paper boxes fall back to when the section stores
    // no size.
    void SetUp() override {
        HomeTest::SetUp();
        Layout layout;
        layout.page.width = Length::cm(23);
        layout.page.height = Length::cm(12.7);
        report.setLayout(layout);
    }
    // Opens the dialog for the report and the section, as jk does before showing it.
    void open() { d.setUp(&report, kSection); }
    // Goes past the dialog straight into the ini, so it has to run before open() for the boxes to
    // show the value.
    void write(const char *key, const QString &value) {
        mod_ini::write_printerset_ini(kSection, QString::fromUtf8(key), value);
    }

    // The default is deliberately the second entry, so choosing the default can be told from
    // choosing the first one.
    PdfPrinters printers{{QStringLiteral("PDF打印机"), QStringLiteral("针式打印机")}, QStringLiteral("针式打印机")};
    Report report;
    PublicPrinterSet d;
};

TEST_F(PrintOptions, NewTemplateShowsDefaultsAndConfirmingWritesNothing) {
    open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("打印选项"));
    EXPECT_EQ(d.Combo1->count(), 3);
    EXPECT_EQ(d.Combo1->itemText(2), QStringLiteral("PDF 文件"));
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("针式打印机")); // the default printer
    // Text1 by index: 0 offset to the right, 1 offset downwards, 2 copies, 3 paper width, 4 paper
    // height. All but the copies are centimetres.
    EXPECT_EQ(d.Text1[2]->text(), QStringLiteral("1"));
    EXPECT_EQ(d.Text1[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("0"));
    EXPECT_TRUE(d.RadioButton1[0]->isChecked()); // 纵向
    EXPECT_FALSE(d.Image1[0]->isVisibleTo(&d));
    EXPECT_TRUE(d.Image1[1]->isVisibleTo(&d));
    EXPECT_EQ(d.Text1[3]->text(), QStringLiteral("23")); // the layout's paper
    EXPECT_EQ(d.Text1[4]->text(), QStringLiteral("12.7"));
    EXPECT_EQ(d.Label3->text(), QStringLiteral("准备就绪"));

    // Button 0 confirms and button 1 cancels; outcome() tells afterwards which way the dialog
    // ended.
    d.PushButton_Click(0);
    EXPECT_TRUE(d.outcome());
    EXPECT_TRUE(iniLines().isEmpty()) << iniLines().join(QLatin1Char('|')).toStdString();
    // The report receives the full set of values even though none of them was stored.
    const PrinterSettings &s = report.printer();
    EXPECT_EQ(s.printerName, QStringLiteral("针式打印机"));
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.offsetX.toCm(), 0);
    EXPECT_EQ(s.orientation, Orientation::Portrait);
    EXPECT_DOUBLE_EQ(s.paperWidth.toCm(), 23);
    EXPECT_DOUBLE_EQ(s.paperLength.toCm(), 12.7);
}

TEST_F(PrintOptions, StoredSectionFillsTheBoxesAndGoesIntoTheReport) {
    write("打印机名称", QStringLiteral("PDF打印机"));
    write("右偏移", QStringLiteral("-0.4"));
    write("下偏移", QStringLiteral("1.2"));
    // The stored direction is not the radio button's index: 2 is landscape at RadioButton1[1], and
    // 0 is automatic at RadioButton1[2].
    write("打印方向", QStringLiteral("2"));
    write("纸张宽度", QStringLiteral("24.1"));
    write("纸张高度", QStringLiteral("14"));
    open();
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("PDF打印机"));
    EXPECT_TRUE(d.RadioButton1[1]->isChecked());
    EXPECT_TRUE(d.Image1[0]->isVisibleTo(&d));
    EXPECT_FALSE(d.Image1[1]->isVisibleTo(&d));
    // Copies go into the report but not into the ini, so this edit must leave the lines as they
    // are.
    d.Text1[2]->setText(QStringLiteral("3"));
    const QStringList before = iniLines();
    d.PushButton_Click(0);
    EXPECT_EQ(iniLines(), before); // nothing changed, nothing written; copies never
    const PrinterSettings &s = report.printer();
    EXPECT_EQ(s.printerName, QStringLiteral("PDF打印机"));
    EXPECT_EQ(s.copies, 3);
    EXPECT_DOUBLE_EQ(s.offsetX.toCm(), -0.4);
    EXPECT_DOUBLE_EQ(s.offsetY.toCm(), 1.2);
    EXPECT_EQ(s.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(s.paperWidth.toCm(), 24.1);
    EXPECT_DOUBLE_EQ(s.paperLength.toCm(), 14);
}

TEST_F(PrintOptions, OnlyChangedValuesAreWritten) {
    open();
    d.Text1[0]->setText(QStringLiteral("0.3"));
    d.PushButton_Click(0);
    EXPECT_EQ(iniLines(), QStringList{QStringLiteral("右偏移=0.3")});

    // A second dialog proves that the offset comes back from the ini and becomes the new base for
    // deciding what has changed.
    PublicPrinterSet again;
    again.setUp(&report, kSection);
    EXPECT_EQ(again.Text1[0]->text(), QStringLiteral("0.3"));
    again.Combo1->setCurrentIndex(0);
    // The number is stored, not the typed text: 0.10 differs from the opened 0 and ends up as 0.1.
    again.Text1[1]->setText(QStringLiteral("0.10"));
    again.Text1[4]->setText(QStringLiteral("12.70")); // the same number as opened
    again.RadioButton1[1]->click();
    again.PushButton_Click(0);
    // The existing line keeps its place and the new keys follow in the order they are written. The
    // paper height is absent because 12.70 equals the opened 12.7.
    EXPECT_EQ(iniLines(), (QStringList{QStringLiteral("右偏移=0.3"), QStringLiteral("打印机名称=PDF打印机"),
                                      QStringLiteral("下偏移=0.1"), QStringLiteral("打印方向=2")}));
}

// Settings that cannot be written are not printed with: said, the dialog stays.
TEST_F(PrintOptions, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
    // A directory under the ini's name makes every attempt to write the file fail.
    QDir().mkpath(platform::programPath(QStringLiteral("printerset.ini")));
    open();
    d.Text1[0]->setText(QStringLiteral("0.3"));
    d.PushButton_Click(0);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("printerset.ini"))) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
}

TEST_F(PrintOptions, AutomaticOrientationLeavesTheLayoutsOwn) {
    // Landscape differs from the portrait button preselected on opening, so a confirm that wrongly
    // applied a direction would show.
    report.printer().orientation = Orientation::Landscape;
    open(); // no stored direction: 纵向
    d.RadioButton1[2]->click();
    d.PushButton_Click(0);
    EXPECT_EQ(report.printer().orientation, Orientation::Landscape);
    EXPECT_EQ(iniLines(), QStringList{QStringLiteral("打印方向=0")});

    PublicPrinterSet again; // opened on 自动 and confirmed: not written again
    again.setUp(&report, kSection);
    EXPECT_TRUE(again.RadioButton1[2]->isChecked());
    mod_ini::write_printerset_ini(kSection, QStringLiteral("打印方向"), QStringLiteral("0")); // same value
    // Taken after the direct write above, so the comparison covers only what the confirm does.
    const QStringList before = iniLines();
    again.PushButton_Click(0);
    EXPECT_EQ(iniLines(), before);
}

// item is the object name the action is found by and menuText its caption. box selects both the
// Text1 entry and the menu; from and to are that box's text before and after.
struct NudgeCase {
    const char *item;
    const char *menuText;
    int box;
    const char *from;
    const char *to;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing case;
// otherwise it would dump the struct's bytes.
void PrintTo(const NudgeCase &c, std::ostream *os) { *os << c.item << " from " << c.from; }

class Nudge : public PrintOptions, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(Nudge, MovesTheBoxByItsStepOnly) {
    const NudgeCase &c = GetParam();
    open();
    d.Text1[c.box]->setText(QString::fromUtf8(c.from));
    // The horizontal offset has its own menu, ypy; the vertical one uses xpy.
    QMenu *menu = c.box == 0 ? d.ypy : d.xpy;
    auto *action = menu->findChild<QAction *>(QString::fromLatin1(c.item));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8(c.menuText));
    action->trigger();
    EXPECT_EQ(d.Text1[c.box]->text(), QString::fromUtf8(c.to));
    EXPECT_TRUE(iniLines().isEmpty()); // nothing stored before 确定
    EXPECT_EQ(report.printer().offsetX.toCm(), 0);
}

// The results also pin the rounding: 0.2 + 0.1 is 0.30000000000000004 in binary and must read 0.3,
// and -0.2 + 0.2 must read plain 0. Text that is no number stays untouched.
INSTANTIATE_TEST_SUITE_P(Cases, Nudge,
                         ::testing::Values(NudgeCase{"z5", "向左移动 0.5 厘米", 0, "0.2", "-0.3"},
                                           NudgeCase{"y1", "向右移动 0.1 厘米", 0, "0.2", "0.3"},
                                           NudgeCase{"y2", "向右移动 0.2 厘米", 0, "-0.2", "0"},
                                           NudgeCase{"s3", "向上移动 0.3 厘米", 1, "1", "0.7"},
                                           NudgeCase{"x4", "向下移动 0.4 厘米", 1, "0", "0.4"},
                                           NudgeCase{"x1", "向下移动 0.1 厘米", 1, "abc", "abc"}));

// A half goes to the even side, so 2.5 gives 2 but 3.5 gives 4. Exponent notation counts as a
// number: 0.5e1 is 5.
TEST_F(PrintOptions, CopiesRoundHalvesToTheEvenNeighbour) {
    const struct {
        const char *typed;
        int copies;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"1.4", 1}, {"4.6", 5}, {"0.5e1", 5}};
    for (const auto &c : cases) {
        PublicPrinterSet dialog;
        dialog.setUp(&report, kSection);
        dialog.Text1[2]->setText(QString::fromUtf8(c.typed));
        dialog.PushButton_Click(0);
        EXPECT_TRUE(dialog.outcome()) << c.typed;
        EXPECT_EQ(report.printer().copies, c.copies) << c.typed;
    }
    EXPECT_TRUE(iniLines().isEmpty());
}

// The pair is the Text1 index and the text typed there.
class NotANumber : public PrintOptions, public ::testing::WithParamInterface<std::pair<int, const char *>> {};

TEST_P(NotANumber, StopsConfirmingWithTheMessage) {
    open();
    const auto [box, typed] = GetParam();
    // For boxes 1 to 4 this valid offset stays in place, which shows that all boxes are checked
    // before any value is applied. For box 0 the next line replaces it.
    d.Text1[0]->setText(QStringLiteral("0.5")); // a change that must not be applied
    d.Text1[box]->setText(QString::fromUtf8(typed));
    d.PushButton_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("输入框只能输入数字"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
    EXPECT_TRUE(d.Text1[box]->styleSheet().contains(QStringLiteral("#ff0000")));
    EXPECT_FALSE(d.outcome());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Text1[box]->text(), QString::fromUtf8(typed)); // left as typed
    EXPECT_EQ(report.printer().offsetX.toCm(), 0);
    EXPECT_TRUE(iniLines().isEmpty());
}

// One bad text per box: letters, a number with its unit, nothing, a Chinese numeral and a blank.
INSTANTIATE_TEST_SUITE_P(Cases, NotANumber,
                         ::testing::Values(std::pair{0, "abc"}, std::pair{1, "1厘米"}, std::pair{2, ""},
                                           std::pair{3, "二十"}, std::pair{4, " "}));

TEST_F(PrintOptions, CopiesOutsideTheRangeAreRefused) {
    // 0.4 is refused because it rounds to 0 copies; 40000 lies above the upper limit.
    for (const char *typed : {"0", "0.4", "-2", "40000"}) {
        PublicPrinterSet dialog;
        dialog.setUp(&report, kSection);
        dialog.Text1[2]->setText(QString::fromUtf8(typed));
        // The recorder lives as long as the test, so it is emptied to let the count of one hold
        // for each value.
        boxes->calls.clear();
        dialog.PushButton_Click(0);
        EXPECT_FALSE(dialog.outcome()) << typed;
        ASSERT_EQ(boxes->calls.size(), 1u) << typed;
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("份数"))) << typed;
    }
}

TEST_F(PrintOptions, CancelChangesNothing) {
    open();
    d.Text1[0]->setText(QStringLiteral("1.5"));
    d.RadioButton1[1]->click();
    d.PushButton_Click(1);
    EXPECT_FALSE(d.outcome());
    EXPECT_EQ(report.printer().offsetX.toCm(), 0);
    EXPECT_EQ(report.printer().orientation, Orientation::Portrait);
    EXPECT_TRUE(iniLines().isEmpty());
}

TEST_F(PrintOptions, JkTellsTheCallerWhetherToPrint) {
    Report *r = &report;
    for (int button : {0, 1}) {
        // Plays the user while jk shows the dialog modally. It returns 0 for both buttons, so the
        // differing tag can only come from the dialog's own outcome.
        platform::setModalAnswerer([button](QWidget *w) {
            auto *dialog = qobject_cast<PublicPrinterSet *>(w);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                dialog->PushButton_Click(button);
            return 0;
        });
        // Starts as the opposite of the expected answer, false for confirm and true for cancel, so
        // jk has to set it in both rounds.
        bool tag = button == 1; // jk clears it first
        PublicPrinterSet::jk(nullptr, r, tag, kSection);
        EXPECT_EQ(tag, button == 0);
        EXPECT_EQ(r, &report);
    }
    // The answerer is global and would otherwise stay active in later tests.
    platform::setModalAnswerer({});
}

TEST(PrintOptionsPrinterList, ThePdfTargetEndsTheListAndIsChosenWhenNothingIsInstalled) {
    testenv::Home home;
    const struct {
        QStringList installed;
        QStringList shown;
        const char *selected;
    } cases[] = {{{}, {QStringLiteral("PDF 文件")}, "PDF 文件"},
                 {{QStringLiteral("甲"), QStringLiteral("乙")},
                  {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("PDF 文件")},
                  "甲"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        // Replaces the installed list before the dialog is set up. The second case names no
        // default printer, so the first entry is expected to be selected.
        PdfPrinters installed{c.installed};
        PublicPrinterSet d;
        Report report;
        d.setUp(&report, kSection);
        QStringList shown;
        for (int i = 0; i < d.Combo1->count(); ++i)
            shown << d.Combo1->itemText(i);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(d.Combo1->currentText(), QString::fromUtf8(c.selected));
    }
}

// The file question: the template's name proposed; no file keeps the dialog open.
TEST(PrintOptionsPrinterList, ThePdfTargetAsksForTheFileAndCancelStaysInTheDialog) {
    testenv::Home home;
    platform::MsgBoxRecorder boxes;
    // With no printer installed the PDF target is the selected one, so confirming leads to the
    // file question.
    PdfPrinters none{{}};
    Report report;
    PublicPrinterSet d;
    d.setUp(&report, kSection);
    std::vector<platform::FileDialogCall> asked;
    // Captured by reference, so the second confirm gets a path without installing another
    // answerer.
    QString answer;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        asked.push_back(c);
        return answer;
    });
    d.PushButton_Click(0);
    EXPECT_FALSE(d.outcome());
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(QFileInfo(asked[0].dir).fileName(), kSection + QStringLiteral(".pdf"));

    answer = QDir(home.path()).filePath(QStringLiteral("运单"));
    d.PushButton_Click(0);
    // The answerer refers to locals of this test and must not outlive them.
    platform::setFileDialogAnswerer({});
    EXPECT_TRUE(d.outcome());
    // A name typed without an extension gets one: 运单 becomes 运单.pdf.
    EXPECT_EQ(report.printer().pdfFile, answer + QStringLiteral(".pdf"));
    EXPECT_TRUE(boxes.calls.empty());
}

// Fifteen digits hide binary noise: 0.1 + 0.2 is held as 0.30000000000000004 and cut to 0.3.
TEST(PrintOptionsNumbers, FifteenSignificantDigitsWithoutTrailingZeros) {
    EXPECT_EQ(PublicPrinterSet::numberText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(PublicPrinterSet::numberText(2), QStringLiteral("2"));
    EXPECT_EQ(PublicPrinterSet::numberText(-0.25), QStringLiteral("-0.25"));
    EXPECT_EQ(PublicPrinterSet::numberText(12.7), QStringLiteral("12.7"));
    EXPECT_EQ(PublicPrinterSet::numberText(0.2 - 0.2), QStringLiteral("0"));
}

} // namespace
