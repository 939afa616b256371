/*
 * Fills the shared window registry with names and the factories that build the windows behind
 * them. The app folder's own five windows are added one by one, and each other module adds its own
 * through a function that takes the same registry. No window is created here.
 */
#include "app/register.h"

#include "accounts/register.h"
#include "app/about_window.h"
#include "app/create_user_window.h"
#include "app/password_change_window.h"
#include "app/security_window.h"
#include "app/trade_brokerage.h"
#include "platform/window_registry.h"
#include "billing/register.h"
#include "brokerage/register.h"
#include "charges/register.h"
#include "common/register.h"
#include "contract_notes/register.h"
#include "margins/register.h"
#include "masters/register.h"
#include "positions/register.h"
#include "prices/register.h"
#include "registers/register.h"
#include "reports/register.h"
#include "schema/register.h"
#include "trades/register.h"

namespace tarvex {

void registerAllWindows() {
    WindowRegistry& r = windowRegistry();
    // Each factory makes a new window on every call and gives it the caller's parent, through
    // which Qt deletes it unless the parent is null. The names follow the spelling of the classes,
    // lower-case "frmAbout" included.
    r.add("frmAbout", [](Session& s, QWidget* parent) { return new frmAbout(s, parent); });
    r.add("Information", [](Session& s, QWidget* parent) { return new Information(s, parent); });
    r.add("FrmSecurity", [](Session& s, QWidget* parent) { return new FrmSecurity(s, parent); });
    r.add("FrmCreateUser", [](Session& s, QWidget* parent) { return new FrmCreateUser(s, parent); });
    r.add("FrmPasswordChange", [](Session& s, QWidget* parent) { return new FrmPasswordChange(s, parent); });
    registerAccountWindows(r);
    registerBrokerageWindows(r);
    registerBillingWindows(r);
    registerChargeWindows(r);
    registerSchemaWindows(r);
    registerCommonWindows(r);
    registerContractNoteWindows(r);
    registerMasterWindows(r);
    registerMarginWindows(r);
    registerPriceWindows(r);
    registerPositionWindows(r);
    registerTaxRegisterWindows(r);
    registerReportWindows(r);
    // The trade windows also take a pricer, made here and handed over with the registry.
    registerTradeWindows(r, TradeBrokeragePricer());
}

}  // namespace tarvex
