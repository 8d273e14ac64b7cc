/*
 * Checks printing waybills in batches, from saving the shared sender record, through the
 * parameters dialog and the recipient list, to the print run and the per-template count of
 * unprinted waybills. Fixtures build on each other: a home folder with its database, then a
 * template, a sender record and PDF printers, then an open entry window. Modal windows are
 * answered by a callback and printing is diverted to PDF files, so a run needs no user. Tests
 * insert rows, open the list, tick, set the dialog answers and then print, in that order, because
 * each step reads what the one before left. Results are read back from the grid, the database, the
 * recorded message boxes and the text of the PDFs.
 */
#include "tests/common/pdftext.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/windows.h"
#include "platform/grid/grid.h"
#include "platform/report/layoutio.h"
#include "platform/report/printers.h"
#include "tests/common/testenv.h"
#include "waybill/kuaididan.h"
#include "waybill/piliang.h"
#include "waybill/piliangdayin.h"
#include "waybill/piliangdayincs.h"
#include "waybill/pilianglist.h"
#include "waybill/printoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace platform::report;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// SetUp stores the test layout by updating the template row of this name, so a row so named has to
// be in the fresh database already. An update that matches no row raises no error, and the prints
// would then use some other layout or none.
const QString kSample = QStringLiteral("通用快递单(样例)");
// Row colours as the tests read them: white on blue after a tick, black on white after an untick,
// red on white once a run has printed the row.
const QColor kBlue(0, 0, 255), kWhite(255, 255, 255), kRed(255, 0, 0), kBlack(0, 0, 0);

// Tests seed and inspect the same database the windows work on, so a row written here shows up at
// the next listing and a mark set by a run can be read straight back.
platform::Database &db() { return MainModule::db(); }

using testenv::pageSizes;
using testenv::pdfText;

// Stands in for every modal dialog the batch path opens.
struct Modal {
    // The parameters dialog: what to type into the count box; empty closes it
    // by its close box.
    QString count = QStringLiteral("3");
    bool keepFlag = false; // false: untick "打印完成后，自动转移到已打印。"
    QString offered;       // the count the dialog opened with
    int paramsShown = 0;
    bool optionsConfirm = true;
    int optionsShown = 0;
    QStringList others; // object names of other windows shown modal
    std::function<void(KuaiDiDan_PL &)> onBatch;

    // The callback captures this object, so it has to stay at one address for as long as the
    // callback is installed. It picks the branch by the real class of the window, and what it
    // returns stands for the result of the modal call.
    Modal() {
        platform::setModalAnswerer([this](QWidget *w) {
            if (auto *d = qobject_cast<PiLiangDaYinCS *>(w)) {
                ++paramsShown;
                offered = d->ComboBox1->currentText();
                // The empty count is tested after the offered value is noted, so a test can still
                // see what the dialog opened with. Closing skips the confirm handler, and 0 is
                // returned in place of the dialog's result.
                if (count.isEmpty()) {
                    d->close();
                    return 0;
                }
                // The text is typed, not picked from the list, because tests use counts such as 2,
                // 25 and 30 that the list does not hold. Count and flag must be in place before
                // the click, since its handler reads both.
                d->ComboBox1->setEditText(count);
                d->SSCheck1->setChecked(keepFlag);
                d->PushButton1_Click();
                return d->result();
            }
            if (auto *d = qobject_cast<PublicPrinterSet *>(w)) {
                ++optionsShown;
                // Index 0 confirms the print options and index 1 cancels them. A run asks once, at
                // its first waybill, so optionsShown also tells whether later waybills asked
                // again.
                d->PushButton_Click(optionsConfirm ? 0 : 1);
                return d->result();
            }
            // There is no return here on purpose: after onBatch has looked at the window, its
            // object name is still added to the list below. Tests use that list to prove that the
            // batch window did or did not open. The window reference holds only during the call,
            // so callbacks copy out what they need.
            if (auto *b = qobject_cast<KuaiDiDan_PL *>(w)) {
                if (onBatch)
                    onBatch(*b);
            }
            others << w->objectName();
            return 0;
        });
    }
    // Removes the callback before the object it points to is gone; a modal window opened later
    // would otherwise call into a destroyed Modal.
    ~Modal() { platform::setModalAnswerer({}); }
};

// A layout that prints the fields a batch waybill takes from both tables.
QByteArray batchLayout() {
    // The detail band is 12 cm high on a page of 12.7 cm, so one record fills one page. Tests rely
    // on that when they count pages to count waybills. Control names and fields equal the column
    // names: the 收件人 fields come from the recipient row, the 寄件人 fields and 勾选1 from the common
    // record.
    Layout l;
    l.page.width = Length::cm(23);
    l.page.height = Length::cm(12.7);
    l.detail.present = true;
    l.detail.height = Length::cm(12);
    const QStringList fields{QStringLiteral("收件人姓名"), QStringLiteral("收件人地址"), QStringLiteral("寄件人姓名"),
                             QStringLiteral("寄件人地址"), QStringLiteral("勾选1")};
    for (int i = 0; i < fields.size(); ++i) {
        Control c;
        c.type = ControlType::Field;
        c.name = fields[i];
        c.field = fields[i];
        c.x = Length::cm(1);
        // The fields stand at 1, 2.5, 4, 5.5 and 7 cm. Each is 1 cm high, so the last one ends at
        // 8 cm, well inside the band, and none overlaps the next.
        c.y = Length::cm(1 + i * 1.5);
        c.width = Length::cm(18);
        c.height = Length::cm(1);
        c.font.size = 12;
        l.detail.controls.push_back(c);
    }
    return writeLayout(l);
}

// Phone numbers are derived from the key so that a test can foretell them: key 3 gives the mobile
// 13800000003, its last four digits padded with zeros, and the telephone 010-3. Date and time are
// the same for each row, so rows differ by key, name and what is derived from them. The test with
// a replacement entered in the same second depends on this.
void addRecipient(qint64 key, const QString &name, const QString &state = QStringLiteral("未打印")) {
    db().exec(QStringLiteral("insert into KD_批量_收件人 (序号,状态,录入日期,录入时间,收件人姓名,收件人手机,收件人电话,"
                             "收件人地址,内容) values (?,?,'2024-05-01','08:00:00',?,?,?,?,'书')"),
              {key, state, name, QStringLiteral("1380000%1").arg(key, 4, 10, QLatin1Char('0')),
               QStringLiteral("010-%1").arg(key), QStringLiteral("%1的地址").arg(name)});
}

// A key whose row has been deleted gives an empty text, not an error. Tests that delete rows
// during a run compare against that empty text.
QString stateOf(qint64 key) {
    return db().scalar(QStringLiteral("select 状态 from KD_批量_收件人 where 序号=?"), {key}).toString();
}

// The printers and the modal answers are members, so they are in place before SetUp runs and go
// after TearDown. A test that creates its own PdfPrinters takes over the jobs for as long as that
// object lives, and must then look at its own job list, not at the fixture's.
class BatchTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // The path is used with its slash at the end, and it lies inside the home folder of this
        // test, so template files of one test do not reach another.
        MainModule::MuBan_LuJing = home->path(QStringLiteral("template468")) + QLatin1Char('/');
        db().exec(QStringLiteral("update KD_快递单模板 set 格式文件=? where 模板名称=?"), {batchLayout(), kSample});
        // Record number 1 is the one open() names as the common record. Without it the print would
        // have no sender fields to join to the recipients.
        db().exec(QStringLiteral("insert into KD_批量_共通 (序号,模板名称,寄件人姓名,寄件人地址,勾选1) "
                                 "values (1,?,'李寄件','杭州西湖路1号','√')"),
                  {kSample});
    }
    void TearDown() override {
        // The path outlives the fixture because it is static. Left set, it would point the next
        // test at a folder that belonged to this one.
        MainModule::MuBan_LuJing.clear();
        HomeTest::TearDown();
    }
    // Five recipients 甲…戊 with keys 1…5.
    void addFive() {
        // Keys run from 1 in the order of the names, so in a fresh list row r holds key r. Many
        // tests use the two interchangeably, which stops being true once rows are deleted or leave
        // the list.
        const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                                QStringLiteral("戊")};
        for (int i = 0; i < names.size(); ++i)
            addRecipient(i + 1, names[i] + QStringLiteral("收件"));
    }
    void open(KuaiDiDan_PL &w) {
        // Loading comes first and the recorded messages are cleared after it, so calls[0] in a
        // test is the first message after opening, usually the question of the delete or print
        // command.
        w.setUp(kSample, QStringLiteral("1"));
        boxes->calls.clear();
    }
    void tick(KuaiDiDan_PL &w, std::initializer_list<int> rows) {
        // Goes through the grid's click, not a plain cell write, so the window's own handling and
        // colouring run as well. A click toggles: ticking the same row a second time unticks it.
        for (int r : rows)
            w.Grid1->userClick(KuaiDiDan_PL::kColTick, r);
    }
    // Runs the message loop until the run has ended.
    static void finish(KuaiDiDan_PL &w) {
        // The waybills after the first are handled from the message loop, so someone has to turn
        // it. The limit of 20 seconds turns a run that never ends into a failed check and not a
        // hung test. A failed ASSERT leaves this function alone; the calling test carries on.
        QDeadlineTimer deadline(20000);
        while (w.isRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(w.isRunning());
    }
    // The click shows the question and the dialogs and prints the first waybill before it returns.
    // The rest comes from queued events, so results may be read only after finish().
    void print(KuaiDiDan_PL &w) {
        w.Button1_Click(1);
        finish(w);
    }
    // Returns names in job order, which shows both which rows were printed and in what sequence. A
    // name counts once per job although it is on the paper twice, as the name and at the start of
    // the address. Only jobs of the fixture's own printers are searched.
    QStringList printedNames() {
        QStringList out;
        for (const auto &job : printers.jobs) {
            const QString text = pdfText(job.file);
            for (const QString &n : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                    QStringLiteral("丁"), QStringLiteral("戊")})
                if (text.contains(n + QStringLiteral("收件")))
                    out << n;
        }
        return out;
    }

    PdfPrinters printers;
    Modal modal;
};

