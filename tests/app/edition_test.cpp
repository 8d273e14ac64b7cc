/*
 * Checks how the 送货单版 setting in KaiDanCS.ini switches the delivery-note entries of MainForm, and
 * which windows the menus open. A test writes the setting first and then builds the form, which
 * answers for it through songHuoDanBan(). The fixture registers the real windows so that entries
 * are enabled, while the modal recorder notes each modal show and runs a test's action on the
 * window. Absent and StandIn change the registrations within a test, and refreshAvailability()
 * carries such changes into a form that already exists.
 */
#include "app/mainform.h"
#include "app/registry.h"
#include "core/mainmodule.h"
#include "platform/grid/grid.h"
#include "platform/profile.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

class EditionTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Does nothing at the program's end, so closing a form cannot stop the test run.
        MainForm::setEndProgram([] {});
        app::registerWindows();
    }
    void TearDown() override {
        MainForm::setEndProgram({});
        HomeTest::TearDown();
    }
    void setEdition(const char *value) {
        const QString ini = home->path(QStringLiteral("KaiDanCS.ini"));
        // Starts from no file, so nothing from an earlier case survives. A nullptr leaves it that
        // way, while "" writes the key with an empty value; these are two different cases.
        QFile::remove(ini);
        if (value)
            platform::profile::write(ini, QStringLiteral("启动参数"), QStringLiteral("送货单版"), QString::fromUtf8(value));
    }
    // Keeps the menu order, so comparing the list also catches moved, extra or missing entries.
    static QStringList captions(QMenu *m) {
        QStringList out;
        for (QAction *a : m->actions())
            out << a->text();
        return out;
    }
    apptest::ModalRecorder modal;
};

TEST_F(EditionTest, SwitchShowsTheDeliveryNoteEntriesOnlyWhenOn) {
    struct Case {
        const char *name;
        const char *stored; // nullptr: no KaiDanCS.ini
        bool on;
    };
    // The value counts as on when it is 1 after trimming: " 1 " switches on, while 是, 0, an empty
    // value and a missing file all stay off.
    const Case cases[] = {{"missing file", nullptr, false}, {"0", "0", false}, {"empty", "", false},
                          {"other", "是", false},           {"1", "1", true},  {"1 with blanks", " 1 ", true}};
    for (const Case &c : cases) {
        setEdition(c.stored);
        MainForm mf;
        // isVisible() needs the form itself to be shown; without this the checks for the on cases
        // would fail.
        mf.show();
        EXPECT_EQ(mf.songHuoDanBan(), c.on) << c.name;
        EXPECT_EQ(mf.SSCommand1[1]->isVisible(), c.on) << c.name;
        // These buttons sit in a panel that is closed at the start, so isVisible() would be false
        // either way. isHidden() looks at the button's own flag, which is what the setting
        // changes.
        for (int i : {21, 22, 25, 29})
            EXPECT_EQ(mf.SSCommand2[size_t(i)]->isHidden(), !c.on) << c.name << " " << i;
        // A submenu is shown or hidden in its parent through its menu action, not through the menu
        // widget.
        EXPECT_EQ(mf.songHuoDan->menuAction()->isVisible(), c.on) << c.name;
        // What the edition never touches.
        EXPECT_TRUE(mf.SSCommand1[3]->isHidden()) << c.name;
        EXPECT_TRUE(mf.SSCommand2[3]->isHidden()) << c.name;
        EXPECT_TRUE(mf.Frame1[0]->isVisible()) << c.name;
        EXPECT_TRUE(mf.Frame1[1]->isHidden()) << c.name;
    }
}

