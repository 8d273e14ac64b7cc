/*
 * Drives the waybill window from its print and preview buttons down to PDF files and checks the
 * paper, the text positions, the work row's state and the history rows. The fixture opens a window
 * on the sample template, collects jobs through PdfPrinters and answers modal windows with
 * callbacks that a test may replace. A print saves the boxes to the work row, extracts the stored
 * layout into the template folder, asks for options and then prints, and the tests read the
 * results back from the PDF and the database. The upgrade tests put older shipped content into the
 * tables, delete the step's key from sys_shipped_rows and run dbsetup::apply again. The last test
 * uses the report engine alone, without a window.
 */
#include "tests/common/pdftext.h"
#include "core/daxie.h"
#include "core/dbsetup.h"
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "core/printrecord.h"
#include "platform/report/layoutio.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"
#include "waybill/preview.h"
#include "waybill/printing.h"
#include "waybill/printoptions.h"
#include "waybill/waybillrecord.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTime>
#include <cstdlib>
#include <functional>

using platform::MsgIcon;
using namespace platform::report;

namespace {

// One text serves as the key of the template row, the name of the extracted layout file and the
// title of the print job.
const QString kSample = QStringLiteral("通用快递单(样例)");
constexpr double kPtPerCm = 72.0 / 2.54;

// Asks for the connection at each call instead of keeping a reference, so the helpers work on
// whatever database is open at that moment.
platform::Database &db() { return MainModule::db(); }

using testenv::findWord;
using testenv::pageSizes;
using testenv::pdfText;
using testenv::pdfWords;
using testenv::Word;

// Answers the print options and the preview window instead of showing them.
struct Modal {
    // The default answer confirms with button 0, so a test that sets nothing gets its job printed.
    // Button 1 is the cancel answer.
    std::function<void(PublicPrinterSet &)> options = [](PublicPrinterSet &d) { d.PushButton_Click(0); };
    // By default the preview is left without pressing anything, which must not count as a print.
    std::function<void(PublicPrinter_view &)> preview = [](PublicPrinter_view &) {};
    // The counters let a test prove that a window was reached, or that a refusal came before it.
    int optionsShown = 0;
    int previewShown = 0;
    Modal() {
        // The handler is global and captures this object, so the destructor has to take it away
        // again; otherwise a later modal window would call into a destroyed Modal.
        platform::setModalAnswerer([this](QWidget *w) {
            if (auto *d = qobject_cast<PublicPrinterSet *>(w)) {
                ++optionsShown;
                options(*d);
                // The callback has already pressed a button, so the dialog's own result goes back
                // to the code that opened it, as if a user had closed it.
                return d->result();
            }
            if (auto *v = qobject_cast<PublicPrinter_view *>(w)) {
                ++previewShown;
                preview(*v);
            }
            // The preview ends here as well, because its result carries no decision. A modal
            // window of some other type also gets 0 and is not counted.
            return 0;
        });
    }
    ~Modal() { platform::setModalAnswerer({}); }
};

// Common ground of the window tests: a home folder with its database from HomeTest, one open
// waybill window and three filled boxes. The helpers read the tables and the printed PDF.
class Printing : public HomeTest {
public:
    void SetUp() override {
        HomeTest::SetUp();
        // This is static state shared by the whole process. It is set before the window is made,
        // and TearDown clears it so that the next test does not inherit a folder of this one.
        MainModule::MuBan_LuJing = home->path(QStringLiteral("template468")) + QLatin1Char('/');
        w = new KuaiDiDan;
        w->prepare_jk2(kSample);
        fill(QStringLiteral("寄件人姓名"), QStringLiteral("王小明"));
        fill(QStringLiteral("收件人姓名"), QStringLiteral("张三丰"));
        fill(QStringLiteral("收件人地址"), QStringLiteral("武当山特区紫霄宫"));
        // Messages from opening and filling the window are dropped, so later checks on the boxes
        // see only what the test itself caused.
        boxes->calls.clear();
    }
    void TearDown() override {
        // The window goes first, while the home folder and its database are still there; HomeTest
        // takes its own things down last.
        delete w;
        MainModule::MuBan_LuJing.clear();
        HomeTest::TearDown();
    }
    void fill(const QString &tag, const QString &text) {
        // The cast gives null both for an unknown tag and for a control that is no line edit. The
        // assertion leaves only this helper: the test records the failure and goes on.
        auto *b = qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag));
        ASSERT_NE(b, nullptr) << tag.toStdString();
        b->setText(text);
    }
    // Counts the finished jobs, since each of them adds one row to this table.
    qint64 historyRows() { return db().scalar(QStringLiteral("select count(*) from KD_业务_快递_开单_OK")).toLongLong(); }
    // There is a single work row with number 1. A save sets it to 未打印 and a finished print to 已打印.
    QString workState() {
        return db().scalar(QStringLiteral("select 单据状态 from KD_业务_快递_开单 where 序号=1")).toString();
    }
    // Takes the path from the program's own function, so the tests follow its rule for naming
    // layout files.
    QString layoutFile() const { return waybill_print::reportFilePath(kSample); }
    // The words of the first job printed inside the box of a field of the
    // sample's layout, joined; a word reaching outside it fails the test.
    QString printedInBox(const QString &field) {
        // The box is read from the extracted file, so a print or an extraction must have come
        // first.
        const Layout layout = readLayoutFile(layoutFile());
        const Control *box = nullptr;
        for (const Control &c : layout.detail.controls)
            if (c.field == field)
                box = &c;
        // EXPECT does not stop the helper, hence the separate check below, which keeps the null
        // box and the empty job list from being used.
        EXPECT_NE(box, nullptr);
        if (!box || printers.jobs.empty())
            return {};
        // The control's position is used directly as a position on the page. A box at 2 cm, for
        // example, begins at 56.7 points.
        const QRectF inPt(box->x.toCm() * kPtPerCm, box->y.toCm() * kPtPerCm, box->width.toCm() * kPtPerCm,
                          box->height.toCm() * kPtPerCm);
        QString inside;
        for (const Word &word : pdfWords(printers.jobs[0].file)) {
            const QRectF r(QPointF(word.xMin, word.yMin), QPointF(word.xMax, word.yMax));
            // A word belongs to the box that holds its centre, so words of neighbouring boxes are
            // left out instead of failing the test.
            if (inPt.contains(r.center())) {
                // One point of slack on each side, about 0.035 cm, allows for rounding in the PDF;
                // a word that sticks out further is reported.
                EXPECT_TRUE(inPt.adjusted(-1, -1, 1, 1).contains(r)) << word.text.toStdString();
                // Words and wrapped lines are joined without a blank, so a caller must compare
                // with a text that has no blanks.
                inside += word.text;
            }
        }
        return inside;
    }
    QString homePath(const QString &rel) const { return home->path(rel); }
    // A file of the shipped rows, and a column of the sample's template row.
    static QByteArray shippedFile(const QString &file) {
        // Reads the shipped copies of earlier samples, which the upgrade tests need to rebuild the
        // state of an older folder.
        return testenv::fileBytes(QDir(core::dbsetup::dataDir()).filePath(QStringLiteral("rows/") + file));
    }
    static QVariant sampleValue(const char *column) {
        // A column name cannot be a bound parameter, so it is set into the statement's text. The
        // template name is bound.
        return db().scalar(QStringLiteral("select %1 from KD_快递单模板 where 模板名称=?").arg(QString::fromUtf8(column)),
                           {kSample});
    }

    // The first name is the printer that an unchanged options window prints to; the sample test
    // checks for it.
    PdfPrinters printers{{QStringLiteral("PDF打印机"), QStringLiteral("针式打印机")}};
    Modal modal;
    KuaiDiDan *w = nullptr;
};

