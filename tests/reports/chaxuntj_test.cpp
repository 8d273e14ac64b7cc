/*
 * Drives the query window ChaXunTJ against a test database filled by addFixture and follows its
 * filters to where they lead: the delivery-note list, the statement checks and the statistics
 * window TongJiList. Boxes and combos are set by index, then either the conditions are run as SQL
 * or a button is clicked. Modal windows are handled by actions that run while the window is up and
 * copy what they need into locals; message boxes and file dialogs are recorded or answered in the
 * same way. The operator's ID is shared state, so tests that change it to refuse a right set it
 * back before going on.
 */
#include "app/mainform.h"
#include "core/dates.h"
#include "core/mainmodule.h"
#include "delivery/songhuodanlist.h"
#include "platform/db.h"
#include "platform/grid/grid.h"
#include "reports/chaxuntj.h"
#include "reports/tongjilist.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxread.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using reports::ChaXunTJ;
using reports::TongJiList;

namespace {

platform::Database &db() { return MainModule::db(); }

const QString kRefusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");

// The creation time is the delivery day at 09:00:00, so a delivery period and a creation period
// choose the same notes. A note without salesman or vehicle gets null strings.
void addNote(const QString &number, const QString &customer, const QString &code, const QString &day,
             const QString &state, const QString &salesman = {}, const QString &vehicle = {}) {
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户编号, 客户名称, 送货日期, 制单时间, 制单人, 单据状态, "
                             "业务员, 送货车号) values (?, ?, ?, ?, ?, '甲', ?, ?, ?)"),
              {number, code, customer, day, day + QStringLiteral(" 09:00:00"), state, salesman, vehicle});
}
// Specification "M6" and category "五金" are the same for every line, so a search for M6 finds each
// note that has lines, and the statistics by category form a single group. Price, amount and cost
// are bound as text, the quantity as a double.
void addLine(const QString &number, const QString &code, const QString &name, double qty, const QString &price,
             const QString &amount, const QString &cost) {
    db().exec(QStringLiteral("insert into T_开单_明细 (送货单号, 产品编号, 产品名称, 规格, 数量, 单价, 金额, 成本价, 产品类别) "
                             "values (?, ?, ?, 'M6', ?, ?, ?, ?, '五金')"),
              {number, code, name, qty, price, amount, cost});
}

// Five notes: "10" (two lines), "100" (one), "8" voided (one), "20" and
// "9" without lines.
void addFixture() {
    // Sums of this note, used in the expected statistics: quantity 10 + 5 = 15, sales 20 + 5 = 25,
    // cost 10 × 1.5 + 5 × 0.5 = 17.5, profit 7.5.
    addNote(QStringLiteral("10"), QStringLiteral("张三"), QStringLiteral("K1"), QStringLiteral("2024-02-10"),
            QStringLiteral("未打印"), QStringLiteral("老李"), QStringLiteral("沪A1"));
    addLine(QStringLiteral("10"), QStringLiteral("P1"), QStringLiteral("螺丝"), 10, QStringLiteral("2"),
            QStringLiteral("20"), QStringLiteral("1.5"));
    addLine(QStringLiteral("10"), QStringLiteral("P2"), QStringLiteral("螺母"), 5, QStringLiteral("1"),
            QStringLiteral("5"), QStringLiteral("0.5"));
    // The customer "张" is also the start of "张三" above, which tells a search for part of a name
    // from one for the whole name. Its single line gives sales 10, cost 4 × 1.5 = 6 and profit 4.
    addNote(QStringLiteral("100"), QStringLiteral("张"), QStringLiteral("K2"), QStringLiteral("2024-03-05"),
            QStringLiteral("已签回"), QStringLiteral("小王"), QStringLiteral("沪B2"));
    addLine(QStringLiteral("100"), QStringLiteral("P1"), QStringLiteral("螺丝"), 4, QStringLiteral("2.5"),
            QStringLiteral("10"), QStringLiteral("1.5"));
    // The name holds both LIKE wildcards and a quote, to show that they are treated as plain text.
    // The 100 pieces would stand out in any sum that wrongly took in a voided note.
    addNote(QStringLiteral("8"), QStringLiteral("李%_'四"), QStringLiteral("K3"), QStringLiteral("2024-03-06"),
            QStringLiteral("已作废"), QStringLiteral("老李"), QStringLiteral("沪A1"));
    addLine(QStringLiteral("8"), QStringLiteral("P1"), QStringLiteral("螺丝"), 100, QStringLiteral("2"),
            QStringLiteral("200"), QStringLiteral("1.5"));
    // Without lines this note appears in the list but in no statistic.
    addNote(QStringLiteral("20"), QStringLiteral("王五"), QStringLiteral("K4"), QStringLiteral("2024-02-20"),
            QStringLiteral("已收款"));
    addNote(QStringLiteral("9"), QStringLiteral("赵六"), QStringLiteral("K5"), QStringLiteral("2024-01-15"),
            QStringLiteral("已打印"));
}

