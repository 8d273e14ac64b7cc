// The spreadsheet import windows: reading a chosen file into the preview,
// the recipient import into the batch list, the address-book imports, and
// where a user opens them.
#include "addressbook/kuaididan_xls_daoru.h"
#include "addressbook/shoujianrenlist.h"
#include "addressbook/xls_in.h"
#include "app/mainform.h"
#include "app/registry.h"
#include "core/dates.h"
#include "core/mod_ini.h"
#include "core/my_mod.h"
#include "core/pinyin.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "platform/paths.h"
#include "tests/addressbook/bookfixture.h"
#include "tests/app/apptest.h"
#include "tests/common/sheetwrite.h"
#include "waybill/kuaididan.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using booktest::db;

namespace {

// Every expected date and time in these tests comes from this instant: 录入日期 and 开单日期 read
// 2024-03-05, and 录入时间 reads 09:30:15.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30, 15));

// Gives each test a fresh temporary folder, a file dialog that answers from a variable and a clock
// that stands still. The message boxes (boxes) and the program's home folder (home) come from the
// HomeTest base. Tests mostly call readFile directly, and go through the dialog only where the
// dialog itself matters.
class ImportTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        app::registerWindows();
    }

    QString file(const QString &name, const QByteArray &bytes) {
        const QString p = QDir(dir.path()).filePath(name);
        testenv::writeFile(p, bytes);
        return p;
    }
    // The literal is UTF-8 in the source but is written to disk as GBK, so the windows are tested
    // on GBK bytes. Text added here must exist in GBK to arrive unchanged.
    QString csv(const QString &name, const char *utf8) { return file(name, platform::gbk::encode(QString::fromUtf8(utf8))); }
    // The format argument is passed separately from the file name, so the two must be kept in step
    // by the caller. A failed write is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value; the path is returned even then.
    QString book(const QString &name, const QString &format, const std::vector<testenv::SheetSpec> &sheets) {
        const QString p = QDir(dir.path()).filePath(name);
        const QString problem = testenv::writeWorkbook(p, format, sheets);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return p;
    }

    // The preview: header row, then every row to the grid's counts.
    static std::vector<QStringList> preview(const SheetImportWindow &w) {
        // Column 0 is taken from the header row but skipped in the data rows, so a header list is
        // one cell longer than the rows below it: with maxCols 2 the header has three strings and
        // a data row two. An empty grid, with both counts 0, still gives one list holding the
        // single cell of column 0.
        std::vector<QStringList> out;
        // maxRows and maxCols are the last valid indexes, not sizes, hence the inclusive
        // comparisons. The grid takes the column first and the row second.
        for (int r = 0; r <= w.Grid1->maxRows(); ++r) {
            QStringList row;
            for (int c = r == 0 ? 0 : 1; c <= w.Grid1->maxCols(); ++c)
                row << w.Grid1->text(c, r);
            out.push_back(row);
        }
        return out;
    }
    // Each pair is an index into Combo1 and the column number to type into that box. The text is
    // set as a user would type it, so an empty string or a word such as 二 can be given too. Boxes
    // not listed keep what they had, so a second call changes a mapping rather than replacing it.
    static void map(SheetImportWindow &w, std::initializer_list<std::pair<int, const char *>> boxes) {
        for (const auto &[i, col] : boxes)
            w.Combo1[size_t(i)]->setEditText(QString::fromUtf8(col));
    }
    // Returns one string per batch row in 序号 order, cells joined by "|". A database NULL is
    // spelled <NULL> so that a column the import never wrote can be told from one it wrote as
    // empty text; several tests depend on that difference.
    static QStringList batchRows(const QString &columns) {
        QStringList out;
        const platform::RecordSet rs = db().query(QStringLiteral("select %1 from KD_批量_收件人 order by 序号").arg(columns));
        for (int r = 0; r < rs.size(); ++r) {
            QStringList cells;
            for (const QString &c : rs.columns)
                cells << (rs.isNull(r, c) ? QStringLiteral("<NULL>") : rs.text(r, c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Same form as batchRows, for an address book table: the table name is a parameter and the
    // rows come in 编号 order.
    static QStringList bookRows(const QString &table, const QString &columns) {
        QStringList out;
        const platform::RecordSet rs = db().query(QStringLiteral("select %1 from %2 order by 编号").arg(columns, table));
        for (int r = 0; r < rs.size(); ++r) {
            QStringList cells;
            for (const QString &c : rs.columns)
                cells << (rs.isNull(r, c) ? QStringLiteral("<NULL>") : rs.text(r, c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    QTemporaryDir dir;
    // Set answer before the click that opens a dialog; an empty answer stands for a cancelled one.
    // The calls list keeps what the window asked for, such as its filter and suggested name.
    platform::FileDialogRecorder files;
    // Lives as long as the test, so the imports see the same time from the first row to the last.
    core::dates::FixedClock clock{kNow};
};

using Preview = std::vector<QStringList>;

// ---------------------------------------------------------------- reading

TEST_F(ImportTest, CsvRowsUnderNumberedHeadersWithTheWindowsMarker) {
    // One line holds both row markers. The batch window splits at "@@@" and keeps ";" as text,
    // giving 张三 / 上海,浦东 and then 李四;王五 / 00123. The recipient book splits at ";" instead and keeps
    // "@@@" in the second cell. The form ="00123" loses its wrapping but keeps its leading zeros,
    // and the blank lines at both ends make no rows.
    const QString path = csv(QStringLiteral("a.csv"), "\r\n姓名,地址\r\n\"张三\",\"上海,浦东\"@@@李四;王五,=\"00123\"\r\n\r\n");
    KuaiDiDan_xls_DaoRu batch;
    files.answer = path;
    batch.Command1_Click(0);
    EXPECT_EQ(batch.txtFilePath->text(), path);
    EXPECT_EQ(files.calls.at(0).filter, QStringLiteral("EXCEL文件 (*.xls *.csv *.xlsx)"));
    // A quoted field keeps its comma.
    EXPECT_EQ(preview(batch), (Preview{{"第 0 列", "第 1 列", "第 2 列"},
                                       {"姓名", "地址"},
                                       {"张三", "上海,浦东"},
                                       {"李四;王五", "00123"}}));
    ShouJianRen_xls_in people;
    people.readFile(path);
    EXPECT_EQ(preview(people), (Preview{{"第 0 列", "第 1 列", "第 2 列"},
                                        {"姓名", "地址"},
                                        {"张三", "上海,浦东@@@李四"},
                                        {"王五", "00123"}}));
    EXPECT_TRUE(boxes->calls.empty());
}

// The recipient book's preview cannot be typed into once a file was chosen,
// whichever reader (or none) took it; the other windows' previews can.
TEST_F(ImportTest, RecipientBookPreviewBecomesStaticText) {
    ShouJianRen_xls_in people;
    people.readFile(csv(QStringLiteral("a.csv"), "甲,乙\r\n"));
    // Undoes the effect of the first read, so the checks below can only pass if the second read
    // locks the grid by itself. That second path ends in .txt, which no reader takes, and so the
    // row from a.csv is still there.
    people.Grid1->setEditable(true);
    people.readFile(QDir(dir.path()).filePath(QStringLiteral("list.txt")));
    EXPECT_FALSE(people.Grid1->editable());
    EXPECT_EQ(people.Grid1->cellType(2), platform::CellType::StaticText);
    EXPECT_EQ(people.Grid1->text(2, 1), QStringLiteral("乙"));
    FaJianRen_xls_in senders;
    senders.readFile(csv(QStringLiteral("b.csv"), "甲,乙\r\n"));
    EXPECT_TRUE(senders.Grid1->editable());
}

// Reads a good file first and then the case's path with the same window, to show both which reader
// runs and what happens to the old preview when none does. The upper-case .CSV is not read: the
// grid still shows 甲,乙 and not 丙,丁, and no message appears.
TEST_F(ImportTest, ExtensionsPickTheReader) {
    const QString good = csv(QStringLiteral("a.csv"), "甲,乙\r\n");
    struct Case {
        QString path;
        QStringList messages;
    };
    // The folder name carries a dot while the file name has none. A path of that kind gives no
    // message, unlike the plain "list", whose path has no suffix to find. Only the folder is
    // created, not a file in it.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("v1.0"));
    QDir().mkpath(folder);
    const std::vector<Case> cases = {
        {csv(QStringLiteral("list.CSV"), "丙,丁\r\n"), {}},
        {csv(QStringLiteral("list"), "丙,丁\r\n"), {QStringLiteral("此文件无后缀名，系统无法判断文件类型")}},
        {folder + QStringLiteral("/list"), {}},
        {csv(QStringLiteral("list.xls"), "丙,丁\r\n"), {QStringLiteral("此文件不是正确的excel2003格式，打开失败！")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        KuaiDiDan_xls_DaoRu w;
        w.readFile(good);
        // A changed header makes the relabelling visible: the checks expect "第 1 列" again even for
        // paths that no reader accepts.
        w.Grid1->setHeaderText(1, QStringLiteral("旧"));
        boxes->calls.clear();
        w.readFile(c.path);
        // The .xls case holds csv text, so it reaches the workbook reader and is turned down there
        // with a message.
        EXPECT_EQ(boxes->texts(), c.messages);
        if (c.path.endsWith(QLatin1String(".xls")))
            EXPECT_EQ(preview(w), (Preview{{"第 0 列"}})); // cleared before the failed read
        else
            EXPECT_EQ(preview(w), (Preview{{"第 0 列", "第 1 列", "第 2 列"}, {"甲", "乙"}}));
    }
}

TEST_F(ImportTest, WorkbooksXlsFirstRowIsDataXlsxSheet1NamesRowIsNot) {
    // The phone number is stored as a number, and the preview must show it as 13812345678, without
    // an exponent or a decimal part.
    const std::vector<testenv::SheetSpec> sheets{{QStringLiteral("Sheet1"), {{"姓名", "手机"}, {"张三", 13812345678.0}}}};
    const QString xls = book(QStringLiteral("a.xls"), QStringLiteral("xls"), sheets);
    const QString xlsx = book(QStringLiteral("a.xlsx"), QStringLiteral("xlsx"), sheets);
    const QString oldNamedXlsx = QDir(dir.path()).filePath(QStringLiteral("old.xlsx"));
    // An xls workbook under an .xlsx name. It must read like the real xlsx, without its first row
    // as data, so the handling of the first row follows the file name and not the format inside.
    QFile::copy(xls, oldNamedXlsx);
    KuaiDiDan_xls_DaoRu w;
    w.readFile(xls);
    EXPECT_EQ(preview(w), (Preview{{"第 0 列", "第 1 列", "第 2 列"}, {"姓名", "手机"}, {"张三", "13812345678"}}));
    for (const QString &p : {xlsx, oldNamedXlsx}) {
        w.readFile(p);
        EXPECT_EQ(preview(w), (Preview{{"第 0 列", "第 1 列", "第 2 列"}, {"张三", "13812345678"}}));
    }
    // The recipient book labels no xlsx read: the sheet's names stay as headers.
    ShouJianRen_xls_in people;
    people.readFile(xlsx);
    EXPECT_EQ(preview(people), (Preview{{"", "姓名", "手机"}, {"张三", "13812345678"}}));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(ImportTest, XlsxWithoutDataUnderSheet1FailsWithTheAceMessage) {
    // Two ways to have no data under Sheet1: a workbook whose one sheet has another name, and a
    // Sheet1 with its names row alone. The batch window fails on both and is left with an empty
    // grid.
    const QString other = book(QStringLiteral("other.xlsx"), QStringLiteral("xlsx"),
                               {{QStringLiteral("订单"), {{"姓名"}, {"张三"}}}});
    const QString namesOnly = book(QStringLiteral("names.xlsx"), QStringLiteral("xlsx"),
                                   {{QStringLiteral("Sheet1"), {{"姓名", "手机"}}}});
    // Messages are compared by their beginning, which names the window and the procedure; what
    // follows is the detail of the particular failure.
    const QString prefix = QStringLiteral("出错:KuaiDiDan_xls_DaoRu，过程：fun_read_EXCEL2013,");
    for (const QString &p : {other, namesOnly}) {
        KuaiDiDan_xls_DaoRu w;
        boxes->calls.clear();
        w.readFile(p);
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(prefix)) << boxes->calls[0].text.toStdString();
        EXPECT_EQ(w.Grid1->maxRows(), 0);
        EXPECT_EQ(w.Grid1->maxCols(), 0);
    }
    // The sender book names the recipient book's window; the recipient book
    // shows a names-only Sheet1 as an empty grid without a message.
    FaJianRen_xls_in senders;
    boxes->calls.clear();
    senders.readFile(namesOnly);
    // value(0) gives an empty string when no message was shown, so the check then fails normally
    // instead of reading past the end of the list.
    EXPECT_TRUE(boxes->texts().value(0).startsWith(QStringLiteral("出错:ShouJianRen_xls_in，过程：fun_read_EXCEL2013,")))
        << boxes->texts().value(0).toStdString();
    ShouJianRen_xls_in people;
    boxes->calls.clear();
    people.readFile(namesOnly);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(people.Grid1->maxRows(), 0);
}

// A large sheet takes a moment to read: the bar moves with the part of the
// sheet read, and is gone once the rows are shown.
TEST_F(ImportTest, ALargeXlsxMovesTheProgressBarWhileItIsRead) {
    testenv::SheetRows rows{{"姓名", "手机"}};
    // Row r holds the number 13800000000 + r. The names row is not data in an xlsx, so grid row
    // 20000 is the entry for r = 20000 and must show 13800020000, which also proves that the sheet
    // was read to its end.
    for (int r = 1; r <= 20000; ++r)
        rows.push_back({QStringLiteral("收件人%1").arg(r), 13800000000.0 + r});
    const QString xlsx = book(QStringLiteral("large.xlsx"), QStringLiteral("xlsx"), {{QStringLiteral("Sheet1"), rows}});
    KuaiDiDan_xls_DaoRu w;
    std::vector<int> seen;
    // Connected before the read, so seen collects the values the bar passes through in order. They
    // must never go back, and the last must be above 900.
    QObject::connect(w.ProgressBar2, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    w.readFile(xlsx);
    // Has to stop the test on failure, because back() on an empty vector below is undefined.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 900);
    EXPECT_TRUE(w.ProgressBar2->isHidden());
    EXPECT_EQ(w.Grid1->text(2, 20000), QStringLiteral("13800020000"));
    EXPECT_TRUE(boxes->calls.empty());
}

// A workbook made to hang or swell the reader is refused with the reader's
// reason in the usual message, and nothing of it reaches the preview.
TEST_F(ImportTest, AHostileWorkbookIsRefusedWithTheUsualMessage) {
    KuaiDiDan_xls_DaoRu w;
    // Fills the preview with a row first, so that a row count of 0 after the refused read shows
    // the old content was cleared as well.
    w.readFile(csv(QStringLiteral("a.csv"), "甲,乙\r\n"));
    for (const char *name : {"xlsx-merge-10k-100k.xlsx", "xlsx-sharedstrings-100mb.xlsx"}) {
        SCOPED_TRACE(name);
        boxes->calls.clear();
        w.readFile(QStringLiteral(MOLU_TESTS_DIR "/platform/data/hostile/") + QString::fromUtf8(name));
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan_xls_DaoRu，过程：fun_read_EXCEL2013,")))
            << boxes->calls[0].text.toStdString();
        EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("无法读取"))) << boxes->calls[0].text.toStdString();
        EXPECT_EQ(w.Grid1->maxRows(), 0);
    }
}

TEST_F(ImportTest, HighlightsPaintOneColumnOrRowAndTheFieldLabel) {
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"), "a,b,c\r\nd,e,f\r\n"));
    // Typing 3 into a field's box paints column 3 in white on black and turns the label with the
    // same index blue; column 2 and the label of box 1 keep their usual colours.
    w.Combo1[2]->setEditText(QStringLiteral("3"));
    EXPECT_EQ(w.Grid1->backColor(3, 1), QColor(Qt::black));
    EXPECT_EQ(w.Grid1->foreColor(3, 2), QColor(Qt::white));
    EXPECT_EQ(w.Grid1->backColor(2, 1), QColor(Qt::white));
    EXPECT_EQ(w.Label8[2]->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(w.Label8[2]->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w.Label8[1]->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The start row paints its own row and takes the paint off column 3, so a single highlight is
    // shown at a time: cell (1,2) turns black while (3,1) goes back to white.
    w.Text1->setText(QStringLiteral("2"));
    EXPECT_EQ(w.Grid1->backColor(1, 2), QColor(Qt::black));
    EXPECT_EQ(w.Grid1->backColor(3, 1), QColor(Qt::white));
}

// ---------------------------------------------------------------- recipient import

const QString kColumns =
    QStringLiteral("序号,状态,录入日期,录入时间,收件人编码,收件人姓名,收件人地址,收件人手机,收件人备注,大头笔,快递单号");

// The blank line gives no batch row, but the last line does although its only text stands in
// column 5, which no box maps: row 10 is written with empty fields. The start row is not touched
// here, so the heading line is imported as well and becomes row 8.
TEST_F(ImportTest, RecipientImportWritesOneBatchRowPerNonEmptyRow) {
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"),
                   "姓名,地址,手机,备注\r\n张三,浙江省杭州市西湖区文三路1号,138,O'Brien\r\n\r\n,,,,只在第五列\r\n"));
    // Column 1 feeds both 收件人编码 and 收件人姓名, so a column may serve several boxes. Box 16 points at
    // column 9, past the last one in the file; that is no error and 快递单号 comes out as empty text.
    map(w, {{0, "1"}, {2, "1"}, {6, "2"}, {3, "3"}, {10, "4"}, {16, "9"}});
    // Numbering goes on from the largest 序号 in the table, so with 7 present the import writes 8, 9
    // and 10. The row itself must come through unchanged.
    db().exec(QStringLiteral("insert into KD_批量_收件人 (序号,状态) values (7,'已打印')"));
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
    // The expected marks are worked out with the same function and settings as the program's, so
    // this test checks which text is passed in, not the wording of the mark.
    const QString mark = my_mod::get_DaTouBi(QStringLiteral("浙江省杭州市西湖区文三路1号"), my_mod::get_DaTouBiCS());
    const QString headingMark = my_mod::get_DaTouBi(QStringLiteral("地址"), my_mod::get_DaTouBiCS());
    const QString noMark = my_mod::get_DaTouBi(QString(), my_mod::get_DaTouBiCS());
    EXPECT_EQ(batchRows(kColumns),
              (QStringList{"7|已打印|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>|<NULL>",
                           "8|未打印|2024-03-05|09:30:15|姓名|姓名|地址|手机|备注|" + headingMark + "|",
                           "9|未打印|2024-03-05|09:30:15|张三|张三|浙江省杭州市西湖区文三路1号|138|O'Brien|" + mark + "|",
                           "10|未打印|2024-03-05|09:30:15||||||" + noMark + "|"}));
    // Guards the comparison above, which would also hold if the function returned nothing for a
    // full address.
    EXPECT_FALSE(mark.isEmpty());
    // Twice doubles the rows.
    w.Command1_Click(1);
    // The row inserted by hand plus two imports of three rows: 1 + 3 + 3 = 7.
    EXPECT_EQ(batchRows(QStringLiteral("序号")).size(), 7);
}

// Mapped and filled region columns decide their parts of the mark, whatever
// region the street is named after; the address column fills the rest.
TEST_F(ImportTest, RecipientImportMarkFollowsTheRegionColumns) {
    // Sets the mark to province, city and district, the form the expected strings below are
    // written in. It has to be in place before the import, which works out the marks.
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QStringLiteral("省市区"));
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"), "姓名,省,市,区,地址\r\n"
                                            "张三,山东省,青岛市,市南区,香港中路107号\r\n"
                                            "李四,江苏省,南京市,,北京东路1号\r\n"
                                            "王五,上海,,,重庆南路10号\r\n"
                                            "赵六,,,,石家庄市桥西区澳门路320号\r\n"
                                            "钱七,河北省,,,张家口市阳原县和平里863号\r\n"));
    // Starts below the heading line, so 姓名 does not become a recipient here.
    w.Text1->setText(QStringLiteral("2"));
    map(w, {{2, "1"}, {7, "2"}, {8, "3"}, {9, "4"}, {6, "5"}});
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
    // 张三 lives on 香港中路, yet the mark stays 山东 青岛 市南 because the three region columns are filled.
    // 赵六 has none filled and gets all three parts from the address. 钱七 has only the province, so
    // 张家口 and 阳原 are taken from the address. 李四 keeps an empty third part, since neither source
    // names a district.
    EXPECT_EQ(batchRows(QStringLiteral("收件人姓名,大头笔")),
              (QStringList{"张三|山东 青岛 市南", "李四|江苏 南京 ", "王五|上海 上海 ", "赵六|河北 石家庄 桥西",
                           "钱七|河北 张家口 阳原"}));

    // Region columns without an address column still give the mark.
    db().exec(QStringLiteral("delete from KD_批量_收件人"));
    // Clears the address box alone; the name and region boxes stay mapped. 赵六 then has nothing to
    // build a mark from and gets empty text rather than NULL, and 钱七 is left with the province.
    map(w, {{6, ""}});
    w.Command1_Click(1);
    EXPECT_EQ(batchRows(QStringLiteral("收件人姓名,大头笔")),
              (QStringList{"张三|山东 青岛 市南", "李四|江苏 南京 ", "王五|上海 上海 ", "赵六|", "钱七|河北  "}));
}

TEST_F(ImportTest, RecipientImportEdgeCases) {
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"), "张三,地址一\r\n李四,地址二\r\n"));
    // Nothing mapped: nothing written, no message.
    w.Command1_Click(1);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(batchRows(QStringLiteral("序号")).isEmpty());
    // Start row past the data: success, nothing.
    map(w, {{2, "1"}});
    w.Text1->setText(QStringLiteral("3"));
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_TRUE(batchRows(QStringLiteral("序号")).isEmpty());
    // Without the address no routing mark; a start row beyond 32767 is no error.
    boxes->calls.clear();
    w.Text1->setText(QStringLiteral("2"));
    w.Command1_Click(1);
    // 大头笔 is NULL here because neither an address nor a region box is mapped, so the column is not
    // filled at all.
    EXPECT_EQ(batchRows(QStringLiteral("收件人姓名,大头笔")), QStringList{"李四|<NULL>"});
    w.Text1->setText(QStringLiteral("40000"));
    w.Command1_Click(1);
    EXPECT_EQ(batchRows(QStringLiteral("序号")).size(), 1);
    // A start row that is not a whole number fails before any row.
    for (const char *bad : {"", "1.5", "x"}) {
        boxes->calls.clear();
        w.Text1->setText(QString::fromUtf8(bad));
        w.Command1_Click(1);
        // The first box carries the error and the second the position. The start row is converted
        // before the loop over rows, so the position still reads row 0 with no column.
        ASSERT_EQ(boxes->calls.size(), 2u) << bad;
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan_xls_DaoRu，过程：DaoRuDB2,")));
        EXPECT_EQ(boxes->calls[1].text, QStringLiteral("错误位置：第0行，第列"));
    }
    EXPECT_EQ(batchRows(QStringLiteral("序号")).size(), 1);
}

TEST_F(ImportTest, AFailingRowLeavesNothingOfItselfAndTheRowsBeforeStay) {
    // Lets the database itself refuse one chosen row in the middle of an import. The text given to
    // raise must reach the user inside the error message.
    db().exec(QStringLiteral("create trigger bad before insert on KD_批量_收件人 when new.收件人姓名='坏' "
                             "begin select raise(abort, '坏行'); end"));
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"), "甲,1\r\n乙,2\r\n坏,3\r\n丁,4\r\n"));
    map(w, {{2, "1"}, {12, "2"}});
    w.Command1_Click(1);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan_xls_DaoRu，过程：DaoRuDB2,")));
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("坏行"))) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("错误位置：第3行，第列"));
    // 甲 and 乙 were stored before the failure and stay; 丁 stands after the failing row and is not
    // tried.
    EXPECT_EQ(batchRows(QStringLiteral("收件人姓名,数量")), (QStringList{"甲|1", "乙|2"}));
    // A box that names no column fails on the first row and names itself.
    boxes->calls.clear();
    // 二 is not a column number. The position message quotes the text of the box, giving 第1行，第二列,
    // and the two rows from before remain the only ones.
    map(w, {{12, "二"}});
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts().value(1), QStringLiteral("错误位置：第1行，第二列"));
    EXPECT_EQ(batchRows(QStringLiteral("序号")).size(), 2);
}

TEST_F(ImportTest, XlsxNamesRowNeverBecomesABatchRow) {
    KuaiDiDan_xls_DaoRu w;
    w.readFile(book(QStringLiteral("a.xlsx"), QStringLiteral("xlsx"),
                    {{QStringLiteral("Sheet1"), {{"姓名"}, {"张三"}, {"李四"}}}}));
    map(w, {{2, "1"}});
    w.Command1_Click(1);
    EXPECT_EQ(batchRows(QStringLiteral("收件人姓名")), (QStringList{"张三", "李四"}));
}

TEST_F(ImportTest, UnstartedImportCopiesTheSenderAndTemplateIntoTheWorkTable) {
    // The key 5 is what links this sender to the window: it is typed into FlatEdit1[2] below, and
    // the name, phone and address are looked up by it. FlatEdit1[0] stays untouched, so 王发 can
    // only come from the book.
    booktest::addRow(QStringLiteral("DT_发件人"), {5, booktest::f({{"姓名", "王发"}, {"手机", "139"}, {"详细地址", "仓库"}})});
    KuaiDiDan_xls_DaoRu w;
    w.readFile(csv(QStringLiteral("a.csv"), "张三,上海\r\n"));
    map(w, {{2, "1"}, {6, "2"}});
    w.FlatEdit1[1]->setText(QStringLiteral("圆通"));
    w.FlatEdit1[2]->setText(QStringLiteral("5"));
    // Called directly because the import button goes through DaoRuDB2, as the procedure name in
    // its error messages shows, and that one writes the batch list instead of this table.
    ASSERT_TRUE(w.DaoRuDB());
    const platform::RecordSet rs = db().query(QStringLiteral(
        "select 模板名称,编辑中,单据状态,开单日期,寄件人姓名,寄件人手机,寄件人地址,收件人姓名,收件人地址 from KD_业务_快递_开单"));
    ASSERT_EQ(rs.size(), 1);
    QStringList got;
    for (const QString &c : rs.columns)
        got << rs.text(0, c);
    EXPECT_EQ(got, (QStringList{"圆通", "否", "未打印", "2024-03-05", "王发", "139", "仓库", "张三", "上海"}));
}

TEST_F(ImportTest, SampleWorkbookIsSavedWhereTheUserSays) {
    KuaiDiDan_xls_DaoRu w;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("Excel示例.xls"));
    // An empty answer is a cancelled dialog: no file is written and no message shown. The second
    // click, on the other button, then saves to the chosen path, so both buttons lead to the same
    // action.
    files.answer = QString();
    w.PushButton2[0]->click();
    EXPECT_EQ(files.calls.at(0).dir, QStringLiteral("Excel示例.xls"));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(boxes->calls.empty());
    files.answer = target;
    w.PushButton2[1]->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("文件保存成功！\n请妥善保管！")});
    // Compared byte for byte with the sample in the program folder, so the save must be a plain
    // copy.
    QFile a(platform::programPath(KuaiDiDan_xls_DaoRu::kSample)), b(target);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // The sample reads back with its 17 headings.
    w.readFile(target);
    EXPECT_EQ(w.Grid1->text(3, 1), QStringLiteral("收件人姓名"));
    EXPECT_EQ(w.Grid1->maxCols(), 17);
}

