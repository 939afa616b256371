/*
 * Registers a factory for each tax register window under its name; choosing a name runs its lambda
 * with the session and parent widget and gives back the window.
 */
#include "registers/register.h"

#include "platform/window_registry.h"
#include "registers/tax_registers_window.h"

#include <QPointer>

namespace tarvex {

void registerTaxRegisterWindows(WindowRegistry& registry) {
    // One service tax register however often its item is chosen: the open one comes forward as it is.
    registry.add("ServiceTaxRegNew", [](Session& s, QWidget* parent) -> QWidget* {
        // QPointer turns null by itself once the window is destroyed, so the next choice builds a
        // new one instead of touching a dead pointer.
        static QPointer<ServiceTaxRegNew> open;
        if (open) {
            open->raise();
            open->activateWindow();
            return open.data();
        }
        open = new ServiceTaxRegNew(s, parent);
        return open.data();
    });
    // Unlike the entry above, these six build a new window at each call.
    registry.add("StampReg", [](Session& s, QWidget* parent) { return new StampReg(s, parent); });
    registry.add("TurnTaxReg", [](Session& s, QWidget* parent) { return new TurnTaxReg(s, parent); });
    registry.add("FormST3", [](Session& s, QWidget* parent) { return new FormST3(s, parent); });
    registry.add("Staxreg", [](Session& s, QWidget* parent) { return new Staxreg(s, parent); });
    registry.add("staxsm", [](Session& s, QWidget* parent) { return new staxsm(s, parent); });
    registry.add("Staxreg1", [](Session& s, QWidget* parent) { return new Staxreg1(s, parent); });
}

}  // namespace tarvex
