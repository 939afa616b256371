#pragma once

namespace tarvex {

class WindowRegistry;

// The client master's pickers and detail windows (the client master itself needs the books: the accounts folder
// registers it).
void registerClientWindows(WindowRegistry& registry);

}  // namespace tarvex
