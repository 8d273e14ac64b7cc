/*
 * Tests the list windows for basic data, salesmen, customers and products together with their add
 * and edit dialogs. A test fills the tables, opens a window and calls Command1_Click with 0 to
 * add, 1 to edit, 2 to delete or 5 to close. Since the dialogs are modal, an action stored in
 * `modal` under the dialog's name fills them in and presses a button, while `boxes` records the
 * messages and answers the questions. The results are read back from the grid, the boxes and the
 * tables. The tests at the end check the layout of the windows.
 */
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "sales/chanpin.h"
#include "sales/kehu.h"
#include "sales/valuelist.h"
#include "tests/app/apptest.h"
#include "tests/common/cuttexts.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using platform::MsgIcon;
using platform::MsgResult;

namespace {

platform::Database &db() { return MainModule::db(); }

// The grid takes the column first and the row second. Row 0 holds the headings, so the data starts
// at row 1.
QStringList column(const platform::Grid &g, int col) {
    QStringList out;
    for (int r = 1; r <= g.maxRows(); ++r)
        out << g.text(col, r);
    return out;
}

// Reads the table and not the grid, in order of the key, which here is the order of insertion.
QStringList names(const QString &category) {
    QStringList out;
    for (const auto &r : db().query(QStringLiteral("select 名称 from DT_基础资料 where 类别 = ? order by 序号"), {category}).rows)
        out << r[0].toString();
    return out;
}

class ValueListTest : public HomeTest {
protected:
    // The rows get the keys 1, 2 and 3. 现金 lies between the two colours, so a list that ignored
    // its category would show it, and its key 2 differs from its position in its own list.
    void SetUp() override {
        HomeTest::SetUp();
        for (auto [name, category] : {std::pair{"红", "颜色"}, {"现金", "付款方式"}, {"蓝", "颜色"}})
            db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values (?, ?)"),
                      {QString::fromUtf8(name), QString::fromUtf8(category)});
    }
    // Holds one action per dialog name; storing another under the same name replaces the first.
    apptest::ModalRecorder modal;
    // What a dialog looked like when it was shown.
    struct Seen {
        // Copies of the texts, because the dialog may be gone by the time the test compares them.
        QString caption, heading, number, name;
        // Whether Command1[0], which saves a new row, and Command1[2], which saves an edited one,
        // are on offer. A dialog should show one of the two.
        bool save, saveEdit;
    };
    std::vector<Seen> dialogs;
    // Shows the add/edit dialog: records it, types `typed` into Text1_1 and presses `button`.
    void answerDialog(const QString &name, const QString &typed, int button) {
        // typed and button are captured by value, since the action runs long after answerDialog
        // has returned.
        modal.actions[name] = [this, typed, button](QWidget *w) {
            // The cast is not checked, so name must be that of a dialog derived from
            // sales::ValueListAdd.
            auto *d = static_cast<sales::ValueListAdd *>(w);
            // Recorded before typing, so `name` is what the dialog itself put into the box: empty
            // when adding, the old text when editing.
            dialogs.push_back({d->windowTitle(), d->Label2->text(), d->Text1_0->text(), d->boxes[0]->text(),
                               !d->Command1[0]->isHidden(), !d->Command1[2]->isHidden()});
            d->boxes[0]->setText(typed);
            d->Command1[button]->click();
        };
    }
};

