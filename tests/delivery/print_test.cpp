// Printing a delivery note: the format choice, the report of the note with
// the shipped format, and the entry window's preview and print commands.
#include "core/geshi.h"
#include "core/my_mod.h"
#include "delivery/geshilist.h"
#include "delivery/noteprint.h"
#include "platform/report/layoutio.h"
#include "platform/report/printchoice.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "tests/common/examplenote.h"
#include "tests/common/pdftext.h"
#include "tests/delivery/notefixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QLineEdit>

namespace {

using delivery::GeShiList;
using delivery::LineGrid;
using platform::MsgResult;

class Print : public NoteTest {
protected:
    // The base must run first, since it makes the database these statements change. Amounts get
    // three decimals and prices two, so a printed figure shows which pattern was used: 400 as a
    // price reads 400.00, 1200 as an amount 1200.000.
    void SetUp() override {
        NoteTest::SetUp();
        db().exec(QStringLiteral("update DT_公司资料 set 公司全称 = '墨鹭商贸有限公司', 电话 = '0571-8888', 传真 = null, "
                                 "地址 = null, 邮箱 = 'a@b.cn' where 序号 = 1"));
        setParam(QStringLiteral("金额格式"), QStringLiteral("#0.000"));
        setParam(QStringLiteral("单价格式"), QStringLiteral("#0.00"));
        setParam(QStringLiteral("数量格式"), QStringLiteral("#0"));
    }
    // A stored note "S-1" of two lines, the second saved first.
    void storeNote(const QString &state = QStringLiteral("未打印")) {
        // The header agrees with the two lines: 3 + 2 = 5 pieces and 1200 + 34.5 = 1234.5.
        db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 制单时间, 制单人, 单据状态, 数量, 金额) "
                                 "values ('S-1', '甲商店', '2027-03-05', '2027-03-05 09:30:00', '系统管理员', ?, 5, '1234.5')"),
                  {state});
        // 序号 is given by hand, 20 before 10, so the order of insertion and the order of 序号
        // disagree and a test can tell which one the paper follows.
        db().exec(QStringLiteral("insert into T_开单_明细 (序号, 送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) values "
                                 "(20, 'S-1', 'P2', '乙垫片', '个', 2, '17.25', '34.5'), "
                                 "(10, 'S-1', 'P1', '甲螺丝', '箱', 3, '400', '1200')"));
        // Prints start from the note open in the model, so it is loaded here. Messages raised on
        // the way are dropped to let tests compare the whole list.
        note.find_DanJu(QStringLiteral("S-1"));
        boxes->calls.clear();
    }
    // Reads the table, not the model, so a state that changed on screen alone would be noticed.
    QString state() { return db().scalar(QStringLiteral("select 单据状态 from T_开单_主信息 where 送货单号 = 'S-1'")).toString(); }
    // Prints with 直接打印 and gives the printed text ("" when nothing printed);
    // the file stays as printed.pdf in the program folder for printedRow.
    QString printNote() {
        // Takes the place of the real printers while it is in scope, so it has to exist before the
        // button is clicked.
        platform::report::PdfPrinters printers;
        note.PushButton_Click(1);
        // QFile::copy does not overwrite an existing file. Removing it first also keeps printedRow
        // from reading an earlier print when this one produced nothing.
        QFile::remove(printed());
        if (printers.jobs.empty())
            return QString();
        QFile::copy(printers.jobs[0].file, printed());
        return testenv::pdfText(printers.jobs[0].file);
    }
    QString printed() const { return home->path(QStringLiteral("printed.pdf")); }
    // Quantity, price and amount on the printed line of `anchor` (a product,
    // or the caption of the totals), each figure whole.
    QStringList printedRow(const QString &anchor, const QString &pdf = {}) const {
        // An empty `pdf` means the copy left by printNote; a test that prints into a file of its
        // own passes that path.
        return testenv::printedRow(pdf.isEmpty() ? printed() : pdf, MainModule::templateFolder() + QStringLiteral("常用格式"),
                                   anchor, {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
    }
};

TEST_F(Print, ShippedFormatPrintsTheNoteWithCompanyAndAmounts) {
    storeNote();
    const QString text = printNote();
    // A print that was refused usually leaves its reason in a message box, so the messages are
    // shown with the failure.
    ASSERT_FALSE(text.isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    for (const char *t : {"墨鹭商贸有限公司", "送货单", "电话：0571-8888 传真：", "a@b.cn", "甲商店", "S-1",
                          "壹仟贰佰叁拾肆元 伍角零分"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(printedRow(QStringLiteral("甲螺丝")), (QStringList{"3", "400.00", "1200.000"}));
    EXPECT_EQ(printedRow(QStringLiteral("乙垫片")), (QStringList{"2", "17.25", "34.500"}));
    // On the totals line the caption stands where a product line has its price, which is why it
    // appears as the second figure.
    EXPECT_EQ(printedRow(QStringLiteral("小写：")), (QStringList{"5", "小写：", "1234.500"}));
    // 地址 is Null: its parameter is the caption alone.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("地址：\\s")))) << text.toStdString();
    // Lines in the order they were first saved.
    EXPECT_LT(text.indexOf(QStringLiteral("甲螺丝")), text.indexOf(QStringLiteral("乙垫片")));
    // The print has to reach both places: the stored state and the stamp of the note that is still
    // open.
    EXPECT_EQ(state(), QStringLiteral("已打印"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("已打印"));
}

// Without prices the paper shows no amount at all: a total of the empty
// amounts would read 0.000 for a note worth 1234.50.
TEST_F(Print, HiddenPricesLeaveOutPricesAndBothTotals) {
    storeNote();
    // "-1" turns the hiding on, although the setting's name speaks of showing prices.
    db().exec(QStringLiteral("update DT_打印参数 set 参数值 = '-1' where 参数名称 = '显示单价'"));
    const QString text = printNote();
    ASSERT_TRUE(text.contains(QStringLiteral("甲螺丝"))) << text.toStdString();
    // The last two are what a total over blank amounts could print, in figures and in words.
    for (const char *t : {"400.00", "1200.000", "1234.500", "壹仟", "0.000", "零元"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("墨鹭商贸有限公司")));
}

// A price stored with more decimals than 单价格式 shows every one of them,
// on screen and on paper, as the amount was computed with it; a price with
// fewer shows the pattern's.
TEST_F(Print, APriceIsShownAndPrintedAsStored) {
    // The header says 8.67 while the lines add up to 4.665 + 4 = 8.665. The total expected on
    // paper is 8.665, so it is computed from the lines and not taken from the header.
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态, 数量, 金额) "
                             "values ('S-2', '乙', '2027-03-05', '未打印', 5, '8.67')"));
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) values "
                             "('S-2', 'P1', '面包', '个', 3, '1.555', '4.665'), ('S-2', 'P2', '牛奶', '瓶', 2, '2', '4')"));
    note.find_DanJu(QStringLiteral("S-2"));
    // Two decimals are the least a price shows, not the most: 1.555 keeps its third, and 2 is
    // filled up to 2.00.
    EXPECT_EQ(note.MS1.text(1, LineGrid::DanJia), QStringLiteral("1.555"));
    EXPECT_EQ(note.MS1.text(2, LineGrid::DanJia), QStringLiteral("2.00"));
    const QString text = printNote();
    ASSERT_TRUE(text.contains(QStringLiteral("面包"))) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(printedRow(QStringLiteral("面包")), (QStringList{"3", "1.555", "4.665"}));
    EXPECT_EQ(printedRow(QStringLiteral("牛奶")), (QStringList{"2", "2.00", "4.000"}));
    EXPECT_EQ(printedRow(QStringLiteral("小写：")), (QStringList{"5", "小写：", "8.665"}));
}

