/*
 * Looks windows up by name in one hash of factories, so a caller can open a window without knowing
 * its class.
 */
#include "platform/window_registry.h"

namespace tarvex {

void WindowRegistry::add(const QString& windowName, WindowFactory factory) {
    // An empty factory would throw std::bad_function_call in create, so it removes the name
    // instead of being stored.
    if (!factory) {
        factories_.remove(windowName);
        return;
    }
    factories_.insert(windowName, std::move(factory));
}

bool WindowRegistry::has(const QString& windowName) const { return factories_.contains(windowName); }

QWidget* WindowRegistry::create(const QString& windowName, Session& s, QWidget* parent) const {
    const auto it = factories_.constFind(windowName);
    if (it == factories_.constEnd()) return nullptr;
    return (*it)(s, parent);
}

QStringList WindowRegistry::names() const {
    QStringList out = factories_.keys();
    out.sort();
    return out;
}

WindowRegistry& windowRegistry() {
    // Built on the first call, so static initialisers may register in any order.
    static WindowRegistry registry;
    return registry;
}

}  // namespace tarvex
