/*
 * Drives the waybill window through its methods and button handlers, then checks its boxes, the
 * single work row, the history rows and the stored screen layout. The base fixture builds a window
 * for the test, and derived fixtures add history rows, a visible main window or parameters. Tests
 * usually load the sample template first, because a box that the layout hides is filled on
 * reopening but neither saved nor written by tag. Settings and rows must be in place before the
 * call that reads them. Message boxes are recorded, and a test that needs a certain answer sets it
 * before the click.
 */
#include "waybill/kuaididan.h"

#include "app/registry.h"
#include "core/mainmodule.h"
#include "core/mod_ini.h"
#include "core/my_mod.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QBuffer>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

platform::Database &db() { return MainModule::db(); }

// Reads the first value of the result as a number, so it also serves for keys such as max(编号), not
// just for counts. A NULL result becomes 0.
qint64 count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toLongLong(); }

// The 47 field tags and the 14 tick tags, as the history table names them.
QStringList tickTags() {
    // The tags count from 1 while the CheckBox2 array counts from 0: 勾选3 belongs to CheckBox2[2].
    QStringList t;
    for (int i = 1; i <= 14; ++i)
        t << QStringLiteral("勾选%1").arg(i);
    return t;
}

// Adds a history row whose every field holds "<tag>#<key>" and whose tick
// fields hold the given values.
void addHistoryRow(qint64 key, const QString &muBan, const QMap<QString, QVariant> &overrides = {}) {
    // Names and values are appended in step, so the nth placeholder receives the nth value. The
    // column names go into the statement text because a placeholder can only stand for a value.
    QStringList cols{QStringLiteral("序号"), QStringLiteral("模板名称")};
    QVariantList vals{key, muBan};
    for (const QString &tag : KuaiDiDan::fieldTags()) {
        cols << tag;
        // With key 7 the recipient name becomes 收件人姓名#7, so a test can tell from any box which row
        // and which column filled it. An override counts even when it is an invalid QVariant, as
        // it is present in the map.
        vals << overrides.value(tag, QStringLiteral("%1#%2").arg(tag).arg(key));
    }
    for (const QString &tag : tickTags()) {
        cols << tag;
        vals << overrides.value(tag, QString());
    }
    QStringList marks(cols.size(), QStringLiteral("?"));
    db().exec(QStringLiteral("insert into KD_业务_快递_开单_OK (%1) values (%2)")
                  .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              vals);
}

// Owns the window under test. It is built after the base SetUp and deleted before the base
// TearDown, so it never outlives the environment that HomeTest provides.
class WaybillTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        w = new KuaiDiDan;
    }
    // A derived fixture whose window deletes itself must set w to null first; deleting a null
    // pointer does nothing.
    void TearDown() override {
        delete w;
        HomeTest::TearDown();
    }
    // A new waybill on the sample template, as the history window opens it.
    void openSample() {
        // Messages shown while opening are dropped, so a test can count from zero what its own
        // actions bring up.
        w->prepare_jk2(kSample);
        boxes->calls.clear();
    }
    // Null when the tag is unknown or belongs to something other than a line edit, such as a tick.
    // The caller has to pass a field tag before using the result unchecked.
    QLineEdit *box(const QString &tag) { return qobject_cast<QLineEdit *>(w->get_kj_by_tag(tag)); }
    // The work table holds one row under key 1, whichever waybill is being entered, so the key is
    // fixed here. The column name becomes part of the statement and must come from the test
    // itself.
    QVariant workValue(const QString &column) {
        return db().scalar(QStringLiteral("select \"%1\" from KD_业务_快递_开单 where 序号=1").arg(column));
    }
    KuaiDiDan *w = nullptr;
};

// ------------------------------------------------------------------ lookup by tag

struct TagCase {
    // A tag to look up and the object name of the widget it must find.
    const char *tag;
    const char *objectName; // nullptr: none
};

void PrintTo(const TagCase &c, std::ostream *os) { *os << c.tag; }

class GetKjByTag : public WaybillTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(GetKjByTag, FindsExactTagOnly) {
    // No template is loaded at this point: the tags belong to the window's widgets from
    // construction on, not to a layout.
    QWidget *found = w->get_kj_by_tag(QString::fromUtf8(GetParam().tag));
    // Rows without an object name end here, because the checks below would dereference the null
    // result.
    if (!GetParam().objectName) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->objectName(), QString::fromUtf8(GetParam().objectName));
}

// 收件人 and 勾选 are only beginnings of real tags and must find nothing. 快递单底片 is the tag that the
// layout rows carry for the picture, but the lookup does not give the picture out.
INSTANTIATE_TEST_SUITE_P(Cases, GetKjByTag,
                         ::testing::Values(TagCase{"收件人姓名", "Text1_13"}, TagCase{"勾选3", "CheckBox2_2"},
                                           TagCase{"收件人", nullptr}, TagCase{"勾选", nullptr},
                                           TagCase{"快递单号", "Text1_46"}, TagCase{"自定义16", "Text1_39"},
                                           TagCase{"勾选14", "CheckBox2_13"}, TagCase{"快递单底片", nullptr}));

TEST_F(WaybillTest, LookupReturnsHiddenBoxesAndTheWriterLeavesThemUnchanged) {
    openSample();
    // The sample template hides the custom fields and shows the recipient name.
    QLineEdit *hidden = box(QStringLiteral("自定义1"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(w->isShown(hidden));
    // Writing to the widget itself works although it is hidden; only the writer by tag refuses.
    // The old text proves that its false result also means nothing was changed.
    hidden->setText(QStringLiteral("原值"));
    EXPECT_FALSE(w->set_text_by_tag(QStringLiteral("自定义1"), QStringLiteral("新值")));
    EXPECT_EQ(hidden->text(), QStringLiteral("原值"));

    EXPECT_TRUE(w->isShown(box(QStringLiteral("收件人姓名"))));
    EXPECT_TRUE(w->set_text_by_tag(QStringLiteral("收件人姓名"), QStringLiteral("张三")));
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QStringLiteral("张三"));
    EXPECT_FALSE(w->set_text_by_tag(QStringLiteral("收件人"), QStringLiteral("x")));
}

// ------------------------------------------------------------------ routing mark

struct MarkCase {
    // The stored composition setting and the mark it must give for the one address typed below.
    const char *mode;
    const char *expected;
};

void PrintTo(const MarkCase &c, std::ostream *os) { *os << "mode '" << c.mode << "'"; }

class RoutingMark : public WaybillTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(RoutingMark, TypingTheRecipientAddressFillsTheShownMark) {
    // The setting has to be in the file before Form_Activate runs. Written later, the window would
    // still compose the mark by the earlier one.
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QString::fromUtf8(GetParam().mode));
    openSample();
    w->Form_Activate(); // the composition is read at activation
    QLineEdit *address = box(QStringLiteral("收件人地址"));
    QLineEdit *mark = box(QStringLiteral("大头笔"));
    ASSERT_TRUE(w->isShown(mark));
    // Character by character, as typed: every change recomputes the mark.
    for (QChar c : QStringLiteral("浙江省杭州市西湖区文三路1号"))
        address->insert(QString(c));
    EXPECT_EQ(mark->text(), QString::fromUtf8(GetParam().expected));
}

