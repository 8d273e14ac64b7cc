#pragma once
#include <QString>

namespace Mod_log {
// Appends "Log:source, procedure [message] [yyyy-mm-dd hh:mm:ss]" to Log/YYYYMMDD.log.
bool write_Log(const QString &source, const QString &procedure, const QString &message,
               const QString &level = QStringLiteral("错误"), const QString &remark = QString());
} // namespace Mod_log
