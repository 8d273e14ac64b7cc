/*
 * Drives the recipient and sender address book windows against a real database file and checks
 * search, load, column settings, change, delete, export and opening from the main window. Tests
 * fill a book table, set the search box or call Command1_Click with a button number, and then read
 * the window's records, the recorded message boxes and the tables themselves. Behind the windows
 * stands a copy of each book, BookIndex::of(table); its reloads() count tells a full read from a
 * row-by-row update. Commands run synchronously, so the answers for message boxes, file dialogs
 * and modal windows must be set before the click that needs them.
 */
#include "addressbook/bookindex.h"
#include "addressbook/shoujianrenadd.h"
#include "addressbook/shoujianrenlist.h"
#include "app/mainform.h"
#include "app/registry.h"
#include "core/dbsetup.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "platform/grid/grid.h"
#include "tests/addressbook/bookfixture.h"
#include "tests/app/apptest.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>

using booktest::addRow;
using booktest::f;
using booktest::db;
using booktest::dump;
using booktest::names;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// These strings are the SQL table names, the key for BookIndex::of and the switch that picks the
// window class in the loops below.
const QString kShou = QStringLiteral("DT_收件人");
const QString kFa = QStringLiteral("DT_发件人");


// Five recipients: quotes, "%" and "_" in the data, a row without name and
// pinyin code, a 邮编 holding a digit no searched field holds.
void addRecipients(const QString &table = kShou) {
    // None of the rows passes a 拼音码, yet searches for "zs" and "oynn" find them and the export
    // shows ZS for 张三, so the code is filled in while the row is added. In this row the digit 2
    // occurs in 邮编 310012 and nowhere else, which is why the search "2" must leave it out.
    addRow(table, {1, f({{"姓名", "张三"}, {"手机", "13800138000"}, {"电话", "0571-88886666"}, {"邮编", "310012"},
                         {"公司名称", "鑫淼贸易有限公司"}, {"省份", "浙江省"}, {"城市", "杭州市"},
                         {"区县", "西湖区"}, {"详细地址", "文三路100号"}, {"备注", "老客户"}})});
    addRow(table, {2, f({{"姓名", "李四"}, {"手机", "13912345678"}, {"公司名称", "O'Brien & Co"}})});
    // 手机 is an empty string here, not NULL. The 2 in 021-5555 brings this row into the result for
    // "2", and its company name is the one that holds both "%" and "_".
    addRow(table, {3, f({{"姓名", "王小明"}, {"手机", ""}, {"电话", "021-5555"}, {"公司名称", "100%纯棉_服饰"}})});
    // With neither 姓名 nor 拼音码 this row is left out when a window loads but found by a search, so
    // the same table gives 4 records on load and 5 once the search box has been emptied.
    addRow(table, {4, f({{"手机", "13600000000"}})});
    // 编号 5 is the highest key, which the test with the deleted entry relies on: a later insert
    // without a key gets 5 again. The lower-case "abc" lets the search "ABC" show that case is
    // ignored.
    addRow(table, {5, f({{"姓名", "欧阳娜娜"}, {"手机", "15000001111"}, {"公司名称", "abc科技"}})});
}

class BookTest : public HomeTest {
protected:
    // The statement the window says it ran gives the rows it shows.
    void expectSameAsStatement(const AddressBookList &w) {
        // The statement runs on the program's own connection, so it also sees rows of a
        // transaction that is still open, just as the window does.
        const auto rs = db().query(w.listSql(), w.listParams());
        // A failed ASSERT leaves this helper only, before the null pointer is used; the calling
        // test carries on.
        ASSERT_TRUE(w.records());
        EXPECT_EQ(dump(*w.records()), dump(rs)) << w.listSql().toStdString();
    }
};

// ------------------------------------------------------------------ search

struct SearchCase {
    const char *text;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase. Without it a failing case would be printed as raw bytes instead of its search text.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

// BookTest brings the database and the message box recorder, WithParamInterface brings GetParam().
class Search : public BookTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, ShowsTheRowsOfAnyOfTheSixFieldsAndMatchesTheStatement) {
    for (const QString &table : {kShou, kFa}) {
        addRecipients(table);
        std::unique_ptr<AddressBookList> w;
        if (table == kShou)
            w = std::make_unique<ShouJianRenList>();
        else
            w = std::make_unique<FaJianRenList>();
        // The search runs inside setText, so the records can be read on the next line without
        // waiting for events.
        w->Text1->setText(QString::fromUtf8(GetParam().text));
        ASSERT_TRUE(w->records());
        EXPECT_EQ(names(*w->records()), GetParam().expected) << table.toStdString();
        EXPECT_EQ(w->Label1->text(), QStringLiteral("%1条记录").arg(GetParam().expected.size()));
        // The window is never shown here, so isVisible() would be false in any case; isVisibleTo
        // asks whether the grid would appear along with its window. It must do so even for cases
        // with no hits.
        EXPECT_TRUE(w->Grid1->isVisibleTo(w.get()));
        // maxRows leaves out the caption row, so it equals the number of records.
        EXPECT_EQ(w->Grid1->maxRows(), GetParam().expected.size());
        expectSameAsStatement(*w);
    }
    EXPECT_TRUE(boxes->calls.empty());
}

// Expected names stand in 编号 order. {""} means one row whose name is empty, while {} means no row
// at all. "1380013" is the start of 13800138000 and "5555" the end of 021-5555, so part of a
// number is enough; "  张  " finds 张三 because the blanks around the text are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(SearchCase{"ZS", {"张三"}}, SearchCase{"zs", {"张三"}}, SearchCase{"oynn", {"欧阳娜娜"}},
                      SearchCase{"1380013", {"张三"}}, SearchCase{"5555", {"王小明"}},
                      SearchCase{"贸易", {"张三"}}, SearchCase{"ABC", {"欧阳娜娜"}},
                      // 编号 2 and the phones holding a 2; 邮编 is not searched.
                      SearchCase{"2", {"李四", "王小明"}},
                      // Typed quotes, "%" and "_" are text, never SQL or wildcards.
                      SearchCase{"'", {"李四"}}, SearchCase{"O'Brien", {"李四"}}, SearchCase{"%", {"王小明"}},
                      SearchCase{"_", {"王小明"}}, SearchCase{"0%纯", {"王小明"}}, SearchCase{"\\", {}},
                      SearchCase{"  张  ", {"张三"}}, SearchCase{"nobody", {}},
                      // The row without a name appears through 编号 and 手机.
                      SearchCase{"1360", {""}}));

