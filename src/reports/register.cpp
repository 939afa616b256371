#include "reports/register.h"

#include "platform/window_registry.h"
#include "reports/open_position_export_window.h"
#include "reports/trade_confirmation_window.h"
#include "reports/trade_export_window.h"

namespace tarvex {

void registerReportWindows(WindowRegistry& registry) {
    registry.add("OpenPositionExport", [](Session& s, QWidget* parent) { return new OpenPositionExport(s, parent); });
    registry.add("TradeExp", [](Session& s, QWidget* parent) { return new TradeExp(s, parent); });
    registry.add("COCONF", [](Session& s, QWidget* parent) { return new COCONF(s, parent); });
    registry.add("Conf_date", [](Session& s, QWidget* parent) { return new Conf_date(s, parent); });
}

}  // namespace tarvex
