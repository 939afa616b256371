#include "masters/register.h"

#include "masters/account_fixes_window.h"
#include "masters/account_groups_window.h"
#include "masters/account_pickers_window.h"
#include "masters/branches_window.h"
#include "masters/brhelp_window.h"
#include "masters/client_bank_window.h"
#include "masters/client_personal_window.h"
#include "masters/client_pickers_window.h"
#include "masters/clienthelp_window.h"
#include "masters/contract_import_window.h"
#include "masters/contract_list_window.h"
#include "masters/contract_pickers_window.h"
#include "masters/contract_window.h"
#include "masters/cruser_client_window.h"
#include "masters/cruser_print_window.h"
#include "masters/cruser_print_window.h"
#include "masters/parameters_window.h"
#include "masters/posting_parameters_window.h"
#include "masters/skip_dpid_window.h"
#include "masters/small_pickers_window.h"
#include "masters/states_window.h"
#include "masters/sub_branches_window.h"
#include "masters/user_ids_window.h"
#include "masters/useridhelp_window.h"
#include "platform/window_registry.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace tarvex {

namespace {

// The user window's "Login Name", read while a group-rights window is open; empty when opened from elsewhere.
std::function<QString()> loginNameOf(QWidget* opener) {
    QPointer<QLineEdit> box = opener ? opener->findChild<QLineEdit*>("TxtLogonName") : nullptr;
    return [box] { return box ? box->text() : QString(); };
}

}  // namespace

void registerMasterWindows(WindowRegistry& registry) {
    // Branches, sub-branches, states and the small pickers.
    registry.add("brmaint", [](Session& s, QWidget* parent) { return new brmaint(s, parent); });
    registry.add("BRHELP", [](Session& s, QWidget* parent) { return new BRHELP(s, parent); });
    registry.add("Statemst", [](Session& s, QWidget* parent) { return new Statemst(s, parent); });
    registry.add("StateHelp", [](Session& s, QWidget* parent) { return new StateHelp(s, parent); });
    registry.add("subbrmaint", [](Session& s, QWidget* parent) { return new subbrmaint(s, parent); });
    registry.add("subbranchhelp", [](Session& s, QWidget* parent) { return new subbranchhelp(s, parent); });
    registry.add("Warehousehelp", [](Session& s, QWidget* parent) { return new Warehousehelp(s, parent); });
    registry.add("prochlp", [](Session& s, QWidget* parent) { return new prochlp(s, parent); });
    registry.add("subclienthelp", [](Session& s, QWidget* parent) { return new subclienthelp(s, parent); });
    // The firm's parameters.
    registry.add("PARAM1", [](Session& s, QWidget* parent) { return new PARAM1(s, parent); });
    registry.add("Posting_Para", [](Session& s, QWidget* parent) { return new Posting_Para(s, parent); });
    // Terminal user ids.
    registry.add("cruser", [](Session& s, QWidget* parent) { return new cruser(s, parent); });
    registry.add("useridhelp", [](Session& s, QWidget* parent) { return new useridhelp(s, parent); });
    registry.add("CRUSER_PRINT", [](Session& s, QWidget* parent) { return new CRUSER_PRINT(s, parent); });
    registry.add("cruser_client", [](Session& s, QWidget* parent) { return new cruser_client(s, parent); });
    registry.add("Skip_DPID", [](Session& s, QWidget* parent) { return new Skip_DPID(s, parent); });
    // The client master's pickers and detail windows (the client master itself needs the books: the accounts
    // folder registers it).
    registry.add("clienthelp", [](Session& s, QWidget* parent) { return new clienthelp(s, parent); });
    registry.add("Statehlp", [](Session& s, QWidget* parent) { return new Statehlp(s, parent); });
    registry.add("BankAcHelp", [](Session& s, QWidget* parent) { return new BankAcHelp(s, parent); });
    registry.add("ClientPersonalDetail",
                 [](Session& s, QWidget* parent) { return new ClientPersonalDetail(s, parent); });
    registry.add("bankacdetail", [](Session& s, QWidget* parent) { return new bankacdetail(s, parent); });
    // The contract master and its pickers.
    registry.add("contspec", [](Session& s, QWidget* parent) { return new contspec(s, parent); });
    registry.add("expmaster", [](Session& s, QWidget* parent) { return new expmaster(s, parent); });
    registry.add("SYMBOLMST", [](Session& s, QWidget* parent) { return new SYMBOLMST(s, parent); });
    registry.add("Holiday", [](Session& s, QWidget* parent) { return new Holiday(s, parent); });
    registry.add("MarginBenMaster", [](Session& s, QWidget* parent) { return new MarginBenMaster(s, parent); });
    registry.add("expirylist", [](Session& s, QWidget* parent) { return new expirylist(s, parent); });
    registry.add("expupdate", [](Session& s, QWidget* parent) { return new expupdate(s, parent); });
    registry.add("contimp", [](Session& s, QWidget* parent) { return new contimp(s, parent); });
    registry.add("symbolhelp", [](Session& s, QWidget* parent) { return new symbolhelp(s, parent); });
    registry.add("conthelp", [](Session& s, QWidget* parent) { return new conthelp(s, parent); });
    registry.add("inshelp", [](Session& s, QWidget* parent) { return new inshelp(s, parent); });
    // The chart of accounts.
    registry.add("groupmst", [](Session& s, QWidget* parent) { return new groupmst(s, parent); });
    registry.add("grouphelp", [](Session& s, QWidget* parent) { return new grouphelp(s, parent); });
    registry.add("acgrouptransfer", [](Session& s, QWidget* parent) { return new acgrouptransfer(s, parent); });
    registry.add("GroupHelpNew",
                 [](Session& s, QWidget* parent) { return new GroupHelpNew(s, loginNameOf(parent), parent); });
    registry.add("GroupHelp_Opbal",
                 [](Session& s, QWidget* parent) { return new GroupHelp_Opbal(s, loginNameOf(parent), parent); });
    registry.add("acfixes", [](Session& s, QWidget* parent) { return new acfixes(s, parent); });
    registry.add("Otherachelp", [](Session& s, QWidget* parent) { return new Otherachelp(s, parent); });
    registry.add("acgrouphelp", [](Session& s, QWidget* parent) { return new acgrouphelp(s, parent); });
    registry.add("FrmAccountCodeHelp",
                 [](Session& s, QWidget* parent) { return new FrmAccountCodeHelp(s, parent); });
}

}  // namespace tarvex
