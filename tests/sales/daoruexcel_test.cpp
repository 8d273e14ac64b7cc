// The spreadsheet imports of products and customers: the checks before an
// import, reading xls, xlsx and CSV files into the preview, the rows written,
// failures, and where a user opens the windows.
#include "app/registry.h"
#include "core/mainmodule.h"
#include "core/pinyin.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "sales/daoruexcel.h"
#include "sales/kehu.h"
#include "tests/app/apptest.h"
#include "tests/common/sheetwrite.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Drives the two import windows, DaoRuExcel for products and DaoRuKeHuExcel for customers, and
// compares the message boxes and table rows they leave behind. A test writes a sheet into its own
// temporary folder, loads it, types column numbers into Combo1 and the first data row into Text1,
// and then runs the checks alone or the whole import. Loading comes first because the checks
// refuse a window without a sheet. The recorded message boxes add up over a test, so tests that
// run several passes clear them in between.
platform::Database &db() { return MainModule::db(); }

class DaoRuExcelTest : public HomeTest {
protected:
    QString file(const QString &name, const QByteArray &bytes) {
        const QString p = QDir(dir.path()).filePath(name);
        testenv::writeFile(p, bytes);
        return p;
    }
    // The literals are UTF-8 in the source, and the file on disk gets GBK bytes, so the reader has
    // to work out the encoding itself.
    QString csv(const QString &name, const char *utf8) {
        return file(name, platform::gbk::encode(QString::fromUtf8(utf8)));
    }
    // A failed write is reported with EXPECT because the fatal ASSERT macros cannot be used in a
    // function that returns a value. The path comes back either way.
    QString book(const QString &name, const QString &format, const std::vector<testenv::SheetSpec> &sheets) {
        const QString p = QDir(dir.path()).filePath(name);
        const QString problem = testenv::writeWorkbook(p, format, sheets);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return p;
    }
    // Chooses path through the file button.
    void choose(ExcelImportWindow &w, const QString &path) {
        // The answer must be set before the click, since the click opens the file dialog and takes
        // whatever answer stands there at that moment.
        files.answer = path;
        w.Command1_Click(0);
    }
    // Sets just the boxes named in the list. The others keep what they hold, so a second call on
    // the same window adds to the first mapping.
    static void map(ExcelImportWindow &w, std::initializer_list<std::pair<int, const char *>> boxes, const char *start) {
        for (const auto &[i, col] : boxes)
            w.Combo1[size_t(i)]->setEditText(QString::fromUtf8(col));
        w.Text1->setText(QString::fromUtf8(start));
    }
    // Joins the cells of a record with '|' so that a whole row compares as one string. A NULL
    // turns into the empty text here, so a test that must tell the two apart uses ifnull in its
    // query.
    static QStringList rows(const QString &sql) {
        QStringList out;
        const platform::RecordSet rs = db().query(sql);
        for (const auto &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Reads in the order of 序号, so the expected lists can name the products in sheet order.
    static QStringList products() {
        return rows(QStringLiteral("select 产品编号,拼音码,产品名称,规格,单位,单价,成本价,产品类别,备注,状态 "
                                   "from DT_产品档案 order by 序号"));
    }

    QTemporaryDir dir;
    platform::FileDialogRecorder files;
};

// Whether the focus of w's window is on box (an editable box hands it to its line).
bool focusedOn(QWidget *w, QWidget *box) {
    // focusWidget gives the child that would hold the focus if the window were active, so this
    // works although the tests never show the window.
    QWidget *f = w->focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

TEST_F(DaoRuExcelTest, ProductChecksStopAtTheFirstFaultAndFocusItsBox) {
    const QString loaded = csv("p.csv", "A1,苹果\r\n");
    struct Case {
        std::vector<std::pair<int, const char *>> boxes;
        const char *start;
        bool load;
        const char *message; // "" when the checks pass
        int focus;           // box index, 8 for Text1, -1 none
    };
    // The second case has both a bad number in box 0 and an empty name box, and the name is
    // reported: both required boxes are tested for emptiness before the numbers are looked at.
    // "-1" passes as a number while "1," style lists and "1-" do not, a start row of blanks counts
    // as empty, and " 2 " is accepted with its blanks.
    const Case cases[] = {
        {{{1, "2"}}, "1", true, "产品编号不能为空", 0},
        {{{0, "a1"}}, "1", true, "产品编名称不能为空", 1},
        {{{0, "a1"}, {1, "2"}}, "1", true, "列号码，必须为数字", 0},
        {{{0, "1"}, {1, "1,2"}}, "1", true, "列号码，必须为数字", 1},
        {{{0, "1"}, {1, "2"}, {5, "1-"}}, "1", true, "列号码，必须为数字", 5},
        {{{0, "1"}, {1, "2"}, {7, "x"}}, "1", true, "列号码，必须为数字", 7},
        {{{0, "1"}, {1, "2"}, {4, "-1"}}, "   ", true, "数据起始行，不能为空", 8},
        {{{0, "1"}, {1, "2"}}, "x", true, "数据起始行，必须为数字", 8},
        {{{0, "1"}, {1, "2"}}, "1", false, "请加载有数据的EXCEL表格！", -1},
        {{{0, "-1"}, {1, "2"}, {4, "-1"}}, " 2 ", true, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DaoRuExcel w;
        if (c.load) {
            ASSERT_TRUE(w.loadWorkbook(loaded));
        }
        for (const auto &[i, col] : c.boxes)
            w.Combo1[size_t(i)]->setEditText(QString::fromUtf8(col));
        w.Text1->setText(QString::fromUtf8(c.start));
        // Cleared after loading and typing, so that the counts below cover what check_DaoRu itself
        // shows.
        boxes->calls.clear();
        const bool passed = w.check_DaoRu();
        // An empty message has the terminating zero as its first character, so !*c.message is true
        // exactly for the cases that must pass.
        EXPECT_EQ(passed, !*c.message);
        if (*c.message) {
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_EQ(boxes->calls[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Exclamation);
            EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        } else {
            EXPECT_TRUE(boxes->calls.empty());
        }
        if (c.focus >= 0) {
            // The cast gives both arms of the conditional one type, as Text1 and the Combo1 boxes
            // are different widget classes.
            EXPECT_TRUE(focusedOn(&w, c.focus == 8 ? static_cast<QWidget *>(w.Text1) : w.Combo1[size_t(c.focus)]));
        }
    }
    // The checks on their own must not write anything, even in the case that passes.
    EXPECT_TRUE(products().isEmpty());
}

TEST_F(DaoRuExcelTest, CustomerChecksTestTheNameAndChoicesOneToEleven) {
    const QString loaded = csv("k.csv", "甲公司\r\n");
    DaoRuKeHuExcel w;
    ASSERT_TRUE(w.loadWorkbook(loaded));
    // No column has been chosen yet, so the name, the one required customer field, is reported
    // first.
    EXPECT_FALSE(w.check_DaoRu());
    EXPECT_EQ(boxes->texts(), QStringList{"客户名称不能为空"});
    EXPECT_TRUE(focusedOn(&w, w.Combo1[0]));
    // Boxes 1 and 11 are the two ends of the optional range, which catches a loop that starts or
    // stops one too early.
    for (int i : {1, 11}) {
        map(w, {{0, "1"}}, "1");
        w.Combo1[size_t(i)]->setEditText(QStringLiteral("b"));
        boxes->calls.clear();
        EXPECT_FALSE(w.check_DaoRu());
        EXPECT_EQ(boxes->texts(), QStringList{"列号码，必须为数字"});
        EXPECT_TRUE(focusedOn(&w, w.Combo1[size_t(i)])) << i;
        // Goes back to the first entry, which the checks accept. Otherwise the "b" left in box 1
        // would be reported again in the round for box 11, and the focus would land on the wrong
        // box.
        w.Combo1[size_t(i)]->setCurrentIndex(0);
    }
    EXPECT_TRUE(w.check_DaoRu());
}

TEST_F(DaoRuExcelTest, TheSameRowsComeFromXlsXlsxAndGbkCsv) {
    // The first sheet is read, whatever its name; every row is data.
    const testenv::SheetRows sheet = {
        {"编号", "名称", "规格", "单位", "类别"},
        {"A01", "苹果", 500.0, "箱", "水果"},
        {},
        {"A'02", "O'Brien梨", "", "个", "", "", "", "只在第8列"},
        {"", "", "", "", "", "", "", "x"},
    };
    // The second sheet holds other cells, so reading it, or choosing a sheet by the name Sheet1,
    // would break the expected rows.
    const std::vector<testenv::SheetSpec> books = {{"产品", sheet}, {"Sheet1", {{"别的", "表"}}}};
    // This array hides the fixture's dialog recorder inside the test. choose() is a fixture method
    // and still reaches the recorder.
    const QString files[] = {
        book("p.xls", "xls", books),
        book("p.xlsx", "xlsx", books),
        csv("p.csv", "编号,名称,规格,单位,类别\r\nA01,苹果,500,箱,水果\r\n\r\nA'02,O'Brien梨,,个,,,,只在第8列\r\n,,,,,,,x\r\n"),
    };
    // Reading starts at row 2, so the headings are skipped. Row 3 is blank and adds no product,
    // but row 5 has text in column 8 and therefore gives a record with empty fields. Prices
    // without a column are stored as 0, and column -1 leaves 备注 empty.
    const QStringList expected = {
        "A01|PG|苹果|500|箱|0|0|水果||有效",
        "A'02|O'BRIENL|O'Brien梨||个|0|0|||有效",
        "|||||0|0|||有效",
    };
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        // The three formats share one table, so the products of the previous pass must go before
        // the next one is compared.
        db().exec(QStringLiteral("delete from DT_产品档案"));
        DaoRuExcel w;
        choose(w, path);
        EXPECT_EQ(w.txtFilePath->text(), path);
        // Five sheet rows count, the blank one included. The width of 8 comes from the longest
        // rows, not from the five headings.
        ASSERT_EQ(w.Grid1->maxRows(), 5);
        ASSERT_EQ(w.Grid1->maxCols(), 8);
        QStringList header;
        // Grid1->text takes the column first and the row second. Row 0 shows the column numbers
        // that a user types into the boxes, and sheet row n stands in grid row n.
        for (int c = 0; c <= 8; ++c)
            header << w.Grid1->text(c, 0);
        EXPECT_EQ(header, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(w.Grid1->text(2, 2), QStringLiteral("苹果"));
        map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {6, "5"}, {7, "-1"}}, "2");
        w.Command1_Click(1);
        EXPECT_EQ(boxes->texts(), QStringList{"导入成功！"});
        EXPECT_EQ(products(), expected);
        boxes->calls.clear();
    }
}

TEST_F(DaoRuExcelTest, PricesConvertAndAnEmptyPriceStopsTheImportKeepingEarlierRows) {
    DaoRuExcel w;
    // Row 3 has an empty cell in the price column. Rows 1 and 2 are already written by then, row 3
    // raises the type error, and row 4 is not reached, which gives the "第3行" and "2行" of the
    // message.
    choose(w, book("prices.xlsx", "xlsx", {{"Sheet1", {{"A", "苹果", 1.5, 0.8}, {"B", "梨", 2.0, 1.0},
                                                       {"C", "桃", "", 1.0}, {"D", "李", 4.0, 2.0}}}}));
    map(w, {{0, "1"}, {1, "2"}, {4, "3"}, {5, "4"}}, "1");
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(),
              QStringList{"出错:DaoRuExcel，过程：DaoRuDB,类型不匹配\r\n\r\n导入在表格第3行停止，此前已导入2行。"});
    EXPECT_EQ(boxes->calls[0].icon, platform::MsgIcon::Critical);
    // Nothing is rolled back: the rows before the failure stay in the table. The numbers 2.0 and
    // 1.0 read back as 2 and 1.
    EXPECT_EQ(products(), (QStringList{"A|PG|苹果|||1.5|0.8|||有效", "B|L|梨|||2|1|||有效"}));
    // isVisibleTo answers for a window that is not shown. After a failure the bar stays at the row
    // that stopped the import, while a successful run hides it again.
    EXPECT_TRUE(w.ProgressBar1->isVisibleTo(&w));
    EXPECT_EQ(w.ProgressBar1->value(), 3);

    // A start row beyond the last row imports nothing and still succeeds.
    boxes->calls.clear();
    w.Text1->setText(QStringLiteral("9"));
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{"导入成功！"});
    // These two are the products left by the first run, so the second run added none.
    EXPECT_EQ(products().size(), 2);
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
}

// A sheet with headings in row 1: the bad price in sheet row 7 stops the
// import there, and the message says so and how many rows went in.
TEST_F(DaoRuExcelTest, TheErrorNamesTheSheetRowAndTheRowsImportedBeforeIt) {
    DaoRuExcel w;
    // The start row is 2, so sheet rows 2 to 6 go in, which makes five. "六元" in row 7 is no number
    // and stops the import before 柿 in row 8. The row in the message counts from the top of the
    // sheet, not from the start row.
    choose(w, book("rows.xlsx", "xlsx",
                   {{"Sheet1", {{"编号", "名称", "单价"}, {"A", "苹果", 1.5}, {"B", "梨", 2.0}, {"C", "桃", 3.0},
                                {"D", "李", 4.0}, {"E", "杏", 5.0}, {"F", "枣", "六元"}, {"G", "柿", 7.0}}}}));
    map(w, {{0, "1"}, {1, "2"}, {4, "3"}}, "2");
    w.Command1_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("第7行"))) << boxes->calls[0].text.toStdString();
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("已导入5行"))) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(products().size(), 5);
}

