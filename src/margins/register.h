#pragma once

namespace tarvex {

class WindowRegistry;

// The margin file windows: the imports "frmmargin" and "AddMgnImp", the edits "MarginEditNew" and "AddMgnUpd",
// the MCX percentages "mgn_mcx" and the daily margin report "codlymargin".
void registerMarginWindows(WindowRegistry& registry);

}  // namespace tarvex