// A part left out keeps its separator: 市 alone gives a space, 杭州 and another space. 空白 differs in
// kind, since it gives an empty text without separators. An empty setting behaves as 省市.
INSTANTIATE_TEST_SUITE_P(Modes, RoutingMark,
                         ::testing::Values(MarkCase{"", "浙江 杭州 "}, MarkCase{"省市", "浙江 杭州 "},
                                           MarkCase{"省市区", "浙江 杭州 西湖"}, MarkCase{"市", " 杭州 "},
                                           MarkCase{"空白", ""}));

// The recipient's region boxes and the street box together give the mark of
// the whole address: typed into the region boxes after the street, or all
// into 详细地址, an address gets the same routing mark.
struct RegionMarkCase {
    const char *province, *city, *district, *street;
    const char *shengShi, *shengShiQu, *qu; // the marks under 省市, 省市区 and 区
};

void PrintTo(const RegionMarkCase &c, std::ostream *os) { *os << c.province << c.city << c.district << c.street; }

class RegionBoxMark : public WaybillTest, public ::testing::WithParamInterface<RegionMarkCase> {
protected:
    // Gives the mark for the current address under one mode, entered either through the region
    // boxes or wholly as street text. It may be called repeatedly on the same window because it
    // starts a new waybill every time.
    QString markFor(const char *mode, bool inRegionBoxes) {
        mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QString::fromUtf8(mode));
        w->Form_Activate(); // the composition is read at activation
        // Empties the recipient boxes. Without this, region boxes filled by the previous call
        // would still decide the mark when the whole address is typed into the street box.
        w->KaiXinDan();
        const RegionMarkCase &c = GetParam();
        const QString province = QString::fromUtf8(c.province), city = QString::fromUtf8(c.city),
                      district = QString::fromUtf8(c.district), street = QString::fromUtf8(c.street);
        if (inRegionBoxes) {
            // The street first: the mark must follow the region boxes typed after it.
            box(QStringLiteral("收件人地址"))->setText(street);
            box(QStringLiteral("收件人省份"))->setText(province);
            box(QStringLiteral("收件人城市"))->setText(city);
            box(QStringLiteral("收件人区县"))->setText(district);
        } else {
            box(QStringLiteral("收件人地址"))->setText(province + city + district + street);
        }
        return box(QStringLiteral("大头笔"))->text();
    }
};

TEST_P(RegionBoxMark, RegionBoxesAndStreetGiveTheMarkOfTheWholeAddress) {
    openSample();
    // The mark is only written while its box is shown, so a hidden box here would make the
    // comparisons meaningless. The loop variable takes the name of the lookup method, hence
    // this->box.
    for (const char *box : {"收件人省份", "收件人城市", "收件人区县", "收件人地址", "大头笔"})
        ASSERT_TRUE(w->isShown(this->box(QString::fromUtf8(box)))) << box;
    const RegionMarkCase &c = GetParam();
    const struct {
        const char *mode, *expected;
    } modes[] = {{"省市", c.shengShi}, {"省市区", c.shengShiQu}, {"区", c.qu}, {"空白", ""}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        // Both ways of typing are held to the expected text, so two results that are equally wrong
        // cannot pass by agreeing with each other.
        const QString fromBoxes = markFor(m.mode, true);
        EXPECT_EQ(fromBoxes, QString::fromUtf8(m.expected));
        EXPECT_EQ(fromBoxes, markFor(m.mode, false));
    }
}

// Under 区 the unused province and city leave two leading spaces, as before 天河, but the
// municipalities leave one, as before 朝阳. Just the final 区 is dropped from a district: 浦东新区
// becomes 浦东新. With no district, 区 gives the two separators and nothing else.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RegionBoxMark,
    ::testing::Values(RegionMarkCase{"广东省", "广州市", "天河区", "天河路385号", "广东 广州 ", "广东 广州 天河", "  天河"},
                      RegionMarkCase{"浙江省", "杭州市", "西湖区", "文三路1号", "浙江 杭州 ", "浙江 杭州 西湖", "  西湖"},
                      // Municipalities: province and city share the name.
                      RegionMarkCase{"北京市", "北京市", "朝阳区", "建国路88号", "北京 北京 ", "北京 北京 朝阳", " 朝阳"},
                      RegionMarkCase{"上海市", "上海市", "浦东新区", "世纪大道100号", "上海 上海 ", "上海 上海 浦东新", " 浦东新"},
                      RegionMarkCase{"江苏省", "南京市", "鼓楼区", "中山路1号", "江苏 南京 ", "江苏 南京 鼓楼", "  鼓楼"},
                      RegionMarkCase{"四川省", "成都市", "武侯区", "人民南路四段", "四川 成都 ", "四川 成都 武侯", "  武侯"},
                      // No district box: the mark still has province and city.
                      RegionMarkCase{"湖北省", "武汉市", "", "解放大道1号", "湖北 武汉 ", "湖北 武汉 ", "  "}));

// Filled region boxes decide their parts of the mark, whatever region the
// street names; the street fills only the empty ones, under the boxes' regions.
struct FieldMarkCase {
    const char *province, *city, *district, *street, *mark; // the mark under 省市区
};

void PrintTo(const FieldMarkCase &c, std::ostream *os) { *os << c.province << c.city << c.district << c.street; }

class RegionBoxesDecide : public WaybillTest, public ::testing::WithParamInterface<FieldMarkCase> {};

TEST_P(RegionBoxesDecide, TheMarkFollowsTheFilledRegionBoxes) {
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("大头笔"), QStringLiteral("省市区"));
    openSample();
    w->Form_Activate();
    const FieldMarkCase &c = GetParam();
    // The region boxes are filled before the street here, the reverse of markFor, so the street
    // typed last has its chance to override them and must not take it.
    box(QStringLiteral("收件人省份"))->setText(QString::fromUtf8(c.province));
    box(QStringLiteral("收件人城市"))->setText(QString::fromUtf8(c.city));
    box(QStringLiteral("收件人区县"))->setText(QString::fromUtf8(c.district));
    box(QStringLiteral("收件人地址"))->setText(QString::fromUtf8(c.street));
    EXPECT_EQ(box(QStringLiteral("大头笔"))->text(), QString::fromUtf8(c.mark));
}

