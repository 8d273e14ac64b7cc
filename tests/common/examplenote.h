#pragma once
// A wholesaler's note whose figures the printed note and statement must show
// exactly as stored: each line as typed (and stored), and its quantity, price
// and amount as printed with 数量格式 "#0", 单价格式 "#0.00" and 金额格式 "#0.00".
#include <QStringList>

namespace testenv {

struct ExampleLine {
    const char *product, *quantity, *price, *amount;
    QStringList printed;
};

inline const ExampleLine kExampleLines[] = {
    {"甲品", "2", "3.00", "6.00", {"2", "3.00", "6.00"}},
    {"乙品", "3", "1.555", "4.67", {"3", "1.555", "4.67"}},
    {"丙品", "1", "128", "128.00", {"1", "128.00", "128.00"}},
    {"丁品", "1", "123456789.12", "123456789.12", {"1", "123456789.12", "123456789.12"}},
};
// The printed totals of quantity and amount.
inline const QStringList kExampleTotals = {"7", "123456927.79"};

} // namespace testenv
