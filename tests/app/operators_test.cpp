/*
 * Drives the sign-in window, the operator list with its dialogs, and the rights window against the
 * test's own database, then checks the message boxes shown, the rows stored and the operator
 * signed in. A test adds rows, opens a window and clicks or calls its handlers; modal dialogs are
 * played by actions registered beforehand under the dialog's name. The signed-in operator, the
 * database connection and the main window are shared program-wide, so each fixture and helper puts
 * them back. The edition tests run the whole start-up instead, and the rights tests work on one
 * extra operator.
 */
#include "app/caozuoyuan.h"
#include "app/denglu.h"
#include "app/mainform.h"
#include "app/mima.h"
#include "app/quanxian.h"
#include "app/registry.h"
#include "core/jindutiao.h"
#include "core/mainmodule.h"
#include "core/dates.h"
#include "core/my_mod.h"
#include "core/password.h"
#include "core/settings.h"
#include "platform/controls/controls.h"
#include "platform/grid/grid.h"
#include "platform/profile.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::MsgIcon;

namespace {

// Shared ground for the tests below. A new database already holds one operator, 系统管理员, with id 1
// and the password 416; the row counts and ids expected further down build on that.
class OperatorTest : public HomeTest {
protected:
    // Ending the program is replaced by a counter, so a path that would quit the application can
    // be checked through ended while the test process runs on.
    void SetUp() override {
        HomeTest::SetUp();
        MainForm::setEndProgram([this] { ++ended; });
        app::registerWindows();
    }
    // A sign-in may have left a main window behind; deleting a null pointer does nothing, so tests
    // without one need no special case. The hook captures this fixture and must be cleared before
    // the fixture is gone.
    void TearDown() override {
        delete JinDuTiao::mainWindow();
        MainForm::setEndProgram({});
        HomeTest::TearDown();
    }
    // Stores the hash of the password, as the sign-in compares against one, and returns the new
    // row's id. The id must be read right after the insert, before another insert changes it.
    // Names may repeat: some tests add two operators with one name on purpose.
    static qint64 addOperator(const QString &name, const QString &password) {
        MainModule::db().exec(QStringLiteral("insert into 用户表 (YongHuMing, MiMa) values (?, ?)"),
                              {name, core::password::hash(password)});
        return MainModule::db().lastInsertId();
    }
    // The stored hash of that operator as text, not the password. Tests compare it before and
    // after a change, or hand it to core::password::check.
    static QString stored(qint64 id) {
        return MainModule::db()
            .scalar(QStringLiteral("select MiMa from 用户表 where YongHuID = ?"), {id})
            .toString();
    }
    // Signs in through the login window; the boxes it showed. The main window
    // a sign-in opens is closed again, so none outlives the test.
    QStringList signIn(const QString &name, const QString &typed) {
        // The returned texts must belong to this attempt alone.
        boxes->calls.clear();
        // A new window for each attempt, since the pause after a wrong password belongs to the
        // window. The table in SignInChecksNameAndPassword counts on this: a right password
        // directly after a wrong one must be taken.
        DengLu d;
        d.Combo1->setCurrentText(name);
        d.Text1_2->setText(typed);
        d.SSCommand1_Click(0);
        delete JinDuTiao::mainWindow();
        return boxes->texts();
    }
    // The list window with its current row on the operator of that id.
    static void selectId(CaoZuoYuan &w, qint64 id) {
        // Rows count from 1, and setActiveCell takes the column before the row. If no row carries
        // the id, the current row stays where it was, so the list must have been loaded after the
        // operator was added.
        for (int row = 1; row <= w.Grid1->maxRows(); ++row)
            if (w.Grid1->fieldText(row, QStringLiteral("编号")).toLongLong() == id)
                w.Grid1->setActiveCell(1, row);
    }
    // How often the program was asked to end since the test began or since the test last set it to
    // 0.
    int ended = 0;
    // Runs the action stored under a dialog's name in place of a user, handing it the dialog. An
    // action stays registered until it is replaced, so a second click plays the same one again.
    apptest::ModalRecorder modal;
};

// ---------------------------------------------------------------- sign-in

TEST_F(OperatorTest, LoginWindowListsOperatorsInTableOrderAndEmptiesThePasswordOnAnotherName) {
    addOperator(QStringLiteral("张三"), QStringLiteral("a"));
    addOperator(QStringLiteral("李四"), QStringLiteral("b"));
    DengLu d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("系统登录     技术支持：") + core::settings::supportContact());
    EXPECT_EQ(d.Label1->text(), QStringLiteral("2.7.0"));
    QStringList names;
    for (int i = 0; i < d.Combo1->count(); ++i)
        names << d.Combo1->itemText(i);
    EXPECT_EQ(names, (QStringList{"系统管理员", "张三", "李四"}));
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("系统管理员"));
    EXPECT_EQ(d.Text1_2->echoMode(), QLineEdit::Password);
    d.Text1_2->setText(QStringLiteral("secret"));
    // Index 2 is 李四; moving there from the administrator must empty what was typed for the other
    // name.
    d.Combo1->setCurrentIndex(2);
    EXPECT_TRUE(d.Text1_2->text().isEmpty());
}

