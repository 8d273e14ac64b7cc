#include "app/beifen.h"
#include "app/caozuoyuan.h"
#include "app/denglu.h"
#include "app/gongsixx.h"
#include "app/mainform.h"
#include "app/mima.h"
#include "app/quanxian.h"
#include "app/welcome.h"
#include "app/xitongshezhi.h"
#include "app/yasuodb.h"
#include "app/registry.h"
#include "app/weblink.h"
#include "core/jindutiao.h"
#include "core/mainmodule.h"
#include "core/windows.h"
#include "platform/profile.h"
#include "tests/app/apptest.h"
#include "tests/common/testenv.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

using platform::MsgIcon;

namespace {

// A waybill window stand-in that records how the main window opened it.
class FakeKuaiDiDan : public QWidget {
    Q_OBJECT
public:
    // One jk3 call: the widget handed over as the caller, the template name, and the flag that is
    // false from button 4 and true from button 7.
    struct Call {
        QWidget *aa;
        QString mbmc;
        bool isPL;
    };
    // Static, because the form creates the fakes itself and a test has no pointer to them. The
    // list outlives every fake, so SetUp empties it.
    static inline std::vector<Call> calls;
    // The object name is how the tests find the opened fakes among the top-level widgets.
    FakeKuaiDiDan() { setObjectName(QStringLiteral("KuaiDiDan")); }
    // Q_INVOKABLE lets jk3 be called by name through the meta-object, so the caller need not know
    // this class. The macro needs the moc include at the end of the file.
    Q_INVOKABLE void jk3(QWidget *aa, const QString &mbmc, bool isPL) { calls.push_back({aa, mbmc, isPL}); }
};

class MainFormTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // Counts the program ends instead of carrying them out. The lambda captures the fixture,
        // hence the reset in TearDown.
        MainForm::setEndProgram([this] { ++ended; });
        FakeKuaiDiDan::calls.clear();
        // These tests set up their own templates; the shipped sample template
        // (marked default) would answer the default-template query first.
        MainModule::db().exec(QStringLiteral("delete from KD_快递单模板"));
    }
    void TearDown() override {
        MainForm::setEndProgram({});
        HomeTest::TearDown();
    }
    // Reads back the hand-over file that building a MainForm writes into the test home.
    QString updateIni(const QString &key) const {
        return platform::profile::read(home->path(QStringLiteral("update.ini")), QStringLiteral("Version"), key);
    }
    // A template counts as default when 默认 is '1'; pass a null string for an ordinary one.
    void addTemplate(int id, const QString &name, const QString &moRen) {
        MainModule::db().exec(QStringLiteral("insert into KD_快递单模板 (序号, 模板名称, 默认) values (?, ?, ?)"),
                              {id, name, moRen});
    }
    int ended = 0;
    apptest::ModalRecorder modal;
    apptest::ShellRecorder shell;
};

