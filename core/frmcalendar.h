#pragma once
// A small date picker: a month of day numbers with year and month lists and
// the weekday of the chosen day. Nothing in the program opens it yet.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class frmcalendar : public QDialog {
    Q_OBJECT
public:
    explicit frmcalendar(QWidget *parent = nullptr);

    QComboBox *cboyear;  // "1960" … "2060"
    QComboBox *cbomonth; // "一月" … "十二月"
    QLabel *lblnumber[31]; // "1" … "31", object names lblnumber_0 … lblnumber_30
    QLabel *lblday;
    QLabel *lbldate;
    QPushButton *cmdok;
    QPushButton *cmdcancel;

    // The chosen day of month.
    qint16 chosenDay() const { return m_day; }
    // Shows labels up to the last day of the listed year and month.
    void recountDays();
    // A click on day label index (0 … 30).
    void lblnumber_Click(int index);
    // year/month/day of the lists and the chosen day as a general date
    // ("2024/2/29"); the window stays open.
    QString cmdok_Click();
    void cmdcancel_Click();

    // "星期天" … "星期六".
    static QString weekdayText(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate listedDate(int day) const;
    qint16 m_day = 1;
};