TEST_F(OperatorTest, SignInChecksNameAndPassword) {
    // Used for the blanks around a typed password: " abc " and "abc" both sign in, while "ABC"
    // does not, so case counts.
    const qint64 blanks = addOperator(QStringLiteral("张三"), QStringLiteral("abc"));
    // An empty password still has a hash. 李四 therefore signs in with nothing typed, unlike 钱七
    // below, whose stored hash itself is empty.
    const qint64 empty = addOperator(QStringLiteral("李四"), QString());
    // A row whose hash is missing lets nobody in, whatever is typed.
    MainModule::db().exec(QStringLiteral("insert into 用户表 (YongHuMing, MiMa) values ('钱七', '')"));
    // Two operators share the name 王五. The sign-in checks the one added first: p1 gives that id,
    // and p2 is refused although the second row would match it.
    const qint64 first = addOperator(QStringLiteral("王五"), QStringLiteral("p1"));
    addOperator(QStringLiteral("王五"), QStringLiteral("p2"));
    struct Case {
        const char *name, *typed;
        const char *box; // nullptr: signed in
        qint64 id;
    };
    const Case cases[] = {
        {"赵六", "416", "用户不存在！", 0},
        {"系统管理员", "417", "密码错误", 0},
        {"系统管理员", "", "密码错误", 0},
        {"张三", " abc ", nullptr, blanks},
        {"张三", "abc", nullptr, blanks},
        {"张三", "ABC", "密码错误", 0},
        {"李四", "", nullptr, empty},
        {"李四", "x", "密码错误", 0},
        {"王五", "p1", nullptr, first},
        {"王五", "p2", "密码错误", 0},
        {"钱七", "", "密码错误", 0},
        {"钱七", "x", "密码错误", 0},
    };
    for (const Case &c : cases) {
        // The signed-in operator is static and outlives the window. Without this, a refused case
        // would still show the operator of the case before it.
        MainModule::CaoZuoYuan_ID.clear();
        MainModule::CaoZuoYuan_MC.clear();
        const QStringList shown = signIn(QString::fromUtf8(c.name), QString::fromUtf8(c.typed));
        if (c.box) {
            EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.box)}) << c.name << "/" << c.typed;
            // Stops the test here if no box came, as the next lines index the first one.
            ASSERT_FALSE(boxes->calls.empty());
            EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
            EXPECT_TRUE(MainModule::CaoZuoYuan_ID.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(shown.isEmpty()) << c.name << "/" << c.typed;
            EXPECT_EQ(MainModule::CaoZuoYuan_ID, QString::number(c.id)) << c.name << "/" << c.typed;
            EXPECT_EQ(MainModule::CaoZuoYuan_MC, QString::fromUtf8(c.name));
        }
    }
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(core::password::check(QStringLiteral("x"), QString()));
}

// A wrong password holds the next attempt off for 1 s, then 2 s, … at most
// 30 s; meanwhile not even the right password is taken.
TEST_F(OperatorTest, WrongPasswordsPauseTheNextAttempt) {
    // The time moves only through clock.advance, while the window's QTimer runs on real time. The
    // test therefore advances the clock and then calls PauseTimer_Timer itself.
    core::dates::FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    testenv::BeepCounter beeps;
    DengLu d;
    auto *timer = d.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    // Keeps using the one window, unlike signIn, so the pause and the count of wrong passwords
    // carry over from attempt to attempt.
    auto attempt = [&](const char *typed) {
        boxes->calls.clear();
        d.Text1_2->setText(QString::fromUtf8(typed));
        d.SSCommand1_Click(0);
        return boxes->texts();
    };

    EXPECT_TRUE(d.PushButton1_0->isEnabled());
    EXPECT_EQ(attempt("417"), QStringList{"密码错误"});
    EXPECT_EQ(d.pauseMs(), 1000);
    EXPECT_FALSE(d.PushButton1_0->isEnabled());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(d.Label5->text(), QStringLiteral("请等待 1 秒后再登录"));
    // One millisecond short of the 1000 ms pause. The right password is turned away with a beep
    // and no box.
    clock.advance(999);
    EXPECT_EQ(attempt("416"), QStringList());
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(MainModule::CaoZuoYuan_ID.isEmpty());
    d.PauseTimer_Timer(); // the timer fired early: it waits on
    EXPECT_FALSE(d.PushButton1_0->isEnabled());
    EXPECT_TRUE(timer->isActive());
    // Exactly 1000 ms have passed now, and that already ends the pause.
    clock.advance(1);
    d.PauseTimer_Timer();
    EXPECT_TRUE(d.PushButton1_0->isEnabled());
    EXPECT_EQ(d.Label5->text(), QString());

    // The second wrong password: twice as long, counted down second by
    // second; Enter in the box only beeps.
    EXPECT_EQ(attempt("418"), QStringList{"密码错误"});
    EXPECT_EQ(d.pauseMs(), 2000);
    EXPECT_EQ(d.Label5->text(), QStringLiteral("请等待 2 秒后再登录"));
    // The timer still ticks each second although the pause is 2 s, because the label has to count
    // down in between.
    EXPECT_EQ(timer->interval(), 1000);
    clock.advance(1000);
    d.PauseTimer_Timer();
    EXPECT_EQ(d.Label5->text(), QStringLiteral("请等待 1 秒后再登录"));
    EXPECT_FALSE(d.PushButton1_0->isEnabled());
    clock.advance(999);
    boxes->calls.clear();
    d.Text1_2->setText(QStringLiteral("416"));
    // Enter reaches the sign-in without the disabled button, so the pause has to be checked on
    // that path as well.
    QTest::keyClick(d.Text1_2, Qt::Key_Return);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_EQ(beeps.count, 2);
    EXPECT_TRUE(MainModule::CaoZuoYuan_ID.isEmpty());
    EXPECT_EQ(JinDuTiao::mainWindow(), nullptr);
    // 1000 + 999 + 1 ms make up the full 2000 ms. No PauseTimer_Timer call follows, so the attempt
    // must look at the clock itself and not rely on the timer having ended the pause.
    clock.advance(1);
    EXPECT_EQ(attempt("416"), QStringList());
    EXPECT_EQ(MainModule::CaoZuoYuan_ID, QStringLiteral("1"));
    EXPECT_EQ(beeps.count, 2);
}