// ------------------------------------------------------------------ common record

class PanelTest : public BatchTest {
protected:
    // Removes the common record the base fixture inserted, so the first save in a test really
    // meets an empty table and has to insert. The window is made after that and the messages of
    // its preparation are dropped.
    void SetUp() override {
        BatchTest::SetUp();
        db().exec(QStringLiteral("delete from KD_批量_共通"));
        w = new KuaiDiDan;
        w->prepare_jk2(kSample);
        boxes->calls.clear();
    }
    void TearDown() override {
        // The window goes first, while the database and the template path it was opened with still
        // exist.
        delete w;
        BatchTest::TearDown();
    }
    // The cast gives null when the tag belongs to another kind of control, so text fields have to
    // be asked for here and tick boxes through tickBox().
    QLineEdit *box(const QString &tag) { return qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag)); }
    QCheckBox *tickBox(const QString &tag) { return qobject_cast<QCheckBox *>(w->get_kj_by_tag(tag)); }
    // A column name cannot be bound as a parameter, so it is put into the statement in quotes;
    // callers pass fixed names. The key is bound as usual and defaults to 1, the number a first
    // save gives.
    QVariant common(const QString &column, qint64 key = 1) {
        return db().scalar(QStringLiteral("select \"%1\" from KD_批量_共通 where 序号=?").arg(column), {key});
    }
    KuaiDiDan *w = nullptr;
};

// The number label decides between insert and update. It is empty at first, so the first save
// inserts and fills in 1; the second save finds 1 and must change that row, leaving the count at
// one. The apostrophe in O'Brien shows that field texts reach the table unaltered.
TEST_F(PanelTest, FirstSaveInsertsRecordOneLaterSavesUpdateIt) {
    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("王寄"));
    box(QStringLiteral("寄件人地址"))->setText(QStringLiteral("O'Brien 路"));
    tickBox(QStringLiteral("勾选1"))->setChecked(true);
    ASSERT_TRUE(piliang::saveGongTongXX(*w));
    EXPECT_EQ(w->lblGongTongBianHao->text(), QStringLiteral("1"));
    EXPECT_EQ(common(QStringLiteral("模板名称")).toString(), kSample);
    EXPECT_EQ(common(QStringLiteral("编辑中")).toString(), QStringLiteral("否"));
    EXPECT_EQ(common(QStringLiteral("单据状态")).toString(), QStringLiteral("未打印"));
    EXPECT_EQ(common(QStringLiteral("寄件人姓名")).toString(), QStringLiteral("王寄"));
    EXPECT_EQ(common(QStringLiteral("寄件人地址")).toString(), QStringLiteral("O'Brien 路"));
    EXPECT_EQ(common(QStringLiteral("勾选1")).toString(), QStringLiteral("√"));
    // A shown, unticked box writes an empty text.
    EXPECT_EQ(common(QStringLiteral("勾选2")), QVariant(QString()));

    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("赵寄"));
    // Unticking has to overwrite the stored √ with an empty text. If unticked boxes were merely
    // skipped, the old mark would stay in the record and be printed on the next batch.
    tickBox(QStringLiteral("勾选1"))->setChecked(false);
    // Text2 holds the template name that is saved with the record, so a later save also moves the
    // record to another template.
    w->Text2->setText(QStringLiteral("另一模板"));
    ASSERT_TRUE(piliang::saveGongTongXX(*w));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_共通")).toInt(), 1);
    EXPECT_EQ(common(QStringLiteral("寄件人姓名")).toString(), QStringLiteral("赵寄"));
    EXPECT_EQ(common(QStringLiteral("勾选1")).toString(), QString());
    EXPECT_EQ(common(QStringLiteral("模板名称")).toString(), QStringLiteral("另一模板"));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(PanelTest, RecipientAndPerWaybillBoxesAndHiddenBoxesAreNotWritten) {
    // Shown in the sample layout, but they belong to the recipient rows.
    for (const QString &tag : {QStringLiteral("代收金额"), QStringLiteral("内容"), QStringLiteral("数量"),
                              QStringLiteral("大头笔"), QStringLiteral("快递单号"), QStringLiteral("收件人姓名")}) {
        ASSERT_TRUE(w->isShown(box(tag))) << tag.toStdString();
        box(tag)->setText(QStringLiteral("不应写入"));
    }
    ASSERT_TRUE(piliang::saveGongTongXX(*w));
    // A hidden box keeps what an earlier save (or anyone) left in its column.
    db().exec(QStringLiteral("update KD_批量_共通 set 自定义1='旧值', 寄件人编码='旧编码' where 序号=1"));
    // The precondition for the old value surviving: if the layout showed this box, the save would
    // rightly write 新值 over it and the check below would say nothing about hidden boxes.
    ASSERT_FALSE(w->isShown(box(QStringLiteral("自定义1"))));
    box(QStringLiteral("自定义1"))->setText(QStringLiteral("新值"));
    box(QStringLiteral("寄件人编码"))->setText(QStringLiteral("新编码"));
    ASSERT_TRUE(piliang::saveGongTongXX(*w));
    EXPECT_EQ(common(QStringLiteral("自定义1")).toString(), QStringLiteral("旧值"));
    EXPECT_EQ(common(QStringLiteral("寄件人编码")).toString(), QStringLiteral("旧编码"));
}

// One tag and whether a field of that tag belongs to the common record. Tags are UTF-8 literals
// and are converted before the call.
struct FieldCase {
    const char *tag;
    bool common;
};
// GoogleTest finds this by argument-dependent lookup and names the tag in its output; without it,
// the struct would appear as raw bytes.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.tag; }

class IsGongTongField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(IsGongTongField, FiltersPerWaybillFields) {
    EXPECT_EQ(piliang::is_gongtong_field(QString::fromUtf8(GetParam().tag)), GetParam().common) << GetParam().tag;
}

// Digits at the end do not decide the matter: 自定义16 and 勾选14 belong to the common record, while
// 代收金额大写2 and 备用字段1 do not. The cases therefore cover numbered names on both sides.
INSTANTIATE_TEST_SUITE_P(Tags, IsGongTongField,
                         ::testing::Values(FieldCase{"寄件人姓名", true}, FieldCase{"自定义16", true},
                                           FieldCase{"卡号", true}, FieldCase{"勾选14", true},
                                           FieldCase{"内容", false}, FieldCase{"数量", false},
                                           FieldCase{"大头笔", false}, FieldCase{"快递单号", false},
                                           FieldCase{"代收金额", false}, FieldCase{"代收金额大写2", false},
                                           FieldCase{"备用字段1", false}));

// The trigger makes the insert fail after the record has been given its number. The number must be
// taken back from the label, because a filled label means update: the next save would then try to
// change a record that was never stored. The batch window may not open either, as it would have no
// record to join.
TEST_F(PanelTest, FailedSaveTakesTheNumberBackAndOpensNoBatchWindow) {
    db().exec(QStringLiteral("create trigger no_common before insert on KD_批量_共通 "
                             "begin select raise(abort, '不能写入'); end"));
    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("王寄"));
    piliang::PushButton1_Click(*w, 0);
    EXPECT_TRUE(w->lblGongTongBianHao->text().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_共通")).toInt(), 0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan，过程：saveGongTongXX,")))
        << boxes->calls[0].text.toStdString();
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("不能写入")));
    EXPECT_TRUE(modal.others.isEmpty());

    // Once the obstacle is gone the next click numbers the record afresh.
    db().exec(QStringLiteral("drop trigger no_common"));
    piliang::PushButton1_Click(*w, 0);
    EXPECT_EQ(w->lblGongTongBianHao->text(), QStringLiteral("1"));
    EXPECT_EQ(modal.others, QStringList{KuaiDiDan_PL::kName});
}

