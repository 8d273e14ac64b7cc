#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "platform/report/printers.h"
#include "platform/report/report.h"
#include "sales/kehu.h"
#include "tests/app/apptest.h"
#include "tests/common/pdftext.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxread.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Tests the customer list KeHu and its dialog KeHuAdd through their buttons, grid and search box,
// against the test database. A test stores customers, signs an operator in or out, and acts on the
// list. Windows opened modally run an action registered under their name in modal, so such an
// action has to be set before the click that opens the window. The results are read from the
// recorded message boxes, the grid, printed or exported files and the tables. The list has two
// roles: alone it edits customers, and started through jk1 it writes the chosen one into the
// window that opened it.
platform::Database &db() { return MainModule::db(); }

// Compared as a whole, line breaks included, wherever a right is refused.
const QString kRefusal = QStringLiteral("对不起，您的账号没有此权限。\r\n\r\n请联络系统管理员。");
// The order matters: the grid shows these in columns 1 to 16, and the export writes the same list
// as its first row, where counting starts at 0.
const QStringList kListHeadings = {"编号", "客户编码", "客户名称", "地址", "联系人", "联系电话", "送货车号", "业务员",
                                   "付款方式", "传真", "email", "手机", "备注", "拼音码", "简称", "客户类型"};

// A customer as the spreadsheet import stores it: no 客户编码.
qint64 addCustomer(const QString &name, const QString &pinyin = {}, const QString &code = {}) {
    // An empty pinyin or code is bound as NULL, not as the empty text. Address and note are built
    // from the name, so 乙公司 gets 乙公司路1号 and 乙公司的备注, and a test can see whose data reached a box.
    db().exec(QStringLiteral("insert into DT_客户档案 (客户名称, 拼音码, 客户编码, 地址, 联系人, 联系电话, 送货车号, 业务员, "
                             "付款方式, 备注) values (?, ?, ?, ?, '王五', '021-5', '沪A1', '老李', '月结', ?)"),
              {name, pinyin.isEmpty() ? QVariant() : pinyin, code.isEmpty() ? QVariant() : code,
               name + QStringLiteral("路1号"), name + QStringLiteral("的备注")});
    // Must follow the insert directly, as another insert would change the number. It is the
    // customer's 编号.
    return db().lastInsertId();
}

// Gives the names in grid order. Row 0 holds the headings, so reading starts at 1, and a search
// without hits gives an empty list.
QStringList listedNames(const KeHu &w) {
    QStringList out;
    for (int r = 1; r <= w.Grid1->maxRows(); ++r)
        out << w.Grid1->fieldText(r, QStringLiteral("客户名称"));
    return out;
}

// Denies one right of 客户档案 to operator 2 and signs him in.
void signInWithout(const char *right) { ::signInWithout("客户档案", right); }

class KeHuTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Most actions ask for a right, so the tests start with operator 1 signed in. Tests about
        // refusals sign him out or replace him.
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
    }
    void TearDown() override {
        // The installed answerer holds a pointer to this fixture, so it has to go before the
        // fixture does. The operator is shared by the whole program and would otherwise stay
        // signed in for the next test.
        platform::setFileDialogAnswerer({});
        MainModule::CaoZuoYuan_ID.clear();
        HomeTest::TearDown();
    }
    // The save dialog answers with `answer` ("" = cancelled) and records its proposal.
    void answerSave(const QString &answer) {
        // The answer is captured by value because the lambda outlives this call and runs later,
        // when the window opens its save dialog.
        platform::setFileDialogAnswerer([this, answer](const platform::FileDialogCall &c) {
            proposed = c.dir;
            saveCaption = c.caption;
            return answer;
        });
    }
    QString proposed, saveCaption;
    // Keeps the names of the windows shown modally and runs the action stored under a window's
    // name in place of a user.
    apptest::ModalRecorder modal;
};

TEST_F(KeHuTest, ListsEveryCustomerWithItsCountAndColumns) {
    for (int i = 1; i <= 12; ++i)
        addCustomer(QStringLiteral("客户%1").arg(i));
    // A search condition on a NULL name or code is not true in SQL, so a list that always applied
    // its search would lose this customer and count 11.
    db().exec(QStringLiteral("update DT_客户档案 set 客户名称 = null, 拼音码 = null where 编号 = 12"));
    KeHu w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户档案列表"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("12条记录"));
    QStringList headings;
    for (int c = 1; c <= w.Grid1->maxCols(); ++c)
        headings << w.Grid1->text(c, 0);
    EXPECT_EQ(headings, kListHeadings);
    EXPECT_EQ(w.Grid1->fieldText(1, QStringLiteral("联系人")), QStringLiteral("王五"));
}

