/*
 * Creates a window from the registry by its name and shows it, either waiting until it closes or
 * returning at once. Ownership differs between the two: the modal call frees the window before it
 * returns, while the modeless one leaves the window to delete itself on closing.
 */
#include "common/registered_window.h"

#include "platform/session.h"
#include "platform/window_registry.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace tarvex {

bool RunRegisteredWindow(Session& s, const QString& windowName, QWidget* parent,
                         const std::function<void(QWidget&)>& prepare) {
    WindowRegistry& registry = windowRegistry();
    if (!registry.has(windowName)) return false;
    std::unique_ptr<QWidget> window(registry.create(windowName, s, parent));
    if (!window) return false;
    // Runs before the holder below copies the name and title, so a title set here also reaches the
    // frame.
    if (prepare) prepare(*window);
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        s.ui().runModal(*dialog);
        return true;
    }
    QDialog holder(parent);
    holder.setObjectName(window->objectName());
    holder.setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the holder the widget's parent, and the holder deletes it on return;
    // without release() the unique_ptr would delete it a second time.
    layout->addWidget(window.release());
    s.ui().runModal(holder);
    return true;
}

bool ShowRegisteredWindow(Session& s, const QString& windowName, QWidget* parent) {
    QWidget* window = windowRegistry().create(windowName, s, parent);
    if (!window) return false;
    window->setAttribute(Qt::WA_DeleteOnClose);
    s.ui().showModeless(window);
    return true;
}

}  // namespace tarvex
