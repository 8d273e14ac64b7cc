/*
 * Tests how layout CSV lines become rows of the layout table, first through the import window and
 * then through the line loop it shares with other windows. Each test writes or builds lines, runs
 * the import, and compares the stored rows and the recorded message boxes. A bad line costs only
 * itself and one box, while a missing or oversized file fails the whole import. Rows are matched
 * by template and control, so a repeated import updates them. The caps on size and line count are
 * checked in a child process that measures time and memory.
 */
#include "core/mainmodule.h"
#include "templates/kuaididandaoru.h"
#include "templates/layoutcsv.h"
#include "tests/common/childcost.h"
#include "tests/templates/fixtures.h"

#include <QDate>
#include <algorithm>
#include <deque>
#include <QDir>
#include <QProgressBar>

namespace {

// Differs from the 旧模板 carried in the sample lines, so a row stored under the file's own name
// would show up.
const QString kName = QStringLiteral("圆通快递");
// The box for a line with fewer than ten fields.
const QString kLineError = QStringLiteral("出错:KuaiDiDanDaoRu，过程：input_DB_set,下标越界");
const QString kOk = QStringLiteral("布局导入OK");

// Returns one text per row in the column order of the select, joined by '|', with rows in the
// order of their numbers. A NULL column reads as empty, so an unset size appears as nothing
// between two bars.
QStringList storedRows(const QString &name = kName) {
    auto rs = MainModule::db().query(
        QStringLiteral("select 控件名称,窗体名称,附加数据,宽度,高度,左部,顶部,显示 from KD_界面设置 "
                       "where 模板名称=? order by 编号"),
        {name});
    QStringList out;
    for (int r = 0; r < rs.size(); ++r) {
        QStringList f;
        for (const auto &c : rs.columns)
            f << rs.text(r, c);
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

QByteArray gbk(const QString &s) { return platform::gbk::encode(s); }

// 60 text controls, one check box and one picture make the 62 rows the case expects. The blank
// line at the end must not count as a failing line.
QByteArray complete62() {
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << fixtures::line(100 + i, QStringLiteral("Text1(%1)").arg(i), QStringLiteral("字段%1").arg(i), 1500,
                                300, 100 * i, 50 * i);
    lines << fixtures::line(160, QStringLiteral("CheckBox2(0)"), QStringLiteral("保价"), 900, 300, 10, 20);
    lines << fixtures::line(161, QStringLiteral("Image1"), QString(), 13000, 7000, 0, 0);
    // The writer ends the file with one more line end.
    return gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n"));
}

struct LayoutCase {
    const char *name;
    QByteArray file;
    QStringList rows;     // expected rows, "控件名称|窗体名称|附加数据|宽度|高度|左部|顶部|显示"
    QStringList boxes;    // expected message boxes
    // At -1 the rows are compared one by one; from 0 up only the count and the first and last row
    // are checked.
    int rowCount = -1;    // when rows are not listed one by one
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of LayoutCase. It
// prints the case name instead of the raw file bytes.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

const QString kA = QStringLiteral("1,旧模板,KuaiDiDan,Text1(0),收件人姓名,1500,300,120,240,1");
const QString kB = QStringLiteral("2,旧模板,KuaiDiDan,Text1(1),收件人电话,1600,310,130,250,0");
const QString kRowA = QStringLiteral("Text1(0)|KuaiDiDan|收件人姓名|1500|300|120|240|1");
const QString kRowB = QStringLiteral("Text1(1)|KuaiDiDan|收件人电话|1600|310|130|250|0");

// A line needs ten fields: nine fail, and anything past the tenth is ignored. Blanks are trimmed
// from the line's ends but kept inside fields. When a control comes twice, the later line replaces
// its values but not the form name, so 别的窗体 is not stored. A heading line has enough fields and
// fails later, because 宽度 is no number.
std::vector<LayoutCase> layoutCases() {
    return {
        {"CrLfLines", gbk(kA + "\r\n" + kB + "\r\n"), {kRowA, kRowB}, {kOk}},
        {"LfOnlyLines", gbk(kA + "\n" + kB + "\n"), {kRowA, kRowB}, {kOk}},
        {"BareCrLines", gbk(kA + "\r" + kB), {kRowA, kRowB}, {kOk}},
        {"SingleQuoteKept", gbk(QStringLiteral("1,x,KuaiDiDan,Text1(5),O'Brien的'字段,1,2,3,4,1\r\n")),
         {QStringLiteral("Text1(5)|KuaiDiDan|O'Brien的'字段|1|2|3|4|1")}, {kOk}},
        {"LineTrimmedFieldsKeepBlanks",
         gbk(QStringLiteral("   1,x,KuaiDiDan,Text1(2), 收件人地址 ,1,2,3,4,1   \r\n")),
         {QStringLiteral("Text1(2)|KuaiDiDan| 收件人地址 |1|2|3|4|1")}, {kOk}},
        {"EmptyFieldsAndBlankLinesSkipped", gbk(QStringLiteral("\r\n   \r\n1,x,KuaiDiDan,Text1(3),,,,,,\r\n\r\n")),
         {QStringLiteral("Text1(3)|KuaiDiDan||||||")}, {kOk}},
        {"NineFieldsFailOneLine",
         gbk(kA + "\r\n" + QStringLiteral("9,x,KuaiDiDan,Text1(9),收件人,1,2,3,4") + "\r\n" + kB + "\r\n"),
         {kRowA, kRowB}, {kLineError, kOk}},
        {"LineWithoutCommaFails", gbk(QStringLiteral("没有逗号\r\n") + kA + "\r\n"), {kRowA}, {kLineError, kOk}},
        {"ExtraFieldsIgnored", gbk(kA + QStringLiteral(",多余,字段\r\n")), {kRowA}, {kOk}},
        {"SameControlUpdatesTheSameRow",
         gbk(kA + "\r\n" + QStringLiteral("7,x,别的窗体,Text1(0),寄件人姓名,1,2,3,4,0\r\n")),
         {QStringLiteral("Text1(0)|KuaiDiDan|寄件人姓名|1|2|3|4|0")}, {kOk}},
        {"HeaderLineIsNoLayoutRow",
         gbk(QStringLiteral("编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示\r\n") + kA + "\r\n"),
         {kRowA}, {QStringLiteral("出错:KuaiDiDanDaoRu，过程：input_DB_set,位置或大小不是有效的数值：宽度"), kOk}},
        {"Complete62RowLayoutReadWhole", complete62(), {}, {kOk}, 62},
    };
}

// Lengths that are no finite number in range, in each of the four length
// fields: every such line is refused with its own box, the valid line stored.
std::vector<LayoutCase> hostileLengthCases() {
    // Four fields times six values give 24 cases. Each file puts the bad line between two valid
    // ones, so it also shows that the import goes on after the refusal.
    std::vector<LayoutCase> cases;
    static const char *const kFields[] = {"Width", "Height", "Left", "Top"};
    static const char *const kValues[] = {"inf", "-inf", "nan", "1e30", "-1e30", "1000001"};
    // A deque does not move its elements on push_back, so the c_str() pointers stay valid; a
    // vector could reallocate and leave them dangling. It is static because the cases are used
    // long after this function returns.
    static std::deque<std::string> names; // the cases keep pointers into it
    for (int f = 0; f < 4; ++f)
        for (const char *v : kValues) {
            QStringList numbers{QStringLiteral("1500"), QStringLiteral("300"), QStringLiteral("120"),
                                QStringLiteral("240")};
            // Only the field under test is bad; the other three keep valid lengths, so the box
            // must quote this value.
            numbers[f] = QString::fromLatin1(v);
            const QString bad = QStringLiteral("5,x,KuaiDiDan,Text1(5),收件人地址,%1,1").arg(numbers.join(QLatin1Char(',')));
            std::string name = std::string(kFields[f]) + "_" + v;
            // GoogleTest allows only letters, digits and underscores in these names, so
            // "Width_-inf" becomes "Width_minf".
            std::replace(name.begin(), name.end(), '-', 'm');
            names.push_back(name);
            cases.push_back({names.back().c_str(), gbk(kA + "\r\n" + bad + "\r\n" + kB + "\r\n"), {kRowA, kRowB},
                             {QStringLiteral("出错:KuaiDiDanDaoRu，过程：input_DB_set,位置或大小不是有效的数值：") +
                                  QString::fromLatin1(v),
                              kOk}});
        }
    return cases;
}

class LayoutCsvImport : public HomeTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCsvImport, StoresTheLinesUnderTheGivenName) {
    const LayoutCase &c = GetParam();
    const QString path = home->path(QStringLiteral("layout.csv"));
    testenv::writeFile(path, c.file);
    KuaiDiDanDaoRu w;
    // The import reports success even when lines failed; those show only as boxes before the
    // closing message.
    EXPECT_TRUE(w.JieXiBuJuCsv(path, kName));
    EXPECT_EQ(boxes->texts(), c.boxes);
    const QStringList rows = storedRows();
    if (c.rowCount >= 0) {
        ASSERT_EQ(rows.size(), c.rowCount);
        EXPECT_EQ(rows.first(), QStringLiteral("Text1(0)|KuaiDiDan|字段0|1500|300|0|0|1"));
        EXPECT_EQ(rows.last(), QStringLiteral("Image1|KuaiDiDan||13000|7000|0|0|1"));
    } else {
        EXPECT_EQ(rows, c.rows);
    }
    // Nothing lands under the name the file carries.
    EXPECT_TRUE(storedRows(QStringLiteral("旧模板")).isEmpty());
    // The window is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the bar would appear with the window, that is, whether the import hid it again.
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
}

INSTANTIATE_TEST_SUITE_P(Files, LayoutCsvImport, ::testing::ValuesIn(layoutCases()),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(HostileLengths, LayoutCsvImport, ::testing::ValuesIn(hostileLengthCases()),
                         [](const auto &info) { return std::string(info.param.name); });

using LayoutCsv = HomeTest;

TEST_F(LayoutCsv, ImportTwiceKeepsOneRowPerControlAndNeverDeletes) {
    auto &db = MainModule::db();
    // The table may already hold rows, so the expected numbers are counted from the present
    // maximum.
    const int before = db.scalar(QStringLiteral("select ifnull(max(编号),0) from KD_界面设置")).toInt();
    // A control that the file does not mention; its row has to survive both imports.
    db.exec(QStringLiteral("insert into KD_界面设置(编号,模板名称,窗体名称,控件名称,附加数据,显示) "
                           "values(?,?,'KuaiDiDan','Text1(7)','备注','1')"),
            {before + 1, kName});
    const QString path = fixtures::writeCsv(*home, QStringLiteral("l.csv"), {kA, kB});
    KuaiDiDanDaoRu w;
    ASSERT_TRUE(w.JieXiBuJuCsv(path, kName));
    const QStringList once = storedRows();
    ASSERT_TRUE(w.JieXiBuJuCsv(path, kName));
    EXPECT_EQ(storedRows(), once);
    // The planted row shows its four unset sizes as empty fields. It took before + 1 and the two
    // imported rows took the next two numbers; the second import only updated, so the maximum
    // stays at before + 3.
    EXPECT_EQ(once, (QStringList{QStringLiteral("Text1(7)|KuaiDiDan|备注|||||1"), kRowA, kRowB}));
    // New rows take the next numbers after the largest.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select max(编号) from KD_界面设置")).toInt(), before + 3);
}

// A picture chosen by mistake: thousands of failing lines give ten boxes and
// one count of the rest, and nothing is stored.
TEST_F(LayoutCsv, ANonLayoutFileShowsTenBoxesAndOneCount) {
    // Lines of a picture: some too short, some with ten fields of nonsense.
    QByteArray file;
    // Odd lines have two fields and fail on the count; even lines have ten and fail on "nan" as
    // the width. Both kinds of failure must share the limit of ten boxes.
    for (int i = 0; i < layoutcsv::kMaxLines; ++i)
        file += (i % 2 ? QByteArray("IHDR\x01\x02,\x7f") : QByteArray("x,y,KuaiDiDan,z,w,nan,1e99,q,r,1")) + "\r\n";
    const QString path = home->path(QStringLiteral("picture.png"));
    testenv::writeFile(path, file);
    KuaiDiDanDaoRu w;
    ASSERT_TRUE(w.JieXiBuJuCsv(path, kName));
    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 12); // ten line boxes, one count, the closing message
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("出错:KuaiDiDanDaoRu，过程：input_DB_set,"))) << i;
    EXPECT_EQ(texts[10], layoutcsv::skippedLinesText(layoutcsv::kMaxLines - 10));
    EXPECT_EQ(texts[11], kOk);
    EXPECT_TRUE(storedRows().isEmpty());
}

// A file past the caps is refused before its lines are split, and the
// largest file admitted (every line a row to store) is stored; each in a
// child process within a second of processor time and 200 MB.
TEST_F(LayoutCsv, TheWorstFileIsRefusedOrStoredWithinASecondAnd200MB) {
    // One control, updated on every line after the first.
    const QByteArray row = gbk(QStringLiteral("1,x,KuaiDiDan,Text1(0),收件人地址,1500,300,120,240,1\r\n"));
    QByteArray distinct;
    // Each line names another control, so each one is an insert and the table grows to the full
    // line count.
    for (int i = 0; i < layoutcsv::kMaxLines; ++i)
        distinct += gbk(QStringLiteral("1,x,KuaiDiDan,Text1(%1),收件人地址,1500,300,120,240,1\r\n").arg(i));
    // The first two files each break one cap: 27 MB is too large in bytes, while the short "a"
    // lines make a small file with one line too many. The other three sit exactly at the line cap
    // and must be accepted.
    const struct {
        const char *name;
        QByteArray file;
        QByteArray outcome; // "stored N", else part of the refusal
    } cases[] = {
        {"27 MB", row.repeated(27 * 1024 * 1024 / row.size()), "太大"},
        {"one line more than the cap", QByteArray("a\r\n").repeated(layoutcsv::kMaxLines + 1), "行数太多"},
        {"most lines, one control", row.repeated(layoutcsv::kMaxLines), "stored 1"},
        {"most lines, each failing and logged", QByteArray("x,y\r\n").repeated(layoutcsv::kMaxLines), "stored 0"},
        {"most lines, each its own control", distinct, "stored " + QByteArray::number(layoutcsv::kMaxLines)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left by an earlier case would be counted in "stored N".
        MainModule::db().exec(QStringLiteral("delete from KD_界面设置"));
        const QString path = home->path(QStringLiteral("layout.csv"));
        testenv::writeFile(path, c.file);
        KuaiDiDanDaoRu w; // the window is built before the clock starts
        // Boxes recorded in the child stay in the child's memory, so the outcome comes back as
        // bytes: the refusal texts, or the number of rows stored.
        const testenv::ChildCost cost = testenv::runInChild([&] {
            if (!w.JieXiBuJuCsv(path, kName))
                return boxes->texts().join(QLatin1Char('\n')).toUtf8();
            return "stored " + QByteArray::number(storedRows().size());
        });
        std::printf("[ cost     ] %s, %lld bytes: %.2f s, %.1f MB\n", c.name, qlonglong(c.file.size()), cost.cpuSeconds,
                    cost.peakMB);
        // Checked before the output and the cost, which mean nothing if the child did not finish.
        ASSERT_TRUE(cost.finished);
        EXPECT_TRUE(cost.output.contains(c.outcome)) << cost.output.constData();
        EXPECT_LT(cost.cpuSeconds, 1.0);
        EXPECT_LT(cost.peakMB, 200);
    }
}

TEST_F(LayoutCsv, AFailingLineIsLoggedAndAMissingFileFailsTheImport) {
    const QString path = fixtures::writeCsv(*home, QStringLiteral("l.csv"), {QStringLiteral("1,x,KuaiDiDan,Text1(0)")});
    KuaiDiDanDaoRu w;
    ASSERT_TRUE(w.JieXiBuJuCsv(path, kName));
    // The log is named after the real current day and written in GBK, so it is decoded before
    // comparing.
    const QString log = platform::gbk::decode(testenv::fileBytes(
        home->path(QStringLiteral("Log/%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))))));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Log:KuaiDiDanDaoRu, input_DB_set [下标越界] ["))) << log.toStdString();

    boxes->calls.clear();
    // A missing file fails the import itself: it returns false, and the single box names
    // JieXiBuJuCsv rather than the line step input_DB_set, with no closing message.
    EXPECT_FALSE(w.JieXiBuJuCsv(home->path(QStringLiteral("nosuch.csv")), kName));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDanDaoRu，过程：JieXiBuJuCsv,")));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

// The loop as the other windows run it: their bar maximum, their own box,
// no log, the name from the caller or from each line.
struct LoopCase {
    const char *name;
    int maximum;
    bool showBar;
    // When set, each line's second field names the template and the loop's own templateName must
    // go unused.
    bool nameFromLine;
    QString window;
    QString doneMessage;
    QStringList boxes;
    QStringList names; // templates that receive rows
};
void PrintTo(const LoopCase &c, std::ostream *os) { *os << c.name; }

class LayoutLineLoop : public HomeTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LayoutLineLoop, StoresEveryLineWithTheCallersBarNameAndReport) {
    const LoopCase &c = GetParam();
    // 80 lines under two names, one short line in the middle.
    QStringList lines;
    // Even lines carry 甲 and odd ones 乙, 40 each.
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("%1,%2,KuaiDiDan,Text1(%3),字段,1,2,3,4,1").arg(i).arg(i % 2 ? "乙" : "甲").arg(i);
    // Only four fields, so this line gives the one error box; with it the loop sees 81 lines and
    // stores 80.
    lines.insert(40, QStringLiteral("0,甲,KuaiDiDan,Text1(99)"));
    QProgressBar bar;
    bar.setVisible(false);
    int highest = 0;
    bool shownDuring = false;
    // The loop resets and hides the bar before it returns, so its highest value and its visibility
    // can only be caught while the value changes.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) {
        highest = qMax(highest, v);
        shownDuring = shownDuring || !bar.isHidden();
    });

    layoutcsv::LineLoop loop;
    loop.bar = &bar;
    loop.maximum = c.maximum;
    loop.showBar = c.showBar;
    loop.resetBar = true;
    loop.templateName = kName;
    loop.nameFromLine = c.nameFromLine;
    loop.window = c.window;
    loop.doneMessage = c.doneMessage;
    layoutcsv::storeLines(lines, loop);

    EXPECT_EQ(boxes->texts(), c.boxes);
    EXPECT_EQ(bar.maximum(), c.maximum);
    // 81 lines go past both maximums, 70 and 60, so the value must stop there.
    EXPECT_EQ(highest, c.maximum);   // held at the maximum once the lines pass it
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(shownDuring, c.showBar);
    EXPECT_TRUE(bar.isHidden());
    int stored = 0;
    for (const QString &n : c.names)
        stored += int(storedRows(n).size());
    // The sum runs over the names expected to receive rows: 80 under one name, or 40 under each of
    // two.
    EXPECT_EQ(stored, 80);
    // and nothing under the names the loop was not to use
    EXPECT_EQ(MainModule::db()
                  .scalar(QStringLiteral("select count(*) from KD_界面设置 where 模板名称 in ('甲','乙',?)"), {kName})
                  .toInt(),
              80);
    // Only the import writes the daily log.
    EXPECT_FALSE(QDir(home->path(QStringLiteral("Log"))).exists());
}

// The first caller shows the bar, forces its own template name and has no closing message, so the
// short line's box is the only one. The second keeps the bar hidden, takes the names from the
// lines and ends with its message, which makes two boxes.
INSTANTIATE_TEST_SUITE_P(
    Callers, LayoutLineLoop,
    ::testing::Values(LoopCase{"TemplateCentre", 70, true, false, QStringLiteral("KDDMuBanZhongXin"), QString(),
                               {QStringLiteral("出错:KDDMuBanZhongXin，过程：input_DB_set,下标越界")}, {kName}},
                      LoopCase{"TestWindowNamesFromLines", 60, false, true, QStringLiteral("test"), kOk,
                               {QStringLiteral("出错:test，过程：input_DB_set,下标越界"), kOk},
                               {QStringLiteral("甲"), QStringLiteral("乙")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