TEST_F(KeHuTest, SearchLooksForTheTypedTextInNameAndPinyinCode) {
    // The names come in pairs that tell literal text from a pattern: taken as a wildcard, "_"
    // would find more than a_b公司, and "%" would find all six.
    const QStringList all = {"O'Brien商行", "百分百%纯", "a_b公司", "ab公司", "百分百纯", "北京饭店"};
    // One customer alone gets a pinyin code, so the hit for "bjf" can only come from that column,
    // and it also shows that case does not matter.
    for (const QString &n : all)
        addCustomer(n, n == QStringLiteral("北京饭店") ? QStringLiteral("BJFD") : QString());
    KeHu w;
    // A picker's caption stays while the user searches.
    w.setWindowTitle(KeHu::kPickCaption);
    struct Case {
        const char *typed;
        QStringList found;
    };
    // " 百分百 " finds two names although neither contains the blanks, so the typed text is trimmed.
    // The empty text brings back the full list, and a text without hits gives 0条记录.
    const Case cases[] = {
        {"'", {"O'Brien商行"}}, {"%", {"百分百%纯"}}, {"_", {"a_b公司"}}, {"bjf", {"北京饭店"}},
        {" 百分百 ", {"百分百%纯", "百分百纯"}}, {"", all}, {"无此人", {}},
    };
    for (const Case &c : cases) {
        // Setting the text is enough to search. No button is pressed, and the grid and the count
        // are expected to be current right after it.
        w.Text1->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(listedNames(w), c.found) << c.typed;
        EXPECT_EQ(w.Label1->text(), QString::number(c.found.size()) + QStringLiteral("条记录")) << c.typed;
    }
    EXPECT_EQ(w.windowTitle(), KeHu::kPickCaption);
}

TEST_F(KeHuTest, RowActionsNeedRowsAndTheirRights) {
    KeHu w;
    // An empty list: 修改, 删除 and a double click do nothing; 新增 opens the dialog.
    w.Command1_Click(1);
    w.Command1_Click(2);
    // With no customers there is no row 1 to act on. The list has to notice this itself and open
    // neither a dialog nor a message.
    w.Grid1->userDoubleClick(1, 1);
    EXPECT_TRUE(modal.shown.empty());
    EXPECT_TRUE(boxes->calls.empty());
    bool addMode = false;
    // The action runs while the dialog is open, so its state is judged there and kept in addMode
    // for the check after the click.
    modal.actions[QStringLiteral("KeHuAdd")] = [&addMode](QWidget *d) {
        auto *a = static_cast<KeHuAdd *>(d);
        // A new customer is saved with button 0 and an edited one with button 2, so just the first
        // may show. isHidden reads the flag set on the button itself and does not depend on the
        // dialog being on screen.
        addMode = !a->Command1[0]->isHidden() && a->Command1[2]->isHidden() &&
                  a->Text1[0]->text() == QStringLiteral("自动生成") && a->parentWidget() == nullptr;
    };
    w.Command1_Click(0);
    EXPECT_EQ(modal.names(), QStringList{"KeHuAdd"});
    EXPECT_TRUE(addMode);

    // A refused right shows the refusal and nothing else: no one signed in, or a denied operator.
    for (const char *who : {"", "2"}) {
        modal.shown.clear();
        boxes->calls.clear();
        // The comparison goes through QByteArray because == on two char pointers would compare
        // addresses instead of text.
        if (QByteArray(who) == "2")
            signInWithout("增加");
        else
            MainModule::CaoZuoYuan_ID.clear();
        w.Command1_Click(0);
        EXPECT_TRUE(modal.shown.empty()) << who;
        ASSERT_EQ(boxes->calls.size(), 1u) << who;
        EXPECT_EQ(boxes->calls[0].text, kRefusal);
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    }
}

TEST_F(KeHuTest, PrintPreviewExportAndRefreshNeedNoRight) {
    // The window is built before the customer is added, so the count of 1 after button 6 proves
    // that the refresh reads the table again.
    KeHu w;
    MainModule::CaoZuoYuan_ID.clear();
    addCustomer(QStringLiteral("后来的客户"));
    w.Command1_Click(6);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1条记录"));

    // Takes the place of the system's printers: it counts previews and print dialogs, and each job
    // leaves a PDF whose text can be searched.
    platform::report::PdfPrinters printers;
    w.Command1_Click(4);
    EXPECT_EQ(printers.previewShown, 1);
    w.Command1_Click(7);
    EXPECT_EQ(printers.dialogShown, 1);
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_TRUE(testenv::pdfText(printers.jobs[0].file).contains(QStringLiteral("后来的客户")));

    const QString file = home->path(QStringLiteral("out.xlsx"));
    answerSave(file);
    // The export needs the answer set just before, as it asks for a file name first.
    w.Command1_Click(3);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功！"});
}