// The import does not look for products that are already stored, and the window keeps its sheet
// and mapping after a run, so a second click writes the same rows again.
TEST_F(DaoRuExcelTest, StartingTwiceImportsTwice) {
    DaoRuExcel w;
    choose(w, csv("two.csv", "P1,笔,12\r\nP2,纸,3.5\r\n"));
    map(w, {{0, "1"}, {1, "2"}, {4, "3"}}, "1");
    w.Command1_Click(1);
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), (QStringList{"导入成功！", "导入成功！"}));
    EXPECT_EQ(products(), (QStringList{"P1|B|笔|||12|0|||有效", "P2|Z|纸|||3.5|0|||有效",
                                       "P1|B|笔|||12|0|||有效", "P2|Z|纸|||3.5|0|||有效"}));
}

TEST_F(DaoRuExcelTest, PricesAreRoundedToThePricePatternAsTheProductDialogRoundsThem) {
    // Any existing pattern is removed first, so that the inserted one is the single row under this
    // name. Both statements run before the window exists.
    db().exec(QStringLiteral("delete from DT_单据参数 where 参数名称 = '单价格式'"));
    db().exec(QStringLiteral("insert into DT_单据参数 (参数名称, 参数值) values ('单价格式', '#0.0')"));
    DaoRuExcel w;
    choose(w, csv("r.csv", "P1,笔,3.456,1.04\r\n"));
    map(w, {{0, "1"}, {1, "2"}, {4, "3"}, {5, "4"}}, "1");
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{"导入成功！"});
    // With one decimal, 3.456 becomes 3.5 and 1.04 becomes 1.0, which reads back as 1.
    EXPECT_EQ(products(), QStringList{"P1|B|笔|||3.5|1|||有效"});
}

