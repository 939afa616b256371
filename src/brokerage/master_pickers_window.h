#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarvex {

class Session;

// The pickers the brokerage masters open by their registered names, so these windows do not depend on the
// modules that build them: the client picker "clienthelp" (v_client, v_clname) and the symbol picker
// "symbolhelp" (V_symbol). Nothing when the picker is not registered.
namespace brokerage {

struct ClientPick {
    QString code, name;
};
std::optional<ClientPick> pickClient(Session& s, QWidget* parent);
std::optional<QString> pickSymbol(Session& s, QWidget* parent);

}  // namespace brokerage
}  // namespace tarvex