TEST_F(KeHuTest, ReportAndExportHoldOnlyTheSearchedCustomersUnderTheCompanyHeader) {
    db().exec(QStringLiteral("update DT_公司资料 set 公司全称 = '墨鹭商贸有限公司', 地址 = '南京路1号', 电话 = '021-1', "
                             "传真 = '021-2' where 序号 = 1"));
    addCustomer(QStringLiteral("北京饭店"), QStringLiteral("BJFD"), QStringLiteral("K01"));
    addCustomer(QStringLiteral("上海商行"), QStringLiteral("SHSH"));
    addCustomer(QStringLiteral("北京书店"), QStringLiteral("BJSD"));
    KeHu w;
    // The search stays in force for the rest of this test, so the print, the export and the last
    // report all have to leave out 上海商行.
    w.Text1->setText(QStringLiteral("北京"));

    platform::report::PdfPrinters printers;
    w.Command1_Click(7);
    ASSERT_EQ(printers.jobs.size(), 1u);
    const QString printed = testenv::pdfText(printers.jobs[0].file);
    for (const char *t : {"客户档案列表", "墨鹭商贸有限公司", "地址：南京路1号", "电话：021-1 传真：021-2", "北京饭店", "北京书店"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(printed.contains(QStringLiteral("上海商行")));

    const QString file = home->path(QStringLiteral("客户.xlsx"));
    answerSave(file);
    w.Command1_Click(3);
    EXPECT_EQ(saveCaption, QStringLiteral("另存为EXCEL电子表格"));
    // The name is taken from the path that the window proposed to the save dialog, not from the
    // file chosen by the test.
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("客户资料列表.xlsx"));
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("操作成功！"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("成功"));
    const auto book = testenv::readXlsx(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    // One row of headings and the two customers found.
    ASSERT_EQ(book.rows.size(), 3);
    EXPECT_EQ(book.row(0), kListHeadings);
    // Cells count from 0 here, so value(1) is 客户编码 and value(2) is 客户名称, the second and third
    // entries of kListHeadings.
    EXPECT_EQ(book.row(1).value(1), QStringLiteral("K01"));
    EXPECT_EQ(book.row(1).value(2), QStringLiteral("北京饭店"));
    EXPECT_EQ(book.row(2).value(2), QStringLiteral("北京书店"));

    EXPECT_EQ(printers.jobs[0].title, QStringLiteral("客户档案列表"));
    EXPECT_FALSE(printed.contains(QStringLiteral("对账单")));

    // Without a company row: the list's title still, and no header texts.
    db().exec(QStringLiteral("delete from DT_公司资料"));
    w.DaYin();
    const QString pdf = home->path(QStringLiteral("无公司.pdf"));
    // DaYin has filled the report again without printing it, so the result is taken straight from
    // the report as a PDF.
    ASSERT_TRUE(w.Report->exportPdf(pdf));
    const QString bare = testenv::pdfText(pdf);
    EXPECT_TRUE(bare.contains(QStringLiteral("客户档案列表")));
    EXPECT_FALSE(bare.contains(QStringLiteral("对账单")));
    // The label must vanish together with its value. The customers' own addresses do not disturb
    // this check, because the colon belongs to the company header.
    EXPECT_FALSE(bare.contains(QStringLiteral("地址：")));
    EXPECT_TRUE(bare.contains(QStringLiteral("北京书店")));
}

TEST_F(KeHuTest, ExportWritesOnlyWhenAFileIsChosenAndReportsAFailedWrite) {
    KeHu w;
    const QString file = home->path(QStringLiteral("空.xlsx"));
    // Cancelled: nothing written, nothing shown.
    answerSave(QString());
    w.Command1_Click(3);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(boxes->calls.empty());
    // A folder standing where the file must go.
    const QString blocked = home->path(QStringLiteral("占用.xlsx"));
    // A folder under the chosen name cannot be replaced by a file, which makes the write fail on
    // whatever system the test runs.
    QDir().mkpath(blocked);
    answerSave(blocked);
    w.Command1_Click(3);
    ASSERT_EQ(boxes->calls.size(), 1u);
    // The message names the window and the method, so a failure in another step would not pass for
    // this one.
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KeHu，过程：exportEXCEL,")));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    // An empty list: the headings alone.
    boxes->calls.clear();
    answerSave(file);
    w.Command1_Click(3);
    EXPECT_EQ(boxes->texts(), QStringList{"操作成功！"});
    const auto book = testenv::readXlsx(file);
    // An empty list is no error: the file is written with its headings and success is reported.
    ASSERT_EQ(book.rows.size(), 1);
    EXPECT_EQ(book.row(0), kListHeadings);
}

// An opener with the controls a pick writes; records each change in order.
class Opener : public QWidget {
public:
    // The object names matter, as the list is given a plain widget and has to find the boxes to
    // fill by name.
    explicit Opener(const QStringList &boxes, const QStringList &combos) {
        for (const QString &n : boxes) {
            // textChanged is sent only when the text really changes. Starting with 旧 makes even
            // the writing of an empty text visible, as in "Text1_20=". The text is set before the
            // signal is connected, so it is not recorded itself.
            auto *e = new QLineEdit(QStringLiteral("旧"), this);
            e->setObjectName(n);
            // The name is captured by value, since the loop variable is gone by the time the
            // signal arrives.
            connect(e, &QLineEdit::textChanged, this, [this, n](const QString &t) { changes << n + QLatin1Char('=') + t; });
        }
        for (const QString &n : combos) {
            auto *c = new QComboBox(this);
            c->setObjectName(n);
            // A pick writes texts such as 沪A1 that are not among the entries, and a box that
            // cannot be edited would not take them.
            c->setEditable(true);
            c->addItems({QString(), QStringLiteral("现金")});
            // Set after addItems, which would otherwise select the first, empty entry, and before
            // the connection, so that it is not recorded.
            c->setEditText(QStringLiteral("旧"));
            connect(c, &QComboBox::editTextChanged, this, [this, n](const QString &t) { changes << n + QLatin1Char('=') + t; });
        }
    }
    // The changes of all boxes go into one list, so comparing it checks the order of the writes as
    // well as their texts.
    QStringList changes;
};

TEST_F(KeHuTest, PickWritesTheCustomerIntoTheOpenerInOrderAndCloses) {
    // Comes first so that the customer to be picked stands in row 2. A pick that always took the
    // first row would write 甲.
    addCustomer(QStringLiteral("甲"), {}, QStringLiteral("C9"));
    const qint64 id = addCustomer(QStringLiteral("乙公司")); // imported: no code
    const QString n = QString::number(id);
    struct Case {
        const char *ly;
        QStringList boxes, combos, expected;
    };
    // The text passed to jk1 decides which boxes are written and in what order. 乙公司 has no code,
    // so text1_3 of the last case is emptied from 旧 to nothing, and its name follows after that.
    const Case cases[] = {
        {"SongHuoDan",
         {"Text1_1", "Text1_2", "Text1_3", "Text1_4", "Text1_6", "Text1_9", "Text1_20"},
         {"Combo1_0", "Combo1_1", "Combo1_2"},
         {"Text1_1=乙公司", "Text1_2=乙公司路1号", "Text1_3=王五", "Text1_4=021-5", "Text1_6=乙公司的备注",
          "Text1_9=" + n, "Combo1_0=沪A1", "Combo1_1=老李", "Combo1_2=月结", "Text1_20="}},
        {"ChaXunTJ", {"Text_2", "Text_3"}, {}, {"Text_2=" + n, "Text_3=乙公司"}},
        {"DanJiaByKeHuAdd", {"text1_3", "text1_0"}, {}, {"text1_3=", "text1_0=乙公司"}},
    };
    for (const Case &c : cases) {
        Opener target(c.boxes, c.combos);
        KeHu w;
        QString caption;
        // Set again in each round because it refers to the caption of that round.
        modal.actions[KeHu::kName] = [&caption](QWidget *k) {
            auto *list = static_cast<KeHu *>(k);
            caption = list->windowTitle();
            // Column 3, row 2: the customer without a code. The double click picks and closes,
            // which lets jk1 return.
            list->Grid1->userDoubleClick(3, 2);
        };
        w.jk1(&target, QString::fromLatin1(c.ly));
        EXPECT_EQ(caption, QStringLiteral("双击，选择并返回")) << c.ly;
        EXPECT_EQ(target.changes, c.expected) << c.ly;
        EXPECT_EQ(w.result(), int(QDialog::Accepted)) << c.ly;
        // lY marks the list as picking. It must be empty afterwards, or a later double click would
        // pick again instead of opening the editor.
        EXPECT_TRUE(w.lY.isEmpty()) << c.ly;
        // The same double click opens KeHuAdd when the list stands alone, so the dialog must not
        // turn up here.
        EXPECT_TRUE(modal.names().filter(QStringLiteral("KeHuAdd")).isEmpty()) << c.ly;
    }
}

// While it picks, the list says so after every reload: a customer added
// inside it (its dialog reloads the list) and 刷新列表 leave the caption.
TEST_F(KeHuTest, AfterAReloadThePickerKeepsItsCaptionAndStillPicks) {
    addCustomer(QStringLiteral("丙"));
    Opener target({"Text_2", "Text_3"}, {});
    KeHu w;
    QStringList captions;
    QString lyAfterRefresh;
    // Saves a customer from within the picking list. This opens one modal window inside another,
    // and each finds its action by its own name.
    modal.actions[QStringLiteral("KeHuAdd")] = [](QWidget *d) {
        auto *a = static_cast<KeHuAdd *>(d);
        a->Text1[1]->setText(QStringLiteral("丁"));
        a->Command1[0]->click();
    };
    modal.actions[KeHu::kName] = [&](QWidget *k) {
        auto *list = static_cast<KeHu *>(k);
        list->Command1_Click(0);
        captions << list->windowTitle();
        list->Command1_Click(6);
        captions << list->windowTitle();
        // Read while the list is still picking, because lY is emptied when jk1 ends.
        lyAfterRefresh = list->lY;
        // 丙 was stored first and is still in row 1 after 丁 has been added and the list reloaded.
        list->Grid1->userDoubleClick(1, 1);
    };
    w.jk1(&target, QStringLiteral("ChaXunTJ"));
    EXPECT_EQ(captions, (QStringList{"双击，选择并返回", "双击，选择并返回"}));
    EXPECT_EQ(lyAfterRefresh, QStringLiteral("ChaXunTJ"));
    // The number is written first and the name second, so entry 1 is the name.
    EXPECT_EQ(target.changes.value(1), QStringLiteral("Text_3=丙"));
    // Standing alone again, a reload shows the list's own caption.
    w.jiazai();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户档案列表"));

    // Standing alone, a double click opens the customer for editing instead.
    modal.shown.clear();
    w.Grid1->userDoubleClick(1, 1);
    EXPECT_EQ(modal.names(), QStringList{"KeHuAdd"});
}

TEST_F(KeHuTest, DeleteAsksAndKeepsThePricesAndNotesOfTheCustomer) {
    addCustomer(QStringLiteral("留下的"));
    const qint64 id = addCustomer(QStringLiteral("要删的"), {}, QStringLiteral("D1"));
    // One record refers to the customer by code and the next by number, so a delete that cleaned
    // up by either would be noticed.
    db().exec(QStringLiteral("insert into DT_客户单价 (产品编号, 客户编码, 单价) values ('P1', 'D1', '9.5')"));
    db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 客户名称, 客户编号) values ('N1', '要删的', ?)"),
              {QString::number(id)});
    KeHu w;
    // Column 1, row 2 is 要删的. The delete works on the active row, and the other customer has to
    // survive it.
    w.Grid1->setActiveCell(1, 2);
    // Has to be set before the click, as the question is answered from it at once. The second box
    // then reports the result.
    boxes->answer = MsgResult::Yes;
    w.Command1_Click(2);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("确实要删除此客户吗？"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("删除成功"));
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("提示"));
    EXPECT_EQ(listedNames(w), QStringList{"留下的"});
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户单价 where 客户编码 = 'D1'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from T_开单_主信息 where 客户名称 = '要删的'")).toInt(), 1);
}

