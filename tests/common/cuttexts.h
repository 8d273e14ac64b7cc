#pragma once
// Layout checks of the window tests: what a clerk could not read.
#include <QStringList>

class QWidget;

namespace testenv {

// Names of the shown buttons, labels and display-only boxes of w whose text
// is wider than the room the control has for it (a typing box scrolls).
QStringList cutTexts(QWidget *w);

} // namespace testenv
