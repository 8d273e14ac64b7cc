#pragma once
// Windows that start-up and other modules open by name, registered by the
// module that owns them, so core needs no link to the window folders.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace core::windows {

using Factory = std::function<QWidget *()>;
void add(const QString &name, Factory factory);
bool has(const QString &name);
// The registered factory (empty when none) and its removal; tests put a
// stand-in in place for a while and restore what was there.
Factory factory(const QString &name);
void remove(const QString &name);
// Every registered name, in no particular order.
QStringList names();
// A new instance, or nullptr when no module has registered that window.
QWidget *create(const QString &name);

} // namespace core::windows