// ------------------------------------------------------------------ the sample template

TEST_F(Printing, SampleWaybillPrintsEachFieldWhereItsLayoutPlacesIt) {
    // SetUp leaves this box empty, and the test needs a centred text beside the left-aligned ones.
    fill(QStringLiteral("大头笔"), QStringLiteral("湖北十堰"));
    w->PushButton_Click(7); // 立即打印: save, extract, options, print
    ASSERT_EQ(modal.optionsShown, 1);
    ASSERT_EQ(printers.jobs.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(printers.jobs[0].title, kSample);
    EXPECT_EQ(printers.jobs[0].printerName, QStringLiteral("PDF打印机"));
    ASSERT_TRUE(QFile::exists(layoutFile()));
    EXPECT_EQ(w->reportFile(), layoutFile());
    // Page sizes are compared in whole millimetres, so the 23 by 12.7 cm paper reads 230x127. One
    // entry also proves that the waybill fits on one page.
    EXPECT_EQ(pageSizes(printers.jobs[0].file), QStringList{QStringLiteral("230x127")});

    const Layout layout = readLayoutFile(layoutFile());
    const auto words = pdfWords(printers.jobs[0].file);
    const struct {
        const char *field;
        const char *text;
    } placed[] = {{"收件人姓名", "张三丰"}, {"收件人地址", "武当山特区紫霄宫"}, {"寄件人姓名", "王小明"}, {"大头笔", "湖北十堰"}};
    // For each text, find its control in the layout and its word in the PDF, then compare the two
    // positions in centimetres.
    for (const auto &p : placed) {
        const QString field = QString::fromUtf8(p.field);
        const Control *c = nullptr;
        for (const Control &k : layout.detail.controls)
            if (k.field == field)
                c = &k;
        ASSERT_NE(c, nullptr) << p.field;
        const Word *word = findWord(words, QString::fromUtf8(p.text));
        ASSERT_NE(word, nullptr) << p.text << "\n" << pdfText(printers.jobs[0].file).toStdString();
        // Left-aligned boxes start at the box; the centred mark sits in its middle.
        const double x = c->align == HAlign::Center ? (word->xMin + word->xMax) / 2 : word->xMin;
        // The same point has to be compared on both sides: the middle for centred text and the
        // left edge otherwise. A box from 10 cm with a width of 4 cm is compared at 12 cm when
        // centred and at 10 cm when not.
        const double boxX = c->align == HAlign::Center ? c->x.toCm() + c->width.toCm() / 2 : c->x.toCm();
        // The tolerance of 0.1 cm is about 2.8 points, enough for the space a glyph leaves at its
        // side.
        EXPECT_NEAR(x / kPtPerCm, boxX, 0.1) << p.field;
        // Wrapped addresses start at the box's top; other boxes centre their line.
        if (c->valign == VAlign::Top)
            EXPECT_NEAR(word->yMin / kPtPerCm, c->y.toCm(), 0.15) << p.field;
        else
            EXPECT_NEAR((word->yMin + word->yMax) / 2 / kPtPerCm, c->y.toCm() + c->height.toCm() / 2, 0.1) << p.field;
    }
}

TEST_F(Printing, SampleLayoutPlacesEveryShownFieldOnThePaper) {
    // tiquFile writes the layout file without printing, which is all that a check of the layout
    // needs.
    ASSERT_TRUE(w->tiquFile(kSample));
    const Layout layout = readLayoutFile(layoutFile());
    ASSERT_TRUE(layout.detail.present);
    EXPECT_DOUBLE_EQ(layout.page.width.toCm(), 23);
    EXPECT_DOUBLE_EQ(layout.page.height.toCm(), 12.7);
    QStringList fields;
    for (const Control &c : layout.detail.controls) {
        fields << c.field;
        EXPECT_GE(c.x.toCm(), 0);
        // The right and lower edges are compared with the paper, because a box that starts on the
        // page can still run over its end.
        EXPECT_LE((c.x + c.width).toCm(), 23.0);
        EXPECT_LE((c.y + c.height).toCm(), 12.7);
    }
    // These fields are the least the sample must carry. The layout may hold more, and the loop
    // below checks those too.
    for (const char *f : {"寄件人姓名", "寄件人手机", "寄件人地址", "寄件人公司名称", "收件人姓名", "收件人手机",
                          "收件人电话", "收件人省份", "收件人城市", "收件人区县", "收件人地址", "内容", "数量",
                          "代收金额", "代收金额大写1", "卡号", "大头笔", "勾选1"})
        EXPECT_TRUE(fields.contains(QString::fromUtf8(f))) << f;
    // Every printed field is a box the template shows on screen.
    for (const QString &f : fields) {
        // This is the opposite direction: a control whose field has no box, or a hidden one, would
        // print something the user cannot see or edit.
        QWidget *box = w->get_kj_by_tag(f);
        ASSERT_NE(box, nullptr) << f.toStdString();
        EXPECT_TRUE(w->isShown(box)) << f.toStdString();
    }
}

TEST_F(Printing, TheLayoutFileIsWrittenOutWhenItDiffersFromTheStoredLayout) {
    ASSERT_TRUE(w->tiquFile(kSample));
    const QString file = layoutFile();
    // A missing file reads as empty bytes, so it differs from the stored layout just like a
    // damaged one.
    auto fileBytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The cast gives plain bytes whether the column holds text or a blob, so the comparison does
    // not depend on how the layout was stored.
    auto storedBytes = [] {
        return db().scalar(QStringLiteral("select cast(格式文件 as blob) from KD_快递单模板 where 模板名称=?"), {kSample})
            .toByteArray();
    };
    auto putFile = [&](const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The first extraction must have left an exact copy, or the case "as stored" would start from
    // a wrong file.
    ASSERT_EQ(fileBytes(), storedBytes());
    const struct {
        const char *state;
        std::function<void()> change;
        bool written;
    } cases[] = {
        {"as stored", [] {}, false},
        {"one byte changed",
         [&] {
             // One byte in the middle changes and the length stays the same, so a comparison of
             // sizes alone would miss it. The choice between x and y makes sure the byte really
             // differs.
             QByteArray b = fileBytes();
             b[b.size() / 2] = b[b.size() / 2] == 'x' ? 'y' : 'x';
             putFile(b);
         },
         true},
        {"cut short", [&] { putFile(fileBytes().left(100)); }, true},
        {"removed", [&] { QFile::remove(file); }, true},
        {"the stored layout changed",
         [&] {
             // Here the file stays and the database changes: one blank at the end makes the stored
             // layout newer than the file, and the last case then shows that the copy has settled
             // again.
             db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=? where 模板名称=?"),
                       {storedBytes() + QByteArray(" "), kSample});
         },
         true},
        {"as stored again", [] {}, false},
    };
    // The cases run in order on one file, and each starts from what the one before has left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        c.change();
        int chunks = 0;
        // The observer reports the chunks that are copied. None seen means that the file was left
        // alone, even though tiquFile reports success either way.
        File_inout_DB::setChunkObserver([&](qint64, int) { ++chunks; });
        EXPECT_TRUE(w->tiquFile(kSample));
        // The observer refers to the local counter, so it has to go before the counter does.
        File_inout_DB::setChunkObserver({});
        EXPECT_EQ(chunks > 0, c.written);
        EXPECT_EQ(fileBytes(), storedBytes());
    }
}

