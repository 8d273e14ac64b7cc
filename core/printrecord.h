#pragma once
// What a finished print job leaves behind: the print state of a row and the
// copy of the waybill work row in the printed-waybill history.
#include <QString>
#include <QStringList>

namespace my_mod {

// Sets 单据状态 (up_ZhuangTai2) or 状态 (up_ZhuangTai3) of the row of table
// whose 序号 is key; 0 on success, 1 after a failure, which is shown
// ("出错:my_mod，过程：up_ZhuangTai2,…"). table is one of the program's own
// table names, never user text.
short up_ZhuangTai2(const QString &table, const QString &status, const QString &key);
short up_ZhuangTai3(const QString &table, const QString &status, const QString &key);

// Adds one row to KD_业务_快递_开单_OK copied from the work row xuHao of
// KD_业务_快递_开单, stamped with the present date and time. A missing work
// row adds nothing and says nothing; a failure is shown
// ("出错:KuaiDiDan，过程：copy_db_to_db,…") and adds nothing.
void copy_db_to_db(qint64 xuHao);

// Columns 7 to 71 of the history table, in its column order: the work-row
// columns that are copied.
const QStringList &historyCopiedColumns();

} // namespace my_mod
