/*
 * Checks what a double click on an address book row does: pick it into the waybill, pick it into
 * an import window, or open it for editing. A book opened through jk1 gets its opener and the
 * opener's name, kept in lY; the kind of book and that name together decide between picking and
 * editing. A pick writes into the boxes shown on the waybill, and which boxes are shown also
 * decides how a recipient's numbers and address are joined. The last tests start from the
 * waybill's own buttons and boxes.
 */
#include "addressbook/shoujianrenlist.h"
#include "app/registry.h"
#include "platform/grid/grid.h"
#include "tests/addressbook/bookfixture.h"
#include "tests/addressbook/waybillfixture.h"
#include "tests/app/apptest.h"
#include "waybill/kuaididan.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using booktest::addRow;
using booktest::f;
using booktest::db;
using platform::MsgResult;

namespace {

class PickTest : public WaybillTest {
protected:
    void SetUp() override {
        WaybillTest::SetUp();
        for (const QString &t : {QStringLiteral("DT_收件人"), QStringLiteral("DT_发件人")}) {
            addRow(t, {1, f({{"姓名", "张三"}, {"手机", "13800138000"}, {"电话", "0571-88886666"}, {"邮编", "310012"},
                             {"公司名称", "鑫淼贸易"}, {"省份", "浙江省"}, {"城市", "杭州市"}, {"区县", "西湖区"},
                             {"详细地址", "文三路100号"}, {"备注", "老客户"}, {"自定义1", "K1"}})});
            // 李四 has a 手机, an empty 电话 and no address at all; 王五 below has the reverse numbers,
            // and regions without a street.
            addRow(t, {2, f({{"姓名", "李四"}, {"手机", "13912345678"}, {"电话", ""}})});
            addRow(t, {3, f({{"姓名", "王五"}, {"手机", ""}, {"电话", "021-5555"}, {"省份", "北京市"},
                             {"城市", "北京市"}, {"区县", "朝阳区"}})});
        }
    }

    // Opens the book as the waybill's picker and double-clicks grid row `row`.
    template <class Book>
    void pick(int row, const QString &ly = KuaiDiDan::kName, QWidget *opener = nullptr) {
        Book book;
        modal.actions[book.objectName()] = [&](QWidget *) {
            caption = book.windowTitle();
            // Grid rows count from 1: row 1 is 张三, row 2 李四, row 3 王五.
            book.Grid1->setActiveCell(1, row);
            book.Grid1_DblClick(1, row);
        };
        // Runs the book as a modal window; the action above is called inside this call, so
        // `caption` is set when it returns.
        book.jk1(opener ? opener : w, ly);
        EXPECT_TRUE(book.lY.isEmpty()); // the pick closed the book
    }

