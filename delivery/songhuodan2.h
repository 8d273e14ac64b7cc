#pragma once
// The delivery-note entry window 送货开单 (SongHuoDan2): a view over the note
// model. The model holds the note, its lines and its routines; this window
// shows it, hands the user's edits to it and lays the cell editor over the
// line grid. Every routine a user reaches is public, so tests drive it.
#include "core/notelines.h"
#include "delivery/songhuodanmodel.h"
#include "platform/controls/controls.h"

#include <QDialog>
#include <QMap>
#include <array>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace platform { class Grid; class RecordSet; }

namespace delivery {

// The window is the lines a product picker fills (core::NoteLines).
class SongHuoDan2 : public QDialog, public core::NoteLines {
    Q_OBJECT
public:
    explicit SongHuoDan2(QWidget *parent = nullptr);
    ~SongHuoDan2() override;
    static inline const QString kName = QStringLiteral("SongHuoDan2");

    SongHuoDanModel model;

    // ---- header
    std::array<platform::FlatEdit *, 24> Text1{};
    std::array<QLabel *, 24> Label8{}; // captions of the spare fields (16-19, 21-23)
    std::array<QComboBox *, 4> Combo1{};
    QLineEdit *Text4;             // 送货日期
    QCalendarWidget *rq1;
    QPushButton *Command4, *Command5, *Command6; // 选择客户, ▼ date, ▼ customer
    QFrame *Frame4;               // status stamp
    QLabel *Label2_0;
    // ---- commands
    QMap<int, QPushButton *> Command1; // 16 保存, 18 关闭, 20-27
    std::array<QPushButton *, 2> Command2{}; // + 添加行, - 删除行
    std::array<QPushButton *, 2> PushButton{}; // 打印预览, 直接打印
    std::array<QPushButton *, 2> Button1{};    // 查找, 参数设置
    QMenu *menuCanShu, *menuBiaoGe;
    QAction *actJieMian, *actDaYin, *actShanChu; // 界面参数设置, 打印参数设置, 删除此行
    // ---- totals and who/when
    std::array<QLabel *, 3> Label{};
    QWidget *frmeqh, *frmesk, *frmezf;
    // ---- line grid, its editor and drop-downs
    platform::Grid *MS1;
    platform::FlatEdit *Text3;
    QPushButton *Command3;
    platform::Grid *Grid1; // products
    QFrame *Frame3;
    std::array<QPushButton *, 3> SSCommand2{}; // 添加, 编辑, 置空
    platform::Grid *Grid2; // units

    // Shows everything the model holds.
    void showNote();
    // The current cell set by the user or by code: cell entry once, then
    // the editor over the cell where the model left it.
    void enterCell(int row, int col);
    // A click on a grid cell: entry, then the editor with the cell's text.
    void MS1_Click(int row, int col);
    // Keys in the editor: Qt::Key_Left/Up/Right/Down, Qt::Key_Return.
    // True when the key was taken.
    bool Text3_Key(int key);
    void Command3_Click();

    // Product drop-down: loads it with a filter; puts its current product
    // into the line.
    void Grid1_jz(const QString &filter);
    void Grid1_DblClick();
    // 添加 (0), 编辑 (1), 置空 (2) under the product drop-down.
    void SSCommand2_Click(int index);
    // The drop-down's current product in the product dialog for editing.
    void up_CP();
    // A double click in the editor: the product list picks into the line
    // (columns 1 and 2 only).
    void Text3_DblClick();
    // The reference prices of the current line (▼ in 单价).
    void openCanKaoJiaGe();
    void load_DanWei();
    void Grid2_DblClick(int row);

    void Command1_Click(int index);
    void Command2_Click(int index);
    void Button1_Click(int index);
    // The customer list as picker (选择客户, ▼, double click on the name).
    void pickCustomer();
    void Command5_Click();
    void rq1_Click(const QDate &date);

    // The record set of the product drop-down.
    std::shared_ptr<const platform::RecordSet> rsChanPin;
    bool productsShown() const;

    // ---- the lines as a product picker fills them
    QString lineText(int row, int col) const override;
    void setLineText(int row, int col, const QString &text) override;
    void jsJinE() override;
    void TongJiJinE() override;
    void hideProductList() override;
    void czDB_Temp() override;

    // Esc and every other way out close the window through closeEvent,
    // which asks about an edited note as 关闭 does.
    void reject() override;
    // Closes the product list, the unit list or the calendar, whichever is
    // open; False when none is.
    bool closeInnermost();

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showGrid();
    void showTotals();
    void layEditor();
    void hideEditing();
    void showProducts(bool shown);
    void afterCheck();
    // Next visible column from col in direction step, 0 when none.
    int visibleCol(int col, int step) const;
    void Text3_Change(const QString &text);
    void moveTo(int row, int col);
    // The record of the drop-down's current row, -1 when it lists nothing.
    int currentProduct() const;

    bool m_sync = false;
    bool m_closing = false; // closeEvent has let the window go
};

} // namespace delivery
