#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarvex {

class Session;

// The symbol picker of the rate windows: shown modally for an exchange (every exchange when empty), it gives
// the symbol chosen, or nothing when it was closed without a choice. The picker is installed here by the
// folder that builds it; until then the rate windows' picker buttons do nothing.
using SymbolPicker = std::function<std::optional<QString>(Session&, const QString& exchange, QWidget* parent)>;
void setSymbolPicker(SymbolPicker picker);
std::optional<QString> PickSymbol(Session& s, const QString& exchange, QWidget* parent);

}  // namespace tarvex