// The countdown shows the seconds left rounded up, so it never reads
// "0 秒" while the pause still holds.
TEST_F(OperatorTest, ThePauseCountsDownInWholeSecondsRoundedUp) {
    core::dates::FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    DengLu d;
    for (int i = 0; i < 2; ++i) { // the second wrong password pauses 2 s
        d.Text1_2->setText(QStringLiteral("417"));
        d.SSCommand1_Click(0);
        // The first round advances by 1000 * 1 ms, which ends the first pause. The second advances
        // by 2000 * 0, so the loop leaves the window at the very start of its 2 s pause.
        clock.advance(d.pauseMs() * (1 - i));
        d.PauseTimer_Timer();
    }
    ASSERT_EQ(d.pauseMs(), 2000);
    const struct {
        qint64 at; // ms into the pause
        // At 999 ms there are 1001 ms left, shown as 2; at 1000 ms exactly 1000 are left, shown as
        // 1; at 1999 ms the last millisecond still reads 1.
        int shown;
    } steps[] = {{1, 2}, {999, 2}, {1000, 1}, {1500, 1}, {1999, 1}};
    qint64 now = 0;
    for (const auto &s : steps) {
        // The table counts from the start of the pause but the clock moves by differences: from 1
        // to 999 it advances 998 ms.
        clock.advance(s.at - now);
        now = s.at;
        d.PauseTimer_Timer();
        EXPECT_EQ(d.Label5->text(), QStringLiteral("请等待 %1 秒后再登录").arg(s.shown)) << s.at;
    }
    // 1999 + 1 = 2000 ms: the pause is over, and the label goes empty instead of showing 0.
    clock.advance(1);
    d.PauseTimer_Timer();
    EXPECT_EQ(d.Label5->text(), QString());
}

// A clock set back an hour during a pause does not lock the sign-in for
// that hour: the pause still ends after its own length.
TEST_F(OperatorTest, ClockSetBackDoesNotStretchTheSignInPause) {
    core::dates::FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    DengLu d;
    d.Text1_2->setText(QStringLiteral("错的"));
    d.SSCommand1_Click(0);
    ASSERT_FALSE(d.PushButton1_0->isEnabled());
    // After both steps the clock reads 3599 s before the moment the pause began. A pause that
    // merely waited for a fixed end time would still have an hour to go.
    clock.advance(-3600 * 1000);
    clock.advance(d.pauseMs());
    d.PauseTimer_Timer();
    EXPECT_FALSE(d.paused());
    EXPECT_TRUE(d.PushButton1_0->isEnabled());
    EXPECT_EQ(d.Label5->text(), QString());
}

TEST_F(OperatorTest, SignInPauseDoublesUpToThirtySeconds) {
    core::dates::FixedClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    DengLu d;
    QList<qint64> pauses;
    for (int i = 0; i < 7; ++i) {
        d.Text1_2->setText(QStringLiteral("错的"));
        d.SSCommand1_Click(0);
        pauses << d.pauseMs();
        EXPECT_TRUE(d.paused());
        // paused() answers from the clock alone, so it turns false here without the timer's
        // handler having run.
        clock.advance(d.pauseMs());
        EXPECT_FALSE(d.paused());
    }
    // Each wrong password doubles the pause: the fifth gives 16000 ms, the sixth would give 32000
    // and is held at 30000, as is the seventh.
    EXPECT_EQ(pauses, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    EXPECT_EQ(boxes->texts(), QStringList(7, QStringLiteral("密码错误")));
    // A name that does not exist is no wrong password.
    d.Combo1->setCurrentText(QStringLiteral("无此人"));
    d.SSCommand1_Click(0);
    EXPECT_FALSE(d.paused());
}

TEST_F(OperatorTest, SignInShowsTheMainWindowWithTheOperator) {
    // On the heap because the window deletes itself when closed, which an object on the stack must
    // not do.
    auto *d = new DengLu;
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    QPointer<DengLu> guard(d);
    d->Text1_2->setText(QStringLiteral("416"));
    // Enter in the password box signs in.
    QTest::keyClick(d->Text1_2, Qt::Key_Return);
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MainModule::CaoZuoYuan_ID, QStringLiteral("1"));
    EXPECT_EQ(MainModule::CaoZuoYuan_MC, QStringLiteral("系统管理员"));
    QWidget *main = JinDuTiao::mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("澄溪rozezez      当前操作员：[ 系统管理员 ]"));
    // No event loop runs in this test, so the deletion queued by closing has to be carried out by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(ended, 0); // closing after a sign-in does not end the program
}