TEST_F(Printing, SampleLayoutReachesOlderDatabasesButNeverReplacesAUsersOwn) {
    // The key is made of table, template and column. Its row in sys_shipped_rows records that this
    // step has run for this database.
    const QString key = QStringLiteral("KD_快递单模板/") + kSample + QStringLiteral("/格式文件");
    auto layoutBytes = [] {
        return db().scalar(QStringLiteral("select 格式文件 from KD_快递单模板 where 模板名称=?"), {kSample}).toByteArray();
    };
    const QByteArray shipped = layoutBytes();
    // Makes sure that a real layout was shipped; two empty values would otherwise compare equal
    // further down.
    ASSERT_TRUE(shipped.startsWith("{\"format\": \"molu-report\""));
    // A database made before the layout shipped: the step fills it in once.
    db().exec(QStringLiteral("delete from sys_shipped_rows where row_key=?"), {key});
    // An empty column together with the missing key is the state of an older database, and only
    // then may the step fill the layout in.
    db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=NULL"));
    core::dbsetup::apply(db());
    EXPECT_EQ(layoutBytes(), shipped);
    // A layout of the user's own stays, whether the row was shipped or not.
    db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=?"), {QByteArray("mine")});
    // In this first run the key is present. In the second it has been deleted, so the step looks
    // at the column again and has to stop because it is not empty.
    core::dbsetup::apply(db());
    db().exec(QStringLiteral("delete from sys_shipped_rows where row_key=?"), {key});
    core::dbsetup::apply(db());
    EXPECT_EQ(layoutBytes(), QByteArray("mine"));
}

// The sample's picture has the paper's shape and each printed field sits where its box is.
TEST_F(Printing, SamplePictureHasThePapersShapeAndFieldsPrintOnTheirBoxes) {
    const platform::RecordSet t = db().query(
        QStringLiteral("select 图片,图片宽度,图片高度 from KD_快递单模板 where 模板名称=?"), {kSample});
    ASSERT_EQ(t.size(), 1);
    // Sizes are stored in twips, 1440 to the inch: 23 cm / 2.54 * 1440 is 13039.4, and 12.7 cm is
    // exactly 5 inches or 7200.
    EXPECT_NEAR(t.value(0, QStringLiteral("图片宽度")).toDouble(), 13039, 1);
    EXPECT_NEAR(t.value(0, QStringLiteral("图片高度")).toDouble(), 7200, 1);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(t.value(0, QStringLiteral("图片")).toByteArray()));
    // The pixel size is free, only the proportion counts: 23 / 12.7 is about 1.811, and the
    // picture may miss it by half a percent.
    EXPECT_NEAR(double(picture.width()) / picture.height() / (23 / 12.7), 1, 0.005);
    // The picture on screen must have the size given in the template row, since the boxes are
    // measured against it below.
    const QRectF image = w->twipsOf(w->Image1);
    EXPECT_NEAR(image.width(), 13039, 1);
    EXPECT_NEAR(image.height(), 7200, 1);

    ASSERT_TRUE(w->tiquFile(kSample));
    const Layout layout = readLayoutFile(layoutFile());
    constexpr double kTwipsPerCm = 1440 / 2.54;
    for (const Control &c : layout.detail.controls) {
        QWidget *box = w->get_kj_by_tag(c.field);
        ASSERT_NE(box, nullptr) << c.field.toStdString();
        // Subtracting the picture's corner turns a position in the window into one on the paper,
        // which can be compared with the layout. The tolerance of 0.1 cm is about 57 twips.
        const QRectF b = w->twipsOf(box).translated(-image.topLeft());
        EXPECT_NEAR(b.left() / kTwipsPerCm, c.x.toCm(), 0.1) << c.field.toStdString();
        EXPECT_NEAR(b.top() / kTwipsPerCm, c.y.toCm(), 0.1) << c.field.toStdString();
        EXPECT_NEAR(b.width() / kTwipsPerCm, c.width.toCm(), 0.1) << c.field.toStdString();
    }
}

TEST_F(Printing, ALongSampleAddressPrintsWholeInsideItsBox) {
    const QString address = QStringLiteral("浙江省杭州市西湖区文三路一百二十八号华星科技大厦东楼十六层"
                                           "一六零八室前台转物流部张经理收货请提前电话联系谢谢配合送达为盼");
    // Guards the length of the test text: an address shortened by an edit might fit on fewer lines
    // and prove less.
    ASSERT_EQ(address.size(), 60);
    fill(QStringLiteral("收件人地址"), address);
    w->PushButton_Click(7);
    ASSERT_EQ(printers.jobs.size(), 1u);
    // The address wraps over several lines. Joined again, they must give the whole text, with
    // nothing lost at the breaks.
    EXPECT_EQ(printedInBox(QStringLiteral("收件人地址")), address);
}