// The window is answered at once, so its fields are copied out while it is shown. The second click
// finds number 1 on the label and updates, which is why the number stays the same and the table
// still holds one record.
TEST_F(PanelTest, BatchButtonOpensTheBatchWindowOnTheRecordAndTemplate) {
    QString mbmc, gtxh;
    modal.onBatch = [&](KuaiDiDan_PL &b) {
        mbmc = b.strMoBanMC;
        gtxh = b.GongTongXH;
    };
    EXPECT_TRUE(w->PushButton1[0]->isEnabled());
    EXPECT_FALSE(w->PushButton1[1]->isEnabled());
    w->PushButton1[0]->click();
    EXPECT_EQ(mbmc, kSample);
    EXPECT_EQ(gtxh, QStringLiteral("1"));
    w->PushButton1[0]->click();
    EXPECT_EQ(gtxh, QStringLiteral("1"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_共通")).toInt(), 1);
}

TEST_F(PanelTest, WithoutDefaultTemplateTheRecordIsSavedAndTemplateManagementOpens) {
    // Clearing the mark on all templates leaves none as the default. The record is still saved,
    // since the saving comes before the check for a default.
    db().exec(QStringLiteral("update KD_快递单模板 set 默认=''"));
    // The real factory is kept and a bare widget registered in its place, so the test sees which
    // window is asked for without building it. The object name matters: the modal callback records
    // windows by it.
    const auto saved = core::windows::factory(QStringLiteral("KuaiDiDanGeShi"));
    core::windows::add(QStringLiteral("KuaiDiDanGeShi"), [] {
        auto *stand = new QWidget;
        stand->setObjectName(QStringLiteral("KuaiDiDanGeShi"));
        return stand;
    });
    piliang::PushButton1_Click(*w, 0);
    // The registry is shared by the whole test program, so the former state is put back, or the
    // entry removed if there was none. This happens before the checks, so that a failing ASSERT
    // cannot leave the substitute behind.
    if (saved)
        core::windows::add(QStringLiteral("KuaiDiDanGeShi"), saved);
    else
        core::windows::remove(QStringLiteral("KuaiDiDanGeShi"));

    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_共通")).toInt(), 1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("必须选择一个默认格式"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(modal.others, QStringList{QStringLiteral("KuaiDiDanGeShi")});
}

// ------------------------------------------------------------------ parameters dialog

TEST(PiLiangDaYinCSTest, OpensWithTheCountAndFlag) {
    PiLiangDaYinCS d;
    d.setUp(QStringLiteral("200"), true);
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("200"));
    EXPECT_TRUE(d.SSCheck1->isChecked());
    // The six entries are suggestions. The box can be edited, and CountBox below covers counts
    // outside the list.
    QStringList items;
    for (int i = 0; i < d.ComboBox1->count(); ++i)
        items << d.ComboBox1->itemText(i);
    EXPECT_EQ(items, (QStringList{"3", "10", "50", "100", "150", "200"}));
    // The dialog is never shown here, so isVisible() would be false for each child. isVisibleTo()
    // asks instead whether the control would appear if the dialog did.
    EXPECT_FALSE(d.FlatEdit1->isVisibleTo(&d));
    EXPECT_FALSE(d.Label1->isVisibleTo(&d));
    EXPECT_TRUE(d.SSPanel1->text().isEmpty());
}

// What is typed into the count box and the text the dialog hands back for it.
struct CountCase {
    const char *typed;
    const char *handedBack; // nullptr: refused with the message
};
// The quotes make an empty text and surrounding blanks visible in the test output, as in " 10 ".
void PrintTo(const CountCase &c, std::ostream *os) { *os << '"' << c.typed << '"'; }

// HomeTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CountBox : public HomeTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountBox, AcceptsWholeNumbersFromOneTo32767) {
    PiLiangDaYinCS d;
    d.setUp(QStringLiteral("200"), true);
    d.ComboBox1->setEditText(QString::fromUtf8(GetParam().typed));
    d.SSCheck1->setChecked(false);
    d.PushButton1_Click();
    // A refused count leaves the dialog unconfirmed and shows the same message whether the text is
    // no number, as abc, or a number out of range, as 0 or 32768.
    if (!GetParam().handedBack) {
        EXPECT_FALSE(d.confirmed());
        ASSERT_EQ(boxes->calls.size(), 1u);
        EXPECT_EQ(boxes->calls[0].text, QStringLiteral("打印数量，必须为数字"));
        EXPECT_EQ(boxes->calls[0].title, QStringLiteral("错误提示"));
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
        return;
    }
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(d.confirmed());
    EXPECT_EQ(d.countText(), QString::fromUtf8(GetParam().handedBack));
    EXPECT_FALSE(d.flag());
    EXPECT_TRUE(d.startNumber().isEmpty());
}

// The edges are 1 and 32767, each accepted, with 0 and 32768 refused beside them. Blanks around a
// number are removed, so " 10 " comes back as "10"; a sign, a decimal point or an empty box is
// refused.
INSTANTIATE_TEST_SUITE_P(Counts, CountBox,
                         ::testing::Values(CountCase{"25", "25"}, CountCase{" 10 ", "10"}, CountCase{"1", "1"},
                                           CountCase{"32767", "32767"}, CountCase{"0", nullptr},
                                           CountCase{"32768", nullptr}, CountCase{"-3", nullptr},
                                           CountCase{"2.5", nullptr}, CountCase{"abc", nullptr},
                                           CountCase{"", nullptr}));

TEST_F(HomeTest, ParametersClosedByCloseBoxHandBackNothing) {
    platform::setModalAnswerer([](QWidget *w) {
        w->close();
        return 0;
    });
    // The values go in by reference. Each starts with something recognisable so that a write by
    // the closed dialog would show; the print command goes by these values afterwards.
    QString start = QStringLiteral("x"), count = QStringLiteral("200");
    bool flag = true;
    EXPECT_FALSE(PiLiangDaYinCS::jk1(nullptr, start, count, flag));
    // The callback is global and would answer the windows of later tests too, so it is removed
    // before the checks.
    platform::setModalAnswerer({});
    EXPECT_EQ(count, QStringLiteral("200"));
    EXPECT_EQ(start, QStringLiteral("x"));
    EXPECT_TRUE(flag);
}

// ------------------------------------------------------------------ listing

TEST_F(BatchTest, OpensWithUnprintedRowsOfEveryBatch) {
    addFive();
    // The sixth row is already printed. It must be missing at first, with only the box for
    // unprinted rows ticked, and appear once the second box is ticked too.
    addRecipient(6, QStringLiteral("已印"), QStringLiteral("已打印"));
    KuaiDiDan_PL w;
    open(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("批量打印-") + kSample);
    EXPECT_EQ(w.Label2->text(), kSample);
    EXPECT_TRUE(w.SSCheck[0]->isChecked());
    EXPECT_FALSE(w.SSCheck[1]->isChecked());
    ASSERT_EQ(w.Grid1->maxRows(), 5);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("5条"));
    ASSERT_EQ(w.Grid1->maxCols(), KuaiDiDan_PL::kColCount);
    // Cells are addressed by column, then row. Row 0 holds the captions and data starts at row 1.
    // Column 5 joins mobile and telephone with a comma, so key 3 shows 13800000003,010-3.
    EXPECT_EQ(w.Grid1->text(5, 0), QStringLiteral("收件人手机"));
    EXPECT_EQ(w.Grid1->text(2, 3), QStringLiteral("3"));
    EXPECT_EQ(w.Grid1->text(3, 3), QStringLiteral("丙收件"));
    EXPECT_EQ(w.Grid1->text(5, 3), QStringLiteral("13800000003,010-3"));
    EXPECT_EQ(w.Grid1->text(11, 3), QStringLiteral("未打印"));
    EXPECT_EQ(w.Grid1->cellType(1), platform::CellType::CheckBox);

    // The two boxes add up: both ticked list 5 + 1 = 6 rows, neither lists none. With neither
    // ticked the count label is empty, which differs from the 0条 shown when a ticked box simply
    // finds no rows.
    w.SSCheck[1]->click();
    EXPECT_EQ(w.Grid1->maxRows(), 6);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("6条"));
    w.SSCheck[0]->click();
    w.SSCheck[1]->click();
    EXPECT_EQ(w.Grid1->maxRows(), 0);
    EXPECT_TRUE(w.Label1->text().isEmpty());
}

TEST_F(BatchTest, TickingColoursTheRowAndSelectAllLeavesColours) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {2});
    EXPECT_TRUE(w.isTicked(2));
    // Column 6 stands for the row's colour here and in the tests below; the tick itself is in
    // column 1.
    EXPECT_EQ(w.Grid1->backColor(6, 2), kBlue);
    EXPECT_EQ(w.Grid1->foreColor(6, 2), kWhite);
    tick(w, {2});
    EXPECT_FALSE(w.isTicked(2));
    EXPECT_EQ(w.Grid1->backColor(6, 2), kWhite);
    EXPECT_EQ(w.Grid1->foreColor(6, 2), kBlack);

    w.Button1_Click(2);
    EXPECT_EQ(w.tickedCount(), 5);
    EXPECT_NE(w.Grid1->backColor(6, 3), kBlue); // 全选中 leaves colours alone
    w.Button1_Click(3);
    EXPECT_EQ(w.tickedCount(), 0);
}

TEST_F(BatchTest, DeleteAsksAndDeletesTheTickedRows) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {2, 4});
    boxes->answer = MsgResult::Cancel;
    w.Button1_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("已选中了 2 条单据\r\n\r\n确定要全部删除吗？"));
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_收件人")).toInt(), 5);

    boxes->answer = MsgResult::Ok;
    // The ticks outlive the cancelled question, so this second click acts on rows 2 and 4 again
    // without new ticks. After the deletion the list is loaded anew, so its row count and label
    // follow the table.
    w.Button1_Click(0);
    EXPECT_EQ(db().scalar(QStringLiteral("select group_concat(序号) from KD_批量_收件人")).toString(),
              QStringLiteral("1,3,5"));
    EXPECT_EQ(w.Grid1->maxRows(), 3);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("3条"));
    EXPECT_FALSE(w.Frame5->isVisibleTo(&w));
}

