#pragma once

namespace tarvex {

class WindowRegistry;

// The trade import window "tradeimp".
void registerTradeWindows(WindowRegistry& registry);

}  // namespace tarvex