// An address of 1000 digits without a blank wraps at any character and, where
// the box ends, is cut at its end with the sign that it goes on.
TEST_F(Printing, AnUnbrokenAddressTooLongForItsBoxIsCutAtItsEnd) {
    QString digits;
    // The digits run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and repeat. Neighbours differ, so a digit
    // dropped at a line break spoils the comparison with the start of the address.
    for (int i = 0; i < 1000; ++i)
        digits += QChar(u'0' + (i * 7) % 10);
    const QString address = QStringLiteral("Room-") + digits + QStringLiteral("-end");
    fill(QStringLiteral("收件人地址"), address);
    w->PushButton_Click(7);
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString shown = printedInBox(QStringLiteral("收件人地址"));
    ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    // Without the sign at its end, the printed text must be an exact beginning of the address; a
    // cut in the middle or a lost line would fail here.
    EXPECT_TRUE(address.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_GT(shown.size(), 60); // several full lines, not one
}

// The longest routing marks the shipped region rows give print whole in the
// sample's mark box: set smaller, not cut.
TEST_F(Printing, TheLongestRoutingMarksPrintWholeOnTheSample) {
    for (const QString &mark : {QStringLiteral("内蒙古 阿拉善 内蒙古阿拉善高新技术产业开发"),
                                QStringLiteral("内蒙古 呼伦贝尔 莫力达瓦达斡尔族自治旗")}) {
        SCOPED_TRACE(mark.toStdString());
        // printedInBox reads the first job, so the job of the previous mark has to be gone.
        printers.jobs.clear();
        fill(QStringLiteral("大头笔"), mark);
        w->PushButton_Click(7);
        ASSERT_EQ(printers.jobs.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
        // The blanks between the parts of the mark are taken out, because the words from the box
        // come back joined without them.
        EXPECT_EQ(printedInBox(QStringLiteral("大头笔")), QString(mark).remove(QLatin1Char(' ')));
    }
}

// A folder that got the first sample, unchanged, gets the new one once; a
// picture or report layout of the user's own stays.
TEST_F(Printing, TheFirstSampleUnchangedIsReplacedOnceAndAUsersOwnStays) {
    const QByteArray firstPicture = shippedFile(QStringLiteral("03_waybill_sample_old.png"));
    const QByteArray firstLayout = shippedFile(QStringLiteral("03_waybill_sample_old_layout.json"));
    ASSERT_FALSE(firstPicture.isEmpty());
    // The picture's width on screen is kept as text in a second table, so an upgrade has to change
    // it along with the template row.
    auto imageRowWidth = [] {
        return db().scalar(QStringLiteral("select 宽度 from KD_界面设置 where 模板名称=? and 控件名称='Image1'"), {kSample})
            .toString();
    };
    // What the setup has just made is the expected result of the upgrade; it is remembered before
    // the test overwrites it.
    const QVariant picture = sampleValue("图片"), layout = sampleValue("格式文件");
    // Puts back the state of a folder with the first sample: picture, layout and sizes in both
    // tables, and no record that the step has run. Without that last deletion, apply would do
    // nothing.
    auto makeFirst = [&](const QByteArray &pic, const QByteArray &report) {
        db().exec(QStringLiteral("update KD_快递单模板 set 图片=?,格式文件=?,图片宽度=13530,图片高度=6645 where 模板名称=?"),
                  {pic, report, kSample});
        db().exec(QStringLiteral("update KD_界面设置 set 宽度='13530' where 模板名称=? and 控件名称='Image1'"), {kSample});
        db().exec(QStringLiteral("delete from sys_shipped_rows where row_key like '%/23x12.7'"));
    };

    makeFirst(firstPicture, firstLayout);
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片"), picture);
    EXPECT_EQ(sampleValue("格式文件"), layout);
    EXPECT_EQ(sampleValue("图片宽度").toInt(), 13039);
    EXPECT_EQ(imageRowWidth(), QStringLiteral("13039"));
    // Once: a later start leaves the template as the user then has it.
    db().exec(QStringLiteral("update KD_快递单模板 set 图片=? where 模板名称=?"), {firstPicture, kSample});
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片").toByteArray(), firstPicture);

    // The picture decides: when it is the user's own, the sizes and even the unchanged old layout
    // stay, because a new layout would not fit the user's picture.
    makeFirst(QByteArray("own picture"), firstLayout);
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片").toByteArray(), QByteArray("own picture"));
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), firstLayout);
    EXPECT_EQ(imageRowWidth(), QStringLiteral("13530"));

    // The layout is judged by itself as well: the shipped picture is replaced, while the user's
    // layout beside it stays.
    makeFirst(firstPicture, QByteArray("own layout"));
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片"), picture);
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), QByteArray("own layout"));
}

// A folder that got the sample in the paper's shape gets its narrower boxes,
// picture and report layout once; a box the user moved, and a picture of the
// user's own with its layout, stay.
TEST_F(Printing, ThePaperShapedSampleGetsRoomForItsCaptionsOnce) {
    const QByteArray prevPicture = shippedFile(QStringLiteral("05_waybill_sample_label_room_prev.png"));
    const QByteArray prevLayout = shippedFile(QStringLiteral("05_waybill_sample_label_room_prev_layout.json"));
    ASSERT_FALSE(prevPicture.isEmpty());
    ASSERT_FALSE(prevLayout.isEmpty());
    // Reads the six widths in a fixed order, so that each list below can be compared as a whole
    // and a difference shows which box it belongs to.
    auto widths = [] {
        QStringList out;
        for (const char *control : {"Text1(2)", "Text1(6)", "Text1(7)", "Text1(13)", "Text1(17)", "Text1(18)"})
            out << db().scalar(QStringLiteral("select 宽度 from KD_界面设置 where 模板名称=? and 控件名称=?"),
                               {kSample, QString::fromUtf8(control)})
                       .toString();
        return out;
    };
    const QVariant picture = sampleValue("图片"), layout = sampleValue("格式文件");
    const QStringList now = widths();
    // Pins the widths the setup gives now. They must differ from the earlier ones, or the upgrade
    // would have nothing to show.
    EXPECT_EQ(now, (QStringList{"1740", "1050", "1200", "1740", "1050", "1200"}));
    const QStringList before{"1950", "1200", "1290", "1950", "1200", "1290"};
    // Puts back the earlier picture, layout and widths and deletes the step's key. The positions
    // of the boxes are left as they are.
    auto makePrevious = [&](const QByteArray &pic) {
        db().exec(QStringLiteral("update KD_快递单模板 set 图片=?,格式文件=? where 模板名称=?"), {pic, prevLayout, kSample});
        const char *controls[] = {"Text1(2)", "Text1(6)", "Text1(7)", "Text1(13)", "Text1(17)", "Text1(18)"};
        for (int i = 0; i < 6; ++i)
            db().exec(QStringLiteral("update KD_界面设置 set 宽度=? where 模板名称=? and 控件名称=?"),
                      {before[i], kSample, QString::fromUtf8(controls[i])});
        db().exec(QStringLiteral("delete from sys_shipped_rows where row_key like '%/labels'"));
    };

    makePrevious(prevPicture);
    // The user moved the recipient's name box of that sample.
    db().exec(QStringLiteral("update KD_界面设置 set 左部='8000' where 模板名称=? and 控件名称='Text1(13)'"), {kSample});
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片"), picture);
    EXPECT_EQ(sampleValue("格式文件"), layout);
    // Each box is judged by its own row: the fourth, which was moved, keeps 1950, and the other
    // five get their new widths.
    EXPECT_EQ(widths(), (QStringList{"1740", "1050", "1200", "1950", "1050", "1200"}));
    // Once: a later start leaves the template as the user then has it.
    db().exec(QStringLiteral("update KD_快递单模板 set 图片=? where 模板名称=?"), {prevPicture, kSample});
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片").toByteArray(), prevPicture);

    // With a picture of the user's own the step leaves everything, including boxes and a layout
    // that still match the earlier shipped ones.
    makePrevious(QByteArray("own picture"));
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("图片").toByteArray(), QByteArray("own picture"));
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), prevLayout);
    EXPECT_EQ(widths(), before);
}

