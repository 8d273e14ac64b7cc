/*
 * Drives the print history window against a test database, covering its period, keyword search,
 * column settings, deletion, reopening, export and tracking number entry. Tests put history rows
 * straight into the table with addRow, trigger the window mostly through Command1_Click with a
 * command number, and compare the grid, the stored rows and the recorded message boxes. Modal
 * windows and file dialogs are answered by callbacks or timers, which must be in place before the
 * command that opens them, since that command does not return until they are done. The list shows
 * the highest key first, so grid row 1 is the newest row, and many expected values depend on that.
 */
#include "waybill/kuaididanlist.h"

#include "app/mainform.h"
#include "app/registry.h"
#include "core/colset.h"
#include "core/historysearch.h"
#include "core/kuaididancolset.h"
#include "core/mainmodule.h"
#include "core/windows.h"
#include "platform/grid/grid.h"
#include "templates/kuaididangeshi.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxread.h"
#include "waybill/kuaididan.h"
#include "waybill/kuaididandanhao.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Also the template a new waybill is expected to start with, so the test database must hold it as
// the default one.
const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A history row printed on `printed` at 08:30:05; fields not given stay NULL.
void addRow(qint64 key, const QDate &printed, const QMap<QString, QString> &fields = {},
            const QString &muBan = kSample) {
    // The two lists pair up by position: a column added here needs its value at the same place in
    // vals.
    QStringList cols{QStringLiteral("序号"), QStringLiteral("模板名称"), QStringLiteral("开单日期"),
                     QStringLiteral("开单时间"), QStringLiteral("最后修改日期"), QStringLiteral("最后修改时间")};
    // The opening date and the date of the last change get the same day, so a row lies in or out
    // of a period by either of them.
    QVariantList vals{key, muBan, day(printed), QStringLiteral("08:30:05"), day(printed), QStringLiteral("08:30:05")};
    // Fields are appended to both lists in the same step, which keeps the pairing. Two extra
    // fields make eight columns and eight question marks in the statement below.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    // Column names go into the statement as text and must be real names of the table, while the
    // values are bound, so quotes and percent signs in them arrive unchanged.
    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK (%1) values (%2)")
                  .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              vals);
}

// A missing row and a NULL field both come back as an empty string. To test whether a row exists,
// ask for 序号, as the delete test does.
QString stored(qint64 key, const QString &column) {
    return db().scalar(QStringLiteral("select %1 from KD_业务_快递_开单_OK where 序号=?").arg(column), {key}).toString();
}

// Reads from top to bottom by caption rather than by column number, so the result does not change
// when columns are moved.
QStringList keys(const KuaiDiDanList &w) {
    QStringList k;
    for (int r = 1; r <= w.Grid1->dataRowCnt(); ++r)
        k << w.Grid1->fieldText(r, QStringLiteral("流水号"));
    return k;
}

// Row 0 holds the captions, and the column comes first in text(). Hidden columns count in maxCols
// and are therefore in the result too.
QStringList headers(const platform::Grid *g) {
    QStringList h;
    for (int c = 1; c <= g->maxCols(); ++c)
        h << g->text(c, 0);
    return h;
}

// The index here is the grid column less one. 收件人 has index 5, so it is grid column 6, header
// section 5 and cell 5 of an exported row.
const QStringList kFixedCaptions = {"流水号",     "模板名称",   "快递单号",   "寄件人",     "打印时间",   "收件人",
                                    "收件人公司名称", "收件人手机", "收件人电话", "收件人省份", "收件人城市", "收件人区县",
                                    "收件人备注", "收件人地址", "收件人邮编", "内容",       "数量",       "代收金额",
                                    "卡号",       "大头笔",     "单据状态"};

class HistoryTest : public HomeTest {
protected:
    // The callbacks are set through free functions and would outlive the test, while their lambdas
    // hold references to its locals. They are removed here so that a later test cannot call into a
    // finished one.
    void TearDown() override {
        platform::setModalAnswerer(nullptr);
        platform::setFileDialogAnswerer(nullptr);
        HomeTest::TearDown();
    }
    // Taken once per test, so that its rows are placed relative to one and the same day.
    const QDate today = QDate::currentDate();
};

// ------------------------------------------------------------ the period

TEST_F(HistoryTest, TheMainWindowsPrintHistoryOpensTheListModal) {
    app::registerWindows();
    addRow(1, today);
    MainForm mf;
    ASSERT_TRUE(mf.SSCommand2[5]->isEnabled());
    EXPECT_EQ(mf.SSCommand2[5]->text(), QStringLiteral("打印历史"));
    QString opened;
    // No row count can be -1, so the check below also fails if no list was opened or the window
    // was of another type.
    int rows = -1;
    // The callback gets the window while it exists. Whatever is to be checked after the command
    // returns has to be copied into locals here.
    platform::setModalAnswerer([&](QWidget *m) {
        opened = m->objectName();
        if (auto *l = qobject_cast<KuaiDiDanList *>(m))
            rows = l->Grid1->dataRowCnt();
        return 0;
    });
    mf.SSCommand2_Click(5);
    EXPECT_EQ(opened, QStringLiteral("KuaiDiDanList"));
    EXPECT_EQ(rows, 1);
}

// Two months before 30 April would be 30 February, which becomes the 28th, or the 29th in a leap
// year. A month end is not carried over the other way: 28 February goes back to 28 December, not
// to the 31st. 15 January crosses into the year before.
TEST(HistoryPeriod, StartsTheSameDayTwoCalendarMonthsEarlierClampedToTheMonthEnd) {
    const struct {
        const char *today, *from;
    } cases[] = {
        {"2025-05-17", "2025-03-17"}, {"2025-03-31", "2025-01-31"}, {"2025-04-30", "2025-02-28"},
        {"2024-04-30", "2024-02-29"}, {"2025-12-31", "2025-10-31"}, {"2025-01-15", "2024-11-15"},
        {"2025-02-28", "2024-12-28"},
    };
    for (const auto &c : cases) {
        const QDate t = QDate::fromString(QString::fromLatin1(c.today), Qt::ISODate);
        EXPECT_EQ(day(KuaiDiDanList::defaultFrom(t)), QString::fromLatin1(c.from)) << c.today;
    }
}

TEST_F(HistoryTest, OpensOnTheLastTwoMonthsNewestFirstWithTheFixedColumns) {
    // Both ends of the period belong to it. Row 2 lies exactly on the first day and row 3 on the
    // last, so they are listed, while rows 1 and 4 miss it by one day each.
    const QDate from = KuaiDiDanList::defaultFrom(today);
    addRow(1, from.addDays(-1), {{"收件人姓名", "太早"}});
    addRow(2, from, {{"收件人姓名", "正好两个月"}, {"收件人邮编", "010010"}});
    addRow(3, today, {{"收件人姓名", "今天"}, {"寄件人姓名", "王五"}});
    addRow(4, today.addDays(1), {{"收件人姓名", "明天"}});

    KuaiDiDanList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("快递单历史记录"));
    EXPECT_EQ(w.DateTimePicker1[0]->date(), from);
    EXPECT_EQ(w.DateTimePicker1[1]->date(), today);
    EXPECT_EQ(w.Text1->text(), KuaiDiDanList::kPrompt);
    EXPECT_EQ(keys(w), (QStringList{"3", "2"}));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("2条单据"));
    EXPECT_EQ(w.Label2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(headers(w.Grid1), kFixedCaptions);
    // Grid row 1 is key 3 and row 2 is key 2. Column 5 joins the date and the time with a space,
    // and column 15 must keep the leading zero of the postal code.
    EXPECT_EQ(w.Grid1->text(4, 1), QStringLiteral("王五"));
    EXPECT_EQ(w.Grid1->text(5, 1), day(today) + QStringLiteral(" 08:30:05"));
    EXPECT_EQ(w.Grid1->text(15, 2), QStringLiteral("010010"));
    EXPECT_TRUE(boxes->calls.empty());
}

