// The waybill record without a window: save and reopen, the history copy and
// its navigation, the layout rows.
#include "waybill/waybillrecord.h"

#include "core/mainmodule.h"
#include "tests/common/historyindex.h"
#include "tests/common/testenv.h"

#include <QDateTime>

using waybill::Waybill;

namespace {

// Shorthand for the program's one database; the tests count on its waybill tables being empty when
// they start, as the keys 1 and 8 expected below show.
platform::Database &db() { return MainModule::db(); }

const QString kSample = QStringLiteral("通用快递单(样例)");
const QDateTime kNoon(QDate(2024, 5, 6), QTime(12, 30, 15));

// The tag must match an entry of fieldTags() exactly: indexOf gives -1 for an unknown one, and the
// callers' size_t cast would turn that into an index far past the array.
int fieldIndex(const char *tag) { return int(waybill::fieldTags().indexOf(QString::fromUtf8(tag))); }

// Every field holds "<tag>#<mark>", ticks 1 and 3 set.
Waybill filled(const QString &mark) {
    Waybill w;
    w.templateName = kSample;
    for (int i = 0; i < waybill::kFieldCount; ++i)
        w.fields[size_t(i)] = waybill::fieldTags()[i] + QLatin1Char('#') + mark;
    // Ticks count from 0 here and from 1 in the column names, so indexes 0 and 2 are 勾选1 and 勾选3.
    w.ticks[0] = w.ticks[2] = true;
    return w;
}

class RecordTest : public HomeTest {};

TEST_F(RecordTest, TagListsNameEveryColumnOnceAndTheHistoryHoldsThemAll) {
    const QStringList all = waybill::historyCopiedColumns();
    // A set drops duplicates, so the two sizes agree only when no column is named twice.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    const QStringList history = db().columns(waybill::kHistoryTable);
    const QStringList work = db().columns(waybill::kWorkTable);
    for (const QString &c : all) {
        EXPECT_TRUE(history.contains(c)) << c.toStdString();
        EXPECT_TRUE(work.contains(c)) << c.toStdString();
    }
    EXPECT_TRUE(all.contains(QStringLiteral("快递单号")));
    EXPECT_TRUE(all.contains(QStringLiteral("勾选14")));
}

TEST_F(RecordTest, SavedWorkRowIsReturnedAsStoredAndReopensAsSaved) {
    Waybill w = filled(QStringLiteral("A"));
    // Hidden by the layout: stored as NULL.
    w.fieldShown[size_t(fieldIndex("自定义1"))] = false;
    // Index 1 is the column 勾选2, expected as NULL below.
    w.tickShown[1] = false;
    // The apostrophe would end an SQL string early if the value were pasted into the statement as
    // it is.
    w.fields[size_t(fieldIndex("收件人地址"))] = QStringLiteral("O'Brien路1号");

    const platform::RecordSet saved = waybill::saveWorkRow(db(), w, kNoon);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.value(0, QStringLiteral("序号")).toLongLong(), 1);
    EXPECT_EQ(saved.text(0, QStringLiteral("单据状态")), QStringLiteral("未打印"));
    EXPECT_EQ(saved.text(0, QStringLiteral("开单日期")), QStringLiteral("2024-05-06"));
    EXPECT_EQ(saved.text(0, QStringLiteral("开单时间")), QStringLiteral("12:30:15"));
    EXPECT_TRUE(saved.isNull(0, QStringLiteral("自定义1")));
    EXPECT_TRUE(saved.isNull(0, QStringLiteral("勾选2")));
    EXPECT_EQ(saved.text(0, QStringLiteral("勾选1")), QStringLiteral("√"));
    EXPECT_EQ(saved.text(0, QStringLiteral("勾选4")), QString());
    // QString() compares equal to an empty string, so the line above cannot tell '' from NULL.
    // This one can: a tick that is shown but not set is stored as empty text, a hidden one as
    // NULL.
    EXPECT_FALSE(saved.isNull(0, QStringLiteral("勾选4")));

    // A second save replaces the one work row.
    Waybill second = filled(QStringLiteral("B"));
    waybill::saveWorkRow(db(), second, kNoon);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_业务_快递_开单")).toInt(), 1);
    // The replacing save uses key 1 again, so the second waybill is found under the same key as
    // the first.
    const std::optional<Waybill> back = waybill::loadRow(db(), waybill::kWorkTable, 1);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->templateName, kSample);
    EXPECT_EQ(back->fields, second.fields);
    EXPECT_EQ(back->ticks, second.ticks);
    // A key without a row gives an empty optional, not a blank waybill.
    EXPECT_FALSE(waybill::loadRow(db(), waybill::kWorkTable, 2).has_value());
}

