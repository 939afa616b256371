#pragma once

namespace tarvex {

class WindowRegistry;

// "ContNote" and "ContPARA".
void registerContractNoteWindows(WindowRegistry& registry);

}  // namespace tarvex
