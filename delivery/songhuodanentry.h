#pragma once
// The spreadsheet product-entry window 送货单: a header of boxes without
// behaviour and a product grid whose rows grow with Down and Enter, whose
// 金额 follows 数量 × 单价, and whose 单位 cells offer the units of measure.
// A double-click on a row picks a product for it from the product list.
// It stores nothing, so no menu or window opens it.
#include <QDialog>
#include <QMap>

class QFrame;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace platform {
class Grid;
}

class SongHuoDan : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("SongHuoDan");
    explicit SongHuoDan(QWidget *parent = nullptr);

    QMap<int, QPushButton *> Command1;  // the command row, 15 关闭 hidden
    QMap<int, QLineEdit *> Text1;       // header boxes 0–6, 10; bottom bar 7, 8
    QComboBox *Combo1[3];
    platform::Grid *fpSpread1;
    QFrame *Frame1, *Frame2;
    QPushButton *Command2[2];           // + 添加行, - 删除行

    // 9 columns, 5 rows, headers and widths, unit drop-downs in column 5.
    void SpreadSetUp();
    void Command2_Click(int index);
    // The product list ("ChanPin") as picker for grid row `row`: the pick
    // fills 产品编号 to 单位 and 单价 by the price rule, without a customer.
    void fpSpread1_DblClick(int col, int row);
    // 金额 of grid row `row`: Val(数量) × Val(单价).
    void jsJinE(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
};