TEST_F(EditionTest, OnTheMenuAndTheStatisticsPanelLeadToTheirWindows) {
    setEdition("1");
    MainForm mf;
    mf.show();
    EXPECT_EQ(mf.songHuoDan->title(), QStringLiteral("送货单"));
    // No 产品录入: the product-entry window stores nothing typed into it.
    EXPECT_EQ(captions(mf.songHuoDan), (QStringList{"送货单列表", "基础资料", "业务员", "会员消费", "上传消费记录",
                                                   "批量签回", "批量打印", "产品档案"}));
    // Position counts here: entry 1, 付款方式, is the one triggered below through
    // jiChuZiLiaoActions[1].
    EXPECT_EQ(captions(mf.jiChuZiLiao), (QStringList{"送货车号", "付款方式", "计量单位", "开票方式", "送货方式",
                                                    "客户类别", "地区资料", "颜色", "产品类别"}));

    // 网店订单 shows the statistics panel with its two entries.
    mf.SSCommand1[1]->click();
    EXPECT_TRUE(mf.Frame1[1]->isVisible());
    EXPECT_TRUE(mf.SSCommand2[9]->isVisible());
    EXPECT_TRUE(mf.SSCommand2[13]->isVisible());
    // Opening the settings panel makes the four switched buttons truly visible, which the hidden
    // flag alone could not show.
    mf.SSCommand1[2]->click();
    for (int i : {21, 22, 25, 29})
        EXPECT_TRUE(mf.SSCommand2[size_t(i)]->isVisible()) << i;

    // 基础资料 → 付款方式 opens the basic-data list on that category.
    MainModule::db().exec(QStringLiteral("insert into DT_基础资料 (名称, 类别) values ('现金', '付款方式'), ('红', '颜色')"));
    QString caption, heading, category;
    // Starts at -1, so an action that never ran cannot pass for an empty list.
    int rows = -1;
    // Copies the values out while the window is open, because it need not exist any more once
    // trigger() returns.
    modal.actions[QStringLiteral("ZiLiao")] = [&](QWidget *w) {
        caption = w->windowTitle();
        heading = w->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        category = w->property("LeiBie").toString();
        rows = w->findChild<platform::Grid *>(QStringLiteral("Grid1"))->maxRows();
    };
    mf.jiChuZiLiaoActions[1]->trigger();
    EXPECT_EQ(modal.names(), QStringList{"ZiLiao"});
    EXPECT_EQ(caption, QStringLiteral("付款方式列表"));
    EXPECT_EQ(heading, QStringLiteral("付款方式"));
    EXPECT_EQ(category, QStringLiteral("付款方式"));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(modal.shown[0].owner, nullptr);
}

TEST_F(EditionTest, MenuEntriesWaitForTheirWindows) {
    setEdition("1");
    // Each Absent takes one window name out of the registry for the rest of the test, so it must
    // come before the form is built.
    apptest::Absent noSalesmen(QStringLiteral("YeWuYuan"));
    apptest::Absent noList(QStringLiteral("ZiLiao"));
    apptest::Absent noBatch(QStringLiteral("PiLiangHK"));
    apptest::Absent noProducts(QStringLiteral("ChanPin"));
    apptest::Absent noNotes(QStringLiteral("SongHuoDanList"));
    apptest::Absent noBatchPrint(QStringLiteral("PiLiangDaYin"));
    MainForm mf;
    // 会员消费 and 上传消费记录 do not depend on any of the six removed windows and stay enabled; every
    // other entry must be off.
    for (QAction *a : mf.songHuoDan->actions())
        EXPECT_EQ(a->isEnabled(), a->text() == QStringLiteral("会员消费") || a->text() == QStringLiteral("上传消费记录"))
            << a->text().toStdString();
    for (QAction *a : mf.jiChuZiLiaoActions)
        EXPECT_FALSE(a->isEnabled());

    apptest::StandIn batch(QStringLiteral("PiLiangHK"));
    apptest::StandIn list(QStringLiteral("ZiLiao"));
    mf.refreshAvailability();
    EXPECT_TRUE(mf.songHuoDanActions[5]->isEnabled());
    EXPECT_TRUE(mf.jiChuZiLiaoActions[8]->isEnabled());
    EXPECT_FALSE(mf.songHuoDanActions[2]->isEnabled());
    mf.songHuoDanActions[5]->trigger();
    mf.songHuoDanActions[3]->trigger();
    EXPECT_EQ(modal.names(), (QStringList{"PiLiangHK", "xiaofei"}));
}

TEST_F(EditionTest, DeliveryNoteMenuOpensTheListAndTheBatchWindows) {
    setEdition("1");
    MainForm mf;
    QStringList titles;
    modal.actions[QStringLiteral("SongHuoDanList")] = [&](QWidget *w) { titles << w->windowTitle(); };
    modal.actions[QStringLiteral("PiLiangHK")] = [&](QWidget *w) { titles << w->windowTitle(); };
    modal.actions[QStringLiteral("PiLiangDaYin")] = [&](QWidget *w) { titles << w->windowTitle(); };
    // Entries 0, 5 and 6 are 送货单列表, 批量签回 and 批量打印.
    for (int entry : {0, 5, 6}) {
        // Triggering a disabled action does nothing, so without this stop a missing registration
        // would show up only as a puzzling list difference below.
        ASSERT_TRUE(mf.songHuoDanActions[size_t(entry)]->isEnabled()) << entry;
        mf.songHuoDanActions[size_t(entry)]->trigger();
    }
    EXPECT_EQ(modal.names(), (QStringList{"SongHuoDanList", "PiLiangHK", "PiLiangDaYin"}));
    // The window behind 批量签回 carries a longer title than its menu entry.
    EXPECT_EQ(titles, (QStringList{"送货单列表", "批量签回单据录入", "批量打印"}));
}

} // namespace
