/*
 * Resolves names of the program's files against a base folder that is looked up anew on each call.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString programFolder() {
    QByteArray home = qgetenv("MOLU_HOME");
    // A variable set to nothing counts as unset.
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(home));
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString &relative) {
    return QDir(programFolder()).filePath(relative);
}

} // namespace platform