// The trigger blocks key 4 but not key 2. Five rows left afterwards mean that the deletion of key
// 2 was undone as well. Two messages are expected, the question and then the failure, and the
// ticks stay so that the user can try again.
TEST_F(BatchTest, DeleteIsAllOrNothing) {
    addFive();
    db().exec(QStringLiteral("create trigger keep4 before delete on KD_批量_收件人 when old.序号=4 "
                             "begin select raise(abort, '第4行不能删除'); end"));
    KuaiDiDan_PL w;
    open(w);
    tick(w, {2, 4});
    w.Button1_Click(0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_收件人")).toInt(), 5);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[1].text.startsWith(QStringLiteral("出错:KuaiDiDan_PL，过程：delDB,")));
    // Not reloaded: the ticks stand.
    EXPECT_EQ(w.tickedCount(), 2);
}

// Two programs on one folder: the other deletes the newest batch row (key 5)
// while this list shows it ticked, and in two cases enters a new recipient,
// which takes key 5: another day, or the same second as the deleted row (an
// import enters many rows in one second). Deleting here, printing here and
// the print's mark leave the other's row as it is and say the row is gone;
// none reports success.
TEST_F(BatchTest, ARowDeletedElsewhereIsNeitherDeletedNorPrintedNorMarkedEvenUnderItsKey) {
    // Takes the table as lines of text in key order. Comparing a copy made after the other
    // program's change with one made after the command shows that the command changed no row,
    // neither the replacement nor a neighbour.
    auto table = [] {
        QStringList out;
        for (const auto &r : db().query(QStringLiteral("select 序号, 状态, 录入日期, 录入时间, 收件人姓名 from KD_批量_收件人 "
                                                       "order by 序号"))
                 .rows)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
        return out;
    };
    const struct {
        const char *name;
        const char *entered; // the replacement's 录入日期 and 录入时间; nullptr: none
    } cases[] = {{"deleted", nullptr}, {"replaced", "'2024-05-02', '09:00:00'"},
                 {"replaced in the same second", "'2024-05-01', '08:00:00'"}};
    for (const auto &c : cases) {
        // Uses a connection of its own on the same database file, as a second program would. The
        // insert names no key: with row 5 deleted the largest key is 4, so the new row gets 5. The
        // date and time go into the statement as text because the case supplies both as ready SQL
        // literals.
        auto otherProgram = [this, &c] {
            auto other = testenv::openDb(home->dbPath());
            other->exec(QStringLiteral("delete from KD_批量_收件人 where 序号 = 5"));
            if (c.entered)
                other->exec(QStringLiteral("insert into KD_批量_收件人 (状态, 录入日期, 录入时间, 收件人姓名, 收件人手机) "
                                           "values ('未打印', %1, '乙的客户', '13911112222')")
                                .arg(QString::fromLatin1(c.entered)));
        };
        for (const char *command : {"删除", "打印", "打印标记"}) {
            SCOPED_TRACE(std::string(command) + ' ' + c.name);
            db().exec(QStringLiteral("delete from KD_批量_收件人"));
            addFive();
            // A new set of printers for each round starts with an empty job list, so the counts of
            // 0 or 1 below belong to this round alone.
            PdfPrinters out;
            KuaiDiDan_PL w;
            open(w);
            tick(w, {5});
            modal.count = QStringLiteral("200");
            modal.keepFlag = true;
            boxes->answer = MsgResult::Ok;
            QStringList before;
            // Wrapping pdfFor puts the other program's change between the reading of the row and
            // its marking, the one gap an earlier check cannot cover. The snapshot is taken inside
            // the callback, after that change, and the job still goes on to a PDF. The seam is
            // copied so that the installed one is not altered.
            if (QByteArray(command) == "打印标记") {
                // The other program acts while the waybill is at the printer.
                auto seam = std::make_shared<PrinterSeam>(*printerSeam());
                seam->pdfFor = [&, toPdf = seam->pdfFor](const PrintJobInfo &job) {
                    otherProgram();
                    before = table();
                    return toPdf(job);
                };
                setPrinterSeam(seam);
            } else {
                otherProgram();
                before = table();
            }
            if (QByteArray(command) == "删除") {
                w.Button1_Click(0);
                EXPECT_EQ(boxes->texts(), (QStringList{"已选中了 1 条单据\r\n\r\n确定要全部删除吗？",
                                                       "以下单据已在别处被删除，本次操作没有执行：\r\n5 戊收件"}));
            } else if (QByteArray(command) == "打印") {
                print(w);
                EXPECT_EQ(boxes->texts(), (QStringList{"已选中了 1 条单据\r\n\r\n确定要批量打印吗？",
                                                       "已打印 0 张；以下单据已在别处被删除，没有打印：\r\n5 戊收件"}));
                EXPECT_EQ(out.jobs.size(), 0u);
            } else {
                print(w);
                EXPECT_EQ(boxes->texts(),
                          (QStringList{"已选中了 1 条单据\r\n\r\n确定要批量打印吗？",
                                       "已打印 1 张；以下单据打印后已在别处被删除，没有标记为已打印：\r\n5 戊收件"}));
                EXPECT_EQ(out.jobs.size(), 1u);
            }
            // Five rows when the deleted one was replaced, four when it was not. The size also
            // proves that the snapshot was taken at all: if the printer callback had never run, it
            // would be empty.
            ASSERT_EQ(before.size(), c.entered ? 5 : 4);
            EXPECT_EQ(table(), before);
        }
    }
}

// A run that meets rows another program deleted passes over them and prints
// the rest; its end says how many waybills it printed and which rows it did
// not. A run into a PDF file reads its first row again after the file
// question: rows deleted while the clerk chose the file are not drawn.
TEST_F(BatchTest, ARunPassesOverRowsDeletedElsewhereAndSaysWhatItPrintedAndWhatNot) {
    // Each case names the keys the other program deletes and the waybills that must still come
    // out. The PDF case includes key 1, because the first row has been read once before the file
    // question and has to be read again after it.
    const struct {
        const char *name;
        bool intoPdf; // the rows go while the file is asked for; else before the run
        std::vector<int> deleted;
        QStringList printed;
        const char *notPrinted;
    } cases[] = {
        {"a job each", false, {2, 4}, {"甲", "丙", "戊"}, "2 乙收件\r\n4 丁收件"},
        {"one PDF file", true, {1, 4}, {"乙", "丙", "戊"}, "1 甲收件\r\n4 丁收件"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from KD_批量_收件人"));
        addFive();
        // No printer installed: "PDF 文件" is the only entry.
        PdfPrinters out(c.intoPdf ? QStringList() : QStringList{QStringLiteral("PDF打印机")});
        auto otherProgram = [&] {
            auto other = testenv::openDb(home->dbPath());
            for (int k : c.deleted)
                other->exec(QStringLiteral("delete from KD_批量_收件人 where 序号 = ?"), {k});
        };
        const QString file = home->path(QStringLiteral("批量.pdf"));
        // The file question doubles as the moment of the deletion: the callback removes the rows
        // first and only then names the file, so the run goes on with a list that is out of date.
        platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) {
            otherProgram();
            return file;
        });
        KuaiDiDan_PL w;
        open(w);
        w.Button1_Click(2); // 全选中
        modal.count = QStringLiteral("200");
        if (!c.intoPdf)
            otherProgram();
        print(w);
        platform::setFileDialogAnswerer({});

        QStringList pages;
        if (c.intoPdf) {
            // Pages are separated by form feeds in the extracted text, and blank pieces are
            // dropped. Since that would also hide an empty page, the real page count of the file
            // is checked separately: a blank sheet for a deleted row would make it too large.
            for (const QString &page : pdfText(file).split(QLatin1Char('\f')))
                if (!page.trimmed().isEmpty())
                    pages << page;
            EXPECT_EQ(pageSizes(file).size(), c.printed.size());
        } else {
            for (const auto &job : out.jobs)
                pages << pdfText(job.file);
        }
        QStringList printed;
        for (const QString &page : pages)
            for (const QString &n : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                    QStringLiteral("丁"), QStringLiteral("戊")})
                if (page.contains(n + QStringLiteral("收件")))
                    printed << n;
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(pages.size(), c.printed.size());
        // Deleted keys give an empty state, the other three 已打印. With keys 2 and 4 gone, the
        // expected sequence is printed, empty, printed, empty, printed.
        QStringList states;
        for (int k = 1; k <= 5; ++k)
            states << stateOf(k);
        EXPECT_EQ(states, c.intoPdf ? (QStringList{"", "已打印", "已打印", "", "已打印"})
                                    : (QStringList{"已打印", "", "已打印", "", "已打印"}));
        EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("已选中了 5 条单据\r\n\r\n确定要批量打印吗？"),
                                               QStringLiteral("已打印 3 张；以下单据已在别处被删除，没有打印：\r\n") +
                                                   QString::fromUtf8(c.notPrinted)}));
        EXPECT_EQ(boxes->calls.back().icon, MsgIcon::Exclamation);
        EXPECT_EQ(boxes->calls.back().title, QStringLiteral("提示"));
        boxes->calls.clear();
    }
}

