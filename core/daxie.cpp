#include "core/daxie.h"

#include <charconv>
#include <cmath>
#include <string>

namespace MainModule {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Units from the last digit leftwards.
const QString kUnits = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");

} // namespace

QString get_JinEDaXie(double amount) {
    if (!std::isfinite(amount))
        return QString();

    // Rounding works on the amount as it is written in decimal (the shortest
    // text that reads back as the same double), half away from zero: 0.125
    // and 1.005 both go up, as anyone rounding money by hand expects, rather
    // than following the binary value or rounding ties to even.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, amount, std::chars_format::fixed);
    if (res.ec != std::errc())
        return QString();
    std::string text(buf, res.ptr);
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    std::string intPart = text, frac;
    if (auto dot = text.find('.'); dot != std::string::npos) {
        intPart = text.substr(0, dot);
        frac = text.substr(dot + 1);
    }
    const bool roundUp = frac.size() > 2 && frac[2] >= '5';
    frac.resize(2, '0');
    std::string digits = intPart + frac; // in hundredths
    if (roundUp) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        digits = "000";
        negative = false; // a negative amount that rounds to nothing is no debt
    } else {
        digits.erase(0, std::min(firstNonZero, digits.size() - 3));
    }
    if (digits.size() > 14)
        return QStringLiteral("需转换的金额整数长度超过了12位！");

    QString out;
    const int n = int(digits.size());
    for (int k = 1; k <= n; ++k) {
        const QChar unit = kUnits.at(k - 1);
        QString piece(kDigits.at(digits[size_t(n - k)] - '0'));
        piece += unit;
        if (unit == QChar(u'元'))
            piece += QLatin1Char(' ');
        out.prepend(piece);
    }
    if (negative)
        out.prepend(QChar(u'负'));
    return out;
}

} // namespace MainModule
