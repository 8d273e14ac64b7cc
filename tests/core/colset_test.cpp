/*
 * Tests how a grid's column settings survive in KD_表格列设置, whose rows name a window, a grid, a
 * field and its caption. get_ColSQL turns those rows into a SELECT, the query fills the grid,
 * apply_ColSet puts the stored widths and hidden flags on the columns, and save_ColSet writes the
 * user's widths and order back. KuaiDiDanColSet edits the shown flag in the same table. The steps
 * of a test share the MainModule database, so a later load sees what an earlier save or click
 * stored. Where a ColSource limits the SELECT, apply_ColSet needs the same one, or widths would
 * land on the wrong columns.
 */
#include "core/colset.h"
#include "core/kuaididancolset.h"
#include "core/mainmodule.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "tests/common/testenv.h"

#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QWidget>

using mdl_fpspead7::ColSource;
using platform::Grid;

namespace {

const QString kForm = QStringLiteral("KuaiDiDanList");
const QString kTable = QStringLiteral("KD_业务_快递_开单_OK");
// This one constant is the allowed computed form, the stored field and part of the expected SQL,
// so the three stay equal character for character.
const QString kPrintTime = QStringLiteral("(最后修改日期 || ' ' || 最后修改时间)");
// Stops before FROM, as the result of get_ColSQL does, so the same tail can be appended to either.
const QString kFixed = QStringLiteral("SELECT 序号 as 流水号,模板名称,收件人姓名 as 收件人,收件人地址,") + kPrintTime +
                       QStringLiteral(" as 打印时间");

// Names the table whose columns may appear in a SELECT, plus the one expression that is allowed
// although it is no column.
ColSource historySource() { return ColSource{kTable, {kPrintTime}}; }

// The caption → field mapping of a history-like list.
QString historyField(const QString &caption) {
    if (caption == QStringLiteral("流水号"))
        return QStringLiteral("序号");
    if (caption == QStringLiteral("收件人"))
        return QStringLiteral("收件人姓名");
    if (caption == QStringLiteral("打印时间"))
        return kPrintTime;
    // The captions left over, 模板名称 and 收件人地址, are field names already and map to themselves.
    return caption;
}

// A list window as the history and address books build it: the SELECT from
// the settings when there are any, else the fixed list; then the settings.
struct ListWindow {
    // Must stay declared before grid: the grid is built as a child of frm, and frm deletes it on
    // destruction, so the raw pointer needs no delete.
    QWidget frm;
    Grid *grid;
    ListWindow() : grid(new Grid(&frm)) {
        // The settings rows are found by these two object names; insertRow writes the same pair,
        // so they have to agree.
        frm.setObjectName(kForm);
        grid->setObjectName(QStringLiteral("Grid1"));
    }
    QString load() {
        QString select = mdl_fpspead7::get_ColSQL(kForm, grid, historySource());
        if (select.isEmpty())
            select = kFixed;
        const QString sql = select + QStringLiteral(" FROM ") + kTable + QStringLiteral(" WHERE 1=1 order by 序号 desc");
        // The order matters: columns exist once the data source is set, and the stored settings go
        // last so that they have the final word over the general style.
        grid->setDataSource(MainModule::db().query(sql));
        mdl_fpspead7::set_SpreadStyle(grid);
        mdl_fpspead7::apply_ColSet(kForm, grid, historySource());
        return select;
    }
    QStringList headers() const {
        QStringList h;
        // Columns count from 1, and row 0 holds the captions; text() takes the column first, then
        // the row.
        for (int c = 1; c <= grid->maxCols(); ++c)
            h << grid->text(c, 0);
        return h;
    }
    // Turns the 0-based list index into a 1-based column. A missing caption gives -1 + 1 = 0,
    // which is no data column.
    int colOf(const QString &caption) const { return int(headers().indexOf(caption)) + 1; }
};

class ColSet : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The first test reads these values back: 7 as 流水号, and date and time joined by kPrintTime
        // into 2024-03-01 09:30:00.
        db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK(序号,模板名称,收件人姓名,收件人地址,最后修改日期,最后修改时间)"
                                 " values(7,'圆通','张三','杭州市西湖区文三路1号','2024-03-01','09:30:00')"));
    }
    platform::Database &db() { return MainModule::db(); }
    // The extra condition is appended after 1=1, so it must begin with "and"; left empty, it
    // counts the whole table.
    qint64 count(const QString &where = {}, const QVariantList &params = {}) {
        return db().scalar(QStringLiteral("select count(*) from KD_表格列设置 where 1=1 ") + where, params).toLongLong();
    }
    // Adds one settings row for Grid1. 序号 identifies the row and is the highest so far plus one,
    // with ifnull making it 1 in an empty table; the order argument goes to 顺序号, the column's
    // place in the list.
    void insertRow(int order, const QString &field, const QString &caption, const QVariant &shown,
                   const QVariant &width, const QString &form = kForm) {
        db().exec(QStringLiteral("insert into KD_表格列设置(序号,顺序号,窗体名,控件名,字段名,显示名,显示,宽度)"
                                 " values((select ifnull(max(序号),0)+1 from KD_表格列设置),?,?,'Grid1',?,?,?,?)"),
                  {order, form, field, caption, shown, width});
    }
    QString logText() const {
        // The log is one file per day, named by the date, and its GBK bytes must be decoded before
        // Chinese text can be searched in it.
        const QString file = home->path(QStringLiteral("Log/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                        QStringLiteral(".log"));
        return platform::gbk::decode(testenv::fileBytes(file));
    }
};

TEST_F(ColSet, OrderCaptionsHiddenColumnsAndWidthsSurviveAReopen) {
    ListWindow first;
    EXPECT_EQ(first.load(), kFixed); // no settings yet: the fixed list
    ASSERT_EQ(first.headers(), (QStringList{"流水号", "模板名称", "收件人", "收件人地址", "打印时间"}));

    // The width the list gave 流水号 without settings is stored as it is.
    const double serialWidth = first.grid->colWidth(first.colOf("流水号"));
    // The user moves 打印时间 to second place and widens two columns.
    ASSERT_TRUE(first.grid->moveColumn(5, 2));
    // Columns are looked up by caption because the move has renumbered them: 打印时间 is now 2 and
    // 收件人地址 is 5.
    first.grid->setColWidth(first.colOf("收件人地址"), 30);
    first.grid->setColWidth(first.colOf("打印时间"), 17.5);
    EXPECT_TRUE(mdl_fpspead7::save_ColSet(&first.frm, first.grid, historyField));
    // One row per column of the list.
    EXPECT_EQ(count(), 5);

    // In the settings window the user unticks 模板名称.
    KuaiDiDanColSet w;
    // Drives the settings window directly instead of through jk1, which would run it as a modal
    // dialog.
    w.init_grid();
    w.jiazai(kForm, QStringLiteral("Grid1"));
    // Rows count from 1, so 0 means not found, and the assertion below stops the test before it
    // clicks the header row.
    int row = 0;
    for (int r = 1; r <= w.Grid1->maxRows(); ++r)
        if (w.Grid1->text(4, r) == QStringLiteral("模板名称"))
            row = r;
    ASSERT_GT(row, 0);
    // Column 5 holds the tick. The click alone has to store the change, since no save call follows
    // it.
    w.Grid1->userClick(5, row);

    // A second window starts from the database alone, so whatever it shows must have been stored.
    ListWindow again;
    // The SELECT follows the stored order, with 打印时间 second. The unticked 模板名称 is still selected;
    // it is hidden in the grid, which keeps stored rows and grid columns in step.
    EXPECT_EQ(again.load(), QStringLiteral("SELECT 序号 AS 流水号, ") + kPrintTime +
                                QStringLiteral(" AS 打印时间, 模板名称 AS 模板名称, 收件人姓名 AS 收件人, 收件人地址 AS 收件人地址"));
    EXPECT_EQ(again.headers(), (QStringList{"流水号", "打印时间", "模板名称", "收件人", "收件人地址"}));
    EXPECT_EQ(again.grid->text(1, 1), QStringLiteral("7"));
    EXPECT_EQ(again.grid->text(2, 1), QStringLiteral("2024-03-01 09:30:00"));
    EXPECT_EQ(again.grid->text(4, 1), QStringLiteral("张三"));
    EXPECT_TRUE(again.grid->colHidden(3));
    for (int c : {1, 2, 4, 5})
        EXPECT_FALSE(again.grid->colHidden(c)) << c;
    EXPECT_DOUBLE_EQ(again.grid->colWidth(2), 17.5);
    EXPECT_DOUBLE_EQ(again.grid->colWidth(5), 30);
    EXPECT_DOUBLE_EQ(again.grid->colWidth(1), serialWidth);
    // Address columns are left-aligned, the others centred; all vertically centred.
    EXPECT_EQ(again.grid->colAlignment(5), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(again.grid->colAlignment(4), Qt::AlignCenter);
    EXPECT_EQ(again.grid->colAlignment(1), Qt::AlignCenter);
}

TEST_F(ColSet, SavingAgainUpdatesOnlyWidthAndPlaceOfEachCaption) {
    ListWindow list;
    list.load();
    mdl_fpspead7::save_ColSet(&list.frm, list.grid, historyField);
    // Set behind the grid's back: the column is still visible there, so a save that rewrote 显示
    // from the grid would undo this 0.
    db().exec(QStringLiteral("update KD_表格列设置 set 显示=0 where 显示名='收件人'"));
    // Sorted by 序号, as the later query is, so the two results can be compared row by row.
    const auto before = db().query(QStringLiteral("select 序号,字段名,显示 from KD_表格列设置 order by 序号"));

    // Read while 模板名称 is still column 2, and formatted with 15 digits to compare with the stored
    // text.
    const QString templateWidth = QString::number(list.grid->colWidth(2), 'g', 15); // 模板名称
    // 流水号 goes from place 1 to 5, and the other four move up by one, so 模板名称 becomes 1.
    ASSERT_TRUE(list.grid->moveColumn(1, 5));
    list.grid->setColWidth(5, 4.25);
    // A mapping that answers differently must not rewrite stored fields.
    EXPECT_TRUE(mdl_fpspead7::save_ColSet(&list.frm, list.grid, [](const QString &) { return QStringLiteral("x"); }));

    const auto after = db().query(QStringLiteral("select 序号,字段名,显示,显示名,顺序号,宽度 from KD_表格列设置 order by 序号"));
    // Still five rows: the second save updated the existing ones and inserted none.
    ASSERT_EQ(after.size(), 5);
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after.text(i, "序号"), before.text(i, "序号"));
        EXPECT_EQ(after.text(i, "字段名"), before.text(i, "字段名"));
        EXPECT_EQ(after.text(i, "显示"), before.text(i, "显示"));
    }
    // The rows are in 序号 order, not in column order, so a caption has to be searched for.
    auto rowOf = [&](const QString &caption) {
        for (int i = 0; i < after.size(); ++i)
            if (after.text(i, "显示名") == caption)
                return i;
        return -1;
    };
    EXPECT_EQ(after.text(rowOf("流水号"), "顺序号"), QStringLiteral("5"));
    EXPECT_EQ(after.text(rowOf("流水号"), "宽度"), QStringLiteral("4.25"));
    EXPECT_EQ(after.text(rowOf("模板名称"), "顺序号"), QStringLiteral("1"));
    EXPECT_EQ(after.text(rowOf("模板名称"), "宽度"), templateWidth);
    EXPECT_EQ(after.text(rowOf("收件人"), "显示"), QStringLiteral("0"));
}

