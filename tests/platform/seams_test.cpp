#include "platform/seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A box opens centred over the window the clerk is using: the active one, and
// while none is active (a question asked from a timer) still a shown window,
// never the main window hidden behind a waybill run.
TEST(MessageBoxPlace, OverTheWindowInUseNeverAHiddenOne) {
    platform::setMsgBoxAnswerer(nullptr);
    QWidget main, work;
    main.show();
    work.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&work));
    main.hide();
    EXPECT_EQ(platform::dialogParent(), &work);

    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(platform::dialogParent(), &work);

    // The real box, answered by a click once it shows.
    QWidget *over = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                poll.stop();
                over = box->parentWidget();
                box->button(QMessageBox::Yes)->click();
                return;
            }
    });
    poll.start(10);
    EXPECT_EQ(platform::msgbox(QStringLiteral("已经是最后一条单据了！"), platform::MsgIcon::Question,
                               platform::MsgButtons::YesNo),
              platform::MsgResult::Yes);
    EXPECT_EQ(over, &work);

    work.hide();
    EXPECT_EQ(platform::dialogParent(), nullptr);
}

} // namespace
