#include "margins/register.h"

#include "margins/margin_import_window.h"
#include "margins/margin_register_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerMarginWindows(WindowRegistry& registry) {
    registry.add("frmmargin", [](Session& s, QWidget* parent) { return new frmmargin(s, parent); });
    registry.add("MarginEditNew", [](Session& s, QWidget* parent) { return new MarginEditNew(s, parent); });
}

}  // namespace tarvex