// The caller's own routine, found by name when no mapping is passed.
class NamedWindow : public QWidget {
    Q_OBJECT
public:
    // Q_INVOKABLE puts the method into the meta-object, which is what lets it be called by name.
    // The f_ prefix shows in the stored field that this routine supplied it.
    Q_INVOKABLE QString Get_ZD_by_XSMC(const QString &XianShiMC) { return QStringLiteral("f_") + XianShiMC; }
};

TEST_F(ColSet, InsertedRowsTakeTheWindowsOwnMappingOrAnEmptyField) {
    struct Case {
        QWidget *frm;
        QString form;
        QString field;
    };
    NamedWindow named;
    named.setObjectName(QStringLiteral("ShouJianRenList"));
    QWidget plain;
    plain.setObjectName(QStringLiteral("FaJianRenList"));
    // The plain QWidget has no such routine, so its rows are stored with an empty field.
    const Case cases[] = {{&named, "ShouJianRenList", "f_姓名"}, {&plain, "FaJianRenList", ""}};
    for (const Case &c : cases) {
        // Both cases name their grid Grid1, so the window name alone tells their rows apart.
        Grid grid;
        grid.setObjectName(QStringLiteral("Grid1"));
        grid.setDataSource(db().query(QStringLiteral("select 姓名, 手机 from DT_收件人")));
        mdl_fpspead7::save_ColSet(c.frm, &grid);
        const auto rs = db().query(QStringLiteral("select 顺序号,字段名,显示,宽度,控件名 from KD_表格列设置 where 窗体名=? and 显示名='姓名'"),
                                   {c.form});
        ASSERT_EQ(rs.size(), 1) << c.form.toStdString();
        EXPECT_EQ(rs.text(0, "字段名"), c.field);
        // A new row is marked as shown with -1, whereas a tick in the settings window stores 1;
        // both count as shown.
        EXPECT_EQ(rs.text(0, "显示"), QStringLiteral("-1"));
        EXPECT_EQ(rs.text(0, "顺序号"), QStringLiteral("1"));
        EXPECT_EQ(rs.text(0, "宽度"), QStringLiteral("9"));
        EXPECT_EQ(rs.text(0, "控件名"), QStringLiteral("Grid1"));
    }
}

