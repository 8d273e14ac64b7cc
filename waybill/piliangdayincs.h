#pragma once
// The dialog "批量打印参数": how many waybills one batch run prints and
// whether the batch list is reloaded once they are printed. A small count
// lets the user check the first sheets and correct the paper before the rest.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class PiLiangDaYinCS : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("PiLiangDaYinCS");
    // Largest count of one run.
    static constexpr int kMaxCount = 32767;

    explicit PiLiangDaYinCS(QWidget *parent = nullptr);

    // Shows the dialog modal over aa with the count dayinsl and the flag
    // ZhuanYi. After 确定 the three are handed back and the result is true;
    // closed by its close box, nothing changes and the result is false.
    static bool jk1(QWidget *aa, QString &KaiShiDanHao, QString &dayinsl, bool &ZhuanYi);

    // The steps of jk1 before the dialog shows.
    void setUp(const QString &dayinsl, bool ZhuanYi);
    // 确定: the count must be a whole number from 1 to 32767.
    void PushButton1_Click();
    bool check_shuliang();
    bool confirmed() const { return m_confirmed; }
    QString startNumber() const { return m_kaiShiDanHao; }
    QString countText() const { return m_dayinsl; }
    bool flag() const { return m_zhuanYi; }

    // A count as typed (after the usual text cleaning) when it is a whole
    // number from 1 to kMaxCount; 0 otherwise.
    static int countOf(const QString &text);

    // ---- controls (object names as below)
    QLabel *Label3;        // heading
    QLabel *Label2;        // "每次打印数量："
    QComboBox *ComboBox1;  // editable count box
    QLabel *Label4;        // "条"
    QLabel *Label1;        // "起始单号：" (hidden)
    QLineEdit *FlatEdit1;  // start number (hidden)
    QCheckBox *SSCheck1;   // "打印完成后，自动转移到已打印。"
    QLabel *SSPanel1;      // tip line
    QFrame *Line1;
    QPushButton *PushButton1; // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTip(const QString &text, const QString &color);

    bool m_confirmed = false;
    bool m_zhuanYi = true;
    QString m_kaiShiDanHao;
    QString m_dayinsl;
};
