/*
 * Keeps one table from window name to factory for the whole program; add fills it, and a window is
 * built only when create calls its factory.
 */
#include "core/windows.h"

#include <QHash>

namespace core::windows {

namespace {
QHash<QString, Factory> &registry() {
    // Built on first use, so registration works during static initialisation too.
    static QHash<QString, Factory> r;
    return r;
}
} // namespace

// A second add under the same name replaces the first factory.
void add(const QString &name, Factory factory) { registry().insert(name, std::move(factory)); }
bool has(const QString &name) { return registry().contains(name); }
Factory factory(const QString &name) { return registry().value(name); }
void remove(const QString &name) { registry().remove(name); }
QStringList names() { return registry().keys(); }
QWidget *create(const QString &name) {
    auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : (*it)();
}

} // namespace core::windows
