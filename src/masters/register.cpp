#include "masters/register.h"

#include "masters/client_bank_window.h"
#include "masters/client_personal_window.h"
#include "masters/client_pickers_window.h"
#include "masters/clienthelp_window.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerClientWindows(WindowRegistry& registry) {
    registry.add("clienthelp", [](Session& s, QWidget* parent) { return new clienthelp(s, parent); });
    registry.add("Statehlp", [](Session& s, QWidget* parent) { return new Statehlp(s, parent); });
    registry.add("BankAcHelp", [](Session& s, QWidget* parent) { return new BankAcHelp(s, parent); });
    registry.add("ClientPersonalDetail",
                 [](Session& s, QWidget* parent) { return new ClientPersonalDetail(s, parent); });
    registry.add("bankacdetail", [](Session& s, QWidget* parent) { return new bankacdetail(s, parent); });
}

}  // namespace tarvex