// A fresh folder stores no widths: each caption and each typical value shows
// whole in the space the style leaves for text; long free texts get room for
// their first 12 characters.
TEST_F(HistoryTest, WithoutStoredWidthsEachCaptionAndTypicalValueShowsWhole) {
    // Thirty characters are well past the twelve that must fit, so the columns holding this text
    // cannot pass just by showing it whole.
    const QString longText(30, QChar(u'路'));
    addRow(1, today,
           {{"快递单号", "123456789012345"}, {"寄件人姓名", "欧阳明月"}, {"收件人姓名", "司马相如"},
            {"收件人手机", "13800138000"}, {"收件人电话", "13800138000"}, {"收件人公司名称", longText},
            {"收件人地址", longText}, {"收件人备注", longText}});
    KuaiDiDanList w;
    w.show();
    const platform::Grid *g = w.Grid1;
    QStyle *st = g->style();
    // Qt's item views leave the focus frame margin plus one pixel on either side of a cell's text.
    // With a margin of 2 that makes 2 * (2 + 1) = 6 pixels that the text cannot use.
    const int cellText = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    const int headerText = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->horizontalHeader());
    const QFontMetrics cells = g->fontMetrics(), header = g->horizontalHeader()->fontMetrics();
    const QStringList capped{"收件人公司名称", "收件人地址", "收件人备注"};
    for (int col = 1; col <= g->maxCols(); ++col) {
        const QString caption = g->text(col, 0);
        SCOPED_TRACE(caption.toStdString());
        // columnWidth is Qt's own method and counts from 0, while the grid's text() counts columns
        // from 1.
        const int px = g->columnWidth(col - 1);
        EXPECT_LE(header.horizontalAdvance(caption), px - headerText);
        // In the three capped columns the first 12 characters are measured; elsewhere the full
        // value has to fit.
        const QString value = capped.contains(caption) ? g->text(col, 1).left(12) : g->text(col, 1);
        EXPECT_LE(cells.horizontalAdvance(value), px - cellText) << value.toStdString();
    }
    // The values measured above were really there.
    EXPECT_EQ(g->text(5, 1), day(today) + QStringLiteral(" 08:30:05"));
    EXPECT_EQ(g->text(14, 1), longText);
}

TEST_F(HistoryTest, TheKeywordBoxShowsItsPromptOnlyWhileEmptyAndUnfocused) {
    KuaiDiDanList w;
    w.show();
    // Focus takes effect in an active window, and the focus events have to be processed before the
    // text is read.
    QApplication::setActiveWindow(&w);
    w.Text1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.Text1->text(), QString());
    w.Command1[3]->setFocus();
    QApplication::processEvents();
    // The prompt is the box's real text and not a placeholder, which is why a search has to tell
    // it apart from a keyword.
    EXPECT_EQ(w.Text1->text(), KuaiDiDanList::kPrompt);
    EXPECT_EQ(w.Text1->palette().color(QPalette::Text), QColor(0, 0, 255));
}

// ------------------------------------------------------------ keyword search

class HistorySearch : public HistoryTest, public ::testing::WithParamInterface<bool> {};

