#include "billing/register.h"

#include "billing/posting_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerBillingWindows(WindowRegistry& registry) {
    registry.add("posting", [](Session& s, QWidget* parent) { return new posting(s, parent); });
}

}  // namespace tarvex