template <class T>
T *child(QWidget *w, const QString &name) {
    T *c = w->findChild<T *>(name);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing child is
    // reported by name and the null pointer is still returned.
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Reachable is on screen now. InHiddenPanel is not hidden itself but has a closed panel above it,
// so it appears when the panel opens. Hidden carries the flag itself and stays away even then.
enum class Seen { Reachable, InHiddenPanel, Hidden };
struct Expect {
    const char *name;
    Seen seen;
};

void checkStates(MainForm &mf, const std::vector<Expect> &table) {
    for (const auto &e : table) {
        QWidget *w = mf.findChild<QWidget *>(QString::fromUtf8(e.name));
        // Leaves checkStates() only; the calling test carries on, and the rest of the table goes
        // unchecked.
        ASSERT_NE(w, nullptr) << e.name;
        switch (e.seen) {
        case Seen::Reachable:
            EXPECT_TRUE(w->isVisible()) << e.name;
            break;
        case Seen::InHiddenPanel:
            // Both checks are needed: isVisible() alone is false for a hidden widget too, and
            // would not tell this state from Hidden.
            EXPECT_FALSE(w->isHidden()) << e.name;
            EXPECT_FALSE(w->isVisible()) << e.name;
            break;
        case Seen::Hidden:
            EXPECT_TRUE(w->isHidden()) << e.name;
            break;
        }
    }
}

TEST_F(MainFormTest, ShowsTheEntriesThePanelsAndMenusAsDesigned) {
    MainForm mf;
    // Before the form is shown nothing is visible, and each Reachable entry would fail.
    mf.show();
    EXPECT_EQ(mf.windowTitle(), QStringLiteral("墨鹭rozezez"));
    EXPECT_EQ(mf.Label2->text(), QStringLiteral("墨鹭rozezez"));
    EXPECT_EQ(mf.Label4->text(), QStringLiteral(MOLU_VERSION "  （单机版）"));
    using S = Seen;
    // Buttons 21 and 23 share a closed panel but differ in state: 21 is hidden itself and must not
    // appear when the panel opens, while 23 must. The next table checks just that.
    checkStates(mf, {
                        {"SSCommand1_0", S::Reachable}, {"SSCommand1_1", S::Hidden}, {"SSCommand1_2", S::Reachable},
                        {"SSCommand1_3", S::Hidden}, {"SSCommand1_4", S::Hidden},
                        {"SSCommand2_0", S::Reachable}, {"SSCommand2_1", S::Reachable}, {"SSCommand2_2", S::Reachable},
                        {"SSCommand2_3", S::Hidden}, {"Line2_0", S::Reachable}, {"Line2_1", S::Reachable},
                        {"Line2_2", S::Hidden}, {"Command1", S::Hidden},
                        {"Frame1_0", S::Reachable}, {"Frame1_1", S::Hidden}, {"Frame1_2", S::Hidden},
                        {"Frame1_3", S::Hidden}, {"SSFrameHelp", S::Hidden},
                        {"SSCommand2_4", S::Reachable}, {"SSCommand2_5", S::Reachable}, {"SSCommand2_6", S::Hidden},
                        {"SSCommand2_7", S::Reachable}, {"SSCommand2_8", S::Hidden},
                        {"SSCommand2_9", S::InHiddenPanel}, {"SSCommand2_10", S::InHiddenPanel},
                        {"SSCommand2_11", S::InHiddenPanel}, {"SSCommand2_13", S::InHiddenPanel},
                        {"SSCommand2_20", S::InHiddenPanel}, {"SSCommand2_33", S::InHiddenPanel},
                        {"SSCommand2_21", S::Hidden}, {"SSCommand2_22", S::Hidden}, {"SSCommand2_23", S::InHiddenPanel},
                        {"SSCommand2_24", S::InHiddenPanel}, {"SSCommand2_25", S::Hidden},
                        {"SSCommand2_26", S::InHiddenPanel}, {"SSCommand2_27", S::InHiddenPanel},
                        {"SSCommand2_28", S::InHiddenPanel}, {"SSCommand2_29", S::Hidden},
                        {"Label1", S::Reachable}, {"Label2", S::Reachable}, {"Label5", S::Reachable},
                        {"text", S::Reachable}, {"Label7", S::Reachable}, {"PushButton1_0", S::Reachable},
                        {"Command3", S::Reachable},
                    });

    // 系统设置 swaps the panels; 快递管理 swaps them back.
    mf.SSCommand1[2]->click();
    // Frame1_3 replaces Frame1_0. The buttons marked InHiddenPanel above are now reachable, and
    // 21, 22, 25 and 29 keep their own hidden flag.
    checkStates(mf, {{"Frame1_0", S::Hidden}, {"Frame1_3", S::Reachable}, {"SSCommand2_23", S::Reachable},
                     {"SSCommand2_26", S::Reachable}, {"SSCommand2_27", S::Reachable}, {"SSCommand2_28", S::Reachable},
                     {"SSCommand2_21", S::Hidden}, {"SSCommand2_22", S::Hidden}, {"SSCommand2_25", S::Hidden},
                     {"SSCommand2_29", S::Hidden}});
    mf.SSCommand1[0]->click();
    checkStates(mf, {{"Frame1_0", S::Reachable}, {"Frame1_3", S::Hidden}});
    // No navigation button shows 基础资料; the hidden ones hide every panel.
    for (int i = 0; i < 5; ++i) {
        // Calls the slot directly, so the hidden buttons 1, 3 and 4 are covered as well.
        mf.SSCommand1_Click(i);
        EXPECT_TRUE(mf.Frame1[2]->isHidden()) << i;
    }
    for (int i : {3, 4}) {
        mf.SSCommand1_Click(i);
        for (QGroupBox *g : mf.Frame1)
            EXPECT_TRUE(g->isHidden()) << i;
    }
    // Every panel stands at the marker.
    for (QGroupBox *g : mf.Frame1)
        EXPECT_EQ(g->pos(), mf.Command1->pos());

    struct Caption {
        int index;
        const char *text;
    };
    // The blank in front of 批量导入 belongs to the caption and is compared with it.
    for (const Caption &c : {Caption{0, "常用收件人"}, Caption{2, "模板中心"}, Caption{4, "单张打印"},
                             Caption{8, " 批量导入"}, Caption{11, "送货车号"}, Caption{20, "产品类别"},
                             Caption{23, "优化数据库"}, Caption{28, "系统参数设置"}, Caption{32, "其他使用技巧"}})
        EXPECT_EQ(mf.SSCommand2[size_t(c.index)]->text(), QString::fromUtf8(c.text));
    for (int i : {9, 10, 13, 33})
        EXPECT_TRUE(mf.SSCommand2[size_t(i)]->text().isEmpty());
    EXPECT_EQ(mf.xtsz->title(), QStringLiteral("系统设置"));
    EXPECT_EQ(mf.bangZhu->title(), QStringLiteral("帮助"));
    QStringList items;
    // Separators become "-", so the grouping of the entries is checked along with their order.
    for (QMenu *m : {mf.xtsz, mf.bangZhu})
        for (QAction *a : m->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"常用模板管理", "-", "系统初始化", "关于本软件", "-", "视频教程"}));
    EXPECT_EQ(ended, 0);
}

