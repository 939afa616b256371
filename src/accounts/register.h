#pragma once

namespace tarvex {

class WindowRegistry;

// The windows of the books: the opening balance rebuild.
void registerAccountWindows(WindowRegistry& registry);

}  // namespace tarvex
