/*
 * Drives the settings window and the welcome and help tip windows as a user would: builds the real
 * widgets, clicks their buttons and reads back what they show, store or open. What the windows
 * depend on is replaced first: the printer list comes from the test's own data, files go to a test
 * home, and recorders collect message boxes and opened pages. Where a click should have no effect,
 * the tests check that the recorders stayed empty or that the home folder lists the same entries
 * as before.
 */
#include "app/registry.h"
#include "app/weblink.h"
#include "app/welcome.h"
#include "app/xitongshezhi.h"
#include "core/mod_ini.h"
#include "platform/printerlist.h"
#include "platform/profile.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using platform::MsgIcon;

namespace {

// Answers printer queries with a fixed list while it lives, then installs an empty answerer so
// that later tests do not see this list. Declare it before the window: the combo box is already
// filled when the window's constructor returns.
struct PrinterList {
    explicit PrinterList(std::vector<platform::PrinterEntry> list) {
        // The lambda keeps its own copy, since the parameter is gone once the constructor returns.
        platform::setPrinterListAnswerer([list] { return list; });
    }
    ~PrinterList() { platform::setPrinterListAnswerer({}); }
};

TEST(XiTongSheZhi, ListsEveryPrinterAsNameDriverPortAndSelectsTheFirst) {
    PrinterList printers({{QStringLiteral("Office_Laser"), QStringLiteral("HP LaserJet 1020"),
                           QStringLiteral("usb://HP/LaserJet%201020")},
                          {QStringLiteral("TSC_TTP244"), QStringLiteral("Generic Thermal"), QStringLiteral("socket://10.0.0.9")},
                          {QStringLiteral("PDF"), QStringLiteral("Generic PDF"), QString()}});
    XiTongSheZhi w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统设置"));
    ASSERT_EQ(w.TabControl1->count(), 2);
    EXPECT_EQ(w.TabControl1->tabText(0), QStringLiteral("自动备份"));
    EXPECT_EQ(w.TabControl1->tabText(1), QStringLiteral("默认打印机"));
    EXPECT_TRUE(w.Text1->text().isEmpty());
    ASSERT_EQ(w.Combo1->count(), 3);
    EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("Office_Laser,HP LaserJet 1020,usb://HP/LaserJet%201020"));
    EXPECT_EQ(w.Combo1->itemText(1), QStringLiteral("TSC_TTP244,Generic Thermal,socket://10.0.0.9"));
    // An empty port still leaves its comma, so the text keeps three fields.
    EXPECT_EQ(w.Combo1->itemText(2), QStringLiteral("PDF,Generic PDF,"));
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
}