TEST_F(MainFormTest, EntriesAreEnabledOnlyOnceTheirWindowExists) {
    // Held by pointer so that a loop can build them; they keep the names unregistered until the
    // test ends.
    std::vector<std::unique_ptr<apptest::Absent>> absent;
    for (const char *n : {"ShouJianRenList", "FaJianRenList", "KDDMuBanZhongXin", "KuaiDiDanList", "KuaiDiDan_xls_DaoRu",
                          "ChaXunTJ", "ZiLiao", "MiMa", "GeShiGL", "KuaiDiDanGeShi", "KuaiDiDanClear", "about"})
        absent.push_back(std::make_unique<apptest::Absent>(QString::fromLatin1(n)));
    MainForm mf;
    // Each of these buttons leads to one of the removed windows, so it must be disabled from the
    // moment the form is built.
    for (int i : {0, 1, 2, 5, 8, 9, 11, 22, 25})
        EXPECT_FALSE(mf.SSCommand2[size_t(i)]->isEnabled()) << i;
    EXPECT_FALSE(mf.actChangYongMoBanGuanLi->isEnabled());
    EXPECT_FALSE(mf.actChuShiHua->isEnabled());
    EXPECT_FALSE(mf.actGuanYu->isEnabled());
    // What needs no later window works now.
    for (int i : {4, 7, 21, 29})
        EXPECT_TRUE(mf.SSCommand2[size_t(i)]->isEnabled()) << i;
    EXPECT_TRUE(mf.actShiPinJiaoCheng->isEnabled());

    apptest::StandIn book(QStringLiteral("ShouJianRenList"));
    apptest::StandIn manage(QStringLiteral("KuaiDiDanGeShi"));
    // Registers the real windows, among them those behind buttons 23, 26, 27 and 28. The form
    // exists already, so refreshAvailability() has to follow before the states can change.
    app::registerWindows();
    mf.refreshAvailability();
    EXPECT_TRUE(mf.SSCommand2[0]->isEnabled());
    EXPECT_TRUE(mf.actChangYongMoBanGuanLi->isEnabled());
    for (int i : {23, 26, 27, 28})
        EXPECT_TRUE(mf.SSCommand2[size_t(i)]->isEnabled()) << i;

    mf.SSCommand2_Click(0);
    mf.actChangYongMoBanGuanLi->trigger();
    mf.SSCommand2_Click(28);
    EXPECT_EQ(modal.names(), (QStringList{"ShouJianRenList", "KuaiDiDanGeShi", "XiTongSheZhi"}));
    // These windows are opened without an owner; the welcome window, in contrast, gets the form as
    // its owner.
    for (const auto &s : modal.shown)
        EXPECT_EQ(s.owner, nullptr);
}