// Runs twice: without any row before the two months except the one just outside them, and with a
// row three years old that changes how the search reads the table. The rows found must be the same
// both times.
TEST_P(HistorySearch, KeywordFindsRecipientTrackingAndTemplateFieldsButNotTheSender) {
    // Rows 1, 2, 3, 4 and 7 hold 0571 in five different searched fields. Row 5 has it in the
    // sender's phone number, which is not searched, and row 8 lies three days before the period.
    addRow(1, today, {{"收件人手机", "13905710000"}});
    addRow(2, today, {{"收件人邮编", "310571"}, {"收件人姓名", "O'Brien"}});
    addRow(3, today, {{"快递单号", "SF0571"}});
    addRow(4, today, {{"收件人地址", "杭州0571号"}, {"收件人备注", "50%折扣"}});
    addRow(5, today, {{"寄件人手机", "0571-8888"}, {"寄件人姓名", "张三"}, {"寄件人地址", "a_b路"}}, QStringLiteral("圆通"));
    // The percent sign and the underscore must match as plain characters. 50% finds row 4 but not
    // this row with 50元, and a_b finds this row but not row 7 with axb, as it would if they worked
    // as wildcards.
    addRow(6, today, {{"收件人公司名称", "张三商行"}, {"收件人区县", "a_b"}, {"收件人备注", "50元"}});
    addRow(7, today, {{"收件人城市", "axb"}, {"收件人电话", "0571"}});
    addRow(8, KuaiDiDanList::defaultFrom(today).addDays(-3), {{"收件人手机", "0571"}});
    // A long history before the period: the search then goes through the
    // date index instead of reading the whole table; the rows found are the same.
    if (GetParam())
        addRow(1000, today.addYears(-3), {{"收件人手机", "0571"}, {"收件人姓名", "张三"}});
    // Taken into the keyword index, as the next start does.
    EXPECT_EQ(core::historysearch::catchUp(MainModule::db(), core::historysearch::kStartUpStep), 0);
    // The empty keyword and the prompt text both mean no filter and give the seven rows of the
    // period. The spaces around a keyword are trimmed before the search.
    const struct {
        const char *keyword;
        QStringList found;
    } cases[] = {
        {"0571", {"7", "4", "3", "2", "1"}},
        {"圆通", {"5"}},
        {"张三", {"6"}},
        {"  O'Brien  ", {"2"}},
        {"50%", {"4"}},
        {"a_b", {"6"}},
        {"", {"7", "6", "5", "4", "3", "2", "1"}},
        {"请输入单号,快递公司,收件人姓名,手机,电话,备注等", {"7", "6", "5", "4", "3", "2", "1"}},
        {"没有这个", {}},
    };
    // One window serves all the cases, so each search must also clear away what the previous one
    // found.
    KuaiDiDanList w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        w.Text1->setText(QString::fromUtf8(c.keyword));
        w.Command1_Click(3);
        EXPECT_EQ(keys(w), c.found);
        EXPECT_EQ(w.Label2->text(), QString::number(c.found.size()) + QStringLiteral("条单据"));
        // The grid stays visible even when nothing is found.
        EXPECT_FALSE(w.Grid1->isHidden());
    }
    // Enter in the keyword box searches too, and a wider period finds the old row.
    w.DateTimePicker1[0]->setDate(KuaiDiDanList::defaultFrom(today).addDays(-3));
    w.Text1->setText(QStringLiteral("0571"));
    // Emitting the signal stands for the Enter key, without needing focus or a key event.
    emit w.Text1->returnPressed();
    // Row 8 now lies on the first day of the period and joins the others. The row from three years
    // ago holds the keyword too, but it is still outside and its key 1000 is beyond the period's
    // last key. In SQLite a plus sign before a column keeps that condition from using an index, so
    // the generated SQL shows which way the rows are read.
    EXPECT_EQ(keys(w), (QStringList{"8", "7", "4", "3", "2", "1"}));
    // The rows the keyword index names between the period's first and last
    // key are fewer than the period's: those are read by key.
    EXPECT_TRUE(w.listSql().contains(QStringLiteral("序号 in (1,2,3,4,7,8)")) &&
                w.listSql().contains(QStringLiteral("+最后修改日期")))
        << w.listSql().toStdString();
    // A period with fewer rows than the index names between its keys is read
    // through the date index.
    addRow(9, today, {{"收件人手机", "0571"}});
    addRow(10, KuaiDiDanList::defaultFrom(today).addDays(-3), {{"收件人手机", "0571"}});
    // With the end set to the start, the period holds rows 8 and 10. Between those keys, rows 8, 9
    // and 10 carry the keyword, so three candidates stand against two rows.
    const QDate from = w.DateTimePicker1[0]->date();
    w.DateTimePicker1[1]->setDate(from);
    w.Command1_Click(3);
    EXPECT_EQ(keys(w), (QStringList{"10", "8"}));
    EXPECT_FALSE(w.listSql().contains(QStringLiteral("序号 in ("))) << w.listSql().toStdString();
    EXPECT_FALSE(w.listSql().contains(QStringLiteral("+最后修改日期"))) << w.listSql().toStdString();
    // Without the index (a database not yet upgraded) the same rows are found.
    w.DateTimePicker1[1]->setDate(today);
    MainModule::db().exec(QStringLiteral("drop table KD_历史检索"));
    w.Command1_Click(3);
    EXPECT_EQ(keys(w), (QStringList{"10", "9", "8", "7", "4", "3", "2", "1"}));
    // Without the keyword index the choice rests on how much history lies before the period. In
    // the short case the plus sign keeps the date index out; with the three-year-old row the date
    // index is used and the plus sign is absent.
    EXPECT_EQ(w.listSql().contains(QStringLiteral("+最后修改日期")), !GetParam()) << w.listSql().toStdString();
    EXPECT_TRUE(boxes->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(History, HistorySearch, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AfterALongHistory" : "RecentRowsOnly"; });

// A period of 100 rows, one a day, with two older rows between each two of
// them in key order. The newest row is found whether the search reads the
// keyword's rows by key (the period then counted only in part, so its first
// and last key say nothing of the rest) or reads the period (the keyword's
// rows outnumber it).
TEST_F(HistoryTest, ALongPeriodFindsItsNewestRowByKeyAndByPeriod) {
    // Both ends count, so going back 99 days makes a period of 100 days.
    const QDate from = today.addDays(-99);
    // Each third key lies in the period: key 3 falls on its first day, key 297 on day 297 / 3 - 1
    // = 98 after it, and key 300 on today. The other 200 keys are dated a year before the first
    // day.
    for (int k = 1; k <= 300; ++k) {
        if (k % 3 != 0)
            addRow(k, from.addYears(-1), {{"收件人地址", "杭州文三路"}});
        else if (k < 300)
            addRow(k, from.addDays(k / 3 - 1), {{"收件人姓名", "李四"}});
        else
            addRow(k, today, {{"收件人地址", "杭州鹭岛路"}});
    }
    // Taken into the keyword index, as the next start does: rows still
    // waiting are all candidates, and the search would read the period.
    EXPECT_EQ(core::historysearch::catchUp(MainModule::db(), core::historysearch::kStartUpStep), 0);
    KuaiDiDanList w;
    w.DateTimePicker1[0]->setDate(from);
    w.DateTimePicker1[1]->setDate(today);
    // 鹭岛 is in row 300 alone, so one key is cheaper to read than the period. 杭州 is in the 200 old
    // rows and in row 300, which makes 201 against the period's 100 rows, so the period is read.
    const struct {
        const char *keyword;
        bool byKey;
    } cases[] = {{"鹭岛", true}, {"杭州", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        w.Text1->setText(QString::fromUtf8(c.keyword));
        w.Command1_Click(3);
        // The 200 old rows that also hold 杭州 must drop out by date, whichever way the search was
        // made.
        EXPECT_EQ(keys(w), QStringList{"300"});
        EXPECT_EQ(w.listSql().contains(QStringLiteral("序号 in (")), c.byKey) << w.listSql().toStdString();
    }
    // Without a keyword the period must come back in full, which shows that the two searches
    // before were narrowed by the keyword and not by the dates.
    w.Text1->clear();
    w.Command1_Click(3);
    EXPECT_EQ(keys(w).size(), 100);
}

// ------------------------------------------------------------ column settings

TEST_F(HistoryTest, ColumnCaptionsMapToTheirExpressions) {
    KuaiDiDanList w;
    // The first three captions differ from their column names, the print time is an expression
    // instead of a column, and the last two captions are the column names themselves.
    const struct {
        const char *caption;
        QString field;
    } cases[] = {
        {"流水号", "序号"},
        {"寄件人", "寄件人姓名"},
        {"收件人", "收件人姓名"},
        {"打印时间", KuaiDiDanList::printTimeExpr()},
        {"收件人手机", "收件人手机"},
        {"单据状态", "单据状态"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.Get_ZD_by_XSMC(QString::fromUtf8(c.caption)), c.field) << c.caption;
    // The print time is one of the forms the stored settings may select.
    EXPECT_TRUE(KuaiDiDanList::colSource().computed.contains(KuaiDiDanList::printTimeExpr()));
}

TEST_F(HistoryTest, AWidenedColumnIsStoredAndTheNextOpeningBuildsTheListFromTheSettings) {
    addRow(1, today, {{"收件人姓名", "李四"}, {"收件人电话", "0571-1"}});
    QString printTime;
    {
        // The window is closed before the settings are read, so the check holds whether the width
        // is written at the resize or at closing.
        KuaiDiDanList w;
        printTime = w.Grid1->text(5, 1);
        w.Grid1->horizontalHeader()->resizeSection(5, 200); // 收件人, as a user drags it
    }
    // Resizing one column stores a row for each of the 21 columns, not just for the one that
    // changed.
    const qint64 rows =
        db().scalar(QStringLiteral("select count(*) from KD_表格列设置 where 窗体名='KuaiDiDanList' and 控件名='Grid1'"))
            .toLongLong();
    EXPECT_EQ(rows, kFixedCaptions.size());
    EXPECT_EQ(db().scalar(QStringLiteral("select 字段名 from KD_表格列设置 where 显示名='打印时间'")).toString(),
              KuaiDiDanList::printTimeExpr());
    // The 200 pixels come back as 25, so one stored unit is 8 pixels here. colWidth() of the
    // reopened list gives the same unit.
    EXPECT_EQ(db().scalar(QStringLiteral("select 宽度 from KD_表格列设置 where 显示名='收件人'")).toString(),
              QStringLiteral("25"));
    // Changed directly in the table, so the new window can know of it solely by reading the stored
    // settings.
    db().exec(QStringLiteral("update KD_表格列设置 set 显示=0 where 显示名='收件人电话'"));

    // This window builds its query from the settings instead of the fixed columns. Captions, order
    // and the joined print time must not differ from the first opening.
    KuaiDiDanList again;
    EXPECT_NE(again.listSql().indexOf(QStringLiteral("AS 打印时间")), -1) << again.listSql().toStdString();
    EXPECT_EQ(headers(again.Grid1), kFixedCaptions);
    EXPECT_EQ(again.Grid1->text(5, 1), printTime);
    EXPECT_EQ(again.Grid1->colWidth(6), 25);
    // A hidden column is still loaded and can be read, which the export relies on when it writes
    // hidden columns as well.
    EXPECT_TRUE(again.Grid1->colHidden(9));
    EXPECT_EQ(again.Grid1->text(9, 1), QStringLiteral("0571-1"));
}

TEST_F(HistoryTest, TheFirstColumnCannotBeMovedAndOtherMovesAreStored) {
    addRow(1, today);
    KuaiDiDanList w;
    // Counts the stored column settings of this window. Inside this test it hides the function of
    // the same name, which reads a history row.
    auto stored = [] {
        return db().scalar(QStringLiteral("select count(*) from KD_表格列设置 where 窗体名='KuaiDiDanList'")).toLongLong();
    };
    EXPECT_FALSE(w.Grid1->moveColumn(1, 3));
    // Pending events are run first, so that a store that is merely queued would be counted too and
    // the zero is not just read too early.
    QApplication::processEvents();
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(w.Grid1->text(1, 0), QStringLiteral("流水号"));

    // Columns count from 1 here. Column 3 takes place 2, and the column that stood there moves on
    // to place 3.
    ASSERT_TRUE(w.Grid1->moveColumn(3, 2)); // 快递单号 before 模板名称
    QApplication::processEvents();
    EXPECT_EQ(stored(), kFixedCaptions.size());
    EXPECT_EQ(db().scalar(QStringLiteral("select 顺序号 from KD_表格列设置 where 显示名='快递单号'")).toInt(), 2);
    KuaiDiDanList again;
    EXPECT_EQ(headers(again.Grid1).mid(0, 3), (QStringList{"流水号", "快递单号", "模板名称"}));
}

TEST_F(HistoryTest, SettingsCommandOpensTheColumnWindowOnThisGrid) {
    KuaiDiDanList w;
    QString form, grid;
    platform::setModalAnswerer([&](QWidget *m) {
        // The form name and the grid name are the key under which column settings are stored. With
        // another pair, the settings window would change the columns of a different grid.
        if (auto *s = qobject_cast<KuaiDiDanColSet *>(m)) {
            form = s->formName();
            grid = s->gridName();
        }
        return 0;
    });
    w.Command1_Click(4);
    EXPECT_EQ(form, QStringLiteral("KuaiDiDanList"));
    EXPECT_EQ(grid, QStringLiteral("Grid1"));
}

// ------------------------------------------------------------ delete

TEST_F(HistoryTest, DeletingAsksRemovesTheCurrentRowAndListsAgain) {
    addRow(1, today);
    addRow(2, today);
    KuaiDiDanList w;
    // The column comes first and the row second. Key 2 is in row 1, so key 1 is in row 2.
    w.Grid1->setActiveCell(1, 2); // row of key 1
    boxes->answer = MsgResult::No;
    w.Command1_Click(2);
    EXPECT_EQ(keys(w), (QStringList{"2", "1"}));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除此单“流水号：1”吗？删除后将不能恢复！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));

    boxes->answer = MsgResult::Yes;
    // Chosen again so that this step does not depend on where the refused delete left the current
    // row.
    w.Grid1->setActiveCell(1, 2);
    w.Command1_Click(2);
    // 序号 is filled in every existing row, so an empty result means that the row is gone and not
    // that a field is NULL.
    EXPECT_EQ(stored(1, QStringLiteral("序号")), QString());
    EXPECT_EQ(stored(2, QStringLiteral("序号")), QStringLiteral("2"));
    EXPECT_EQ(keys(w), QStringList{"2"});
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("删除成功"));
    EXPECT_EQ(boxes->calls.back().title, platform::kProgramTitle);

    // No cell is chosen this time: the list loaded after the last delete has a current row by
    // itself, and the answer is still Yes, so key 2 goes too.
    w.Command1_Click(2);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("0条单据"));
    // The list is empty now. Modify, delete and tracking number entry must return before they ask
    // anything or open a window.
    const size_t shown = boxes->calls.size();
    for (int command : {1, 2, 5})
        w.Command1_Click(command); // nothing to act on: no box, no window
    EXPECT_EQ(boxes->calls.size(), shown);
}

