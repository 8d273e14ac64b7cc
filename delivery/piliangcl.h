#pragma once
// The batch windows of delivery notes: signing back many notes by number
// (PiLiangHK, "批量签回单据录入"), printing the ticked notes of a list in one run
// (PiLiangDaYin, "批量打印") and the user's default printer (Printer_set).
#include "delivery/noterecord.h"

#include <QDialog>
#include <QSet>
#include <QVector>
#include <memory>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
namespace report { class Report; }
} // namespace platform

namespace delivery {

// A scanner types a number and Enter into `text`; an accepted note is listed
// with its delivery date and the sign-back date of Text4 at that moment. 确定
// signs back every listed note with its own row's date and the operator; a
// note whose state changed after its scan, or that was deleted since (also
// when a new note took its number), is left alone and named.
class PiLiangHK : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangHK(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("PiLiangHK");

    QLineEdit *text;   // the number entry
    QLineEdit *Text4;  // 签回日期, "yyyy-mm-dd"
    QPushButton *Command5; // ▼ shows or hides the calendar
    QFrame *SSFrame1;
    QCalendarWidget *rq1;
    platform::Grid *fpSpread1; // 送货单号, 送货日期, 签回日期
    QLabel *Label[3];
    QPushButton *Command[2]; // 0 确定, 1 取消

    // Enter in the number box.
    void text_Enter();
    // True when the note exists and may be signed back; its own box otherwise.
    bool check_DanHao(const QString &number);
    void Command_Click(int index);
    void Command5_Click();
    // 0 when the note took the state, date and operator; 1 after the error
    // box; 2 when it left the states it was accepted in since it was scanned,
    // 3 when it was deleted since (nothing written).
    int up_ZhuangTai(const QString &state, const NoteRef &note, const QString &date);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    void resetList();
    QString m_checkedDate; // 送货日期 of the note last accepted by check_DanHao
    qint64 m_checkedKey = 0; // and its key
    QVector<qint64> m_keys; // the key of each listed note, by row
    QSet<qint64> m_signed;  // keys of the notes this window has signed back
};

// The notes of the ticked states, a tick column in front; 立即打印 asks for the
// printer once (the default printer first, or "PDF 文件": one file for the
// run) and prints every ticked note in list order, one after another.
class PiLiangDaYin : public QDialog {
    Q_OBJECT
public:
    explicit PiLiangDaYin(QWidget *parent = nullptr);
    ~PiLiangDaYin() override;
    static inline const QString kName = QStringLiteral("PiLiangDaYin");

    QFrame *Frame;
    QCheckBox *SSCheck[4]; // 未打印, 已打印, 已签回, 已收款
    QPushButton *Button1[5]; // 查询, 立即打印, 全选中, 全取消, 设置默认打印机
    QLabel *Label1;
    platform::Grid *Grid1; // 选择, then the eight list columns
    std::unique_ptr<platform::report::Report> Report;
    QString strGeShi, XSDanJia;
    NoteRef current; // the note being printed

    void jiazai();
    void SSCheck_Click();
    void Button1_Click(int index);
    void pl_print();
    void Report_PrintEnd();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool anyTicked() const;
    void rebuild();
    void layoutGrid();
};

// "设置默认打印机": the printers as "name,driver,port"; 设为默认 makes the chosen
// one the user's default printer for programs started afterwards.
class Printer_set : public QDialog {
    Q_OBJECT
public:
    explicit Printer_set(QWidget *parent = nullptr);

    QLabel *Label[2];
    QComboBox *Combo1;
    QPushButton *Command[2]; // 0 设为默认, 1 关闭

    void Command_Click(int index);
};

} // namespace delivery