// ---------------------------------------------------------------- book import

// A book exported by its list window imports into the emptied book as it
// was: every field of every entry, commas, quotes, "=", the marker ";" and
// line breaks included (only a CR LF pair goes, as the import cleans every
// cell; the preview shows it). The batch list's marker "@@@" stays in its
// field too.
TEST_F(ImportTest, AnExportedBookImportsAsItWas) {
    // Fills every entry alike except for the four fields under test and the name, which are picked
    // to hold the characters that are hard to carry through a csv file.
    const auto entry = [](const char *name, const char *company, const char *address, const char *remark,
                          const char *code) {
        return booktest::f({{"姓名", name}, {"手机", "13800138000"}, {"电话", "020-1234"}, {"邮编", "510000"},
                            {"公司名称", company}, {"省份", "广东省"}, {"城市", "广州市"}, {"区县", "天河区"},
                            {"详细地址", address}, {"备注", remark}, {"自定义1", code}});
    };
    // The keys run from 1 without gaps because the import into the emptied table numbers from 1
    // again; other keys would make the final comparison fail on 编号.
    const std::vector<booktest::Person> entries = {
        {1, entry("张三", "四号,商行", "体育西路1号", "说\"急件\"", "K001")},
        {2, entry("李四", "=\"00123\"", "门牌=5号", "周末;不送", "K002")},
        {3, entry("O'Neil", "普通公司", "第一行\r\n第二行", "第一行\n第二行", "K@@@3")},
    };
    for (const QString &table : {QStringLiteral("DT_收件人"), QStringLiteral("DT_发件人")}) {
        SCOPED_TRACE(table.toStdString());
        for (const booktest::Person &p : entries)
            booktest::addRow(table, p);
        const platform::RecordSet before = db().query(QStringLiteral("select * from %1 order by 编号").arg(table));
        // Turns a table column into its grid column. Record set columns count from 0 and grid data
        // starts at column 1, hence the + 1. This works because the export writes the columns in
        // table order.
        const auto column = [&before](const char *name) { return before.columnIndex(QString::fromUtf8(name)) + 1; };
        const bool recipients = table == QStringLiteral("DT_收件人");
        std::unique_ptr<AddressBookList> list;
        if (recipients)
            list = std::make_unique<ShouJianRenList>();
        else
            list = std::make_unique<FaJianRenList>();
        // One path serves as both the export target and the file read back, by the book import and
        // later by the batch window.
        files.answer = QDir(dir.path()).filePath(table + QStringLiteral(".csv"));
        list->Command1_Click(3);
        ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("导出成功")});
        boxes->calls.clear();
        db().exec(QStringLiteral("delete from %1").arg(table));

        std::unique_ptr<AddressBookImport> w;
        if (recipients)
            w = std::make_unique<ShouJianRen_xls_in>();
        else
            w = std::make_unique<FaJianRen_xls_in>();
        w->readFile(files.answer);
        EXPECT_EQ(w->Grid1->text(column("详细地址"), 3), QStringLiteral("第一行\r\n第二行"));
        // Each field from its column of the export.
        for (size_t i = 0; i < w->kind().fields.size(); ++i)
            w->Combo1[i]->setEditText(QString::number(before.columnIndex(w->kind().fields[i].tag) + 1));
        // The export has no heading line, as the row count of 3 for three entries shows, so the
        // first entry stands in row 1. It is set explicitly because the sender book opens without
        // a start row.
        w->Text1->setText(QStringLiteral("1"));
        w->Command1_Click(1);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
        boxes->calls.clear();
        QStringList expected = booktest::dump(before);
        // Changes the CR LF address only. The remark of the same entry has a lone line feed and is
        // expected back as it was.
        expected.replaceInStrings(QStringLiteral("第一行\r\n第二行"), QStringLiteral("第一行第二行"));
        EXPECT_EQ(booktest::dump(db().query(QStringLiteral("select * from %1 order by 编号").arg(table))), expected);

        KuaiDiDan_xls_DaoRu batch;
        batch.readFile(files.answer);
        EXPECT_EQ(batch.Grid1->maxRows(), 3);
        EXPECT_EQ(batch.Grid1->text(column("自定义1"), 3), QStringLiteral("K@@@3"));
    }
}