// A folder whose sample layout is still the one shipped before gets the
// routing mark set smaller once; a layout of the user's own stays.
TEST_F(Printing, TheSampleLayoutGetsItsMarkSetSmallerOnceAndAUsersOwnStays) {
    const QByteArray prevLayout = shippedFile(QStringLiteral("06_waybill_sample_mark_fit_prev_layout.json"));
    ASSERT_FALSE(prevLayout.isEmpty());
    const QByteArray layout = sampleValue("格式文件").toByteArray();
    // If the two layouts were equal, the checks below would pass without any replacement.
    ASSERT_NE(layout, prevLayout);
    // Only the layout and the key of this step are put back; the picture and the boxes play no
    // part in it.
    auto makePrevious = [](const QByteArray &report) {
        db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=? where 模板名称=?"), {report, kSample});
        db().exec(QStringLiteral("delete from sys_shipped_rows where row_key like '%/markfit'"));
    };
    makePrevious(prevLayout);
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), layout);
    // Once: a later start leaves the layout as the user then has it.
    db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=? where 模板名称=?"), {prevLayout, kSample});
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), prevLayout);

    // The bytes match no shipped layout, so the step must leave them although its key is missing.
    makePrevious(QByteArray("own layout"));
    core::dbsetup::apply(db());
    EXPECT_EQ(sampleValue("格式文件").toByteArray(), QByteArray("own layout"));
}

// ------------------------------------------------------------------ calibration through the options

struct CalibrationCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    // Kept as text because the test types them into the option boxes; that way the reading of the
    // numbers is tested too.
    const char *right, *copies, *width, *height;
    int radio; // 0 纵向, 1 横向
    // One entry for each printed page, as width x height in millimetres. Two copies appear as two
    // equal entries.
    QStringList pages;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside it.
// Without it, a failure would show the case as raw bytes.
void PrintTo(const CalibrationCase &c, std::ostream *os) { *os << c.name; }

// Adds a parameter to the window fixture; each case still gets its own window and database through
// SetUp.
class Calibration : public Printing, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, OptionsGoIntoThePrintedPages) {
    const CalibrationCase &c = GetParam();
    // The first job uses the options as they come. It gives the positions that the second job is
    // measured against.
    w->PushButton_Click(7); // the reference print, as the template comes
    // Box 1 is not filled, so the offset downwards keeps its value and the texts may move only to
    // the right.
    modal.options = [&](PublicPrinterSet &d) {
        d.Text1[0]->setText(QString::fromUtf8(c.right));
        d.Text1[2]->setText(QString::fromUtf8(c.copies));
        d.Text1[3]->setText(QString::fromUtf8(c.width));
        d.Text1[4]->setText(QString::fromUtf8(c.height));
        d.RadioButton1[c.radio]->click();
        d.PushButton_Click(0);
    };
    w->PushButton_Click(7);
    ASSERT_EQ(printers.jobs.size(), 2u);
    const QString file = printers.jobs[1].file;
    EXPECT_EQ(pageSizes(file), c.pages);
    // The sender's name sits near the top-left corner, on every paper.
    EXPECT_EQ(pdfText(file).count(QStringLiteral("王小明")), c.pages.size());
    // Only a portrait page with the normal width can be compared word by word. On other paper the
    // texts may wrap or be cut differently.
    if (c.radio == 0 && QString::fromUtf8(c.width) == QStringLiteral("23")) {
        // Same paper: every text moved right by the offset, nothing down.
        const auto before = pdfWords(printers.jobs[0].file);
        const auto after = pdfWords(file);
        ASSERT_GE(before.size(), 3u);
        // Copies repeat the page, so the second job holds a whole multiple of the words. The loop
        // compares the first copy only.
        ASSERT_EQ(after.size() % before.size(), 0u);
        const double moved = QString::fromUtf8(c.right).toDouble();
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].text, before[i].text);
            // For the offset 0.5, each word must start 0.5 cm or about 14.2 points further right.
            // In the cases with two copies the expected shift is 0.
            EXPECT_NEAR((after[i].xMin - before[i].xMin) / kPtPerCm, moved, 0.01) << before[i].text.toStdString();
            EXPECT_NEAR(after[i].yMin, before[i].yMin, 0.05) << before[i].text.toStdString();
        }
    }
}

