#include "brokerage/register.h"

#include "brokerage/brokerage_check_window.h"
#include "brokerage/lot_brokerage_window.h"
#include "brokerage/recalculation_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerBrokerageWindows(WindowRegistry& registry) {
    registry.add("brokcal", [](Session& s, QWidget* parent) { return new brokcal(s, parent); });
    registry.add("Lotbrokcal", [](Session& s, QWidget* parent) { return new Lotbrokcal(s, parent); });
    registry.add("brokcheck", [](Session& s, QWidget* parent) { return new brokcheck(s, parent); });
}

}  // namespace tarvex
