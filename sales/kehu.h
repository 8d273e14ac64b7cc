#pragma once
// Customers (DT_客户档案): the list window KeHu and its dialog KeHuAdd.
//
// The list searches as the user types, adds, edits and deletes customers,
// prints and previews them through report/客户档案.grf with the company
// header, and exports them to a workbook. Opened as a picker (jk1 with the
// opener's name), a double click writes the customer into the opener's
// controls, each as a typed change, and closes the list:
//   "SongHuoDan"      Text1_1 客户名称, Text1_2 地址, Text1_3 联系人,
//                     Text1_4 联系电话, Text1_6 备注, Text1_9 编号,
//                     Combo1_0 送货车号, Combo1_1 业务员, Combo1_2 付款方式,
//                     Text1_20 客户编码
//   "ChaXunTJ"        Text_2 编号, Text_3 客户名称
//   "DanJiaByKeHuAdd" text1_3 客户编码, text1_0 客户名称
#include "core/listwindow.h"
#include "core/masterdata.h"
#include "core/pick.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform::report { class Report; }

class KeHu : public core::ListWindow {
    Q_OBJECT
public:
    explicit KeHu(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("KeHu");
    static inline const QString kPickCaption = QStringLiteral("双击，选择并返回");
    // The import window the button 从EXCEL导入 opens once it is registered.
    static inline const QString kImportWindow = QStringLiteral("DaoRuKeHuExcel");

    QLabel *Label1; // count
    QLabel *Label2;
    QLineEdit *Text1; // search text

    // The opener's name while the list picks ("" otherwise) and the opener
    // itself; both cleared when the window closes.
    QString lY;
    QPointer<QWidget> opener;

    // Opens the list as a picker for the window aa named ly: caption
    // "双击，选择并返回", then shown modal (a window state the opener set,
    // maximised for the query window, stays). Returns after it closed.
    Q_INVOKABLE void jk1(QWidget *aa, const QString &ly);

    // Caption "客户档案列表" ("双击，选择并返回" while picking) and a load
    // with the current search text.
    void jiazai() override;
    // The load alone (every change of the search text).
    void load();
    void Command1_Click(int index) override;
    void Grid1_DblClick(int col, int row);

    // What a pick writes for the opener name ly from the current customer,
    // in order; empty when ly names no picking opener or the list is empty.
    QList<core::PickedValue> pickedValues(const QString &ly) const;
    // The edit dialog for the current customer; nothing on an empty list.
    void xiuGai();
    // The dialog for a new customer.
    void xinZeng();
    // Asks, then deletes the current record; true when it went.
    bool shanChu();

    // ---- printing
    // The report of the listed customers (search text applied) with the
    // company header; the buttons then preview or print it.
    platform::report::Report *Report = nullptr;
    platform::report::Report *DaYin();
    void Report_Initialize();

protected:
    void done(int r) override;

private:
    // The WHERE of the search text ("" for an empty text) and its values.
    QString searchWhere(QVariantList &params) const;
};

class KeHuAdd : public QDialog {
    Q_OBJECT
public:
    // The dialog of the list `list`, which reloads after each save.
    explicit KeHuAdd(KeHu *list, QWidget *parent = nullptr);

    // Text1(0) … Text1(11); index 9 (the remark) is the multi-line Text1_9.
    std::array<QLineEdit *, 12> Text1{};
    QPlainTextEdit *Text1_9;
    std::array<QComboBox *, 3> Combo1{};
    QMap<int, QPushButton *> Command1; // 0 保存, 1 取消, 2 保存修改
    QLabel *Label5;

    // Empties every box and fills the three drop-down lists.
    void Form_Load();
    // Add mode: 保存 and 取消, 序号 "自动生成".
    void prepareAdd();
    // Edit mode: caption "修改客户资料", 保存修改, the boxes from the list's
    // current customer.
    void prepareEdit();
    // The name is required: false after "客户名称不能为空！" with the focus in it.
    bool check();
    // 0 when written, 1 after "出错了，位置是KeHuAdd" and the description,
    // 2 (update only) when the customer was deleted elsewhere and nothing was
    // written, kCodeRefused after the box saying that another customer holds
    // the code: a new customer, or one whose code was changed, takes no code
    // already in use (prices and statistics go by the code). Customers that
    // already share a code keep it when saved unchanged.
    static constexpr int kCodeRefused = 3;
    int insertKeHu();
    int updateKeHu();
    void Command1_Click(int index);

private:
    // The customer as the boxes hold it, cleaned for storing.
    core::masterdata::Customer customer() const;
    QVariantList values() const;
    // The name of another customer holding that code, "" when none does;
    // self is this dialog's 编号 ("" for a new customer). Run inside the
    // writing transaction.
    static QString codeHolder(const QString &code, const QString &self);
    int refuseCode(const QString &code, const QString &holder);
    QPointer<KeHu> m_list;
    QString m_loadedCode; // 客户编码 as the edit mode loaded it
};
