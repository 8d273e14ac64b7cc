#pragma once
// The printed-waybill history: the rows of KD_业务_快递_开单_OK newest first,
// for a period and an optional keyword. From here a printed waybill is
// reopened, a new one started, rows deleted, tracking numbers typed in, the
// columns chosen and the list exported as a spreadsheet.
#include "core/loadedrow.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Grid;
}
namespace mdl_fpspead7 {
struct ColSource;
}

class KuaiDiDanList : public QDialog {
    Q_OBJECT
public:
    explicit KuaiDiDanList(QWidget *parent = nullptr);

    static inline const QString kName = QStringLiteral("KuaiDiDanList");
    static inline const QString kTable = QStringLiteral("KD_业务_快递_开单_OK");
    // Shown in the empty keyword box.
    static inline const QString kPrompt = QStringLiteral("请输入单号,快递公司,收件人姓名,手机,电话,备注等");
    // The print time of a history row as the list shows it (yyyy-mm-dd hh:mm:ss).
    static const QString &printTimeExpr();
    // The SELECT of the list when no column settings are stored.
    static const QString &fixedSelect();
    // The columns a keyword is looked for in, in this order.
    static const QStringList &searchFields();
    // What the list may select from stored column settings.
    static const mdl_fpspead7::ColSource &colSource();
    // A history row is named by its key and its print stamp, which no later
    // row under the same key shares.
    static const core::RowKind &rowKind();
    // The period the window opens with: the same day two calendar months
    // earlier (clamped to that month's last day) up to today.
    static QDate defaultFrom(const QDate &today);

    // ---- controls
    QFrame *Frame1;
    QLabel *Label1_0, *Label1_2;
    std::array<QDateEdit *, 2> DateTimePicker1;
    QLineEdit *Text1;                      // keyword
    std::array<QPushButton *, 7> Command1; // 新增 修改 删除 查询 设置界面 录单号 导出EXCEL
    QLabel *Label2;                        // row count
    platform::Grid *Grid1;

    // ---- public routines
    // (Re)loads the list with an extra condition (" AND …" with ? for each
    // value of params).
    void jiazai(const QString &where, const QVariantList &params = {});
    // The SQL expression behind a column caption, as save_ColSet stores it.
    Q_INVOKABLE QString Get_ZD_by_XSMC(const QString &XianShiMC);

    // ---- commands, by index
    void Command1_Click(int index);
    void ChaXun();             // 查询
    // Deletes the current history row; a row gone meanwhile is said so and
    // the list is loaded again (false).
    bool del();
    // Asks for a file (proposed fileName) and writes the list into it.
    bool exportEXCEL(const QString &fileName);
    // The record a command acts on: the grid's current row (the first row
    // when none is current); 0 when the list is empty.
    int currentRow() const;

    // The history row a list row showed when the list was loaded.
    std::optional<core::LoadedRow> loadedRow(int row) const;
    // How 删除 names the waybill of a list row, as loaded: the recipient and
    // the tracking number, or the 流水号 when it has none.
    QString waybillName(int row) const;
    // Loads the list again with the last load's statement, keeping the
    // current row on the same waybill where it is still listed, else none.
    void reloadList();

    // The statement and values of the last load.
    QString listSql() const { return m_sql; }
    QVariantList listParams() const { return m_params; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildControls();
    void Form_Load();
    void Grid1_BeforeColMove(int col, int toCol, bool *cancel);
    void storeColumns();

    QString m_sql;
    QString m_where;
    QVariantList m_params;
    // Columns kept with each record beside key and print stamp, whatever
    // the list shows.
    static const QStringList &loadedNames();

    // Key, print stamp, template, recipient and tracking number of every
    // record of the list, in its order.
    platform::RecordSet m_loaded;
    bool m_colMoved = false; // a column was moved and not yet stored
};
