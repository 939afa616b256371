#include "prices/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "prices/price_import_window.h"

namespace tarvex {

void registerPriceWindows(WindowRegistry& registry) {
    registry.add("clos_imp", [](Session& s, QWidget* parent) { return new clos_imp(s, parent); });
}

}  // namespace tarvex
