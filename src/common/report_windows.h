#pragma once

namespace tarvex {

class WindowRegistry;

// Adds the report footer window "ReportMsg" and the logo window "FrmLogo" to the registry.
void registerReportWindows(WindowRegistry& registry);

}  // namespace tarvex
