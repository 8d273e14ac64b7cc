#pragma once
#include <QString>

namespace core {
// The box every routine with its own error path shows:
// "出错:" + window or module + "，过程：" + routine + "," + description,
// critical icon, title "提示".
void showError(const QString &owner, const QString &routine, const QString &description);
} // namespace core
