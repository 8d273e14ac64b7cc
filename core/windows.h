#pragma once
// Windows that start-up and other modules open by name, registered by the
// module that owns them, so core needs no link to the window folders.
#include <QString>
#include <functional>

class QWidget;

namespace core::windows {

using Factory = std::function<QWidget *()>;
void add(const QString &name, Factory factory);
bool has(const QString &name);
// A new instance, or nullptr when no module has registered that window.
QWidget *create(const QString &name);

} // namespace core::windows