TEST_F(DaoRuExcelTest, CustomerFieldsLandInTheirColumns) {
    // Field i is read from column 12 - i; column 13 feeds nothing.
    DaoRuKeHuExcel w;
    choose(w, csv("k.csv", "简称,备注,手机,传真,mail,付款,业务员,车号,电话,联系人,地址,甲公司,多余\r\n"
                           ",,,,,,,,,,,,只有这里\r\n"));
    // Box 0 gets column 12 with 甲公司, and box 11 gets column 1 with 简称. Reversing the order shows
    // up a field that is read by position instead of by its box.
    for (int i = 0; i < 12; ++i)
        w.Combo1[size_t(i)]->setEditText(QString::number(12 - i));
    // A start row below 1 starts at row 1.
    w.Text1->setText(QStringLiteral("0"));
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{"导入成功！"});
    // ifnull turns NULL into 空, which shows that the import leaves 客户编码 and 客户类型 as NULL. The
    // second sheet row has text in the unmapped column 13 alone and still becomes a record.
    EXPECT_EQ(rows(QStringLiteral("select 客户名称,地址,联系人,联系电话,送货车号,业务员,付款方式,email,传真,手机,备注,简称,"
                                  "拼音码,ifnull(客户编码,'空'),ifnull(客户类型,'空') from DT_客户档案 order by 编号")),
              (QStringList{"甲公司|地址|联系人|电话|车号|业务员|付款|mail|传真|手机|备注|简称|JGS|空|空",
                           "|||||||||||||空|空"}));

    // A column 0 or beyond the sheet gives the empty text.
    db().exec(QStringLiteral("delete from DT_客户档案"));
    boxes->calls.clear();
    // The checks look at what is typed in the box, not at the cells it leads to. Column 0
    // therefore passes, and the customer is stored with an empty name and an empty pinyin code.
    w.Combo1[0]->setEditText(QStringLiteral("0"));
    w.Combo1[1]->setEditText(QStringLiteral("40"));
    w.Text1->setText(QStringLiteral("1"));
    w.Command1_Click(1);
    EXPECT_EQ(rows(QStringLiteral("select 客户名称,地址,拼音码,联系人 from DT_客户档案 order by 编号 limit 1")),
              QStringList{"|||联系人"});
}

