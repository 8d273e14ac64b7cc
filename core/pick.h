#pragma once
// How a picker (customer list, product list) writes the chosen row into the
// window that opened it: into the opener's controls found by object name
// ("Text1_1" for Text1(1), "Combo1_0", "Text_3"), each value as if the user
// had typed it, so the opener's change handlers run as for typing.
#include <QList>
#include <QString>

class QWidget;

namespace core {

struct PickedValue {
    QString control; // object name of the opener's control
    QString value;
};

// Writes value into the control: a line edit or text box takes it as its
// text, an editable drop-down as its edit text (whether or not it is one of
// its items), a fixed drop-down selects the item of that text. False when
// target has no such control.
bool typeInto(QWidget *target, const QString &control, const QString &value);
// Every value in order; false when a control was missing (the others are
// written all the same).
bool typeInto(QWidget *target, const QList<PickedValue> &values);

} // namespace core