// A city can supply its province: 吉林市 alone in the city box, with 船营区 in the street, gives 吉林 吉林
// 船营. For 火星 the street's 杭州 and 西湖 are not taken over, which leaves the two separators after it.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RegionBoxesDecide,
    ::testing::Values(
        FieldMarkCase{"山东省", "青岛市", "市南区", "香港中路107号", "山东 青岛 市南"},
        FieldMarkCase{"上海", "上海", "黄浦", "重庆南路10号", "上海 上海 黄浦"},
        // The street names a whole other region: the boxes still decide.
        FieldMarkCase{"山东省", "青岛市", "", "北京市朝阳区建国路88号", "山东 青岛 "},
        FieldMarkCase{"江苏省", "南京市", "玄武区", "浙江省杭州市西湖区文三路1号", "江苏 南京 玄武"},
        // Empty boxes are filled from the street, under the filled ones.
        FieldMarkCase{"江苏省", "", "", "南京市玄武区北京东路1号", "江苏 南京 玄武"},
        FieldMarkCase{"", "吉林市", "", "船营区光明巷165号", "吉林 吉林 船营"},
        FieldMarkCase{"河北省", "", "", "张家口市阳原县和平里863号", "河北 张家口 阳原"},
        // A box naming no region stands as typed.
        FieldMarkCase{"火星", "", "", "杭州市西湖区文三路1号", "火星  "}));

TEST_F(WaybillTest, HiddenRoutingMarkIsLeftAlone) {
    openSample();
    QLineEdit *mark = box(QStringLiteral("大头笔"));
    // The sample layout shows this box, so it is hidden by hand. Typing the address would
    // otherwise replace 旧 with a computed mark.
    mark->hide();
    mark->setText(QStringLiteral("旧"));
    box(QStringLiteral("收件人地址"))->setText(QStringLiteral("浙江省杭州市西湖区文三路1号"));
    EXPECT_EQ(mark->text(), QStringLiteral("旧"));
}

// ------------------------------------------------------------------ sample form

// On the shipped sample form, as the window lays it out, no shown box covers a
// printed caption and neither ▼ button touches one, on either side: the part
// of the picture under a box (above its writing line) and around a button is
// blank paper.
TEST_F(WaybillTest, SampleFormBoxesAndButtonsKeepClearOfThePrintedCaptions) {
    openSample();
    ASSERT_TRUE(w->isShown(w->Image1));
    const QImage form = w->Image1->pixmap().toImage();
    ASSERT_FALSE(form.isNull());
    // The boxes, the buttons and the picture label are all placed in the same window coordinates,
    // so their geometries can be compared directly.
    const QRect picture = w->Image1->geometry();
    // Picture pixels with ink in the window rectangle r (window coordinates).
    auto inkIn = [&](const QRect &r) {
        // Counts dark pixels by mapping every window pixel back to the unscaled picture. If the
        // picture is twice as wide as its label, a point 10 pixels from the label's left edge
        // reads column 20. Points outside the picture count as blank, and the bounds test also
        // keeps pixel() within its valid range.
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const int px = (x - picture.left()) * form.width() / picture.width();
                const int py = (y - picture.top()) * form.height() / picture.height();
                if (form.rect().contains(px, py) && qGray(form.pixel(px, py)) < 160)
                    ++ink;
            }
        return ink;
    };
    // Within this test the name hides the fixture's record of message boxes; here it is the number
    // of shown boxes.
    int boxes = 0;
    for (QLineEdit *b : w->Text1) {
        if (!w->isShown(b))
            continue;
        ++boxes;
        // The box without its bottom rows, where the form's writing line runs.
        const QRect inside = b->geometry().adjusted(0, 0, 0, -3);
        EXPECT_EQ(inkIn(inside), 0) << b->objectName().toStdString();
    }
    // Guards against an empty pass: if the layout hid the boxes, the loop above would check
    // nothing and still succeed.
    EXPECT_GE(boxes, 25);
    for (QPushButton *button : w->cmd_list) {
        ASSERT_TRUE(w->isShown(button));
        // Two pixels of paper on either side; the name's writing line below stays out.
        const QRect around = button->geometry().adjusted(-2, 0, 2, -3);
        EXPECT_EQ(inkIn(around), 0) << button->objectName().toStdString();
    }
}

// ------------------------------------------------------------------ work row

TEST_F(WaybillTest, SavingTwiceLeavesOneWorkRowWithKeyOne) {
    openSample();
    // The apostrophe would end a string literal if the value were pasted into the statement, so
    // the save succeeds only if the text is handled as data.
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("O'Brien"));
    box(QStringLiteral("收件人备注"))->setText(QStringLiteral("一行\r\n二行"));
    ASSERT_TRUE(w->save_data());
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("李四"));
    ASSERT_TRUE(w->save_data());
    // The second save has to replace the first row, not add to it; otherwise the count would be 2
    // or a key other than 1 would appear.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_业务_快递_开单")), 1);
    EXPECT_EQ(count(QStringLiteral("select 序号 from KD_业务_快递_开单")), 1);
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("1"));
    EXPECT_EQ(workValue(QStringLiteral("收件人姓名")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(workValue(QStringLiteral("模板名称")).toString(), kSample);
    EXPECT_EQ(workValue(QStringLiteral("单据状态")).toString(), QStringLiteral("未打印"));
    EXPECT_EQ(workValue(QStringLiteral("编辑中")).toString(), QStringLiteral("否"));
    EXPECT_EQ(workValue(QStringLiteral("开单日期")).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(WaybillTest, SaveStoresShownBoxesAndTicksOnly) {
    openSample();
    // Shown in the sample: 收件人姓名, 收件人备注, 勾选1, 勾选2; hidden: 自定义1, 勾选10.
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("O'Brien"));
    // The line break does not reach the database: the two parts are expected joined as 一行二行.
    box(QStringLiteral("收件人备注"))->setText(QStringLiteral("一行\r\n二行"));
    box(QStringLiteral("自定义1"))->setText(QStringLiteral("看不见"));
    qobject_cast<QCheckBox *>(w->get_kj_by_tag(QStringLiteral("勾选1")))->setChecked(true);
    qobject_cast<QCheckBox *>(w->get_kj_by_tag(QStringLiteral("勾选10")))->setChecked(true);
    ASSERT_TRUE(w->save_data());

    // Separates two kinds of nothing. A shown box that was left empty stores an empty string,
    // while a hidden one stores NULL, even if it holds text or a tick.
    struct Expect {
        const char *column;
        QVariant value; // invalid: NULL
    };
    const Expect cases[] = {
        {"收件人姓名", QStringLiteral("O'Brien")},
        {"收件人备注", QStringLiteral("一行二行")},
        {"收件人手机", QStringLiteral("")},  // shown and empty
        {"自定义1", QVariant()},             // hidden
        {"收件人类型", QVariant()},          // hidden
        {"勾选1", QStringLiteral("√")},
        {"勾选2", QStringLiteral("")},       // shown, not ticked
        {"勾选10", QVariant()},              // hidden, ticked
        {"备用字段1", QVariant()},
    };
    for (const Expect &c : cases) {
        const QVariant v = workValue(QString::fromUtf8(c.column));
        SCOPED_TRACE(c.column);
        // A NULL also turns into "" through toString(), so comparing texts alone could not tell it
        // from an empty string; the null state is checked on its own.
        if (!c.value.isValid()) {
            EXPECT_TRUE(v.isNull());
        } else {
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v.toString(), c.value.toString());
        }
    }
}

TEST_F(WaybillTest, FailedSaveKeepsThePreviousWorkRowAndReportsTwice) {
    openSample();
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("第一单"));
    ASSERT_TRUE(w->save_data());
    // From now on any insert into the work table aborts with this text, while the row saved before
    // remains. Whatever the second save did before its insert has to be undone as well, or 第一单
    // would be lost.
    db().exec(QStringLiteral("create trigger boom before insert on KD_业务_快递_开单 begin select raise(abort, '写入被拒绝'); end"));
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("第二单"));
    // One press gives two messages in a fixed order: first save_data reports the database error,
    // then the button handler reports that saving failed.
    w->PushButton_Click(5);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:KuaiDiDan，过程：save_data,")));
    EXPECT_TRUE(boxes->calls[0].text.contains(QStringLiteral("写入被拒绝")));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("保存出错"));
    EXPECT_EQ(boxes->calls[1].title, QStringLiteral("错误提示"));
    EXPECT_EQ(boxes->calls[1].buttons, MsgButtons::Ok); // nothing to abort, retry or ignore
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_业务_快递_开单")), 1);
    EXPECT_EQ(workValue(QStringLiteral("收件人姓名")).toString(), QStringLiteral("第一单"));
}