// A CSV file as spreadsheet programs write it: a quoted field keeps its
// commas, quotes and line breaks; UTF-8 with or without its mark and GBK
// store the same names.
TEST_F(DaoRuExcelTest, QuotedFieldsAndUtf8CsvFilesLandInTheirColumns) {
    // The equals signs do not reach the table: ="0571" is stored as 0571 with its leading zero,
    // and 备注=甲 as 备注甲.
    const QString text = QStringLiteral("客户名称,地址,联系人,联系电话,备注\r\n"
                                        "\"北岸五金,批发部\",杭州市西湖区,\"王\"\"五\"\"\",0571-1234,\"第一行\r\n第二行\"\r\n"
                                        "东方商行,\"上海市,浦东新区\",李四,=\"0571\",备注=甲\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"gbk.csv", platform::gbk::encode(text)},
        {"utf8.csv", text.toUtf8()},
        {"utf8mark.csv", "\xEF\xBB\xBF" + text.toUtf8()},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        db().exec(QStringLiteral("delete from DT_客户档案"));
        boxes->calls.clear();
        DaoRuKeHuExcel w;
        choose(w, file(QString::fromUtf8(f.name), f.bytes));
        map(w, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {10, "5"}}, "2");
        w.Command1_Click(1);
        EXPECT_EQ(boxes->texts(), QStringList{"导入成功！"});
        // The pinyin codes are computed with get_PinYinMa, so this test checks that the code
        // belongs to the whole quoted name, comma included, and not how codes are formed.
        EXPECT_EQ(rows(QStringLiteral("select 客户名称,地址,联系人,联系电话,备注,拼音码 from DT_客户档案 order by 编号")),
                  (QStringList{"北岸五金,批发部|杭州市西湖区|王\"五\"|0571-1234|第一行\r\n第二行|"
                                   + MainModule::get_PinYinMa(QStringLiteral("北岸五金,批发部")),
                               "东方商行|上海市,浦东新区|李四|0571|备注甲|" + MainModule::get_PinYinMa(QStringLiteral("东方商行"))}));
    }
}