TEST_F(MainFormTest, UpdateIniNamesTheRunningProgramAndTheDatabaseVersion) {
    struct Case {
        const char *name;
        const char *sql;
        QString expected;
    };
    // The cases build on each other in one database and must keep their order. The shipped row
    // gives 2.7, a second row with 9.9 changes nothing because the first is read, the delete
    // leaves no row, and the last insert leaves one row holding null.
    const Case cases[] = {
        {"shipped", nullptr, QStringLiteral("2.7")},
        {"first row", "insert into 版本号 (BanBenHao) values ('9.9')", QStringLiteral("2.7")},
        {"empty table", "delete from 版本号", QString()},
        {"null", "insert into 版本号 (BanBenHao) values (null)", QString()},
    };
    for (const Case &c : cases) {
        if (c.sql)
            MainModule::db().exec(QString::fromUtf8(c.sql));
        // An old hand-over file is replaced at every start.
        platform::profile::write(home->path(QStringLiteral("update.ini")), QStringLiteral("Version"),
                                 QStringLiteral("数据库版本"), QStringLiteral("old"));
        // Building the form writes the file; it does not have to be shown.
        MainForm mf;
        EXPECT_EQ(updateIni(QStringLiteral("程序版本号")), QStringLiteral(MOLU_VERSION)) << c.name;
        // A null QString equals an empty one, so the last two cases accept a blank entry as well
        // as a missing one. What they rule out is the "old" written above.
        EXPECT_EQ(updateIni(QStringLiteral("数据库版本")), c.expected) << c.name;
    }
    // Ties the build's version macro to the literal, so raising the version means changing this
    // line too.
    EXPECT_EQ(QStringLiteral(MOLU_VERSION), QStringLiteral("2.7.0"));
}

TEST_F(MainFormTest, WelcomeWindowAtFirstActivationUnlessSwitchedOff) {
    struct Case {
        const char *name;
        const char *stored; // nullptr: no KaiDanCS.ini
        bool shown;
    };
    // Missing, empty and 0 show the window; 1 hides it, and so does 2, so the test is not simply
    // for the value 1.
    const Case cases[] = {{"missing file", nullptr, true}, {"0", "0", true}, {"empty", "", true},
                          {"1", "1", false}, {"other", "2", false}};
    for (const Case &c : cases) {
        // Removes what the previous case wrote; the missing-file case depends on it.
        QFile::remove(home->path(QStringLiteral("KaiDanCS.ini")));
        if (c.stored)
            platform::profile::write(home->path(QStringLiteral("KaiDanCS.ini")), QStringLiteral("启动参数"),
                                     QStringLiteral("显示欢迎界面"), QString::fromUtf8(c.stored));
        modal.shown.clear();
        MainForm mf;
        // Two activations before the event loop runs must still lead to a single offer.
        mf.Form_Activate();
        mf.Form_Activate();
        // Offered after the activation has returned, never inside it.
        EXPECT_TRUE(modal.shown.empty()) << c.name;
        // Delivers the queued offer. The activation after it checks that a window already offered
        // does not come back.
        QCoreApplication::processEvents();
        mf.Form_Activate();
        QCoreApplication::processEvents();
        // Stops the test before shown[0] is read from a list that may be empty.
        ASSERT_EQ(modal.shown.size(), c.shown ? 1u : 0u) << c.name;
        if (c.shown) {
            EXPECT_EQ(modal.shown[0].name, QStringLiteral("Welcome"));
            EXPECT_EQ(modal.shown[0].owner, &mf);
        }
    }
}

TEST_F(MainFormTest, ActivatingTheShownWindowOffersTheWelcomeOnce) {
    MainForm mf;
    mf.show();
    // Goes through the real activation instead of calling Form_Activate(). The offer arrives
    // through the event loop, hence the waiting comparison.
    QApplication::setActiveWindow(&mf);
    QTRY_COMPARE_WITH_TIMEOUT(modal.names(), QStringList{"Welcome"}, 3000);
    mf.hide();
    mf.show();
    QApplication::setActiveWindow(&mf);
    // Proving that nothing more comes needs some time in the event loop; comparing at once would
    // pass even with a second offer still queued.
    QTest::qWait(50);
    EXPECT_EQ(modal.names(), QStringList{"Welcome"});
}

