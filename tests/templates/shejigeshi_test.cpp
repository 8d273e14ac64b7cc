// The designer window on a template's layout: what 保存 stores is what prints,
// 另存为... leaves the template alone, and failures say so.
#include "core/filedb.h"
#include "core/mainmodule.h"
#include "core/windows.h"
#include "platform/report/designer.h"
#include "platform/report/layoutio.h"
#include "platform/report/printers.h"
#include "platform/report/renderer.h"
#include "templates/shejigeshi.h"
#include "tests/common/jpegwrite.h"
#include "tests/common/pdftext.h"
#include "tests/templates/fixtures.h"
#include "waybill/kuaididan.h"
#include "waybill/printing.h"
#include "waybill/printoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest/QTest>

using namespace platform::report;

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");
// 72 points to the inch and 2.54 cm to the inch give about 28.35 points per centimetre, the factor
// that turns positions in the printed PDF back into centimetres.
constexpr double kPtPerCm = 72.0 / 2.54;

platform::Database &db() { return MainModule::db(); }

// The name is a bound value, so names with a quote such as O'Neil快递 need no escaping here.
QByteArray storedLayout(const QString &name) {
    return db().scalar(QStringLiteral("select 格式文件 from KD_快递单模板 where 模板名称=?"), {name}).toByteArray();
}

// The canvas reference of the first box showing this field.
DesignCanvas::Ref fieldRef(const SheJiGeShi &d, const QString &field) {
    const DesignPage &page = d.GRDesigner1->canvas()->designPage();
    // items and refs run in parallel: entry i of one describes the same box as entry i of the
    // other. If no box shows the field, a default Ref comes back, which valid() can tell apart.
    for (size_t i = 0; i < page.page.items.size(); ++i)
        if (page.page.items[i].control.field == field)
            return page.refs[i];
    return {};
}

// Searches the detail band alone and returns nullptr if the field is not there. The pointer refers
// into the layout passed in, so it must not be used after that layout is gone.
const Control *fieldControl(const Layout &l, const QString &field) {
    for (const Control &c : l.detail.controls)
        if (c.field == field)
            return &c;
    return nullptr;
}

// Counts over every band, so an empty layout gives 0 even if its bands have a height.
int controlCount(const Layout &l) {
    int n = 0;
    l.forEachBand([&](const Band &b) { n += int(b.controls.size()); });
    return n;
}