// The question names the waybill as the list loaded it, whatever columns
// the list shows: its recipient and tracking number, or its 流水号.
TEST_F(HistoryTest, TheDeleteQuestionNamesTheWaybill) {
    // Entry k - 1 goes in under key k. The tracking number is used when there is one and the key
    // otherwise; a number made of blanks counts as none, and the recipient's name loses the spaces
    // around it.
    const struct {
        const char *recipient, *number; // nullptr: NULL
        const char *named;
    } cases[] = {
        {"张三", "SF1234567890", "张三，快递单号：SF1234567890"},
        {"张三", nullptr, "张三，流水号：2"},
        {" 李四 ", "  ", "李四，流水号：3"},
        {nullptr, "YT0001", "快递单号：YT0001"},
        {nullptr, nullptr, "流水号：5"},
    };
    for (qint64 k = 1; k <= 5; ++k) {
        const auto &c = cases[k - 1];
        QMap<QString, QString> fields;
        // A field left out of the map stays NULL in the row, which is a different case from the
        // blank text in the third entry.
        if (c.recipient)
            fields.insert(QStringLiteral("收件人姓名"), QString::fromUtf8(c.recipient));
        if (c.number)
            fields.insert(QStringLiteral("快递单号"), QString::fromUtf8(c.number));
        addRow(k, today, fields);
    }
    // The columns that name it are hidden from the list.
    {
        KuaiDiDanList w;
        // The update below changes existing settings rows, and without this resize there would be
        // none to change.
        w.Grid1->horizontalHeader()->resizeSection(5, 200); // stores the column settings
    }
    db().exec(QStringLiteral("update KD_表格列设置 set 显示=0 where 显示名 in ('收件人','快递单号')"));
    KuaiDiDanList w;
    ASSERT_TRUE(w.Grid1->colHidden(6));
    boxes->answer = MsgResult::No;
    for (int row = 1; row <= 5; ++row) {
        // The newest row is on top, so row 1 shows key 5, which is entry 4, and row 5 shows key 1,
        // which is entry 0.
        const auto &c = cases[5 - row];
        SCOPED_TRACE(c.named);
        boxes->calls.clear();
        w.Grid1->setActiveCell(1, row);
        w.Command1_Click(2);
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("确实要删除此单“%1”吗？删除后将不能恢复！").arg(QString::fromUtf8(c.named))});
    }
    EXPECT_EQ(keys(w).size(), 5);
}

// ------------------------------------------------------------ waybill window

