/*
 * Binds four window names to factories in the registry. Each factory builds its window with the
 * session and parent it is handed; the strings are the lookup keys, so an opener must use the same
 * spelling.
 */
#include "charges/register.h"

#include "charges/mgrtrnfee_window.h"
#include "charges/stax_mst_window.h"
#include "charges/tax_detail_window.h"
#include "charges/tax_master_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerChargeWindows(WindowRegistry& registry) {
    registry.add("TaxMaster", [](Session& s, QWidget* parent) { return new TaxMaster(s, parent); });
    registry.add("Tax_Detail", [](Session& s, QWidget* parent) { return new Tax_Detail(s, parent); });
    registry.add("StaxMst", [](Session& s, QWidget* parent) { return new StaxMst(s, parent); });
    registry.add("mgrtrnfee", [](Session& s, QWidget* parent) { return new mgrtrnfee(s, parent); });
}

}  // namespace tarvex