TEST_F(ColSet, AStoredWidthThatReadsZeroBecomesFive) {
    struct Case {
        QVariant stored;
        double width;
    };
    // Zero, Null, empty text and text that is no number all read as 0 and give 5. The last case
    // shows that 5 is a replacement and not a lower limit: a stored 3 stays 3.
    const Case cases[] = {{"0", 5}, {QVariant(), 5}, {"", 5}, {"宽", 5}, {"12.5", 12.5}, {"3", 3}};
    for (const Case &c : cases) {
        // Without this, the rows of earlier cases would still be there and take the first places
        // in the order.
        db().exec(QStringLiteral("delete from KD_表格列设置"));
        insertRow(1, "序号", "流水号", -1, c.stored);
        // A control column: its width has to stay 20 whatever the first row holds.
        insertRow(2, "模板名称", "模板名称", -1, "20");
        Grid grid;
        grid.setObjectName(QStringLiteral("Grid1"));
        grid.setDataSource(db().query(QStringLiteral("select 序号 as 流水号, 模板名称 from KD_业务_快递_开单_OK")));
        mdl_fpspead7::apply_ColSet(kForm, &grid);
        EXPECT_DOUBLE_EQ(grid.colWidth(1), c.width) << c.stored.toString().toStdString();
        EXPECT_DOUBLE_EQ(grid.colWidth(2), 20);
    }
}

