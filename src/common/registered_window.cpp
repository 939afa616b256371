#include "common/registered_window.h"

#include "platform/session.h"
#include "platform/window_registry.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace tarvex {

bool RunRegisteredWindow(Session& s, const QString& windowName) {
    WindowRegistry& registry = windowRegistry();
    if (!registry.has(windowName)) return false;
    std::unique_ptr<QWidget> window(registry.create(windowName, s, nullptr));
    if (!window) return false;
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        s.ui().runModal(*dialog);
        return true;
    }
    QDialog holder;
    holder.setObjectName(window->objectName());
    holder.setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window.release());
    s.ui().runModal(holder);
    return true;
}

}  // namespace tarvex