// A fresh folder stores no widths: every caption and every typical value shows
// whole; long free texts (address) get room for 12 characters.
TEST_F(BatchTest, WithoutStoredWidthsCaptionsAndTypicalValuesFit) {
    KuaiDiDan_PL w;
    open(w);
    platform::Grid *g = w.Grid1;
    const QFontMetrics cells = g->fontMetrics(), header = g->horizontalHeader()->fontMetrics();
    const QString twelve(12, QChar(u'路'));
    // Maps a caption to a text that has to fit under it. Columns whose caption is not in the map
    // are held only to the width of the caption itself.
    const QMap<QString, QString> typical{{QStringLiteral("收件人姓名"), QStringLiteral("欧阳明月")},
                                         {QStringLiteral("收件人手机"), QStringLiteral("13800138000")},
                                         {QStringLiteral("收件人公司名称"), twelve},
                                         {QStringLiteral("收件人地址"), twelve},
                                         {QStringLiteral("状态"), QStringLiteral("未打印")},
                                         {QStringLiteral("录入日期"), QStringLiteral("2026-12-17")},
                                         {QStringLiteral("录入时间"), QStringLiteral("10:30:00")}};
    int checked = 0;
    for (int col = 1; col <= g->maxCols(); ++col) {
        if (g->colHidden(col))
            continue;
        const QString caption = g->text(col, 0);
        SCOPED_TRACE(caption.toStdString());
        // The stored width is in the grid's own unit and has to be turned into pixels before it
        // can be compared with font measurements. Captions and cells are measured with their own
        // fonts, since the header's may differ.
        const int px = platform::Grid::widthToPixels(g->colWidth(col));
        EXPECT_GT(px, header.horizontalAdvance(caption));
        if (typical.contains(caption)) {
            EXPECT_GT(px, cells.horizontalAdvance(typical[caption]));
            ++checked;
        }
    }
    EXPECT_EQ(checked, typical.size()); // every listed column is shown
}

TEST_F(BatchTest, ColumnWidthsChangedByTheUserSurviveAReopen) {
    addFive();
    {
        KuaiDiDan_PL w;
        open(w);
        w.Grid1->horizontalHeader()->resizeSection(5, 240); // column 6, 收件人地址
        QDeadlineTimer deadline(5000);
        // The new width is stored from the message loop and not within the resize, so the loop is
        // turned until a row appears, for five seconds at most. The window is destroyed at the end
        // of this block, so the second one can know the width only from the database.
        while (db().scalar(QStringLiteral("select count(*) from KD_表格列设置 where 窗体名='KuaiDiDan_PL'")).toInt() == 0 &&
               !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Header sections count from 0 and grid columns from 1, so section 5 must be stored as
    // position 6. Checking the field name there would catch a shift by one.
    EXPECT_EQ(db().scalar(QStringLiteral("select 字段名 from KD_表格列设置 where 窗体名='KuaiDiDan_PL' and 顺序号=6"))
                  .toString(),
              QStringLiteral("收件人地址"));
    KuaiDiDan_PL again;
    open(again);
    EXPECT_EQ(platform::Grid::widthToPixels(again.Grid1->colWidth(6)), 240);
    EXPECT_EQ(again.Grid1->colAlignment(6) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// ------------------------------------------------------------------ printing

TEST_F(BatchTest, RunPrintsTheFirstTickedRowsAndUnticksTheRest) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3, 4, 5});
    modal.count = QStringLiteral("3");
    print(w);

    ASSERT_EQ(printers.jobs.size(), 3u);
    EXPECT_EQ(printedNames(), (QStringList{"甲", "乙", "丙"}));
    EXPECT_EQ(modal.optionsShown, 1); // only the first waybill asks
    // With five ticks and a count of 3, the surplus ticks are cleared before printing. This
    // changes the tick alone: the rows keep the blue of the earlier click and stay unprinted.
    for (int r : {4, 5}) {
        EXPECT_EQ(w.Grid1->text(1, r), QStringLiteral("0")) << r;
        EXPECT_EQ(w.Grid1->backColor(6, r), kBlue) << r;
        EXPECT_EQ(stateOf(r), QStringLiteral("未打印"));
    }
    // A printed row changes in three places: the state in the table, the state column of the list,
    // and the colour, which goes to red on white.
    for (int r : {1, 2, 3}) {
        EXPECT_EQ(stateOf(r), QStringLiteral("已打印")) << r;
        EXPECT_EQ(w.Grid1->text(11, r), QStringLiteral("已打印"));
        EXPECT_EQ(w.Grid1->backColor(6, r), kWhite);
        EXPECT_EQ(w.Grid1->foreColor(6, r), kRed);
    }
    EXPECT_EQ(w.printedCount(), 3);
    EXPECT_FALSE(w.Frame2->isVisibleTo(&w));
    EXPECT_EQ(boxes->calls.size(), 1u); // the question only
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("已选中了 5 条单据\r\n\r\n确定要批量打印吗？"));
}

TEST_F(BatchTest, MissingCacheSizeOffers200AndTheKeyKeepsTheReturnedCount) {
    addFive();
    QString v;
    ASSERT_FALSE(mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v));
    KuaiDiDan_PL w;
    open(w);
    // The modal answer notes the offered count before it types its own, so offered shows what was
    // stored before. The first run offers the default of 200, the second stores 25, and the third
    // must offer that 25. The count is stored even when nothing is ticked.
    modal.count = QStringLiteral("200");
    print(w); // nothing ticked: asks, writes, prints nothing
    EXPECT_EQ(modal.offered, QStringLiteral("200"));
    ASSERT_TRUE(mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v));
    EXPECT_EQ(v, QStringLiteral("200"));
    EXPECT_TRUE(printers.jobs.empty());

    modal.count = QStringLiteral("25");
    print(w);
    ASSERT_TRUE(mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v));
    EXPECT_EQ(v, QStringLiteral("25"));
    print(w);
    EXPECT_EQ(modal.offered, QStringLiteral("25"));
}

TEST_F(BatchTest, JoinedRecordPutsSenderAndRecipientOnPaper) {
    addRecipient(7, QStringLiteral("周收件"));
    KuaiDiDan_PL w;
    open(w);
    // Row 1 of the list, which holds key 7. Row and key differ here, so the print has to go by the
    // key shown in the row and not by its position.
    tick(w, {1});
    print(w);
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0].title, QStringLiteral("快递单"));
    const QString text = pdfText(printers.jobs[0].file);
    for (const QString &expected : {QStringLiteral("周收件"), QStringLiteral("周收件的地址"), QStringLiteral("李寄件"),
                                   QStringLiteral("杭州西湖路1号"), QStringLiteral("√")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(BatchTest, FailureInTheThirdJobEndsTheRunThere) {
    addFive();
    // Every job a PDF file, except the third, which no printer takes.
    auto seam = std::make_shared<PrinterSeam>(*printerSeam());
    int jobs = 0;
    QStringList files;
    // An empty path means that no printer takes the job. The run must stop there: jobs stays at 3,
    // so the fourth waybill is never tried. The two already on paper keep their mark, and rows 3
    // to 5 keep ticks and colour, ready for another attempt.
    seam->pdfFor = [&, dir = printers.folder()](const PrintJobInfo &) {
        if (++jobs == 3)
            return QString();
        files << dir + QStringLiteral("/f%1.pdf").arg(jobs);
        return files.last();
    };
    setPrinterSeam(seam);

    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3, 4, 5});
    modal.count = QStringLiteral("200");
    print(w);

    EXPECT_EQ(jobs, 3);
    EXPECT_EQ(files.size(), 2);
    for (int r : {1, 2}) {
        EXPECT_EQ(stateOf(r), QStringLiteral("已打印")) << r;
        EXPECT_EQ(w.Grid1->foreColor(6, r), kRed);
    }
    for (int r : {3, 4, 5}) {
        EXPECT_EQ(stateOf(r), QStringLiteral("未打印")) << r;
        EXPECT_EQ(w.Grid1->text(11, r), QStringLiteral("未打印"));
        EXPECT_EQ(w.Grid1->backColor(6, r), kBlue);
        EXPECT_TRUE(w.isTicked(r));
    }
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[1].text.startsWith(QStringLiteral("出错:KuaiDiDan_PL，过程：ReportSetAndPrint,")))
        << boxes->calls[1].text.toStdString();
    // The buttons work again.
    EXPECT_TRUE(w.Button1[1]->isEnabled());
}

TEST_F(BatchTest, ClosingTheWindowStopsTheRunAfterTheCurrentWaybill) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3});
    modal.count = QStringLiteral("200");
    w.Button1_Click(1); // the first waybill prints at once, the next is queued
    w.close();
    finish(w);
    // Turns the loop once more after the run has ended, so that a second waybill still waiting in
    // the queue would come out now and be noticed in the job count.
    QCoreApplication::processEvents();
    EXPECT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(stateOf(1), QStringLiteral("已打印"));
    EXPECT_EQ(stateOf(2), QStringLiteral("未打印"));
    EXPECT_EQ(stateOf(3), QStringLiteral("未打印"));
}