TEST(XiTongSheZhi, NoPrinterLeavesTheListEmptyAndNothingActs) {
    PrinterList printers({});
    testenv::Home home(false);
    // Hidden entries are listed too, so a new dot file would also show up as a difference.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    platform::MsgBoxRecorder boxes;
    XiTongSheZhi w;
    EXPECT_EQ(w.Combo1->count(), 0);
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    // Clicks whatever push buttons the window has, without naming them; click() does nothing on a
    // disabled one.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        b->click();
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

// No backup is ever made at exit: the backup tab says so instead of
// promising one, its controls cannot be used, and 确定, 取消 and 关闭 close
// the window without a word or a file.
TEST(XiTongSheZhi, BackupControlsAreDisabledUnderANoteAndTheButtonsClose) {
    PrinterList printers({});
    testenv::Home home(false);
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    platform::MsgBoxRecorder boxes;
    // Each button gets a new window, because the click before it closed the last one.
    for (const char *name : {"Command1_1", "Command1_2", "Command_1"}) {
        SCOPED_TRACE(name);
        XiTongSheZhi w;
        w.show();
        EXPECT_EQ(w.Label1->text(), QStringLiteral("自动备份暂不可用，请用“数据备份”备份数据"));
        EXPECT_TRUE(w.Label1->isEnabled());
        // The casts give the braced list a single element type, which the loop needs.
        for (QWidget *c : {static_cast<QWidget *>(w.SSCheck1), static_cast<QWidget *>(w.Label2),
                           static_cast<QWidget *>(w.Text1), static_cast<QWidget *>(w.Command1_0)})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        QPushButton *button = w.findChild<QPushButton *>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        button->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

// Members are built in order and destroyed in reverse, so the home exists before the recorders and
// outlives them. stored() reads the ini file anew at each call, so it sees what was written and
// not what a window holds.
class WelcomeTest : public ::testing::Test {
protected:
    QString stored() const {
        return platform::profile::read(home.path(QStringLiteral("KaiDanCS.ini")), QStringLiteral("启动参数"),
                                       QStringLiteral("显示欢迎界面"));
    }
    testenv::Home home{false};
    platform::MsgBoxRecorder boxes;
    apptest::ShellRecorder shell;
};

TEST_F(WelcomeTest, StartButtonStoresTheTickAndCloses) {
    struct Case {
        bool ticked;
        const char *stored;
    };
    // The order matters: the second pass must turn the stored "1" into "0", so a click that wrote
    // nothing would fail there.
    for (const Case &c : {Case{true, "1"}, Case{false, "0"}}) {
        Welcome w;
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("提示说明"));
        w.SSCheck1->setChecked(c.ticked);
        w.PushButton1->click();
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(WelcomeTest, LeavingOtherwiseKeepsTheStoredValue) {
    // Starts from "1" and unticks the box, so a close that saved the tick would leave "0".
    mod_ini::write_KaiDanCS_ini(QStringLiteral("启动参数"), QStringLiteral("显示欢迎界面"), QStringLiteral("1"));
    {
        Welcome w;
        w.show();
        w.SSCheck1->setChecked(false);
        w.close();
    }
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

// The help tip window, reached through the registry: its texts, its load
// that hides it again, and buttons that do nothing.
TEST_F(WelcomeTest, HelpTipWindowHidesAtLoadAndItsButtonsDoNothing) {
    app::registerWindows();
    // The QPointer becomes null if the window is deleted, which lets the end of the test tell a
    // hidden window from a destroyed one.
    QPointer<QWidget> made = core::windows::create(QStringLiteral("KDD_Help"));
    auto *w = qobject_cast<KDD_Help *>(made.data());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(w->Label_0->text(), QStringLiteral("我猜你可能会问"));
    EXPECT_EQ(w->Label1_0->text(), QStringLiteral("① 打印打偏了，怎么办？"));
    EXPECT_EQ(w->SSCommand2_0->text(), QStringLiteral("点击见答案"));
    EXPECT_EQ(w->PushButton_0->text(), QStringLiteral("问题已解决，不再提示"));
    EXPECT_EQ(w->PushButton_1->text(), QStringLiteral("知道了，我再试试"));
    w->show();
    // Runs the event loop until the window is hidden, for at most two seconds, so hiding may come
    // after show() returns.
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 2000);
    // click() also works on buttons of a hidden window, so their handlers would still run.
    for (QPushButton *b : {w->SSCommand2_0, w->PushButton_0, w->PushButton_1})
        b->click();
    QApplication::processEvents();
    EXPECT_FALSE(made.isNull());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(shell.opened.empty());
    delete w;
}

TEST_F(WelcomeTest, CopiesAndOpensTheHelpPage) {
    Welcome w;
    EXPECT_EQ(w.SSCommand2_3->text(), app::helpPageAddress());
    EXPECT_TRUE(w.SSCommand2_3->text().endsWith(QStringLiteral("/kdd/help.html")));
    w.PushButton2->click();
    EXPECT_EQ(QApplication::clipboard()->text(), app::helpPageAddress());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("复制成功!"));
    EXPECT_EQ(boxes.calls[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes.calls[0].title, QStringLiteral("正确提示"));
    w.SSCommand2_3->click();
    // The label and clipboard hold the address without a scheme; it is added only for opening.
    // Comparing the whole list also proves that the copy button opened nothing.
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("http://") + app::helpPageAddress()});
}

} // namespace
