#pragma once
// Amounts in Chinese capital numerals, every digit with its unit.
#include <QString>

namespace MainModule {

// "壹仟贰佰零拾叁元 伍角零分" for 1203.5; "需转换的金额整数长度超过了12位！" when the
// rounded amount has more than 12 integer digits; "" for a non-finite amount.
QString get_JinEDaXie(double amount);

} // namespace MainModule
