/*
 * Ties window names to functions that create the windows, so that an opener needs only a name, a
 * session and a parent. Registering builds no window: each lambda waits in the registry and runs
 * when its window is asked for, with the session and parent of that request. Most entries make a
 * new window on each call; voucher entry keeps one instance and hands it out again. A few entries
 * pass something extra, such as a ledger or the opener itself, because their windows work with it.
 */
#include "accounts/register.h"

#include "accounts/account_heads_window.h"
#include "accounts/agewise_list_window.h"
#include "accounts/balance_confirmation_window.h"
#include "accounts/balance_sheet_window.h"
#include "accounts/bank_book_window.h"
#include "accounts/cheque_books_window.h"
#include "accounts/cheque_print_window.h"
#include "accounts/client_fin_ledger_window.h"
#include "accounts/client_ledger.h"
#include "accounts/compliance_ledger_window.h"
#include "accounts/day_book_window.h"
#include "accounts/day_voucher_release_window.h"
#include "accounts/debtors_creditors_window.h"
#include "accounts/financial_ledger_window.h"
#include "accounts/journal_book_window.h"
#include "accounts/missing_cheques_window.h"
#include "accounts/narration_master_window.h"
#include "accounts/opening_balances_window.h"
#include "accounts/profit_loss_window.h"
#include "accounts/trial_balance_window.h"
#include "accounts/voucher_detail_list_window.h"
#include "accounts/voucher_entry_window.h"
#include "accounts/voucher_import_window.h"
#include "accounts/voucher_printing_window.h"
#include "accounts/voucher_release_window.h"
#include "accounts/voucher_search_window.h"
#include "accounts/voucher_tools_window.h"
#include "masters/partymst_window.h"
#include "platform/session.h"
#include "platform/window_registry.h"

#include <QPointer>

namespace tarvex {

void registerAccountWindows(WindowRegistry& registry) {
    // The pattern for the plain entries: the lambda captures nothing, so it holds no reference
    // that could outlive its object, and it returns a bare pointer. Where the constructor hands
    // the parent on to Qt, as ProfitLossAc does, the parent deletes the window.
    registry.add("acheadmst", [](Session& s, QWidget* parent) { return new acheadmst(s, parent); });
    registry.add("CreateUpdateBal", [](Session& s, QWidget* parent) { return new CreateUpdateBal(s, parent); });
    // The ledger is fetched when the window opens, not at registration, because the call sits
    // inside the lambda.
    registry.add("partymst", [](Session& s, QWidget* parent) { return new partymst(s, booksClientLedger(), parent); });
    registry.add("NarrMst", [](Session& s, QWidget* parent) { return new NarrMst(s, parent); });
    // One voucher entry window for every opener: showing it again brings the open one forward as it is.
    registry.add("Vou_Entry", [](Session& s, QWidget* parent) -> QWidget* {
        // A static local lives as long as the program, so every call of this lambda sees the same
        // pointer. QPointer turns null by itself when the window is destroyed, so the test below
        // cannot meet a dangling address; a plain pointer would still look set after the window
        // had gone.
        static QPointer<Vou_Entry> open;
        if (open) {
            // On this path the session and parent of the new request are ignored: the window keeps
            // those it was created with. A window that is hidden but not destroyed also counts as
            // open and is returned here.
            open->raise();
            open->activateWindow();
            return open.data();
        }
        // Reached on the first request and again after the earlier window was destroyed, so a
        // later opening starts with a fresh window.
        open = new Vou_Entry(s, parent);
        return open.data();
    });
    registry.add("FrmVoucherImport", [](Session& s, QWidget* parent) { return new FrmVoucherImport(s, parent); });
    registry.add("VouPrint", [](Session& s, QWidget* parent) { return new VouPrint(s, parent); });
    registry.add("VouDetailList", [](Session& s, QWidget* parent) { return new VouDetailList(s, parent); });
    registry.add("TRIALFRM", [](Session& s, QWidget* parent) { return new TRIALFRM(s, parent); });
    // The window stores the session by reference, so the session must outlive it.
    registry.add("ProfitLossAc", [](Session& s, QWidget* parent) { return new ProfitLossAc(s, parent); });
    registry.add("BalSheet", [](Session& s, QWidget* parent) { return new BalSheet(s, parent); });
    registry.add("BalsheetFrm", [](Session& s, QWidget* parent) { return new BalsheetFrm(s, parent); });
    // Vourel and Vou_Rel are different classes under names that differ only in case and an
    // underscore, as BalSheet and BalsheetFrm nearly do above. Copy the names exactly when adding
    // or opening a window.
    registry.add("Vourel", [](Session& s, QWidget* parent) { return new Vourel(s, parent); });
    registry.add("Vou_Rel", [](Session& s, QWidget* parent) { return new Vou_Rel(s, parent); });
    registry.add("Frmvoucount", [](Session& s, QWidget* parent) { return new Frmvoucount(s, parent); });
    registry.add("VouCopy", [](Session& s, QWidget* parent) { return new VouCopy(s, parent); });
    registry.add("frmvouadvancelist",
                 [](Session& s, QWidget* parent) { return new frmvouadvancelist(s, parent); });
    registry.add("frmvoupopup", [](Session& s, QWidget* parent) { return new frmvoupopup(s, parent); });
    registry.add("Vou_Log", [](Session& s, QWidget* parent) { return new Vou_Log(s, parent); });
    registry.add("ChqEntry", [](Session& s, QWidget* parent) { return new ChqEntry(s, parent); });
    registry.add("chqfile", [](Session& s, QWidget* parent) { return new chqfile(s, parent); });
    registry.add("FrmChqPrint", [](Session& s, QWidget* parent) { return new FrmChqPrint(s, parent); });
    registry.add("BankBookFrm", [](Session& s, QWidget* parent) { return new BankBookFrm(s, parent); });
    registry.add("CashBookFrm", [](Session& s, QWidget* parent) { return new CashBookFrm(s, parent); });
    registry.add("JBookFrm", [](Session& s, QWidget* parent) { return new JBookFrm(s, parent); });
    registry.add("DayBookfrm", [](Session& s, QWidget* parent) { return new DayBookfrm(s, parent); });
    registry.add("Compliance_ledger", [](Session& s, QWidget* parent) { return new Compliance_ledger(s, parent); });
    // Voucher entry opens it and is its parent; the window reads voucher entry's exchange when it loads.
    registry.add("misscheque", [](Session& s, QWidget* parent) { return new misscheque(s, parent, parent); });
    registry.add("ClFinLed_New", [](Session& s, QWidget* parent) { return new ClFinLed_New(s, parent); });
    registry.add("COFINLED", [](Session& s, QWidget* parent) { return new COFINLED(s, parent); });
    registry.add("Clfinled_PendChq", [](Session& s, QWidget* parent) { return new Clfinled_PendChq(s, parent); });
    registry.add("VouEditNew", [](Session& s, QWidget* parent) {
        // The cast gives null when the opener is not a voucher entry window, or when there is no
        // parent, so the constructor receives a null second argument then. The third argument
        // still carries the opener, whatever its type.
        return new VouEditNew(s, qobject_cast<Vou_Entry*>(parent), parent);
    });
    registry.add("BalConf", [](Session& s, QWidget* parent) { return new BalConf(s, parent); });
    registry.add("codrcrlist", [](Session& s, QWidget* parent) { return new codrcrlist(s, parent); });
    registry.add("AgeDCListFrm2", [](Session& s, QWidget* parent) { return new AgeDCListFrm2(s, parent); });
}

}  // namespace tarvex