// Runs the designer as the waybill window opens it, without a user. The window factory creates a
// real SheJiGeShi, the modal answerer loads it in place of a modal loop, and onDesigner then plays
// the user's part. Tests that don't need the waybill window use open() instead.
class DesignerWindow : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The trailing slash is needed because file paths are formed by appending the template
        // name straight to this folder.
        MainModule::MuBan_LuJing = home->path(QStringLiteral("template468")) + QLatin1Char('/');
        // The factory registered so far is kept, so that TearDown can put it back and other tests
        // find the registry as it was.
        saved = core::windows::factory(QStringLiteral("SheJiGeShi"));
        core::windows::add(QStringLiteral("SheJiGeShi"), [] { return new SheJiGeShi; });
        // Modal windows are answered: the print options print, the designer
        // loads and runs what the test wants of it.
        platform::setModalAnswerer([this](QWidget *w) {
            if (auto *o = qobject_cast<PublicPrinterSet *>(w)) {
                // Presses button 0 of the print options and hands its result on, so that a print
                // from the waybill window goes through without waiting.
                o->PushButton_Click(0);
                return o->result();
            }
            if (auto *d = qobject_cast<SheJiGeShi *>(w)) {
                ++designerShown;
                // The load has to come before onDesigner, because the fields, the canvas and any
                // message about the layout exist only after it.
                d->Form_Load();
                if (onDesigner)
                    onDesigner(*d);
            }
            return 0;
        });
    }
    void TearDown() override {
        // The answerer captures this fixture, so it is removed before the fixture goes away. The
        // dialog answerer and the chunk observer are cleared here too, even if a test stopped
        // early.
        platform::setModalAnswerer({});
        platform::setFileDialogAnswerer({});
        File_inout_DB::setChunkObserver({});
        delete w;
        // Objects queued with deleteLater are destroyed now, while the template folder and the
        // home of this test are still set up.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::windows::remove(QStringLiteral("SheJiGeShi"));
        // saved is empty if nothing was registered before SetUp; in that case the entry stays
        // removed.
        if (saved)
            core::windows::add(QStringLiteral("SheJiGeShi"), saved);
        MainModule::MuBan_LuJing.clear();
        HomeTest::TearDown();
    }
    // The waybill window on the sample template with a recipient typed in.
    KuaiDiDan &waybill() {
        // Built on first use, so a test can change the template row in the database beforehand.
        // Later calls return the same window with the recipient already filled in.
        if (!w) {
            w = new KuaiDiDan;
            w->prepare_jk2(kSample);
            qobject_cast<QLineEdit *>(w->get_kj_by_tag(QStringLiteral("收件人姓名")))->setText(QStringLiteral("张三丰"));
        }
        return *w;
    }
    // 立即打印; the position of the recipient's name on the printed page, in points.
    const testenv::Word printName() {
        // The count taken before the click proves that this click produced a job, so the name is
        // not read from an older print.
        const size_t before = printers.jobs.size();
        waybill().PushButton_Click(7);
        EXPECT_EQ(printers.jobs.size(), before + 1) << boxes->texts().join(QLatin1Char('|')).toStdString();
        // A function that returns a value cannot use ASSERT, so it returns an empty Word after the
        // failed expectation and avoids reading a job that is not there.
        if (printers.jobs.size() != before + 1)
            return {};
        const auto words = testenv::pdfWords(printers.jobs.back().file);
        const testenv::Word *word = testenv::findWord(words, QStringLiteral("张三丰"));
        EXPECT_NE(word, nullptr) << testenv::pdfText(printers.jobs.back().file).toStdString();
        // word points into the local list, hence the copy.
        return word ? *word : testenv::Word{};
    }
    // The designer opened on a template's extracted layout, without the waybill window.
    std::unique_ptr<SheJiGeShi> open(const QString &name) {
        // Follows the order the load depends on: tiquFile extracts the stored layout and sets
        // strFile, main_sql names the data source, and Form_Load then reads both. The query has no
        // row condition, unlike the one the waybill window hands over.
        auto d = std::make_unique<SheJiGeShi>();
        d->strMbmc = name;
        EXPECT_TRUE(waybill_print::tiquFile(QStringLiteral("测试"), name, &d->strFile, true));
        d->main_sql = QStringLiteral("select * from KD_业务_快递_开单");
        d->Form_Load();
        return d;
    }

    PdfPrinters printers;
    KuaiDiDan *w = nullptr;
    int designerShown = 0;
    // May stay empty; the designer is then just loaded and counted.
    std::function<void(SheJiGeShi &)> onDesigner;
    core::windows::Factory saved;
};

// ------------------------------------------------------------------ through 修改模板