TEST_F(DaoRuExcelTest, CustomerErrorsNameTheirWindowAndKeepEarlierRows) {
    // The trigger makes the database refuse the second row, which gives a failure that comes from
    // the insert and not from reading the sheet.
    db().exec(QStringLiteral("create trigger refuse before insert on DT_客户档案 when new.客户名称 = '坏' "
                             "begin select raise(abort, '拒绝这一行'); end"));
    DaoRuKeHuExcel w;
    choose(w, csv("bad.csv", "好\r\n坏\r\n后\r\n"));
    map(w, {{0, "1"}}, "1");
    w.Command1_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:DaoRuKeHuExcel，过程：DaoRuDB,")));
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("拒绝这一行")));
    EXPECT_TRUE(boxes->calls[0].text.endsWith(QStringLiteral("导入在表格第2行停止，此前已导入1行。")));
    // 好 stays although the import failed after it, and 后 is not tried.
    EXPECT_EQ(rows(QStringLiteral("select 客户名称 from DT_客户档案")), QStringList{"好"});
}

TEST_F(DaoRuExcelTest, CancelOrAnUnreadableFileKeepsTheGrid) {
    DaoRuExcel w;
    const QString good = csv("g.csv", "A,苹果\r\n");
    choose(w, good);
    ASSERT_EQ(w.Grid1->text(2, 1), QStringLiteral("苹果"));
    // An empty answer stands for a cancelled dialog. The path box is emptied, but the sheet loaded
    // before stays in the grid.
    choose(w, QString());
    EXPECT_EQ(w.txtFilePath->text(), QString());
    EXPECT_EQ(w.Grid1->text(2, 1), QStringLiteral("苹果"));
    EXPECT_EQ(files.calls.back().filter.left(7), QStringLiteral("EXCEL文件"));
    EXPECT_TRUE(boxes->calls.empty());

    // The file exists and can be opened but is no complete workbook, so the failure comes while
    // reading it. The grid must still show the one row of the good file.
    choose(w, file("broken.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 truncated")));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("无法读取这个文件：")));
    EXPECT_EQ(w.Grid1->maxRows(), 1);
    EXPECT_EQ(w.Grid1->text(2, 1), QStringLiteral("苹果"));
}

