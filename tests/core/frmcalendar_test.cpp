/*
 * Drives the calendar window through its public widgets and checks what it shows. The
 * parameterised cases choose a year and month, then look at which day labels remain; the other
 * tests cover the state on opening and a click-through from choosing a day to closing. Year and
 * month are set before a day is clicked, because the date and weekday texts combine all three.
 */
#include "core/frmcalendar.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct MonthCase {
    int year;
    int month;
    int days;
};
void PrintTo(const MonthCase &c, std::ostream *os) { *os << c.year << '-' << c.month; }

class CalendarMonth : public ::testing::TestWithParam<MonthCase> {};

TEST_P(CalendarMonth, ShowsDayLabelsUpToTheLastDay) {
    const MonthCase &c = GetParam();
    frmcalendar w;
    w.cboyear->setCurrentText(QString::number(c.year));
    w.cbomonth->setCurrentIndex(c.month - 1);
    for (int i = 0; i < 31; ++i) {
        QLabel *l = w.findChild<QLabel *>(QStringLiteral("lblnumber_%1").arg(i));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->text(), QString::number(i + 1));
        // The window is never shown here, so isVisible() would be false for every label;
        // isHidden() tells whether the label itself was hidden. For February 2023, i = 27 is the
        // last one kept.
        EXPECT_EQ(!l->isHidden(), i < c.days) << "day " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CalendarMonth,
                         ::testing::Values(MonthCase{2024, 2, 29}, MonthCase{2023, 2, 28}, MonthCase{2000, 2, 29},
                                           MonthCase{2060, 2, 29}, MonthCase{2023, 4, 30},
                                           MonthCase{2023, 12, 31}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "2024_2" here although PrintTo writes "2024-2".
                             return std::to_string(info.param.year) + "_" + std::to_string(info.param.month);
                         });

TEST(Calendar, OpensOnTodayWithItsLists) {
    frmcalendar w;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Calendar"));
    EXPECT_EQ(w.cboyear->count(), 101);
    EXPECT_EQ(w.cboyear->itemText(0), QStringLiteral("1960"));
    EXPECT_EQ(w.cboyear->itemText(100), QStringLiteral("2060"));
    EXPECT_EQ(w.cbomonth->count(), 12);
    EXPECT_EQ(w.cbomonth->itemText(0), QStringLiteral("一月"));
    EXPECT_EQ(w.cbomonth->itemText(11), QStringLiteral("十二月"));
    EXPECT_EQ(w.cboyear->currentText(), QString::number(today.year()));
    EXPECT_EQ(w.cbomonth->currentIndex(), today.month() - 1);
    EXPECT_EQ(w.chosenDay(), today.day());
    static const char *names[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so % 7 moves Sunday to index 0, where
    // the list starts.
    EXPECT_EQ(w.lblday->text(), QString::fromUtf8(names[today.dayOfWeek() % 7]));
    EXPECT_EQ(w.cmdok->text(), QStringLiteral("确  认"));
    EXPECT_EQ(w.cmdcancel->text(), QStringLiteral(" 返   回  "));
}

TEST(Calendar, DayClickConfirmAndReturn) {
    frmcalendar w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.cboyear->setCurrentText(QStringLiteral("2024"));
    w.cbomonth->setCurrentIndex(1);

    // A real click on the label of the 29th.
    QTest::mouseClick(w.lblnumber[28], Qt::LeftButton);
    EXPECT_EQ(w.chosenDay(), 29);
    EXPECT_EQ(w.lblday->text(), QStringLiteral("星期四"));
    EXPECT_EQ(w.lbldate->text(), QStringLiteral("2024年2月29日"));

    // Confirm forms the date and leaves the window open.
    EXPECT_EQ(w.cmdok_Click(), QStringLiteral("2024/2/29"));
    QTest::mouseClick(w.cmdok, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());

    // The argument counts from 0, so this picks the 1st. 1 and 29 February 2024 are 28 days apart
    // and share a weekday, so only the formed date shows the change.
    w.lblnumber_Click(0);
    EXPECT_EQ(w.lblday->text(), QStringLiteral("星期四"));
    EXPECT_EQ(w.cmdok_Click(), QStringLiteral("2024/2/1"));

    QTest::mouseClick(w.cmdcancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