TEST_F(DesignerWindow, AFieldMovedOneCentimetreAndSavedPrintsOneCentimetreFurther) {
    // Printed before the edit, as the reference for the shift measured at the end.
    const testenv::Word before = printName();
    // The temporary layout lasts until the end of this statement, so the control is copied out of
    // it at once.
    const Control original = *fieldControl(readLayout(storedLayout(kSample)), QStringLiteral("收件人姓名"));
    boxes->calls.clear();

    onDesigner = [&](SheJiGeShi &d) {
        // What the waybill window hands over: the template's own name, its file, its work row.
        EXPECT_EQ(d.strMbmc, kSample);
        EXPECT_EQ(d.strFile, waybill_print::reportFilePath(kSample));
        EXPECT_EQ(d.main_sql, QStringLiteral("select * from KD_业务_快递_开单 where 序号=") + waybill().KaiDanXuHao->text());
        EXPECT_TRUE(d.GRDesigner1->fields().contains(QStringLiteral("收件人地址")));
        const DesignCanvas::Ref ref = fieldRef(d, QStringLiteral("收件人姓名"));
        ASSERT_TRUE(ref.valid());
        DesignCanvas *canvas = d.GRDesigner1->canvas();
        const DesignPage &page = canvas->designPage();
        for (size_t i = 0; i < page.refs.size(); ++i) {
            if (page.refs[i] == ref) {
                EXPECT_EQ(page.page.items[i].text, QStringLiteral("张三丰")); // the waybill's own value
            }
        }
        canvas->select(ref);
        // Ten presses must add up to 1 cm, so one press of the arrow key moves the box by 0.1 cm.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(canvas, Qt::Key_Right);
        // Index 1 saves and index 0 closes the window. Closing after the save must not undo it.
        d.cmdSave_Click(1);
        d.cmdSave_Click(0);
    };
    ASSERT_TRUE(waybill().PushButton[3]->isEnabled());
    waybill().PushButton_Click(3);
    // Without this check the test could pass over a designer that never opened, since the
    // expectations inside onDesigner would simply not run.
    ASSERT_EQ(designerShown, 1);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("格式保存成功")});
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));

    // The field and the file hold the same layout, with the box 1 cm further right.
    const QByteArray stored = storedLayout(kSample);
    // A save writes the database field and the extracted file. The bytes must agree, because later
    // checks read either one.
    EXPECT_EQ(testenv::fileBytes(waybill_print::reportFilePath(kSample)), stored);
    Layout expected = readLayout(testenv::fileBytes(waybill_print::reportFilePath(kSample)));
    const Control *moved = fieldControl(expected, QStringLiteral("收件人姓名"));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->x.toCm(), original.x.toCm() + 1.0, 1e-9);
    EXPECT_EQ(moved->y, original.y);

    const testenv::Word after = printName();
    // The stored position is compared to 1e-9, the printed one to 0.1 cm: a shift of about 28.35
    // points divided by kPtPerCm gives 1.0.
    EXPECT_NEAR((after.xMin - before.xMin) / kPtPerCm, 1.0, 0.1);
    EXPECT_NEAR((after.yMin - before.yMin) / kPtPerCm, 0.0, 0.1);
}

// A template's layout holding a picture past what a layout's pictures may
// take: the designer says so once, as it opens, and not at the edits after.
TEST_F(DesignerWindow, APictureTooLargeIsNamedOnceAsTheDesignerOpens) {
    // The picture is added to the sample's own layout, so the name field that is moved later is
    // still there.
    Layout l = readLayout(storedLayout(kSample));
    Control stamp;
    stamp.type = ControlType::Picture;
    stamp.name = QStringLiteral("印章");
    stamp.x = Length::cm(15), stamp.y = Length::cm(8), stamp.width = Length::cm(3), stamp.height = Length::cm(3);
    stamp.pictureData = testenv::handMadeJpeg(3000, 3000, 3, false, true, {}); // 9 megapixels
    l.detail.controls.push_back(stamp);
    db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=? where 模板名称=?"), {writeLayout(l), kSample});
    const QString said = QStringLiteral("图片太大，没有显示：印章");
    // The waybill window is built first and the boxes are cleared after it, which leaves just what
    // the designer itself says to be counted.
    waybill();
    boxes->calls.clear();
    onDesigner = [&](SheJiGeShi &d) {
        // The answerer loads the designer before calling this, so the message must already be
        // there, before any edit.
        EXPECT_EQ(boxes->texts(), QStringList{said});
        DesignCanvas *canvas = d.GRDesigner1->canvas();
        canvas->select(fieldRef(d, QStringLiteral("收件人姓名")));
        QTest::keyClick(canvas, Qt::Key_Right);
        d.cmdSave_Click(1);
        d.cmdSave_Click(0);
    };
    waybill().PushButton_Click(3);
    ASSERT_EQ(designerShown, 1);
    // After a move, a save and the closing, the picture message still appears once, followed by
    // the save message.
    EXPECT_EQ(boxes->texts(), (QStringList{said, QStringLiteral("格式保存成功")}));
}

TEST_F(DesignerWindow, ButtonIsEnabledOnlyOnceTheDesignerIsRegistered) {
    EXPECT_TRUE(waybill().PushButton[3]->isEnabled());
    core::windows::remove(QStringLiteral("SheJiGeShi"));
    // The window opened earlier took its button state while the designer was registered. This one
    // is built after the removal and must come up with the button disabled. TearDown puts the
    // registry right again.
    KuaiDiDan without;
    EXPECT_FALSE(without.PushButton[3]->isEnabled());
}

