#include "positions/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "positions/net_position_window.h"

namespace tarvex {

void registerPositionWindows(WindowRegistry& registry) {
    registry.add("conetpos", [](Session& s, QWidget* parent) { return new conetpos(s, parent); });
}

}  // namespace tarvex