TEST_F(OperatorTest, DatabaseFailureAtSignInAsksWhetherToGoOn) {
    // Yes has to come before No: after No the connection is closed, and the renamed table could
    // not be put back for another round.
    for (const auto answer : {platform::MsgResult::Yes, platform::MsgResult::No}) {
        ended = 0;
        DengLu d;
        // Renamed only once the window stands, because building it already reads the operator
        // names from this table. The failure then falls into SSCommand1_Click.
        MainModule::db().exec(QStringLiteral("alter table 用户表 rename to 用户表_old"));
        boxes->answer = answer;
        boxes->calls.clear();
        d.Text1_2->setText(QStringLiteral("416"));
        d.SSCommand1_Click(0);
        // The error itself comes first, then the question whether to go on.
        ASSERT_EQ(boxes->calls.size(), 2u);
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:DengLu，过程：SSCommand1_Click,")))
            << boxes->calls[0].text.toStdString();
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes->calls[1].text, QStringLiteral("是否继续进行下一步操作？"));
        EXPECT_EQ(boxes->calls[1].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(boxes->calls[1].title, QStringLiteral("错误提示"));
        // Yes leaves the program running with nobody signed in; No ends it once and closes the
        // connection.
        EXPECT_EQ(ended, answer == platform::MsgResult::No ? 1 : 0);
        EXPECT_TRUE(MainModule::CaoZuoYuan_ID.isEmpty());
        EXPECT_EQ(JinDuTiao::mainWindow(), nullptr);
        if (answer == platform::MsgResult::No)
            EXPECT_FALSE(MainModule::conn->isOpen());
        else
            MainModule::db().exec(QStringLiteral("alter table 用户表_old rename to 用户表"));
    }
}

// ------------------------------------------------------ start-up by edition

class EditionStartTest : public OperatorTest {
protected:
    // Runs the program's start-up again with the given edition in the ini file; nullptr writes
    // nothing. The file stays between calls within a test, so a case without the entry has to come
    // first. A failed ASSERT in here leaves only this helper, and the calling test goes on.
    void start(const char *edition) {
        if (edition)
            platform::profile::write(home->path(QStringLiteral("KaiDanCS.ini")), QStringLiteral("启动参数"),
                                     QStringLiteral("送货单版"), QString::fromUtf8(edition));
        // Otherwise a main window from an earlier round would satisfy the wait for the new one,
        // and the start-up would find its connection already open.
        delete JinDuTiao::mainWindow();
        MainModule::conn->close();
        ASSERT_TRUE(MainModule::Main());
    }
    // Finds the sign-in window among the visible top-level windows, since the start-up hands out
    // no pointer to it. Returns null while none is shown, which lets a test wait for it.
    static DengLu *login() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<DengLu *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
};

TEST_F(EditionStartTest, SingleUserEditionStartsWithoutLogin) {
    // The cast gives all three entries one type; a bare nullptr beside string literals would not
    // compile here. A missing entry, 0 and 2 all start without a sign-in, and the title then names
    // no operator.
    for (const char *edition : {(const char *)nullptr, "0", "2"}) {
        start(edition);
        // The window appears from the event loop some time after Main has returned, so this keeps
        // processing events for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 5000);
        EXPECT_EQ(JinDuTiao::mainWindow()->windowTitle(), QStringLiteral("墨鹭rozezez")) << (edition ? edition : "none");
        EXPECT_EQ(login(), nullptr);
        EXPECT_TRUE(MainModule::CaoZuoYuan_ID.isEmpty());
        EXPECT_TRUE(MainModule::CaoZuoYuan_MC.isEmpty());
    }
}

TEST_F(EditionStartTest, DeliveryNoteEditionSignsInFirst) {
    start("1");
    QTRY_VERIFY_WITH_TIMEOUT(login() != nullptr, 5000);
    // The start-up window is gone and no main window waits behind the login.
    QTest::qWait(50);
    EXPECT_EQ(JinDuTiao::mainWindow(), nullptr);
    // Looks through the top-level windows themselves, as a main window could be visible without
    // mainWindow() knowing of it.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<MainForm *>(w)) << w->objectName().toStdString();
    DengLu *d = login();
    d->Text1_2->setText(QStringLiteral("416"));
    d->PushButton1_0->click();
    ASSERT_NE(JinDuTiao::mainWindow(), nullptr);
    EXPECT_NE(qobject_cast<MainForm *>(JinDuTiao::mainWindow()), nullptr);
    EXPECT_EQ(JinDuTiao::mainWindow()->windowTitle(), QStringLiteral("澄溪rozezez      当前操作员：[ 系统管理员 ]"));
    EXPECT_EQ(MainModule::CaoZuoYuan_ID, QStringLiteral("1"));
}

TEST_F(EditionStartTest, LeavingTheLoginEndsTheProgramWithExitCodeZero) {
    // The program's own ending: QApplication::exec returns 0.
    MainForm::setEndProgram({});
    for (bool closeBox : {false, true}) {
        start("1");
        QTRY_VERIFY_WITH_TIMEOUT(login() != nullptr, 5000);
        QPointer<DengLu> d = login();
        // Queued to run once exec has started, because a request to quit has no effect before the
        // loop runs. With d as its context, the call is dropped if the window is gone by then.
        QTimer::singleShot(0, d, [d, closeBox] {
            if (closeBox)
                d->close();
            else
                d->PushButton1_1->click();
        });
        EXPECT_EQ(QApplication::exec(), 0) << closeBox;
        EXPECT_FALSE(MainModule::conn->isOpen());
        EXPECT_EQ(JinDuTiao::mainWindow(), nullptr);
        // The window may have deleted itself on closing; the QPointer is then null and the delete
        // does nothing.
        delete d.data();
        // Leaving closed the connection. It is opened again so that the code after this, TearDown
        // included, finds it open.
        ASSERT_TRUE(MainModule::conn_access());
    }
}