TEST_F(DesignerWindow, ANewCourierFormStartsOnAnEmptyPageTheSizeOfItsPicture) {
    struct Case {
        const char *what;
        QVariant width, height; // 图片宽度, 图片高度 (twips)
        double pageW, pageH;    // cm
    };
    // There are 1440 twips to the inch, so 9000 twips are 6.25 inches or 15.875 cm, rounded to
    // 15.88, and 4500 give 7.94. Without a set size, 500 pixels at 96 per inch make 13.23 cm and
    // 250 make 6.61.
    const Case cases[] = {
        {"size set for the waybill window", 9000, 4500, 15.88, 7.94},
        {"no size set: the picture's own", QVariant(), QVariant(), 13.23, 6.61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the layout to NULL is what makes the form a new one. In the second round it also
        // removes the layout that the first round saved.
        db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=NULL, 图片=?, 图片宽度=?, 图片高度=? where 模板名称=?"),
                  {fixtures::png(500, 250, Qt::white), c.width, c.height, kSample});
        boxes->calls.clear();
        onDesigner = [&](SheJiGeShi &d) {
            EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
            const Layout &l = d.GRDesigner1->layout();
            EXPECT_EQ(controlCount(l), 0);
            EXPECT_EQ(l.page.width, Length::cm(c.pageW));
            EXPECT_EQ(l.page.height, Length::cm(c.pageH));
            // The detail band fills the whole page height, so a field can be placed anywhere on
            // the form.
            EXPECT_EQ(l.detail.height, Length::cm(c.pageH));
            d.GRDesigner1->addField(QStringLiteral("收件人姓名"));
            d.cmdSave_Click(1);
        };
        // The second case reuses the waybill window built in the first, so the changed size must
        // be picked up without creating the window again.
        waybill().PushButton_Click(3);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("格式保存成功")});
        const Layout stored = readLayout(storedLayout(kSample));
        ASSERT_NE(fieldControl(stored, QStringLiteral("收件人姓名")), nullptr);
        // Printing takes the new layout.
        const testenv::Word printed = printName();
        EXPECT_EQ(printed.text, QStringLiteral("张三丰"));
    }
}

// ------------------------------------------------------------------ 保存, 另存为..., 放弃修改

TEST_F(DesignerWindow, SaveThenDiscardKeepsTheSavedState) {
    auto d = open(kSample);
    DesignCanvas *canvas = d->GRDesigner1->canvas();
    canvas->select(fieldRef(*d, QStringLiteral("寄件人姓名")));
    canvas->moveSelected(1, 0);
    d->cmdSave_Click(1);
    const QByteArray saved = storedLayout(kSample);
    // This move comes after the save, so it is the part that closing must drop.
    canvas->moveSelected(1, 0); // not saved
    d->cmdSave_Click(0);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(storedLayout(kSample), saved);
    EXPECT_EQ(testenv::fileBytes(waybill_print::reportFilePath(kSample)), saved);
    // Closing empties the three inputs, so a caller has to set them again before another load.
    EXPECT_TRUE(d->strMbmc.isEmpty() && d->strFile.isEmpty() && d->main_sql.isEmpty());
}

TEST_F(DesignerWindow, SaveAsWritesOnlyTheChosenFile) {
    const QByteArray template_ = storedLayout(kSample);
    std::vector<platform::FileDialogCall> dialogs;
    QString answer = home->path(QStringLiteral("另存.rmf"));
    // The answer is captured by reference: changing the variable changes what the next dialog
    // returns, and an empty string stands for a cancelled dialog.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        dialogs.push_back(c);
        return answer;
    });
    auto d = open(kSample);
    DesignCanvas *canvas = d->GRDesigner1->canvas();
    canvas->select(fieldRef(*d, QStringLiteral("寄件人姓名")));
    canvas->moveSelected(0, 2);
    d->cmdSaveAs_Click();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    // Both folders are made absolute and normalised, so a trailing slash does not count as a
    // difference.
    EXPECT_EQ(QDir(dialogs[0].dir).absolutePath(), QDir(MainModule::templateFolder()).absolutePath());
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("全部文件(*.*) (*.*);;模板文件(*.rmf) (*.rmf)"));
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Information);
    // The chosen file gets the moved box, while the checks at the end show the template's field
    // and its extracted file still without it.
    EXPECT_EQ(readLayoutFile(answer), d->GRDesigner1->layout());

    // Cancelled: not a word, nothing written.
    answer.clear();
    d->cmdSaveAs_Click();
    EXPECT_EQ(dialogs.size(), 2u);
    // The count stays at the one box from the first save, so cancelling added no message.
    EXPECT_EQ(boxes->calls.size(), 1u);

    d->cmdSave_Click(0);
    EXPECT_EQ(storedLayout(kSample), template_);
    EXPECT_EQ(testenv::fileBytes(waybill_print::reportFilePath(kSample)), template_);
}

