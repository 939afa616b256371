#include "masters/parameter_windows.h"

#include "platform/window_registry.h"
#include "masters/parameters_window.h"
#include "masters/posting_parameters_window.h"

namespace tarvex {

void registerParameterWindows(WindowRegistry& registry) {
    registry.add("PARAM1", [](Session& s, QWidget* parent) { return new PARAM1(s, parent); });
    registry.add("Posting_Para", [](Session& s, QWidget* parent) { return new Posting_Para(s, parent); });
}

}  // namespace tarvex