TEST_F(HistoryTest, ModifyReopensTheCurrentRowAndNewStartsWithTheDefaultTemplate) {
    addRow(1, today, {{"收件人姓名", "甲"}});
    addRow(2, today, {{"收件人姓名", "乙"}});
    KuaiDiDanList w;
    w.show();
    struct Seen {
        QString key, recipient, muBan;
        bool modalOverList = false;
    };
    // The waybill window is modal and holds the command until it closes. The timer is therefore
    // queued before the action; it fires inside the window's own event loop, copies what the
    // window shows and closes it. Queued afterwards, it would not get to run.
    auto open = [&](auto action) {
        Seen seen;
        QTimer::singleShot(0, &w, [&] {
            auto *k = w.findChild<KuaiDiDan *>();
            ASSERT_NE(k, nullptr);
            seen.modalOverList = k->isVisible() && k->isModal() && k->parentWidget() == &w;
            seen.key = k->KaiDanXuHao->text();
            seen.recipient = qobject_cast<QLineEdit *>(k->get_kj_by_tag(QStringLiteral("收件人姓名")))->text();
            seen.muBan = k->templateName();
            k->close();
        });
        action();
        // processEvents() does not carry out deferred deletions, so they are sent here by name.
        // Otherwise a closed window could remain a child of the list, and the next findChild()
        // might return it instead of the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seen;
    };
    // Row 2 is key 1. The double-click further down goes to row 1, key 2, whatever row was current
    // before.
    w.Grid1->setActiveCell(1, 2);
    Seen s = open([&] { w.Command1_Click(1); });
    EXPECT_TRUE(s.modalOverList);
    EXPECT_EQ(s.key, QStringLiteral("1"));
    EXPECT_EQ(s.recipient, QStringLiteral("甲"));
    EXPECT_EQ(s.muBan, kSample);

    s = open([&] { w.Grid1->userDoubleClick(3, 1); });
    EXPECT_EQ(s.key, QStringLiteral("2"));

    s = open([&] { w.Command1_Click(0); });
    EXPECT_TRUE(s.modalOverList);
    // A new waybill has no key yet, so the box is empty, while the template is already filled in.
    EXPECT_EQ(s.key, QString());
    EXPECT_EQ(s.muBan, kSample);
    EXPECT_EQ(w.findChild<KuaiDiDan *>(), nullptr);
}

// A reopened waybill printed again comes back as a new history row, listed
// at the next search.
TEST_F(HistoryTest, AReopenedWaybillPrintedAgainIsListedAsANewRow) {
    addRow(1, today, {{"收件人姓名", "丙"}, {"收件人邮编", "010010"}});
    KuaiDiDanList w;
    w.show();
    // Queued before the command for the same reason as in the test above: the modal window blocks
    // it until this function closes the window.
    QTimer::singleShot(0, &w, [&] {
        auto *k = w.findChild<KuaiDiDan *>();
        ASSERT_NE(k, nullptr);
        // The save comes before the end of the print job. Together the two steps leave a second
        // history row with key 2, and row 1 stays as it was.
        ASSERT_TRUE(k->save_data());
        k->Report_PrintEnd(); // the end of a print job
        k->close();
    });
    w.Command1_Click(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(keys(w), QStringList{"1"}); // nothing reloads by itself
    w.Command1_Click(3);
    EXPECT_EQ(keys(w), (QStringList{"2", "1"}));
    EXPECT_EQ(w.Grid1->fieldText(1, QStringLiteral("收件人")), QStringLiteral("丙"));
    // The leading zero of the postal code has to survive the way from the history row into the
    // waybill window and back into a new row.
    EXPECT_EQ(w.Grid1->fieldText(1, QStringLiteral("收件人邮编")), QStringLiteral("010010"));
}

TEST_F(HistoryTest, NewWithoutADefaultTemplateSaysSoAndOpensTemplateManagement) {
    // No template is marked as default any more, so the command has nothing to start a new waybill
    // with.
    db().exec(QStringLiteral("update KD_快递单模板 set 默认=''"));
    const QString manage = QStringLiteral("KuaiDiDanGeShi");
    // The registry of windows is shared by the whole test program, so the present factory is kept
    // and put back at the end.
    const core::windows::Factory before = core::windows::factory(manage);
    // A bare widget with the expected object name takes the place of template management. The test
    // needs to see which window is asked for, not to run it.
    core::windows::add(manage, [manage] {
        auto *stand = new QWidget;
        stand->setObjectName(manage);
        return stand;
    });
    KuaiDiDanList w;
    QStringList opened;
    platform::setModalAnswerer([&](QWidget *m) {
        opened << m->objectName();
        return 0;
    });
    w.Command1_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("必须选择一个默认格式"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(opened, QStringList{manage});
    EXPECT_EQ(w.findChild<KuaiDiDan *>(), nullptr);
    // If nothing was registered before, the substitute is removed instead, so later tests find the
    // registry as it was.
    if (before)
        core::windows::add(manage, before);
    else
        core::windows::remove(manage);
}

// ------------------------------------------------------------ a deleted template

// Printed waybills outlive their template: deleting it says how many history
// rows use it, the list and its export keep those rows, and reopening one
// says which template is gone instead of opening an empty window.
TEST_F(HistoryTest, ADeletedTemplateLeavesItsHistoryRowsListedButNotReopened) {
    const QString old = QStringLiteral("旧模板");
    // Copies the sample template under a new name, and the next statement copies its layout rows.
    // The offsets of 100 and 1000 keep the new keys apart from those copied.
    db().exec(QStringLiteral("insert into KD_快递单模板 (序号,模板名称,备用字段1,图片) "
                             "select 序号+100,?,备用字段1,图片 from KD_快递单模板 where 模板名称=?"),
              {old, kSample});
    db().exec(QStringLiteral("insert into KD_界面设置 (编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                             "select 编号+1000,?,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示 "
                             "from KD_界面设置 where 模板名称=?"),
              {old, kSample});
    // Keys 2 and 3 use the copied template. They are the two printed waybills that the first box
    // must count.
    addRow(1, today, {{"收件人姓名", "甲"}});
    addRow(2, today, {{"收件人姓名", "乙"}}, old);
    addRow(3, today, {{"收件人姓名", "丙"}}, old);
    addRow(4, today, {{"收件人姓名", "丁"}});

    {
        KuaiDiDanGeShi manage;
        // Row 0 holds the captions, so 0 can stand for not found.
        int row = 0;
        for (int r = 1; r <= manage.Grid1->maxRows(); ++r)
            if (manage.Grid1->text(2, r) == old)
                row = r;
        ASSERT_GT(row, 0);
        manage.Grid1->setActiveCell(2, row);
        boxes->calls.clear();
        boxes->answer = MsgResult::Yes;
        // Yes answers both questions in turn: the note about printed waybills first, then the
        // usual confirmation. The third box reports the result.
        manage.Command_Click(4);
        ASSERT_EQ(boxes->calls.size(), 3u) << boxes->texts().join('|').toStdString();
        EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("有 2 张已打印的快递单使用此模板")))
            << boxes->calls[0].text.toStdString();
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->calls[1].text, QStringLiteral("确实要删除模板格式“%1”吗？删除后将不能恢复！").arg(old));
        EXPECT_EQ(boxes->calls[2].text, QStringLiteral("删除成功"));
        // A template no printed waybill uses is asked about at once.
        db().exec(QStringLiteral("insert into KD_快递单模板 (序号,模板名称) values (300,'未用模板')"));
        // The template was added behind the window's back, so the list is loaded again before its
        // row can be found.
        manage.initForm();
        for (int r = 1; r <= manage.Grid1->maxRows(); ++r)
            if (manage.Grid1->text(2, r) == QStringLiteral("未用模板"))
                manage.Grid1->setActiveCell(2, r);
        boxes->calls.clear();
        // No ends it at the first box. That box being the usual confirmation shows that the note
        // about printed waybills is skipped when no row uses the template.
        boxes->answer = MsgResult::No;
        manage.Command_Click(4);
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除模板格式“未用模板”吗？删除后将不能恢复！"));
        boxes->answer = MsgResult::Ok;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_快递单模板 where 模板名称=?"), {old}).toInt(), 0);

    KuaiDiDanList w;
    w.show();
    EXPECT_EQ(keys(w), (QStringList{"4", "3", "2", "1"}));
    // Reopening a row of the deleted template: one message, no window.
    int windowsOpened = 0;
    // Looks through the top-level windows, so a waybill window is counted whatever its parent is.
    // Closing it matters as much as counting: a modal window left open would hang the test instead
    // of failing it.
    auto closeAnyWaybill = [&] {
        QTimer::singleShot(0, &w, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *k = qobject_cast<KuaiDiDan *>(top)) {
                    ++windowsOpened;
                    k->close();
                }
        });
    };
    boxes->calls.clear();
    closeAnyWaybill();
    // Row 2 is key 3. The double-click on row 3 below takes key 2, so both rows of the deleted
    // template are tried, each by another route.
    w.Grid1->setActiveCell(1, 2);
    w.Command1_Click(1);
    // The timer fires once, so it is set again before the second attempt.
    closeAnyWaybill();
    w.Grid1->userDoubleClick(3, 3);
    // If no modal window ran an event loop, the timers are still waiting. They have to run before
    // the count is checked.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_EQ(w.findChild<KuaiDiDan *>(), nullptr);
    ASSERT_EQ(boxes->calls.size(), 2u) << boxes->texts().join('|').toStdString();
    for (const auto &call : boxes->calls) {
        EXPECT_TRUE(call.text.contains(QStringLiteral("“旧模板”已被删除"))) << call.text.toStdString();
        EXPECT_EQ(call.icon, MsgIcon::Exclamation);
        EXPECT_EQ(call.title, QStringLiteral("提示"));
    }

    // The export keeps every row, those of the deleted template included.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("快递发货记录.xlsx"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    boxes->calls.clear();
    w.Command1_Click(6);
    ASSERT_EQ(boxes->texts(), QStringList{QStringLiteral("操作成功！")});
    const testenv::XlsxBook book = testenv::readXlsx(file);
    // One row of captions and four waybills.
    ASSERT_EQ(book.rows.size(), 5);
    QStringList exported;
    // Cells count from 0, so 1 is the template name and 5 the recipient. The order is that of the
    // list, newest first.
    for (int r = 1; r < 5; ++r)
        exported << book.row(r)[1] + QLatin1Char('/') + book.row(r)[5];
    EXPECT_EQ(exported, (QStringList{kSample + "/丁", old + "/丙", old + "/乙", kSample + "/甲"}));
}

