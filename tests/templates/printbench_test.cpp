/*
 * Drives a window that dumps one courier template's layout rows to a GBK CSV file and reads them
 * back, prints a delivery note through the shipped format, and fetches the latest formats page.
 * The fixture inserts three known layout rows before each test, so a dump can be compared byte for
 * byte and a read-back row for row. Preview and print need a note number given through DaYin
 * first. The page test sends the window to a local server through MOLU_WEB_HOST.
 */
#include "core/mainmodule.h"
#include "platform/codepage.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "templates/testwindow.h"
#include "tests/common/httpserver.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"

#include <QPlainTextEdit>
#include <QProgressBar>

using testhttp::Route;

namespace {

platform::Database &db() { return MainModule::db(); }

// Lists the layout rows except those of the sample template. NULL is written as <null>, so a round
// trip that turned an empty text into NULL, or the reverse, would show up as a difference.
QStringList layoutRows() {
    QStringList out;
    for (const auto &row : db().query(QStringLiteral("select * from KD_界面设置 where 模板名称 <> '通用快递单(样例)' "
                                                     "order by 编号"))
                               .rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

class PrintBench : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The rows carry values that a careless round trip would damage: a quote (doubled here for
        // SQL, stored as 收件人'备注), a leading space in ' 12', and an empty 附加数据.
        db().exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) values "
                                 "(7001,'顺丰四日件','KuaiDiDan','Image1','底图','9000','4500','0','0','1'),"
                                 "(7002,'顺丰四日件','KuaiDiDan','Text1(3)','收件人''备注','1500','300',' 12','40','1'),"
                                 "(7003,'顺丰四日件','KuaiDiDan','CheckBox2(0)','','300','300','10','20','0')"));
    }
    test w;
};

TEST_F(PrintBench, DumpAndReadBackLeaveTheLayoutAsItWas) {
    const QStringList before = layoutRows();
    w.Command1_Click();
    // Fields are joined by commas without quoting, each row ends in CRLF, and one more empty line
    // closes the file.
    EXPECT_EQ(testenv::fileBytes(test::csvPath()),
              platform::gbk::encode(QStringLiteral("7001,顺丰四日件,KuaiDiDan,Image1,底图,9000,4500,0,0,1\r\n"
                                                   "7002,顺丰四日件,KuaiDiDan,Text1(3),收件人'备注,1500,300, 12,40,1\r\n"
                                                   "7003,顺丰四日件,KuaiDiDan,CheckBox2(0),,300,300,10,20,0\r\n\r\n")));
    // Starting from 33 makes the return to 0 after the import visible.
    w.ProgressBar1->setValue(33);
    w.Command2_Click();
    EXPECT_EQ(layoutRows(), before);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("布局导入OK")});
    EXPECT_EQ(boxes->calls[0].title, platform::kProgramTitle);
    EXPECT_EQ(w.ProgressBar1->maximum(), 60);
    EXPECT_EQ(w.ProgressBar1->value(), 0);

    // Each line goes under its own second field.
    testenv::writeFile(test::csvPath(), platform::gbk::encode(QStringLiteral("1,别的模板,KuaiDiDan,Text1(5),内容,1,2,3,4,1\r\n"
                                                                             "2,顺丰四日件,KuaiDiDan,Text1(3),数量,5,6,7,8,0\r\n")));
    // The second line is numbered 2 but matches row 7002 by template and control name, so that row
    // is updated and keeps its number. The first line matches nothing and is added, which turns
    // three rows into four.
    w.Command2_Click();
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据 from KD_界面设置 where 模板名称='别的模板' and 控件名称='Text1(5)'"))
                  .toString(),
              QStringLiteral("内容"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 附加数据||显示 from KD_界面设置 where 编号=7002")).toString(),
              QStringLiteral("数量0"));
    EXPECT_EQ(layoutRows().size(), 4);
}

