#include "reports/register.h"

#include "platform/window_registry.h"
#include "reports/trade_export_window.h"

namespace tarvex {

void registerReportWindows(WindowRegistry& registry) {
    registry.add("TradeExp", [](Session& s, QWidget* parent) { return new TradeExp(s, parent); });
}

}  // namespace tarvex
