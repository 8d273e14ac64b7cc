/*
 * Drives the main window's buttons and one menu action as a user would and checks which window
 * results. The fixture registers the windows and answers modal ones, so no test waits for input.
 * The waybill window is not handed back by the main window; the tests find it among the
 * application's visible top-level windows.
 */
#include "app/mainform.h"
#include "app/registry.h"
#include "waybill/kuaididan.h"

#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kSample = QStringLiteral("通用快递单(样例)");

KuaiDiDan *openWaybill() {
    // A closed window may stay in this list until it is deleted, so only a visible one counts as
    // open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *k = qobject_cast<KuaiDiDan *>(w); k && k->isVisible())
            return k;
    return nullptr;
}

class MainFormPath : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        app::registerWindows();
        // Answers each modal window at once with 0; a test that wants to see the window installs
        // its own answerer later.
        platform::setModalAnswerer([](QWidget *) { return 0; });
        main = std::make_unique<MainForm>();
        main->show();
    }
    void TearDown() override {
        // The waybill window goes first and its deferred deletion is carried out before the main
        // window is destroyed. The answerer stays until both are gone.
        if (KuaiDiDan *k = openWaybill())
            k->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        platform::setModalAnswerer(nullptr);
        HomeTest::TearDown();
    }
    std::unique_ptr<MainForm> main;
};

TEST_F(MainFormPath, WithoutADefaultTemplateSinglePrintAsksForOne) {
    // Takes the default flag from all templates, so the print button has none to fall back on.
    MainModule::db().exec(QStringLiteral("update KD_快递单模板 set 默认=''"));
    main->SSCommand2_Click(4);
    ASSERT_FALSE(boxes->calls.empty());
    EXPECT_EQ(boxes->calls[0].text, QStringLiteral("必须选择一个默认格式"));
    EXPECT_EQ(openWaybill(), nullptr);
    EXPECT_TRUE(main->isVisible());
}

struct PathCase {
    int button;
    bool batch;
    const char *title;
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << "button " << c.button; }

class MainFormOpens : public MainFormPath, public ::testing::WithParamInterface<PathCase> {};

TEST_P(MainFormOpens, TheWaybillWindowOnTheSampleTemplate) {
    main->SSCommand2_Click(GetParam().button);
    KuaiDiDan *k = openWaybill();
    ASSERT_NE(k, nullptr) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes->calls.empty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(k->Text2->text(), kSample);
    EXPECT_EQ(k->windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(k->Frame3->isVisible(), GetParam().batch);
    EXPECT_EQ(k->PushButton[4]->isVisible(), !GetParam().batch); // 淘宝地址识别
    EXPECT_FALSE(main->isVisible());
    k->close();
    EXPECT_TRUE(main->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainFormOpens,
                         ::testing::Values(PathCase{4, false, "快递单-单张打印"}, PathCase{7, true, "快递单-批量打印"}));

TEST_F(MainFormPath, SystemInitialisationMenuOpensTheClearingWindow) {
    QString opened;
    // Replaces the fixture's answerer to note the name of the window the menu action opens.
    platform::setModalAnswerer([&opened](QWidget *w) {
        opened = w->objectName();
        return 0;
    });
    ASSERT_TRUE(main->actChuShiHua->isEnabled());
    main->actChuShiHua->trigger();
    EXPECT_EQ(opened, QStringLiteral("KuaiDiDanClear"));
}

} // namespace