TEST_F(ImportTest, BookImportAddsEntriesAfterTheLargestKey) {
    // A key above 32767 shows that the numbering is not bound to 16 bits: the next entry must get
    // 40001.
    booktest::addRow(QStringLiteral("DT_收件人"), {40000, booktest::f({{"姓名", "旧"}})});
    ShouJianRen_xls_in w;
    EXPECT_EQ(w.Text1->text(), QStringLiteral("1"));
    // The ";" ends the second row early, so the text gives three rows: K1, K2 with O'Neil, and one
    // whose only filled cell is the unmapped column 5. That last one is still stored, as 40003
    // with empty fields. Outer blanks go from " 张 三 " while the inner one stays.
    w.readFile(csv(QStringLiteral("a.csv"), "K1, 张 三 ,浙江\r\nK2,O'Neil;,,,,x\r\n"));
    // Column 3 goes to both 详细地址 and 备注. 手机 is left unmapped and therefore stays NULL, while
    // mapped cells that are missing from a short row are stored as empty text.
    map(w, {{0, "1"}, {2, "2"}, {6, "3"}, {10, "3"}});
    w.Command1_Click(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
    EXPECT_EQ(bookRows(QStringLiteral("DT_收件人"), QStringLiteral("编号,自定义1,姓名,拼音码,详细地址,备注,手机")),
              (QStringList{"40000|<NULL>|旧|" + MainModule::get_PinYinMa(QStringLiteral("旧")) + "|<NULL>|<NULL>|<NULL>",
                           "40001|K1|张 三|" + MainModule::get_PinYinMa(QStringLiteral("张 三")) + "|浙江|浙江|<NULL>",
                           "40002|K2|O'Neil|" + MainModule::get_PinYinMa(QStringLiteral("O'Neil")) + "|||<NULL>",
                           "40003||||||<NULL>"}));
}

TEST_F(ImportTest, BookImportStartRowsAndCells) {
    FaJianRen_xls_in w;
    EXPECT_EQ(w.Text1->text(), QString());
    w.readFile(csv(QStringLiteral("a.csv"), "甲,1\r\n"));
    // Written into the grid after the file was read. The stored 换行 shows that the import takes its
    // text from the grid, edits included, and drops the CR LF on the way.
    w.Grid1->setText(1, 1, QStringLiteral("换\r\n行"));
    map(w, {{3, "2"}, {10, "1"}});
    // The sender book opens without a start row: the import fails, writes nothing.
    w.Command1_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:FaJianRen_xls_in，过程：DaoRuDB2,")));
    EXPECT_TRUE(bookRows(QStringLiteral("DT_发件人"), QStringLiteral("编号")).isEmpty());
    // Start row 0 takes the header row; without 姓名 no 拼音码.
    w.Text1->setText(QStringLiteral("0"));
    w.Command1_Click(1);
    EXPECT_EQ(bookRows(QStringLiteral("DT_发件人"), QStringLiteral("编号,手机,备注,拼音码")),
              (QStringList{"1|第 2 列|第 1 列|<NULL>", "2|1|换行|<NULL>"}));
}

// Another program adding to the same table while an import runs: every row
// of both programs is stored, each under its own key, and the import succeeds.
TEST_F(ImportTest, ImportsBesideAnotherProgramAddingToTheSameTable) {
    // Describes a target table with its key and name columns, and makes the window that imports
    // into it, so one loop can run all three.
    struct Case {
        const char *table, *key, *name;
        std::function<std::unique_ptr<SheetImportWindow>()> make;
    };
    const Case cases[] = {
        {"DT_收件人", "编号", "姓名", [] { return std::make_unique<ShouJianRen_xls_in>(); }},
        {"DT_发件人", "编号", "姓名", [] { return std::make_unique<FaJianRen_xls_in>(); }},
        {"KD_批量_收件人", "序号", "收件人姓名", [] { return std::make_unique<KuaiDiDan_xls_DaoRu>(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table), key = QString::fromUtf8(c.key),
                      name = QString::fromUtf8(c.name);
        const std::unique_ptr<SheetImportWindow> w = c.make();
        w->readFile(csv(QStringLiteral("a.csv"), "甲\r\n乙\r\n"));
        map(*w, {{2, "1"}}); // the name box of each window
        w->Text1->setText(QStringLiteral("1"));
        boxes->calls.clear();
        {
            // Adds a row while the import runs, giving only a name and leaving the key to the
            // database. The block ends this writer before the rows are compared. The outside row
            // is expected under key 1, so the import must take 2 and 3 rather than stop on a key
            // that is already used.
            booktest::OtherProgramAdding other(home->dbPath(),
                                               QStringLiteral("insert into %1 (%2) values ('外来')").arg(table, name));
            w->Command1_Click(1);
        }
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("导入成功！")});
        QStringList rows;
        for (const auto &r : db().query(QStringLiteral("select %1, %2 from %3 order by %1").arg(key, name, table)).rows)
            rows << r[0].toString() + QLatin1Char('=') + r[1].toString();
        EXPECT_EQ(rows, (QStringList{"1=外来", "2=甲", "3=乙"}));
    }
}

// ---------------------------------------------------------------- where they open

TEST_F(ImportTest, TheWindowsOpenFromTheBatchPanelTheMainWindowAndTheBooks) {
    // Records the names of the modal windows as they are opened, in order, so the final list ties
    // each click to the window it led to.
    apptest::ModalRecorder modal;
    KuaiDiDan waybill;
    // value(1) gives a null pointer if the panel has no such button, and the assertion then stops
    // the test before the pointer is used.
    QPushButton *panel = waybill.PushButton1.value(1);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isEnabled());
    panel->click();
    MainForm main;
    main.SSCommand2[8]->click();
    ShouJianRenList people;
    people.Command1[people.kind().importButton]->click();
    FaJianRenList senders;
    senders.Command1[senders.kind().importButton]->click();
    EXPECT_EQ(modal.names(), (QStringList{"KuaiDiDan_xls_DaoRu", "KuaiDiDan_xls_DaoRu", "ShouJianRen_xls_in",
                                          "FaJianRen_xls_in"}));
}

