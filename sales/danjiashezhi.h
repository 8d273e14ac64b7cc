#pragma once
// Per-customer prices of one product (DT_客户单价): the window DanJiaSheZhi,
// opened from the product list, and its dialog DanJiaByKeHuAdd. Rows are
// listed where a customer has the row's 客户编码; the price is kept as typed.
#include <QDialog>
#include <QMap>
#include <QPointer>
#include <array>
#include <memory>

class ChanPin;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Grid;
class RecordSet;
} // namespace platform

class DanJiaSheZhi : public QDialog {
    Q_OBJECT
public:
    // The prices window of the product list `list`, which it steps through.
    explicit DanJiaSheZhi(ChanPin *list = nullptr, QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("DanJiaSheZhi");

    // 0, 1, 2, 6, 7 captions; 3 产品编号 (the key of the list), 4 产品名称,
    // 5 规格, 8 单价, 9 成本价 of the shown product.
    std::array<QLabel *, 10> Label1{};
    QLabel *Label2;
    platform::Grid *Grid1;
    QMap<int, QPushButton *> PushButton1; // 0 删除, 1 新增, 2 修改
    QMap<int, QPushButton *> PushButton2; // 0 上一产品, 1 下一产品

    // The prices of the product in Label1(3), for customers that have them.
    void load_kdj();
    bool isEmpty() const;
    QString currentText(const QString &field) const;
    void PushButton1_Click(int index);
    void PushButton2_Click(int index);
    // Deletes the current price row; false after its error box.
    bool del();

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void openDialog(bool edit);
    QPointer<ChanPin> m_list;
    std::shared_ptr<const platform::RecordSet> m_rs;
};

class DanJiaByKeHuAdd : public QDialog {
    Q_OBJECT
public:
    explicit DanJiaByKeHuAdd(DanJiaSheZhi *owner = nullptr, QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("DanJiaByKeHuAdd");

    // text1(0) 客户名称, (1) 单价, (3) 客户编码; the remark text1_2.
    std::array<QLineEdit *, 4> text1{};
    QPlainTextEdit *text1_2;
    QLineEdit *Text2; // 产品编号
    // 0 保存增加, 1 保存修改, 2 取消, 4 选择 (the customer pick).
    QMap<int, QPushButton *> PushButton1;

    // Add or edit mode: the one visible save button.
    void setMode(bool edit);
    // A customer picked (with a customer code) and a price that is a number;
    // false after a box that says what is missing, with its box focused.
    bool check_entries();
    // False after "对于此产品，该客户的单价已经设置，不能重复设置。".
    bool input_check();
    bool insert_kdj();
    bool up_kdj();
    void PushButton1_Click(int index);

private:
    QPointer<DanJiaSheZhi> m_owner;
};
