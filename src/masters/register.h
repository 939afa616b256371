#pragma once

namespace tarvex {

class WindowRegistry;

// Every window of the masters folder.
void registerMasterWindows(WindowRegistry& registry);

}  // namespace tarvex