// Stepping through the history in the waybill window passes over the rows
// of a deleted template, naming it once.
TEST_F(HistoryTest, PreviousAndNextStepOverRowsOfADeletedTemplate) {
    addRow(1, today, {{"收件人姓名", "甲"}});
    addRow(2, today, {{"收件人姓名", "乙"}}, QStringLiteral("旧模板"));
    addRow(3, today, {{"收件人姓名", "丙"}}, QStringLiteral("旧模板"));
    addRow(4, today, {{"收件人姓名", "丁"}});
    KuaiDiDan k;
    // Opens the window on key 4, the newest row, so that the step to an older one has to cross
    // keys 3 and 2.
    k.prepare_jk1(QStringLiteral("4"), kSample);
    boxes->calls.clear();
    auto recipient = [&] { return qobject_cast<QLineEdit *>(k.get_kj_by_tag(QStringLiteral("收件人姓名")))->text(); };
    ASSERT_EQ(recipient(), QStringLiteral("丁"));
    // One step back goes from key 4 to key 1. Two rows are passed over, but they share a template,
    // so there is one message and not two.
    k.getqyd(k.KaiDanXuHao->text());
    EXPECT_EQ(k.KaiDanXuHao->text(), QStringLiteral("1"));
    EXPECT_EQ(recipient(), QStringLiteral("甲"));
    EXPECT_EQ(k.Text2->text(), kSample);
    ASSERT_EQ(boxes->calls.size(), 1u) << boxes->texts().join('|').toStdString();
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("“旧模板”已被删除")));

    boxes->calls.clear();
    // The way forward crosses the same two rows and names the template again: the message is shown
    // once per step, not once per window.
    k.gethyd(k.KaiDanXuHao->text());
    EXPECT_EQ(k.KaiDanXuHao->text(), QStringLiteral("4"));
    EXPECT_EQ(recipient(), QStringLiteral("丁"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("“旧模板”已被删除")));
}

// ------------------------------------------------------------ export

TEST_F(HistoryTest, ExportWritesTheListAsShownWithHiddenColumnsAndLeadingZeros) {
    addRow(1, today, {{"收件人姓名", "张三"}, {"收件人邮编", "010010"}, {"快递单号", "0012345678901234"},
                      {"收件人地址", "北京市东城区1号"}, {"收件人电话", "0571-1"}});
    addRow(2, today, {{"收件人姓名", "李四"}, {"收件人邮编", "000100"}, {"代收金额", "100.00"}});
    KuaiDiDanList w;
    // Hidden in the grid, yet expected in cell 8 of the exported row.
    w.Grid1->setColHidden(9, true); // 收件人电话
    QTemporaryDir dir;
    QString file;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        // The proposed file name arrives as the last part of c.dir. These checks run inside the
        // dialog call, before any file is written.
        EXPECT_TRUE(c.save);
        EXPECT_EQ(c.caption, QStringLiteral("另存为EXCEL电子表格"));
        EXPECT_EQ(QFileInfo(c.dir).fileName(), QStringLiteral("快递发货记录.xlsx"));
        // The proposed name accepted as it stands, in a folder of the test.
        file = QDir(dir.path()).filePath(QFileInfo(c.dir).fileName());
        return file;
    });
    w.Command1_Click(6);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("操作成功！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("成功"));

    const testenv::XlsxBook book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheets, QStringList{QStringLiteral("sheet1")});
    ASSERT_EQ(book.rows.size(), 3);
    EXPECT_EQ(book.row(0), kFixedCaptions);
    // The captions take row 0 in the grid and in the sheet alike, so the same row number means the
    // same waybill in both.
    for (int r = 1; r <= 2; ++r) {
        QStringList shown;
        for (int c = 1; c <= w.Grid1->maxCols(); ++c)
            shown << w.Grid1->text(c, r);
        EXPECT_EQ(book.row(r), shown);
    }
    // Sheet row 2 is key 1, the older waybill. A 16-digit tracking number with leading zeros would
    // be damaged if it were written as a number.
    EXPECT_EQ(book.row(2).mid(0, 3), (QStringList{"1", kSample, "0012345678901234"}));
    EXPECT_EQ(book.row(2)[5], QStringLiteral("张三"));
    EXPECT_EQ(book.row(2)[8], QStringLiteral("0571-1"));
    EXPECT_EQ(book.row(2)[14], QStringLiteral("010010"));
    EXPECT_EQ(book.row(1)[14], QStringLiteral("000100"));
    // In the xlsx format the cell type s marks a shared string. A numeric cell would turn 000100
    // into 100.
    EXPECT_EQ(book.rows[1][14].type, QStringLiteral("s"));
}

