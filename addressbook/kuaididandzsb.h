#pragma once
// The single address recognition window: a recipient pasted from an online
// shop's order is split into boxes the user can check and correct; 确定
// writes them into the recipient boxes of the waybill window that owns it.
#include <QDialog>
#include <QVector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class KuaiDiDanDZSB : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("KuaiDiDanDZSB");
    // The text of 示例: name, mobile, landline, address and postcode (invented).
    static const QString kSample;

    // parent: the waybill window the result is written into.
    explicit KuaiDiDanDZSB(QWidget *parent = nullptr);

    QPlainTextEdit *Text1;       // the paste box
    // Result boxes: 0 公司名称, 1 收货人, 2 地址, 3 邮编, 4 手机, 5 座机,
    // 6 省, 7 市, 8 区县, 9 大头笔.
    QVector<QLineEdit *> Text2;
    QVector<QPushButton *> PushButton; // 0 确定, 1 取消, 2 识别地址>>>>, 3 示例

    // 0 fills the waybill and closes, 1 closes, 2 recognises, 3 recognises
    // the sample. Ignored while a recognition runs (it yields to the event
    // loop), except closing.
    void PushButton_Click(int index);
    // Recognises the paste box into the result boxes.
    void shibie();
    // Writes the result boxes into the waybill's shown recipient boxes.
    void huitian();

protected:
    void done(int result) override;

private:
    bool m_busy = false;
    bool m_closed = false;
};