// The category can be set through the Qt property or through setLeiBie. Both must reload the list
// and build the caption from the category, as in 颜色 + 列表.
TEST_F(ValueListTest, BasicDataListShowsOneCategoryUnderItsCaption) {
    ZiLiao w;
    w.setProperty("LeiBie", QStringLiteral("颜色"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("颜色列表"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("2条记录"));
    EXPECT_EQ(w.Grid1->text(1, 0) + w.Grid1->text(2, 0) + w.Grid1->text(3, 0), QStringLiteral("序号名称类别"));
    EXPECT_EQ(column(*w.Grid1, 2), (QStringList{"红", "蓝"}));
    EXPECT_EQ(column(*w.Grid1, 3), (QStringList{"颜色", "颜色"}));

    w.setLeiBie(QStringLiteral("送货方式"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("送货方式列表"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("0条记录"));
    // Closing empties the category.
    w.show();
    // The button with index 5 closes the window.
    w.Command1_Click(5);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.leiBie().isEmpty());
}

TEST_F(ValueListTest, AddStoresEveryNameAsTypedInTheListsCategory) {
    ZiLiao w;
    w.setLeiBie(QStringLiteral("颜色"));
    // No check for empty or repeated names; quotes and blanks as the cleaning leaves them.
    const QString typed[] = {QString(), QStringLiteral("红"), QStringLiteral("  O'Neil 灰 ")};
    // The action is stored anew in each round because the text to type is part of it.
    for (const QString &t : typed) {
        answerDialog(QStringLiteral("ZiLiaoAdd"), t, 0);
        w.Command1_Click(0);
    }
    // The two colours of SetUp come first, then the three new rows in the order typed. Only the
    // outer blanks of the last name are gone; the quote and the inner blank remain, and the empty
    // name is stored as an empty text.
    EXPECT_EQ(names(QStringLiteral("颜色")), (QStringList{"红", "蓝", "", "红", "O'Neil 灰"}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("5条记录"));
    ASSERT_EQ(dialogs.size(), 3u);
    for (const Seen &s : dialogs) {
        EXPECT_EQ(s.caption, QStringLiteral("新增颜色"));
        EXPECT_EQ(s.heading, QStringLiteral("新增颜色"));
        // A new row has no key before it is stored, so the dialog shows a fixed text in its place.
        EXPECT_EQ(s.number, QStringLiteral("自动生成"));
        EXPECT_TRUE(s.name.isEmpty());
        EXPECT_TRUE(s.save);
        EXPECT_FALSE(s.saveEdit);
    }
    EXPECT_EQ(boxes->texts().count(QStringLiteral("成功！")), 3);
    for (const auto &s : modal.shown)
        EXPECT_EQ(s.owner, nullptr);
}

// Customers keep the payment text itself, not a key into the list, so renaming 现金 to 月结 must leave
// the customer's 现金 in place.
TEST_F(ValueListTest, EditChangesOnlyTheCurrentRowAndNotTheCustomersHoldingTheText) {
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 付款方式) values ('甲', '现金')"));
    ZiLiao w;
    w.setLeiBie(QStringLiteral("付款方式"));
    answerDialog(QStringLiteral("ZiLiaoAdd"), QStringLiteral("月结"), 2);
    // A double-click opens the edit dialog just as the 修改 button does.
    w.Grid1->userDoubleClick(2, 1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, QStringLiteral("修改付款方式"));
    // The number is the key from the table, not the position: 现金 is the first row of this list but
    // has key 2.
    EXPECT_EQ(dialogs[0].number, QStringLiteral("2"));
    EXPECT_EQ(dialogs[0].name, QStringLiteral("现金"));
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_TRUE(dialogs[0].saveEdit);
    EXPECT_EQ(names(QStringLiteral("付款方式")), QStringList{"月结"});
    EXPECT_EQ(names(QStringLiteral("颜色")), (QStringList{"红", "蓝"}));
    EXPECT_EQ(db().scalar(QStringLiteral("select 付款方式 from DT_客户档案")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(column(*w.Grid1, 2), QStringList{"月结"});
}

// With no current row, editing, deleting and double-clicking must stay silent: no dialog, no
// question and no error box.
TEST_F(ValueListTest, RowActionsDoNothingOnAnEmptyList) {
    ZiLiao w;
    w.setLeiBie(QStringLiteral("地区资料"));
    w.Command1_Click(1);
    w.Command1_Click(2);
    w.Grid1->userDoubleClick(1, 1);
    EXPECT_TRUE(modal.shown.empty());
    EXPECT_TRUE(boxes->calls.empty());
    // 新增 still opens the dialog.
    w.Command1_Click(0);
    EXPECT_EQ(modal.names(), QStringList{"ZiLiaoAdd"});
}

// The customer names the salesman by text, so deleting the salesman must leave 老王 in the
// customer's row.
TEST_F(ValueListTest, DeleteAsksAndRemovesTheCurrentRow) {
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 业务员) values ('甲', '老王')"));
    db().exec(QStringLiteral("insert into DT_业务员 (姓名, 电话) values ('老王', '1'), ('小李', '2')"));
    YeWuYuan w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("业务员档案列表"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("2条记录"));

    // Given to the questions that follow until it is changed. After a No the row must still be
    // listed.
    boxes->answer = MsgResult::No;
    w.Command1_Click(2);
    EXPECT_EQ(w.rowCount(), 2);

    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    // Picks the row to delete; 老王 was inserted first and stands in row 1.
    w.Grid1->setActiveCell(1, 1);
    w.Command1_Click(2);
    // The question comes first under the title 提示, then the report under the program's own title.
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除此业务员吗？"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("删除成功"));
    EXPECT_EQ(boxes->calls[1].title, platform::kProgramTitle);
    EXPECT_EQ(column(*w.Grid1, 2), QStringList{"小李"});
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1条记录"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 业务员 from DT_客户档案")).toString(), QStringLiteral("老王"));
}

// Two programs on one folder: the other deletes the row this list shows.
// Customers, products, basic data and salesmen never give a deleted key
// again, so no other row can be hit; 修改 and 删除 here write nothing, report
// no success and say the row is gone.
TEST_F(ValueListTest, ARowDeletedElsewhereIsNeitherChangedNorDeletedReportingNoSuccess) {
    // Belongs to the program and not to a window, so it outlives the test; the last statement
    // empties it again for the tests that follow.
    MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    const QString gone = QStringLiteral("该记录已在别处被删除，本次操作没有执行。");
    // One entry per list window. The dialogs differ in the index of the button that saves an edit:
    // 3 for products, 2 for the others. open() returns the base class, so the loop can treat the
    // four windows alike.
    const struct {
        const char *table, *dialog;
        int saveEdit; // the dialog's 保存修改
        const char *question;
        std::function<std::unique_ptr<core::ListWindow>()> open;
    } cases[] = {
        {"DT_客户档案", "KeHuAdd", 2, "确实要删除此客户吗？", [] { return std::make_unique<KeHu>(); }},
        {"DT_产品档案", "ChanPinAdd", 3, "确实要删除此产品吗？", [] { return std::make_unique<ChanPin>(); }},
        {"DT_基础资料", "ZiLiaoAdd", 2, "确实要删除吗？",
         [] {
             // This list is empty without a category. 付款方式 has the row 现金 from SetUp, which is why
             // no basic data is inserted below.
             auto w = std::make_unique<ZiLiao>();
             w->setLeiBie(QStringLiteral("付款方式"));
             return w;
         }},
        {"DT_业务员", "YeWuYuanAdd", 2, "确实要删除此业务员吗？", [] { return std::make_unique<YeWuYuan>(); }},
    };
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称) values ('甲')"));
    db().exec(QStringLiteral("insert into DT_产品档案 (产品名称, 产品编号) values ('螺丝', 'P1')"));
    db().exec(QStringLiteral("insert into DT_业务员 (姓名, 电话) values ('老王', '1')"));
    for (const auto &c : cases) {
        for (const char *command : {"修改", "删除"}) {
            SCOPED_TRACE(std::string(c.table) + ' ' + command);
            const QString table = QString::fromUtf8(c.table);
            // Opened before the other program deletes, so the grid still shows the row when the
            // command comes.
            std::unique_ptr<core::ListWindow> w = c.open();
            ASSERT_GE(w->Grid1->maxRows(), 1);
            w->Grid1->setActiveCell(1, 1);
            // Column 1 holds the key, which the statements below use as the rowid.
            const QString key = w->Grid1->text(1, 1);
            // The temporary table lives on this connection and ends with it, so each round can
            // create `saved` again.
            auto other = testenv::openDb(home->dbPath());
            other->exec(QStringLiteral("begin"));
            // The copy includes the key column, so the row comes back later under its old number.
            other->exec(QStringLiteral("create temp table saved as select * from %1 where rowid = ?").arg(table),
                        {key.toLongLong()});
            other->exec(QStringLiteral("delete from %1 where rowid = ?").arg(table), {key.toLongLong()});
            other->exec(QStringLiteral("commit"));
            // Counted after the deletion: the command must neither remove another row nor bring
            // the deleted one back.
            const int before = db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
            boxes->calls.clear();
            boxes->answer = MsgResult::Yes;
            if (QByteArray(command) == "修改") {
                modal.actions[QString::fromUtf8(c.dialog)] = [&](QWidget *d) {
                    // The dialogs are of different classes, so the button is found by its object
                    // name, for instance Command1_3 for products.
                    auto *saveEdit = d->findChild<QPushButton *>(QStringLiteral("Command1_%1").arg(c.saveEdit));
                    // Inside the lambda a failed ASSERT leaves only the lambda; it keeps the click
                    // below from using a null pointer.
                    ASSERT_NE(saveEdit, nullptr);
                    saveEdit->click();
                };
                w->Command1_Click(1);
                // Editing asks no question, so the notice is the only box. Deleting asks first and
                // finds the row gone after the Yes.
                EXPECT_EQ(boxes->texts(), QStringList{gone});
            } else {
                w->Command1_Click(2);
                EXPECT_EQ(boxes->texts(), (QStringList{QString::fromUtf8(c.question), gone}));
                EXPECT_NE(w->Grid1->text(1, 1), key); // listed again
            }
            EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), before);
            // The row comes back for the next command.
            other->exec(QStringLiteral("insert into %1 select * from temp.saved").arg(table));
        }
    }
    MainModule::CaoZuoYuan_ID.clear();
}

