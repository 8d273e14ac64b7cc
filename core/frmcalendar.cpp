/*
 * Builds a dialog in which a day is picked from up to 31 clickable labels under a year list and a
 * month list. The lists hold no date of their own: their indexes are turned into a year and month
 * whenever one is needed, while the chosen day is kept apart in m_day. A change in either list
 * recounts which labels are shown, and a click on a label arrives through the event filter, sets
 * m_day and refreshes the two texts. Confirming joins the lists and m_day into one text.
 */
#include "core/frmcalendar.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// List index 0 stands for this year, so index 64 is 2024. Filling the list, choosing today and
// reading the lists back must all use the same base.
constexpr int kFirstYear = 1960;
constexpr int kLastYear = 2060;
} // namespace

frmcalendar::frmcalendar(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmcalendar"));
    setWindowTitle(QStringLiteral("Calendar"));

    cboyear = new QComboBox(this);
    cboyear->setObjectName(QStringLiteral("cboyear"));
    cbomonth = new QComboBox(this);
    cbomonth->setObjectName(QStringLiteral("cbomonth"));
    auto *yearLabel = new QLabel(QStringLiteral("年份&Y"), this);
    // The buddy lets the letter after & in the label's text move the focus to the list.
    yearLabel->setBuddy(cboyear);
    auto *monthLabel = new QLabel(QStringLiteral("月份&M"), this);
    monthLabel->setBuddy(cbomonth);

    auto *top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(cboyear);
    top->addWidget(monthLabel);
    top->addWidget(cbomonth);

    auto *grid = new QGridLayout;
    for (int i = 0; i < 31; ++i) {
        QLabel *l = new QLabel(QString::number(i + 1), this);
        l->setObjectName(QStringLiteral("lblnumber_%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(28, 22);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        // Seven to a row by number, not by weekday: day 15 has i = 14 and lands in row 2, column
        // 0, in every month.
        grid->addWidget(l, i / 7, i % 7);
        lblnumber[i] = l;
    }

    lblday = new QLabel(this);
    lblday->setObjectName(QStringLiteral("lblday"));
    lbldate = new QLabel(this);
    lbldate->setObjectName(QStringLiteral("lbldate"));
    cmdok = new QPushButton(QStringLiteral("确  认"), this);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    cmdcancel = new QPushButton(QStringLiteral(" 返   回  "), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));
    // Keeps Enter in the dialog from pressing either button by itself.
    cmdok->setAutoDefault(false);
    cmdcancel->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblday);
    bottom->addWidget(lbldate, 1);
    bottom->addWidget(cmdok);
    bottom->addWidget(cmdcancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    // Connected before the lists are filled, so adding the first item already runs recountDays().
    // The day labels and both lists must therefore exist by now.
    connect(cboyear, &QComboBox::currentIndexChanged, this, [this] { recountDays(); });
    connect(cbomonth, &QComboBox::currentIndexChanged, this, [this] { recountDays(); });
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });

    // Load: today is chosen and listed.
    const QDate today = QDate::currentDate();
    m_day = qint16(today.day());
    for (int y = kFirstYear; y <= kLastYear; ++y)
        cboyear->addItem(QString::number(y));
    for (const char *m : {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月",
                          "十二月"})
        cbomonth->addItem(QString::fromUtf8(m));
    cboyear->setCurrentIndex(today.year() - kFirstYear);
    cbomonth->setCurrentIndex(today.month() - 1);
    recountDays();
    lblday->setText(weekdayText(today));
}

QString frmcalendar::weekdayText(const QDate &date) {
    static const char *names[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    if (!date.isValid())
        return QString();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0, the head of the
    // table. 2024/2/29 gives 4, "星期四".
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

QDate frmcalendar::listedDate(int day) const {
    return QDate(kFirstYear + cboyear->currentIndex(), cbomonth->currentIndex() + 1, day);
}

void frmcalendar::recountDays() {
    // 28 also stands when no tried date is valid, as while the month list is still empty and its
    // index of -1 gives month 0.
    int last = 28;
    for (int d = 28; d <= 32; ++d)
        if (listedDate(d).isValid())
            last = d;
    // Hide first, then show up to the last day. For February 2024 last is 29: indexes 28 to 30 are
    // hidden, then 27 and 28 shown.
    for (int i = 28; i < 31; ++i)
        lblnumber[i]->hide();
    for (int i = 27; i < last; ++i)
        lblnumber[i]->show();
}

void frmcalendar::lblnumber_Click(int index) {
    if (index < 0 || index > 30)
        return;
    m_day = qint16(index + 1);
    const QDate date = listedDate(m_day);
    lblday->setText(weekdayText(date));
    lbldate->setText(date.isValid() ? QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day())
                                    : QString());
}

QString frmcalendar::cmdok_Click() {
    const int year = kFirstYear + cboyear->currentIndex();
    const int month = cbomonth->currentIndex() + 1;
    // m_day is kept when the lists change, so 31 chosen in January and then February listed makes
    // no valid date here.
    const QDate date(year, month, m_day);
    // A text that is no date stays as it is, as general-date formatting leaves it.
    if (!date.isValid())
        return QStringLiteral("%1/%2/%3").arg(year).arg(month).arg(m_day);
    return date.toString(QStringLiteral("yyyy/M/d"));
}

void frmcalendar::cmdcancel_Click() { close(); }

bool frmcalendar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 31; ++i) {
            if (watched == lblnumber[i]) {
                lblnumber_Click(i);
                // The release is used up here; other events go on to QDialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
