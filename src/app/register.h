#pragma once

namespace tarvex {

// Adds every window the program has to the registry, so the menu and toolbar can open them.
void registerAllWindows();

}  // namespace tarvex
