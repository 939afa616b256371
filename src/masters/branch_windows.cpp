/*
 * Ties each window name to a factory that creates the matching window, so that a window can be
 * opened by name alone.
 */
#include "masters/branch_windows.h"

#include "platform/window_registry.h"
#include "masters/brhelp.h"
#include "masters/branches_window.h"
#include "masters/small_pickers_window.h"
#include "masters/states_windows.h"
#include "masters/sub_branches_windows.h"


namespace tarvex {

// No window is built during registration. The lambdas capture nothing and receive the session and
// parent when called, so each call creates a new window for the session given at that moment. The
// names are lookup keys: changing one here means changing it wherever it is asked for.
void registerBranchWindows(WindowRegistry& registry) {
    registry.add("brmaint", [](Session& s, QWidget* parent) { return new brmaint(s, parent); });
    registry.add("BRHELP", [](Session& s, QWidget* parent) { return new BRHELP(s, parent); });
    registry.add("Statemst", [](Session& s, QWidget* parent) { return new Statemst(s, parent); });
    registry.add("StateHelp", [](Session& s, QWidget* parent) { return new StateHelp(s, parent); });
    registry.add("subbrmaint", [](Session& s, QWidget* parent) { return new subbrmaint(s, parent); });
    registry.add("subbranchhelp", [](Session& s, QWidget* parent) { return new subbranchhelp(s, parent); });
    registry.add("Warehousehelp", [](Session& s, QWidget* parent) { return new Warehousehelp(s, parent); });
    registry.add("prochlp", [](Session& s, QWidget* parent) { return new prochlp(s, parent); });
    registry.add("subclienthelp", [](Session& s, QWidget* parent) { return new subclienthelp(s, parent); });
}

}  // namespace tarvex
