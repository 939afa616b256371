#pragma once

#include "trades/import_run.h"

namespace tarvex {

// The trade import's "Calculate Brokerage": the brokerage engines' pricing of trades in memory (CalcBrokerage's
// rules), joined to the import here, above both.
trades::BrokeragePricer TradeBrokeragePricer();

}  // namespace tarvex