    apptest::ModalRecorder modal;
    QString caption;
};

const QStringList kRecipientAll = {"收件人姓名", "收件人电话", "收件人手机", "收件人邮编", "收件人公司名称", "收件人省份",
                                   "收件人城市", "收件人区县", "收件人地址", "收件人备注"};

// With 省份, 城市 and 区县 shown the regions have boxes of their own, so 收件人地址 gets 文三路100号 without
// them; with 电话 shown the two numbers stay apart.
TEST_F(PickTest, AllRecipientBoxesShownTakeEveryFieldAndTheStreetAlone) {
    showOnly(kRecipientAll);
    pick<ShouJianRenList>(1);
    EXPECT_EQ(caption, QStringLiteral("常用收货人，请双击返回"));
    EXPECT_EQ(text("收件人姓名"), QStringLiteral("张三"));
    EXPECT_EQ(text("收件人电话"), QStringLiteral("0571-88886666"));
    EXPECT_EQ(text("收件人手机"), QStringLiteral("13800138000"));
    EXPECT_EQ(text("收件人邮编"), QStringLiteral("310012"));
    EXPECT_EQ(text("收件人公司名称"), QStringLiteral("鑫淼贸易"));
    EXPECT_EQ(text("收件人省份"), QStringLiteral("浙江省"));
    EXPECT_EQ(text("收件人城市"), QStringLiteral("杭州市"));
    EXPECT_EQ(text("收件人区县"), QStringLiteral("西湖区"));
    EXPECT_EQ(text("收件人地址"), QStringLiteral("文三路100号"));
    EXPECT_EQ(text("收件人备注"), QStringLiteral("老客户"));
    // Neither the codes nor the sender boxes are touched.
    EXPECT_EQ(text("收件人编码"), kOld);
    EXPECT_EQ(text("寄件人姓名"), kOld);
    EXPECT_TRUE(boxes->calls.empty());
}

struct PhoneCase {
    int row;
    QStringList shown;
    QMap<QString, QString> expect; // tag → text; every other recipient box keeps "旧"
};

void PrintTo(const PhoneCase &c, std::ostream *os) { *os << "row " << c.row << ' ' << c.shown.join(',').toStdString(); }

class RecipientPick : public PickTest, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(RecipientPick, FillsExactlyTheShownBoxes) {
    showOnly(GetParam().shown);
    pick<ShouJianRenList>(GetParam().row);
    // Goes over all recipient tags, not just the expected ones: a tag absent from `expect` falls
    // back to kOld, so a write into a hidden box fails the case.
    for (const QString &tag : KuaiDiDan::fieldTags()) {
        if (!tag.startsWith(QStringLiteral("收件人")))
            continue;
        EXPECT_EQ(box(tag)->text(), GetParam().expect.value(tag, kOld)) << tag.toStdString();
    }
}

// Without a 电话 box, 收件人手机 takes the mobile, then a comma and the landline if there is one. Row 2
// has no landline and gets no comma; row 3 has no mobile, so its text begins with the comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecipientPick,
    ::testing::Values(
        // 手机 shown without 电话: both numbers in one box.
        PhoneCase{1, {"收件人手机", "收件人地址"},
                  {{"收件人手机", "13800138000,0571-88886666"}, {"收件人地址", "浙江省杭州市西湖区文三路100号"}}},
        PhoneCase{2, {"收件人手机"}, {{"收件人手机", "13912345678"}}},
        PhoneCase{3, {"收件人手机"}, {{"收件人手机", ",021-5555"}}},
        // Only the province box: the address still begins with the province.
        PhoneCase{1, {"收件人省份", "收件人地址"},
                  {{"收件人省份", "浙江省"}, {"收件人地址", "浙江省杭州市西湖区文三路100号"}}},
        // Two region boxes are not enough for the street alone.
        PhoneCase{1, {"收件人省份", "收件人城市", "收件人地址", "收件人电话"},
                  {{"收件人省份", "浙江省"}, {"收件人城市", "杭州市"}, {"收件人电话", "0571-88886666"},
                   {"收件人地址", "浙江省杭州市西湖区文三路100号"}}},
        // A municipality is written twice; a missing street leaves the regions.
        PhoneCase{3, {"收件人地址"}, {{"收件人地址", "北京市北京市朝阳区"}}},
        // All three regions shown: the (empty) street alone.
        PhoneCase{3, {"收件人省份", "收件人城市", "收件人区县", "收件人地址"},
                  {{"收件人省份", "北京市"}, {"收件人城市", "北京市"}, {"收件人区县", "朝阳区"}, {"收件人地址", ""}}}));

struct AddressCase {
    const char *sheng, *shi, *qu, *street, *expected;
};

