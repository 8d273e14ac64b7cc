#pragma once
// What a finished print job leaves behind: the print state of a row.
#include <QString>

namespace my_mod {

// Sets 单据状态 (up_ZhuangTai2) or 状态 (up_ZhuangTai3) of the row of table
// whose 序号 is key; 0 on success, 1 after a failure, which is shown
// ("出错:my_mod，过程：up_ZhuangTai2,…"). table is one of the program's own
// table names, never user text.
short up_ZhuangTai2(const QString &table, const QString &status, const QString &key);
short up_ZhuangTai3(const QString &table, const QString &status, const QString &key);

} // namespace my_mod
