#include "platform/safepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

bool isSafePathComponent(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    // The longest file name the file systems take (NAME_MAX), in the bytes
    // the name is written with.
    return QFile::encodeName(name).size() <= 255;
}

namespace {
bool isBelow(const QString &folder, const QString &path) {
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return path.startsWith(f) && path.size() > f.size();
}
} // namespace

QString pathInside(const QString &folder, const QString &name) {
    if (folder.isEmpty() || !isSafePathComponent(name))
        return {};
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!isBelow(base, path))
        return {};
    // A link in the folder may point anywhere: follow what exists.
    const QFileInfo target(path);
    if (target.exists()) {
        const QString realBase = QFileInfo(base).canonicalFilePath();
        if (realBase.isEmpty() || !isBelow(realBase, target.canonicalFilePath()))
            return {};
    }
    return path;
}

} // namespace platform