TEST_F(DesignerWindow, ElementsTheDesignerDoesNotEditAreSavedAndPrintedUnchanged) {
    // A delivery-note-like layout: page header with a picture from a file and
    // one embedded, a parameter, groups with a summed footer, formats, shapes.
    QDir().mkpath(home->path(QStringLiteral("template468")));
    const QByteArray logo = fixtures::png(40, 20, QColor(200, 30, 30));
    // The layout names this picture as plain logo.png, without a folder, so the file is placed in
    // the template folder.
    testenv::writeFile(home->path(QStringLiteral("template468/logo.png")), fixtures::png(30, 30, QColor(20, 120, 20)));
    // Position and size are given in centimetres, relative to the band that the control is put
    // into.
    auto make = [](ControlType t, double x, double y, double w, double h) {
        Control c;
        c.type = t;
        c.x = Length::cm(x), c.y = Length::cm(y), c.width = Length::cm(w), c.height = Length::cm(h);
        return c;
    };
    Layout l;
    l.title = QStringLiteral("送货单");
    l.page.width = Length::cm(21);
    l.page.height = Length::cm(14);
    l.page.marginLeft = Length::cm(1);
    l.page.marginTop = Length::cm(0.5);
    l.parameters = {{QStringLiteral("公司名称"), QStringLiteral("墨鹭商贸")}};
    Control company = make(ControlType::Parameter, 4, 0, 10, 1);
    company.parameter = QStringLiteral("公司名称");
    company.font = Font{QStringLiteral("黑体"), 16, true, false, false};
    company.align = HAlign::Center;
    Control embedded = make(ControlType::Picture, 0, 0, 2, 1);
    embedded.pictureData = logo;
    embedded.pictureMode = PictureMode::Stretch;
    Control fromFile = make(ControlType::Picture, 16, 0, 1, 1);
    fromFile.pictureFile = QStringLiteral("logo.png");
    l.pageHeader = Band{true, Length::cm(1.5), true, false, {company, embedded, fromFile}};
    Control item = make(ControlType::Field, 0, 0, 6, 0.6);
    item.field = QStringLiteral("品名");
    Control amount = make(ControlType::Field, 12, 0, 4, 0.6);
    amount.field = QStringLiteral("金额");
    amount.format = QStringLiteral("#,##0.00");
    amount.align = HAlign::Right;
    amount.borderWidth = Length::points(0.5);
    l.detail = Band{true, Length::cm(0.6), true, false, {item, amount}};
    Control number = make(ControlType::Field, 0, 0, 6, 0.6);
    number.field = QStringLiteral("单号");
    Control sum = make(ControlType::Summary, 10, 0.1, 6, 0.6);
    sum.field = QStringLiteral("金额");
    sum.format = QStringLiteral("¥#,##0.00元");
    Control frame = make(ControlType::Rect, 0, 0, 19, 0.9);
    frame.background = QColor(240, 240, 200);
    // A line with no height at 0.9 cm lies along the lower edge of the frame, which is 0.9 cm
    // high.
    Control rule = make(ControlType::Line, 0, 0.9, 19, 0);
    Group g;
    g.name = QStringLiteral("单据");
    g.field = QStringLiteral("单号");
    g.header = Band{true, Length::cm(0.7), true, false, {number}};
    g.footer = Band{true, Length::cm(1), true, false, {frame, sum, rule}};
    l.groups = {g};
    Control pages = make(ControlType::Text, 15, 0, 4, 0.6);
    // The page numbers are placeholders inside plain text, so they must be saved as written and
    // not as the numbers they stand for in print.
    pages.text = QStringLiteral("第{page}页/共{pages}页");
    l.pageFooter = Band{true, Length::cm(0.6), true, false, {pages}};

    const QString name = QStringLiteral("送货单格式");
    db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,格式文件) values(77,?,'测试',?)"),
              {name, writeLayout(l)});
    platform::RecordSet rows;
    // Two groups by 单号: A1 sums to 1200.5 + 30 = 1230.5, which is over a thousand and so uses the
    // grouping in the format, and A2 to 7.25.
    rows.columns = {QStringLiteral("单号"), QStringLiteral("品名"), QStringLiteral("金额")};
    rows.rows = {{QStringLiteral("A1"), QStringLiteral("螺丝"), QStringLiteral("1200.5")},
                 {QStringLiteral("A1"), QStringLiteral("螺母"), QStringLiteral("30")},
                 {QStringLiteral("A2"), QStringLiteral("垫片"), QStringLiteral("7.25")}};
    // The pages as printed from a layout file, drawn at 150 dpi.
    auto print = [&](const QString &file) {
        const Layout printed = readLayoutFile(file);
        // BuildInput takes the layout and the rows by address, so both must live until the
        // document is built.
        const Document doc = buildDocument(BuildInput{&printed, &rows, {}, printed.title, {}, {}});
        std::vector<QImage> pages;
        for (const Page &p : doc.pages) {
            // The page of 21 by 14 cm at 150 dpi comes to 1240 by 827 pixels, and 150 dpi is about
            // 5906 dots per metre.
            QImage img(QSize(1240, 827), QImage::Format_RGB32);
            img.setDotsPerMeterX(5906), img.setDotsPerMeterY(5906);
            img.fill(Qt::white);
            QPainter painter(&img);
            PageRenderer::render(painter, p);
            pages.push_back(img);
        }
        return pages;
    };

    auto d = open(name);
    const std::vector<QImage> before = print(d->strFile);
    // With no pages the comparison loop below would run zero times and prove nothing.
    ASSERT_FALSE(before.empty());
    // Saved without any edit, so a difference afterwards can only come from loading and writing
    // the layout.
    d->cmdSave_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("格式保存成功")});
    EXPECT_EQ(readLayout(storedLayout(name)), l);
    EXPECT_EQ(readLayoutFile(d->strFile), l);
    const std::vector<QImage> after = print(d->strFile);
    // The pages are compared as well as the layouts, so a change that equality of Layout did not
    // notice would still show in the picture.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << "page " << i + 1;
}

