#include "brokerage/register.h"

#include "brokerage/adhoc_master_window.h"
#include "brokerage/brokerage_check_window.h"
#include "brokerage/lot_brokerage_window.h"
#include "brokerage/recalculation_window.h"
#include "brokerage/scheme_master_window.h"
#include "brokerage/slab_list_window.h"
#include "brokerage/slab_master_window.h"
#include "brokerage/slab_query_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

namespace tarvex {

void registerBrokerageWindows(WindowRegistry& registry) {
    registry.add("brokcal", [](Session& s, QWidget* parent) { return new brokcal(s, parent); });
    registry.add("Lotbrokcal", [](Session& s, QWidget* parent) { return new Lotbrokcal(s, parent); });
    registry.add("brokcheck", [](Session& s, QWidget* parent) { return new brokcheck(s, parent); });
    registry.add("brokslab", [](Session& s, QWidget* parent) { return new brokslab(s, parent); });
    registry.add("FOBrokQuery", [](Session& s, QWidget* parent) { return new FOBrokQuery(s, parent); });
    registry.add("BrokHelp", [](Session& s, QWidget* parent) { return new BrokHelp(s, parent); });
    registry.add("Schememst", [](Session& s, QWidget* parent) { return new Schememst(s, parent); });
    registry.add("Adhocmst", [](Session& s, QWidget* parent) { return new Adhocmst(s, parent); });
}

}  // namespace tarvex
