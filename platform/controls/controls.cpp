#include "platform/controls/controls.h"

#include "platform/seams.h"

#include <QDir>
#include <QKeyEvent>

namespace platform {

void FlatEdit::mouseDoubleClickEvent(QMouseEvent *e) {
    QLineEdit::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

void FlatEdit::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QLineEdit::keyPressEvent(e);
    if (enter)
        emit keyPressed(13);
    else if (!e->text().isEmpty())
        emit keyPressed(e->text().at(0).unicode());
}

QString qtFileFilter(const QString &pairs, int filterIndex) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        if (desc.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns = QStringLiteral("*");
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    if (filterIndex >= 1 && filterIndex <= entries.size())
        entries.move(filterIndex - 1, 0);
    return entries.join(QStringLiteral(";;"));
}

namespace {
QString proposal(const CommonDialog &d) {
    if (d.initDir.isEmpty())
        return d.fileName;
    return d.fileName.isEmpty() ? d.initDir : QDir(d.initDir).filePath(d.fileName);
}
} // namespace

bool CommonDialog::showOpen() {
    const QString chosen = openFileName(dialogTitle, proposal(*this), qtFileFilter(filter, filterIndex));
    if (chosen.isEmpty())
        return false;
    fileName = QDir::toNativeSeparators(chosen);
    return true;
}

bool CommonDialog::showSave() {
    const QString chosen = saveFileName(dialogTitle, proposal(*this), qtFileFilter(filter, filterIndex));
    if (chosen.isEmpty())
        return false;
    fileName = QDir::toNativeSeparators(chosen);
    return true;
}

} // namespace platform