TEST_F(HistoryTest, CancellingTheSaveDialogWritesNothingAndAFailedWriteIsReported) {
    addRow(1, today);
    KuaiDiDanList w;
    QTemporaryDir dir;
    QString answer;
    // The callback reads answer at the time of each call, so one callback serves both the
    // cancelled and the failing save.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return answer; });
    // An empty path is what a cancelled dialog returns. The export then reports false, without a
    // message.
    answer.clear();
    EXPECT_FALSE(w.exportEXCEL(QStringLiteral("快递发货记录.xlsx")));
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // A folder stands where the file must go.
    answer = QDir(dir.path()).filePath(QStringLiteral("快递发货记录.xlsx"));
    // A directory of that name makes the write fail on any system, without having to change access
    // rights.
    ASSERT_TRUE(QDir().mkpath(answer));
    w.Command1_Click(6);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDanList，过程：exportEXCEL,")))
        << boxes->calls[0].text.toStdString();
    // The text must go on after the fixed beginning, so that the clerk also gets the reason.
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出错:KuaiDiDanList，过程：exportEXCEL,").size());
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(QFileInfo(answer).isDir());
}

// ------------------------------------------------------------ tracking numbers

class TrackingTest : public HistoryTest {
protected:
    // Adds five rows of today, of which key 3 alone has a tracking number. Grid row r shows key 6
    // - r, so key 3 is in row 3 and key 1 in row 5.
    void SetUp() override {
        HistoryTest::SetUp();
        for (qint64 k = 1; k <= 5; ++k)
            addRow(k, today,
                   {{"收件人姓名", QStringLiteral("收%1").arg(k)}, {"收件人手机", QStringLiteral("1390000000%1").arg(k)},
                    {"收件人地址", QStringLiteral("地址%1").arg(k)}, {"快递单号", k == 3 ? QStringLiteral("OLD3") : QString()}});
        // Created after the rows are in, because the list loads them when it is constructed.
        list = std::make_unique<KuaiDiDanList>();
        dh = new KuaiDiDanDanHao(list.get());
    }
    void TearDown() override {
        // The list goes before the base class takes down the environment it works on. It is also
        // the parent of dh, so this deletes both windows, and dh must not be deleted by itself.
        list.reset();
        HistoryTest::TearDown();
    }
    QString shownKey() const { return dh->Text1->text(); }
    std::unique_ptr<KuaiDiDanList> list;
    // Owned by the list through Qt's parent relation.
    KuaiDiDanDanHao *dh = nullptr;
};