TEST_F(RecordTest, PrintedRecordGoesIntoTheHistoryWithTheKeyOfTheTable) {
    platform::RecordSet printed = waybill::saveWorkRow(db(), filled(QStringLiteral("A")), kNoon);
    // Puts key 7 into the history first. The copies must then get 8 and 9, which shows that the
    // key follows the table's largest and is not the work row's own 1.
    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 模板名称) values (7, 'x')"));
    // A day after kNoon, so the dates checked below tell the time of printing from the time of
    // saving.
    const QDateTime later(QDate(2024, 5, 7), QTime(8, 0, 0));

    // The result says whether the state changed, not whether a row was added: the first call turns
    // 未打印 into 已打印 and gives true. The caller's record is updated too, as is the work row.
    EXPECT_TRUE(waybill::recordPrinted(db(), printed, later));
    EXPECT_EQ(printed.text(0, QStringLiteral("单据状态")), QStringLiteral("已打印"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 单据状态 from KD_业务_快递_开单")).toString(), QStringLiteral("已打印"));
    // Printed again: the state had changed already, one more history row.
    EXPECT_FALSE(waybill::recordPrinted(db(), printed, later));

    const platform::RecordSet h =
        db().query(QStringLiteral("select * from KD_业务_快递_开单_OK where 序号 > 7 order by 序号"));
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h.value(0, QStringLiteral("序号")).toLongLong(), 8);
    EXPECT_EQ(h.value(1, QStringLiteral("序号")).toLongLong(), 9);
    // Both copies carry the printing time: 开单日期 was saved as 2024-05-06 and reads 2024-05-07 here.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(h.text(r, QStringLiteral("开单日期")), QStringLiteral("2024-05-07"));
        EXPECT_EQ(h.text(r, QStringLiteral("最后修改时间")), QStringLiteral("08:00:00"));
        EXPECT_EQ(h.text(r, QStringLiteral("单据状态")), QStringLiteral("已打印"));
    }
    const std::optional<Waybill> copy = waybill::loadRow(db(), waybill::kHistoryTable, 8);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->fields, filled(QStringLiteral("A")).fields);
    EXPECT_EQ(copy->ticks, filled(QStringLiteral("A")).ticks);
}

// The print end that makes the 256th waiting row takes them all into the
// keyword index, once its own transaction is over.
TEST_F(RecordTest, ThePrintEndThatFillsTheIndexsShareTakesTheWaitingRowsIn) {
    namespace hs = core::historysearch;
    // Starts the count of waiting rows at zero, so that only the rows added below are counted.
    testenv::historyIndexCaughtUp(db());
    {
        platform::Transaction t(db());
        // Runs from 1 to kKeepUpAt - 1, leaving the table one row short of the limit: 255 rows for
        // a limit of 256.
        for (int k = 1; k < hs::kKeepUpAt; ++k)
            db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 收件人姓名) values (?, ?)"),
                      {k, QStringLiteral("收件人%1").arg(k)});
        t.commit();
    }
    // Asserted before printing, since the zero expected afterwards means something only if rows
    // were waiting.
    ASSERT_EQ(hs::behind(db()), hs::kKeepUpAt - 1);
    platform::RecordSet printed = waybill::saveWorkRow(db(), filled(QStringLiteral("A")), kNoon);
    EXPECT_TRUE(waybill::recordPrinted(db(), printed, kNoon));
    EXPECT_EQ(hs::behind(db()), 0);
    // Taking the rows in must not leave a line in the log either.
    EXPECT_EQ(testenv::logLines(home->path()), QStringList());
}

TEST_F(RecordTest, HistoryNavigationSkipsGapsAndStopsAtTheEnds) {
    // The keys 4 to 8 are the gap; 2 and 9 are the ends.
    for (qint64 k : {2, 3, 9})
        db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK (序号, 模板名称) values (?, 'x')"), {k});
    struct Case {
        // Empty stands for a position outside the history, from which going back leads to the
        // newest row.
        std::optional<qint64> from;
        std::optional<qint64> previous, next;
    };
    // The last case starts from 5, which has no row: the neighbours are still found by comparing
    // keys, 3 below and 9 above.
    const Case cases[] = {
        {std::nullopt, 9, std::nullopt}, {9, 3, std::nullopt}, {3, 2, 9}, {2, std::nullopt, 3}, {5, 3, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from ? *c.from : -1);
        EXPECT_EQ(waybill::previousHistoryKey(db(), c.from), c.previous);
        // nextHistoryKey takes a plain key, so the case without a starting key can only be asked
        // for its previous one.
        if (c.from) {
            EXPECT_EQ(waybill::nextHistoryKey(db(), *c.from), c.next);
        }
    }
    EXPECT_EQ(waybill::newestHistoryKey(db()), 9);
    EXPECT_TRUE(waybill::historyHas(db(), 3));
    EXPECT_FALSE(waybill::historyHas(db(), 5));
    db().exec(QStringLiteral("delete from KD_业务_快递_开单_OK"));
    // An empty table has no newest key; the answer is an empty optional and not 0.
    EXPECT_EQ(waybill::newestHistoryKey(db()), std::nullopt);
}

