#pragma once
// Tracking-number entry: walks the rows of the printed-waybill history list
// and stores the courier's number (typed or scanned) of each one.
//
// It works on the list grid it is given: its rows as they were loaded and its
// current row, which moves along with this window.
#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
}

class KuaiDiDanDanHao : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanDanHao(QWidget *parent = nullptr);

    static inline const QString kName = QStringLiteral("KuaiDiDanDanHao");

    QLineEdit *Text1;     // 流水号 of the row shown, read-only
    QLabel *Label3_0;     // summary: recipient, mobile, address
    QLineEdit *FlatEdit1; // the tracking number
    QLabel *Label1, *Label2;
    std::array<QPushButton *, 2> Command1; // 前一单, 后一单
    QPushButton *PushButton_0;             // 保存！

    // Shows the list's current row and runs modal over a; returns when closed.
    void jk2(QWidget *a, platform::Grid *rsd);
    // The part of jk2 before the window is shown.
    void prepare_jk2(platform::Grid *rsd);
    // Shows the given key and summary without a list, modal over a.
    void jk(QWidget *a, const QString &lsh, const QString &xm, const QString &sjh, const QString &dz);

    // Writes the number of the box for the key of the box.
    bool updateDanHao();
    // 0 前一单 (the next older row), 1 后一单 (the next newer row).
    void Command1_Click(int index);
    void PushButton_Click(int index);

    // The list row shown, 0 when none.
    int shownRow() const { return m_row; }

private:
    void showRow(int row);
    QString field(int row, const QString &name, bool *ok) const;

    platform::Grid *m_grid = nullptr;
    int m_row = 0;
};
