#include "accounts/register.h"

#include "accounts/account_heads_window.h"
#include "accounts/opening_balances_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerAccountWindows(WindowRegistry& registry) {
    registry.add("acheadmst", [](Session& s, QWidget* parent) { return new acheadmst(s, parent); });
    registry.add("CreateUpdateBal", [](Session& s, QWidget* parent) { return new CreateUpdateBal(s, parent); });
}

}  // namespace tarvex
