#pragma once

namespace tarvex {

class WindowRegistry;

// The margin file windows: the import "frmmargin" and the register "MarginEditNew".
void registerMarginWindows(WindowRegistry& registry);

}  // namespace tarvex