TEST_F(ValueListTest, SalesmanDialogStoresNameAndTelephoneAndReportsAFailedWrite) {
    YeWuYuan w;
    modal.actions[QStringLiteral("YeWuYuanAdd")] = [](QWidget *d) {
        auto *a = static_cast<sales::ValueListAdd *>(d);
        EXPECT_EQ(a->windowTitle(), QStringLiteral("新增业务员"));
        // Only the telephone is filled in. The name stays empty and must be stored like that, and
        // the blanks around 138 are cut.
        a->boxes[1]->setText(QStringLiteral(" 138 "));
        a->Command1[0]->click();
    };
    w.Command1_Click(0);
    const auto rs = db().query(QStringLiteral("select 姓名, 电话 from DT_业务员"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("姓名")), QString());
    EXPECT_EQ(rs.text(0, QStringLiteral("电话")), QStringLiteral("138"));
    EXPECT_EQ(w.rowCount(), 1);

    // A write the database refuses: the dialog's own box, then 添加出错！, the dialog stays open.
    db().exec(QStringLiteral("drop table DT_业务员"));
    boxes->calls.clear();
    bool stayed = false;
    modal.actions[QStringLiteral("YeWuYuanAdd")] = [&stayed](QWidget *d) {
        auto *a = static_cast<sales::ValueListAdd *>(d);
        a->boxes[0]->setText(QStringLiteral("小李"));
        a->Command1[0]->click();
        // Taken while the dialog is still up. A successful save would have made result()
        // QDialog::Accepted; 0 and the typed name still in its box mean that the user can try
        // again.
        stayed = a->result() == 0 && a->boxes[0]->text() == QStringLiteral("小李");
    };
    w.Command1_Click(0);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错了，位置是YeWuYuanAdd")));
    // A text longer than the fixed beginning means that details of the error follow the name of
    // the place.
    EXPECT_GT(boxes->calls[0].text.size(), QStringLiteral("出错了，位置是YeWuYuanAdd").size());
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("添加出错！"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Exclamation);
    // The list cannot reload either: it keeps what it showed, with its count.
    w.jiazai();
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1条记录"));
}