// A value as the comparisons read it: numbers without trailing zeros.
QString shown(const QVariant &v) {
    // A double 15.0 becomes "15", while a value that is already formatted text, such as "25.00",
    // keeps its zeros.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toDouble());
    return v.toString();
}

// One string per record, the cells in column order with "|" between them, so whole results compare
// as lists.
QStringList rowsOf(const platform::RecordSet &rs) {
    QStringList out;
    for (int r = 0; r < rs.size(); ++r) {
        QStringList f;
        for (const QString &c : rs.columns)
            f << shown(rs.value(r, c));
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// The numbers of the notes a condition chooses, in the list's order.
QStringList listed(const reports::Condition &sql) {
    QStringList out;
    // For the list, "where" holds the complete select statement and not just a condition, so it
    // runs as it is.
    const platform::RecordSet rs = db().query(sql.where, sql.params);
    for (int r = 0; r < rs.size(); ++r)
        out << rs.text(r, QStringLiteral("送货单号"));
    return out;
}
// Here the condition is only the tail of a statement, so a select is put in front: the statistics
// view, or notes left-joined to their lines so that notes without lines stay in. "distinct" gives
// a note with several lines once.
QStringList chosen(const reports::Condition &where, bool statistics) {
    const QString from = statistics ? QStringLiteral("select distinct 送货单号 as 单号 from DV_统计基表")
                                    : QStringLiteral("select distinct T_开单_主信息.送货单号 as 单号 from T_开单_主信息 left join "
                                                     "T_开单_明细 on T_开单_主信息.送货单号 = T_开单_明细.送货单号");
    QStringList out;
    const platform::RecordSet rs = db().query(from + where.where + QStringLiteral(" order by 1"), where.params);
    for (int r = 0; r < rs.size(); ++r)
        out << rs.text(r, QStringLiteral("单号"));
    return out;
}

// Denies one right to operator 2 and signs him in.
void signInWithout(const char *module, const char *right) {
    // A row in this table takes a right away; an operator without rows has them all as far as
    // these tests go. If module and right match nothing, the select inserts no row and nothing is
    // refused, so the names must be exactly those in the function table.
    db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号) select 2, 模块编号 from 软件功能表 "
                             "where 功能模块 = ? and 权限名称 = ?"),
              {QString::fromUtf8(module), QString::fromUtf8(right)});
    MainModule::CaoZuoYuan_ID = QStringLiteral("2");
}

class QueryTest : public HomeTest {
protected:
    // The base class sets up first, because addFixture needs the database. The operator is signed
    // in and the notes are stored before the window is built.
    void SetUp() override {
        HomeTest::SetUp();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        addFixture();
        w = std::make_unique<ChaXunTJ>();
    }
    // The window goes first, while what the base class set up still exists. The file dialog
    // answerer and the operator are global; an answerer left behind would hold references to
    // locals of a finished test.
    void TearDown() override {
        w.reset();
        platform::setFileDialogAnswerer({});
        MainModule::CaoZuoYuan_ID.clear();
        HomeTest::TearDown();
    }
    std::unique_ptr<ChaXunTJ> w;
    apptest::ModalRecorder modal;
};

// ---------------------------------------------------------------- presets

struct PresetCase {
    const char *name;
    // The day the fixed clock reports, from which the expected period is worked out.
    QDate today;
    QString preset;
    QString from, to;
};
// googletest calls this to print the parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const PresetCase &c, std::ostream *os) { *os << c.name; }