TEST_F(WaybillTest, SaveButtonReportsSuccess) {
    openSample();
    w->PushButton_Click(5);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("保存成功"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
}

TEST_F(WaybillTest, ReopeningAHistoryRowFillsEveryBoxShownOrHidden) {
    // The tick values cover the cases: x ticks a box just as √ does, while NULL and an empty
    // string leave it clear. Hence only indices 4 and 9, which are 勾选5 and 勾选10, end up ticked.
    addHistoryRow(7, kSample,
                  {{QStringLiteral("勾选5"), QStringLiteral("x")},
                   {QStringLiteral("勾选10"), QStringLiteral("√")},
                   {QStringLiteral("勾选2"), QVariant()},
                   {QStringLiteral("大头笔"), QStringLiteral("")},
                   {QStringLiteral("收件人地址"), QStringLiteral("浙江省杭州市西湖区文三路1号")}});
    w->prepare_jk1(QStringLiteral("7"), kSample);
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("7"));
    EXPECT_EQ(w->Text2->text(), kSample);
    // fieldTags() and Text1 share one order, so index i names both a tag and its box. Hidden boxes
    // are included, for instance Text1[24], which is checked as hidden below.
    for (int i = 0; i < KuaiDiDan::kTextCount; ++i) {
        const QString tag = KuaiDiDan::fieldTags()[i];
        SCOPED_TRACE(tag.toStdString());
        QString expected = QStringLiteral("%1#7").arg(tag);
        if (tag == QStringLiteral("大头笔"))
            expected = QString(); // the stored (empty) mark wins over the computed one
        if (tag == QStringLiteral("收件人地址"))
            expected = QStringLiteral("浙江省杭州市西湖区文三路1号");
        EXPECT_EQ(w->Text1[i]->text(), expected);
    }
    for (int i = 0; i < KuaiDiDan::kCheckCount; ++i)
        EXPECT_EQ(w->CheckBox2[i]->isChecked(), i == 4 || i == 9) << i;
    EXPECT_FALSE(w->isShown(w->Text1[24]));
    EXPECT_TRUE(boxes->calls.empty());
}

TEST_F(WaybillTest, AReopenedLongAddressShowsItsStart) {
    // Sixty wide characters are more than the box can show. QLineEdit::setText leaves the cursor
    // at the end and scrolls there, so position 0 means the loader moved it back to make the start
    // visible.
    const QString address = QString(60, QChar(u'路'));
    addHistoryRow(7, kSample, {{QStringLiteral("收件人地址"), address}});
    w->prepare_jk1(QStringLiteral("7"), kSample);
    ASSERT_EQ(box(QStringLiteral("收件人地址"))->text(), address);
    EXPECT_EQ(box(QStringLiteral("收件人地址"))->cursorPosition(), 0);
}

TEST_F(WaybillTest, ReopeningAMissingRowChangesNothing) {
    // No row has key 99. The window is fresh, so its boxes must still be empty, and the miss is
    // silent.
    w->prepare_jk1(QStringLiteral("99"), kSample);
    for (QLineEdit *b : w->Text1)
        EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(boxes->calls.empty());
}

// A stored sender default and whether a new waybill must then start with the last sender.
struct SenderCase {
    const char *setting;
    bool filled;
};

void PrintTo(const SenderCase &c, std::ostream *os) { *os << "setting '" << c.setting << "'"; }

class NewWaybillSender : public WaybillTest, public ::testing::WithParamInterface<SenderCase> {};

// A new waybill takes its sender from the saved work row, not from what the boxes still show. That
// is why 隐藏的编码 disappears even under 最近一次: its box is hidden, so it was never saved. The recipient
// is cleared under every setting tested.
TEST_P(NewWaybillSender, FollowsTheEntryDefault) {
    openSample();
    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("王五"));
    box(QStringLiteral("寄件人编码"))->setText(QStringLiteral("隐藏的编码")); // hidden: not saved
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("赵六"));
    ASSERT_TRUE(w->save_data());
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("寄件人默认值"),
                                QString::fromUtf8(GetParam().setting));
    w->PushButton_Click(8); // 开新单
    EXPECT_TRUE(w->KaiDanXuHao->text().isEmpty());
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), GetParam().filled ? QStringLiteral("王五") : QString());
    EXPECT_EQ(box(QStringLiteral("寄件人编码"))->text(), QString());
    EXPECT_EQ(box(QStringLiteral("收件人姓名"))->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Settings, NewWaybillSender,
                         ::testing::Values(SenderCase{"最近一次", true}, SenderCase{"", true}, SenderCase{"空白", false}));

// ------------------------------------------------------------------ previous / next

class Navigation : public WaybillTest {
protected:
    // Puts history rows 1 to 3 in place, then opens the sample as a new waybill without a key. The
    // base SetUp has to come first, as it prepares the database and the window used here.
    void SetUp() override {
        WaybillTest::SetUp();
        for (qint64 k : {1, 2, 3})
            addHistoryRow(k, kSample);
        openSample();
    }
    QString name() { return box(QStringLiteral("收件人姓名"))->text(); }
};

TEST_F(Navigation, PreviousStepsBackToTheFirstThenSaysSo) {
    w->PushButton_Click(1); // 后一单 on a new waybill: nothing
    EXPECT_TRUE(w->KaiDanXuHao->text().isEmpty());
    EXPECT_TRUE(boxes->calls.empty());
    // A new waybill has no key, so the first step back goes to the newest row, 3. At row 1 a
    // further press shows the message and leaves key and boxes as they are.
    const char *expected[] = {"3", "2", "1"};
    for (const char *k : expected) {
        w->PushButton_Click(0);
        EXPECT_EQ(w->KaiDanXuHao->text(), QString::fromUtf8(k));
        EXPECT_EQ(name(), QStringLiteral("收件人姓名#%1").arg(QString::fromUtf8(k)));
    }
    w->PushButton_Click(0);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("目前已经是第一条单据了！"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("1"));
    EXPECT_EQ(name(), QStringLiteral("收件人姓名#1"));
}

