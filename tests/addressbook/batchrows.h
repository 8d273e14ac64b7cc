#pragma once
// Rows of the batch recipient table as the recognition stores them.
#include "core/mainmodule.h"
#include "tests/common/testenv.h"

#include <QStringList>

namespace batchtest {

// The columns the recognition writes, in the order of its updates, then one it never writes.
inline const QStringList kFields = {"收件人姓名", "收件人手机", "收件人电话", "收件人邮编", "收件人地址",
                                    "收件人省份", "收件人城市", "收件人区县", "大头笔"};

// "column=value" of a stored row, Null as <NULL>; empty when there is none.
inline QStringList row(qint64 key) {
    const QStringList columns = QStringList{"序号", "状态", "录入日期", "录入时间"} + kFields + QStringList{"收件人公司名称"};
    const platform::RecordSet rs =
        MainModule::db().query(QStringLiteral("select %1 from KD_批量_收件人 where 序号=?").arg(columns.join(',')), {key});
    QStringList out;
    if (rs.empty())
        return out;
    for (const QString &c : columns)
        out << c + QLatin1Char('=') + (rs.isNull(0, c) ? QStringLiteral("<NULL>") : rs.text(0, c));
    return out;
}

// The same for a row the recognition stored with the nine values in kFields order.
inline QStringList expectedRow(qint64 key, const char *date, const char *time, const QStringList &values) {
    QStringList out{QStringLiteral("序号=%1").arg(key), QStringLiteral("状态=未打印"),
                    QStringLiteral("录入日期=") + QString::fromUtf8(date), QStringLiteral("录入时间=") + QString::fromUtf8(time)};
    for (qsizetype i = 0; i < kFields.size(); ++i)
        out << kFields[i] + QLatin1Char('=') + values.value(i);
    out << QStringLiteral("收件人公司名称=<NULL>");
    return out;
}

inline int rowCount() { return MainModule::db().scalar(QStringLiteral("select count(*) from KD_批量_收件人")).toInt(); }

} // namespace batchtest