class Presets : public QueryTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, FillBothBoxesOfTheirPeriod) {
    const PresetCase &c = GetParam();
    // From here to the end of the test "today" is the day of the case.
    core::dates::FixedClock clock(QDateTime(c.today, QTime(10, 0)));
    for (int combo : {0, 1}) {
        // Combo 0 fills boxes 8 and 9, the delivery period; combo 1 fills boxes 10 and 11, the
        // creation period.
        const int first = combo == 0 ? 8 : 10;
        // The old text makes sure the boxes were really written, above all in the case that
        // expects them empty.
        w->text[first]->setText(QStringLiteral("旧"));
        w->text[first + 1]->setText(QStringLiteral("旧"));
        // Choosing the item a combo already shows raises no change signal. The combo starts on the
        // empty item, so without this step the empty preset would do nothing and the old text
        // would stay.
        w->Combo[combo]->setCurrentText(QStringLiteral("今天")); // another preset first
        w->Combo[combo]->setCurrentText(c.preset);
        EXPECT_EQ(w->text[first]->text(), c.from) << combo;
        EXPECT_EQ(w->text[first + 1]->text(), c.to) << combo;
    }
}

// The days sit on calendar edges: one month back from 31 March 2024 has no 31st and must give the
// whole of February, which has 29 days in that year; the day before 1 March 2023 is the 28th. The
// name of each case becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Days, Presets,
    ::testing::Values(
        PresetCase{"ThisMonthInALeapFebruary", {2024, 2, 15}, "本月", "2024-02-01", "2024-02-29"},
        PresetCase{"LastMonthOnTheThirtyFirst", {2024, 3, 31}, "上月", "2024-02-01", "2024-02-29"},
        PresetCase{"ThisYear", {2024, 2, 15}, "本年", "2024-01-01", "2024-12-31"},
        PresetCase{"LastYear", {2024, 2, 15}, "去年", "2023-01-01", "2023-12-31"},
        PresetCase{"Today", {2024, 2, 15}, "今天", "2024-02-15", "2024-02-15"},
        PresetCase{"YesterdayOnTheFirstOfMarch", {2023, 3, 1}, "昨天", "2023-02-28", "2023-02-28"},
        PresetCase{"EmptyItemEmptiesBoth", {2024, 2, 15}, "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QueryTest, ClearingAfterTheOpenersPresetLeavesEverythingEmpty) {
    // This preset fills boxes 8 and 9 on its own, so clearing has to undo both the combo and the
    // dates it wrote, in whatever order it empties them.
    w->Combo[0]->setCurrentText(QStringLiteral("本年"));
    w->Combo[2]->setCurrentText(QStringLiteral("已签回"));
    w->Combo[4]->setCurrentText(QStringLiteral("手写"));
    w->text[3]->setText(QStringLiteral("张"));
    w->Command[0]->click();
    for (QLineEdit *box : w->text)
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QComboBox *c : w->Combo)
        EXPECT_TRUE(c->currentText().isEmpty()) << c->objectName().toStdString();
}

TEST_F(QueryTest, ValueListsStartWithAnEmptyItemInTheDatabasesOrder) {
    // The spaces around "月结" must be trimmed in the list. The vehicle is inserted between the two
    // payment methods to show that each combo takes only its own category.
    db().exec(QStringLiteral("insert into DT_基础资料 (类别, 名称) values ('付款方式', ' 月结 '), ('送货车号', '沪C3'), "
                             "('付款方式', '现金')"));
    db().exec(QStringLiteral("insert into DT_业务员 (姓名) values ('老李')"));
    // The window was built before these rows existed, so the lists are loaded again. The reload
    // must replace the items: adding to them would leave a second empty item.
    w->init_combo();
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(items(w->Combo[3]), (QStringList{"", "月结", "现金"}));
    EXPECT_EQ(items(w->Combo[4]), (QStringList{"", "老李"}));
    EXPECT_EQ(items(w->Combo[5]), (QStringList{"", "沪C3"}));
    // The note states do not come from the rows inserted above.
    EXPECT_EQ(items(w->Combo[2]), (QStringList{"", "未打印", "已打印", "已签回", "已收款", "已作废"}));
}

// ---------------------------------------------------------------- conditions

