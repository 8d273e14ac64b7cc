/*
 * Processes pending events so that widths are settled, then measures each text in its control's
 * own font and returns the too wide ones as objectName=text.
 */
#include "tests/common/cuttexts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace testenv {

QStringList cutTexts(QWidget *w) {
    QApplication::processEvents();
    QStringList out;
    const auto check = [&](QWidget *c, const QString &text, int room) {
        if (c->isVisibleTo(w) && !text.isEmpty() && c->fontMetrics().horizontalAdvance(text) > room)
            out << c->objectName() + QLatin1Char('=') + text;
    };
    // Eight pixels are kept for the frame: a button 80 wide has room for 72.
    for (auto *b : w->findChildren<QPushButton *>())
        check(b, b->text(), b->width() - 8);
    for (auto *l : w->findChildren<QLabel *>())
        check(l, l->text(), l->width());
    for (auto *e : w->findChildren<QLineEdit *>())
        if (e->isReadOnly())
            check(e, e->text(), e->width() - 8);
    return out;
}

} // namespace testenv
