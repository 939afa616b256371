#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

namespace tarvex {

class Session;

namespace charges {

// Runs the action each time the widget gets the focus.
void onFocusIn(QWidget* widget, std::function<void()> action);
// Lists the ranges and selects the last, the one that begins last.
void showRanges(QComboBox* box, const QStringList& ranges);
// An information box with the caption.
void inform(Session& s, const QString& text, const QString& caption);

}  // namespace charges
}  // namespace tarvex
