/*
 * Gives the window registry one factory for each trade window, under the key by which it is asked
 * for. The import and edit windows also receive the brokerage pricer before they are returned, so
 * a caller never gets one without it.
 */
#include "trades/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "trades/trade_import_window.h"
#include "trades/trade_entry_window.h"
#include "trades/trade_utilities_window.h"

namespace tarvex {

void registerTradeWindows(WindowRegistry& registry, trades::BrokeragePricer brokerage) {
    // The pricer is captured by copy because the stored factory can run after this function has
    // returned, when a reference to the parameter would dangle.
    registry.add("tradeimp", [brokerage](Session& s, QWidget* parent) {
        auto* window = new tradeimp(s, parent);
        window->setBrokeragePricer(brokerage);
        return window;
    });
    registry.add("tradedit", [brokerage](Session& s, QWidget* parent) {
        auto* window = new tradedit(s, parent);
        window->setBrokeragePricer(brokerage);
        return window;
    });
    registry.add("trxndlt", [](Session& s, QWidget* parent) { return new trxndlt(s, parent); });
    registry.add("contdlt", [](Session& s, QWidget* parent) { return new contdlt(s, parent); });
    registry.add("trfmain", [](Session& s, QWidget* parent) { return new trfmain(s, parent); });
    registry.add("rectify_expdate", [](Session& s, QWidget* parent) { return new rectify_expdate(s, parent); });
}

}  // namespace tarvex