TEST_F(ImportTest, PickersAreOpenedForThisWindow) {
    apptest::ModalRecorder modal;
    QString strLy, caption;
    // Runs when the picker of that name is opened. strLy tells the picker which window asked for
    // it, so it has to carry this window's own name.
    modal.actions[QStringLiteral("KuaiDiDanMBList")] = [&](QWidget *p) {
        strLy = p->property("strLy").toString();
        caption = p->windowTitle();
    };
    booktest::addRow(QStringLiteral("DT_发件人"), {9, booktest::f({{"姓名", "王发"}})});
    // Plays the user's part: double-clicking the first row picks the one sender in the book and
    // hands it back to the window that opened the list.
    modal.actions[QStringLiteral("FaJianRenList")] = [](QWidget *p) {
        auto *book = static_cast<FaJianRenList *>(p);
        book->Grid1_DblClick(1, 1);
    };
    KuaiDiDan_xls_DaoRu w;
    w.PushButton1[1]->click();
    EXPECT_EQ(strLy, QStringLiteral("KuaiDiDan_xls_DaoRu"));
    EXPECT_EQ(caption, QStringLiteral("双击，返回格式名称"));
    w.PushButton1[0]->click();
    EXPECT_EQ(w.FlatEdit1[0]->text(), QStringLiteral("王发"));
    // The key returned here lands in FlatEdit1[2], the same field from which DaoRuDB takes the
    // sender to look up.
    EXPECT_EQ(w.FlatEdit1[2]->text(), QStringLiteral("9"));
}

} // namespace