// ---------------------------------------------------------------- dialog

class KeHuAddTest : public KeHuTest {
protected:
    // The column names go into the statement as text, and the number is bound. An unknown number
    // gives an empty list, so the comparison fails plainly instead of reading a row that is not
    // there.
    QVariantList stored(const QString &columns, qint64 id) {
        const auto rs = db().query(QStringLiteral("select ") + columns + QStringLiteral(" from DT_客户档案 where 编号 = ?"), {id});
        return rs.empty() ? QVariantList() : QVariantList(rs.rows[0].begin(), rs.rows[0].end());
    }
};

TEST_F(KeHuAddTest, ANameOfBlanksIsRefusedWithTheFocusInTheNameBox) {
    KeHu list;
    KeHuAdd d(&list);
    // Puts the dialog into the state for a new customer, with button 0 as the one that saves.
    d.prepareAdd();
    d.Text1[1]->setText(QStringLiteral("   "));
    d.Text1[11]->setText(QStringLiteral("K1"));
    d.Command1[0]->click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("客户名称不能为空！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(d.focusWidget(), d.Text1[1]);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案")).toInt(), 0);
    // The refusal leaves the other boxes as they were, so the user has to correct the name alone.
    EXPECT_EQ(d.Text1[11]->text(), QStringLiteral("K1"));
}