// -------------------------------------------------------------- operators

TEST_F(OperatorTest, NewOperatorSignsInWithTheInitialPasswordSetting) {
    qputenv("MOLU_INITIAL_PASSWORD", "早上好9");
    CaoZuoYuan w;
    modal.actions[QStringLiteral("CaoZuoYuanAdd")] = [](QWidget *dlg) {
        auto *d = static_cast<CaoZuoYuanAdd *>(dlg);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("增加操作员"));
        // One dialog serves adding and renaming: Command[0] adds and Command[2] saves a change,
        // and the one not wanted is hidden. isHidden tells this even when the dialog is not on
        // screen, where isVisible would be false for both.
        EXPECT_FALSE(d->Command[0]->isHidden());
        EXPECT_TRUE(d->Command[2]->isHidden());
        // The blanks around the name are dropped: the list shows 小王.
        d->Text_0->setText(QStringLiteral("  小王  "));
        d->Command[0]->click();
    };
    w.PushButton[0]->click();
    // Unset before the sign-in, so what follows rests on the hash made when the operator was
    // added. It also keeps the setting from reaching other tests.
    qunsetenv("MOLU_INITIAL_PASSWORD");
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(w.Grid1->maxRows(), 2);
    EXPECT_EQ(w.Grid1->fieldText(2, QStringLiteral("姓名")), QStringLiteral("小王"));
    const qint64 id = w.Grid1->fieldText(2, QStringLiteral("编号")).toLongLong();
    const QString value = stored(id);
    EXPECT_FALSE(value.contains(QStringLiteral("早上好9")));
    // Neither the setting nor the usual initial password may stand in the table as plain text.
    EXPECT_NE(value, QStringLiteral("416"));
    EXPECT_TRUE(signIn(QStringLiteral("小王"), QStringLiteral("早上好9")).isEmpty());
    EXPECT_EQ(MainModule::CaoZuoYuan_ID, QString::number(id));
    EXPECT_EQ(signIn(QStringLiteral("小王"), QStringLiteral("416")), QStringList{"密码错误"});
    // The initial password is never shown.
    for (QLabel *l : w.findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("早上好9")) || l->text().contains(QStringLiteral("416")));
}

// A new operator whose password hash cannot be made is not stored: the
// dialog says so and stays open with the name.
TEST_F(OperatorTest, NewOperatorWithoutAPasswordHashIsRefused) {
    CaoZuoYuan w;
    bool open = false;
    modal.actions[QStringLiteral("CaoZuoYuanAdd")] = [&](QWidget *dlg) {
        auto *d = static_cast<CaoZuoYuanAdd *>(dlg);
        d->Text_0->setText(QStringLiteral("小王"));
        // Hashing fails only while this object lives, that is, from here to the end of the action.
        core::password::FailingHash failing;
        d->Command[0]->click();
        // Read inside the action, while the dialog still exists. open starts as false, so it also
        // shows that the action ran.
        open = d->result() != QDialog::Accepted && d->Text_0->text() == QStringLiteral("小王");
    };
    w.PushButton[0]->click();
    EXPECT_TRUE(open);
    EXPECT_EQ(boxes->texts(), (QStringList{"出错:CaoZuoYuanAdd，过程：insertCP,密码处理失败", "添加出错！"}));
    ASSERT_FALSE(boxes->calls.empty());
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    // Only the administrator is left in the table, so no row without a usable hash was written.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select count(*) from 用户表")).toInt(), 1);
    EXPECT_EQ(w.Grid1->maxRows(), 1);
}

TEST_F(OperatorTest, AdministratorRowsAreRefusedByNameAndDeletionByIdOnly) {
    // A second operator with the administrator's name but another id. It tells the two checks
    // apart: renaming and rights go by the name and refuse both rows, deleting goes by the id and
    // refuses only id 1.
    const qint64 impostor = addOperator(QStringLiteral("系统管理员"), QStringLiteral("x"));
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (?, 3, '1')"), {impostor});
    CaoZuoYuan w;
    boxes->answer = platform::MsgResult::Yes;
    for (qint64 id : {qint64(1), impostor}) {
        selectId(w, id);
        boxes->calls.clear();
        w.PushButton_Click(1);
        w.PushButton_Click(3);
        EXPECT_EQ(boxes->texts(), (QStringList{"不允许修改[系统管理员]这个用户名！", "[系统管理员]拥有所有权限，无需设置！"}))
            << id;
        // The refusal comes before any dialog is opened.
        EXPECT_TRUE(modal.shown.empty());
    }
    selectId(w, 1);
    boxes->calls.clear();
    w.PushButton_Click(2);
    // The question comes first and is answered with Yes; the refusal follows it.
    EXPECT_EQ(boxes->texts(), (QStringList{"确实要删除吗？", "系统管理员不能删除！"}));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Critical);
    selectId(w, impostor);
    w.PushButton_Click(2);
    EXPECT_EQ(w.Grid1->maxRows(), 1);
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select count(*) from 用户表")).toInt(), 1);
    // Its denial stays behind and never reaches the next operator.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select count(*) from 权限表 where YongHuID = ?"), {impostor}).toInt(), 1);
    const qint64 next = addOperator(QStringLiteral("新人"), QStringLiteral("n"));
    // A new operator gets a higher id than the deleted one had. If ids were given again, the
    // denial left behind would take a right away from somebody it was not meant for.
    EXPECT_GT(next, impostor);
    EXPECT_TRUE(my_mod::PanDuanQX(QString::number(next), QStringLiteral("客户档案"), QStringLiteral("删除")));

    // 密码 works for the administrator too.
    w.jiazai();
    selectId(w, 1);
    QString label, id;
    // The list hands the chosen operator to the password window through these two fields, so the
    // action copies them out while the window exists.
    modal.actions[QStringLiteral("MiMa")] = [&](QWidget *m) {
        label = static_cast<MiMa *>(m)->Label_4->text();
        id = static_cast<MiMa *>(m)->Text_3->text();
    };
    w.PushButton_Click(4);
    EXPECT_EQ(label, QStringLiteral("系统管理员"));
    EXPECT_EQ(id, QStringLiteral("1"));
}