TEST_F(Navigation, NextAtTheLastAsksAndNoKeepsEverything) {
    w->prepare_jk1(QStringLiteral("2"), kSample);
    w->PushButton_Click(1);
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("3"));
    // The answer is set ahead of the click, because the question is asked and answered inside the
    // handler.
    boxes->answer = MsgResult::No;
    w->PushButton_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("已经是最后一条单据了！\n\n是否要开一票新单据？"));
    EXPECT_EQ(boxes->calls[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("询问"));
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("3"));
    EXPECT_EQ(name(), QStringLiteral("收件人姓名#3"));
}

TEST_F(Navigation, NextAtTheLastYesStartsANewWaybillWithTheRememberedSender) {
    box(QStringLiteral("寄件人姓名"))->setText(QStringLiteral("王五"));
    ASSERT_TRUE(w->save_data());
    // Opening row 3 overwrites the sender box with 寄件人姓名#3. When 王五 appears after the new waybill
    // starts, it can only have come from the work row saved above.
    w->prepare_jk1(QStringLiteral("3"), kSample);
    boxes->calls.clear();
    boxes->answer = MsgResult::Yes;
    w->PushButton_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(w->KaiDanXuHao->text().isEmpty());
    EXPECT_EQ(name(), QString());
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QStringLiteral("王五"));
    EXPECT_EQ(w->Text2->text(), kSample);
}

TEST_F(Navigation, AfterASavePreviousGoesToTheNewestHistoryRowAndNextAsks) {
    ASSERT_TRUE(w->save_data());
    // This 1 is the key of the work row, though history has a row 1 too. If it were taken for a
    // history position, 前一单 would report the first waybill and 后一单 would open row 2; the window
    // must act as on an unprinted waybill.
    ASSERT_EQ(w->KaiDanXuHao->text(), QStringLiteral("1"));
    boxes->answer = MsgResult::No;
    w->PushButton_Click(1);
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("已经是最后一条单据了！")));
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("1"));
    w->PushButton_Click(0);
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("3"));
    EXPECT_EQ(name(), QStringLiteral("收件人姓名#3"));
}

TEST_F(Navigation, PreviousLoadsTheLayoutOfTheRowsTemplate) {
    // A second template with only the recipient name shown.
    db().exec(QStringLiteral("insert into KD_快递单模板 (序号,模板名称) values (99,'只有姓名')"));
    // Lengths are stored in twips, 15 to a pixel here: width 3000, height 300, left 1500 and top
    // 2100 become the rectangle 100, 140, 200, 20 checked below.
    db().exec(QStringLiteral("insert into KD_界面设置 (编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                             "values (900,'只有姓名','KuaiDiDan','Text1(13)','收件人姓名','3000','300','1500','2100','1')"));
    // Key 4 is now the newest, so one step back from the new waybill reaches it and must switch
    // from the sample's layout to that of 只有姓名.
    addHistoryRow(4, QStringLiteral("只有姓名"));
    w->PushButton_Click(0);
    EXPECT_EQ(w->KaiDanXuHao->text(), QStringLiteral("4"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("只有姓名"));
    EXPECT_TRUE(w->isShown(w->Text1[13]));
    EXPECT_FALSE(w->isShown(w->Text1[2]));
    EXPECT_FALSE(w->isShown(w->Image1));
    EXPECT_EQ(w->Text1[13]->geometry(), QRect(100, 140, 200, 20));
}

// A row whose length is no finite number in range is skipped; the others load.
TEST_F(WaybillTest, LayoutRowsWithHostileLengthsAreSkipped) {
    // Every bad text is tried in each of the four lengths, 24 rounds in all. Several of them do
    // parse as floating-point numbers, so a check that merely asks whether the text is a number
    // would let them through.
    for (const char *bad : {"inf", "-inf", "nan", "1e30", "-1e30", "1000001"}) {
        for (int field = 0; field < 4; ++field) {
            QStringList numbers{QStringLiteral("3000"), QStringLiteral("300"), QStringLiteral("1500"),
                                QStringLiteral("2100")};
            numbers[field] = QString::fromLatin1(bad);
            // The layout rows of the previous round use the same ids, 901 and 902, and must go
            // first. The template row may stay, which is why its insert ignores a duplicate.
            db().exec(QStringLiteral("delete from KD_界面设置 where 模板名称='敌意'"));
            db().exec(QStringLiteral("insert or ignore into KD_快递单模板 (序号,模板名称) values (98,'敌意')"));
            db().exec(QStringLiteral("insert into KD_界面设置 (编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                                     "values (901,'敌意','KuaiDiDan','Text1(13)','收件人姓名',?,?,?,?,'1'),"
                                     "(902,'敌意','KuaiDiDan','Text1(2)','寄件人姓名','3000','300','1500','2700','1')"),
                      {numbers[0], numbers[1], numbers[2], numbers[3]});
            w->load_JieMian(QStringLiteral("敌意"));
            EXPECT_FALSE(w->isShown(w->Text1[13])) << bad << " in field " << field;
            // The good row follows the bad one, so its box being shown proves that loading went
            // on. Its top of 2700 twips is 180 pixels.
            EXPECT_TRUE(w->isShown(w->Text1[2]));
            EXPECT_EQ(w->Text1[2]->geometry(), QRect(100, 180, 200, 20));
        }
    }
}

// ------------------------------------------------------------------ screen layout

struct Geometry {
    // One element's stored name, position and visibility. The position stays in fractional twips,
    // since whole pixels would hide rounding losses.
    QString control;
    QRectF twips;
    bool shown;
};

// The order matters to the callers: the 47 boxes take indices 0 to 46, the 14 ticks 47 to 60, and
// the picture comes last at 61. That makes the 62 rows a template has in the layout table.
std::vector<Geometry> geometryOf(KuaiDiDan &w) {
    std::vector<Geometry> g;
    for (QLineEdit *b : w.Text1)
        g.push_back({w.controlName(b), w.twipsOf(b), w.isShown(b)});
    for (QCheckBox *c : w.CheckBox2)
        g.push_back({w.controlName(c), w.twipsOf(c), w.isShown(c)});
    g.push_back({w.controlName(w.Image1), w.twipsOf(w.Image1), w.isShown(w.Image1)});
    return g;
}

TEST_F(WaybillTest, SampleLayoutRoundTripKeepsGeometryAndUpdatesItsRows) {
    openSample();
    const qint64 rows = count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {kSample});
    ASSERT_EQ(rows, 62);
    const qint64 maxId = count(QStringLiteral("select max(编号) from KD_界面设置"));
    // A position with decimals is kept as decimal text and loads back as such.
    w->placeTwips(w->Text1[13], QRectF(1234.5, 2000.25, 2500, 360));
    const auto before = geometryOf(*w);
    ASSERT_TRUE(w->save_JieMian());
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {kSample}), 62);
    // An unchanged highest id, together with the unchanged row count, shows that the existing rows
    // were updated and not deleted and inserted anew.
    EXPECT_EQ(count(QStringLiteral("select max(编号) from KD_界面设置")), maxId);
    platform::RecordSet r = db().query(
        QStringLiteral("select 左部,顶部,宽度,高度 from KD_界面设置 where 模板名称=? and 控件名称='Text1(13)'"), {kSample});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.text(0, QStringLiteral("左部")), QStringLiteral("1234.5"));
    EXPECT_EQ(r.text(0, QStringLiteral("顶部")), QStringLiteral("2000.25"));
    EXPECT_EQ(r.text(0, QStringLiteral("宽度")), QStringLiteral("2500"));

    // A second window has nothing but the database to go by, so equal geometry means that the
    // saved rows are complete.
    KuaiDiDan again;
    again.prepare_jk2(kSample);
    const auto after = geometryOf(again);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].control.toStdString());
        EXPECT_EQ(after[i].control, before[i].control);
        EXPECT_EQ(after[i].twips, before[i].twips);
        EXPECT_EQ(after[i].shown, before[i].shown);
    }
}

