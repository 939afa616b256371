#include "trades/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "trades/trade_import_window.h"

namespace tarvex {

void registerTradeWindows(WindowRegistry& registry) {
    registry.add("tradeimp", [](Session& s, QWidget* parent) { return new tradeimp(s, parent); });
}

}  // namespace tarvex