// The band at the window's default and smallest width: nothing overlaps and the
// hint is whole; the list's columns fit their captions and typical values.
TEST_F(BookTest, TheBandKeepsItsSizeAndColumnsFitWithoutStoredWidths) {
    ShouJianRenList w;
    w.show();
    // Both widths are taken when the list is built, before the first resize, so the first pass
    // really uses the default width.
    for (int width : {w.width(), w.minimumWidth()}) {
        SCOPED_TRACE(width);
        w.resize(width, w.height());
        // The layout places the children while events are processed; without this the geometry
        // read below could still belong to the previous width.
        QApplication::processEvents();
        EXPECT_GE(w.Frame1->width(), w.Frame1->sizeHint().width());
        EXPECT_GE(w.Label2->width(), w.Label2->fontMetrics().horizontalAdvance(w.Label2->text()));
        QList<QWidget *> parts;
        // Deeper descendants are left out because they lie inside their own parents and would
        // count as overlaps; hidden children are left out because they take no room in the band.
        for (QWidget *c : w.Frame1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                parts << c;
        for (int i = 0; i < parts.size(); ++i)
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " / " << parts[j]->objectName().toStdString();
    }
    platform::Grid *g = w.Grid1;
    const QFontMetrics cells = g->fontMetrics();
    const QMap<QString, QString> typical{{QStringLiteral("姓名"), QStringLiteral("欧阳明月")},
                                         {QStringLiteral("手机"), QStringLiteral("13800138000")},
                                         {QStringLiteral("公司名称"), QString(12, QChar(u'司'))},
                                         {QStringLiteral("详细地址"), QString(12, QChar(u'路'))}};
    // Grid columns count from 1, and row 0 holds the captions.
    for (int col = 1; col <= g->maxCols(); ++col) {
        const QString caption = g->text(col, 0);
        // colWidth is not in pixels, so it is converted before being compared with font metrics.
        // Captions are measured in the header's font and cell values in the grid's own.
        const int px = platform::Grid::widthToPixels(g->colWidth(col));
        EXPECT_GT(px, g->horizontalHeader()->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
        if (typical.contains(caption)) {
            EXPECT_GT(px, cells.horizontalAdvance(typical[caption])) << caption.toStdString();
        }
    }
}

// Loading and searching follow different rules: the load skips the row without name and code,
// while an emptied search box lists the whole table.
TEST_F(BookTest, LoadListsNamedRowsAndAnEmptiedSearchBoxListsEveryRow) {
    addRecipients();
    ShouJianRenList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("常用收件人列表"));
    // The load tests 拼音码 and 姓名 only: the row without both is missing.
    EXPECT_EQ(names(*w.records()), (QStringList{"张三", "李四", "王小明", "欧阳娜娜"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("4条记录"));
    expectSameAsStatement(w);

    // The box starts out empty, and QLineEdit signals textChanged only when the text really
    // changes. Typing "zs" first is what makes the following setText(QString()) run a search.
    w.Text1->setText(QStringLiteral("zs"));
    EXPECT_EQ(names(*w.records()), QStringList{"张三"});
    w.Text1->setText(QString());
    EXPECT_EQ(names(*w.records()), (QStringList{"张三", "李四", "王小明", "", "欧阳娜娜"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("5条记录"));
    expectSameAsStatement(w);
}

TEST_F(BookTest, RecipientLoadShowsTheKeyAsTextUntilColumnSettingsExist) {
    addRecipients();
    {
        ShouJianRenList w;
        // Twelve of the table's 13 columns are listed; 自定义1, which the export writes last, is not
        // among them. The same twelve are counted in the settings table below.
        EXPECT_EQ(w.records()->columns, (QStringList{"编号", "姓名", "拼音码", "手机", "电话", "邮编", "公司名称", "省份",
                                                     "城市", "区县", "详细地址", "备注"}));
        // Without stored column settings the load returns 编号 as a string. The search box and a
        // load with settings return it as a 64-bit integer, so code reading this column has to
        // cope with both types.
        EXPECT_EQ(w.records()->value(0, QStringLiteral("编号")).typeId(), QMetaType::QString);
        expectSameAsStatement(w);
        // The search's fixed list keeps the number.
        w.Text1->setText(QStringLiteral("z"));
        EXPECT_EQ(w.records()->value(0, QStringLiteral("编号")).typeId(), QMetaType::LongLong);
        w.Command1_Click(5); // 关闭 stores the settings
    }
    // The condition 字段名=显示名 also checks that each stored caption starts out equal to its field
    // name: 12 matching rows for 12 columns.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_表格列设置 where 窗体名='ShouJianRenList' and "
                                         "控件名='Grid1' and 字段名=显示名"))
                  .toInt(),
              12);
    // A second window is needed because the stored settings change the load, which takes place
    // while the window is built.
    ShouJianRenList again;
    EXPECT_EQ(again.records()->value(0, QStringLiteral("编号")).typeId(), QMetaType::LongLong);
    expectSameAsStatement(again);
    // The sender book's load never converts.
    addRecipients(kFa);
    // No settings exist for this window yet, so the number here does not come from the settings as
    // it does for the recipient window above.
    FaJianRenList fa;
    EXPECT_EQ(fa.records()->value(0, QStringLiteral("编号")).typeId(), QMetaType::LongLong);
}

TEST_F(BookTest, ColumnSettingsHideColumnsAndAColumnMoveIsStoredAtOnceExceptForTheFirst) {
    addRecipients();
    {
        // Closing this window through reject() writes the settings rows. The update below would
        // otherwise match nothing, and the column would stay visible.
        ShouJianRenList w;
        w.reject();
    }
    db().exec(QStringLiteral("update KD_表格列设置 set 显示=0 where 窗体名='ShouJianRenList' and 显示名='电话'"));
    ShouJianRenList w;
    // columnIndex counts from 0 and the grid from 1: 电话 has index 4 in the list and is grid column
    // 5. The hidden column keeps its place, so the numbers of the others do not shift.
    const int phone = w.records()->columnIndex(QStringLiteral("电话")) + 1;
    EXPECT_TRUE(w.Grid1->colHidden(phone));
    EXPECT_FALSE(w.Grid1->colHidden(phone - 1));

    // Reads the order from the table rather than from the grid, so the checks below see what was
    // stored, not merely what is displayed.
    auto order = [] {
        QStringList out;
        const auto rs = db().query(QStringLiteral("select 显示名 from KD_表格列设置 where 窗体名='ShouJianRenList' "
                                                  "order by 顺序号"));
        for (int r = 0; r < rs.size(); ++r)
            out << rs.text(r, QStringLiteral("显示名"));
        return out;
    };
    const QStringList before = order();
    EXPECT_FALSE(w.Grid1->moveColumn(1, 3));
    // Gives a store that might have been put off until the event loop its chance to run; only then
    // does an unchanged order mean that nothing was written.
    QApplication::processEvents();
    EXPECT_EQ(order(), before);

    EXPECT_TRUE(w.Grid1->moveColumn(3, 5));
    QApplication::processEvents();
    QStringList moved = before;
    // Grid columns 3 and 5 are list positions 2 and 4. For the listed order 编号, 姓名, 拼音码, 手机, 电话
    // the move gives 编号, 姓名, 手机, 电话, 拼音码.
    moved.move(2, 4);
    EXPECT_EQ(order(), moved);
}

// ------------------------------------------------------------------ kept current

TEST_F(BookTest, TheCopyFollowsEveryWriterWithoutReadingTheTableAgain) {
    addRecipients();
    ShouJianRenList w;
    auto &index = addressbook::BookIndex::of(kShou);
    // Setting "#" first makes the next setText a real change even when the box already holds the
    // wanted text. Otherwise no textChanged would come, no search would run, and the check would
    // look at old rows.
    auto searchAll = [&](const QString &text) {
        w.Text1->setText(QStringLiteral("#"));
        w.Text1->setText(text);
        expectSameAsStatement(w);
        return names(*w.records());
    };
    EXPECT_EQ(searchAll(QString()).size(), 5);
    // Taken after a first search, when the copy has already been read. If the count is still the
    // same further down, the writes in between reached the copy row by row.
    const int reloads = index.reloads();

    addRow(kShou, {9, f({{"姓名", "孙悟空"}, {"手机", "13700000009"}})});
    EXPECT_EQ(searchAll(QStringLiteral("swk")), QStringList{"孙悟空"});
    // Plain SQL does not derive the code from the name, so 拼音码 is set along with 姓名; "swk" must
    // then stop matching and "sxz" start.
    db().exec(QStringLiteral("update DT_收件人 set 姓名='孙行者', 拼音码='SXZ' where 编号=9"));
    EXPECT_EQ(searchAll(QStringLiteral("swk")), QStringList{});
    EXPECT_EQ(searchAll(QStringLiteral("sxz")), QStringList{"孙行者"});
    db().exec(QStringLiteral("delete from DT_收件人 where 编号=1"));
    EXPECT_EQ(searchAll(QStringLiteral("zs")), QStringList{});
    // A write rolled back leaves nothing behind.
    db().begin();
    // The row is found before any commit, because the copy follows this connection's own writes
    // while the transaction is still open.
    addRow(kShou, {10, f({{"姓名", "临时"}, {"手机", "1"}})});
    EXPECT_EQ(searchAll(QStringLiteral("临时")), QStringList{"临时"});
    db().rollback();
    EXPECT_EQ(searchAll(QStringLiteral("临时")), QStringList{});
    // The rollback, too, was handled without a full read.
    EXPECT_EQ(index.reloads(), reloads);

    // Emptying the whole table goes past the update hook.
    db().exec(QStringLiteral("delete from DT_收件人"));
    EXPECT_EQ(searchAll(QString()), QStringList{});
    // 编号 1 belonged to 张三 earlier in this test, so an old row left under that key would show up
    // here. The reload count is not compared after the table has been emptied.
    addRow(kShou, {1, f({{"姓名", "新张三"}, {"手机", "1"}})});
    EXPECT_EQ(searchAll(QString()), QStringList{"新张三"});
}

TEST_F(BookTest, ANewConnectionOnAChangedFileIsReadAgain) {
    addRecipients();
    {
        // Builds the copy on the first connection; its four rows are the load's, without the
        // nameless one.
        ShouJianRenList w;
        EXPECT_EQ(w.records()->size(), 4);
    }
    MainModule::conn->close();
    {
        // The change is made while the program has no connection open, so no update hook could
        // report it. The inner scope closes this connection before the program opens its own
        // again.
        auto other = testenv::openDb(home->dbPath());
        other->exec(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(20,'外来','WL','1')"));
    }
    ASSERT_TRUE(MainModule::conn_access());
    ShouJianRenList w;
    w.Text1->setText(QStringLiteral("wl"));
    EXPECT_EQ(names(*w.records()), QStringList{"外来"});
}

// Two programs on one folder: a recipient the other adds shows at the next
// keystroke here, and one it deletes is gone.
TEST_F(BookTest, ARecipientAddedByAnotherProgramShowsAtTheNextKeystroke) {
    addRecipients();
    ShouJianRenList w;
    // "w" matches 王小明 through WXM and would match 外来 through WL as well. The final search for "w"
    // therefore shows whether the deleted row has really left the copy.
    w.Text1->setText(QStringLiteral("w"));
    EXPECT_EQ(names(*w.records()), QStringList{"王小明"});
    auto other = testenv::openDb(home->dbPath());
    other->exec(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(20,'外来','WL','1')"));
    w.Text1->setText(QStringLiteral("wl"));
    EXPECT_EQ(names(*w.records()), QStringList{"外来"});
    other->exec(QStringLiteral("delete from DT_收件人 where 编号=20"));
    w.Text1->setText(QStringLiteral("w"));
    EXPECT_EQ(names(*w.records()), QStringList{"王小明"});
}

// Another program (the database's own shell) turns the file over to WAL and
// adds two recipients, one at a time: each shows at the next keystroke here.
TEST_F(BookTest, RecipientsAddedByAnotherProgramAfterItsSwitchToWalShowAtTheNextKeystroke) {
    addRecipients();
    ShouJianRenList w;
    auto search = [&](const QString &text) {
        w.Text1->setText(QStringLiteral("#"));
        w.Text1->setText(text);
        expectSameAsStatement(w);
        return names(*w.records());
    };
    // This search reads the copy before the other program starts, so the later hits must come from
    // noticing its commits.
    EXPECT_EQ(search(QStringLiteral("wl")), QStringList{});
    // The key goes into a quoted SQL string, so each single quote in it is doubled.
    QString key = core::settings::databasePassword();
    key.replace(QLatin1Char('\''), QLatin1String("''"));
    // Each call starts a process with a connection of its own, so the key is given every time,
    // ahead of any statement that touches the database. The two-argument arg() fills both places
    // in one pass, so a "%1" inside the key or the SQL is not replaced a second time. -bail ends
    // the run at the first error.
    auto other = [&](const QString &sql) {
        return testenv::runProgram(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QStringLiteral("-bail"), home->dbPath()},
                                   QStringLiteral("PRAGMA key='%1';\n%2\n").arg(key, sql));
    };
    // In WAL mode a commit goes to the separate log file first, so looking at the main database
    // file alone could miss it.
    ASSERT_TRUE(other(QStringLiteral("PRAGMA journal_mode=WAL; "
                                     "insert into DT_收件人(编号,姓名,拼音码,手机) values(20,'外来甲','WLJ','1');")));
    EXPECT_EQ(search(QStringLiteral("wl")), QStringList{"外来甲"});
    // The file is in WAL mode already, so this insert has to be noticed for itself and not through
    // the change of journal mode.
    ASSERT_TRUE(other(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(21,'外来乙','WLY','2');")));
    EXPECT_EQ(search(QStringLiteral("wl")), (QStringList{"外来甲", "外来乙"}));
}

// Another program's commits: one to another table leaves the copy as it is,
// those to the book have only their rows read again, and once the change log
// can no longer vouch for every change since the last look (it keeps the last
// 5000 entries, of both books) the book is read again.
TEST_F(BookTest, AnotherProgramsCommitsReadOnlyTheRowsTheyChanged) {
    addRecipients();
    ShouJianRenList w;
    auto &index = addressbook::BookIndex::of(kShou);
    auto search = [&](const QString &text) {
        w.Text1->setText(QStringLiteral("#"));
        w.Text1->setText(text);
        expectSameAsStatement(w);
        return names(*w.records());
    };
    EXPECT_EQ(search(QStringLiteral("w")), QStringList{"王小明"});
    const int reloads = index.reloads();
    auto other = testenv::openDb(home->dbPath());
    const qint64 version = db().dataVersion();

    other->exec(QStringLiteral("insert into 版本号 (BanBenHao) values ('x')"));
    // Proves that the other connection's commit can be seen from here. The unchanged reload count
    // below then means that the commit was noticed and found not to concern this book.
    EXPECT_NE(db().dataVersion(), version);
    EXPECT_EQ(search(QStringLiteral("w")), QStringList{"王小明"});
    EXPECT_EQ(index.reloads(), reloads);

    other->exec(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(20,'外来','WL','1')"));
    other->exec(QStringLiteral("update DT_收件人 set 姓名='王大明', 拼音码='WDM' where 编号=3"));
    // A changed key has to drop the row under 1 and add it under 30. As the list is in 编号 order,
    // 张三 moves from the first place to the last: 3, 4, 5, 20, 30.
    other->exec(QStringLiteral("update DT_收件人 set 编号=30 where 编号=1"));
    other->exec(QStringLiteral("delete from DT_收件人 where 编号=2"));
    // WJ would match the search "w" too, so this row would appear below if changes to the two
    // books were mixed up.
    other->exec(QStringLiteral("insert into DT_发件人(编号,姓名,拼音码,手机) values(1,'王寄','WJ','2')"));
    EXPECT_EQ(search(QStringLiteral("w")), (QStringList{"王大明", "外来"}));
    EXPECT_EQ(search(QString()), (QStringList{"王大明", "", "欧阳娜娜", "外来", "张三"}));
    EXPECT_EQ(index.reloads(), reloads);

    // The recursion yields 2 to 5002, that is 5001 new senders. Both books share the log of 5000
    // entries, so these alone push out every entry the recipient copy has not passed, and the
    // update that follows can no longer be picked up by itself.
    other->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i+1 FROM n WHERE i < 5002) "
                               "INSERT INTO DT_发件人(编号,姓名) SELECT i, 'x' || i FROM n"));
    other->exec(QStringLiteral("update DT_收件人 set 姓名='王二明', 拼音码='WEM' where 编号=3"));
    EXPECT_EQ(search(QStringLiteral("w")), (QStringList{"王二明", "外来"}));
    // Exactly one more: the full read happens once, although the search helper sets the box twice.
    EXPECT_EQ(index.reloads(), reloads + 1);
}

// A database whose book has no change log yet (written before the log
// existed): another program's commits are seen by reading the book again,
// and the database step gives it the log.
TEST_F(BookTest, ABookWithoutChangeLogIsReadAgainAfterAnotherProgramsCommit) {
    // The two books and three operations make six triggers. They go before the table they write
    // to, as the inserts of addRecipients would otherwise fire a trigger with no table behind it
    // and fail.
    for (const char *t : {"收件人", "发件人"})
        for (const char *op : {"insert", "update", "delete"})
            db().exec(QStringLiteral("drop trigger sys_地址簿变更_%1_%2").arg(QString::fromUtf8(t), QString::fromUtf8(op)));
    db().exec(QStringLiteral("drop table sys_地址簿变更"));
    addRecipients();
    ShouJianRenList w;
    auto &index = addressbook::BookIndex::of(kShou);
    w.Text1->setText(QStringLiteral("w"));
    const int reloads = index.reloads();
    auto other = testenv::openDb(home->dbPath());
    other->exec(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(20,'外来','WL','1')"));
    w.Text1->setText(QStringLiteral("wl"));
    EXPECT_EQ(names(*w.records()), QStringList{"外来"});
    // With no log to name the changed rows, the single foreign commit costs one full read.
    EXPECT_EQ(index.reloads(), reloads + 1);

    core::dbsetup::apply(*other);
    // The database step itself leaves one entry in the new log. The update below raises the count
    // to 2, which shows that the triggers are back as well.
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from sys_地址簿变更")).toInt(), 1);
    // 拼音码 stays WL, so the search that follows goes by the name.
    other->exec(QStringLiteral("update DT_收件人 set 姓名='王外来' where 编号=20"));
    EXPECT_EQ(other->scalar(QStringLiteral("select count(*) from sys_地址簿变更")).toInt(), 2);
    w.Text1->setText(QStringLiteral("王"));
    EXPECT_EQ(names(*w.records()), (QStringList{"王小明", "王外来"}));
}

// ------------------------------------------------------------------ delete

// The copy read whole inside this program's own transaction, which then
// rolls back: the next search shows the table as it stands.
TEST_F(BookTest, AfterItsOwnRollbackTheCopyEqualsTheTable) {
    addRecipients();
    db().begin();
    // WGM still begins with W, so the same search "w" finds this row before and after the rollback
    // and shows which name the copy holds.
    db().exec(QStringLiteral("update DT_收件人 set 姓名='王改名', 拼音码='WGM' where 编号=3"));
    ShouJianRenList w; // the first search of this connection reads the whole book
    w.Text1->setText(QStringLiteral("w"));
    EXPECT_EQ(names(*w.records()), QStringList{"王改名"});
    db().rollback();
    // The box already holds "w"; without a different text in between, the next line would start no
    // search.
    w.Text1->setText(QStringLiteral("#"));
    w.Text1->setText(QStringLiteral("w"));
    EXPECT_EQ(names(*w.records()), QStringList{"王小明"});
    w.Text1->setText(QString());
    expectSameAsStatement(w);
}

// The file copied back in place while the program has it open (a backup
// restored by hand): its change log reaches the entry the copy last saw, but
// that entry is another change, so the whole book is read again.
TEST_F(BookTest, AFileCopiedBackWhoseLogReachesTheSameEntryIsReadAgain) {
    addRecipients();
    const QString otherFile = home->path(QStringLiteral("另一份.mdb"));
    // Copied after the five recipients were added, so both files share their history up to that
    // point and part only with 编号 6.
    testenv::writeFile(otherFile, testenv::fileBytes(home->dbPath()));
    {
        // The same step in another history: another recipient under 编号 6
        // and the same log entry; one more commit, so the file's change
        // counter differs from this one's.
        auto other = testenv::openDb(otherFile);
        other->exec(QStringLiteral("insert into DT_收件人(编号,姓名,拼音码,手机) values(6,'乙新','YX','2')"));
        other->exec(QStringLiteral("insert into 版本号 (BanBenHao) values ('x')"));
    }
    addRow(kShou, {6, f({{"姓名", "甲新"}, {"手机", "1"}})});
    ShouJianRenList w;
    // Both 甲新 and 乙新 contain this character, so the name returned tells which of the two files the
    // copy was read from.
    w.Text1->setText(QStringLiteral("新"));
    EXPECT_EQ(names(*w.records()), QStringList{"甲新"});

    // The program's connection stays open while the bytes are replaced, so no reopening prompts
    // the copy to be read again.
    testenv::writeFile(home->dbPath(), testenv::fileBytes(otherFile));
    w.Text1->setText(QStringLiteral("#"));
    w.Text1->setText(QStringLiteral("新"));
    EXPECT_EQ(names(*w.records()), QStringList{"乙新"});
    expectSameAsStatement(w);
}

// Two programs on one folder: the other deletes the newest entry of a book
// (编号 5) while this one lists it, and in two cases adds an entry, which
// takes 编号 5: another person, or one of the deleted entry's own name with
// another mobile. Neither 修改 nor 删除 here touches the other's entry or
// reports success; the clerk is told the entry is gone, and the book shows
// what is stored.
TEST_F(BookTest, AnEntryDeletedElsewhereIsNeitherChangedNorDeletedEvenUnderItsKey) {
    const QString gone = QStringLiteral("该记录已在别处被修改或删除，本次操作没有执行。");
    const struct {
        const char *name;
        // A piece of SQL with its quotes included, put unchanged into the VALUES list below.
        const char *added; // the other's new entry: 姓名, 拼音码, 手机; nullptr: none
        // The names after the window has loaded again; the row without a name is therefore missing
        // from all three lists.
        QStringList listed;
    } cases[] = {
        {"deleted", nullptr, {"张三", "李四", "王小明"}},
        {"another person", "'乙的客户', 'YDKH', '13911112222'", {"张三", "李四", "王小明", "乙的客户"}},
        {"the same name", "'欧阳娜娜', 'OYNN', '13911112222'", {"张三", "李四", "王小明", "欧阳娜娜"}},
    };
    apptest::ModalRecorder modal;
    for (const QString &table : {kShou, kFa}) {
        for (const auto &c : cases) {
            for (const char *command : {"修改", "删除"}) {
                SCOPED_TRACE(table.toStdString() + ' ' + command + ' ' + c.name);
                // Two tables, three cases and two commands make twelve rounds, and each starts
                // from the same five rows.
                db().exec(QStringLiteral("delete from %1").arg(table));
                addRecipients(table);
                std::unique_ptr<AddressBookList> w;
                if (table == kShou)
                    w = std::make_unique<ShouJianRenList>();
                else
                    w = std::make_unique<FaJianRenList>();
                ASSERT_EQ(names(*w->records()).value(3), QStringLiteral("欧阳娜娜"));
                // The arguments are column, then row. Row 4 is 欧阳娜娜 with 编号 5, because the
                // nameless 编号 4 is not listed.
                w->Grid1->setActiveCell(1, 4);
                {
                    auto other = testenv::openDb(home->dbPath());
                    other->exec(QStringLiteral("delete from %1 where 编号 = 5").arg(table));
                    // No 编号 is given, so SQLite assigns the highest key plus one: with 5 deleted,
                    // the highest is 4 and the new entry becomes 5. In the third case key and name
                    // both match the listed entry, and only the other fields tell them apart.
                    if (c.added)
                        other->exec(QStringLiteral("insert into %1 (姓名, 拼音码, 手机, 详细地址) values (%2, '乙的地址')")
                                        .arg(table, QString::fromUtf8(c.added)));
                }
                // Taken after the other program's changes and before the command, so any
                // difference later is the work of this window.
                const QStringList before = dump(db().query(QStringLiteral("select * from %1 order by 编号").arg(table)));
                boxes->calls.clear();
                boxes->answer = MsgResult::Yes;
                // Neither Rejected (0) nor Accepted (1), so the check below also fails if the
                // dialog never opened or its action stopped early.
                int result = -1;
                if (QByteArray(command) == "修改") {
                    const QString dialog = table == kShou ? QStringLiteral("ShouJianRenAdd") : QStringLiteral("FaJianRenAdd");
                    // Refers to this round's result and is therefore set anew in every round
                    // before the click. It runs while Command1_Click(1) is still open, so the
                    // variable is alive when it is written.
                    modal.actions[dialog] = [&](QWidget *d) {
                        auto *entry = qobject_cast<AddressEntry *>(d);
                        ASSERT_NE(entry, nullptr);
                        // The dialog shows the entry as it was listed, even when another person
                        // now holds its key.
                        EXPECT_EQ(entry->text(1), QStringLiteral("欧阳娜娜"));
                        entry->setText(1, QStringLiteral("欧阳改名"));
                        entry->Command1_Click(2);
                        result = entry->result();
                    };
                    w->Command1_Click(1);
                    EXPECT_EQ(boxes->texts(), QStringList{gone});
                    EXPECT_EQ(result, int(QDialog::Rejected));
                } else {
                    w->Command1_Click(2);
                    // The question still comes first, since the loss is only found once the
                    // deletion is carried out; 删除成功 must not follow.
                    EXPECT_EQ(boxes->texts(), (QStringList{w->kind().deleteQuestion, gone}));
                }
                EXPECT_EQ(dump(db().query(QStringLiteral("select * from %1 order by 编号").arg(table))), before);
                // Although the command did nothing, the list is read again, so the clerk sees what
                // is stored now.
                EXPECT_EQ(names(*w->records()), c.listed);
            }
        }
    }
}

// An entry without a mobile (手机 NULL, as an import or another program
// leaves it) is its own entry: changed and deleted as any other.
TEST_F(BookTest, AnEntryWithoutMobileIsChangedAndDeletedAsAnyOther) {
    apptest::ModalRecorder modal;
    for (const char *command : {"修改", "删除"}) {
        SCOPED_TRACE(command);
        db().exec(QStringLiteral("delete from DT_收件人"));
        addRecipients();
        addRow(kShou, {7, f({{"姓名", "赵无手机"}, {"电话", "0571-1234"}})});
        ShouJianRenList w;
        ASSERT_EQ(names(*w.records()).value(4), QStringLiteral("赵无手机"));
        // Makes sure that the row really holds NULL and not an empty string. In SQL, "=" against
        // NULL is never true, so finding the entry again by comparing 手机 that way would miss it.
        ASSERT_TRUE(db().scalar(QStringLiteral("select 手机 from DT_收件人 where 编号 = 7")).isNull());
        w.Grid1->setActiveCell(1, 5);
        boxes->calls.clear();
        boxes->answer = MsgResult::Yes;
        if (QByteArray(command) == "修改") {
            modal.actions[QStringLiteral("ShouJianRenAdd")] = [&](QWidget *d) {
                auto *entry = qobject_cast<AddressEntry *>(d);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->text(1), QStringLiteral("赵无手机"));
                entry->setText(1, QStringLiteral("赵有手机"));
                // Field 1 of the dialog is the name and field 2 the mobile; button 2 saves.
                entry->setText(2, QStringLiteral("13700001111"));
                entry->Command1_Click(2);
            };
            w.Command1_Click(1);
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("成功！")});
            // Joining with || gives NULL if either part is NULL, so this one value proves that
            // both fields were stored.
            EXPECT_EQ(db().scalar(QStringLiteral("select 姓名 || ' ' || 手机 from DT_收件人 where 编号 = 7")).toString(),
                      QStringLiteral("赵有手机 13700001111"));
            EXPECT_EQ(names(*w.records()).value(4), QStringLiteral("赵有手机"));
        } else {
            w.Command1_Click(2);
            EXPECT_EQ(boxes->texts(), (QStringList{w.kind().deleteQuestion, QStringLiteral("删除成功")}));
            EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_收件人 where 编号 = 7")).toInt(), 0);
            EXPECT_EQ(names(*w.records()), (QStringList{"张三", "李四", "王小明", "欧阳娜娜"}));
        }
    }
}

TEST_F(BookTest, DeleteAsksAndReloadsOnYesOnly) {
    addRecipients();
    ShouJianRenList w;
    w.Grid1->setActiveCell(1, 2); // 李四
    boxes->answer = MsgResult::No;
    w.Command1_Click(2);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除此收件人吗？"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    // Five and not four: the count covers the nameless row that the list leaves out.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_收件人")).toInt(), 5);

    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    w.Command1_Click(2);
    EXPECT_EQ(boxes->texts(), (QStringList{"确实要删除此收件人吗？", "删除成功"}));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_收件人 where 编号=2")).toInt(), 0);
    EXPECT_EQ(names(*w.records()), (QStringList{"张三", "王小明", "欧阳娜娜"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("3条记录"));

    FaJianRenList fa;
    addRecipients(kFa);
    // The window was built while the sender table was empty. Without loading again it would have
    // no row to delete, and the click would be ignored without a question.
    fa.jiazai();
    boxes->calls.clear();
    boxes->answer = MsgResult::No;
    fa.Command1_Click(2);
    EXPECT_EQ(boxes->texts(), QStringList{"确实要删除此发件人吗？"});
}

TEST_F(BookTest, AnEmptyListIgnoresModifyDeleteAndDoubleClick) {
    // Takes note of any dialog that opens, so the empty list of shown windows at the end carries
    // weight.
    apptest::ModalRecorder modal;
    ShouJianRenList w;
    EXPECT_EQ(w.Label1->text(), QStringLiteral("0条记录"));
    w.Command1_Click(1);
    w.Command1_Click(2);
    w.Grid1_DblClick(1, 1);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(modal.shown.empty());
}

TEST_F(BookTest, AFailingDeleteNamesTheWindowAndDoesNotReload) {
    addRecipients();
    ShouJianRenList w;
    // The trigger makes the delete itself fail inside SQLite; its text 不许删除 must come back at the
    // end of the error message.
    db().exec(QStringLiteral("create trigger no_delete before delete on DT_收件人 begin "
                             "select raise(abort, '不许删除'); end"));
    boxes->answer = MsgResult::Yes;
    w.Command1_Click(2);
    // The order is the question, the error with the window and procedure in it, and then the
    // general failure notice.
    ASSERT_EQ(boxes->calls.size(), 3u);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("出错:ShouJianRenList，过程：del,不许删除"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[2].text, QStringLiteral("操作失败"));
    EXPECT_EQ(boxes->calls[2].icon, MsgIcon::Exclamation);
    EXPECT_EQ(w.records()->size(), 4);
}

// ------------------------------------------------------------------ export

class Export : public BookTest {
protected:
    // A member, so that it is in place before a test body runs. It hands files.answer to the
    // window as the chosen path and notes each call.
    platform::FileDialogRecorder files;
};

TEST_F(Export, WritesEveryColumnOfEveryRowInGbkAndReadsBackIntoTheSameRows) {
    for (const QString &table : {kShou, kFa}) {
        addRow(table, {1, f({{"姓名", "张三"}, {"手机", "13800138000"}, {"公司名称", "鑫淼贸易"}, {"省份", "浙江省"},
                             {"详细地址", "文三路100号"}, {"自定义1", "K001"}})});
        addRow(table, {2, f({{"姓名", "O'Brien"}, {"电话", "021-5555"}, {"备注", "100%_纯棉"}})});
        // The load would skip this row, but the export must contain it: it writes the table, not
        // the list on screen.
        addRow(table, {7, f({{"手机", "1"}})});
    }
    struct Case {
        QString table, defaultName;
    };
    // The suggested name for the sender book says 寄件人, although its table and window say 发件人.
    for (const Case &c : {Case{kShou, QStringLiteral("常用收件人备份.csv")}, Case{kFa, QStringLiteral("常用寄件人备份.csv")}}) {
        std::unique_ptr<AddressBookList> w;
        if (c.table == kShou)
            w = std::make_unique<ShouJianRenList>();
        else
            w = std::make_unique<FaJianRenList>();
        files.answer = home->path(c.defaultName); // the default name, confirmed: a full path
        boxes->calls.clear();
        files.calls.clear();
        w->Command1_Click(3);
        ASSERT_EQ(files.calls.size(), 1u);
        EXPECT_TRUE(files.calls[0].save);
        EXPECT_EQ(files.calls[0].dir, c.defaultName);
        EXPECT_EQ(w->txtFilePath->text(), files.answer);
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("导出成功"));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("OK"));

        const QByteArray bytes = testenv::fileBytes(files.answer);
        // The file begins with data, not with a caption line, and fields without a value stay as
        // empty places between commas, so that K001 remains the 13th.
        EXPECT_TRUE(bytes.startsWith(
            platform::gbk::encode(QStringLiteral("1,张三,ZS,13800138000,,,鑫淼贸易,浙江省,,,文三路100号,,K001\r\n"))));
        // The line break after the last row would otherwise add an empty line to the count.
        QStringList lines = platform::gbk::decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const auto rs = db().query(QStringLiteral("select * from %1").arg(c.table));
        ASSERT_EQ(lines.size(), rs.size());
        for (int r = 0; r < rs.size(); ++r) {
            // Splitting at commas is enough here because none of these rows has a comma, quote or
            // line break in a field; the next test covers those.
            const QStringList cells = lines[r].split(QLatin1Char(','));
            ASSERT_EQ(cells.size(), 13) << lines[r].toStdString();
            for (int col = 0; col < 13; ++col)
                EXPECT_EQ(cells[col], rs.rows[size_t(r)][size_t(col)].toString()) << r << ' ' << col;
        }
        EXPECT_EQ(lines[0].split(QLatin1Char(',')).last(), QStringLiteral("K001"));
    }
}