// ------------------------------------------------------------------ names and failures

TEST_F(DesignerWindow, AMissingFileSaysSoAndOpensAnEmptyLayout) {
    // open() is not used here because it extracts the file first, and this test needs a path where
    // no file exists.
    SheJiGeShi d;
    d.strMbmc = kSample;
    d.strFile = home->path(QStringLiteral("template468/没有这个文件"));
    d.main_sql = QStringLiteral("select * from KD_业务_快递_开单");
    d.Form_Load();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:SheJiGeShi，过程：Form_Load,无法打开报表格式文件")))
        << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    // The failed load leaves a usable designer: an empty layout, with the data fields still
    // offered from main_sql.
    EXPECT_EQ(controlCount(d.GRDesigner1->layout()), 0);
    EXPECT_FALSE(d.GRDesigner1->fields().isEmpty()); // the fields are there to start with
}

TEST_F(DesignerWindow, ATemplateNameWithAQuoteOpensAndSavesItsOwnFileAndRow) {
    // The doubled name is another template: it must stay as it is.
    const QString name = QStringLiteral("O'Neil快递"), doubled = QStringLiteral("O''Neil快递");
    const QByteArray sample = storedLayout(kSample);
    // The doubled name gets a minimal layout of its own, so a save that escaped the quote twice
    // would overwrite a recognisable value.
    db().exec(QStringLiteral("insert into KD_快递单模板(序号,模板名称,备用字段1,格式文件) values(80,?,'测试',?),(81,?,'测试',?)"),
              {name, sample, doubled, QByteArray("{\"format\": \"molu-report\", \"version\": 1}")});
    auto d = open(name);
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // The name goes into the file path as it is, with its single quote.
    EXPECT_EQ(d->strFile, home->path(QStringLiteral("template468/")) + name);
    EXPECT_EQ(controlCount(d->GRDesigner1->layout()), controlCount(readLayout(sample)));
    d->GRDesigner1->canvas()->select(fieldRef(*d, QStringLiteral("收件人地址")));
    d->GRDesigner1->canvas()->moveSelected(0, 0.5);
    d->cmdSave_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("格式保存成功")});
    EXPECT_EQ(readLayout(storedLayout(name)), d->GRDesigner1->layout());
    // The update has to reach one row: neither the row with the doubled name nor the sample may
    // change.
    EXPECT_EQ(storedLayout(doubled), QByteArray("{\"format\": \"molu-report\", \"version\": 1}"));
    EXPECT_EQ(storedLayout(kSample), sample);
    EXPECT_FALSE(QFile::exists(home->path(QStringLiteral("template468/")) + doubled));
}

