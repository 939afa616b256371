#include "accounts/register.h"

#include "accounts/client_ledger.h"
#include "accounts/narration_master_window.h"
#include "accounts/opening_balances_window.h"
#include "masters/partymst_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerAccountWindows(WindowRegistry& registry) {
    registry.add("CreateUpdateBal", [](Session& s, QWidget* parent) { return new CreateUpdateBal(s, parent); });
    registry.add("partymst", [](Session& s, QWidget* parent) { return new partymst(s, booksClientLedger(), parent); });
    registry.add("NarrMst", [](Session& s, QWidget* parent) { return new NarrMst(s, parent); });
}

}  // namespace tarvex