TEST_F(QueryTest, ListFilterChoosesNotesAsTheConditionsSay) {
    // Nothing filled: every note but the voided one, newest first.
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"9", "20", "100", "10"}));
    // A part of the customer name for the list, the whole name elsewhere.
    w->text[3]->setText(QStringLiteral(" 张 "));
    // The spaces around the search text are ignored. Note 100 comes before 10 because the list
    // runs against the order in which the notes were added; note 9, the last one added, leads the
    // unfiltered list although its delivery day is the earliest.
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"100", "10"}));
    // The whole name "张" fits note 100 only; "张三" of note 10 is another customer.
    EXPECT_EQ(chosen(w->get_where_dzd(), false), (QStringList{"100"}));
    EXPECT_EQ(chosen(w->get_where_tj(), true), (QStringList{"100"}));
    // Quote, "%" and "_" are text.
    w->text[3]->setText(QStringLiteral("%"));
    // As a wildcard "%" would match every customer. As text it occurs only in the name of note 8,
    // which is voided and therefore left out, so nothing remains.
    EXPECT_TRUE(listed(w->get_list_sql()).isEmpty());
    // Choosing the voided state lifts the rule that hides voided notes, which makes note 8
    // reachable.
    w->Combo[2]->setCurrentText(QStringLiteral("已作废"));
    w->text[3]->setText(QStringLiteral("%_'"));
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"8"}));
    w->text[3]->setText(QStringLiteral("李%_'四"));
    EXPECT_EQ(chosen(w->get_where_dzd(), false), (QStringList{"8"}));
    // The voided state alone: only voided notes.
    w->text[3]->clear();
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"8"}));
    // Index 0 is the empty item, so voided notes are hidden again.
    w->Combo[2]->setCurrentIndex(0);
    // A line condition lists a note once however many lines match.
    w->text[6]->setText(QStringLiteral("M6"));
    // Note 10 has two matching lines and still appears once. Notes 20 and 9 drop out, having no
    // line that could match.
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"100", "10"}));
    w->text[6]->clear();
    // The number range compares text: 100 inside, 9 outside.
    w->text[0]->setText(QStringLiteral("10"));
    w->text[1]->setText(QStringLiteral("20"));
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"20", "100", "10"}));
    w->text[0]->clear();
    w->text[1]->clear();
    // Periods: delivery and creation days, both bounds inclusive.
    w->text[8]->setText(QStringLiteral("2024-02-10"));
    // Slashes and missing zeros are accepted. Compared as raw text, "2024/3/5" would not sort
    // among the stored days, so the date has to be normalised first; note 100, delivered on that
    // very day, must be found.
    w->text[9]->setText(QStringLiteral("2024/3/5"));
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"20", "100", "10"}));
    w->text[8]->clear();
    w->text[9]->clear();
    w->text[10]->setText(QStringLiteral("2024-2-20"));
    w->text[11]->setText(QStringLiteral("2024-02-20"));
    // The note was created on 2024-02-20 at 09:00:00. An upper bound of plain "2024-02-20" would
    // be midnight and miss it, so the bound has to cover the whole day.
    EXPECT_EQ(listed(w->get_list_sql()), (QStringList{"20"}));
    // No value is spliced into the text.
    EXPECT_FALSE(w->get_list_sql().where.contains(QStringLiteral("2024")));
}

// A stand-in of the delivery-note list that records what it is given.
class ListStandIn : public QWidget {
    Q_OBJECT
public:
    // The object name is the one the tests use for the real list window.
    ListStandIn() { setObjectName(QStringLiteral("SongHuoDanList")); }
    // Q_INVOKABLE makes the method callable by name through the meta-object, so the caller needs
    // no header of this class. The parameters shadow the members, hence "this->".
    Q_INVOKABLE bool loadData(const QString &sql, const QVariantList &params) {
        this->sql = sql;
        this->params = params;
        return true;
    }
    QString sql;
    QVariantList params;
};

TEST_F(QueryTest, FilterButtonChecksDatesNeedsNoPeriodAndHandsTheQueryToTheList) {
    ListStandIn list;
    // Replaces the window from SetUp by one whose parent is the list. A parent deletes its
    // children, and the unique_ptr owns the window too, so it must be released before "list" goes
    // out of scope.
    w = std::make_unique<ChaXunTJ>(&list);
    w->text[10]->setText(QStringLiteral("2024-13-01"));
    // The window is shown so that the test can tell whether the filter closed it, and so that the
    // focus can be checked.
    w->show();
    w->Command[6]->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("日期格式不正确！")});
    EXPECT_EQ(w->focusWidget(), w->text[10]);
    // With a wrong date the list gets no query and the window stays open for the correction.
    EXPECT_TRUE(list.sql.isEmpty());
    EXPECT_TRUE(w->isVisible());

    boxes->calls.clear();
    w->text[10]->clear();
    w->text[3]->setText(QStringLiteral("张"));
    w->Command[6]->click();
    EXPECT_TRUE(boxes->calls.empty());
    // Running the recorded statement with the recorded parameters proves that the two belong
    // together, not just that something was handed over.
    EXPECT_EQ(listed({list.sql, list.params}), (QStringList{"100", "10"}));
    EXPECT_FALSE(w->isVisible());
    w.reset(); // before the list that owns it
}