// A comma, a line break and quotes in a recipient's fields: those fields are
// quoted, so a standard CSV reader finds every column in place.
TEST_F(Export, FieldsWithCommasLineBreaksAndQuotesReadBackInPlaceWithAStandardReader) {
    addRow(kShou, {1, f({{"姓名", "张三"}, {"手机", "13800138000"}, {"详细地址", "文三路100号,2幢\r\n3单元"},
                         {"备注", "说\"急件\""}})});
    addRow(kShou, {2, f({{"姓名", "李四"}, {"详细地址", "普通地址"}})});
    ShouJianRenList w;
    files.answer = home->path(QStringLiteral("收件人.csv"));
    w.Command1_Click(3);
    ASSERT_EQ(boxes->texts(), QStringList{"导出成功"});

    QProcess python;
    // newline='' keeps the \r\n inside a quoted field as it is, and json.dumps writes plain ASCII
    // by default, so the Chinese text comes back whatever the console encoding. The filter drops
    // blank lines.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='gbk', newline='') as f:\n"
                                 "    print(json.dumps([r for r in csv.reader(f) if r]))\n"),
                  files.answer});
    // Skipping ends the test here, so on a machine without python3 the byte check at the end does
    // not run either.
    if (!python.waitForStarted())
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    const auto rs = db().query(QStringLiteral("select * from DT_收件人 order by 编号"));
    ASSERT_EQ(read.size(), rs.size());
    for (int r = 0; r < rs.size(); ++r) {
        const QJsonArray cells = read[r].toArray();
        ASSERT_EQ(cells.size(), rs.columns.size()) << r;
        for (int c = 0; c < cells.size(); ++c)
            EXPECT_EQ(cells[c].toString(), rs.rows[size_t(r)][size_t(c)].toString()) << r << ' ' << c;
    }
    EXPECT_EQ(read[0].toArray()[rs.columnIndex(QStringLiteral("详细地址"))].toString(),
              QStringLiteral("文三路100号,2幢\r\n3单元"));
    // An ordinary row stays as it always was written.
    EXPECT_TRUE(testenv::fileBytes(files.answer).contains(platform::gbk::encode(QStringLiteral("\r\n2,李四,"))));
}