// A clerk types 2 × 3.00, 3 × 1.555, 1 × 128 and 1 × 123456789.12 and prints:
// each figure on paper is the figure stored, cell by cell, the large amount
// and the total to the cent.
TEST_F(Print, EveryPrintedFigureIsTheStoredFigure) {
    // Replaces the three decimals from SetUp, since the expected figures are to the cent.
    setParam(QStringLiteral("金额格式"), QStringLiteral("#0.00"));
    note.Text1[1] = QStringLiteral("甲商店");
    // Row 0 is not a line; the first product goes into row 1.
    int row = 1;
    for (const auto &line : testenv::kExampleLines)
        typeLine(row++, QString::fromUtf8(line.product), QString::fromUtf8(line.quantity), QString::fromUtf8(line.price));
    // The typed note is not stored yet, so printing first asks to save it; without Yes no page
    // would come out.
    boxes->answer = MsgResult::Yes; // saved first
    ASSERT_FALSE(printNote().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    // Each line is looked up by its product name, so a figure printed in a neighbour's row fails
    // here.
    for (const auto &line : testenv::kExampleLines)
        EXPECT_EQ(printedRow(QString::fromUtf8(line.product)), line.printed) << line.product;
    EXPECT_EQ(printedRow(QStringLiteral("小写：")),
              (QStringList{testenv::kExampleTotals[0], QStringLiteral("小写："), testenv::kExampleTotals[1]}));
}

// The note is deleted by another program while its preview is open: the
// preview's 打印 writes no page (not even the footer) and says why.
TEST_F(Print, ANoteDeletedWhileItsPreviewIsOpenPrintsNothing) {
    storeNote();
    // It has a connection of its own, so the deletion really comes from outside the connection the
    // open note uses.
    OtherProgram other(home->dbPath());
    platform::report::PdfPrinters printers;
    // Runs while the preview is open: the report was made from a note that still existed, and the
    // print is asked for after it has gone.
    printers.onPreview = [&](platform::report::PrintViewer &v) {
        // MainModule::db() must be called inside the lambda, because the shared connection is the
        // other program's just for the duration of run.
        other.run([] { MainModule::db().exec(QStringLiteral("delete from T_开单_主信息 where 送货单号 = 'S-1'")); });
        v.print();
    };
    note.PushButton_Click(0);
    EXPECT_EQ(printers.previewShown, 1);
    // The missing note is noticed before the print dialog, so the user is not asked to choose a
    // printer for nothing.
    EXPECT_EQ(printers.dialogShown, 0);
    EXPECT_TRUE(printers.jobs.empty());
    EXPECT_EQ(boxes->texts(), QStringList{"送货单“S-1”已在别处被删除，本次操作没有执行。"});
}

TEST_F(Print, FormatsApplyWithoutACompanyRow) {
    storeNote();
    // Without this row the company's name has no source, but the number patterns are kept in
    // another table and must still apply.
    db().exec(QStringLiteral("delete from DT_公司资料"));
    const QString text = printNote();
    EXPECT_EQ(printedRow(QStringLiteral("甲螺丝")), (QStringList{"3", "400.00", "1200.000"}));
    EXPECT_EQ(printedRow(QStringLiteral("小写：")), (QStringList{"5", "小写：", "1234.500"}));
    EXPECT_FALSE(text.contains(QStringLiteral("墨鹭商贸")));
}

TEST_F(Print, LogoComesFromTheStoredBytes) {
    storeNote();
    // Width and height differ, so an image that was turned or replaced by another would not pass
    // the size check.
    QImage logo(12, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    db().exec(QStringLiteral("update DT_公司资料 set 公司标志 = ? where 序号 = 1"), {png});
    // DaYin is called directly below, without the format choice that otherwise writes the format
    // file into the template folder, so the file is written here first.
    ASSERT_TRUE(core::geshi::tiquFile(core::geshi::getMoRen()->id));
    // The reference pairs the stored note's key with the number as it may stand in the box, blanks
    // included.
    const delivery::NoteRef printed{delivery::noteKey(db(), QStringLiteral("S-1")), QStringLiteral(" S-1 ")};
    // The caller owns the report that DaYin returns. "0" is the flag for printing with prices.
    std::unique_ptr<platform::report::Report> r(
        delivery::DaYin(nullptr, printed, QStringLiteral("常用格式"), QStringLiteral("0")));
    // A default QSize is invalid, so the comparison fails if no item named LOGOIMAGE is on the
    // pages.
    QSize shown;
    for (const auto &page : r->build().pages)
        for (const auto &item : page.items)
            if (item.control.name == QStringLiteral("LOGOIMAGE"))
                shown = item.image.size();
    EXPECT_EQ(shown, QSize(12, 8));
    EXPECT_EQ(r->title(), QStringLiteral("送货单"));
    // Nothing is written beside the program for the engine to read back.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pictemp")));
}

TEST_F(Print, DefaultFormatIsTakenWithoutAWindow) {
    int shown = 0;
    // Counts each modal window and closes it with 0. The count must still be 0 at the end, since a
    // default format makes the choice unnecessary.
    platform::setModalAnswerer([&](QWidget *) { return ++shown, 0; });
    // Just "-1" gives the flag "-1"; other values, "1" and blank among them, come back as "0".
    const struct {
        const char *setting, *flag;
    } cases[] = {{"-1", "-1"}, {"0", "0"}, {"1", "0"}, {"", "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        db().exec(QStringLiteral("update DT_打印参数 set 参数值 = ? where 参数名称 = '显示单价'"), {QString::fromUtf8(c.setting)});
        // Both start with a value that is no valid result, so a variable jk2 failed to set is
        // noticed.
        QString name = QStringLiteral("旧"), flag = QStringLiteral("旧");
        GeShiList::jk2(nullptr, name, flag);
        EXPECT_EQ(name, QStringLiteral("常用格式"));
        EXPECT_EQ(flag, QString::fromUtf8(c.flag));
    }
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(QFileInfo::exists(MainModule::templateFolder() + QStringLiteral("常用格式")));
    // The answerer holds references to locals of this test and outlives it unless it is taken out
    // here.
    platform::setModalAnswerer({});
}

TEST_F(Print, EmptyLibraryOffersNothingToChoose) {
    storeNote();
    // With no default format left, the choice has to open its window, even though the list is
    // empty.
    db().exec(QStringLiteral("delete from DT_打印格式"));
    QString label;
    bool stillOpen = false;
    platform::setModalAnswerer([&](QWidget *w) {
        auto *chooser = qobject_cast<GeShiList *>(w);
        label = chooser->Label2->text();
        // Confirming with nothing listed must neither pick a format nor accept the window; the
        // next command then cancels it.
        chooser->Command_Click(0);
        stillOpen = chooser->result() == 0 && chooser->m_GeShi.isEmpty();
        chooser->Command_Click(1);
        return chooser->result();
    });
    EXPECT_EQ(printNote(), QString());
    platform::setModalAnswerer({});
    EXPECT_EQ(label, QStringLiteral("目前共0种格式"));
    EXPECT_TRUE(stillOpen);
    // Cancelling the choice ends the print before anything is marked, and the model holds no
    // report afterwards.
    EXPECT_EQ(state(), QStringLiteral("未打印"));
    EXPECT_EQ(note.Report, nullptr);
}

TEST_F(Print, ChooserTickIsForThisPrintOnlyAndNamesComeBackTrimmed) {
    // No format is the default now, so the window opens. The blanks before the name are there to
    // be trimmed.
    db().exec(QStringLiteral("update DT_打印格式 set 默认 = '', 格式名称 = '  带空格'"));
    QStringList listed;
    platform::setModalAnswerer([&](QWidget *w) {
        auto *chooser = qobject_cast<GeShiList *>(w);
        for (int r = 0; r < chooser->MS1->rowCount(); ++r)
            listed << chooser->MS1->item(r, 1)->text();
        // The tick sets the flag returned by jk2 to "-1", while the stored setting, read at the
        // end, is still "0".
        chooser->Check1->setChecked(true);
        chooser->Command_Click(0);
        return chooser->result();
    });
    QString name, flag;
    GeShiList::jk2(nullptr, name, flag);
    platform::setModalAnswerer({});
    // The list shows the name as stored; the trimming happens on the way out, and the format file
    // carries the trimmed name too.
    EXPECT_EQ(listed, QStringList{QStringLiteral("  带空格")});
    EXPECT_EQ(name, QStringLiteral("带空格"));
    EXPECT_EQ(flag, QStringLiteral("-1"));
    EXPECT_TRUE(QFileInfo::exists(MainModule::templateFolder() + QStringLiteral("带空格")));
    EXPECT_EQ(my_mod::get_DaYinCS(QStringLiteral("显示单价")), QStringLiteral("0"));
}

TEST_F(Print, OnlyARealPrintMarksTheNotePrinted) {
    storeNote();
    platform::report::PdfPrinters printers;
    // Button 0 opens the preview and button 1 prints directly. Looking at a preview leaves the
    // state alone, in the table and on the stamp.
    note.PushButton_Click(0);
    EXPECT_EQ(printers.previewShown, 1);
    EXPECT_EQ(state(), QStringLiteral("未打印"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("未打印"));
    // The preview's own print button is a print job.
    printers.onPreview = [](platform::report::PrintViewer &v) { v.print(); };
    note.PushButton_Click(0);
    EXPECT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(state(), QStringLiteral("已打印"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("已打印"));
    // A print dialog cancelled prints nothing; a signed note stays signed.
    db().exec(QStringLiteral("update T_开单_主信息 set 单据状态 = '已签回'"));
    // The state was changed behind the model's back, so the note is loaded again before it is
    // printed.
    note.find_DanJu(QStringLiteral("S-1"));
    printers.dialogAccepts = false;
    note.PushButton_Click(1);
    // Still the one job from the preview, so the cancelled dialog added none.
    EXPECT_EQ(printers.jobs.size(), 1u);
    printers.dialogAccepts = true;
    note.PushButton_Click(1);
    EXPECT_EQ(printers.jobs.size(), 2u);
    // Printing moves a note from 未打印 to 已打印 but must not take a later state back: the second job
    // was printed and the note is still signed.
    EXPECT_EQ(state(), QStringLiteral("已签回"));
}

// No printer installed: the choice offers only "PDF 文件"; the note printed
// into the file is the note on paper and ends as one, from 直接打印 and from
// the preview's 打印 alike. Cancelling the file question prints nothing.
TEST_F(Print, WithoutAPrinterTheNoteIsPrintedIntoAPdfFile) {
    storeNote();
    platform::report::PdfPrinters none{QStringList{}};
    // PdfPrinters puts its own dialog in this place when it is made, so the real one can be
    // restored just after that.
    platform::report::printerSeam()->printDialog = nullptr; // the real choice
    QStringList offered;
    // Plays the user of the printer choice: notes what is offered, then confirms. A window of
    // another kind is closed with 0.
    platform::setModalAnswerer([&](QWidget *w) {
        auto *d = qobject_cast<platform::report::PrintChoice *>(w);
        if (!d)
            return 0;
        offered.clear();
        for (int i = 0; i < d->printerBox->count(); ++i)
            offered << d->printerBox->itemText(i);
        d->confirm();
        // Confirming leads to the file question. If that was cancelled the choice is not accepted,
        // and it has to be rejected here to close.
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    });
    // No answer is set yet, so the first file question counts as cancelled: it is asked once, no
    // PDF appears and the note stays 未打印.
    platform::FileDialogRecorder files;
    note.PushButton_Click(1);
    EXPECT_EQ(offered, QStringList{QStringLiteral("PDF 文件")});
    EXPECT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(state(), QStringLiteral("未打印"));
    EXPECT_TRUE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());

    // The name is given without an ending; the file is expected under the same name with ".pdf"
    // added.
    files.answer = home->path(QStringLiteral("送货单S-1"));
    note.PushButton_Click(1);
    const QString text = testenv::pdfText(files.answer + QStringLiteral(".pdf"));
    for (const char *t : {"甲商店", "甲螺丝", "乙垫片", "壹仟贰佰叁拾肆元 伍角零分"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(printedRow(QStringLiteral("小写："), files.answer + QStringLiteral(".pdf")),
              (QStringList{"5", "小写：", "1234.500"}));
    EXPECT_EQ(state(), QStringLiteral("已打印"));
    EXPECT_EQ(note.status.stampCaption, QStringLiteral("已打印"));

    // The preview's 打印 takes the same way.
    db().exec(QStringLiteral("update T_开单_主信息 set 单据状态 = '未打印'"));
    // The state is back at 未打印 and reloaded; otherwise 已打印 at the end could be left over from the
    // direct print.
    note.find_DanJu(QStringLiteral("S-1"));
    none.onPreview = [](platform::report::PrintViewer &v) { v.print(); };
    files.answer = home->path(QStringLiteral("预览后打印.pdf"));
    note.PushButton_Click(0);
    EXPECT_TRUE(testenv::pdfText(files.answer).contains(QStringLiteral("甲商店")));
    EXPECT_EQ(state(), QStringLiteral("已打印"));
    // Both prints went into files the user named, so no job reached the recorded printers.
    EXPECT_TRUE(none.jobs.empty());
    platform::setModalAnswerer({});
}

// A long customer name and address wrap inside their boxes of the shipped
// format: every character printed, none outside its box.
TEST_F(Print, LongCustomerNameAndAddressStayWholeInsideTheirBoxes) {
    const QString name = QStringLiteral("浙江省杭州市西湖区文三路墨鹭商贸有限公司第一分公司驻上海办事处采购部门仓储科收货组张经理室");
    const QString address = QStringLiteral("上海市浦东新区张江高科技园区碧波路六百九十号三号楼五层五百零八室转"
                                           "墨鹭商贸有限公司驻上海办事处仓储科收货组王先生亲启勿折");
    // Guards the test data: a shortened text might fit on one line and no longer test the
    // wrapping.
    ASSERT_EQ(name.size(), 45);
    ASSERT_EQ(address.size(), 60);
    storeNote();
    db().exec(QStringLiteral("update T_开单_主信息 set 客户名称 = ?, 客户地址 = ?"), {name, address});
    // Loading again brings the long texts into the boxes. With the old ones there, the print would
    // see a changed header.
    note.find_DanJu(QStringLiteral("S-1"));
    platform::report::PdfPrinters printers;
    note.PushButton_Click(1);
    ASSERT_EQ(printers.jobs.size(), 1u);
    const auto words = testenv::pdfWords(printers.jobs[0].file);

    // Read after the print, when the format file is sure to be in the template folder.
    const platform::report::Layout layout =
        platform::report::readLayoutFile(MainModule::templateFolder() + QStringLiteral("常用格式"));
    // PDF coordinates are in points, 72 to the inch of 2.54 cm, so 1 cm is about 28.35 points.
    constexpr double kPtPerCm = 72.0 / 2.54;
    for (const QString &field : {QStringLiteral("客户名称"), QStringLiteral("客户地址")}) {
        SCOPED_TRACE(field.toStdString());
        QRectF box;
        for (const auto &c : layout.groups.at(0).header.controls)
            if (c.name == field)
                box = QRectF((layout.page.marginLeft + c.x).toCm(), (layout.page.marginTop + c.y).toCm(), c.width.toCm(),
                             c.height.toCm());
        // An empty box means the format has no field of this name in that header; the checks below
        // would then look at nothing.
        ASSERT_FALSE(box.isEmpty());
        const QRectF points(box.topLeft() * kPtPerCm, box.size() * kPtPerCm);
        QString inside;
        for (const auto &w : words) {
            const QRectF r(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax));
            // The centre decides which box a word belongs to. A word that sticks out of its box is
            // therefore still collected, and then fails the check of its full outline, which
            // allows one point on each side.
            if (!points.contains(r.center()))
                continue;
            inside += w.text;
            EXPECT_TRUE(points.adjusted(-1, -1, 1, 1).contains(r)) << w.text.toStdString();
        }
        // Joined in the order found, the pieces must give the whole text, so a lost, repeated or
        // misplaced character shows.
        EXPECT_EQ(inside, field == QStringLiteral("客户名称") ? name : address);
    }
}

TEST_F(Print, UnsavedChangesAreSavedFirstOrNothingPrints) {
    storeNote();
    // Rows 1 and 2 hold the stored lines, so this adds a third that exists just in the edit
    // buffer.
    typeLine(3, QStringLiteral("丙新品"), QStringLiteral("1"), QStringLiteral("5"));
    boxes->calls.clear();
    // No does not mean printing the older, stored version: nothing is printed at all.
    boxes->answer = MsgResult::No;
    EXPECT_EQ(printNote(), QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("数据已改动，是否保存数据？")});
    boxes->answer = MsgResult::Yes;
    // The new product is on the paper, so the save came before the report read its lines.
    EXPECT_TRUE(printNote().contains(QStringLiteral("丙新品")));
    EXPECT_EQ(state(), QStringLiteral("已打印"));
}

TEST_F(Print, HeaderIsRewrittenOnlyWhenChangedAndThenNeedsTheRight) {
    // With this on, printing also adds the note's customer to the customer table, which the count
    // below relies on.
    setParam(QStringLiteral("记忆客户"), QStringLiteral("-1"));
    storeNote();
    db().exec(QStringLiteral("insert into 用户表 (YongHuID, YongHuMing) values (2, '张三')"));
    // Takes one right away from user 2. The administrator of the fixture has it, which the last
    // part of the test uses.
    db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (2, 7, '0')"));
    MainModule::CaoZuoYuan_ID = QStringLiteral("2");
    // Unchanged: printed without the right to change notes, customer remembered.
    EXPECT_FALSE(printNote().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案 where 客户名称 = '甲商店'")).toInt(), 1);
    // Changed: refused, nothing printed, nothing written.
    note.Text1[6] = QStringLiteral("新备注");
    boxes->calls.clear();
    EXPECT_EQ(printNote(), QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。")});
    // The refusal comes before the write: the stored remark is still Null.
    EXPECT_TRUE(db().scalar(QStringLiteral("select 备注 from T_开单_主信息")).isNull());
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    // The refused change is still in the box, so the same print under the administrator stores it
    // and goes through.
    EXPECT_FALSE(printNote().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select 备注 from T_开单_主信息")).toString(), QStringLiteral("新备注"));
}

// 确定 stores the tick and closes the window; 取消, the close box and Esc
// close it storing nothing.
TEST_F(Print, PrintSettingWindowStoresTheTick) {
    // With no row for the setting the window must open unticked instead of failing.
    db().exec(QStringLiteral("delete from DT_打印参数 where 参数名称 = '显示单价'"));
    delivery::DaYinSheZhi w;
    w.show();
    EXPECT_FALSE(w.Check1->isChecked());
    w.Check1->setChecked(true);
    // Command 1 is 确定, command 0 used below is 取消.
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("设置成功")});
    EXPECT_EQ(my_mod::get_DaYinCS(QStringLiteral("显示单价")), QStringLiteral("-1"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    for (int way = 0; way < 3; ++way) {
        delivery::DaYinSheZhi other;
        other.show();
        // The tick differs from the stored "-1", so a way of closing that stored it by mistake
        // would turn the setting to "0".
        other.Check1->setChecked(false);
        boxes->calls.clear();
        if (way == 0)
            other.Command1_Click(0);
        else if (way == 1)
            other.close();
        else
            QTest::keyClick(&other, Qt::Key_Escape);
        EXPECT_FALSE(other.isVisible()) << way;
        EXPECT_EQ(other.result(), int(QDialog::Rejected)) << way;
        EXPECT_TRUE(boxes->calls.empty()) << way;
        EXPECT_EQ(my_mod::get_DaYinCS(QStringLiteral("显示单价")), QStringLiteral("-1")) << way;
    }
    // The first window is closed but still exists, so its tick can be changed and stored without
    // the button.
    w.Check1->setChecked(false);
    ASSERT_TRUE(w.up_qt_cs());
    // group_concat joins the values of the matching rows, so a second row added instead of an
    // update would read "-1,0" and fail.
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(参数值) from DT_打印参数 where 参数名称 = '显示单价'")).toString(),
              QStringLiteral("0"));
    // A fresh window shows what was stored, not what an earlier one had on screen.
    delivery::DaYinSheZhi again;
    EXPECT_FALSE(again.Check1->isChecked());
}

// 制单人, 附注 and 几联以及颜色说明 are stored nowhere: the boxes take no text
// that "设置成功" would then lose.
TEST_F(Print, PrintSettingTextBoxesTakeNoText) {
    delivery::DaYinSheZhi w;
    w.show();
    ASSERT_EQ(w.Text1.size(), 3);
    for (QLineEdit *box : w.Text1) {
        box->setFocus();
        // The keys go to the box itself, so this tests what a user's typing does and not just the
        // read-only flag.
        QTest::keyClicks(box, QStringLiteral("zhang"));
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->text(), QString());
    }
}

} // namespace