TEST_F(DaoRuExcelTest, WindowsOpenFromTheListsByTheirNames) {
    // Windows are created by name further down, which needs them registered first.
    app::registerWindows();
    apptest::ModalRecorder modal;
    // Runs when a window of this name is shown modally. An ASSERT in here leaves the lambda alone,
    // not the test.
    modal.actions[DaoRuKeHuExcel::kName] = [](QWidget *w) {
        auto *d = qobject_cast<DaoRuKeHuExcel *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("从EXCEL中导入客户档案..."));
        EXPECT_EQ(d->Combo1.size(), 12u);
        EXPECT_EQ(d->Combo1[11]->count(), 51);
        EXPECT_EQ(d->Combo1[11]->itemText(50), QStringLiteral("50"));
        EXPECT_EQ(d->Combo1[11]->currentText(), QString());
        EXPECT_EQ(d->Text1->text(), QString());
        EXPECT_FALSE(d->ProgressBar1->isVisibleTo(d));
        EXPECT_EQ(d->Label1[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(d->Label1[1]->palette().color(QPalette::WindowText), QColor(Qt::black));
    };
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    {
        // The inner block destroys the list before the operator is signed out again.
        KeHu list;
        ASSERT_TRUE(list.Command1[8]->isEnabled());
        list.Command1[8]->click();
    }
    MainModule::CaoZuoYuan_ID.clear();
    EXPECT_EQ(modal.names(), QStringList{DaoRuKeHuExcel::kName});

    std::unique_ptr<QWidget> product(core::windows::create(DaoRuExcel::kName));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->windowTitle(), QStringLiteral("从EXCEL文件中导入产品档案..."));
    // Label 1 is red here and black in the customer window, in step with the checks: products
    // require boxes 0 and 1, customers box 0 alone.
    EXPECT_EQ(static_cast<DaoRuExcel *>(product.get())->Label1[1]->palette().color(QPalette::WindowText),
              QColor(Qt::red));
}

} // namespace
