#pragma once
// The statement of account DuiZhangDan "对账单": every delivery-note line the
// query window's conditions choose, with the totals of quantity and amount,
// in four views (plain, merged, per note with subtotals, all fields); the
// preview and print of the selected row's customer through
// report/对账单.grf, and the export to a workbook with its totals row.
//
// The query window calls setShiJian and then setWhere, which loads the
// window (the statement query runs), before it shows it maximised and modal.
#include "core/listwindow.h"

#include <QDate>
#include <QVariantList>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

namespace platform::report { class Report; }

namespace reports {

class DuiZhangDan : public core::ListWindow {
    Q_OBJECT
public:
    explicit DuiZhangDan(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("DuiZhangDan");

    // The statement's condition: " WHERE 1=1 …" with its bound values;
    // emptied when the window closes.
    QString sql_where;
    QVariantList sql_params;
    QDate ks, js; // the period, for the report only

    std::array<QPushButton *, 3> Command{}; // 分组合并, 取消合并, 分组带小合计
    QFrame *Frame2;                         // the totals strip
    std::array<QLabel *, 3> Label{};        // 0 total quantity, 2 total amount

    Q_INVOKABLE void setShiJian(const QDate &from, const QDate &to);
    // Takes the condition and loads the window the first time.
    Q_INVOKABLE void setWhere(const QString &where, const QVariantList &params);
    void load();

    void jiazai() override;
    bool chaxun(const QString &statement, const QVariantList &params);
    void js_sum();
    void merge(bool on);
    void fenzu_xiaoji();
    void AddTotalsLine(int beginRow, int endRow);
    void showAllFields();
    void Command1_Click(int index) override;

    // ---- printing
    platform::report::Report *Report = nullptr;
    // The report for the customer of the selected row (the first row when
    // none is selected); false when the statement has no row.
    bool DaYin();
    void Report_Initialize();

protected:
    void done(int r) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void placeTotals();
    QString fromClause() const;
    QString selectedCustomer() const;
    void applyMerge();
    bool m_loaded = false;
    bool m_merged = false;
    enum class View { Statement, Subtotals, AllFields };
    View m_view = View::Statement;
    QString m_qtyFormat, m_priceFormat, m_amountFormat;
};

} // namespace reports