// A region is put in front unless the street already holds its name, and the closing 省, 市 or 区
// need not match: 天河区 counts as present in 天河路100号, so just 广东省 and 广州市 are added. Regions of one
// character, such as 北 and 京, are left out.
TEST(ComposeAddress, PutsTheRegionsTheStreetLacksInFront) {
    const AddressCase cases[] = {
        {"广东省", "广州市", "天河区", "天河路100号", "广东省广州市天河路100号"},
        {"浙江省", "杭州市", "西湖区", "浙江杭州西湖区文三路", "浙江杭州西湖区文三路"},
        {"北京市", "北京市", "朝阳区", "建国路1号", "北京市北京市朝阳区建国路1号"},
        {"北", "京", "朝阳区", "建国路1号", "朝阳区建国路1号"},
        {"浙江省", "杭州市", "西湖区", "", "浙江省杭州市西湖区"},
        // Tested against the street, not the growing result.
        {"杭州省", "杭州市", "", "路", "杭州省杭州市路"},
        {"", "", "", "文三路", "文三路"},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(ShouJianRenList::composeAddress(QString::fromUtf8(c.sheng), QString::fromUtf8(c.shi),
                                                  QString::fromUtf8(c.qu), QString::fromUtf8(c.street)),
                  QString::fromUtf8(c.expected))
            << c.street;
}

TEST_F(PickTest, RecipientAddressRefreshesTheRoutingMark) {
    showOnly({"收件人地址", "大头笔"});
    QLineEdit *mark = box(QStringLiteral("大头笔"));
    ASSERT_TRUE(w->isShown(mark));
    pick<ShouJianRenList>(1);
    EXPECT_EQ(text("收件人地址"), QStringLiteral("浙江省杭州市西湖区文三路100号"));
    // None of the row's columns holds a mark: the new text follows from the address just written,
    // whose city is 杭州.
    EXPECT_NE(mark->text(), kOld);
    EXPECT_TRUE(mark->text().contains(QStringLiteral("杭州"))) << mark->text().toStdString();
}

// Senders follow simpler rules than recipients. No region is put before the street although 城市 and
// 区县 are hidden, and 寄件人手机 gets the mobile alone although 电话 is hidden; a recipient pick would
// give 浙江省杭州市西湖区文三路100号 and both numbers.
TEST_F(PickTest, SenderPickWritesTheStreetUnchangedWhateverRegionsAreShown) {
    showOnly({"寄件人姓名", "寄件人手机", "寄件人地址", "寄件人省份", "寄件人备注"});
    pick<FaJianRenList>(1);
    EXPECT_EQ(caption, QStringLiteral("常用发货人，请双击返回"));
    EXPECT_EQ(text("寄件人姓名"), QStringLiteral("张三"));
    EXPECT_EQ(text("寄件人手机"), QStringLiteral("13800138000"));
    EXPECT_EQ(text("寄件人地址"), QStringLiteral("文三路100号"));
    EXPECT_EQ(text("寄件人省份"), QStringLiteral("浙江省"));
    EXPECT_EQ(text("寄件人备注"), QStringLiteral("老客户"));
    for (const char *hidden : {"寄件人电话", "寄件人邮编", "寄件人公司名称", "寄件人城市", "寄件人区县", "寄件人编码"})
        EXPECT_EQ(text(hidden), kOld) << hidden;
    EXPECT_EQ(text("收件人姓名"), kOld);
}

TEST_F(PickTest, SenderPickIntoTheRecipientImportWindow) {
    // A bare widget with the expected object name and two named edits is enough as opener, since
    // the boxes are found by their object names.
    QWidget import;
    import.setObjectName(QStringLiteral("KuaiDiDan_xls_DaoRu"));
    auto *name = new QLineEdit(&import);
    name->setObjectName(QStringLiteral("FlatEdit1_0"));
    auto *code = new QLineEdit(&import);
    code->setObjectName(QStringLiteral("FlatEdit1_2"));
    pick<FaJianRenList>(2, QStringLiteral("KuaiDiDan_xls_DaoRu"), &import);
    EXPECT_EQ(name->text(), QStringLiteral("李四"));
    EXPECT_EQ(code->text(), QStringLiteral("2"));
}

// The same opener name can mean different things to the two books: for KuaiDiDan_xls_DaoRu the
// recipient book edits, while the sender book picks, as the test above shows.
TEST_F(PickTest, DoubleClickInAPlainListOrForAnotherOpenerEditsAndStaysOpen) {
    showOnly(kRecipientAll);
    struct Case {
        std::function<AddressBookList *()> make;
        QString ly, dialog;
    };
    const Case cases[] = {
        {[] { return new ShouJianRenList; }, QString(), QStringLiteral("ShouJianRenAdd")},
        {[] { return new ShouJianRenList; }, QStringLiteral("KuaiDiDan_xls_DaoRu"), QStringLiteral("ShouJianRenAdd")},
        {[] { return new FaJianRenList; }, QString(), QStringLiteral("FaJianRenAdd")},
        {[] { return new FaJianRenList; }, QStringLiteral("FaJianRen_xls_in"), QStringLiteral("FaJianRenAdd")},
    };
    for (const Case &c : cases) {
        std::unique_ptr<AddressBookList> book(c.make());
        // Set directly instead of through jk1, which would open the book modally; the double click
        // goes by this name.
        book->lY = c.ly;
        modal.shown.clear();
        book->Grid1->setActiveCell(1, 2);
        book->Grid1_DblClick(1, 2);
        EXPECT_EQ(modal.names(), QStringList{c.dialog});
        EXPECT_EQ(book->lY, c.ly); // still open
    }
    EXPECT_EQ(text("收件人姓名"), kOld);
}

TEST_F(PickTest, APickerThatReloadedAfterADeleteShowsThePlainCaptionAndStillPicks) {
    showOnly(kRecipientAll);
    ShouJianRenList book;
    modal.actions[book.objectName()] = [&](QWidget *) {
        boxes->answer = MsgResult::Yes;
        // The last row is deleted, so 李四 keeps grid row 2 after the reload. The answer to the
        // confirmation has to be set before the click.
        book.Grid1->setActiveCell(1, 3);
        book.Command1_Click(2);
        // The reload puts back the plain title but leaves the book a picker, so the double click
        // below still fills the waybill instead of editing.
        EXPECT_EQ(book.windowTitle(), QStringLiteral("常用收件人列表"));
        book.Grid1->setActiveCell(1, 2);
        book.Grid1_DblClick(1, 2);
    };
    book.jk1(w, KuaiDiDan::kName);
    EXPECT_EQ(text("收件人姓名"), QStringLiteral("李四"));
}

// ------------------------------------------------------------------ from the waybill window

TEST_F(PickTest, NameButtonsAndDoubleClicksOpenTheBooksAsPickersOfTheWaybill) {
    showOnly(kRecipientAll + QStringList{"寄件人姓名"});
    struct Opened {
        QString name, ly, caption;
        QWidget *owner;
    };
    std::vector<Opened> opened;
    for (const char *name : {"ShouJianRenList", "FaJianRenList"}) {
        modal.actions[QString::fromLatin1(name)] = [&opened](QWidget *b) {
            auto *book = qobject_cast<AddressBookList *>(b);
            ASSERT_NE(book, nullptr);
            opened.push_back({book->objectName(), book->lY, book->windowTitle(), book->parentWidget()});
        };
    }
    ASSERT_TRUE(w->cmd_list[0]->isEnabled());
    ASSERT_TRUE(w->cmd_list[1]->isEnabled());
    w->cmd_list[1]->click();
    w->cmd_list[0]->click();
    // Double clicks by tag: 收件人地址, 寄件人编码, 内容.
    const QStringList &tags = KuaiDiDan::fieldTags();
    // The handler takes a box index, so the tag is looked up first; 寄件人编码 opens its book although
    // that box is not shown.
    w->Text1_DblClick(int(tags.indexOf(QStringLiteral("收件人地址"))));
    w->Text1_DblClick(int(tags.indexOf(QStringLiteral("寄件人编码"))));
    // Belongs to neither recipient nor sender, so no book opens: two buttons and two double clicks
    // make the four records below.
    w->Text1_DblClick(int(tags.indexOf(QStringLiteral("内容"))));
    ASSERT_EQ(opened.size(), 4u);
    const char *expected[][2] = {{"ShouJianRenList", "常用收货人，请双击返回"},
                                 {"FaJianRenList", "常用发货人，请双击返回"},
                                 {"ShouJianRenList", "常用收货人，请双击返回"},
                                 {"FaJianRenList", "常用发货人，请双击返回"}};
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(opened[i].name, QString::fromLatin1(expected[i][0])) << i;
        EXPECT_EQ(opened[i].caption, QString::fromUtf8(expected[i][1])) << i;
        EXPECT_EQ(opened[i].ly, KuaiDiDan::kName) << i;
        EXPECT_EQ(opened[i].owner, nullptr) << i;
    }

    // A real double click on a shown box opens the book once the event is done.
    opened.clear();
    w->show();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    QTest::mouseDClick(name, Qt::LeftButton);
    // QTest delivers the double click at once, yet the book must not open inside the box's own
    // mouse handling; it waits until processEvents() runs.
    EXPECT_TRUE(opened.empty());
    QApplication::processEvents();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, QStringLiteral("ShouJianRenList"));
}

TEST_F(PickTest, PickingThroughTheRecipientButtonFillsTheWaybill) {
    showOnly(kRecipientAll);
    modal.actions[QStringLiteral("ShouJianRenList")] = [](QWidget *b) {
        auto *book = qobject_cast<AddressBookList *>(b);
        // The initials of 李四. The text filters the grid at once, so he stands in row 1 instead of
        // row 2.
        book->Text1->setText(QStringLiteral("ls"));
        book->Grid1_DblClick(1, 1);
    };
    w->cmd_list_Click(1);
    EXPECT_EQ(text("收件人姓名"), QStringLiteral("李四"));
    EXPECT_EQ(text("收件人手机"), QStringLiteral("13912345678"));
    // Shown boxes are overwritten even when the row has nothing for them: the old text gives way
    // to an empty one.
    EXPECT_EQ(text("收件人电话"), QString());
    EXPECT_EQ(text("收件人地址"), QString());
}

} // namespace