TEST_F(KeHuAddTest, SaveStoresTheFieldsAsTypedAndEmptiesTheDialogForTheNext) {
    // The blanks around 沪B2 are stored on purpose, because the choice list is expected to show the
    // name without them.
    db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values (' 沪B2 ', '送货车号'), ('现金', '付款方式')"));
    db().exec(QStringLiteral("insert into DT_业务员 (姓名) values ('老李')"));
    KeHu list;
    KeHuAdd d(&list);
    d.prepareAdd();
    // An empty entry and the one stored value. 现金 belongs to another 类别 and must not appear here.
    EXPECT_EQ(d.Combo1[0]->count(), 2);
    EXPECT_EQ(d.Combo1[0]->itemText(1), QStringLiteral("沪B2"));
    EXPECT_EQ(d.Combo1[0]->currentText(), QString());

    for (int round = 0; round < 2; ++round) { // the same customer twice (a code of its own each): two rows
        d.Text1[1]->setText(QStringLiteral(" O'Brien 北京 "));
        // Comes after the name, since a change of the name fills this box with a computed code and
        // would overwrite the typed one.
        d.Text1[8]->setText(QStringLiteral("OBJ"));
        d.Text1[2]->setText(QStringLiteral("南京路\r\n1号"));
        d.Text1[11]->setText(QStringLiteral("K'%1").arg(round + 1));
        // The combo boxes take free text too, and it is stored although no entry matches it.
        d.Combo1[0]->setEditText(QStringLiteral("不在列表里"));
        // Entry 0 is the empty one, so index 1 is 老李, the first salesman.
        d.Combo1[1]->setCurrentIndex(1);
        d.Text1[5]->setText(QStringLiteral("a@b.cn"));
        d.Text1[6]->setText(QStringLiteral("021-2"));
        // The blanks at both ends are removed on saving, while the line break and the quotes
        // inside stay. The address in box 2 differs: it loses its line break and is stored as
        // 南京路1号.
        d.Text1_9->setPlainText(QStringLiteral("  第一行\n'第二行'  "));
        d.Command1[0]->click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{"成功！", "成功！"}));
    EXPECT_EQ(d.result(), 0); // stays open for the next customer
    const auto rs = db().query(QStringLiteral("select 客户名称, 拼音码, 地址, 客户编码, 送货车号, 业务员, 付款方式, email, 传真, "
                                              "备注, 简称, 客户类型 from DT_客户档案 order by 编号"));
    ASSERT_EQ(rs.size(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(rs.text(r, QStringLiteral("客户名称")), QStringLiteral("O'Brien 北京"));
        EXPECT_EQ(rs.text(r, QStringLiteral("拼音码")), QStringLiteral("OBJ"));
        EXPECT_EQ(rs.text(r, QStringLiteral("地址")), QStringLiteral("南京路1号"));
        EXPECT_EQ(rs.text(r, QStringLiteral("客户编码")), QStringLiteral("K'%1").arg(r + 1));
        EXPECT_EQ(rs.text(r, QStringLiteral("送货车号")), QStringLiteral("不在列表里"));
        EXPECT_EQ(rs.text(r, QStringLiteral("业务员")), QStringLiteral("老李"));
        // This box was not touched and gives the empty text although 现金 was on offer, so no entry
        // is chosen on the user's behalf.
        EXPECT_EQ(rs.text(r, QStringLiteral("付款方式")), QString());
        EXPECT_EQ(rs.text(r, QStringLiteral("email")), QStringLiteral("a@b.cn"));
        EXPECT_EQ(rs.text(r, QStringLiteral("传真")), QStringLiteral("021-2"));
        EXPECT_EQ(rs.text(r, QStringLiteral("备注")), QStringLiteral("第一行\n'第二行'"));
        EXPECT_FALSE(rs.isNull(r, QStringLiteral("简称"))); // stored as the empty text
        EXPECT_TRUE(rs.isNull(r, QStringLiteral("客户类型")));
    }
    // Every box empty again, the 序号 box too; the list behind already shows both.
    for (int i : {0, 1, 2, 8, 11})
        EXPECT_TRUE(d.Text1[size_t(i)]->text().isEmpty()) << i;
    EXPECT_TRUE(d.Text1_9->toPlainText().isEmpty());
    EXPECT_EQ(d.Combo1[0]->currentText(), QString());
    EXPECT_EQ(list.Label1->text(), QStringLiteral("2条记录"));
}