TEST_F(Export, AnEmptyBookReportsTheFailureAndLeavesTheFileAlone) {
    ShouJianRenList w;
    files.answer = home->path(QStringLiteral("old.csv"));
    // An existing file shows whether the export opens its target before it knows that there is
    // something to write.
    testenv::writeFile(files.answer, "old contents");
    w.Command1_Click(3);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("操作失败:MainModule，过程：Db_to_csv,")))
        << boxes->calls[0].text.toStdString();
    // Requires some reason after the fixed beginning without tying the test to its wording.
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("操作失败:MainModule，过程：Db_to_csv,").size());
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(testenv::fileBytes(files.answer), QByteArray("old contents"));
}

TEST_F(Export, ACancelledDialogWritesNothing) {
    addRecipients();
    ShouJianRenList w;
    // A confirmed dialog gives a full path. An empty answer and the suggested name coming back
    // without a folder both count as cancelled.
    for (const QString &a : {QString(), QStringLiteral("常用收件人备份.csv")}) {
        files.answer = a;
        w.Command1_Click(3);
    }
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(w.txtFilePath->text().isEmpty());
    EXPECT_FALSE(QFile::exists(home->path(QStringLiteral("常用收件人备份.csv"))));
}

// ------------------------------------------------------------------ opening

TEST_F(BookTest, MainWindowOpensBothBooksAsPlainLists) {
    apptest::ModalRecorder modal;
    QStringList seen;
    for (const char *name : {"ShouJianRenList", "FaJianRenList"}) {
        // One action for each window name; it runs while that window is open, and the order in
        // which seen fills is the order of opening.
        modal.actions[QString::fromLatin1(name)] = [&seen](QWidget *w) {
            auto *book = qobject_cast<AddressBookList *>(w);
            ASSERT_NE(book, nullptr);
            seen << book->lY + QLatin1Char('/') + book->windowTitle();
        };
    }
    app::registerWindows();
    MainForm::setEndProgram([] {});
    MainForm mf;
    mf.refreshAvailability();
    // SSCommand2_Click is called directly and does not depend on the button being enabled, so that
    // is checked separately.
    ASSERT_TRUE(mf.SSCommand2[0]->isEnabled());
    ASSERT_TRUE(mf.SSCommand2[1]->isEnabled());
    mf.SSCommand2_Click(0);
    mf.SSCommand2_Click(1);
    EXPECT_EQ(modal.names(), (QStringList{"ShouJianRenList", "FaJianRenList"}));
    // Nothing stands before the slash, so lY is empty in both windows.
    EXPECT_EQ(seen, (QStringList{"/常用收件人列表", "/常用发件人列表"}));
}

