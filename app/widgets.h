#pragma once
// Controls of the administration windows, named so tests find them.
#include "platform/controls/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace app {

using platform::named;

// A word-wrapped text label.
inline QLabel *label(QWidget *parent, const char *name, const QString &text) {
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    return l;
}

// A push button at least minWidth × minHeight pixels and never narrower than its caption.
inline QPushButton *button(QWidget *parent, const char *name, const QString &text, int minWidth, int minHeight) {
    auto *b = named(new QPushButton(text, parent), name);
    b->setMinimumSize(qMax(b->sizeHint().width(), minWidth), minHeight);
    return b;
}

} // namespace app