TEST_F(MainFormTest, PrintingWithoutDefaultTemplateAsksForOneThenOpensTheWaybill) {
    // The factory makes the form create the recording fake where it would open the waybill window.
    // The form then calls jk3 on it.
    apptest::StandIn waybill(QStringLiteral("KuaiDiDan"), [] { return new FakeKuaiDiDan; });
    apptest::StandIn manage(QStringLiteral("KuaiDiDanGeShi"));
    addTemplate(1, QStringLiteral("圆通"), QString());
    addTemplate(2, QStringLiteral("中通"), QString());
    // The user marks a default in the management window.
    modal.actions[QStringLiteral("KuaiDiDanGeShi")] = [](QWidget *) {
        MainModule::db().exec(QStringLiteral("update KD_快递单模板 set 默认='1' where 模板名称='中通'"));
    };
    MainForm mf;
    // With two templates and no default, the click shows the message and opens the management
    // window, then stops. It does not go on to print, although a default has been set by then.
    mf.SSCommand2[4]->click();
    ASSERT_EQ(boxes->calls.size(), 1u);
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("必须选择一个默认格式"));
    EXPECT_EQ(boxes->calls[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(boxes->calls[0].title, QStringLiteral("提示"));
    EXPECT_EQ(modal.names(), QStringList{"KuaiDiDanGeShi"});
    EXPECT_TRUE(FakeKuaiDiDan::calls.empty());

    // The default is 中通 now, so both clicks go straight to the waybill: button 4 for single
    // printing, button 7 for a batch. The message count stays at 1.
    mf.SSCommand2_Click(4);
    mf.SSCommand2_Click(7);
    EXPECT_EQ(boxes->calls.size(), 1u);
    ASSERT_EQ(FakeKuaiDiDan::calls.size(), 2u);
    EXPECT_EQ(FakeKuaiDiDan::calls[0].aa, &mf);
    EXPECT_EQ(FakeKuaiDiDan::calls[0].mbmc, QStringLiteral("中通"));
    EXPECT_FALSE(FakeKuaiDiDan::calls[0].isPL);
    EXPECT_TRUE(FakeKuaiDiDan::calls[1].isPL);
    // The waybill window owns its life once opened.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("KuaiDiDan")) {
            // The attribute lets the window free itself on closing. It is never closed here, so
            // the test deletes it, and the loop runs over a copy of the widget list.
            EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
            delete w;
        }
}

TEST_F(MainFormTest, WithTwoDefaultTemplatesTheFirstRowIsUsed) {
    apptest::StandIn waybill(QStringLiteral("KuaiDiDan"), [] { return new FakeKuaiDiDan; });
    addTemplate(1, QStringLiteral("申通"), QStringLiteral("1"));
    // Both rows are marked, so the choice falls on the one stored first, 申通, and no question is
    // asked.
    addTemplate(2, QStringLiteral("韵达"), QStringLiteral("1"));
    MainForm mf;
    mf.SSCommand2_Click(7);
    ASSERT_EQ(FakeKuaiDiDan::calls.size(), 1u);
    EXPECT_EQ(FakeKuaiDiDan::calls[0].mbmc, QStringLiteral("申通"));
    EXPECT_TRUE(boxes->calls.empty());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("KuaiDiDan"))
            delete w;
}

TEST_F(MainFormTest, PrintingWithAFailingTemplateQueryDoesNothing) {
    // A failed query is not the same as finding no default: neither the message nor the management
    // window may appear.
    MainModule::db().exec(QStringLiteral("drop table KD_快递单模板"));
    MainForm mf;
    mf.SSCommand2_Click(4);
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(modal.shown.empty());
}

TEST_F(MainFormTest, OperatorsAndCompanyProfileAreForTheAdministratorOnly) {
    apptest::StandIn ops(QStringLiteral("CaoZuoYuan"));
    apptest::StandIn company(QStringLiteral("GongSiXX"));
    struct Case {
        const char *id;
        bool opens;
    };
    // The right hangs on the operator number being exactly 1. An empty number, another number and
    // text are all refused.
    for (const Case &c : {Case{"", false}, Case{"2", false}, Case{"x", false}, Case{"1", true}}) {
        // The number is static and shared by the whole program, so it is set anew for each case.
        MainModule::CaoZuoYuan_ID = QString::fromUtf8(c.id);
        boxes->calls.clear();
        modal.shown.clear();
        MainForm mf;
        // Button 21 leads to the operators and 29 to the company profile. Both are called through
        // the slot, since they are hidden without the delivery-note edition.
        mf.SSCommand2_Click(21);
        mf.SSCommand2_Click(29);
        if (c.opens) {
            EXPECT_EQ(modal.names(), (QStringList{"CaoZuoYuan", "GongSiXX"})) << c.id;
            EXPECT_TRUE(boxes->calls.empty()) << c.id;
        } else {
            EXPECT_TRUE(modal.shown.empty()) << c.id;
            // One refusal for each of the two buttons.
            ASSERT_EQ(boxes->calls.size(), 2u) << c.id;
            for (const auto &b : boxes->calls) {
                EXPECT_EQ(b.text, QStringLiteral("只有[系统管理员]才能做此操作！"));
                EXPECT_EQ(b.icon, MsgIcon::Critical);
                EXPECT_EQ(b.title, QStringLiteral("提示"));
            }
        }
    }
}