TEST_F(TrackingTest, OpensOnTheListsCurrentRowFromTheCommand) {
    // Row 3 is neither the first nor the last, so a window that opened on the newest row by
    // default would fail the check.
    list->Grid1->setActiveCell(1, 3); // key 3
    QString key, summary, number, title;
    bool readOnly = false;
    platform::setModalAnswerer([&](QWidget *m) {
        if (auto *d = qobject_cast<KuaiDiDanDanHao *>(m)) {
            key = d->Text1->text();
            summary = d->Label3_0->text();
            number = d->FlatEdit1->text();
            readOnly = d->Text1->isReadOnly();
            title = d->windowTitle();
        }
        return 0;
    });
    list->Command1_Click(5);
    EXPECT_EQ(key, QStringLiteral("3"));
    EXPECT_EQ(summary, QStringLiteral("收3，13900000003，地址3"));
    EXPECT_EQ(number, QStringLiteral("OLD3"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(title, QStringLiteral("录入单号"));
}

TEST_F(TrackingTest, SavingStoresTheNumberInThatRowOnly) {
    dh->prepare_jk2(list.get());
    // prepare_jk2 starts on key 5, and two steps to older rows lead to key 3. A row that already
    // has a number shows that a refused save leaves the old one in place.
    dh->Command1_Click(0);
    dh->Command1_Click(0); // key 3, which had a number
    ASSERT_EQ(shownKey(), QStringLiteral("3"));
    // Blank input is refused. Accepted input loses the spaces around it but keeps quotes and
    // leading zeros as typed.
    const struct {
        const char *typed;
        const char *stored; // nullptr: refused
    } cases[] = {
        {"   ", nullptr},
        {"", nullptr},
        {"  SF1234567890  ", "SF1234567890"},
        {"00A'B", "00A'B"},
        {"0012345678901234", "0012345678901234"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        boxes->calls.clear();
        // Read anew in each case, since an accepted number changes what the next case starts from.
        const QString before = stored(3, QStringLiteral("快递单号"));
        dh->FlatEdit1->setText(QString::fromUtf8(c.typed));
        dh->PushButton_Click(0);
        ASSERT_EQ(boxes->calls.size(), 1u);
        if (!c.stored) {
            EXPECT_EQ(boxes->calls[0].text, QStringLiteral("请输入快递单号"));
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(stored(3, QStringLiteral("快递单号")), before);
        } else {
            EXPECT_EQ(boxes->calls[0].text, QStringLiteral("操作成功"));
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
            EXPECT_EQ(stored(3, QStringLiteral("快递单号")), QString::fromUtf8(c.stored));
        }
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
        // A save must not move on to another row, and the other four rows must still have no
        // number.
        EXPECT_EQ(shownKey(), QStringLiteral("3"));
        for (qint64 other : {1, 2, 4, 5})
            EXPECT_EQ(stored(other, QStringLiteral("快递单号")), QString()) << other;
    }
}

TEST_F(TrackingTest, PreviousAndNextWalkTheListOlderAndNewerAndStopAtItsEnds) {
    dh->prepare_jk2(list.get()); // the newest row, key 5
    ASSERT_EQ(shownKey(), QStringLiteral("5"));
    dh->Command1_Click(1); // 后一单 on the newest row: nothing
    EXPECT_EQ(shownKey(), QStringLiteral("5"));
    QStringList walked;
    for (int i = 0; i < 5; ++i) {
        dh->Command1_Click(0); // 前一单: the next older
        walked << shownKey();
    }
    // Four steps lead from key 5 to key 1. The fifth finds no older row and stays there without a
    // message.
    EXPECT_EQ(walked, (QStringList{"4", "3", "2", "1", "1"}));
    EXPECT_EQ(dh->Label3_0->text(), QStringLiteral("收1，13900000001，地址1"));
    // Each step also moves the current row of the list: key 1 is row 5, and one step back to key 2
    // makes it row 4.
    EXPECT_EQ(list->Grid1->activeRow(), 5); // the list follows
    dh->Command1_Click(1);
    EXPECT_EQ(shownKey(), QStringLiteral("2"));
    EXPECT_EQ(list->Grid1->activeRow(), 4);
    EXPECT_TRUE(boxes->calls.empty());

}

// A row shown again shows the number it holds now: the one saved here, or
// one another program stored; a save without typing keeps that one. The
// list shows the stored numbers once the window has closed.
TEST_F(TrackingTest, ARowShownAgainShowsItsStoredNumberAndTheListShowsItAfterTheWindowCloses) {
    list->Grid1->setActiveCell(1, 3); // key 3, listed with OLD3
    QStringList shown;
    platform::setModalAnswerer([&](QWidget *m) {
        auto *d = qobject_cast<KuaiDiDanDanHao *>(m);
        // Other modal windows are passed over, so a wrong type does not lead to a null pointer
        // below.
        if (!d)
            return 0;
        d->FlatEdit1->setText(QStringLiteral("ZT0000000003"));
        d->PushButton_Click(0);
        d->Command1_Click(0); // key 2
        d->Command1_Click(1); // key 3 again
        shown << d->Text1->text() + QLatin1Char(' ') + d->FlatEdit1->text();

        // A second connection to the same database file plays the other program. The list still
        // holds key 2 as loaded, without a number.
        testenv::openDb(home->dbPath())
            ->exec(QStringLiteral("update KD_业务_快递_开单_OK set 快递单号='ZT5550001111' where 序号=2"));
        d->Command1_Click(0); // key 2, stored by the other program
        shown << d->Text1->text() + QLatin1Char(' ') + d->FlatEdit1->text();
        // The save writes what the box shows. Had the window taken the number from the list, the
        // box would be empty and the save refused, so the second success message proves that it
        // was read from the table.
        d->PushButton_Click(0); // nothing typed: the number stands
        return 0;
    });
    list->Command1_Click(5);
    EXPECT_EQ(shown, (QStringList{"3 ZT0000000003", "2 ZT5550001111"}));
    EXPECT_EQ(boxes->texts(), (QStringList{"操作成功", "操作成功"}));
    EXPECT_EQ(stored(3, QStringLiteral("快递单号")), QStringLiteral("ZT0000000003"));
    EXPECT_EQ(stored(2, QStringLiteral("快递单号")), QStringLiteral("ZT5550001111"));
    QStringList listed;
    for (int r = 1; r <= list->Grid1->dataRowCnt(); ++r)
        listed << list->Grid1->fieldText(r, QStringLiteral("快递单号"));
    // Row 3 is key 3 with the number saved here, and row 4 is key 2 with the number of the other
    // program. Neither was in the list when the window opened.
    EXPECT_EQ(listed, (QStringList{"", "", "ZT0000000003", "ZT5550001111", ""}));
    EXPECT_EQ(list->Grid1->activeRow(), 4); // still on the row the window left
}

// Two programs on one folder: the other deletes the newest waybill (key 5)
// while this list shows it, and in one case prints a new waybill, which
// takes key 5. Neither 录单号, 删除 nor reopening it (a double-click) here
// touches or opens the other's row or reports success; the clerk is told the
// row is gone, and the list loaded again highlights no row: the row of key 5
// now is another waybill.
TEST_F(TrackingTest, ARowDeletedElsewhereIsNeitherNumberedDeletedNorOpenedEvenUnderItsKey) {
    const QString gone = QStringLiteral("该记录已在别处被删除，本次操作没有执行。");
    // Takes the time and the recipient along with the key, so a row replaced under the same key is
    // told apart from the one listed.
    auto table = [] {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 序号, 开单时间, 收件人姓名, ifnull(快递单号, '') from "
                                                       "KD_业务_快递_开单_OK order by 序号"))
                 .rows)
            out << QStringLiteral("%1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
        return out;
    };
    int windowsOpened = 0;
    for (const bool replaced : {true, false}) {
        for (const char *command : {"录单号", "删除", "修改"}) {
            SCOPED_TRACE(std::string(command) + (replaced ? " replaced" : " deleted"));
            // Removes whatever the previous round left under key 5, so each of the six rounds
            // starts from the same five rows.
            db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK where 序号 > 4"));
            addRow(5, today, {{"收件人姓名", QStringLiteral("甲三")}});
            // Loads the list while the first row 5 still exists. What follows changes the table
            // but not what the list holds.
            list->ChaXun();
            ASSERT_EQ(keys(*list).value(0), QStringLiteral("5"));
            auto other = testenv::openDb(home->dbPath());
            other->exec(QStringLiteral("delete from KD_业务_快递_开单_OK where 序号 = 5"));
            // The insert gives no 序号. The highest key left is 4, so the new waybill gets 5, and it
            // can be told from the old one by its time, 09:15:00 instead of 08:30:05, and its
            // recipient.
            if (replaced)
                other->exec(QStringLiteral("insert into KD_业务_快递_开单_OK (模板名称, 开单日期, 开单时间, 最后修改日期, "
                                           "最后修改时间, 收件人姓名) values (?, ?, '09:15:00', ?, '09:15:00', '乙的新单')"),
                            {kSample, day(today), day(today)});
            // Taken after the other program is done, so any later difference comes from the
            // command under test.
            const QStringList before = table();
            ASSERT_EQ(before.size(), replaced ? 5 : 4);
            boxes->calls.clear();
            boxes->answer = MsgResult::Yes;
            list->Grid1->setActiveCell(1, 1);
            if (QByteArray(command) == "录单号") {
                platform::setModalAnswerer([&](QWidget *m) {
                    if (auto *d = qobject_cast<KuaiDiDanDanHao *>(m)) {
                        // The window still opens on the row as listed. It is the save that must
                        // notice that the row is gone.
                        EXPECT_EQ(d->Text1->text(), QStringLiteral("5"));
                        d->FlatEdit1->setText(QStringLiteral("ZT0000000003"));
                        d->PushButton_Click(0);
                    }
                    return 0;
                });
                list->Command1_Click(5);
                platform::setModalAnswerer(nullptr);
                EXPECT_EQ(boxes->texts(), QStringList{gone});
            } else if (QByteArray(command) == "删除") {
                list->Command1_Click(2);
                // The question names the waybill as the list loaded it, even if key 5 now belongs
                // to another one. The second box tells the clerk that nothing was done.
                EXPECT_EQ(boxes->texts(), (QStringList{"确实要删除此单“甲三，流水号：5”吗？删除后将不能恢复！", gone}));
            } else {
                // A waybill window that opens all the same is counted and closed.
                QTimer::singleShot(0, list.get(), [&] {
                    if (auto *k = list->findChild<KuaiDiDan *>()) {
                        ++windowsOpened;
                        k->close();
                    }
                });
                list->Grid1->userDoubleClick(3, 1);
                // Normally no window opens and no event loop has run, so the timer is still
                // pending. It must run before the count is checked.
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_EQ(windowsOpened, 0);
                EXPECT_EQ(boxes->texts(), QStringList{gone});
            }
            EXPECT_EQ(table(), before);
            // The list shows what is stored now, no row highlighted.
            EXPECT_EQ(keys(*list), replaced ? (QStringList{"5", "4", "3", "2", "1"}) : (QStringList{"4", "3", "2", "1"}));
            // Row 0 means that no row is current, so a command given right away cannot hit the new
            // waybill under key 5.
            EXPECT_EQ(list->Grid1->activeRow(), 0);
        }
    }
}

TEST_F(TrackingTest, AFailedSaveIsShownWithoutSuccess) {
    dh->prepare_jk2(list.get());
    // Renamed after the window has loaded its row, so it is the update that fails and not the
    // loading.
    db().exec(QStringLiteral("alter table KD_业务_快递_开单_OK rename to 历史_改名"));
    dh->FlatEdit1->setText(QStringLiteral("SF1"));
    dh->PushButton_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDanDanHao，过程：updateDanHao,")))
        << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    // Called directly, the method reports the failure through its return value as well, which lets
    // a caller hold back the success message.
    EXPECT_FALSE(dh->updateDanHao());
}

} // namespace
