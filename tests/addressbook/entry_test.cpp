/*
 * Checks the dialogs that add and change a row of the two address books, 收件人 and 发件人. Some tests
 * build a dialog and call its button handler directly; others press a button of the list and work
 * on the dialog from an action in the modal recorder. The outcome is read back from the recorded
 * message boxes, the stored row and the list's records. Button 0 of a dialog saves a new entry, 1
 * cancels and 2 saves a change.
 */
#include "addressbook/shoujianrenadd.h"
#include "addressbook/shoujianrenlist.h"
#include "tests/addressbook/bookfixture.h"
#include "tests/app/apptest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using booktest::addRow;
using booktest::db;
using booktest::names;
using platform::MsgIcon;

namespace {

class EntryTest : public HomeTest {
protected:
    // Actions are registered under a window's object name and must be in place before the click
    // that opens it, since they run inside that click.
    apptest::ModalRecorder modal;
    // The stored row as "column=value" texts, Null as <NULL>.
    QStringList stored(const QString &table, qint64 id) {
        const auto rs = db().query(QStringLiteral("select * from %1 where 编号=?").arg(table), {id});
        QStringList out;
        if (rs.empty())
            return out;
        // Columns come in table order, so callers can address them by position: 编号 is 0, 详细地址 is
        // 10, 自定义1 is 12.
        for (int c = 0; c < rs.columns.size(); ++c) {
            const QVariant &v = rs.rows[0][size_t(c)];
            out << rs.columns[c] + QLatin1Char('=') + (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
        }
        return out;
    }
};

TEST_F(EntryTest, PinyinCodeAlwaysFollowsTheName) {
    ShouJianRenAdd d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("收件人"));
    EXPECT_EQ(d.Label2->text(), QStringLiteral("增加收件人"));
    d.setText(1, QStringLiteral("张三abc"));
    // A Chinese character gives the initial of its pinyin and Latin letters are upper-cased: 张 Z,
    // 三 S, abc ABC.
    EXPECT_EQ(d.text(8), QStringLiteral("ZSABC"));
    // Typing into the code box has no lasting effect.
    qobject_cast<QLineEdit *>(d.Text1[8])->setText(QStringLiteral("XYZ"));
    EXPECT_EQ(d.text(8), QStringLiteral("ZSABC"));
    d.setText(3, QStringLiteral("021"));
    EXPECT_EQ(d.text(8), QStringLiteral("ZSABC"));
    d.setText(1, QString());
    EXPECT_EQ(d.text(8), QString());

