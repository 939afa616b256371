#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tarvex {

class Session;

// Shows the registered window of that name modally through the UI port, as a child of the parent when one is
// given; a plain window is carried in a dialog of its name. `prepare` runs on it before it shows (a window of a
// higher layer is reached by its boxes' names). False when no such window is registered.
bool RunRegisteredWindow(Session& s, const QString& windowName, QWidget* parent = nullptr,
                         const std::function<void(QWidget&)>& prepare = {});

// Shows the registered window of that name without waiting, through the UI port, as a child of the parent when
// one is given; it is deleted when it closes. False when no such window is registered.
bool ShowRegisteredWindow(Session& s, const QString& windowName, QWidget* parent = nullptr);

}  // namespace tarvex