TEST_F(BookTest, ButtonsOfTheBandAndTheDisabledImport) {
    struct Case {
        std::function<AddressBookList *()> make;
        // Button numbers are not the same in the two windows: 设置界面 is 6 for recipients and 9 for
        // senders, 导入EXCEL is 8 and 4. Code that calls Command1_Click has to know which window it
        // is dealing with.
        std::map<int, const char *> buttons;
        int import;
    };
    const Case cases[] = {
        {[] { return new ShouJianRenList; },
         {{0, "新增"}, {1, "修改"}, {2, "删除"}, {3, "导出EXCEL"}, {5, "关闭"}, {6, "设置界面"}, {8, "导入EXCEL"}},
         8},
        {[] { return new FaJianRenList; },
         {{0, "新增"}, {1, "修改"}, {2, "删除"}, {3, "导出EXCEL"}, {5, "关闭"}, {9, "设置界面"}, {4, "导入EXCEL"}},
         4},
    };
    for (const Case &c : cases) {
        // The factory returns a plain pointer, and the unique_ptr takes ownership at once.
        std::unique_ptr<AddressBookList> w(c.make());
        // The lookups below find missing buttons; comparing the size also catches additional ones.
        ASSERT_EQ(w->Command1.size(), int(c.buttons.size()));
        for (const auto &[index, caption] : c.buttons) {
            auto *b = w->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(index));
            ASSERT_NE(b, nullptr) << index;
            EXPECT_EQ(b->text(), QString::fromUtf8(caption));
            EXPECT_EQ(b->isEnabled(), index != c.import) << index;
        }
        EXPECT_EQ(w->Label2->text(), QStringLiteral("输入名称或拼音码,查询"));
    }
}

TEST_F(BookTest, ColumnSettingsButtonOpensTheSettingsWindowForGrid1) {
    addRecipients();
    apptest::ModalRecorder modal;
    ShouJianRenList w;
    w.reject(); // creates the settings rows
    QString listed;
    modal.actions[QStringLiteral("KuaiDiDanColSet")] = [&listed](QWidget *d) {
        listed = d->windowTitle();
    };
    // 6 is the settings button of the recipient window; the sender window uses 9.
    w.Command1_Click(6);
    ASSERT_EQ(modal.names(), QStringList{"KuaiDiDanColSet"});
    // The settings window has to belong to this list window and not to some other one.
    EXPECT_EQ(modal.shown[0].owner, &w);
    EXPECT_EQ(listed, QStringLiteral("表格列设置(自定义)"));
}

} // namespace