TEST_F(RecordTest, LengthsConvertAtFifteenTwipsAPixel) {
    EXPECT_EQ(waybill::kTwipsPerPixel, 15.0);
    // 307.5 / 15 is 20.5 and goes up to 21, while 22 / 15 is about 1.47 and goes down to 1.
    EXPECT_EQ(waybill::pixelsOf(QRectF(1500, 307.5, 2250, 22)), QRect(100, 21, 150, 1));
    EXPECT_EQ(waybill::twipsOf(QRect(100, 20, 150, 2)), QRectF(1500, 300, 2250, 30));
    EXPECT_EQ(waybill::twipsText(1234.5f), QStringLiteral("1234.5"));
    EXPECT_EQ(waybill::twipsText(2500.0f), QStringLiteral("2500"));
    // A float holds this number exactly, being below 2^24. The text must show all eight digits,
    // where a six-digit format would switch to an exponent.
    EXPECT_EQ(waybill::twipsText(12345678.0f), QStringLiteral("12345678"));
}

TEST_F(RecordTest, LayoutRowsAreAddedUpdatedAndReadBackShownOnly) {
    const QString name = QStringLiteral("新模板");
    // The second row is hidden and has a fractional top; it is missing from shownLayout and is
    // checked by direct queries further down.
    std::vector<waybill::LayoutRow> rows{
        {QStringLiteral("Text1(13)"), QStringLiteral("收件人姓名"), QRectF(3000, 3000, 1500, 300), true},
        {QStringLiteral("Text1(2)"), QStringLiteral("寄件人姓名"), QRectF(3000, 4500.5, 1500, 300), false},
        {QStringLiteral("Image1"), QStringLiteral("快递单底片"), QRectF(0, 0, 13530, 6645), true},
    };
    waybill::saveLayout(db(), name, QStringLiteral("KuaiDiDan"), rows);
    std::vector<waybill::LayoutRow> shown = waybill::shownLayout(db(), name);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].control, QStringLiteral("Text1(13)"));
    EXPECT_EQ(shown[0].twips, QRectF(3000, 3000, 1500, 300));
    // With Text1(2) left out, index 1 is the picture row.
    EXPECT_EQ(shown[1].tag, QStringLiteral("快递单底片"));

    // An update moves the row and keeps its visibility and window name.
    rows[0].twips.moveLeft(3015);
    // This must have no effect on the stored row: two rows are still shown after the save.
    rows[0].shown = false;
    waybill::saveLayout(db(), name, QStringLiteral("别的窗体"), rows);
    shown = waybill::shownLayout(db(), name);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].twips.left(), 3015);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(distinct 窗体名称) from KD_界面设置 where 模板名称=?"), {name}).toInt(), 1);
    // The hidden row can be read only from the table itself. Its lengths are stored as text, whole
    // numbers without a decimal point.
    EXPECT_EQ(db().scalar(QStringLiteral("select 左部 from KD_界面设置 where 模板名称=? and 控件名称='Text1(2)'"), {name})
                  .toString(),
              QStringLiteral("3000"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 顶部 from KD_界面设置 where 模板名称=? and 控件名称='Text1(2)'"), {name})
                  .toString(),
              QStringLiteral("4500.5"));

    // A row that fails takes the rows before it back with it.
    db().exec(QStringLiteral("create trigger 满 before update on KD_界面设置 when new.控件名称 = 'Image1' "
                             "begin select raise(abort, '磁盘已满'); end"));
    // Row 0 is written before Image1 sets off the trigger, so 9000 has already been stored when
    // the save fails. Reading 3015 afterwards shows that it was undone.
    rows[0].twips.moveLeft(9000);
    EXPECT_THROW(waybill::saveLayout(db(), name, QStringLiteral("KuaiDiDan"), rows), platform::DbError);
    EXPECT_EQ(waybill::shownLayout(db(), name)[0].twips.left(), 3015);
    // The failed save must also end its transaction, or later statements would still run inside
    // it.
    EXPECT_FALSE(db().inTransaction());
}

} // namespace