TEST_F(WaybillTest, FirstSaveOfATemplateWithoutRowsInsertsAllElementsInOrder) {
    openSample();
    // The doubled apostrophe is SQL's way of writing one, so the stored name equals the text put
    // into Text2 below. It also tests that saving copes with a quote in a template name.
    db().exec(QStringLiteral("insert into KD_快递单模板 (序号,模板名称) values (50,'O''Neil 新模板')"));
    const qint64 firstId = count(QStringLiteral("select max(编号) from KD_界面设置")) + 1;
    // save_JieMian saves under the name shown in Text2, so changing that text is enough to write
    // the sample's current layout for another template.
    w->Text2->setText(QStringLiteral("O'Neil 新模板"));
    w->Text1[13]->setText(QStringLiteral("会被清空"));
    ASSERT_TRUE(w->save_JieMian());
    EXPECT_EQ(w->Text1[13]->text(), QString());

    platform::RecordSet r = db().query(
        QStringLiteral("select 编号,窗体名称,控件名称,附加数据,显示 from KD_界面设置 where 模板名称=? order by 编号"),
        {QStringLiteral("O'Neil 新模板")});
    ASSERT_EQ(r.size(), 62);
    const auto expected = geometryOf(*w);
    for (int i = 0; i < 62; ++i) {
        SCOPED_TRACE(i);
        // New ids run on from the highest one in the whole table, without gaps and in the order of
        // geometryOf.
        EXPECT_EQ(r.value(i, QStringLiteral("编号")).toLongLong(), firstId + i);
        EXPECT_EQ(r.text(i, QStringLiteral("窗体名称")), QStringLiteral("KuaiDiDan"));
        EXPECT_EQ(r.text(i, QStringLiteral("控件名称")), expected[size_t(i)].control);
        EXPECT_EQ(r.text(i, QStringLiteral("显示")), expected[size_t(i)].shown ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Positions follow from the same order: row 49 is the third tick, as 47 + 2 = 49, and row 61
    // is the picture.
    EXPECT_EQ(r.text(13, QStringLiteral("附加数据")), QStringLiteral("收件人姓名"));
    EXPECT_EQ(r.text(49, QStringLiteral("附加数据")), QStringLiteral("勾选3"));
    EXPECT_EQ(r.text(61, QStringLiteral("附加数据")), QStringLiteral("快递单底片"));

    // Now the template has rows, so saving again must take the updating path: still 62 rows, and
    // the highest id stays firstId + 61.
    ASSERT_TRUE(w->save_JieMian());
    EXPECT_EQ(count(QStringLiteral("select count(*) from KD_界面设置 where 模板名称=?"), {QStringLiteral("O'Neil 新模板")}), 62);
    EXPECT_EQ(count(QStringLiteral("select max(编号) from KD_界面设置")), firstId + 61);
}

TEST_F(WaybillTest, SaveKeepsTheStoredVisibility) {
    openSample();
    // A box that the stored layout hides stays hidden after a save that finds it shown.
    w->Text1[24]->show();
    ASSERT_TRUE(w->save_JieMian());
    EXPECT_EQ(db().scalar(QStringLiteral("select 显示 from KD_界面设置 where 模板名称=? and 控件名称='Text1(24)'"), {kSample})
                  .toString(),
              QStringLiteral("0"));
}

TEST_F(WaybillTest, LayoutPlacesNameButtonsAndLabels) {
    db().exec(QStringLiteral("insert into KD_快递单模板 (序号,模板名称) values (60,'无底片')"));
    // The tag decides which widget a row applies to, not the index in the control name: the row
    // for Text1(99) shows the 收件人公司名称 box, Text1[12]. An unknown tag is passed over without a
    // message, and so is a row whose position is not a number.
    const struct {
        const char *control, *tag, *left, *top, *width, *height, *shown;
    } rows[] = {
        {"Text1(13)", "收件人姓名", "3000", "3000", "1500", "300", "1"},
        {"Text1(2)", "寄件人姓名", "3000", "4500", "1500", "300", "0"},
        {"Text1(99)", "收件人公司名称", "3000", "6000", "1500", "300", "1"},
        {"Text1(77)", "不存在的元素", "3000", "6000", "1500", "300", "1"},
        {"Text1(14)", "收件人手机", "x", "6000", "1500", "300", "1"},
        {"Image1", "快递单底片", "225", "1020", "13530", "6645", "0"},
    };
    int id = 800;
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into KD_界面设置 (编号,模板名称,窗体名称,控件名称,附加数据,宽度,高度,左部,顶部,显示) "
                                 "values (?,'无底片','KuaiDiDan',?,?,?,?,?,?,?)"),
                  {id++, QString::fromUtf8(r.control), QString::fromUtf8(r.tag), QString::fromUtf8(r.width),
                   QString::fromUtf8(r.height), QString::fromUtf8(r.left), QString::fromUtf8(r.top),
                   QString::fromUtf8(r.shown)});
    w->prepare_jk2(QStringLiteral("无底片"));
    // Places the ▼ buttons and the labels, and therefore has to follow the loading of the layout
    // they are aligned to.
    w->Form_Activate();
    // The template has no picture bytes: no message, the picture stays hidden.
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->isShown(w->Image1));
    EXPECT_TRUE(w->isShown(w->Text1[13]));
    EXPECT_TRUE(w->isShown(w->Text1[12]));
    EXPECT_FALSE(w->isShown(w->Text1[14])); // position text is no number
    EXPECT_FALSE(w->isShown(w->Text1[2]));
    EXPECT_EQ(w->Text1[13]->geometry(), QRect(200, 200, 100, 20));
    // The recipient ▼ sits right of its box with the box's top and height.
    EXPECT_TRUE(w->isShown(w->cmd_list[1]));
    EXPECT_FALSE(w->isShown(w->cmd_list[0]));
    // The box starts at 200 and is 100 wide, so the button begins at 300 with no gap. The sender's
    // button stays hidden along with its box.
    EXPECT_EQ(w->cmd_list[1]->geometry().topLeft(), QPoint(300, 200));
    EXPECT_EQ(w->cmd_list[1]->height(), 20);
    // Without the picture every shown box has its label at its left.
    QLabel *label = w->Label1[13];
    EXPECT_TRUE(w->isShown(label));
    EXPECT_EQ(label->text(), QStringLiteral("收件人姓名："));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 for a label that ends
    // exactly where its box begins.
    EXPECT_EQ(label->geometry().right() + 1, w->Text1[13]->x());
    EXPECT_EQ(label->y(), 202); // 3000 × 1.01 twips
    EXPECT_TRUE(w->isShown(w->Label1[12]));
    EXPECT_FALSE(w->isShown(w->Label1[2]));

    // With the picture shown no label is shown.
    w->Image1->show();
    w->Form_Activate();
    EXPECT_FALSE(w->isShown(label));
}

