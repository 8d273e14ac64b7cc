/*
 * Brings a folder tree of shipped files into the program folder, comparing SHA-256 digests to tell
 * which existing files may be overwritten. Each shipped file is weighed against the file present
 * and the digest recorded for it in the ledger. The ledger is read once before the loop, updated
 * in memory, and written back only if it changed. One failing file does not stop the rest.
 */
#include "core/shipped.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace core::shipped {

namespace {

const QString kLedger = QStringLiteral(".shipped-files");

QByteArray digestOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

QMap<QString, QByteArray> readLedger(const QString &path) {
    QMap<QString, QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Split at the last tab: the hex digest has none, so a path containing a tab stays whole.
        const int tab = line.lastIndexOf('\t');
        if (tab > 0)
            out.insert(QString::fromUtf8(line.left(tab)), line.mid(tab + 1).trimmed());
    }
    return out;
}

bool writeLedger(const QString &path, const QMap<QString, QByteArray> &ledger) {
    // The old ledger stays in place unless the commit succeeds.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (auto it = ledger.begin(); it != ledger.end(); ++it)
        f.write(it.key().toUtf8() + '\t' + it.value() + '\n');
    return f.commit();
}

bool copyOver(const QString &from, const QString &to) {
    QFile in(from);
    QSaveFile out(to);
    // The folder must exist before the output opens, since its temporary file is created there.
    if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(to).absolutePath())
        || !out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readAll());
    return out.commit();
}

} // namespace

bool install(const QString &programFolder, const QString &dataDirectory, QString *error) {
    const QDir source(QDir(dataDirectory).filePath(QStringLiteral("files")));
    const QDir target(programFolder);
    const QString ledgerPath = target.filePath(kLedger);
    QMap<QString, QByteArray> ledger = readLedger(ledgerPath);
    const QMap<QString, QByteArray> before = ledger;
    QStringList failed;
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = source.relativeFilePath(from);
        const QString to = target.filePath(rel);
        const QByteArray shipped = digestOf(from);
        const QFileInfo present(to);
        if (present.exists() && !present.isFile()) {
            failed << QDir::toNativeSeparators(to);
            continue;
        }
        if (present.exists()) {
            const QByteArray had = digestOf(to);
            if (had == shipped) {
                // Recorded even if this step never wrote the file, so a later shipped version can
                // replace it.
                ledger.insert(rel, shipped);
                continue;
            }
            // With A recorded and B now shipped, a present A is replaced, but a present C is kept
            // and its entry stays A.
            if (!ledger.contains(rel) || ledger.value(rel) != had)
                continue; // the user's own file
        }
        // A failed copy leaves the old digest recorded, so the next run tries again.
        if (copyOver(from, to))
            ledger.insert(rel, shipped);
        else
            failed << QDir::toNativeSeparators(to);
    }
    if (ledger != before && !writeLedger(ledgerPath, ledger))
        failed << QDir::toNativeSeparators(ledgerPath);
    if (!failed.isEmpty() && error)
        *error = QStringLiteral("无法写入 %1").arg(failed.join(QStringLiteral("，")));
    return failed.isEmpty();
}

} // namespace core::shipped
