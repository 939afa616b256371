/*
 * Puts five window factories into a registry under text keys. No window is constructed here: each
 * lambda captures nothing and creates its window from the session and parent widget it is called
 * with, so registration itself needs neither a session nor a parent.
 */
#include "masters/user_id_windows.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "masters/cruser_client_window.h"
#include "masters/cruser_print_window.h"
#include "masters/user_ids_window.h"
#include "masters/skip_dpid_window.h"
#include "masters/useridhelp_window.h"



namespace tarvex {

void registerUserIdWindows(WindowRegistry& registry) {
    registry.add("cruser", [](Session& s, QWidget* parent) { return new cruser(s, parent); });
    registry.add("useridhelp", [](Session& s, QWidget* parent) { return new useridhelp(s, parent); });
    registry.add("CRUSER_PRINT", [](Session& s, QWidget* parent) { return new CRUSER_PRINT(s, parent); });
    registry.add("cruser_client", [](Session& s, QWidget* parent) { return new cruser_client(s, parent); });
    registry.add("Skip_DPID", [](Session& s, QWidget* parent) { return new Skip_DPID(s, parent); });
}

}  // namespace tarvex