    FaJianRenAdd fa;
    EXPECT_EQ(fa.windowTitle(), QStringLiteral("增加发件人资料"));
    EXPECT_EQ(fa.Label2->text(), QStringLiteral("增加发件人"));
    QStringList red;
    for (QLabel *l : fa.Label1)
        if (l->styleSheet().contains(QStringLiteral("255, 0, 0")))
            red << l->text();
    EXPECT_EQ(red, (QStringList{"姓名", "手机", "公司名称"}));
}

// 手机 holds three blanks and 电话 is left untouched: blanks count as empty, so the save is refused
// before a row is written.
TEST_F(EntryTest, BothTelephonesBlankRefusesTheSaveAndPutsTheFocusInShouJi) {
    ShouJianRenList list;
    ShouJianRenAdd d;
    d.list = &list;
    d.show();
    QApplication::processEvents();
    d.setText(1, QStringLiteral("张三"));
    d.setText(2, QStringLiteral("   "));
    d.setText(6, QStringLiteral("文三路"));
    d.Command1_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("联系电话不能都为空！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    // focusWidget() gives the child that last received setFocus within this window, so the check
    // does not need the window to be active on the desktop.
    EXPECT_EQ(d.focusWidget(), d.Text1[2]);
    EXPECT_EQ(d.text(1), QStringLiteral("张三"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_收件人")).toInt(), 0);
    d.Command1_Click(2); // the same test guards the change
    EXPECT_EQ(boxes->calls.size(), 2u);
}

TEST_F(EntryTest, NewEntriesAreCleanedNumberedAndTheDialogStaysOpenEmptied) {
    addRow(QStringLiteral("DT_收件人"), {1, {{QStringLiteral("姓名"), QStringLiteral("甲")}}});
    addRow(QStringLiteral("DT_收件人"), {2, {{QStringLiteral("姓名"), QStringLiteral("乙")}}});
    addRow(QStringLiteral("DT_收件人"), {3, {{QStringLiteral("姓名"), QStringLiteral("丙")}}});
    // Leaves key 1 alone, so the entries below must get 2 and 3: the number is one above the
    // highest key present, and keys of deleted rows come back into use.
    db().exec(QStringLiteral("delete from DT_收件人 where 编号 in (2,3)"));
    ShouJianRenList list;
    struct Entry {
        QString name, shouJi, dianHua, street;
        QStringList expect; // 编号, 姓名, 拼音码, 手机, 电话, 详细地址
    };
    // In the first entry the outer blanks go, the line break goes from the street, and the quote
    // must survive the SQL; the code keeps quote and inner blank, O'BRIEN Z. The second has
    // neither name nor 手机 and is accepted because 电话 alone satisfies the check on the numbers.
    const Entry entries[] = {
        {QStringLiteral("  O'Brien 张 "), QStringLiteral(" 13800138000 "), QString(),
         QStringLiteral("文三路\n100号"),
         {"编号=2", "姓名=O'Brien 张", "拼音码=O'BRIEN Z", "手机=13800138000", "电话=", "详细地址=文三路100号"}},
        {QString(), QString(), QStringLiteral("021-5555"), QString(),
         {"编号=3", "姓名=", "拼音码=", "手机=", "电话=021-5555", "详细地址="}},
    };
    modal.actions[QStringLiteral("ShouJianRenAdd")] = [&](QWidget *w) {
        auto *d = qobject_cast<AddressEntry *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->Command1[0]->isHidden());
        EXPECT_FALSE(d->Command1[1]->isHidden());
        EXPECT_TRUE(d->Command1[2]->isHidden());
        EXPECT_EQ(d->text(0), QStringLiteral("自动生成"));
        EXPECT_FALSE(d->Text1[0]->isEnabled());
        for (const Entry &e : entries) {
            boxes->calls.clear();
            d->setText(1, e.name);
            d->setText(2, e.shouJi);
            d->setText(3, e.dianHua);
            d->setText(6, e.street);
            d->setText(7, QStringLiteral(" 备注 "));
            d->Combo1[0]->setEditText(QStringLiteral(" 浙江省"));
            d->Command1_Click(0);
            EXPECT_EQ(boxes->texts(), QStringList{"成功！"});
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
            // Emptied for the next entry, the list already shows the row.
            for (int i = 1; i <= 8; ++i)
                EXPECT_TRUE(d->text(i).isEmpty()) << i;
            EXPECT_TRUE(d->Combo1[0]->currentText().isEmpty());
            EXPECT_EQ(d->text(0), QStringLiteral("自动生成"));
            EXPECT_TRUE(d->Command1[2]->isHidden());
            EXPECT_TRUE(list.records()->size() >= 2);
        }
    };
    list.Command1_Click(0);
    ASSERT_EQ(modal.names(), QStringList{"ShouJianRenAdd"});
    for (const Entry &e : entries) {
        const QStringList row = stored(QStringLiteral("DT_收件人"), e.expect[0].mid(3).toLongLong());
        // Guards the fixed positions below: a key without a row gives an empty list, and indexing
        // it would be out of range.
        ASSERT_EQ(row.size(), 13);
        EXPECT_EQ((QStringList{row[0], row[1], row[2], row[3], row[4], row[10]}), e.expect);
        EXPECT_EQ(row[7], QStringLiteral("省份=浙江省"));
        EXPECT_EQ(row[11], QStringLiteral("备注=备注"));
        // An add leaves this column Null, whereas an empty box such as 电话 is stored as empty text.
        EXPECT_EQ(row[12], QStringLiteral("自定义1=<NULL>"));
    }
    // An empty name is stored as "", which the load lists (Null would not be).
    EXPECT_EQ(names(*list.records()), (QStringList{"甲", "O'Brien 张", ""}));
}

// Two programs adding to one book at once: the other's row, written but not
// yet committed when this one saves, takes the next key and this one's row
// the key after; neither program is refused.
TEST_F(EntryTest, TwoProgramsAddingAtOnceBothStore) {
    for (const QString &table : {QStringLiteral("DT_收件人"), QStringLiteral("DT_发件人")}) {
        SCOPED_TRACE(table.toStdString());
        // Key 5 fixes the numbering: the other program's insert gets 6 and the one made here 7.
        addRow(table, {5, {{QStringLiteral("姓名"), QStringLiteral("甲")}}});
        std::unique_ptr<AddressEntry> d;
        if (table == QStringLiteral("DT_收件人"))
            d = std::make_unique<ShouJianRenAdd>();
        else
            d = std::make_unique<FaJianRenAdd>();
        d->setText(1, QStringLiteral("本机"));
        d->setText(2, QStringLiteral("138"));
        boxes->calls.clear();
        {
            // Its insert names no 编号, so the key is left to the database. The inner braces end
            // `other` right after the save, before the rows are read.
            booktest::OtherProgramAdding other(
                home->dbPath(), QStringLiteral("insert into %1 (姓名, 手机) values ('外来', '139')").arg(table));
            d->Command1_Click(0);
        }
        EXPECT_EQ(boxes->texts(), QStringList{"成功！"});
        QStringList rows;
        for (const auto &r : db().query(QStringLiteral("select 编号, 姓名 from %1 order by 编号").arg(table)).rows)
            rows << r[0].toString() + QLatin1Char('=') + r[1].toString();
        EXPECT_EQ(rows, (QStringList{"5=甲", "6=外来", "7=本机"}));
    }
}

TEST_F(EntryTest, ChangeFillsTheBoxesAndRewritesElevenColumnsKeepingTheCode) {
    for (const QString &table : {QStringLiteral("DT_收件人"), QStringLiteral("DT_发件人")}) {
        // The stored code XXX does not fit the name, which shows whether the dialog recomputes it.
        // 城市 is left out and must come up as an empty box, and 自定义1 has to survive the change.
        addRow(table, {7, {{QStringLiteral("姓名"), QStringLiteral("张三")},
                           {QStringLiteral("拼音码"), QStringLiteral("XXX")},
                           {QStringLiteral("手机"), QStringLiteral("138")},
                           {QStringLiteral("省份"), QStringLiteral("浙江省")},
                           {QStringLiteral("区县"), QStringLiteral("西湖区")},
                           {QStringLiteral("详细地址"), QStringLiteral("文三路")},
                           {QStringLiteral("自定义1"), QStringLiteral("K7")}}});
    }
    struct Case {
        QString table, dialog, caption, heading;
    };
    for (const Case &c : {Case{"DT_收件人", "ShouJianRenAdd", "修改收件人资料", "修改收件人"},
                          Case{"DT_发件人", "FaJianRenAdd", "修改发件人资料", "修改发件人"}}) {
        std::unique_ptr<AddressBookList> list;
        if (c.table == QStringLiteral("DT_收件人"))
            list = std::make_unique<ShouJianRenList>();
        else
            list = std::make_unique<FaJianRenList>();
        // Neither Accepted (1) nor Rejected (0), so the check after the click fails if the action
        // did not run.
        int result = -1;
        modal.actions[c.dialog] = [&](QWidget *w) {
            auto *d = qobject_cast<AddressEntry *>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), c.caption);
            EXPECT_EQ(d->Label2->text(), c.heading);
            EXPECT_TRUE(d->Command1[0]->isHidden());
            EXPECT_FALSE(d->Command1[2]->isHidden());
            EXPECT_FALSE(d->Text1[0]->isEnabled());
            EXPECT_EQ(d->text(0), QStringLiteral("7"));
            EXPECT_EQ(d->text(8), QStringLiteral("ZS")); // the stored code gives way to the name's
            EXPECT_EQ(d->Combo1[0]->currentText(), QStringLiteral("浙江省"));
            EXPECT_EQ(d->Combo1[1]->currentText(), QString());
            EXPECT_EQ(d->Combo1[2]->currentText(), QStringLiteral("西湖区"));
            EXPECT_EQ(d->text(6), QStringLiteral("文三路"));
            // Indexed by box number. Places 0, 6 and 8 are fillers: the key is not edited, the
            // street is set separately below and the code follows the name.
            const char *values[] = {"", "李四", "139", "0571", "310000", "某公司", "", "备注", ""};
            for (int i = 1; i <= 7; ++i)
                if (i != 6)
                    d->setText(i, QString::fromUtf8(values[i]));
            d->setText(6, QStringLiteral("天目山路"));
            for (int i = 0; i < 3; ++i)
                d->Combo1[i]->setEditText(QStringLiteral("区%1").arg(i));
            d->Command1_Click(2);
            result = d->result();
        };
        boxes->calls.clear();
        list->Command1_Click(1);
        EXPECT_EQ(result, int(QDialog::Accepted)) << c.table.toStdString();
        EXPECT_EQ(boxes->texts(), QStringList{"成功！"});
        // Of the thirteen columns, 编号 and 自定义1 keep their values; the other eleven are rewritten,
        // the code to LS for 李四.
        EXPECT_EQ(stored(c.table, 7),
                  (QStringList{"编号=7", "姓名=李四", "拼音码=LS", "手机=139", "电话=0571", "邮编=310000",
                               "公司名称=某公司", "省份=区0", "城市=区1", "区县=区2", "详细地址=天目山路", "备注=备注",
                               "自定义1=K7"}));
        EXPECT_EQ(names(*list->records()), QStringList{"李四"});
    }
}

TEST_F(EntryTest, FailingWritesNameTheDialogAndKeepItsText) {
    // The row goes in before the triggers exist, as the insert trigger would refuse it too.
    addRow(QStringLiteral("DT_收件人"), {1, {{QStringLiteral("姓名"), QStringLiteral("张三")},
                                             {QStringLiteral("手机"), QStringLiteral("138")}}});
    // raise(abort, ...) makes SQLite undo the statement and return the given text as its error,
    // which reappears at the end of the first message.
    db().exec(QStringLiteral("create trigger no_insert before insert on DT_收件人 begin select raise(abort, '不许写'); end"));
    db().exec(QStringLiteral("create trigger no_update before update on DT_收件人 begin select raise(abort, '不许改'); end"));
    ShouJianRenList list;
    ShouJianRenAdd d;
    d.list = &list;
    d.setText(1, QStringLiteral("李四"));
    d.setText(2, QStringLiteral("139"));
    d.Command1_Click(0);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:ShouJianRenAdd，过程：insertCP,不许写"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("添加出错！"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(d.text(1), QStringLiteral("李四"));

    boxes->calls.clear();
    // The dialog was not opened through the list, so the key and the loaded record are set by hand
    // before the change.
    d.setText(0, QStringLiteral("1"));
    d.loaded = list.loadedRecord(0);
    d.Command1_Click(2);
    EXPECT_EQ(boxes->texts(), (QStringList{"出错:ShouJianRenAdd，过程：updateCP,不许改", "修改出错！"}));
    // A stored change ends in Accepted, as in the test above; after a refused one the result must
    // differ, and the typed text stays.
    EXPECT_NE(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.text(1), QStringLiteral("李四"));
    EXPECT_EQ(db().scalar(QStringLiteral("select 姓名 from DT_收件人 where 编号=1")).toString(), QStringLiteral("张三"));
}

// Name and 手机 are filled, so the entry would pass the check on the numbers: the table stays empty
// because of the cancel, not a refusal.
TEST_F(EntryTest, CancelClosesWithoutWriting) {
    ShouJianRenAdd d;
    d.setText(1, QStringLiteral("李四"));
    d.setText(2, QStringLiteral("139"));
    d.Command1_Click(1);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_收件人")).toInt(), 0);
    EXPECT_TRUE(boxes->calls.empty());
}

} // namespace