TEST_F(QueryTest, FilterWithoutAnOpenListOpensTheListOnTheFilter) {
    // Supplies the window that is opened under this name; a real list is built, so the filter runs
    // through its own loading code.
    apptest::StandIn list(QStringLiteral("SongHuoDanList"), [] { return new delivery::SongHuoDanList; });
    QStringList numbers;
    bool queryGone = false;
    // Runs while the list is up. It copies the numbers out because the list may be gone once the
    // click returns.
    modal.actions[QStringLiteral("SongHuoDanList")] = [&](QWidget *shownWindow) {
        auto *l = static_cast<delivery::SongHuoDanList *>(shownWindow);
        // The query window must already be hidden when the list appears, not only after the list
        // closes.
        queryGone = !w->isVisible();
        // Grid rows and columns count from 1, the column comes first, and column 2 holds the note
        // number.
        for (int r = 1; r <= l->rowCount(); ++r)
            numbers << l->Grid1->text(2, r);
    };
    w->show();
    w->text[3]->setText(QStringLiteral("张"));
    w->Command[6]->click();
    EXPECT_EQ(modal.names(), QStringList{QStringLiteral("SongHuoDanList")});
    EXPECT_TRUE(queryGone);
    EXPECT_EQ(numbers, (QStringList{"100", "10"}));

    // Without a list window in the program the filter only closes this window.
    apptest::Absent none(QStringLiteral("SongHuoDanList"));
    modal.shown.clear();
    w->show();
    w->Command[6]->click();
    EXPECT_TRUE(modal.shown.empty());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(QueryTest, StatementChecksRightPeriodAndDatesThenHandsThemOver) {
    // No right: the refusal, nothing checked.
    signInWithout("对账单", "浏览");
    // The right is checked before anything else: the period is still empty here, yet only the
    // refusal appears.
    w->Command[1]->click();
    EXPECT_EQ(boxes->texts(), QStringList{kRefusal});
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");

    // Texts for boxes 8, 9 and 10, the one message expected, and the index of the box that must
    // get the focus.
    struct Check {
        QString from, to, created;
        QString message;
        int focus;
    };
    // Each case breaks one rule. A single space counts as empty, 30 February is refused although
    // 29 February 2024 is a valid day, and the creation date is looked at only when the delivery
    // period is in order.
    const Check checks[] = {
        {"", "2024-02-29", "", "请填写送货日期！", 8},
        {"2024-02-01", " ", "", "请填写送货日期！", 9},
        {"2024-02-01", "2024-02-30", "", "日期格式不正确！", 9},
        {"2024-02-01", "2024-02-29", "2024-13-01", "日期格式不正确！", 10},
    };
    w->show();
    for (const Check &c : checks) {
        boxes->calls.clear();
        w->text[8]->setText(c.from);
        w->text[9]->setText(c.to);
        w->text[10]->setText(c.created);
        // The check is called directly, so no statement window is involved.
        EXPECT_FALSE(w->check_dzd());
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(w->focusWidget(), w->text[c.focus]);
    }
}

// ---------------------------------------------------------------- statistics

struct StatisticCase {
    // Position of the button in SSCommand2; it also numbers the test name.
    int index;
    const char *caption;
    // Headings in the order of the result; each entry of "rows" holds the cells in this same
    // order, joined by "|".
    QStringList columns;
    QStringList rows; // any order
};
void PrintTo(const StatisticCase &c, std::ostream *os) { *os << c.caption; }

class Statistics : public QueryTest, public ::testing::WithParamInterface<StatisticCase> {};

TEST_P(Statistics, GroupTheChosenLinesAndSumThem) {
    const StatisticCase &c = GetParam();
    QString caption;
    QStringList columns, rows;
    // The action runs inside the click below and copies title, headings and rows into locals for
    // the checks that follow. If no window opened, they would stay empty and the comparisons fail.
    modal.actions[TongJiList::kName] = [&](QWidget *shownWindow) {
        auto *t = static_cast<TongJiList *>(shownWindow);
        caption = t->windowTitle();
        columns = t->records()->columns;
        rows = rowsOf(*t->records());
        EXPECT_EQ(t->Grid1->dataRowCnt(), rows.size());
    };
    EXPECT_EQ(w->SSCommand2[c.index]->text().toStdString().empty(), false);
    w->SSCommand2[c.index]->click();
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(columns, c.columns);
    // Both sides are sorted, so the order of the groups is free, but a missing, extra or doubled
    // row still fails.
    QStringList expected = c.rows;
    expected.sort();
    rows.sort();
    EXPECT_EQ(rows, expected);
}

// Every figure in its format: quantities in "#0", prices and money in "#0.00" (the defaults).
const QStringList kTail = {"总数量", "销售额", "成本额", "利润额"};
// The columns a statistic groups by come first, then the four sums. Profit is sales less cost, for
// example 25.00 - 17.50 = 7.50.
QStringList cols(QStringList head) { return head + kTail; }
// The product statistics show the cost price between sales and cost amount, as in 10 × 1.50 =
// 15.00.
const QStringList kProductTail = {"总数量", "销售额", "成本价", "成本额", "利润额"};

// All ten work on notes 10 and 100 alone: the voided note 8 is left out, and 20 and 9 have no
// lines. The category total shows it: quantity 10 + 5 + 4 = 19, sales 20 + 5 + 10 = 35, cost 15 +
// 2.5 + 6 = 23.5, profit 11.5. With note 8 the quantity would be 119. The month is the first seven
// characters of the delivery day, such as 2024-02.
INSTANTIATE_TEST_SUITE_P(
    Ten, Statistics,
    ::testing::Values(
        StatisticCase{0, "按客户及月份(统计)", cols({"客户编号", "客户名称", "送货年月"}),
                      {"K1|张三|2024-02|15|25.00|17.50|7.50", "K2|张|2024-03|4|10.00|6.00|4.00"}},
        StatisticCase{1, "按客户(统计)", cols({"客户编号", "客户名称"}),
                      {"K1|张三|15|25.00|17.50|7.50", "K2|张|4|10.00|6.00|4.00"}},
        StatisticCase{2, "按送货车号及月份(统计)", cols({"送货车号", "送货年月"}),
                      {"沪A1|2024-02|15|25.00|17.50|7.50", "沪B2|2024-03|4|10.00|6.00|4.00"}},
        StatisticCase{3, "按送货车号(统计)", cols({"送货车号"}),
                      {"沪A1|15|25.00|17.50|7.50", "沪B2|4|10.00|6.00|4.00"}},
        StatisticCase{4, "按业务员及月份(统计)", cols({"业务员", "送货年月"}),
                      {"老李|2024-02|15|25.00|17.50|7.50", "小王|2024-03|4|10.00|6.00|4.00"}},
        StatisticCase{5, "按业务员(统计)", cols({"业务员"}), {"老李|15|25.00|17.50|7.50", "小王|4|10.00|6.00|4.00"}},
        // One product sold at two prices: two rows.
        StatisticCase{6, "按产品(统计)", QStringList{"产品编号", "产品名称", "规格", "销售单价"} + kProductTail,
                      {"P1|螺丝|M6|2.00|10|20.00|1.50|15.00|5.00", "P1|螺丝|M6|2.50|4|10.00|1.50|6.00|4.00",
                       "P2|螺母|M6|1.00|5|5.00|0.50|2.50|2.50"}},
        StatisticCase{7, "按产品及月份(统计)",
                      QStringList{"产品编号", "产品名称", "规格", "送货年月", "销售单价"} + kProductTail,
                      {"P1|螺丝|M6|2024-02|2.00|10|20.00|1.50|15.00|5.00",
                       "P1|螺丝|M6|2024-03|2.50|4|10.00|1.50|6.00|4.00",
                       "P2|螺母|M6|2024-02|1.00|5|5.00|0.50|2.50|2.50"}},
        StatisticCase{8, "按产品类别(统计)", cols({"产品类别"}), {"五金|19|35.00|23.50|11.50"}},
        StatisticCase{9, "按产品类别及月份(统计)", cols({"产品类别", "送货年月"}),
                      {"五金|2024-02|15|25.00|17.50|7.50", "五金|2024-03|4|10.00|6.00|4.00"}}),
    [](const auto &info) { return "Statistic" + std::to_string(info.param.index); });

TEST_F(QueryTest, StatisticsNeedTheRightAndReadDatesOnlyWhenTheyAreDates) {
    signInWithout("汇总统计", "浏览");
    w->SSCommand2[1]->click();
    EXPECT_EQ(boxes->texts(), QStringList{kRefusal});
    EXPECT_TRUE(modal.shown.empty());
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");

    boxes->calls.clear();
    // The text would end the statement and drop a table if it were pasted into the SQL. It has to
    // be stopped as a wrong date before any window opens. Only the upper bound is filled, so one
    // bound alone is checked too.
    w->text[9]->setText(QStringLiteral("昨天'); drop table T_开单_主信息; --"));
    w->SSCommand2[1]->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("日期格式不正确！")});
    EXPECT_TRUE(modal.shown.empty());

    // Matching nothing: the headings and no rows.
    boxes->calls.clear();
    w->text[9]->clear();
    w->text[3]->setText(QStringLiteral("没有这个客户"));
    // Starting at -1 tells a result without rows, 0, from an action that did not run.
    int rows = -1, columns = -1;
    modal.actions[TongJiList::kName] = [&](QWidget *shownWindow) {
        auto *t = static_cast<TongJiList *>(shownWindow);
        rows = t->Grid1->dataRowCnt();
        columns = t->Grid1->dataColCnt();
    };
    w->SSCommand2[1]->click();
    EXPECT_EQ(rows, 0);
    // Two grouping columns and the four sums.
    EXPECT_EQ(columns, 6);
}

