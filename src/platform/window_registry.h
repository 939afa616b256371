#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tarvex {

class Session;

// Makes one window; a modal window is a QDialog. The window sets nothing up from its caller.
using WindowFactory = std::function<QWidget*(Session&, QWidget* parent)>;

// From window name (as the menu and toolbar name them) to the factory that makes it.
class WindowRegistry {
public:
    void add(const QString& windowName, WindowFactory factory);  // replaces an earlier factory of that name
    bool has(const QString& windowName) const;
    QWidget* create(const QString& windowName, Session& s, QWidget* parent) const;  // nullptr when unknown
    QStringList names() const;  // every registered window name, sorted

private:
    QHash<QString, WindowFactory> factories_;
};

// The program's one registry; each window's module adds itself to it.
WindowRegistry& windowRegistry();

}  // namespace tarvex
