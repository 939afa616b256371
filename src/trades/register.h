#pragma once

#include "trades/import_run.h"

namespace tarvex {

class WindowRegistry;

// The trade import window "tradeimp", pricing brokerage with the given engines when asked.
void registerTradeWindows(WindowRegistry& registry, trades::BrokeragePricer brokerage);

}  // namespace tarvex
