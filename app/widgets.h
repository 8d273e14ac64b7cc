#pragma once
// Controls of the administration windows, named so tests find them.
#include "platform/controls/controls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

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

// Buttons "<prefix>_<index>" added to row in the order given, none of them a
// default button; a click calls click(index).
inline QMap<int, QPushButton *> buttonRow(QWidget *parent, QBoxLayout *row, const char *prefix,
                                          std::initializer_list<std::pair<int, const char *>> captions,
                                          const std::function<void(int)> &click, int minWidth = 80) {
    QMap<int, QPushButton *> out;
    for (const auto &entry : captions) {
        // A plain copy, not a structured binding: lambdas capture those only
        // from clang 16 on.
        const int index = entry.first;
        const QByteArray name = QByteArray(prefix) + '_' + QByteArray::number(index);
        auto *b = button(parent, name.constData(), QString::fromUtf8(entry.second), minWidth, 28);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, parent, [click, index] { click(index); });
        row->addWidget(b);
        out[index] = b;
    }
    return out;
}

} // namespace app
