#pragma once
// Tracking-number entry: walks the rows of the printed-waybill history list
// and stores the courier's number (typed or scanned) of each one.
//
// It works on the history list it is given: the rows as the list loaded
// them, each named by its key and print stamp, and the list's current row,
// which moves along with this window. The number shown is the one the row
// holds now.
#include "core/loadedrow.h"

#include <QDialog>
#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class KuaiDiDanList;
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
    void jk2(QWidget *a, KuaiDiDanList *rsd);
    // The part of jk2 before the window is shown.
    void prepare_jk2(KuaiDiDanList *rsd);
    // Shows the given key and summary without a list, modal over a.
    void jk(QWidget *a, const QString &lsh, const QString &xm, const QString &sjh, const QString &dz);

    // Writes the number of the box into the row shown, named as loaded; a
    // row gone meanwhile is said so and nothing is written (false).
    bool updateDanHao();
    // 0 前一单 (the next older row), 1 后一单 (the next newer row).
    void Command1_Click(int index);
    void PushButton_Click(int index);

    // The list row shown, 0 when none.
    int shownRow() const { return m_row; }
    // A number was stored or a row found gone: the list is out of date.
    bool listChanged() const { return m_listChanged; }

private:
    void showRow(int row);
    QString field(int row, const QString &name, bool *ok) const;
    // The number the shown row holds now; none when it is gone.
    std::optional<QString> storedNumber() const;

    KuaiDiDanList *m_list = nullptr;
    platform::Grid *m_grid = nullptr;
    int m_row = 0;
    std::optional<core::LoadedRow> m_loaded; // the row shown
    bool m_listChanged = false;
};