TEST_F(WaybillTest, TemplateWithoutShownRowsSaysSoAndHidesEverything) {
    w->prepare_jk2(QStringLiteral("没有这个模板"));
    const QStringList texts = boxes->texts();
    // An unknown template gives one message about the picture and one about the missing layout.
    // Only their presence is checked, not their order.
    EXPECT_TRUE(texts.contains(QStringLiteral("出错:KuaiDiDan，过程：load_pic,加载模板底片出错")));
    EXPECT_TRUE(texts.contains(QStringLiteral("界面加载出错，无配置信息")));
    for (QLineEdit *b : w->Text1)
        EXPECT_FALSE(w->isShown(b));
    for (QCheckBox *c : w->CheckBox2)
        EXPECT_FALSE(w->isShown(c));
    EXPECT_FALSE(w->isShown(w->cmd_list[0]));
    EXPECT_FALSE(w->isShown(w->Image1));
}

// Bytes that are no picture, and a small PNG that claims 64 megapixels.
TEST_F(WaybillTest, UnreadableOrHugePictureKeepsTheOldOne) {
    // At one bit per pixel the image takes about 8 MB in memory, and a single colour compresses to
    // very few bytes. The stored data therefore looks harmless until its claimed size is read.
    QImage huge(8000, 8000, QImage::Format_Mono);
    huge.fill(0);
    QByteArray hugePng;
    QBuffer buf(&hugePng);
    buf.open(QIODevice::WriteOnly);
    huge.save(&buf, "PNG");
    // Releases the large bitmap; only the encoded bytes are needed from here on.
    huge = QImage();
    for (const QByteArray &stored : {QByteArray("not a picture"), hugePng}) {
        openSample();
        // In the second round the template already holds the unreadable bytes of the first, so
        // openSample cannot load a picture. The one compared here is still the original, kept from
        // the first round.
        const QImage before = w->Image1->pixmap().toImage();
        ASSERT_FALSE(before.isNull());
        db().exec(QStringLiteral("update KD_快递单模板 set 图片=? where 模板名称=?"), {stored, kSample});
        w->load_MuBan(kSample);
        EXPECT_TRUE(boxes->calls.empty());
        EXPECT_EQ(w->Image1->pixmap().toImage(), before);
    }
}

// ------------------------------------------------------------------ opening from the main window

class FromMainWindow : public WaybillTest {
protected:
    // The main window is shown so that a test can see it being hidden, and it is named so that the
    // caller can be identified. Of the two batch rows the one with the higher key must win, so 旧批量
    // should never turn up.
    void SetUp() override {
        WaybillTest::SetUp();
        main.setObjectName(QStringLiteral("MainForm"));
        main.show();
        // The last work row and the last batch common row carry different senders.
        db().exec(QStringLiteral("insert into KD_业务_快递_开单 (序号,寄件人姓名) values (1,'单张寄件人')"));
        db().exec(QStringLiteral("insert into KD_批量_共通 (序号,寄件人姓名) values (1,'旧批量'),(2,'批量寄件人')"));
    }
    void TearDown() override {
        if (w)
            w->close();
        w = nullptr; // deletes itself once closed
        // Deferred deletions normally wait for an event loop, and none is running here. They are
        // carried out now so that the window is gone before the base class tears down what it
        // uses.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WaybillTest::TearDown();
    }
    QWidget main;
};

TEST_F(FromMainWindow, SingleEntryHidesTheMainWindowUntilClosed) {
    w->jk3(&main, kSample, false);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("快递单-单张打印"));
    EXPECT_FALSE(w->Frame3->isVisible());
    EXPECT_TRUE(w->PushButton[4]->isVisible());
    EXPECT_FALSE(w->PushButton1[2]->isVisible());
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QStringLiteral("单张寄件人"));
    EXPECT_EQ(w->callerName(), QStringLiteral("MainForm"));
    // Becomes null by itself when the window is destroyed, which allows a check after the raw
    // pointer can no longer be used.
    QPointer<KuaiDiDan> alive(w);
    w->close();
    // Cleared because the window deletes itself; TearDown would otherwise close and delete it a
    // second time.
    w = nullptr;
    // The main window has to be back as soon as close() returns, before the deferred deletion has
    // run.
    EXPECT_TRUE(main.isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FromMainWindow, BatchEntryShowsTheBatchPanelAndTakesTheBatchSender) {
    w->jk3(&main, kSample, true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("快递单-批量打印"));
    EXPECT_TRUE(w->Frame3->isVisible());
    EXPECT_FALSE(w->PushButton[4]->isVisible());
    EXPECT_TRUE(w->PushButton1[2]->isVisible());
    // The batch entry reads its sender from the batch table and takes the row with key 2. 单张寄件人
    // would mean that it had used the work row.
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QStringLiteral("批量寄件人"));
    EXPECT_FALSE(main.isVisible());
}

TEST_F(FromMainWindow, BlankSenderDefaultStartsEmpty) {
    mod_ini::write_KaiDanCS_ini(QStringLiteral("开单参数"), QStringLiteral("寄件人默认值"), QStringLiteral("空白"));
    w->jk3(&main, kSample, true);
    EXPECT_EQ(box(QStringLiteral("寄件人姓名"))->text(), QString());
}

TEST_F(FromMainWindow, EmptyTemplateNameIsReportedAndTheWindowOpensAnyway) {
    w->jk3(&main, QString(), false);
    ASSERT_FALSE(boxes->calls.empty());
    // Only the first message is fixed. With an empty name the template loading that follows may
    // report more, and the window has to open regardless.
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("必须选择一个默认格式"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes->calls[0].title, platform::kProgramTitle);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FromMainWindow, MinimizingIsAllowedFromTheMainWindowOnly) {
    w->jk3(&main, kSample, false);
    w->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);

    // This window is opened without the main window as its caller. Its minimized state must be
    // gone again once the events have been processed, whereas the window above keeps it.
    KuaiDiDan modal;
    modal.prepare_jk2(kSample);
    modal.show();
    modal.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(modal.windowState() & Qt::WindowMinimized);
}