// Prices and statistics go by the code: a new customer, or one whose code is
// changed, takes no code another customer holds (compared as the code column
// compares, without regard to case). Customers that already share a code
// stay readable and keep it when saved unchanged; no code at all is no clash.
TEST_F(KeHuAddTest, ACodeInUseIsRefusedForANewOrChangedCustomer) {
    // Stored before its twin, and it is the name expected in the refusal although both customers
    // hold C002.
    const qint64 green = addCustomer(QStringLiteral("绿源超市"), {}, QStringLiteral("C002"));
    const qint64 twin = addCustomer(QStringLiteral("绿源二店"), {}, QStringLiteral("C002"));
    const qint64 other = addCustomer(QStringLiteral("丙"), {}, QStringLiteral("C003"));
    addCustomer(QStringLiteral("无编码"));
    const QString refused = QStringLiteral("客户编码“%1”已是客户“绿源超市”的编码，请换一个客户编码。");
    KeHu list;
    KeHuAdd d(&list);
    d.prepareAdd();
    // The second spelling differs in case alone and must be refused too. The message repeats the
    // code as it was typed.
    for (const char *code : {"C002", "c002"}) {
        boxes->calls.clear();
        d.Text1[1]->setText(QStringLiteral("辛新客户"));
        d.Text1[11]->setText(QString::fromUtf8(code));
        d.Command1[0]->click();
        EXPECT_EQ(boxes->texts(), QStringList{refused.arg(QString::fromUtf8(code))});
        EXPECT_EQ(d.focusWidget(), d.Text1[11]);
        EXPECT_EQ(d.Text1[1]->text(), QStringLiteral("辛新客户")); // the dialog keeps what was typed
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案 where 客户名称 = '辛新客户'")).toInt(), 0);
    // Without a code, as a remembered customer is stored: an empty code is
    // nobody's, so the second one saves as well as the first.
    for (const char *name : {"辛新客户", "辛新二店"}) {
        boxes->calls.clear();
        d.Text1[1]->setText(QString::fromUtf8(name));
        // The refused c002 is still in the box, since a refusal keeps what was typed, so it has to
        // be removed here.
        d.Text1[11]->clear();
        d.Command1[0]->click();
        EXPECT_EQ(boxes->texts(), QStringList{"成功！"}) << name;
    }
    // The two just saved hold the empty text. 无编码 was stored with NULL, which this condition does
    // not match, so the count is 2 and not 3.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from DT_客户档案 where 客户编码 = ''")).toInt(), 2);

    // Edits: the shared code saved unchanged stays; another customer's code
    // is refused; a customer's own code in other letters is no other's.
    const struct {
        qint64 id;
        const char *code;
        bool saved;
    } edits[] = {{twin, "C002", true}, {other, "C002", false}, {other, "C004", true}, {other, "c004", true}};
    // The order of the edits counts. The refused one runs while 丙 still has C003 and expects
    // exactly that, then C004 is saved, and the last edit changes the case of a code that is
    // already its own.
    for (const auto &e : edits) {
        SCOPED_TRACE(e.code);
        boxes->calls.clear();
        // Editing works on the active row, so the customer is first looked up by number. This
        // holds whatever order the list has after the reloads.
        for (int r = 1; r <= list.Grid1->maxRows(); ++r)
            if (list.Grid1->fieldText(r, QStringLiteral("编号")) == QString::number(e.id))
                list.Grid1->setActiveCell(1, r);
        // The contact changes along with the code, so a refused edit that had stored part of its
        // fields would show in the comparison.
        modal.actions[QStringLiteral("KeHuAdd")] = [&](QWidget *w) {
            auto *edit = static_cast<KeHuAdd *>(w);
            edit->Text1[3]->setText(QStringLiteral("新联系人"));
            edit->Text1[11]->setText(QString::fromUtf8(e.code));
            edit->Command1[2]->click();
        };
        list.Command1_Click(1);
        EXPECT_EQ(boxes->texts(), e.saved ? QStringList{"成功！"} : QStringList{refused.arg(QString::fromUtf8(e.code))});
        // After a refusal both values are the old ones: the code C003 and the contact 王五 from
        // addCustomer.
        EXPECT_EQ(stored(QStringLiteral("客户编码, 联系人"), e.id),
                  e.saved ? (QVariantList{QString::fromUtf8(e.code), QStringLiteral("新联系人")})
                          : (QVariantList{QStringLiteral("C003"), QStringLiteral("王五")}));
    }
    EXPECT_EQ(stored(QStringLiteral("客户编码"), green), QVariantList{QStringLiteral("C002")});
}

TEST_F(KeHuAddTest, PinyinFollowsTheNameUntilOverwritten) {
    KeHu list;
    KeHuAdd d(&list);
    d.Text1[1]->setText(QStringLiteral("北京饭店"));
    EXPECT_EQ(d.Text1[8]->text(), QStringLiteral("BJFD"));
    d.Text1[8]->setText(QStringLiteral("自定"));
    EXPECT_EQ(d.Text1[8]->text(), QStringLiteral("自定"));
    // The typed code lasts until the name changes again: 自定 gives way to SH, and clearing the name
    // clears the code as well.
    d.Text1[1]->setText(QStringLiteral("上海"));
    EXPECT_EQ(d.Text1[8]->text(), QStringLiteral("SH"));
    d.Text1[1]->clear();
    EXPECT_EQ(d.Text1[8]->text(), QString());
}

TEST_F(KeHuAddTest, EditShowsTheStoredCustomerAndSavesItWithTheRight) {
    // The stored pinyin code is deliberately not what the name would give, so it shows whether
    // filling the name box on opening overwrites it.
    const qint64 id = addCustomer(QStringLiteral("乙公司"), QStringLiteral("自编码")); // imported: no code
    KeHu list;
    QString caption, pinyin, code, number;
    modal.actions[QStringLiteral("KeHuAdd")] = [&](QWidget *w) {
        auto *d = static_cast<KeHuAdd *>(w);
        caption = d->windowTitle();
        pinyin = d->Text1[8]->text();
        code = d->Text1[11]->text();
        number = d->Text1[0]->text();
        EXPECT_TRUE(d->Command1[0]->isHidden());
        EXPECT_FALSE(d->Command1[2]->isHidden());
        d->Text1[3]->setText(QStringLiteral("赵六"));
        // The result is read right after the click, while the dialog still exists. Accepted means
        // that a saved edit closes the dialog, unlike saving a new customer.
        d->Command1[2]->click();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
    };
    // No row was made active, so the edit goes to the single customer in the list.
    list.Command1_Click(1);
    EXPECT_EQ(caption, QStringLiteral("修改客户资料"));
    EXPECT_EQ(pinyin, QStringLiteral("自编码")); // the stored code, not the one from the name
    EXPECT_EQ(code, QString());
    EXPECT_EQ(number, QString::number(id));
    EXPECT_EQ(stored(QStringLiteral("联系人, 客户编码, 备注"), id),
              (QVariantList{QStringLiteral("赵六"), QString(), QStringLiteral("乙公司的备注")}));
    // The list has been read again after the save, without a click on the refresh button.
    EXPECT_EQ(list.Grid1->fieldText(1, QStringLiteral("联系人")), QStringLiteral("赵六"));
}

TEST_F(KeHuAddTest, SavingAnEditWithoutTheRightIsRefusedAndTheDialogStays) {
    const qint64 id = addCustomer(QStringLiteral("丁"));
    // Signs in before the list is built, and takes away just the right to change customers.
    signInWithout("修改");
    KeHu list;
    bool stayed = false;
    modal.actions[QStringLiteral("KeHuAdd")] = [&stayed](QWidget *w) {
        auto *d = static_cast<KeHuAdd *>(w);
        d->Text1[1]->setText(QStringLiteral("改名"));
        d->Command1[2]->click();
        // A result of 0 means that the dialog was neither accepted nor rejected. The name still
        // being there shows that the user can go on after the refusal.
        stayed = d->result() == 0 && d->Text1[1]->text() == QStringLiteral("改名");
    };
    // A double click opens the editor without a right; saving needs one.
    list.Grid1->userDoubleClick(1, 1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes->texts(), QStringList{kRefusal});
    // The typed name was kept in the dialog but did not reach the table.
    EXPECT_EQ(stored(QStringLiteral("客户名称"), id), QVariantList{QStringLiteral("丁")});
}

} // namespace