// The grid starts at the toolbar's lower edge. Its width is the outer width less 10, its height
// the outer height less the toolbar's height and 30. For 800 by 500 with a toolbar 40 high that is
// 790 by 430. In the second case the toolbar begins at 12, which moves the grid to 12 + 30 = 42
// but is not taken off the height: 500 - 30 - 30 = 440. The last two cases leave exactly 0 pixels,
// 10 - 10 and 70 - 40 - 30, which already counts as no room.
TEST(ListWindowLayout, GridFollowsTheWindowLessTheMarginsInTwips) {
    struct Case {
        QSize outer;
        QRect toolbar, grid;
    };
    // 150 twips = 10 pixels at the side, 450 twips = 30 pixels below.
    const Case cases[] = {
        {{800, 500}, {0, 0, 800, 40}, {0, 40, 790, 430}},
        {{800, 500}, {0, 12, 800, 30}, {0, 42, 790, 440}},
        {{10, 500}, {0, 0, 10, 40}, {}},  // too narrow: no geometry
        {{800, 70}, {0, 0, 800, 40}, {}}, // too low
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::ListWindow::gridGeometry(c.outer, c.toolbar), c.grid) << c.outer.width() << "x" << c.outer.height();
}

TEST_F(ValueListTest, ListWindowLaysTheGridOutUnderItsToolbarOnResize) {
    YeWuYuan w;
    w.show();
    // One size after the other on the same window, so the grid has to follow both ways and not
    // just take its place once.
    for (QSize s : {QSize(900, 600), QSize(700, 420)}) {
        w.resize(s);
        EXPECT_EQ(w.Frame1->geometry().topLeft(), QPoint(0, 0));
        // The rule speaks of the outer size, borders and caption included.
        const QSize outer = w.frameGeometry().size();
        // With an outer size of 900 by 600 and a toolbar 40 high the grid would be 890 by 530.
        EXPECT_EQ(w.Grid1->geometry(),
                  QRect(0, w.Frame1->height(), outer.width() - 10, outer.height() - w.Frame1->height() - 30));
        EXPECT_EQ(w.Frame1->width(), s.width());
    }
    // Every toolbar item fits at the default size.
    YeWuYuan fresh;
    // Needs a new window, since w no longer has its default size.
    EXPECT_GE(fresh.width(), fresh.Frame1->sizeHint().width());
}

