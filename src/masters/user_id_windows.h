#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarvex {

class Session;
class WindowRegistry;

// Adds the terminal user id windows to the registry: "cruser", "useridhelp", "CRUSER_PRINT", "cruser_client"
// and "Skip_DPID".
void registerUserIdWindows(WindowRegistry& registry);

namespace masters {

struct ClientChoice {
    QString code;  // the picker's v_client
    QString name;  // its v_clname
};
// Shows the client picker "clienthelp" of the registry modally and reads its members v_client and v_clname (as
// Qt properties) whatever they hold; nothing when no client picker is registered.
std::optional<ClientChoice> ShowClientHelp(Session& s, QWidget* parent);

}  // namespace masters
}  // namespace tarvex
