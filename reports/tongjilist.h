#pragma once
// The statistics window TongJiList "统计": the rows of one grouped
// statistic of the query window, shown in a list with an export to a
// workbook. 预览 and 打印 do nothing.
#include "core/listwindow.h"

#include <QVariantList>

namespace reports {

class TongJiList : public core::ListWindow {
    Q_OBJECT
public:
    explicit TongJiList(QWidget *parent = nullptr);
    static inline const QString kName = QStringLiteral("TongJiList");

    // The statement to show and its values; set before load(), emptied when
    // the window closes.
    QString sql;
    QVariantList params;

    // Lays the window out and runs the statement (jiazai).
    void load();
    void jiazai() override;
    // Runs the statement and shows its rows, 销售额, 成本额 and 利润额 in the
    // 金额格式, 销售单价 and 成本价 in the 单价格式 and 总数量 in the 数量格式;
    // a failing statement shows "出错:TongJiList，过程：chaxun," and the
    // reason and leaves the grid empty.
    void chaxun(const QString &statement, const QVariantList &values);
    // The result columns that hold amounts, prices or quantities.
    static QStringList numberColumns(const QStringList &columns);
    void Command1_Click(int index) override;

protected:
    void done(int r) override;
};

} // namespace reports
