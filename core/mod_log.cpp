#include "core/mod_log.h"

#include "core/filedb.h"
#include "platform/codepage.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/file.h>

namespace Mod_log {

bool write_Log(const QString &source, const QString &procedure, const QString &message, const QString &level,
               const QString &remark) {
    // level and remark are accepted for the callers' sake; the line does not carry them.
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = platform::programPath(QStringLiteral("Log"));
    const QString file = QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    // A failure is passed over: the next step is tried all the same, and the line may be lost.
    MainModule::create_Folder(folder + QLatin1Char('/'));

    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool locked = ::flock(f.handle(), LOCK_EX) == 0;
    const QString line = QStringLiteral("Log:%1, %2 [%3] [%4]\r\n")
                             .arg(source, procedure, message, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QByteArray bytes = platform::gbk::encode(line);
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    if (locked)
        ::flock(f.handle(), LOCK_UN);
    f.close();
    return written;
}

} // namespace Mod_log