TEST_F(OperatorTest, NamesAreStoredAsTypedAndFailedChangesSaySo) {
    CaoZuoYuan w;
    // An empty name is accepted, and the quote in O'Brien would break a statement put together
    // from text instead of bound values.
    for (const char *name : {"", "O'Brien"}) {
        modal.actions[QStringLiteral("CaoZuoYuanAdd")] = [name](QWidget *dlg) {
            auto *d = static_cast<CaoZuoYuanAdd *>(dlg);
            d->Text_0->setText(QString::fromUtf8(name));
            d->Command_Click(0);
        };
        w.PushButton_Click(0);
    }
    EXPECT_TRUE(boxes->calls.empty());
    const auto rs = MainModule::db().query(QStringLiteral("select YongHuID, YongHuMing from 用户表 order by YongHuID"));
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.text(1, QStringLiteral("YongHuMing")), QString());
    EXPECT_EQ(rs.text(2, QStringLiteral("YongHuMing")), QStringLiteral("O'Brien"));
    const qint64 obrien = rs.value(2, QStringLiteral("YongHuID")).toLongLong();
    // The operator with the empty name can sign in too, with the usual initial password since no
    // other was set.
    EXPECT_TRUE(signIn(QString(), QStringLiteral("416")).isEmpty());

    // Renaming: the dialog comes filled in; a failing change keeps the dialog open.
    MainModule::db().exec(QStringLiteral(
        "create trigger no_rename before update of YongHuMing on 用户表 begin select raise(abort, '不能改名'); end"));
    selectId(w, obrien);
    // Starts as true, so the check after the click also fails if the dialog was not opened at all.
    bool accepted = true;
    modal.actions[QStringLiteral("CaoZuoYuanAdd")] = [&](QWidget *dlg) {
        auto *d = static_cast<CaoZuoYuanAdd *>(dlg);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改操作员"));
        EXPECT_EQ(d->Text_0->text(), QStringLiteral("O'Brien"));
        EXPECT_TRUE(d->Command[0]->isHidden());
        EXPECT_FALSE(d->Command[2]->isHidden());
        d->Text_0->setText(QStringLiteral("O'Neil"));
        d->Command_Click(2);
        accepted = d->result() == QDialog::Accepted;
    };
    w.PushButton_Click(1);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(boxes->calls.size(), 2u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:CaoZuoYuanAdd，过程：updateCP,不能改名"));
    EXPECT_EQ(boxes->calls[1].text, QStringLiteral("添加出错！"));
    EXPECT_EQ(boxes->calls[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select YongHuMing from 用户表 where YongHuID = ?"), {obrien}).toString(),
              QStringLiteral("O'Brien"));

    // With the trigger gone the same action runs once more. Its checks still hold because the
    // failed change left the name O'Brien, and this time the dialog is accepted.
    MainModule::db().exec(QStringLiteral("drop trigger no_rename"));
    boxes->calls.clear();
    w.PushButton_Click(1);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(w.Grid1->fieldText(3, QStringLiteral("姓名")), QStringLiteral("O'Neil"));
}

// Two programs on one folder: the other deletes the operator this list
// shows (operator numbers are never given again). Renaming or deleting it
// here writes nothing and says it is gone.
TEST_F(OperatorTest, AnOperatorDeletedElsewhereIsNeitherRenamedNorDeletedAndTheClerkIsTold) {
    const QString gone = QStringLiteral("该记录已在别处被删除，本次操作没有执行。");
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button == 1 ? "修改" : "删除");
        // Added before the window is built, so the list still shows the row when it is deleted
        // behind its back. The second round gets a new id.
        const qint64 id = addOperator(QStringLiteral("张三"), QStringLiteral("z"));
        CaoZuoYuan w;
        selectId(w, id);
        // A connection of its own plays the other program; the window's connection learns nothing
        // of the deletion.
        testenv::openDb(home->dbPath())->exec(QStringLiteral("delete from 用户表 where YongHuID = ?"), {id});
        boxes->calls.clear();
        boxes->answer = platform::MsgResult::Yes;
        modal.actions[QStringLiteral("CaoZuoYuanAdd")] = [](QWidget *dlg) {
            auto *d = static_cast<CaoZuoYuanAdd *>(dlg);
            d->Text_0->setText(QStringLiteral("李四"));
            d->Command_Click(2);
        };
        w.PushButton_Click(button);
        // Renaming gives only the notice, while deleting asks first and finds out afterwards that
        // the row is gone.
        EXPECT_EQ(boxes->texts(), button == 1 ? QStringList{gone} : (QStringList{"确实要删除吗？", gone}));
        EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select group_concat(YongHuMing) from 用户表")).toString(),
                  QStringLiteral("系统管理员"));
        EXPECT_EQ(w.Grid1->maxRows(), 1); // listed again
    }
}

