/*
 * Declares the call that enters the report windows in a registry.
 */
#pragma once

namespace tarvex {

class WindowRegistry;

void registerReportWindows(WindowRegistry& registry);

}  // namespace tarvex