// 2.5 copies print as two, since a half goes to the even number. Landscape swaps the sides, so 23
// by 12.7 cm gives 127x230, and a paper of 10 by 15 cm gives 100x150.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calibration,
    ::testing::Values(CalibrationCase{"right_offset", "0.5", "1", "23", "12.7", 0, {QStringLiteral("230x127")}},
                      CalibrationCase{"two_copies", "0", "2", "23", "12.7", 0,
                                      {QStringLiteral("230x127"), QStringLiteral("230x127")}},
                      CalibrationCase{"copies_round_half_to_even", "0", "2.5", "23", "12.7", 0,
                                      {QStringLiteral("230x127"), QStringLiteral("230x127")}},
                      CalibrationCase{"landscape", "0", "1", "23", "12.7", 1, {QStringLiteral("127x230")}},
                      CalibrationCase{"user_paper", "0", "1", "10", "15", 0, {QStringLiteral("100x150")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ print end and history

TEST_F(Printing, EveryFinishedJobAddsAHistoryRowAndMarksTheWorkRowOnce) {
    // The quote in the address would break a statement that was put together from text; it must
    // arrive unchanged in the history.
    fill(QStringLiteral("收件人地址"), QStringLiteral("O'Brien路1号"));
    ASSERT_TRUE(w->save_data());
    // Saved long ago: the history takes the moment of printing.
    db().exec(QStringLiteral("update KD_业务_快递_开单 set 开单日期='2001-01-01', 开单时间='01:02:03'"));
    EXPECT_EQ(workState(), QStringLiteral("未打印"));
    const QTime before = QTime::currentTime();
    // LiJiDaYin prints what was saved before and does not save again, so the old date stays in the
    // work row and can be told from the moment of printing.
    w->LiJiDaYin();
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(workState(), QStringLiteral("已打印"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("已打印"));
    // A text the program does not use shows whether the second print writes to the label; the
    // state no longer changes, so it must not.
    w->Label2->setText(QStringLiteral("未动"));
    w->LiJiDaYin(); // printed again: the state stays, the label is not touched, a second row
    ASSERT_EQ(printers.jobs.size(), 2u);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("未动"));

    const platform::RecordSet rs = db().query(QStringLiteral("select * from KD_业务_快递_开单_OK order by 序号"));
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("序号")).toLongLong(), 1); // the first row of an empty table
    EXPECT_EQ(rs.value(1, QStringLiteral("序号")).toLongLong(), 2);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rs.text(r, QStringLiteral("开单日期")), today);
        EXPECT_EQ(rs.text(r, QStringLiteral("最后修改日期")), today);
        const QTime t = QTime::fromString(rs.text(r, QStringLiteral("开单时间")), QStringLiteral("HH:mm:ss"));
        ASSERT_TRUE(t.isValid());
        // Allows five seconds between the clock read before printing and the time in the row. The
        // saved time 01:02:03 would normally fall outside.
        EXPECT_LE(std::abs(t.secsTo(before)), 5);
        EXPECT_EQ(rs.text(r, QStringLiteral("最后修改时间")), rs.text(r, QStringLiteral("开单时间")));
        EXPECT_EQ(rs.text(r, QStringLiteral("模板名称")), kSample);
        EXPECT_EQ(rs.text(r, QStringLiteral("单据状态")), QStringLiteral("已打印"));
    }
    EXPECT_EQ(rs.text(0, QStringLiteral("收件人地址")), QStringLiteral("O'Brien路1号"));
    // A box hidden by the template was saved as NULL and arrives as "".
    EXPECT_TRUE(rs.value(0, QStringLiteral("自定义1")).toString().isEmpty());
    // The check above would also pass for NULL, so the stored value is tested separately: the
    // history must hold an empty text.
    EXPECT_FALSE(rs.isNull(0, QStringLiteral("自定义1")));
    // The second print must not alter the copied data, so both rows have to agree in each column
    // that is copied.
    for (const QString &c : waybill::historyCopiedColumns())
        EXPECT_EQ(rs.text(0, c), rs.text(1, c)) << c.toStdString();
}

TEST_F(Printing, CancellingTheOptionsPrintsAndRecordsNothing) {
    modal.options = [](PublicPrinterSet &d) { d.PushButton_Click(1); };
    w->PushButton_Click(7);
    EXPECT_EQ(modal.optionsShown, 1);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_EQ(historyRows(), 0);
    EXPECT_EQ(workState(), QStringLiteral("未打印")); // saved, not printed
    // The layout is extracted before the options appear, so the file stays behind even when the
    // user cancels.
    EXPECT_TRUE(QFile::exists(layoutFile()));
}

// No printer installed: the waybill goes into the PDF file the user names, and
// counts as printed; no file named, nothing printed.
TEST_F(Printing, WithoutPrintersTheWaybillBecomesAPdfFileAndCountsAsPrinted) {
    // An empty list of names stands for a computer without printers. The fixture's own printer
    // list must stay without jobs, as checked at the end.
    PdfPrinters none{{}};
    // The run without a file comes first, because the second one creates the file and the history
    // row whose absence the first one checks.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        const QString file = homePath(QStringLiteral("出单.pdf"));
        int asked = 0;
        // An empty name is the answer of a user who cancels the file dialog.
        platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) {
            ++asked;
            return named ? file : QString();
        });
        // The answer that names no file leaves the dialog open: the user then cancels it.
        modal.options = [](PublicPrinterSet &d) {
            d.PushButton_Click(0);
            // The outcome is still unset when no file was named; pressing cancel then ends the
            // dialog, while after a named file it has already finished.
            if (!d.outcome())
                d.PushButton_Click(1);
        };
        w->PushButton_Click(7);
        // The answerer refers to variables of this round, so it is removed before they go.
        platform::setFileDialogAnswerer({});
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(QFile::exists(file), named);
        EXPECT_EQ(workState(), named ? QStringLiteral("已打印") : QStringLiteral("未打印"));
        EXPECT_EQ(w->Label2->text() == QStringLiteral("已打印"), named);
        EXPECT_EQ(historyRows(), named ? 1 : 0);
    }
    const auto words = pdfWords(homePath(QStringLiteral("出单.pdf")));
    EXPECT_NE(findWord(words, QStringLiteral("张三丰")), nullptr);
    EXPECT_NE(findWord(words, QStringLiteral("王小明")), nullptr);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Printing, PreviewShowsTheWaybillAndPrintsFromItThroughTheOptions) {
    bool cancelThird = true;
    modal.preview = [&](PublicPrinter_view &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("打印预览"));
        EXPECT_EQ(v.GRPrintViewer1->report(), w->Report); // the window's own report object
        ASSERT_EQ(v.GRPrintViewer1->pageCount(), 1);
        EXPECT_TRUE(v.GRPrintViewer1->document().texts(0).contains(QStringLiteral("张三丰")));
        // The window is not really shown here, so isVisible would be false in any case.
        // isVisibleTo tells whether the button would appear once its window does.
        EXPECT_FALSE(v.GRPrintViewer1->printButton()->isVisibleTo(&v));
        EXPECT_FALSE(v.Command[1]->isEnabled());
        EXPECT_TRUE(printers.jobs.empty()); // showing is no print
        // Each press opens the options anew and prints one job, so a single preview can give
        // several jobs and as many history rows.
        v.Command_Click(0);
        v.Command_Click(0);
        if (cancelThird) {
            // Replacing the answer while the preview is open makes only the third press a cancel:
            // the options are shown three times, but two jobs are printed.
            modal.options = [](PublicPrinterSet &d) { d.PushButton_Click(1); };
            v.Command_Click(0);
        }
    };
    w->PushButton_Click(6);
    EXPECT_EQ(modal.previewShown, 1);
    EXPECT_EQ(modal.optionsShown, 3);
    EXPECT_EQ(printers.jobs.size(), 2u);
    EXPECT_EQ(historyRows(), 2);
    EXPECT_EQ(workState(), QStringLiteral("已打印"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("已打印"));

    // A preview alone is no print job.
    modal.preview = [](PublicPrinter_view &) {};
    // Button 6 saves before it shows the preview, which sets the work row back to 未打印. The two
    // earlier jobs stay in the history.
    w->PushButton_Click(6);
    EXPECT_EQ(printers.jobs.size(), 2u);
    EXPECT_EQ(historyRows(), 2);
    EXPECT_EQ(workState(), QStringLiteral("未打印"));
}