TEST_F(ColSet, NoRowsGiveNoSelectAndColumnsAsWideAsTheirCaptions) {
    insertRow(1, "序号", "流水号", 0, "1", QStringLiteral("FaJianRenList")); // another window's row
    // The empty result is the signal on which ListWindow::load falls back to its fixed list.
    EXPECT_EQ(mdl_fpspead7::get_ColSQL(kForm, QStringLiteral("Grid1"), historySource()), QString());
    Grid grid;
    grid.setObjectName(QStringLiteral("Grid1"));
    grid.setDataSource(db().query(kFixed + QStringLiteral(" FROM KD_业务_快递_开单_OK")));
    grid.setColWidth(2, 14);
    // With nothing stored, apply_ColSet has to leave the hidden state as it finds it.
    grid.setColHidden(3, true);
    mdl_fpspead7::apply_ColSet(kForm, &grid, historySource());
    // Called with and without a source, since both forms must cope with a grid that has no rows.
    mdl_fpspead7::apply_ColSet(kForm, &grid);
    // Nothing stored: each column fits its caption in the header's font.
    const QFontMetrics fm = grid.horizontalHeader()->fontMetrics();
    for (int col = 1; col <= grid.maxCols(); ++col)
        EXPECT_GT(Grid::widthToPixels(grid.colWidth(col)), fm.horizontalAdvance(grid.text(col, 0)))
            << grid.text(col, 0).toStdString();
    EXPECT_TRUE(grid.colHidden(3));
    EXPECT_FALSE(grid.colHidden(1));
    // Without settings the alignment stays left; the first test shows the same column centred once
    // rows are stored.
    EXPECT_EQ(grid.colAlignment(1), Qt::AlignLeft | Qt::AlignVCenter);
}

