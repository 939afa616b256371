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

}  // namespace tarvex