TEST_F(MainFormTest, HandsItsValuesToTheWindowsItOpens) {
    // Has just the label that the form fills in; the category itself arrives as the dynamic
    // property LeiBie.
    apptest::StandIn ziLiao(QStringLiteral("ZiLiao"), [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("ZiLiao"));
        (new QLabel(w))->setObjectName(QStringLiteral("Label2"));
        return w;
    });
    apptest::StandIn chaXun(QStringLiteral("ChaXunTJ"), [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("ChaXunTJ"));
        auto *c = new QComboBox(w);
        c->setObjectName(QStringLiteral("Combo_0"));
        // The form has to select one of these entries, so the texts must include those for its two
        // statistics buttons.
        c->addItems({QStringLiteral("今天"), QStringLiteral("本月"), QStringLiteral("本年")});
        (new QWidget(w))->setObjectName(QStringLiteral("Frame2"));
        (new QWidget(w))->setObjectName(QStringLiteral("Frame3"));
        return w;
    });
    apptest::StandIn miMa(QStringLiteral("MiMa"), [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("MiMa"));
        (new QLabel(w))->setObjectName(QStringLiteral("Label_4"));
        (new QLineEdit(w))->setObjectName(QStringLiteral("Text_3"));
        return w;
    });
    QStringList seen;
    // The actions run while a window is open, which is the last chance to read it, as the form
    // deletes it after the modal show.
    modal.actions[QStringLiteral("ZiLiao")] = [&](QWidget *w) {
        seen << w->property("LeiBie").toString() + QLatin1Char('|') + child<QLabel>(w, QStringLiteral("Label2"))->text();
    };
    modal.actions[QStringLiteral("ChaXunTJ")] = [&](QWidget *w) {
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(child<QComboBox>(w, QStringLiteral("Combo_0"))->currentText())
                    .arg(w->width())
                    .arg(child<QWidget>(w, QStringLiteral("Frame2"))->isHidden() ? "hidden" : "shown",
                         child<QWidget>(w, QStringLiteral("Frame3"))->isHidden() ? "hidden" : "shown");
    };
    modal.actions[QStringLiteral("MiMa")] = [&](QWidget *w) {
        seen << child<QLabel>(w, QStringLiteral("Label_4"))->text() + QLatin1Char('|') +
                    child<QLineEdit>(w, QStringLiteral("Text_3"))->text();
    };
    // The password window is to receive both values, so they differ from each other and from the
    // administrator's number 1.
    MainModule::CaoZuoYuan_ID = QStringLiteral("3");
    MainModule::CaoZuoYuan_MC = QStringLiteral("张三");
    MainForm mf;
    mf.SSCommand2_Click(11);
    mf.SSCommand2_Click(20);
    mf.SSCommand2_Click(9);
    mf.SSCommand2_Click(13);
    mf.SSCommand2_Click(22);
    // Buttons 11 and 20 pass their category twice, as property and as heading. Button 9 selects
    // 本年, makes the window 772 wide and keeps Frame2; button 13 selects 本月, makes it 544 wide and
    // keeps Frame3. Button 22 passes the operator's name and number.
    EXPECT_EQ(seen, (QStringList{"送货车号|送货车号", "产品类别|产品类别", "本年|772|shown|hidden",
                                 "本月|544|hidden|shown", "张三|3"}));
    // The stand-ins were deleted after their modal show.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("ZiLiao"));
}

