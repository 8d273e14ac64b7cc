// The delivery windows as a clerk sees them: at their opening size no
// caption, time or listed value is cut off.
#include "app/registry.h"
#include "core/dates.h"
#include "core/mainmodule.h"
#include "delivery/piliangcl.h"
#include "delivery/songhuodan2.h"
#include "platform/grid/grid.h"
#include "tests/common/cuttexts.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <functional>
#include <memory>

namespace {

using testenv::cutTexts;

platform::Database &db() { return MainModule::db(); }

// Shows a window at a size: inside a host, as the test screen is smaller than
// the window and would shrink it.
void layOut(QWidget *host, QWidget *w, QSize size) {
    host->show();
    w->setParent(host, Qt::Widget);
    w->setGeometry(QRect(QPoint(0, 0), size));
    w->show();
    QApplication::processEvents();
}

// Cells of a grid wider than their column.
QStringList cutCells(const platform::Grid *g) {
    QStringList out;
    const QFontMetrics fm(g->font());
    for (int c = 1; c <= g->maxCols(); ++c)
        for (int r = 0; r <= g->maxRows(); ++r)
            if (fm.horizontalAdvance(g->text(c, r)) > platform::Grid::widthToPixels(g->colWidth(c)) - 4)
                out << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(g->text(c, r));
    return out;
}

class Layout : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        app::registerWindows();
        MainModule::CaoZuoYuan_ID = QStringLiteral("1");
        MainModule::CaoZuoYuan_MC = QStringLiteral("系统管理员");
        clock = std::make_unique<core::dates::FixedClock>(QDateTime(QDate(2027, 3, 5), QTime(9, 30, 0)));
        const char *states[] = {"未打印", "已签回", "已收款", "已作废"};
        for (int i = 0; i < 4; ++i)
            db().exec(QStringLiteral("insert into T_开单_主信息 (送货单号, 送货日期, 客户名称, 数量, 金额, 制单时间, 制单人, "
                                     "单据状态, 签回人, 签回时间, 收款人, 收款时间, 作废人, 作废时间) values (?, '2027-03-05', "
                                     "'上海市浦东新区张江高科技园区五金机电有限公司', 12345.5, '98765.43', '2027-03-05 09:00:00', "
                                     "'系统管理员', ?, '系统管理员', '2027-03-06 10:11:12', '系统管理员', '2027-03-07 10:11:12', "
                                     "'系统管理员', '2027-03-08 10:11:12')"),
                      {QStringLiteral("SHD-2027030500%1").arg(i + 1), QString::fromUtf8(states[i])});
    }
    void TearDown() override {
        clock.reset();
        HomeTest::TearDown();
    }
    std::unique_ptr<core::dates::FixedClock> clock;
};

TEST_F(Layout, EntryWindowShowsWholeCaptionsAndTimes) {
    // The design size and a larger one; a new note and stored notes with
    // each who/when panel.
    for (const QSize &size : {QSize(956, 560), QSize(1280, 760)})
        for (const QString &number : {QString(), QStringLiteral("SHD-20270305001"), QStringLiteral("SHD-20270305003"),
                                     QStringLiteral("SHD-20270305004")}) {
            SCOPED_TRACE(number.toStdString() + " " + std::to_string(size.width()));
            QWidget host;
            delivery::SongHuoDan2 w;
            if (!number.isEmpty()) {
                w.model.load_data(number);
                w.showNote();
            }
            layOut(&host, &w, size);
            EXPECT_EQ(cutTexts(&w), QStringList());
        }
}

TEST_F(Layout, PaidNoteShowsThePaymentPanelInFrontOfTheSignBackPanel) {
    QWidget host;
    delivery::SongHuoDan2 w;
    w.model.load_data(QStringLiteral("SHD-20270305003"));
    w.showNote();
    layOut(&host, &w, QSize(956, 560));
    ASSERT_TRUE(w.frmeqh->isVisible() && w.frmesk->isVisible());
    EXPECT_EQ(w.frmeqh->geometry(), w.frmesk->geometry()); // one place, as designed
    QWidget *bar = w.frmesk->parentWidget();
    const QImage both = bar->grab(w.frmesk->geometry()).toImage();
    w.frmeqh->hide();
    QApplication::processEvents();
    EXPECT_TRUE(both == bar->grab(w.frmesk->geometry()).toImage()) << "the panel behind shows through";
}

// The entry window's buttons keep their places whatever the note's state
// shows: a save that brings the state commands, and a state command that
// swaps one of them for its pair, move no other button.
TEST_F(Layout, EntryWindowButtonsKeepTheirPlaces) {
    QWidget host;
    delivery::SongHuoDan2 w;
    layOut(&host, &w, QSize(956, 560));
    const auto places = [&w] {
        QMap<QString, QRect> at;
        for (auto *b : w.findChildren<QPushButton *>())
            if (b->isVisible())
                at.insert(b->objectName(), QRect(b->mapTo(&w, QPoint(0, 0)), b->size()));
        return at;
    };
    const QMap<QString, QRect> fresh = places();
    ASSERT_TRUE(fresh.contains(QStringLiteral("PushButton_1")));

    // A note saved, then shown again (保存, 否): 签回, 作废 and 收款 appear.
    auto &m = w.model;
    m.Text1[1] = QStringLiteral("甲");
    const std::pair<int, const char *> line[] = {{1, "P1"}, {2, "螺丝"}, {4, "个"}, {5, "2"}, {6, "3"}};
    for (auto [col, text] : line) {
        m.MS1_EnterCell(1, col);
        m.Text3_Change(QString::fromUtf8(text));
    }
    w.showNote();
    boxes->answer = platform::MsgResult::No;
    w.Command1_Click(16);
    QApplication::processEvents();
    ASSERT_EQ(w.Label2_0->text(), QStringLiteral("未打印"));
    const QMap<QString, QRect> saved = places();
    for (auto it = fresh.begin(); it != fresh.end(); ++it)
        EXPECT_EQ(saved.value(it.key()), it.value()) << it.key().toStdString();
    for (const char *added : {"Command1_22", "Command1_24", "Command1_26"}) {
        const QRect r = saved.value(QString::fromLatin1(added));
        ASSERT_TRUE(r.isValid()) << added;
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            if (it.key() != QLatin1String(added)) {
                EXPECT_FALSE(r.intersects(it.value())) << added << " covers " << it.key().toStdString();
            }
        }
    }

    // 签回: 反签 takes the place of 签回; nothing else moves.
    boxes->answer = platform::MsgResult::Yes;
    w.Command1_Click(22);
    QApplication::processEvents();
    ASSERT_EQ(w.Label2_0->text(), QStringLiteral("已签回"));
    QMap<QString, QRect> signedBack = places();
    EXPECT_EQ(signedBack.take(QStringLiteral("Command1_23")), saved.value(QStringLiteral("Command1_22")));
    QMap<QString, QRect> expected = saved;
    expected.remove(QStringLiteral("Command1_22"));
    EXPECT_EQ(signedBack, expected);
}

TEST_F(Layout, BatchPrintListShowsWholeButtonsAndValues) {
    QWidget host;
    delivery::PiLiangDaYin w;
    layOut(&host, &w, w.size());
    EXPECT_EQ(cutTexts(&w), QStringList());
    for (auto *box : w.SSCheck)
        box->setChecked(true);
    w.Button1_Click(0);
    ASSERT_EQ(w.Grid1->maxRows(), 3);
    EXPECT_EQ(cutCells(w.Grid1), QStringList());
    EXPECT_EQ(cutTexts(&w), QStringList());
}

} // namespace