TEST_F(DesignerWindow, ASaveThatFailsSaysWhyAndLeavesTheFieldAsItWas) {
    struct Case {
        const char *what;
        std::function<void(SheJiGeShi &)> obstacle;
        const char *message; // start of the one box shown
    };
    const Case cases[] = {
        {"field write fails midway",
         [](SheJiGeShi &) {
             // The first chunk, at offset 0, passes and the next one throws, so part of the layout
             // has been handed over when the write fails. The old field content must still be
             // there afterwards.
             File_inout_DB::setChunkObserver([](qint64 offset, int) {
                 if (offset > 0)
                     throw platform::DbError(QStringLiteral("磁盘已满"));
             });
         },
         "出错:File_inout_DB，过程：upGeShiFile,磁盘已满"},
        {"file cannot be written",
         [](SheJiGeShi &d) {
             // A directory under the file's own name cannot be opened for writing, so the file
             // step fails. The stored field must keep its old value in this case too.
             QFile::remove(d.strFile);
             QDir().mkpath(d.strFile);
         },
         "出错:SheJiGeShi，过程：cmdSave_Click,无法写入报表格式文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = storedLayout(kSample);
        auto d = open(kSample);
        d->GRDesigner1->canvas()->select(fieldRef(*d, QStringLiteral("收件人地址")));
        d->GRDesigner1->canvas()->moveSelected(3, 0);
        boxes->calls.clear();
        // The obstacle is set after the designer has opened and the box has moved, so that the
        // save is the step that fails and has something to write.
        c.obstacle(*d);
        d->cmdSave_Click(1);
        // Cleared before the assertions, since a failed ASSERT leaves the test at once.
        File_inout_DB::setChunkObserver({});
        ASSERT_EQ(boxes->calls.size(), 1u) << boxes->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QString::fromUtf8(c.message))) << boxes->calls[0].text.toStdString();
        EXPECT_EQ(storedLayout(kSample), before);
        // The directory is taken away so that the path is free for an extracted file again.
        if (QFileInfo(d->strFile).isDir())
            QDir(d->strFile).removeRecursively();
    }
}

// ------------------------------------------------------------------ the window itself

TEST_F(DesignerWindow, CaptionsAndTutorialMenuShowInFullAtTheDefaultSize) {
    auto d = open(kSample);
    d->show();
    // Lets the pending show and layout events run, because the widths below mean nothing before
    // the window is laid out.
    QApplication::processEvents();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("设计模板"));
    EXPECT_EQ(d->cmdSave[0]->text(), QStringLiteral("放弃修改"));
    EXPECT_EQ(d->cmdSave[1]->text(), QStringLiteral("保存"));
    EXPECT_EQ(d->cmdSaveAs->text(), QStringLiteral("另存为..."));
    EXPECT_EQ(d->PushButton->text(), QStringLiteral("教程"));
    QStringList entries;
    for (QAction *a : d->JiaoCheng->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("图文教程"), QStringLiteral("视频教程")}));
    // A caption narrower than its size hint would be cut off. Hidden widgets are skipped, as are
    // those other than buttons, labels and check boxes.
    for (QWidget *c : d->findChildren<QWidget *>()) {
        if (!c->isVisible() || !(qobject_cast<QPushButton *>(c) || qobject_cast<QLabel *>(c) ||
                                 qobject_cast<QCheckBox *>(c)))
            continue;
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
    }
    // Leaves a picture of the window beside the test program for looking at; whether it could be
    // saved does not affect the result.
    d->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("shejigeshi.png")));
}

} // namespace