TEST_F(PrintBench, ATemplateWithoutRowsDumpsOneEmptyLineThatStoresNothing) {
    db().exec(QStringLiteral("delete from KD_界面设置 where 模板名称='顺丰四日件'"));
    w.Command1_Click();
    // With no rows to write, just the closing empty line is left, and the import must skip it.
    EXPECT_EQ(testenv::fileBytes(test::csvPath()), QByteArray("\r\n"));
    w.Command2_Click();
    EXPECT_TRUE(layoutRows().isEmpty());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("布局导入OK")});
}

TEST_F(PrintBench, SampleNotePrintsThroughTheShippedFormatOnlyAfterDaYin) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 送货日期, 单据状态) values ('S-9', '乙商店', '2027-03-05', '未打印')"));
    db().exec(QStringLiteral("insert into T_开单_明细 (序号, 送货单号, 产品编号, 产品名称, 单位, 数量, 单价, 金额) values "
                             "(1, 'S-9', 'P1', '丙螺母', '箱', 3, '4', '12'), (2, 'S-9', 'P2', '丁垫圈', '个', 5, '1', '5')"));
    platform::report::PdfPrinters printers;
    // Without a note chosen, preview (0) and print (1) both do nothing.
    w.Command_Click(0);
    w.Command_Click(1);
    EXPECT_EQ(printers.previewShown, 0);
    EXPECT_TRUE(printers.jobs.empty());

    // The padding has to be trimmed, since the note is stored as S-9 and its items are expected in
    // the print below.
    w.DaYin(QStringLiteral(" S-9 "));
    w.Command_Click(0);
    EXPECT_EQ(printers.previewShown, 1);
    w.Command_Click(1);
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString text = testenv::pdfText(printers.jobs[0].file);
    // The company name, address and telephone line are not in the rows inserted above, so finding
    // them shows that the print also draws on data from outside the note.
    for (const char *t : {"送货单", "丙螺母", "丁垫圈", "乙商店", "墨鹭示例商贸有限公司", "地址：杭州市西湖区文三路100号",
                          "电话：0571-88880000 传真：0571-88880001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(w.report()->title(), QStringLiteral("送货单"));

    // The number is a bound value: text that would end it selects no note.
    w.DaYin(QStringLiteral("x' or '1'='1"));
    w.Command_Click(1);
    // The job is still printed, just without the note's items.
    ASSERT_EQ(printers.jobs.size(), 2u);
    EXPECT_FALSE(testenv::pdfText(printers.jobs[1].file).contains(QStringLiteral("丙螺母")));
}

TEST_F(PrintBench, LatestFormatsPageIsShownOrItsFailureReported) {
    testhttp::Server server;
    qputenv("MOLU_WEB_HOST", server.root().toUtf8());
    const QString path = QStringLiteral("shd/格式下载页面/main.asp");
    struct Case {
        const char *what;
        Route route;
        QString box; // "" for none
    };
    // The second case is a successful reply with the wrong content, the third a failed request.
    // Both must end in one box, while a good page shows none and lands in Text1.
    const Case cases[] = {
        {"list page", Route::file(platform::gbk::encode(QStringLiteral("格式名称 总开始[序号]1[/序号]行结束总结束"))), {}},
        {"page without the list", Route::file(platform::gbk::encode(QStringLiteral("<h1>维护中</h1>"))),
         QStringLiteral("出错:test，过程：getnewBBH,页面中没有格式列表")},
        {"failed request", Route::answer(404), QStringLiteral("出错:test，过程：getnewBBH,")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.setRoute(path, c.route);
        boxes->calls.clear();
        w.Command_Click(2);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes->calls.empty());
            EXPECT_EQ(w.Text1->toPlainText(), QStringLiteral("格式名称 总开始[序号]1[/序号]行结束总结束"));
        } else {
            ASSERT_EQ(boxes->calls.size(), 1u);
            EXPECT_TRUE(boxes->calls[0].text.startsWith(c.box)) << boxes->calls[0].text.toStdString();
            // For the failed request the expected start is just the common prefix, so the length
            // check makes sure that some reason follows it.
            EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出错:test，过程：getnewBBH,").size());
        }
    }
    qunsetenv("MOLU_WEB_HOST");
}

} // namespace
