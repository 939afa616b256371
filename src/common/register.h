#pragma once

namespace tarvex {

class WindowRegistry;

// Adds the common windows to the registry: the report footer window "ReportMsg" and the logo window "FrmLogo".
void registerCommonWindows(WindowRegistry& registry);

}  // namespace tarvex