TEST_F(Printing, PrintEndOncePerJobNotForAPreview) {
    ASSERT_TRUE(w->save_data());
    ASSERT_TRUE(w->tiquFile(kSample));
    // Prepares the window's report for the work row with this number; before that call there is no
    // report to connect to.
    w->DaYin(QStringLiteral("1"));
    int ends = 0;
    QObject::connect(w->Report, &Report::printEnd, [&] { ++ends; });
    w->Report->printer().copies = 3;
    ASSERT_TRUE(w->Report->print());
    EXPECT_EQ(ends, 1); // one job of three copies
    // Showing the same report in the preview must not raise printEnd, or looking at a waybill
    // would add a history row.
    PublicPrinter_view::jk(w, w->Report, kSample);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(historyRows(), 1);
}

// ------------------------------------------------------------------ nothing printed without a usable layout

struct RefusalCase {
    const char *name;
    // Spoils one thing after the waybill was saved, through the public members of the fixture.
    std::function<void(Printing &)> arrange;
    // The texts are regular expressions and describe a single attempt; the test makes two.
    QStringList texts; // the boxes shown, in order
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

// Starts from a saved waybill, so that a refusal can come only from what the case has changed.
class Refusal : public Printing, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override {
        Printing::SetUp();
        // Neither printing nor preview saves by itself in this test, so the work row must be there
        // beforehand.
        ASSERT_TRUE(w->save_data());
        boxes->calls.clear();
    }
};

TEST_P(Refusal, NothingIsPrintedOrPreviewed) {
    GetParam().arrange(*this);
    w->LiJiDaYin();
    // The preview follows the print in the same spoiled state and must be refused with the same
    // messages.
    w->DaYinYuLan();
    EXPECT_EQ(modal.optionsShown, 0);
    EXPECT_EQ(modal.previewShown, 0);
    // The refusal comes before a report object is made, so there is nothing left that could be
    // printed afterwards.
    EXPECT_EQ(w->Report, nullptr);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_EQ(historyRows(), 0);
    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 2 * GetParam().texts.size()) << texts.join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < texts.size(); ++i) {
        // Both attempts show the same list, so the index wraps around: with two patterns, the
        // third box is compared with the first pattern again.
        const QRegularExpression re(GetParam().texts[i % GetParam().texts.size()]);
        EXPECT_TRUE(re.match(texts[i]).hasMatch()) << texts[i].toStdString();
    }
    EXPECT_EQ(boxes->calls.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls.back().title, QStringLiteral("错误提示"));
}

// Renames the stored row as well as the box. If only the box changed, the message would be about a
// missing template and not about the name.
void setTemplate(Printing &t, const QString &name) {
    // The window's template box names a template that was renamed in the store.
    db().exec(QStringLiteral("update KD_快递单模板 set 模板名称=? where 模板名称=?"), {name, kSample});
    t.w->Text2->setText(name);
}

