/*
 * Fills the window registry with the report windows, pairing a text name with a function that
 * builds the window. No window is created here: the lambdas capture nothing and get the session
 * and the parent when they are called. A new window takes its header above and one more add line
 * below.
 */
#include "reports/register.h"

#include "platform/window_registry.h"
#include "reports/contract_date_confirmation_window.h"
#include "reports/open_position_export_window.h"
#include "reports/trade_confirmation_window.h"
#include "reports/trade_checks_window.h"
#include "reports/trade_export_window.h"
#include "reports/trade_lists_window.h"
#include "reports/transaction_register_window.h"

namespace tarvex {

void registerReportWindows(WindowRegistry& registry) {
    registry.add("OpenPositionExport", [](Session& s, QWidget* parent) { return new OpenPositionExport(s, parent); });
    registry.add("TradeExp", [](Session& s, QWidget* parent) { return new TradeExp(s, parent); });
    registry.add("COCONF", [](Session& s, QWidget* parent) { return new COCONF(s, parent); });
    registry.add("COCONF1", [](Session& s, QWidget* parent) { return new COCONF1(s, parent); });
    registry.add("Conf_date", [](Session& s, QWidget* parent) { return new Conf_date(s, parent); });
    registry.add("TrdRecon", [](Session& s, QWidget* parent) { return new TrdRecon(s, parent); });
    // The three details can be built by name like the rest, but their constructors leave the grid
    // empty: the rows come from ShowTrades, which the drill from TrdRecon calls after setting the
    // members.
    registry.add("TrdRecon1", [](Session& s, QWidget* parent) { return new TrdRecon1(s, parent); });
    registry.add("TrdRecon2", [](Session& s, QWidget* parent) { return new TrdRecon2(s, parent); });
    registry.add("TrdRecon3", [](Session& s, QWidget* parent) { return new TrdRecon3(s, parent); });
    registry.add("WithoutBrok", [](Session& s, QWidget* parent) { return new WithoutBrok(s, parent); });
    registry.add("nullclient", [](Session& s, QWidget* parent) { return new nullclient(s, parent); });
    registry.add("TradeInfo", [](Session& s, QWidget* parent) { return new TradeInfo(s, parent); });
    registry.add("ROT_FRM", [](Session& s, QWidget* parent) { return new ROT_FRM(s, parent); });
}

}  // namespace tarvex