TEST_F(QueryTest, StatisticsExportProposesTheCaptionAndNeedsItsRight) {
    const QString file = home->path(QStringLiteral("out.xlsx"));
    QString proposed;
    // Notes the path the dialog would open with and answers with a file in the test's home folder.
    // The answerer stays in force until TearDown removes it.
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &c) {
        proposed = c.dir;
        return file;
    });
    // The first export runs as operator 1, the second as operator 2 in the same open window, so
    // the right has to be read at the click and not when the window opens.
    modal.actions[TongJiList::kName] = [&](QWidget *shownWindow) {
        auto *t = static_cast<TongJiList *>(shownWindow);
        t->Command1[2]->click();
        MainModule::CaoZuoYuan_ID = QStringLiteral("2"); // refused from here on
        t->Command1[2]->click();
    };
    // Denies the export to operator 2 without signing him in, unlike signInWithout, because
    // operator 1 has to open the window first.
    db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号) select 2, 模块编号 from 软件功能表 "
                             "where 功能模块 = '汇总统计' and 权限名称 = '导出EXCEL'"));
    w->SSCommand2[1]->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/按客户(统计).xlsx"))) << proposed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    // One message for the finished export and one for the refused one, in this order.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("操作成功！"), kRefusal}));
}

// Amounts whose REAL sum is inexact (0.1 + 0.2 + 1012.72) sum exactly; money,
// prices and quantities show in their formats; the export holds numbers.
TEST_F(QueryTest, StatisticsSumMoneyExactlyAndShowEveryFigureInItsFormat) {
    // Expected sums: sales 0.1 + 0.2 + 1012.72 = 1013.02, cost 0.05 + 0.1 + 1000 = 1000.15, profit
    // 1013.02 - 1000.15 = 12.87.
    addNote(QStringLiteral("30"), QStringLiteral("钱七"), QStringLiteral("K9"), QStringLiteral("2024-02-11"),
            QStringLiteral("未打印"));
    addLine(QStringLiteral("30"), QStringLiteral("P7"), QStringLiteral("铆钉"), 1, QStringLiteral("0.1"),
            QStringLiteral("0.1"), QStringLiteral("0.05"));
    addLine(QStringLiteral("30"), QStringLiteral("P7"), QStringLiteral("铆钉"), 1, QStringLiteral("0.2"),
            QStringLiteral("0.2"), QStringLiteral("0.1"));
    addLine(QStringLiteral("30"), QStringLiteral("P8"), QStringLiteral("角钢"), 1, QStringLiteral("1012.72"),
            QStringLiteral("1012.72"), QStringLiteral("1000"));
    // The three formats are changed before the statistic is opened. Only money gets a thousands
    // separator and only prices get three decimals, so a figure shown in the wrong format is
    // noticed.
    db().exec(QStringLiteral("update DT_单据参数 set 参数值 = '#,##0.00' where 参数名称 = '金额格式'"));
    db().exec(QStringLiteral("update DT_单据参数 set 参数值 = '#0.000' where 参数名称 = '单价格式'"));
    db().exec(QStringLiteral("update DT_单据参数 set 参数值 = '#0' where 参数名称 = '数量格式'"));
    w->text[3]->setText(QStringLiteral("钱七"));
    const QString file = home->path(QStringLiteral("统计.xlsx"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    QStringList shownRows;
    modal.actions[TongJiList::kName] = [&](QWidget *shownWindow) {
        auto *t = static_cast<TongJiList *>(shownWindow);
        // Reads every row the grid has, not just the data rows, so an added totals row would show
        // up here.
        for (int r = 1; r <= t->Grid1->maxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= t->Grid1->maxCols(); ++c)
                cells << t->Grid1->text(c, r);
            shownRows << cells.join(QLatin1Char('|'));
        }
        t->Command1[2]->click();
    };
    w->SSCommand2[1]->click();
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("K9|钱七|3|1,013.02|1,000.15|12.87")});
    testenv::XlsxBook book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.rows.size(), 2); // the headings and the one row, no totals row
    // The file holds the plain values: "1,013.02" on the screen is 1013.02 in the workbook, so a
    // spreadsheet can go on calculating with it.
    EXPECT_EQ(book.row(1), (QStringList{"K9", "钱七", "3", "1013.02", "1000.15", "12.87"}));
    // Columns count from 0 here; 2 to 5 are the quantity and the three amounts, and "n" is the
    // numeric cell type.
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ(book.rows[1][c].type, QStringLiteral("n")) << c;

    shownRows.clear();
    // The action from above is still set, so it collects the product rows as well and exports over
    // the same file.
    w->SSCommand2[6]->click();
    shownRows.sort();
    // P7 was sold at 0.1 and 0.2 and so has two rows. In the row of P8 the same figure appears in
    // both formats: 1012.720 as a price, 1,012.72 as money.
    EXPECT_EQ(shownRows, (QStringList{QStringLiteral("P7|铆钉|M6|0.100|1|0.10|0.050|0.05|0.05"),
                                      QStringLiteral("P7|铆钉|M6|0.200|1|0.20|0.100|0.10|0.10"),
                                      QStringLiteral("P8|角钢|M6|1012.720|1|1,012.72|1000.000|1,000.00|12.72")}));
}