// Each case breaks one link: the template row, the stored layout, the folder, the file or the
// name. A file standing where the folder belongs and a folder standing where the file belongs make
// writing fail without changing access rights. The forbidden names are the ones that would lead to
// another folder when used as a file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"no_template_row",
                    [](Printing &t) { t.w->Text2->setText(QStringLiteral("没有的模板")); },
                    {QStringLiteral("^没有找到格式$"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"null_layout",
                    [](Printing &) { db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=NULL")); },
                    {QStringLiteral("^出错:KuaiDiDan，过程：tiquFile,.*没有报表格式文件"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"empty_layout",
                    [](Printing &) { db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=X''")); },
                    {QStringLiteral("^出错:KuaiDiDan，过程：tiquFile,.*没有报表格式文件"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"folder_blocked_by_a_file",
                    [](Printing &t) { testenv::writeFile(t.homePath(QStringLiteral("template468")), "x"); },
                    {QStringLiteral("^出错:KuaiDiDan，过程：tiquFile,无法创建文件夹"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"file_blocked_by_a_folder",
                    [](Printing &t) { QDir().mkpath(t.homePath(QStringLiteral("template468/") + kSample)); },
                    {QStringLiteral("^出错:KuaiDiDan，过程：WriteFile,"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"name_with_dots", [](Printing &t) { setTemplate(t, QStringLiteral("../db.mdb")); },
                    {QStringLiteral("不能有"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"name_with_slash", [](Printing &t) { setTemplate(t, QStringLiteral("快递/单")); },
                    {QStringLiteral("不能有"), QStringLiteral("^提取模板文件出错$")}},
        RefusalCase{"name_with_backslash", [](Printing &t) { setTemplate(t, QStringLiteral("快递\\单")); },
                    {QStringLiteral("不能有"), QStringLiteral("^提取模板文件出错$")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Printing, TemplateNameWithAQuoteIsUsedAsItStands) {
    // The name goes into queries, the file path, the job title and the history, and the quote must
    // survive in all of them.
    const QString name = QStringLiteral("O'Neil快递");
    setTemplate(*this, name);
    w->PushButton_Click(7);
    ASSERT_EQ(printers.jobs.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(printers.jobs[0].title, name);
    EXPECT_TRUE(QFile::exists(home->path(QStringLiteral("template468/") + name)));
    EXPECT_EQ(w->reportFile(), home->path(QStringLiteral("template468/") + name));
    EXPECT_TRUE(pdfText(printers.jobs[0].file).contains(QStringLiteral("张三丰")));
    // The options are kept under the template's own name.
    EXPECT_EQ(historyRows(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select 模板名称 from KD_业务_快递_开单_OK")).toString(), name);
}

TEST_F(Printing, ExtractionLeavesExactlyTheStoredBytes) {
    // A longer file of the same name stands in the folder from an earlier run.
    QDir().mkpath(home->path(QStringLiteral("template468")));
    // If writing did not shorten the file, the end of these 50000 bytes would remain behind the
    // layout.
    testenv::writeFile(layoutFile(), QByteArray(50000, 'x'));
    ASSERT_TRUE(w->tiquFile(kSample));
    const QByteArray stored =
        db().scalar(QStringLiteral("select 格式文件 from KD_快递单模板 where 模板名称=?"), {kSample}).toByteArray();
    // An empty stored value would make the comparison below say nothing about the extraction.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(testenv::fileBytes(layoutFile()), stored);
}

TEST_F(Printing, DesignerQueryFollowsTheWorkRowNumber) {
    // Without a number the query has no condition and covers the whole work table; with one it is
    // limited to that row.
    w->KaiDanXuHao->clear();
    EXPECT_EQ(w->designerQuery(), QStringLiteral("select * from KD_业务_快递_开单"));
    w->KaiDanXuHao->setText(QStringLiteral("1"));
    EXPECT_EQ(w->designerQuery(), QStringLiteral("select * from KD_业务_快递_开单 where 序号=1"));
}

// ------------------------------------------------------------------ status routines and the history copy

TEST_F(Printing, StatusFailuresAreShownAndChangeNothing) {
    ASSERT_TRUE(w->save_data());
    // These routines return 0 on success and 1 on failure. The success shows no message, as the
    // count of one box below confirms.
    EXPECT_EQ(my_mod::up_ZhuangTai2(QStringLiteral("KD_业务_快递_开单"), QStringLiteral("已打印"), QStringLiteral("1")), 0);
    EXPECT_EQ(workState(), QStringLiteral("已打印"));
    // A table that does not exist makes the update fail. The error has to end in a message and a
    // return value, not in an exception.
    EXPECT_EQ(my_mod::up_ZhuangTai3(QStringLiteral("KD_没有的表"), QStringLiteral("已打印"), QStringLiteral("1")), 1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:my_mod，过程：up_ZhuangTai3,")));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

// The state change and the history row are one: when the history insert
// fails after the state was changed, neither stays, and the error is shown.
TEST_F(Printing, AFailedHistoryCopyLeavesTheWaybillUnprintedAndSaysSo) {
    // The trigger refuses the insert with its own text, which must reach the user. It fires only
    // at the history copy, after the job has been printed.
    db().exec(QStringLiteral("create trigger 满 before insert on KD_业务_快递_开单_OK "
                             "begin select raise(abort, '磁盘已满'); end"));
    w->PushButton_Click(7);
    // The paper has already come out; what must be undone is only the record of it.
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(workState(), QStringLiteral("未打印"));
    EXPECT_EQ(historyRows(), 0);
    EXPECT_NE(w->Label2->text(), QStringLiteral("已打印"));
    ASSERT_FALSE(boxes->calls.empty());
    EXPECT_TRUE(boxes->calls.back().text.startsWith(QStringLiteral("出错:KuaiDiDan，过程：copy_db_to_db,")));
    EXPECT_TRUE(boxes->calls.back().text.contains(QStringLiteral("磁盘已满")));

    // Printed again once the cause is gone: both at once.
    db().exec(QStringLiteral("drop trigger 满"));
    // No new save is needed: the waybill is still in the window's hands and its work row still
    // says 未打印.
    w->LiJiDaYin();
    EXPECT_EQ(workState(), QStringLiteral("已打印"));
    EXPECT_EQ(historyRows(), 1);
    EXPECT_EQ(w->Label2->text(), QStringLiteral("已打印"));
}

// Two programs on one folder share the one work row. A second program's save
// between this one's save and its print end changes neither what this one
// prints nor what it records, and the other's waybill stays unprinted.
TEST_F(Printing, ASaveOfAnotherProgramBeforePrintEndIsNotPrintedOrRecordedHere) {
    ASSERT_TRUE(w->save_data());
    // A second connection to the same database file plays the other program.
    auto other = testenv::openDb(home->dbPath());
    waybill::Waybill theirs;
    theirs.templateName = kSample;
    // The fields are held by position, so the index is looked up in the list of tags instead of
    // being written as a number.
    theirs.fields[size_t(waybill::fieldTags().indexOf(QStringLiteral("收件人姓名")))] = QStringLiteral("李四海");
    waybill::saveWorkRow(*other, theirs, QDateTime::currentDateTime());

    // The work row now holds the other waybill. The print has to use what this window saved, and
    // the update of the state has to notice that the row is no longer its own.
    w->LiJiDaYin();
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString printed = pdfText(printers.jobs[0].file);
    EXPECT_TRUE(printed.contains(QStringLiteral("张三丰")));
    EXPECT_FALSE(printed.contains(QStringLiteral("李四海")));
    const platform::RecordSet history = db().query(QStringLiteral("select * from KD_业务_快递_开单_OK"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.text(0, QStringLiteral("收件人姓名")), QStringLiteral("张三丰"));
    EXPECT_EQ(history.text(0, QStringLiteral("单据状态")), QStringLiteral("已打印"));
    EXPECT_EQ(w->Label2->text(), QStringLiteral("已打印"));
    // Read through the other connection, so the check sees what the second program would see.
    const platform::RecordSet work = other->query(QStringLiteral("select 收件人姓名, 单据状态 from KD_业务_快递_开单"));
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work.text(0, QStringLiteral("收件人姓名")), QStringLiteral("李四海"));
    EXPECT_EQ(work.text(0, QStringLiteral("单据状态")), QStringLiteral("未打印"));
}

// ------------------------------------------------------------------ group sums in capitals

// A delivery-note-like layout: three lines of one note, their sum in the
// group footer in figures and in capitals, the program's capitals function.
TEST(ReportCapitals, GroupFooterSumAndItsCapitals) {
    PdfPrinters printers;
    // The function is set for the whole class and not for one report, so it has to be reset below.
    Report::setDefaultCapitalsFunction(&MainModule::get_JinEDaXie);
    Report r;
    r.setLayout(readLayout(R"({"format": "molu-report", "version": 1, "page": {"width": 21, "height": 10},
      "groups": [{"field": "送货单号", "footer": {"height": 0.8, "controls": [
        {"type": "text", "text": "合计", "x": 0, "y": 0, "width": 2, "height": 0.8},
        {"type": "summary", "field": "金额", "capitals": true, "x": 2, "y": 0, "width": 9, "height": 0.8},
        {"type": "summary", "field": "金额", "format": "#0.00", "x": 12, "y": 0, "width": 3, "height": 0.8}]}}],
      "detail": {"height": 0.7, "controls": [
        {"type": "field", "field": "产品名称", "x": 0, "y": 0, "width": 6, "height": 0.7},
        {"type": "field", "field": "金额", "x": 12, "y": 0, "width": 3, "height": 0.7}]}})"));
    platform::RecordSet rs;
    rs.columns = {QStringLiteral("送货单号"), QStringLiteral("产品名称"), QStringLiteral("金额")};
    // The amounts are texts, as they come from a table, and their sum is 12.8. As 0.1 and 0.2 have
    // no exact binary form, a sum that was cut instead of rounded could end in 12.79.
    for (const auto &[name, amount] : {std::pair{"螺丝钉", "12.5"}, std::pair{"螺母", "0.1"}, std::pair{"垫片", "0.2"}})
        rs.rows.push_back({QStringLiteral("SH001"), QString::fromUtf8(name), QString::fromUtf8(amount)});
    r.setRecordSet(rs);
    const bool printed = r.print();
    // Reset before the assertion, which may leave the test; otherwise the function would stay set
    // for later tests.
    Report::setDefaultCapitalsFunction({});
    ASSERT_TRUE(printed) << r.lastError().toStdString();
    const QString text = pdfText(printers.jobs[0].file);
    // The footer must follow directly after the last line. It shows the same sum twice: 12 yuan, 8
    // jiao and 0 fen in capitals, then 12.80 from the format with two decimals.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("垫片\\s+0.2\\n\\s*合计\\s+壹拾贰元 捌角零分\\s+12.80\\n"))))
        << text.toStdString();
}

} // namespace