TEST_F(MainFormTest, ButtonsWithoutActionDoNothing) {
    MainForm mf;
    // Includes -1, which belongs to no button, so the slot has to ignore an index it does not
    // know.
    for (int i : {3, 6, 10, 24, 30, 31, 32, 33, 34, -1})
        mf.SSCommand2_Click(i);
    EXPECT_TRUE(modal.shown.empty());
    EXPECT_TRUE(boxes->calls.empty());
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(MainFormTest, HoverUnderlinesTheCaptionInBlue) {
    MainForm mf;
    QPushButton *b = mf.SSCommand2[4];
    // The events are sent by hand, so the result does not depend on where the mouse pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->font().underline());
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_FALSE(b->font().underline());
    // Leaving must undo both changes; otherwise buttons would stay marked after the mouse has
    // passed over them.
    EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
}

TEST_F(MainFormTest, HelpPageAndSupportChatOpenInTheBrowser) {
    MainForm mf;
    mf.PushButton1_0->click();
    mf.actShiPinJiaoCheng->trigger();
    mf.Command3->click();
    ASSERT_EQ(shell.opened.size(), 3);
    EXPECT_EQ(shell.opened[0], QStringLiteral("http://www.molu-kuaidi.cn/kdd/help.html"));
    // The help button and the video menu entry lead to the same page.
    EXPECT_EQ(shell.opened[1], shell.opened[0]);
    // The chat address is left open and only needs to be a web address.
    EXPECT_TRUE(shell.opened[2].startsWith(QStringLiteral("http")));
}

// Needs neither a form nor a database, so it runs without the fixture and brings its own recorder.
TEST(WebAddress, AddsHttpAndOpensOnlyWebPages) {
    apptest::ShellRecorder shell;
    struct Case {
        const char *address;
        const char *opened; // nullptr: refused
    };
    // A bare host gets http in front, and blanks around the address are dropped. The port case
    // matters because the text before a colon could be taken for a scheme. An upper-case scheme is
    // accepted and comes out in lower case, while other schemes and an empty address are refused.
    const Case cases[] = {
        {"www.molu-kuaidi.cn/kdd/help.html", "http://www.molu-kuaidi.cn/kdd/help.html"},
        {"  www.x.cn:8080/kdd/help.html ", "http://www.x.cn:8080/kdd/help.html"},
        {"https://www.x.cn/kdd/help.html", "https://www.x.cn/kdd/help.html"},
        {"HTTP://www.x.cn/", "http://www.x.cn/"},
        {"file:///etc/passwd", nullptr},
        {"ftp://www.x.cn/a", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        shell.opened.clear();
        const bool ok = app::openWebAddress(QString::fromUtf8(c.address));
        // The return value and the recorder are checked together, so an address reported as
        // refused must not have been opened either.
        EXPECT_EQ(ok, c.opened != nullptr) << c.address;
        EXPECT_EQ(shell.opened, c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList()) << c.address;
    }
    // The host ends in a slash and the result has only one before the path, so the trailing slash
    // is dropped. The variable belongs to the whole process and is removed afterwards so that
    // later tests see the default.
    qputenv("MOLU_WEB_HOST", "help.example.cn/");
    EXPECT_EQ(app::helpPageAddress(), QStringLiteral("help.example.cn/kdd/help.html"));
    qunsetenv("MOLU_WEB_HOST");
}

TEST_F(MainFormTest, ClosingEndsTheProgramWithoutAQuestion) {
    // On the heap, because WA_DeleteOnClose makes the window delete itself; a local variable would
    // be destroyed twice.
    auto *mf = new MainForm;
    mf->setAttribute(Qt::WA_DeleteOnClose);
    mf->show();
    // Turns null when the window is destroyed, so the deletion can be checked without touching
    // freed memory.
    QPointer<MainForm> guard(mf);
    EXPECT_TRUE(mf->close());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(boxes->calls.empty());
    // Closing merely schedules the deletion. No event loop is running here, so the pending delete
    // events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(MainFormTest, StartUpLoadsTheMainWindowThroughItsName) {
    // The start-up finds the main window by its registered name, so the registration has to come
    // first.
    app::registerWindows();
    // Without the old file, the versions read below must have been written by this start.
    QFile::remove(home->path(QStringLiteral("update.ini")));
    // Starts with the connection closed. The database version read below shows that it is open
    // again by the time the form is built.
    MainModule::conn->close();
    ASSERT_TRUE(MainModule::Main());
    // The window appears some time after Main() has returned. The pointer is tested first because
    // it is null until then.
    QTRY_VERIFY_WITH_TIMEOUT(JinDuTiao::mainWindow() && JinDuTiao::mainWindow()->isVisible(), 5000);
    auto *mf = qobject_cast<MainForm *>(JinDuTiao::mainWindow());
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(mf->windowTitle(), QStringLiteral("墨鹭rozezez"));
    EXPECT_EQ(updateIni(QStringLiteral("程序版本号")), QStringLiteral("2.7.0"));
    EXPECT_EQ(updateIni(QStringLiteral("数据库版本")), QStringLiteral("2.7"));
    QApplication::setActiveWindow(mf);
    QTRY_COMPARE_WITH_TIMEOUT(modal.names(), QStringList{"Welcome"}, 3000);
    mf->close();
    EXPECT_EQ(ended, 1);
    // Carries out the deletion now, before TearDown takes away what the window may still use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The artifact folder: MOLU_ARTIFACT_DIR, else "artifacts" beside the test program.
QString artifactDir() {
    QString dir = qEnvironmentVariable("MOLU_ARTIFACT_DIR");
    // A variable set to an empty text counts as not set.
    if (dir.isEmpty())
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artifacts"));
    QDir().mkpath(dir);
    return dir;
}

// 单 (U+5355) lies inside the range, while full-width signs such as ！ (U+FF01) lie above it and are
// not checked for a glyph.
bool isCjk(QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9fff; }

TEST_F(MainFormTest, GrabIsKeptAndEveryCaptionFitsInACjkFont) {
    MainForm mf;
    mf.show();
    QCoreApplication::processEvents();
    const QString dir = artifactDir();
    const QImage home = mf.grab().toImage();
    ASSERT_FALSE(home.isNull());
    // 15735 / 15 is 1049, the least width in pixels.
    EXPECT_GE(home.width(), 15735 / 15);
    EXPECT_TRUE(home.save(QDir(dir).filePath(QStringLiteral("mainform.png"))));
    mf.SSCommand1_Click(2);
    // Lets the panel switch be laid out and painted before the second picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(mf.grab().save(QDir(dir).filePath(QStringLiteral("mainform_settings.png"))));
    // The two panels really differ on screen.
    EXPECT_NE(mf.grab().toImage(), home);

    const QStringList cjkFamilies{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};
    int checked = 0;
    for (QPushButton *b : mf.findChildren<QPushButton *>()) {
        const QString caption = b->text();
        if (caption.isEmpty())
            continue;
        const QFontMetrics fm(b->font());
        // An icon takes its own width plus 4 pixels, and another 8 are kept free in any case. With
        // a 16-pixel icon the caption has to fit into the button's width minus 28.
        const int iconWidth = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        EXPECT_LE(fm.horizontalAdvance(caption) + iconWidth + 8, b->width())
            << b->objectName().toStdString() << " " << caption.toStdString();
        EXPECT_LE(fm.height(), b->height()) << b->objectName().toStdString();
        const QRawFont raw = QRawFont::fromFont(b->font());
        // QFontInfo names the family really in use, where the font itself would only repeat the
        // one asked for.
        EXPECT_TRUE(cjkFamilies.contains(QFontInfo(b->font()).family())) << QFontInfo(b->font()).family().toStdString();
        for (QChar c : caption)
            if (isCjk(c)) {
                // Asks the face itself, because normal text drawing borrows missing characters
                // from another font and would hide the gap.
                EXPECT_TRUE(raw.supportsCharacter(c)) << caption.toStdString();
            }
        ++checked;
    }
    // At least 36 captions must have been measured, so the loop cannot pass by finding few or no
    // buttons.
    EXPECT_GE(checked, 30 + 5 + 1);
    // The title's 华文中宋 comes out in the Song face.
    EXPECT_EQ(QFontInfo(mf.Label2->font()).family(), QStringLiteral("AR PL UMing CN"));
}

TEST_F(MainFormTest, AdministrationWindowsFitTheirCaptions) {
    const QString dir = artifactDir();
    // The windows are kept alive together and are freed when the list goes out of scope.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new BeiFen);
    windows.emplace_back(new HuiFuDB);
    windows.emplace_back(new YaSuoDB);
    windows.emplace_back(new XiTongSheZhi);
    windows.emplace_back(new Welcome);
    windows.emplace_back(new DengLu);
    windows.emplace_back(new CaoZuoYuan);
    windows.emplace_back(new CaoZuoYuanAdd);
    windows.emplace_back(new MiMa);
    windows.emplace_back(new QuanXian);
    windows.emplace_back(new GongSiXX);
    for (auto &w : windows) {
        w->show();
        QCoreApplication::processEvents();
        // The picture is named after the window's object name, so two windows with the same name
        // would overwrite each other's file.
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(w->objectName() + QStringLiteral(".png"))));
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // Buttons without a caption or not on screen have nothing that could be cut off.
            if (b->text().isEmpty() || !b->isVisibleTo(w.get()) || !b->isVisible())
                continue;
            // Compares the bare text width, without the allowance for icon and margin used for the
            // main window.
            const int need = QFontMetrics(b->font()).horizontalAdvance(b->text());
            EXPECT_LE(need, b->width()) << w->objectName().toStdString() << " " << b->text().toStdString();
        }
        // Hidden after its turn, so one of these windows is on screen at a time.
        w->hide();
    }
}

} // namespace

#include "mainform_test.moc"