TEST_F(FromMainWindow, ControlsOfLaterWindowsArePresentAndDisabled) {
    w->jk3(&main, kSample, true);
    const char *disabled[] = {"PushButton1_1"};
    for (const char *name : disabled) {
        auto *b = w->findChild<QPushButton *>(QString::fromUtf8(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
    }
    for (const char *name : {"PushButton_0", "PushButton_1", "PushButton_2", "PushButton_5", "PushButton_6",
                             "PushButton_7", "PushButton_8", "PushButton1_0"})
        EXPECT_TRUE(w->findChild<QPushButton *>(QString::fromUtf8(name))->isEnabled()) << name;
    EXPECT_TRUE(w->cmd1->isEnabled());
    EXPECT_TRUE(w->TiaoZhengJieMian->isEnabled());
    EXPECT_TRUE(w->MoRenZhiSheZhi->isEnabled());

    // The ▼ of the address books open windows of the registry.
    {
        // The two address book windows are unregistered for the length of this block. The buttons
        // are judged right after construction, so the window has to be built inside it.
        apptest::Absent senders(QStringLiteral("FaJianRenList")), recipients(QStringLiteral("ShouJianRenList"));
        KuaiDiDan unregistered;
        EXPECT_FALSE(unregistered.cmd_list[0]->isEnabled());
        EXPECT_FALSE(unregistered.cmd_list[1]->isEnabled());
    }
    // The window from the block above is not reused: a new one is built after registering, because
    // the ▼ buttons get their state when a window is constructed.
    app::registerWindows();
    KuaiDiDan registered;
    EXPECT_TRUE(registered.cmd_list[0]->isEnabled());
    EXPECT_TRUE(registered.cmd_list[1]->isEnabled());
}

// A grab of the window on the sample template, kept next to the test program.
TEST_F(FromMainWindow, GrabShowsTheFormPictureWithTheBoxesOverIt) {
    w->jk3(&main, kSample, false);
    box(QStringLiteral("收件人姓名"))->setText(QStringLiteral("张三"));
    box(QStringLiteral("收件人地址"))->setText(QStringLiteral("浙江省杭州市西湖区文三路1号"));
    qobject_cast<QCheckBox *>(w->get_kj_by_tag(QStringLiteral("勾选1")))->setChecked(true);
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    // On a high-density screen the grab has more pixels than the window has units, so the window
    // size is multiplied by the ratio before comparing.
    ASSERT_EQ(shot.size(), w->size() * shot.devicePixelRatio());
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artifacts"));
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("kuaididan_sample.png"))));

    // The form's frame line shows where no box lies, and a box covers the picture.
    const QImage picture = w->Image1->pixmap().toImage().scaled(w->Image1->size());
    // Relative to the picture label. The grab is read at the label's position plus this point, and
    // the picture, scaled to the label's size, at the point itself.
    const QPoint framePoint(7, 100); // left border line of the drawn form
    EXPECT_EQ(shot.pixelColor(w->Image1->pos() + framePoint), picture.pixelColor(framePoint));
    const QRect nameBox = w->Text1[13]->geometry();
    EXPECT_TRUE(w->Image1->geometry().contains(nameBox));
    EXPECT_TRUE(w->Text1[13]->isVisible());
    EXPECT_TRUE(w->CheckBox2[0]->isVisible());
    EXPECT_FALSE(w->Text1[24]->isVisible());
    EXPECT_FALSE(w->Label1[13]->isVisible());
}

} // namespace

namespace {

// jk1 and jk2 run modal over their owner until the window closes, then the
// window goes away by itself.
TEST_F(WaybillTest, ModalOpeningsReturnWhenClosedAndDeleteTheWindow) {
    addHistoryRow(5, kSample);
    QWidget owner;
    owner.setObjectName(QStringLiteral("KuaiDiDanList"));
    owner.show();
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        // Tracks the window through its own deletion, so the last check of the round can see that
        // it is gone. Nothing here deletes it by hand.
        QPointer<KuaiDiDan> k(new KuaiDiDan);
        QString seenName, seenKey;
        bool modal = false;
        // jk1 and jk2 return only after the window has closed, so whatever must happen while it is
        // open is queued beforehand and runs in their event loop. Without the close() in it the
        // test would hang. The captured locals are still alive then, since the call below has not
        // returned.
        QTimer::singleShot(0, k, [&] {
            modal = k->isModal() && k->parentWidget() == &owner && k->isVisible();
            seenName = qobject_cast<QLineEdit *>(k->get_kj_by_tag(QStringLiteral("收件人姓名")))->text();
            seenKey = k->KaiDanXuHao->text();
            k->close();
        });
        if (which == 1)
            k->jk1(&owner, QStringLiteral("5"), kSample);
        else
            k->jk2(&owner, kSample);
        EXPECT_TRUE(modal);
        EXPECT_EQ(seenName, which == 1 ? QStringLiteral("收件人姓名#5") : QString());
        EXPECT_EQ(seenKey, which == 1 ? QStringLiteral("5") : QString());
        // Unlike an opening from the main window through jk3, a modal opening leaves its owner on
        // the screen.
        EXPECT_TRUE(owner.isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(k.isNull());
    }
}

// ------------------------------------------------------------------ Tab order

// The tags Tab reaches from `from`, in order, as far as `n` steps.
QStringList tabWalk(KuaiDiDan &w, QWidget *from, int n) {
    // Walks the focus chain, which is a ring, and stops after one full turn, so fewer than n tags
    // may come back. Widgets that Tab would skip are left out. Visibility is asked relative to the
    // window, so this also works while the window itself is not shown. A reachable widget without
    // a tag adds an empty string.
    QStringList out;
    QWidget *at = from;
    while (out.size() < n) {
        at = at->nextInFocusChain();
        if (at == from)
            break;
        if ((at->focusPolicy() & Qt::TabFocus) && at->isEnabled() && at->isVisibleTo(&w))
            out << at->property("tag").toString();
    }
    return out;
}

TEST_F(WaybillTest, TabFollowsTheRecipientBoxesInReadingOrderAndAMovedBoxAfterSaving) {
    openSample();
    QLineEdit *name = box(QStringLiteral("收件人姓名"));
    QStringList expected;
    for (const char *t : {"手机", "电话", "邮编", "公司名称", "省份", "城市", "区县", "地址", "备注"})
        expected << QStringLiteral("收件人") + QString::fromUtf8(t);
    EXPECT_EQ(tabWalk(*w, name, 9), expected);
    // If the recipient's ▼ accepted Tab, it would show up in the walk as an extra stop between the
    // boxes.
    EXPECT_EQ(w->cmd_list[1]->focusPolicy() & Qt::TabFocus, 0);

    // 备注 moved up to the name's row, at its left: it now comes right before the name.
    QLineEdit *remark = box(QStringLiteral("收件人备注"));
    const QRectF at = w->twipsOf(name);
    // Starting 1500 twips further left and being 1200 wide, the box ends 300 twips, or 20 pixels,
    // before the name. With equal tops, the left position alone settles which comes first.
    w->placeTwips(remark, QRectF(at.left() - 1500, at.top(), 1200, at.height()));
    // Saving the layout is what rebuilds the Tab order; the new order is checked only after it.
    ASSERT_TRUE(w->save_JieMian());
    EXPECT_EQ(tabWalk(*w, remark, 1), QStringList{QStringLiteral("收件人姓名")});
}

} // namespace