// ---------------------------------------------------------------- password

TEST_F(OperatorTest, PasswordChangeChecksTheOldAndStoresOnlyTheNew) {
    const qint64 id = addOperator(QStringLiteral("张三"), core::settings::initialOperatorPassword());
    // Fills in name and id the way the operator list does, then calls Form_Activate by hand. This
    // order matters, as that call decides from the operator's stored hash whether the initial
    // password is typed in.
    const auto open = [&](const QString &name, const QString &opId) {
        auto m = std::make_unique<MiMa>();
        m->Label_4->setText(name);
        m->Text_3->setText(opId);
        m->Form_Activate();
        return m;
    };
    // Still the initial password: it is typed in already.
    auto m = open(QStringLiteral("张三"), QString::number(id));
    EXPECT_EQ(m->Text_0->text(), core::settings::initialOperatorPassword());
    for (QLineEdit *t : {m->Text_0, m->Text_1, m->Text_2})
        EXPECT_EQ(t->echoMode(), QLineEdit::Password);

    struct Case {
        const char *oldPw, *newPw, *again, *box;
    };
    // The first case fails on the old password, the second on the repeat although the old one is
    // right. After each, the stored hash must still match 416.
    const Case refused[] = {{"417", "n1", "n1", "旧密码不正确！请正确输入旧密码"},
                            {"416", "n1", "n2", "两次输入的新密码不一致，请重新输入"}};
    for (const Case &c : refused) {
        boxes->calls.clear();
        m->Text_0->setText(QString::fromUtf8(c.oldPw));
        m->Text_1->setText(QString::fromUtf8(c.newPw));
        m->Text_2->setText(QString::fromUtf8(c.again));
        m->Command_Click(0);
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_NE(m->result(), QDialog::Accepted);
        EXPECT_TRUE(core::password::check(QStringLiteral("416"), stored(id)));
    }
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("系统信息"));

    boxes->calls.clear();
    m->Text_0->setText(QStringLiteral("416"));
    // Blanks around the new password do not count: this equals the repeat without them, and the
    // sign-in below takes the password without blanks.
    m->Text_1->setText(QStringLiteral(" 新密码 "));
    m->Text_2->setText(QStringLiteral("新密码"));
    m->Command_Click(0);
    EXPECT_EQ(boxes->texts(), QStringList{"密码修改成功！"});
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::None);
    EXPECT_EQ(m->result(), QDialog::Accepted);
    EXPECT_TRUE(signIn(QStringLiteral("张三"), QStringLiteral("新密码")).isEmpty());
    EXPECT_EQ(signIn(QStringLiteral("张三"), QStringLiteral("416")), QStringList{"密码错误"});
    EXPECT_FALSE(stored(id).contains(QStringLiteral("新密码")));

    // Another password: nothing is typed in; an empty new password twice is accepted.
    m = open(QStringLiteral("张三"), QString::number(id));
    EXPECT_TRUE(m->Text_0->text().isEmpty());
    m->Text_0->setText(QStringLiteral("新密码"));
    // Both new fields are still empty and therefore equal, so the operator ends up with an empty
    // password.
    m->Command_Click(0);
    EXPECT_EQ(m->result(), QDialog::Accepted);
    EXPECT_TRUE(signIn(QStringLiteral("张三"), QString()).isEmpty());
}

TEST_F(OperatorTest, PasswordChangeForNobodyStoresNothing) {
    const QString before = stored(1);
    // None of these is the id of an operator. The last begins with 1 and would match every row if
    // it became part of the statement, so it must count neither as the administrator's id nor as a
    // condition.
    for (const char *opId : {"", "abc", "99", "1 or 1=1"}) {
        boxes->calls.clear();
        auto m = std::make_unique<MiMa>();
        m->Label_4->setText(QString());
        m->Text_3->setText(QString::fromUtf8(opId));
        // This is the administrator's right password, so the refusal has to come from the id.
        m->Text_0->setText(QStringLiteral("416"));
        m->Text_1->setText(QStringLiteral("x"));
        m->Text_2->setText(QStringLiteral("x"));
        m->Command_Click(0);
        ASSERT_EQ(boxes->calls.size(), 1u) << opId;
        EXPECT_TRUE(boxes->calls[0].text.startsWith(QStringLiteral("出错:MiMa，过程：check_old,"))) << opId;
        EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Critical);
    }
    EXPECT_EQ(stored(1), before);
    // Goes beyond row 1: no row at all may hold a hash other than the administrator's old one.
    EXPECT_EQ(MainModule::db().scalar(QStringLiteral("select count(*) from 用户表 where MiMa <> ?"), {before}).toInt(), 0);
}

// ------------------------------------------------------------------ rights

class RightsTest : public OperatorTest {
protected:
    void SetUp() override {
        OperatorTest::SetUp();
        op = addOperator(QStringLiteral("张三"), QStringLiteral("a"));
    }
    // The id has to be set before Form_Load, which fills the grid with that operator's denials.
    // Each call builds a new window, so after a close it shows what was really stored.
    std::unique_ptr<QuanXian> open() {
        auto q = std::make_unique<QuanXian>();
        q->strBh = QString::number(op);
        q->Text1_0->setText(QStringLiteral("张三"));
        q->Form_Load();
        return q;
    }
    // A row in 权限表 takes a right away, so an empty list means the operator may do everything.
    // Sorted, so that a test can compare it with a fixed list.
    QList<qint64> denials() const {
        QList<qint64> out;
        for (const auto &row : MainModule::db()
                                   .query(QStringLiteral("select 模块编号 from 权限表 where YongHuID = ? order by 模块编号"), {op})
                                   .rows)
            out << row[0].toLongLong();
        return out;
    }
    static QList<std::pair<QString, QString>> catalogue() {
        QList<std::pair<QString, QString>> out;
        for (const auto &row : MainModule::db().query(QStringLiteral("select 功能模块, 权限名称 from 软件功能表")).rows)
            out.push_back({row[0].toString(), row[1].toString()});
        return out;
    }
    qint64 op = 0;
};