TEST_F(BatchTest, CancelledOptionsOrParametersPrintNothing) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3, 4});
    modal.count = QStringLiteral("2");
    modal.optionsConfirm = false;
    print(w);
    EXPECT_TRUE(printers.jobs.empty());
    // Shows the order of steps: the surplus ticks go after the count is accepted but before the
    // print options are asked, so cancelling the options does not bring them back. Four ticks with
    // a count of 2 leave two.
    EXPECT_EQ(w.tickedCount(), 2); // the ticks beyond the count are already gone
    EXPECT_EQ(stateOf(1), QStringLiteral("未打印"));

    // The parameters closed by their close box: nothing, not even the key.
    mod_ini::write_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), QStringLiteral("50"));
    // The stored 50 differs from the 2 typed before, so finding 50 afterwards shows that closing
    // the dialog wrote nothing.
    modal.count.clear();
    const int shownBefore = modal.optionsShown;
    print(w);
    EXPECT_EQ(modal.optionsShown, shownBefore);
    QString v;
    mod_ini::read_PiLiangDaYin_ini(QStringLiteral("缓存最大值"), v);
    EXPECT_EQ(v, QStringLiteral("50"));
    EXPECT_EQ(w.tickedCount(), 2);
}

TEST_F(BatchTest, PrintedRowPrintedAgainKeepsItsStateAndColour) {
    addRecipient(1, QStringLiteral("甲收件"), QStringLiteral("已打印"));
    addRecipient(2, QStringLiteral("乙收件"));
    KuaiDiDan_PL w;
    open(w);
    // The second box has to be ticked, or the already printed row would not be listed and could
    // not be printed again. Both rows count as printed, but only row 2 changes state, so only row
    // 2 is recoloured and row 1 keeps the blue of its tick.
    w.SSCheck[1]->click();
    ASSERT_EQ(w.Grid1->maxRows(), 2);
    tick(w, {1, 2});
    print(w);
    EXPECT_EQ(printedNames(), (QStringList{"甲", "乙"}));
    EXPECT_EQ(w.printedCount(), 2);
    EXPECT_EQ(stateOf(1), QStringLiteral("已打印"));
    EXPECT_EQ(w.Grid1->backColor(6, 1), kBlue); // not redrawn
    EXPECT_EQ(w.Grid1->foreColor(6, 2), kRed);
}

TEST_F(BatchTest, WithTheMoveFlagPrintedRowsLeaveTheList) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 3});
    modal.count = QStringLiteral("10");
    modal.keepFlag = true;
    print(w);
    EXPECT_EQ(printers.jobs.size(), 2u);
    // Keys 1 and 3 leave the list, which is loaded anew with 2, 4 and 5. From here row and key no
    // longer agree: row 2 holds key 4.
    ASSERT_EQ(w.Grid1->maxRows(), 3);
    EXPECT_EQ(w.Grid1->text(2, 1), QStringLiteral("2"));
    EXPECT_EQ(w.Grid1->text(2, 2), QStringLiteral("4"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("3条"));
}

// With the transfer ticked, the rows a run marked 已打印 leave the list of
// 未打印 and the count follows, whether the waybills went out a job each or
// into one PDF file, and however the run ended: selecting all and printing
// again prints each waybill once in all.
TEST_F(BatchTest, WithTheTransferTheListAndCountFollowTheRun) {
    // The first run is limited by the count of 30, or by the failure at job 21, which leaves 20
    // printed. The list must then begin at key 31 or 21, and the second run has to print exactly
    // what is left.
    const struct {
        const char *name;
        bool intoPdf;
        int failingJob; // the job no printer takes, 0 for none
        int firstRun;   // waybills the first run prints
    } cases[] = {{"a job each", false, 0, 30}, {"one PDF file", true, 0, 30}, {"job 21 failed", false, 21, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from KD_批量_收件人"));
        for (int i = 1; i <= 40; ++i)
            addRecipient(i, QStringLiteral("收件人%1号").arg(i));
        // No printer installed: "PDF 文件" is the only entry.
        PdfPrinters out(c.intoPdf ? QStringList() : QStringList{QStringLiteral("PDF打印机")});
        auto seam = std::make_shared<PrinterSeam>(*printerSeam());
        int jobs = 0;
        // The counter runs on over both runs, so the failure strikes once: the first run tries
        // jobs 1 to 21 and the second gets 22 to 41. A failingJob of 0 never matches, as counting
        // starts at 1.
        seam->pdfFor = [&, toPdf = seam->pdfFor](const PrintJobInfo &job) {
            return ++jobs == c.failingJob ? QString() : toPdf(job);
        };
        setPrinterSeam(seam);
        int run = 0;
        const QString file = home->path(QStringLiteral("批量%1.pdf"));
        // Each run gets a file of its own, 批量1.pdf and then 批量2.pdf, so the second does not
        // overwrite the pages of the first and both can be counted.
        platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file.arg(++run); });

        KuaiDiDan_PL w;
        open(w);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("40条"));
        w.Button1_Click(2); // 全选中
        modal.count = QStringLiteral("30");
        modal.keepFlag = true;
        print(w);
        QStringList left, expected;
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            left << w.Grid1->text(KuaiDiDan_PL::kColXuHao, r);
        for (int k = c.firstRun + 1; k <= 40; ++k)
            expected << QString::number(k);
        EXPECT_EQ(left, expected);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("%1条").arg(40 - c.firstRun));

        w.Button1_Click(2);
        modal.count = QStringLiteral("200");
        print(w);
        platform::setFileDialogAnswerer({});
        EXPECT_EQ(w.Grid1->maxRows(), 0);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("0条"));
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from KD_批量_收件人 where 状态 = '已打印'")).toInt(), 40);
        // One page or one job for each waybill. The total of 40 over both runs shows that none was
        // left out and none printed twice; the attempt that failed is not among the jobs.
        const qsizetype printed =
            c.intoPdf ? pageSizes(file.arg(1)).size() + pageSizes(file.arg(2)).size() : qsizetype(out.jobs.size());
        EXPECT_EQ(printed, 40);
    }
}

// With the transfer ticked, the list and its count after a run are what a
// click on a status box shows, however the run ended. Rows 1…3 were printed
// by a run without the transfer, so they still stand, red and ticked, in the
// list of 未打印 when the second run starts: it fails at its file, prints them
// again (marking nothing), or is cancelled at the print options.
TEST_F(BatchTest, AfterEveryRunWithTheTransferTheListIsThatOfTheStatusBoxes) {
    // The cases differ in how the second run goes. None of them marks a new row, so the list has
    // to be brought up to date even though the run itself changed nothing in the table.
    const struct {
        const char *name;
        bool intoPdf;
        bool fileFails;
        bool cancelled;
    } cases[] = {{"a file that cannot be written", true, true, false},
                 {"rows already 已打印 into one PDF file", true, false, false},
                 {"rows already 已打印, a job each", false, false, false},
                 {"print options cancelled", false, false, true}};
    auto listed = [](const KuaiDiDan_PL &w) {
        QStringList keys;
        for (int r = 1; r <= w.Grid1->maxRows(); ++r)
            keys << w.Grid1->text(KuaiDiDan_PL::kColXuHao, r);
        return keys;
    };
    QString file;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    // The fixture's printer, or none installed ("PDF 文件" alone) for the second run.
    auto seam = std::make_shared<PrinterSeam>(*printerSeam());
    setPrinterSeam(seam);
    // A copy of the seam as it is with a printer installed. The second run may empty the printer
    // list or add a failing hook, and each case starts by writing this copy back into the seam in
    // use.
    const PrinterSeam withPrinter = *seam;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from KD_批量_收件人"));
        addFive();
        // The first run on the printer, whatever the case before chose.
        *seam = withPrinter;
        mod_ini::write_printerset_ini(kSample, QStringLiteral("打印机名称"), QStringLiteral("PDF打印机"));
        // The index of the case makes the path unique. This is needed because the first case turns
        // its path into a folder, where no later case could write a file.
        file = home->path(QStringLiteral("再次%1.pdf").arg(&c - cases));
        KuaiDiDan_PL w;
        open(w);
        tick(w, {1, 2, 3});
        modal.count = QStringLiteral("200");
        modal.keepFlag = false;
        modal.optionsConfirm = true;
        print(w);
        // Confirms the starting point: printed in the table, yet still listed and ticked, because
        // the first run went without the transfer. Without these rows the second run would have
        // nothing outdated to remove.
        ASSERT_EQ(stateOf(3), QStringLiteral("已打印"));
        ASSERT_EQ(listed(w), (QStringList{"1", "2", "3", "4", "5"}));
        ASSERT_EQ(w.tickedCount(), 3);

        if (c.intoPdf) {
            seam->printers.clear();
            seam->defaultPrinter.clear();
            // The hook runs as the PDF file is being finished and creates a folder under its very
            // name, so the file cannot be written although the pages were drawn.
            if (c.fileFails)
                seam->pdfBatchClosing = [](const QString &path) { QDir().mkpath(path); };
        }
        // The fixture's printers collect jobs over all the cases, so only the growth since this
        // point belongs to the second run.
        const size_t jobsBefore = printers.jobs.size();
        modal.keepFlag = true;
        modal.optionsConfirm = !c.cancelled;
        boxes->calls.clear();
        print(w);
        if (c.fileFails) {
            ASSERT_EQ(boxes->calls.size(), 2u); // the question, then the failure
            EXPECT_TRUE(boxes->calls[1].text.endsWith(QStringLiteral("无法写入 PDF 文件 ") + file));
        } else if (c.intoPdf) {
            EXPECT_EQ(pageSizes(file).size(), 3);
        } else {
            EXPECT_EQ(printers.jobs.size() - jobsBefore, c.cancelled ? 0u : 3u);
        }
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(stateOf(k), k <= 3 ? QStringLiteral("已打印") : QStringLiteral("未打印")) << k;

        EXPECT_EQ(listed(w), (QStringList{"4", "5"}));
        EXPECT_EQ(w.Label1->text(), QStringLiteral("2条"));
        EXPECT_EQ(w.tickedCount(), 0);
        // Loads the list the way a click on the box does. The result has to equal what the run
        // left, both in keys and in the label.
        w.SSCheck_Click(0); // what a click on the box shows
        EXPECT_EQ(listed(w), (QStringList{"4", "5"}));
        EXPECT_EQ(w.Label1->text(), QStringLiteral("2条"));
    }
    platform::setFileDialogAnswerer({});
}