TEST_F(QueryTest, AFailingStatementShowsItsErrorAndAnEmptyList) {
    TongJiList t;
    // No such column exists, so the query fails when it runs and not earlier.
    t.sql = QStringLiteral("select 没有这列 from DV_统计基表");
    t.load();
    // The error is reported once, and load() returns normally and leaves a grid that can still be
    // used.
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:TongJiList，过程：chaxun,")));
    EXPECT_EQ(t.Grid1->dataRowCnt(), 0);
    // This button also empties the statement, so the failed query does not stay in the window.
    t.Command1[9]->click();
    EXPECT_TRUE(t.sql.isEmpty());
}

// ---------------------------------------------------------------- faces

TEST_F(QueryTest, MainWindowOpensTheStatisticsAndStatementFaces) {
    // The periods filled in below depend on today; in February 2024 the month ends on the 29th.
    core::dates::FixedClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    apptest::StandIn query(ChaXunTJ::kName, [] { return new ChaXunTJ; });
    MainForm main;
    struct Face {
        int button;
        bool statistics;
        QString from, to;
    };
    // Button 9 opens the statistics with the whole year as its period, button 13 the statement
    // with the current month.
    for (const Face &f : {Face{9, true, "2024-01-01", "2024-12-31"}, Face{13, false, "2024-02-01", "2024-02-29"}}) {
        bool seen = false;
        // Set anew on each pass, because the action refers to the "f" and "seen" of that pass.
        modal.actions[ChaXunTJ::kName] = [&](QWidget *shownWindow) {
            auto *q = static_cast<ChaXunTJ *>(shownWindow);
            seen = true;
            // isVisibleTo asks whether the frame would show together with its window, so the
            // answer does not depend on the window being on the screen.
            EXPECT_EQ(q->Frame2->isVisibleTo(q), f.statistics);
            EXPECT_EQ(q->Frame3->isVisibleTo(q), !f.statistics);
            EXPECT_FALSE(q->Command[6]->isVisibleTo(q));
            EXPECT_EQ(q->text[8]->text(), f.from);
            EXPECT_EQ(q->text[9]->text(), f.to);
            // The narrow face ends before the statistics column.
            EXPECT_EQ(q->width() <= q->Frame2->x(), !f.statistics);
        };
        main.SSCommand2_Click(f.button);
        // The expectations above sit inside the action; without this check they would pass
        // unnoticed if no window had opened.
        EXPECT_TRUE(seen) << f.button;
    }
}

} // namespace

#include "chaxuntj_test.moc"