// A stored field gets into the SELECT if it is a column of the source's table or equals one of its
// computed forms; other rows are dropped and logged, and the remaining ones still work.
TEST_F(ColSet, AStoredExpressionThatIsNoColumnIsNeverExecuted) {
    // Each of these would change or reveal data if it reached the SELECT.
    const QStringList bad = {
        QStringLiteral("(select group_concat(显示名) from KD_表格列设置)"),
        QStringLiteral("序号 AS a FROM KD_表格列设置; DROP TABLE KD_表格列设置; --"),
        QStringLiteral("收件人姓名 || '!'"),
        QStringLiteral("format(最后修改日期+最后修改时间,'yyyy-mm-dd hh:mm:ss')"),
        QStringLiteral("不存在的列"),
        QString(),
    };
    insertRow(1, "序号", "流水号", -1, "6");
    // The six bad rows take places 2 to 7, between good ones, so that dropping them shifts the
    // columns that follow.
    int order = 2;
    for (const QString &f : bad) {
        insertRow(order, f, QStringLiteral("坏%1").arg(order), -1, "40");
        ++order;
    }
    insertRow(order++, "收件人地址", "收件人地址", -1, "25");
    insertRow(order++, kPrintTime, "打印时间", -1, "16");
    insertRow(order++, "收件人姓名", "收件 人\"", -1, "11"); // a caption that needs quoting
    insertRow(order++, "模板名称", "", -1, "12");           // no caption: no alias to give

    const QString select = mdl_fpspead7::get_ColSQL(kForm, QStringLiteral("Grid1"), historySource());
    // A caption with a space or a quote is put in double quotes with inner quotes doubled, so 收件
    // 人" becomes "收件 人""". Plain captions stay bare.
    EXPECT_EQ(select, QStringLiteral("SELECT 序号 AS 流水号, 收件人地址 AS 收件人地址, ") + kPrintTime +
                          QStringLiteral(" AS 打印时间, 收件人姓名 AS \"收件 人\"\"\""));
    const auto rs = db().query(select + QStringLiteral(" FROM KD_业务_快递_开单_OK"));
    // The database undoes the quoting, so the column heading is the caption as it was stored.
    EXPECT_EQ(rs.columns, (QStringList{"流水号", "收件人地址", "打印时间", "收件 人\""}));
    EXPECT_TRUE(db().hasTable(QStringLiteral("KD_表格列设置")));

    // Each dropped row leaves a line in the error log.
    const QString log = logText();
    // Six bad fields plus the row without a caption make seven entries.
    EXPECT_EQ(log.count(QStringLiteral("mdl_fpspead7, get_ColSQL")), bad.size() + 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DROP TABLE KD_表格列设置")));

    // Applying with the same source skips the same rows, so each width lands
    // on the column its caption heads.
    Grid grid;
    grid.setObjectName(QStringLiteral("Grid1"));
    grid.setDataSource(rs);
    mdl_fpspead7::apply_ColSet(kForm, &grid, historySource());
    // The kept rows have places 1, 8, 9 and 10 but fill columns 1 to 4. If dropped rows were
    // counted, column 2 would get 40 instead of 25.
    EXPECT_DOUBLE_EQ(grid.colWidth(1), 6);
    EXPECT_DOUBLE_EQ(grid.colWidth(2), 25);
    EXPECT_DOUBLE_EQ(grid.colWidth(3), 16);
    EXPECT_DOUBLE_EQ(grid.colWidth(4), 11);
    EXPECT_EQ(grid.colAlignment(2), Qt::AlignLeft | Qt::AlignVCenter);

    // A table name that is no table allows only the computed forms.
    EXPECT_EQ(mdl_fpspead7::get_ColSQL(kForm, QStringLiteral("Grid1"), ColSource{"没有这个表", {kPrintTime}}),
              QStringLiteral("SELECT ") + kPrintTime + QStringLiteral(" AS 打印时间"));
}

TEST_F(ColSet, SettingsWindowListsTheGridsRowsAndStoresTicksAtOnce) {
    // Inserted out of order, so the listing below proves that the window sorts by 顺序号.
    insertRow(2, "收件人地址", "收件人地址", -1, "25");
    insertRow(1, "序号", "流水号", 0, "6");
    // A stored 1 next to the -1 and 0 above: the window shows both non-zero values as 1.
    insertRow(3, "模板名称", "模板名称", 1, "9");
    // Another window's row, which must be neither listed nor changed.
    insertRow(1, "姓名", "姓名", -1, "9", QStringLiteral("ShouJianRenList"));

    QWidget owner;
    owner.setObjectName(kForm);
    QWidget *shownOwner = nullptr;
    QString shownTitle;
    QStringList listed, visible;
    QStringList ticks;
    // Stands in for the user while jk1 runs the window. What it sees is copied into locals,
    // because the window is gone by the time of the checks.
    platform::setModalAnswerer([&](QWidget *w) {
        auto *d = qobject_cast<KuaiDiDanColSet *>(w);
        shownOwner = w->parentWidget();
        shownTitle = w->windowTitle();
        for (int r = 1; r <= d->Grid1->maxRows(); ++r) {
            listed << d->Grid1->text(4, r);
            ticks << d->Grid1->text(5, r);
        }
        for (int c = 1; c <= d->Grid1->maxCols(); ++c)
            if (!d->Grid1->colHidden(c))
                visible << d->Grid1->text(c, 0);
        // The user unticks 收件人地址 and ticks 流水号.
        d->Grid1->userClick(5, 2);
        d->Grid1->userClick(5, 1);
        d->Grid1->userClick(3, 3); // not the tick column: nothing stored
        return 0;
    });
    {
        KuaiDiDanColSet w;
        w.jk1(&owner, QStringLiteral("Grid1"));
        EXPECT_EQ(w.formName(), kForm);
    }
    // The answerer captures locals by reference, so it must not stay installed after this test.
    platform::setModalAnswerer({});

    EXPECT_EQ(shownOwner, &owner);
    EXPECT_EQ(shownTitle, QStringLiteral("表格列设置(自定义)"));
    EXPECT_EQ(listed, (QStringList{"流水号", "收件人地址", "模板名称"}));
    EXPECT_EQ(ticks, (QStringList{"0", "1", "1"}));
    EXPECT_EQ(visible, (QStringList{"序号", "字段名", "显示名", "显示"}));
    const auto rs = db().query(QStringLiteral("select 显示名, 显示 from KD_表格列设置 where 窗体名=? order by 顺序号"), {kForm});
    ASSERT_EQ(rs.size(), 3);
    // The clicks turned 流水号 from 0 to 1 and 收件人地址 from -1 to 0, while 模板名称 keeps its 1 despite the
    // click in column 3.
    EXPECT_EQ(rs.text(0, "显示"), QStringLiteral("1"));
    EXPECT_EQ(rs.text(1, "显示"), QStringLiteral("0"));
    EXPECT_EQ(rs.text(2, "显示"), QStringLiteral("1"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 显示 from KD_表格列设置 where 窗体名='ShouJianRenList'")).toString(),
              QStringLiteral("-1"));

    // The list shows the change at its next load.
    Grid grid;
    grid.setObjectName(QStringLiteral("Grid1"));
    grid.setDataSource(db().query(mdl_fpspead7::get_ColSQL(kForm, &grid, historySource()) +
                                  QStringLiteral(" FROM KD_业务_快递_开单_OK")));
    mdl_fpspead7::apply_ColSet(kForm, &grid, historySource());
    EXPECT_FALSE(grid.colHidden(1));
    EXPECT_TRUE(grid.colHidden(2));
    EXPECT_FALSE(grid.colHidden(3));
}

TEST_F(ColSet, HideColHidesOneColumn) {
    Grid grid;
    grid.setDataSource(db().query(kFixed + QStringLiteral(" FROM KD_业务_快递_开单_OK")));
    // Works by column number alone and needs no stored settings.
    mdl_fpspead7::hide_Col(&grid, 2);
    EXPECT_TRUE(grid.colHidden(2));
    EXPECT_FALSE(grid.colHidden(1));
    EXPECT_FALSE(grid.colHidden(3));
}

} // namespace

#include "colset_test.moc"
