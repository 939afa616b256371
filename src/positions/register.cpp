/*
 * Ties the name of each position window to a function that creates it, so the registry can open a
 * window by name without its caller including the window's class. Registering builds no window;
 * that happens when a stored function is called with a session and a parent.
 */
#include "positions/register.h"

#include "platform/session.h"
#include "platform/window_registry.h"
#include "positions/client_net_confirmation_window.h"
#include "positions/client_net_position_window.h"
#include "positions/lot_report_window.h"
#include "positions/net_position_actual_window.h"
#include "positions/net_position_charges_window.h"
#include "positions/net_position_lots_window.h"
#include "positions/net_position_summary_window.h"
#include "positions/net_position_window.h"
#include "positions/portfolio_window.h"

namespace tarvex {

// Each name is spelled like its class, and the close ones, such as "conetpos", "conetposNew" and
// "conetpos_act", are separate windows. Every call creates a new window, which its Qt parent
// deletes when one is given.
void registerPositionWindows(WindowRegistry& registry) {
    registry.add("conetpos", [](Session& s, QWidget* parent) { return new conetpos(s, parent); });
    registry.add("frmportfolio", [](Session& s, QWidget* parent) { return new frmportfolio(s, parent); });
    registry.add("Conetpos_ActQty", [](Session& s, QWidget* parent) { return new Conetpos_ActQty(s, parent); });
    registry.add("conetposNew", [](Session& s, QWidget* parent) { return new conetposNew(s, parent); });
    registry.add("frmnetpossum", [](Session& s, QWidget* parent) { return new frmnetpossum(s, parent); });
    registry.add("frmclientnet", [](Session& s, QWidget* parent) { return new frmclientnet(s, parent); });
    registry.add("frmclientnetpos", [](Session& s, QWidget* parent) { return new frmclientnetpos(s, parent); });
    registry.add("lot", [](Session& s, QWidget* parent) { return new lot(s, parent); });
    registry.add("conetpos_act", [](Session& s, QWidget* parent) { return new conetpos_act(s, parent); });
}

}  // namespace tarvex
