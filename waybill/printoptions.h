#pragma once
// The print options dialog "打印选项": printer, copies, offsets, orientation
// and paper of a waybill report, kept per template in printerset.ini so each
// courier form keeps its own calibration. On 确定 the values go into the
// report's printer settings and the caller prints; on 取消 nothing changes.
#include <QDialog>
#include <QString>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace platform::report { class Report; }

class PublicPrinterSet : public QDialog {
    Q_OBJECT
public:
    explicit PublicPrinterSet(QWidget *parent = nullptr);

    // The one public operation: shows the dialog modal over aa for report rpt
    // and settings section MoBanMC; DaYinTag tells whether the caller may print.
    static void jk(QWidget *aa, platform::report::Report *&rpt, bool &DaYinTag, const QString &MoBanMC);

    // The steps of jk before the dialog shows: keeps the report and the
    // section, then fills the boxes (Form_Load).
    void setUp(platform::report::Report *rpt, const QString &MoBanMC);
    void Form_Load();
    // 0 确定, 1 取消.
    void PushButton_Click(int index);
    // 0 纵向, 1 横向, 2 自动.
    void RadioButton1_Click(int index);
    // A nudge menu item by its name: "z1".."z5", "y1".."y5", "s1".."s5", "x1".."x5".
    void nudge(const QString &item);
    bool outcome() const { return m_outcome; }

    // The system's default printer (mdl_Printer2::get_MoRenDaYinJi).
    static QString get_MoRenDaYinJi();
    // A number as the dialog writes it: at most 15 significant digits, no
    // trailing zeros.
    static QString numberText(double v);

    // ---- controls (object names Combo1, Text1_0 … Text1_4, RadioButton1_0 …)
    QComboBox *Combo1;
    QVector<QLineEdit *> Text1;
    QLabel *Label3;
    QPushButton *Command1;
    QPushButton *Command3;
    QLabel *Label9;
    QLabel *Label10;
    QVector<QRadioButton *> RadioButton1;
    QVector<QLabel *> Image1; // 0: 横向 picture, 1: 纵向 picture
    QVector<QPushButton *> PushButton;
    QMenu *ypy; // "右偏移"
    QMenu *xpy; // "下偏移"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QString orientationCode() const;

    platform::report::Report *m_report = nullptr;
    QString m_section;
    bool m_outcome = false;
    // What the boxes showed right after filling: only changes are written.
    QString m_openPrinter, m_openRight, m_openDown, m_openOrientation, m_openWidth, m_openHeight;
};

namespace mdl_Printer2 {
// The name of the system's default printer ("" when there is none).
QString get_MoRenDaYinJi();
} // namespace mdl_Printer2
