#include "prices/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "prices/conversion_rates_window.h"
#include "prices/price_import_window.h"
#include "prices/rate_entry_window.h"
#include "prices/settlement_entry_window.h"

namespace tarvex {

void registerPriceWindows(WindowRegistry& registry) {
    registry.add("clos_imp", [](Session& s, QWidget* parent) { return new clos_imp(s, parent); });
    registry.add("rateentry", [](Session& s, QWidget* parent) { return new rateentry(s, parent); });
    registry.add("rateentryEXP", [](Session& s, QWidget* parent) { return new rateentryEXP(s, parent); });
    registry.add("convprice", [](Session& s, QWidget* parent) { return new convprice(s, parent); });
}

}  // namespace tarvex