// Toolbar items that lie over each other or past the toolbar's edge.
QStringList crowdedItems(const QFrame *bar) {
    QStringList out;
    QList<QWidget *> items;
    // Only direct children, because the geometry of a nested widget is relative to its own parent.
    // isVisibleTo leaves out the items hidden on purpose and works even before the bar is on the
    // screen.
    for (auto *c : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(bar))
            items << c;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Both rectangles are in the toolbar's coordinates, so they can be compared directly.
        if (!bar->contentsRect().contains(items[i]->geometry()))
            out << items[i]->objectName() + QStringLiteral(" past the edge");
        // Starting at i + 1 compares each pair once: four items make six comparisons. Items that
        // merely touch share no pixel and do not count as overlapping.
        for (qsizetype j = i + 1; j < items.size(); ++j)
            if (items[i]->geometry().intersects(items[j]->geometry()))
                out << items[i]->objectName() + QStringLiteral(" over ") + items[j]->objectName();
    }
    return out;
}

// The minimum width has to be large enough for the toolbar items and still no larger than the
// width at which the window opens.
TEST_F(ValueListTest, ListWindowsStopShrinkingWhereTheirToolbarItemsWouldMeet) {
    const std::pair<const char *, std::function<std::unique_ptr<core::ListWindow>()>> windows[] = {
        {"customers", [] { return std::make_unique<KeHu>(); }},
        {"products", [] { return std::make_unique<ChanPin>(); }},
        {"salesmen", [] { return std::make_unique<YeWuYuan>(); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        const auto w = make();
        w->show();
        // Kept before the window is narrowed, for the comparison below.
        const int opening = w->width();
        EXPECT_EQ(crowdedItems(w->Frame1), QStringList());
        // The user drags the window as narrow as it goes.
        w->resize(1, 420);
        // Lets pending resize and layout events run, so that the positions read below are the
        // final ones.
        QApplication::processEvents();
        EXPECT_EQ(w->width(), w->minimumWidth());
        EXPECT_LE(w->width(), opening);
        EXPECT_EQ(w->Frame1->width(), w->width());
        EXPECT_EQ(crowdedItems(w->Frame1), QStringList());
        // Items that do not overlap could still be too narrow for their texts, so that is checked
        // separately at the smallest width.
        EXPECT_EQ(testenv::cutTexts(w->Frame1), QStringList());
    }
}

} // namespace
