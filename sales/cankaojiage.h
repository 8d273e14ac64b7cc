#pragma once
// The reference prices of the current delivery-note line: the product's own
// price, this customer's price and the last price the customer paid. The
// chosen one goes into the opener's cell editor Text3 as if typed.
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

class CanKaoJiaGe : public QDialog {
    Q_OBJECT
    // Set by the opener before it shows the window (all emptied on closing).
    Q_PROPERTY(QString strKhbm MEMBER strKhbm)
    Q_PROPERTY(QString strKhmc MEMBER strKhmc)
    Q_PROPERTY(QString strCpbh MEMBER strCpbh)
    Q_PROPERTY(QString strCpmc MEMBER strCpmc)
    Q_PROPERTY(QString strGuige MEMBER strGuige)
    Q_PROPERTY(QString strDw MEMBER strDw)
    Q_PROPERTY(QString strHH MEMBER strHH)
    // The window whose Text3 takes the chosen price.
    Q_PROPERTY(QWidget *opener READ openerWidget WRITE setOpener)
public:
    explicit CanKaoJiaGe(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("CanKaoJiaGe");

    QString strKhbm, strKhmc, strCpbh, strCpmc, strGuige, strDw, strHH;
    QWidget *openerWidget() const { return m_opener; }
    void setOpener(QWidget *w) { m_opener = w; }

    // Label2(0) customer, (1) general price, (2) this customer's price, (3) last price.
    std::array<QLabel *, 4> Label2{};
    std::array<QLabel *, 3> SSPanel1{}; // product name, size (规格), unit
    std::array<QRadioButton *, 3> SSOption{};
    QMap<int, QPushButton *> PushButton; // 0 确定, 1 取消

    // Fills the window from the variables.
    void setForm();
    QString getTongYongJia() const;
    QString getXuanZeJia() const;
    void PushButton_Click(int index);

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    QPointer<QWidget> m_opener;
};