TEST_F(BatchTest, LaterWaybillsReuseTheFirstWaybillsOptions) {
    addFive();
    PdfPrinters two({QStringLiteral("PDF打印机"), QStringLiteral("针式打印机")});
    // The stored choice is the second of the two printers, so it cannot be mistaken for simply
    // taking the first. The first waybill's options pick it up, and the two later jobs must name
    // it too although no options are shown for them.
    mod_ini::write_printerset_ini(kSample, QStringLiteral("打印机名称"), QStringLiteral("针式打印机"));
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3});
    modal.count = QStringLiteral("200");
    print(w);
    ASSERT_EQ(two.jobs.size(), 3u);
    for (const auto &job : two.jobs)
        EXPECT_EQ(job.printerName, QStringLiteral("针式打印机"));
    EXPECT_EQ(modal.optionsShown, 1);
}

// A run into a PDF file: one file question for the run and one file of a
// page per waybill in print order; every waybill marked as on paper. No file
// named: nothing printed, nothing marked.
TEST_F(BatchTest, ARunIntoAPdfFileAsksOnceAndWritesOneFileOfAPagePerWaybill) {
    addFive();
    PdfPrinters none{{}};
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3, 4, 5});
    modal.count = QStringLiteral("200");
    int asked = 0;
    // Empty at first, which stands for a file question without an answer. The ticks survive that
    // attempt, so the second print finds the same five rows and only the answer has changed.
    QString answer;
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) {
        ++asked;
        return answer;
    });
    // Without a file the options stay open: the answerer leaves them so, as a
    // user closing them would.
    print(w);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(stateOf(k), QStringLiteral("未打印")) << k;

    answer = home->path(QStringLiteral("批量.pdf"));
    print(w);
    platform::setFileDialogAnswerer({});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pageSizes(answer).size(), 5);
    const QString text = pdfText(answer);
    const QStringList names{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                            QStringLiteral("戊")};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(text.contains(names[k - 1] + QStringLiteral("收件"))) << k;
        if (k > 1) { // in print order
            // Compares where neighbouring names first appear in the extracted text, so pages in
            // the wrong order fail even if all the names are there.
            EXPECT_LT(text.indexOf(names[k - 2]), text.indexOf(names[k - 1]));
        }
        EXPECT_EQ(stateOf(k), QStringLiteral("已打印")) << k;
    }
    // Exactly one PDF in the home folder: the run leaves no separate files for single waybills
    // beside it.
    EXPECT_EQ(QDir(home->path()).entryList({QStringLiteral("*.pdf")}), QStringList{QStringLiteral("批量.pdf")});
    EXPECT_TRUE(none.jobs.empty());
}

// The waybills of a run into a PDF file are marked printed once the file is
// written: a file that cannot be written leaves every row as it was.
TEST_F(BatchTest, ARunIntoAPdfFileThatFailsAtItsEndMarksNoWaybill) {
    addFive();
    PdfPrinters none{{}};
    KuaiDiDan_PL w;
    open(w);
    tick(w, {1, 2, 3});
    modal.count = QStringLiteral("200");
    const QString file = home->path(QStringLiteral("批量.pdf"));
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return file; });
    // Creates a folder under the file's name just as the file is to be completed. The run has by
    // then drawn its three pages, so a mark set page by page would already be in the table.
    platform::report::printerSeam()->pdfBatchClosing = [](const QString &path) { QDir().mkpath(path); };
    boxes->calls.clear();
    print(w);
    platform::setFileDialogAnswerer({});
    // Proves that the hook was reached, so the unchanged rows below come from a failure at the end
    // and not from a run that never started.
    EXPECT_TRUE(QFileInfo(file).isDir());
    ASSERT_FALSE(boxes->calls.empty());
    EXPECT_EQ(boxes->calls.back().text,
              QStringLiteral("出错:KuaiDiDan_PL，过程：ReportSetAndPrint,无法写入 PDF 文件 ") + file);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(stateOf(k), QStringLiteral("未打印")) << k;
        EXPECT_EQ(w.Grid1->text(KuaiDiDan_PL::kColState, k), QStringLiteral("未打印")) << k;
    }
}

// The progress panel shown mid-run covers the list: none of its text shows through.
TEST_F(BatchTest, TheProgressPanelHidesTheListBehindIt) {
    // Forty rows fill the list down past the place of the panel, so there is text behind it that
    // could show through.
    for (int i = 1; i <= 40; ++i)
        addRecipient(i, QStringLiteral("收件人%1号").arg(i));
    KuaiDiDan_PL w;
    open(w);
    w.show();
    // The strips of the panel that none of its own controls cover.
    auto uniformStrips = [&] {
        // Pending layout and paint events are handled first. The picture is cut from the whole
        // window at the panel's place, so it shows the list while the panel is hidden and the
        // panel afterwards. The chosen lines avoid the panel's own controls; a single pixel of
        // another colour in them means that something shows through.
        QApplication::processEvents();
        const QImage shot = w.grab(w.Frame2->geometry()).toImage();
        const QColor first = shot.pixelColor(4, 34);
        for (int y : {34, 35, 36, 37, 66, 68, 70, 72, 74, 76})
            for (int x = 4; x < shot.width() - 4; ++x)
                if (shot.pixelColor(x, y) != first)
                    return false;
        return true;
    };
    ASSERT_FALSE(uniformStrips()); // the list's text is there to hide
    w.show_progress(true, 1, 3);
    EXPECT_TRUE(uniformStrips());
}

