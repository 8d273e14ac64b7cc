/*
 * Finds widgets by object name and sets their content according to widget type; the list overload
 * calls the single-value one for each entry.
 */
#include "core/pick.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace core {

bool typeInto(QWidget *target, const QString &control, const QString &value) {
    if (!target)
        return false;
    QWidget *w = target->findChild<QWidget *>(control);
    // A null w fails each cast and so ends at the final return false.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(value);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // In a fixed drop-down, a value that is not an item gives index -1: the selection is
        // cleared, yet the result is true.
        if (c->isEditable())
            c->setEditText(value);
        else
            c->setCurrentIndex(c->findText(value));
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->setPlainText(value);
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(value);
    } else {
        return false;
    }
    return true;
}

bool typeInto(QWidget *target, const QList<PickedValue> &values) {
    bool all = true;
    // The call stands before && so that an earlier miss does not skip later values.
    for (const PickedValue &v : values)
        all = typeInto(target, v.control, v.value) && all;
    return all;
}

} // namespace core
