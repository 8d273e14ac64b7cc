#pragma once
// Products (DT_产品档案): the list window ChanPin and its dialog ChanPinAdd.
//
// The list shows every product with a search box; its left panes narrow the
// list to one product category or to the products priced for one customer.
// It adds, edits and deletes products, opens their per-customer prices,
// prints them through report/产品档案.grf and exports them to a workbook.
// As a picker it fills a delivery-note line (priced by the rule 产品单价)
// or the product boxes of the query window, and closes; standing alone a
// double-click opens the product for editing.
#include "core/listwindow.h"
#include "core/masterdata.h"
#include "core/notelines.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;

namespace platform::report { class Report; }

class ChanPin : public core::ListWindow, public core::ProductPicker {
    Q_OBJECT
public:
    explicit ChanPin(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("ChanPin");
    static inline const QString kPickCaption = QStringLiteral("双击，选择并返回");
    static inline const QString kAllRow = QStringLiteral("显示全部产品");
    // The import window 从EXCEL中导入 opens once it is registered.
    static inline const QString kImportWindow = QStringLiteral("DaoRuExcel");

    QLabel *Label1; // count
    QLabel *Label2;
    QLineEdit *Text1; // search text
    QMap<int, QPushButton *> PushButton1; // 0 导入导出, 1 打印, 2 界面设置
    QMenu *menuDaoRuDaoChu, *menuDaYin;
    QAction *actDaoRu, *actDaoChu, *actYuLan, *actZhiJieDaYin;
    QFrame *Frame2; // the list frame
    QSplitter *SSSplitter1;
    QTabWidget *TabControl1;
    platform::Grid *Grid2; // product categories
    platform::Grid *Grid3; // customers

    // The picker: the opener's name ("SongHuoDan", "ChaXunTJ", else none),
    // the line it fills and the note's customer; emptied when the list closes
    // (the customer stays until the next opener sets it).
    QString lY;
    qint16 HH = 0;
    QString strKeHuBM, strKeHuMC;
    QPointer<QWidget> opener;
    core::NoteLines *lines = nullptr;

    void pickIntoLine(core::NoteLines *target, int hh, const QString &keHuBM, const QString &keHuMC) override;
    // Opens the list as a picker for the window aa named ly ("ChaXunTJ":
    // Text_4 产品编号, Text_5 产品名称, Text_6 规格); returns after it closed.
    Q_INVOKABLE void jk1(QWidget *aa, const QString &ly);

    // Caption "产品档案列表" ("双击，选择并返回" while picking), the products
    // matching the search text by 序号.
    void jiazai() override;
    // Every change of the search text: code and size (规格) searched too.
    void search();
    // A click in a pane (row 0 is the heading row).
    void Grid2_Click(int col, int row);
    void Grid3_Click(int col, int row);
    void Command1_Click(int index) override;
    void Grid1_DblClick(int col, int row);
    // The current product in the dialog for editing; nothing on an empty list.
    void xiuGai();
    // The dialog for a new product.
    void xinZeng();
    // Asks, then deletes the current record; true when it went.
    bool shanChu();
    // The current product's per-customer prices.
    void keHuDanJia();
    // Puts the current product into the opener; false when the list is empty
    // or nobody picks (lY names no opener).
    bool pick();

    // ---- printing and export
    platform::report::Report *Report = nullptr;
    platform::report::Report *DaYin();
    void Report_Initialize();

protected:
    void done(int r) override;

private:
    // " where …" of the search text over columns ("" for an empty text).
    QString searchWhere(const QStringList &columns, QVariantList &params) const;
    void loadPanes();
    // The list stands alone again (closed, or the modal show returned).
    void forgetOpener();
    void fitCategoryColumn();
};

class ChanPinAdd : public QDialog {
    Q_OBJECT
public:
    // The dialog of the list `list` (none when another window opens it),
    // which reloads after each save.
    explicit ChanPinAdd(ChanPin *list = nullptr, QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("ChanPinAdd");

    QLineEdit *Text2; // 序号
    // Text1(0) 产品编号, (1) 产品名称, (2) 规格, (4) 单价, (5) 成本价, (8) 拼音码.
    std::array<QLineEdit *, 9> Text1{};
    QPlainTextEdit *Text1_7; // 备注
    QComboBox *Combo1;       // 状态
    QComboBox *Combo2;       // 单位
    QComboBox *Combo3;       // 产品类别
    QMap<int, QPushButton *> Command1; // 0 保存并新增, 1 保存后退出, 2 退出, 3 保存修改
    QLabel *Label2;

    // Empties every box and reads the lists again.
    void Form_Load();
    // Add mode: 保存并新增 and 保存后退出, 序号 "自动生成".
    Q_INVOKABLE void prepareAdd();
    // Edit mode from the list's current product (another opener fills the
    // boxes itself after this).
    Q_INVOKABLE void prepareEdit();
    // False after the first failing check's message, the focus in its box.
    bool check();
    // 0 written, 1 after "出错了，位置是ChanPinAdd" and the reason.
    int insertChanPin();
    int updateChanPin();
    void Command1_Click(int index);

private:
    // The product as the boxes hold it, cleaned for storing.
    core::masterdata::Product product() const;
    QVariantList values() const;
    QPointer<ChanPin> m_list;
};