// Mid-run the progress panel stands over whole rows of the list with its text
// on screen, and every command that would change the ticks or start another
// run waits; the panel stays up from the first waybill to the last.
TEST_F(BatchTest, MidRunThePanelCoversWholeRowsAndTheCommandsWait) {
    for (int i = 1; i <= 40; ++i)
        addRecipient(i, QStringLiteral("收件人%1号").arg(i));
    KuaiDiDan_PL w;
    open(w);
    w.show();
    QApplication::processEvents();
    tick(w, {1, 2, 3, 4, 5});
    modal.count = QStringLiteral("200");

    // Counts how often the panel is hidden. Returning false lets the event go on, so the panel
    // behaves as usual. A panel hidden and shown again between two waybills would be missed by
    // looking only at the moments of printing.
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Hide)
                ++hides;
            return false;
        }
    } panelHides;
    w.Frame2->installEventFilter(&panelHides);

    // What is observed at one waybill. The findings are collected while the run is going on and
    // judged after it, since the callback has to hand a path back to the printer in any case.
    struct Seen {
        bool panelShown = false, labelWhole = false, labelPainted = false, overTheList = false;
        int rowsCut = 0, rowsCovered = 0, hidesSoFar = 0;
        QStringList enabled; // run commands that could still be used
        bool tickChanged = false;
    };
    std::vector<Seen> seen;
    auto seam = std::make_shared<PrinterSeam>(*printerSeam());
    const auto toPdf = seam->pdfFor;
    seam->pdfFor = [&](const PrintJobInfo &job) {
        Seen s;
        s.panelShown = w.Frame2->isVisible();
        s.hidesSoFar = panelHides.hides;
        const QRect panel = w.Frame2->geometry();
        const QRect label(w.Label3->mapTo(&w, QPoint(0, 0)), w.Label3->size());
        // Three conditions: the label lies inside the panel, the panel inside the window, and the
        // text is no wider than the label, so nothing is cut off.
        s.labelWhole = panel.contains(label) && w.rect().contains(panel) &&
                       w.Label3->fontMetrics().horizontalAdvance(w.Label3->text()) <= label.width();
        // The label's text is on screen as the label draws it.
        auto ink = [](const QImage &image, const QRect &r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        ++n;
            return n;
        };
        // Counts the dark pixels of the label drawn alone and of the same area in the window.
        // Equal counts mean that nothing covers the text and nothing dark shines through; a count
        // above zero rules out that both are merely blank.
        const int own = ink(w.Label3->grab().toImage(), w.Label3->rect());
        s.labelPainted = own > 0 && ink(w.grab().toImage(), label) == own;
        // Every row on screen is either clear of the panel or wholly under it.
        const QWidget *view = w.Grid1->viewport();
        // Positions are turned into window coordinates so that rows, list and panel can be
        // compared directly.
        const int viewTop = view->mapTo(&w, QPoint(0, 0)).y();
        const QRect grid(view->mapTo(&w, QPoint(0, 0)), view->size());
        s.overTheList = grid.contains(panel);
        for (int r = 0; r < w.Grid1->model()->rowCount(); ++r) {
            const int top = viewTop + w.Grid1->rowViewportPosition(r);
            // This bottom lies one past the last pixel, while QRect::bottom() is the last pixel
            // itself, hence the +1 below. A row from 100 with height 20 has bottom 120; a panel
            // whose last pixel is 119 covers it wholly, since 120 <= 119 + 1.
            const int bottom = top + w.Grid1->rowHeight(r); // exclusive
            if (bottom <= grid.top() || top > grid.bottom())
                continue; // scrolled away
            if (bottom <= panel.top() || top > panel.bottom())
                continue; // clear of the panel
            if (top >= panel.top() && bottom <= panel.bottom() + 1)
                ++s.rowsCovered;
            else
                ++s.rowsCut;
        }
        // Notes the names of commands still usable, so that a failure says which one was left
        // enabled.
        for (QWidget *c : {static_cast<QWidget *>(w.Button1[0]), static_cast<QWidget *>(w.Button1[1]),
                           static_cast<QWidget *>(w.Button1[2]), static_cast<QWidget *>(w.Button1[3]),
                           static_cast<QWidget *>(w.SSCheck[0]), static_cast<QWidget *>(w.SSCheck[1])})
            if (c->isEnabled())
                s.enabled << c->objectName();
        // A click on the tick of an unticked row is not taken.
        const QRect cell = w.Grid1->visualRect(w.Grid1->model()->index(9, KuaiDiDan_PL::kColTick - 1));
        QTest::mouseClick(w.Grid1->viewport(), Qt::LeftButton, {}, cell.center());
        s.tickChanged = w.isTicked(10);
        seen.push_back(s);
        return toPdf(job);
    };
    setPrinterSeam(seam);
    print(w);

    ASSERT_EQ(seen.size(), 5u);
    for (size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_TRUE(seen[k].panelShown);
        EXPECT_EQ(seen[k].hidesSoFar, 0); // no flicker between waybills
        EXPECT_TRUE(seen[k].labelWhole);
        EXPECT_TRUE(seen[k].labelPainted);
        EXPECT_TRUE(seen[k].overTheList);
        EXPECT_EQ(seen[k].rowsCut, 0);
        // At least four rows must lie under the panel. Otherwise a panel that touched no row at
        // all would also pass the check for cut rows.
        EXPECT_GE(seen[k].rowsCovered, 4);
        EXPECT_EQ(seen[k].enabled, QStringList());
        EXPECT_FALSE(seen[k].tickChanged);
    }
    EXPECT_EQ(w.Label3->text(), QStringLiteral("正在向打印机传送数据>>>>>>>>"));
    // After the run: the panel gone, the commands back.
    EXPECT_FALSE(w.Frame2->isVisible());
    // The single hide is the one at the end of the run.
    EXPECT_EQ(panelHides.hides, 1);
    EXPECT_TRUE(w.Button1[2]->isEnabled());
    for (QWidget *c : {static_cast<QWidget *>(w.Button1[0]), static_cast<QWidget *>(w.Button1[1]),
                       static_cast<QWidget *>(w.Button1[3]), static_cast<QWidget *>(w.SSCheck[0])})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    tick(w, {10});
    EXPECT_TRUE(w.isTicked(10));
}

// However a run ends, the panel goes and the commands come back.
struct RunEnd {
    // The name becomes part of the test's name, so it may hold only letters, digits and
    // underscores. arrange prepares the ending: it can change the modal answers, install other
    // printers through the pointer, or set the path the file question returns.
    const char *name;
    std::function<void(Modal &, PdfPrinters *&none, QString &pdfAnswer)> arrange;
};
// Prints the name alone in test output; the stored function has nothing readable to show.
void PrintTo(const RunEnd &c, std::ostream *os) { *os << c.name; }

class BatchRunEnd : public BatchTest, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(BatchRunEnd, LeavesThePanelHiddenAndTheCommandsEnabled) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    w.show();
    tick(w, {1, 2, 3});
    modal.count = QStringLiteral("200");
    // Stays null unless the case needs a set of printers of its own. Such a set has to outlive the
    // run, which is why it is handed out by pointer and deleted only after print() has returned.
    PdfPrinters *none = nullptr;
    QString pdfAnswer;
    GetParam().arrange(modal, none, pdfAnswer);
    platform::setFileDialogAnswerer([&](const platform::FileDialogCall &) { return pdfAnswer; });
    print(w);
    platform::setFileDialogAnswerer({});
    delete none;
    EXPECT_FALSE(w.Frame2->isVisible());
    for (int i : {0, 1, 2, 3})
        EXPECT_TRUE(w.Button1[i]->isEnabled()) << i;
    EXPECT_TRUE(w.SSCheck[0]->isEnabled());
}

// Covers a normal end, a cancel in the print options, a cancel at the file question and a printer
// that takes no job. In the last one the very first job fails, so the run ends while the command
// that started it is still at work.
INSTANTIATE_TEST_SUITE_P(
    Endings, BatchRunEnd,
    ::testing::Values(RunEnd{"all_printed", [](Modal &, PdfPrinters *&, QString &) {}},
                      RunEnd{"options_cancelled", [](Modal &m, PdfPrinters *&, QString &) { m.optionsConfirm = false; }},
                      // "PDF 文件" is the only printer; the file question is cancelled.
                      RunEnd{"file_question_cancelled",
                             [](Modal &, PdfPrinters *&none, QString &answer) {
                                 none = new PdfPrinters(QStringList{});
                                 answer.clear();
                             }},
                      RunEnd{"job_failed",
                             [](Modal &, PdfPrinters *&, QString &) {
                                 auto seam = std::make_shared<PrinterSeam>(*printerSeam());
                                 seam->pdfFor = [](const PrintJobInfo &) { return QString(); };
                                 setPrinterSeam(seam);
                             }}),
    [](const auto &info) { return std::string(info.param.name); });

// A list that cannot be read is said so in the window's own words, and the
// rows shown stay.
TEST_F(BatchTest, AFailedListingIsReportedAndKeepsTheRows) {
    addFive();
    KuaiDiDan_PL w;
    open(w);
    ASSERT_EQ(w.Grid1->maxRows(), 5);
    // With the table renamed, the next listing fails in the database. The click on the box
    // triggers that listing, and the name is put back before the checks, so that a failing check
    // does not leave the table missing.
    db().exec(QStringLiteral("alter table KD_批量_收件人 rename to KD_批量_收件人_暂存"));
    w.SSCheck[1]->click();
    db().exec(QStringLiteral("alter table KD_批量_收件人_暂存 rename to KD_批量_收件人"));

    ASSERT_EQ(boxes->calls.size(), 1u);
    const QString prefix = QStringLiteral("出错:KuaiDiDan_PL，过程：jiazai,");
    EXPECT_TRUE(boxes->calls[0].text.startsWith(prefix)) << boxes->calls[0].text.toStdString();
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("KD_批量_收件人"))) << boxes->calls[0].text.toStdString();
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    // Rows, count label and the tick column's cell type must all be as before: a listing that
    // cleared the grid before it read the table would lose them.
    ASSERT_EQ(w.Grid1->maxRows(), 5);
    EXPECT_EQ(w.Grid1->text(3, 5), QStringLiteral("戊收件"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("5条"));
    EXPECT_EQ(w.Grid1->cellType(KuaiDiDan_PL::kColTick), platform::CellType::CheckBox);
}

// ------------------------------------------------------------------ unprinted per template

TEST_F(HomeTest, UnprintedCountsPerTemplate) {
    auto add = [](int key, const QString &mb, const QString &state) {
        MainModule::db().exec(
            QStringLiteral("insert into KD_业务_快递_开单 (序号,模板名称,单据状态) values (?,?,?)"), {key, mb, state});
    };
    // Two unprinted waybills for 乙模板, one for 甲模板, and one for 丙模板 that is already printed. The
    // list therefore has two rows, 乙模板 with 2 and then 甲模板, and 丙模板 does not appear because
    // nothing of it is waiting.
    add(1, QStringLiteral("甲模板"), QStringLiteral("未打印"));
    add(2, QStringLiteral("乙模板"), QStringLiteral("未打印"));
    add(3, QStringLiteral("乙模板"), QStringLiteral("未打印"));
    add(4, QStringLiteral("丙模板"), QStringLiteral("已打印"));
    PiLiangList w;
    ASSERT_EQ(w.Grid2->maxRows(), 3);
    w.jiazai1(QString());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("需要批量打印的快递单"));
    ASSERT_EQ(w.Grid1->maxRows(), 2);
    EXPECT_EQ(w.Grid1->text(1, 1), QStringLiteral("乙模板"));
    EXPECT_EQ(w.Grid1->text(2, 1), QStringLiteral("2"));
    EXPECT_EQ(w.Grid1->text(1, 2), QStringLiteral("甲模板"));
}

} // namespace
