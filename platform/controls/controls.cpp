/*
 * Builds named push buttons, reports an edit box's double clicks and keys as signals, and runs the
 * file dialogs. Both dialog calls convert the filter pairs, propose a path from initDir and
 * fileName, and store the chosen path in fileName, which the next call then proposes.
 */
#include "platform/controls/controls.h"

#include "platform/seams.h"

#include <QBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

namespace platform {

QPushButton *plainButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QMap<int, QPushButton *> plainButtonRow(QWidget *parent, QBoxLayout *row, const QString &prefix,
                                        std::initializer_list<std::pair<int, const char *>> captions,
                                        const std::function<void(int)> &click) {
    QMap<int, QPushButton *> out;
    for (const auto &[index, caption] : captions) {
        QPushButton *b = plainButton(parent, prefix + QLatin1Char('_') + QString::number(index), QString::fromUtf8(caption));
        // The lambda holds its own copy of click, and with parent as context the connection ends
        // when parent is destroyed.
        QObject::connect(b, &QPushButton::clicked, parent, [click, index = index] { click(index); });
        row->addWidget(b);
        out.insert(index, b);
    }
    return out;
}

void FlatEdit::mouseDoubleClickEvent(QMouseEvent *e) {
    QLineEdit::mouseDoubleClickEvent(e);
    emit doubleClicked();
}

void FlatEdit::keyPressEvent(QKeyEvent *e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The edit box handles the key first, so a keyPressed handler sees the text already changed.
    QLineEdit::keyPressEvent(e);
    if (enter)
        emit keyPressed(13);
    else if (!e->text().isEmpty())
        emit keyPressed(e->text().at(0).unicode());
}

QString qtFileFilter(const QString &pairs, int filterIndex) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList entries;
    // "Text|*.txt;*.log|All" gives "Text (*.txt *.log)" and "All (*)"; a trailing bar adds only an
    // empty pair, which is skipped.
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
    // The index counts the entries kept, not the skipped pairs: 2 turns A, B, C into B, A, C. Out
    // of range leaves the order alone.
    if (filterIndex >= 1 && filterIndex <= entries.size())
        entries.move(filterIndex - 1, 0);
    return entries.join(QStringLiteral(";;"));
}

namespace {
QString proposal(const CommonDialog &d) {
    if (d.initDir.isEmpty())
        return d.fileName;
    // filePath returns an absolute fileName unchanged, so a full path kept from an earlier choice
    // overrides initDir.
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