TEST_F(RightsTest, EachModuleStandsOnceBesideItsRights) {
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (?, 7, '1')"), {op});
    auto q = open();
    const int rows = q->Grid1->maxRows();
    ASSERT_EQ(rows, 15);
    QStringList shown;
    // Jumps from one merged block of module names to the next: a block covering rows 1 to 3 would
    // continue at row 4.
    for (int row = 1; row <= rows; row = q->Grid1->mergedRows(3, row).last + 1) {
        const auto span = q->Grid1->mergedRows(3, row);
        shown << q->Grid1->text(3, row);
        for (int r = span.first; r <= span.last; ++r)
            EXPECT_EQ(q->Grid1->text(3, r), shown.back());
    }
    EXPECT_EQ(shown.size(), 6);
    // removeDuplicates returns how many entries it took out; 0 means no module is split into two
    // blocks.
    EXPECT_EQ(shown.removeDuplicates(), 0);
    for (int row = 1; row <= rows; ++row) {
        // A tick in column 5 stands for a denial, so only function 7 has one and the other rows
        // are empty.
        const bool denied = q->Grid1->fieldText(row, QStringLiteral("模块编号")) == QStringLiteral("7");
        EXPECT_EQ(q->Grid1->text(5, row), denied ? QStringLiteral("1") : QString()) << row;
        EXPECT_EQ(q->Grid1->cellType(5), platform::CellType::CheckBox);
    }
    EXPECT_TRUE(q->Grid1->colHidden(1));
    EXPECT_TRUE(q->Grid1->colHidden(2));
}

TEST_F(RightsTest, ClosingReplacesTheDenialsWithTheTicks) {
    const QString id = QString::number(op);
    // An orphan denial of a function that is no longer catalogued goes too.
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (?, 99, '1')"), {op});
    auto q = open();
    q->Button1[0]->click();
    // Closing is what saves: the operator's old rows are removed and one is written for each tick.
    // That is why 99, which has no row in the grid, does not come back.
    q->close();
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(denials().size(), 15);
    EXPECT_FALSE(denials().contains(99));
    boxes->calls.clear();
    for (const auto &[module, right] : catalogue()) {
        EXPECT_FALSE(my_mod::PanDuanQX(id, module, right)) << module.toStdString() << right.toStdString();
        // The administrator has every right whatever is stored for others, and asking shows no box
        // in either case.
        EXPECT_TRUE(my_mod::PanDuanQX(QStringLiteral("1"), module, right));
    }
    EXPECT_TRUE(boxes->calls.empty());

    // A single box cleared by a click, then all of them.
    q = open();
    // Column 5, row 1: clears one of the 15 ticks and leaves 14 denials. The function's number is
    // read from the same row, so the test depends on no fixed order.
    q->Grid1->userClick(5, 1);
    const qint64 cleared = q->Grid1->fieldText(1, QStringLiteral("模块编号")).toLongLong();
    q->close();
    EXPECT_EQ(denials().size(), 14);
    EXPECT_FALSE(denials().contains(cleared));
    q = open();
    q->Button1[1]->click();
    q->close();
    EXPECT_TRUE(denials().isEmpty());
}

TEST_F(RightsTest, AFailedInsertKeepsTheOldDenials) {
    MainModule::db().exec(QStringLiteral("insert into 权限表 (YongHuID, 模块编号, 允许) values (?, 2, '1'), (?, 9, '1')"),
                          {op, op});
    MainModule::db().exec(QStringLiteral(
        "create trigger third_fails before insert on 权限表 when (select count(*) from 权限表 where YongHuID = "
        "new.YongHuID) >= 2 begin select raise(abort, '磁盘已满'); end"));
    // The trigger refuses an insert once the operator has two rows. Saving removes the denials 2
    // and 9, writes two new ones and fails on the third, so the old pair can only be there
    // afterwards if the whole change was undone.
    auto q = open();
    q->Button1_Click(0);
    q->close();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("出错:QuanXian，过程：insert_QX,磁盘已满"));
    EXPECT_EQ(denials(), (QList<qint64>{2, 9}));
}

TEST_F(RightsTest, OpenedFromTheOperatorListForTheChosenOperator) {
    CaoZuoYuan w;
    selectId(w, op);
    QString strBh, name;
    // Checks the handover from the list, then ticks everything and closes, so the 15 denials must
    // land on the operator chosen in the list.
    modal.actions[QStringLiteral("QuanXian")] = [&](QWidget *win) {
        auto *q = static_cast<QuanXian *>(win);
        strBh = q->strBh;
        name = q->Text1_0->text();
        q->Form_Load();
        q->Button1_Click(0);
        q->close();
    };
    w.PushButton_Click(3);
    EXPECT_EQ(strBh, QString::number(op));
    EXPECT_EQ(name, QStringLiteral("张三"));
    EXPECT_EQ(denials().size(), 15);
}

} // namespace
