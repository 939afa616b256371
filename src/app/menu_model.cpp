/*
 * Holds the main window's menu and toolbar as two constant tables and turns each into a list of Qt
 * strings on first use. The menu queries all read the one finished menu list, to collect its
 * captions, find an entry by item name or work out the menus above a caption. Row order carries
 * meaning: nesting follows from depth and position, and RegisterMenus numbers its rights rows by
 * position in the caption list it is given. User rights play no part here; menuEntryAvailable asks
 * only whether an entry has something to open or do. Once built, the lists never change, so
 * callers may share references to them.
 */
#include "app/menu_model.h"

#include "platform/window_registry.h"

namespace tarvex {

namespace {

// One row of kMenu, with plain character pointers so that the table can be constexpr, which an
// array of QString could not be. The fields stand in the same order as those of MenuEntry, and
// mainMenu() copies them across by position.
struct EntryText {
    // A row belongs to the nearest row above it with a smaller depth, so moving a row can move it
    // to another menu. Depth may rise by at most one from a row to the next; a jump from 0 to 2
    // would put an empty caption into the path menuPathOf builds.
    int depth;
    // Acts as a key as well as a label. After a rename, RegisterMenus finds no row for the new
    // text and adds one, with rights "111" for a user who is not an administrator, and
    // menuItemsLocked reads the last '1' as locked. A bar caption must also match a key in
    // topLevelLetter, or its rows are numbered on under the menu before it. The rights table holds
    // 50 characters.
    const char* caption;
    // The key findMenuEntry searches by. It is independent of the caption and of the window name:
    // the item captioned "UserId Maintenance" is named dpm and opens cruser. Keep it unique,
    // because a second row with the same name would never be found.
    const char* name;
    // The name menuEntryAvailable looks up in the window registry for Modal and Modeless rows.
    // Menus, separators and most items the main window handles itself leave it empty.
    const char* opens;
    // Own and Nothing make menuEntryAvailable skip the registry. An Own row may still name a
    // window, as "Security" names FrmSecurity, and then counts as available whether or not that
    // window is registered.
    OpenMode mode;
    // A hidden row keeps its place in the list and in the captions, so the ids after it do not
    // shift. "Profit - Loss Report (FIFO)" is hidden but still takes F06 when the whole list is
    // registered, and "Client List" after it takes F07. Hide a row rather than delete it if later
    // ids must stay.
    bool shown;
};

// Captions are written exactly as the rights rows store them: odd spellings and trailing blanks stay.
// "Security" is Own: the main window checks the grade before it opens FrmSecurity.
constexpr EntryText kMenu[] = {
    {0, "&Masters", "menu_masters", "", OpenMode::Nothing, true},
    {1, "Contract Specification", "m_contspec", "contspec", OpenMode::Modal, true},
    {1, "UserId Maintenance", "dpm", "cruser", OpenMode::Modal, true},
    {1, "Branch Maintenance", "m_brmaint", "brmaint", OpenMode::Modal, true},
    {1, "Expiry Master", "m_expmst", "expmaster", OpenMode::Modal, true},
    {1, "State Master", "m_statemst", "Statemst", OpenMode::Modal, true},
    {1, "Client Master", "masters_sm4", "partymst", OpenMode::Modeless, true},
    {1, "Pending Client Master", "m_clntmst_pending", "CLNTMST_PENDING", OpenMode::Modal, true},
    {1, "Account Head Master", "m_acheadmst", "acheadmst", OpenMode::Modal, true},
    {1, "Client Group Master", "Clntfrp", "clntgroup", OpenMode::Modal, true},
    {1, "Client Master Printing", "m_partylist", "partylist", OpenMode::Modal, true},
    {1, "Bank Detail", "bnkdt", "bankacdetail", OpenMode::Modal, true},
    {1, "Account Fixes", "m_acfixes", "acfixes", OpenMode::Modal, true},
    {1, "Margin & Transaction Fee", "m_mgrtrnfee", "mgrtrnfee", OpenMode::Modal, true},
    {1, "Brokerage Query", "brkquery", "brokslab", OpenMode::Modal, true},
    {1, "Tax Master", "m_taxmaster", "TaxMaster", OpenMode::Modal, true},
    {1, "Service Tax Master", "m_staxmst", "StaxMst", OpenMode::Modal, true},
    {1, "Group Master", "m_groupmast", "groupmst", OpenMode::Modal, true},
    {1, "Account Group Transfer", "m_acfrouptransfer", "acgrouptransfer", OpenMode::Modal, true},
    {1, "Parameters", "m_para", "PARAM1", OpenMode::Modal, true},
    {1, "Symbol Master", "m_smtpserver", "SYMBOLMST", OpenMode::Modeless, true},
    {1, "Holiday Master", "m_holiday", "Holiday", OpenMode::Modal, true},
    // Windows no item of the original menu opened, placed beside their subsystem's items.
    {1, "Skip DP ID && Client ID", "m_skipdpid", "Skip_DPID", OpenMode::Modal, true},
    {1, "Margin Benefit Symbol Master", "m_marginbenmst", "MarginBenMaster", OpenMode::Modal, true},
    // New items go last, so that the items before them keep the menu ids their rights rows carry.
    {1, "Account Code Help", "m_accodehelp", "FrmAccountCodeHelp", OpenMode::Modal, true},
    {1, "Brokerage List", "m_brokhelp", "BrokHelp", OpenMode::Modal, true},
    {0, "&Process", "menu_import", "", OpenMode::Nothing, true},
    {1, "Trade Import", "import_sm1", "tradeimp", OpenMode::Modal, true},
    {1, "Trade Entry/Edit", "tredit", "tradedit", OpenMode::Modal, true},
    {1, "Reverse Sauda Generate", "m_trfmain", "trfmain", OpenMode::Modal, true},
    {1, "Closing Price Import", "import_sm2", "clos_imp", OpenMode::Modal, true},
    {1, "Closing Rate Entry", "m_rentry", "rateentry", OpenMode::Modal, true},
    {1, "Closing Rate Entry(On Expiry)", "m_clentryexp", "rateentryEXP", OpenMode::Modal, true},
    {1, "Conver Price ", "m_convpr", "convprice", OpenMode::Modeless, true},
    {1, "Contract Master Import", "import_sm3", "contimp", OpenMode::Modal, true},
    {1, "Brokerage Recalculation", "bcal", "brokcal", OpenMode::Modal, true},
    {1, "Position File Import( DGCX )", "m_PS03imp", "PS03Imp", OpenMode::Modal, true},
    {1, "Bill Posting(MTM+Expiry)", "poscar", "posting", OpenMode::Modal, true},
    {1, "Option Bill Posting", "optpos", "Option_Posting", OpenMode::Modal, true},
    {1, "Brokerage A/c Posting", "m_BrokAcPost", "BrokAcPost", OpenMode::Modal, true},
    {1, "Bulk Charges Posting", "m_charges_post", "ChargePost", OpenMode::Modal, true},
    {1, "Payin/Payout Posting(BK03) ", "m_bk03_post", "BK03_Post", OpenMode::Modeless, true},
    {1, "Client Day Obligation", "m_frmclntoblg", "FrmClntOblg", OpenMode::Modeless, true},
    {1, "STT Calculation", "m_sttcal", "STTCAL", OpenMode::Modal, true},
    {1, "CTT Posting", "m_stt_post", "STT_Post", OpenMode::Modal, true},
    {0, "Financial", "reports_sm3", "", OpenMode::Nothing, true},
    {1, "Client Financial Ledger", "m_clfinled", "ClFinLed_New", OpenMode::Modeless, true},
    {1, "Service Tax Register(New)", "m_servicetaxnew", "ServiceTaxRegNew", OpenMode::Modeless, true},
    {1, "Financial Ledger", "financial_ssm2", "COFINLED", OpenMode::Modeless, true},
    {1, "Debtor-Creditor List", "financial_ssm4", "codrcrlist", OpenMode::Modeless, true},
    {1, "Agewise Debtor/Creditor List", "m_ageDRCRfrm2", "AgeDCListFrm2", OpenMode::Modal, true},
    {1, "Bank Reconciliation", "m_bankreconfrm", "BankReconFrm", OpenMode::Modeless, true},
    {1, "StampDuty Register", "m_StampReg", "StampReg", OpenMode::Modal, true},
    {1, "Transaction Tax Register", "m_turntaxreg", "TurnTaxReg", OpenMode::Modal, true},
    {1, "Trial Balance", "m_trbal", "TRIALFRM", OpenMode::Modeless, true},
    {1, "Form ST3", "m_formst3", "FormST3", OpenMode::Modal, true},
    {1, "Balance Sheet", "m_balsheet", "BalSheet", OpenMode::Modal, true},
    {1, "Profit/Loss Statement", "m_profitloss", "ProfitLossAc", OpenMode::Modal, true},
    {1, "Interest on Debit Balances", "fin_sm5", "FrmIntCalc", OpenMode::Modal, true},
    {1, "Balance Confirmation Letter", "m_balconf", "BalConf", OpenMode::Modal, true},
    {1, "Service Tax Liability(Clientwise)", "m_staxreg", "Staxreg", OpenMode::Modal, true},
    {1, "Service Tax Summarized-Date Wise", "m_staxsm", "staxsm", OpenMode::Modal, true},
    {1, "Service Tax Register", "m_staxreg1", "Staxreg1", OpenMode::Modal, true},
    {0, "&Bills", "m_bills", "", OpenMode::Nothing, true},
    {1, "All Bills", "all_bills", "Bill_All", OpenMode::Modeless, true},
    {1, "Daily MTM Bills", "com_sm6", "cmtmbills", OpenMode::Modeless, true},
    {1, "Future Expiry Bills", "com_sm7", "cmtmexp", OpenMode::Modeless, true},
    {1, "Bill Summary", "m_fosumm", "fosumm", OpenMode::Modeless, true},
    {0, "MIS", "menu_mis", "", OpenMode::Nothing, true},
    {1, "Payment Control Report-I", "financial_ssm6", "Paycont", OpenMode::Modal, true},
    {1, "Payment Control Report-II", "m_paycont1", "", OpenMode::Nothing, true},
    {1, "Turnover/Brokerage Report", "delivery_ssm5", "turnbrokco", OpenMode::Modeless, true},
    {1, "Trade Conformation (Date Wise)", "m_trddt", "Conf_date", OpenMode::Modeless, true},
    {1, "Trade Checking for Reconciliation", "m_TrdRecon", "TrdRecon", OpenMode::Modal, true},
    {1, "Profit - Loss Report (FIFO)", "COMFIFO", "JD_Flag", OpenMode::Modal, false},
    {1, "Client List", "clst", "ClList", OpenMode::Modeless, true},
    {1, "Introducer Commission Report", "m_intercomm", "intercommfo", OpenMode::Modal, false},
    {1, "Position Matching(NCDEX && MCX)", "m_ps03match", "PS03Match", OpenMode::Modal, false},
    {1, "---------INSPECTION----------", "m_inspection", "", OpenMode::Nothing, true},
    {1, "TOP-N Analysis", "m_top_n", "Top_N", OpenMode::Modeless, false},
    {1, "Client Detail", "m_clientdetail", "ClientList_Ins_Frm", OpenMode::Modal, true},
    {1, "Compliance Ledger", "m_comp_ledger", "Compliance_ledger", OpenMode::Modal, true},
    // Shown, unlike in the older menu, so that its one item can be reached.
    {1, "FMC Inspection Reports", "FMC_Inspection_Reports", "", OpenMode::Nothing, true},
    {2, "Register of Transactions", "m_ROT_FRM", "ROT_FRM", OpenMode::Modal, true},
    {0, "&Voucher", "menu_voucher", "", OpenMode::Nothing, true},
    {1, "Voucher Entry", "vou_sm1", "Vou_Entry", OpenMode::Modeless, true},
    {1, "Voucher Release", "vou_sm2", "Vou_Rel", OpenMode::Modal, true},
    {1, "Voucher Release (Whole Day)", "m_vourel", "Vourel", OpenMode::Modal, true},
    {1, "Voucher Printing", "financial_ssm1", "VouPrint", OpenMode::Modeless, true},
    {1, "Voucher Detail List", "m_voudetaillist", "VouDetailList", OpenMode::Modal, true},
    {1, "Bank Book", "m_bankbookfrm", "BankBookFrm", OpenMode::Modal, true},
    {1, "Cash Book", "m_CashBookFrm", "CashBookFrm", OpenMode::Modal, true},
    {1, "Journal Voucher", "m_jbookfrm", "JBookFrm", OpenMode::Modal, true},
    {1, "Cheque Book Entry", "m_chqentry", "ChqEntry", OpenMode::Modal, true},
    {1, "Cheque Printing", "m_frmchqprint", "FrmChqPrint", OpenMode::Modal, true},
    {1, "Voucher Import (JV)", "m_vouimp", "FrmVoucherImport", OpenMode::Modeless, true},
    {0, "&Security", "m_security", "", OpenMode::Nothing, true},
    {1, "Scrip Detail", "m_scripdetail", "SCRIPMAIN", OpenMode::Modal, true},
    {1, "Stock Entry Modification", "m_Secdeposentry", "Secdeposentry", OpenMode::Modal, true},
    {1, "Stock Status", "m_phydemstkstatus", "phydemstkstatus", OpenMode::Modal, true},
    {1, "Closing Rate Import", "m_SecPriceImp", "SecPriceImp", OpenMode::Modal, true},
    {1, "Stock Valuation", "m_stockval", "Secvalue", OpenMode::Modal, true},
    {1, "----------------------------", "m_sep", "", OpenMode::Nothing, true},
    {1, "Scrip Merging", "m_scripmerge", "ScripMerge", OpenMode::Modal, true},
    {0, "&Margins", "m_margin", "", OpenMode::Nothing, true},
    {1, "Margin File Import(MG13)", "m_margimp", "frmmargin", OpenMode::Modal, true},
    {1, "Additional Margin Import", "m_AddMgnImp", "AddMgnImp", OpenMode::Modal, true},
    {1, "Additional Margin Edit", "m_AddMgnEdit", "AddMgnUpd", OpenMode::Modal, true},
    {1, "Margin Manual Entry(MCX)", "m_mgn_mcx", "mgn_mcx", OpenMode::Modal, true},
    {1, "MG13 Margin Edit", "m_MarginEdit", "MarginEditNew", OpenMode::Modal, true},
    {1, "Daily Margin Report(Commodity)", "m_codlymargin", "codlymargin", OpenMode::Modal, true},
    {1, "SPAN", "m_span_new", "SpanCalculation", OpenMode::Modal, true},
    {1, "Span Calculation ( MCX )", "m_span_mcx", "SPAN_MCX", OpenMode::Modal, true},
    {1, "SPAN Margin", "m_span", "SPAN", OpenMode::Modal, true},
    {1, "Exposure Margin Percentage", "m_ExpoMgnPer", "ExpoMgnPer", OpenMode::Modal, true},
    {1, "Margin Posting", "m_margpost", "marpos", OpenMode::Modal, true},
    {1, "Symbol Wise Margin", "Symmarg", "SPAN_PER1", OpenMode::Modal, true},
    {0, "&Reports", "menu_commodity", "", OpenMode::Nothing, true},
    {1, "Contract Note View", "m_ContNote", "ContNote", OpenMode::Modal, true},
    {1, "Contract Note Parameters", "m_ContPARA", "ContPARA", OpenMode::Modal, true},
    {1, "Blank Client Codes", "m_nullclient", "nullclient", OpenMode::Modal, true},
    {1, "Without Brokerage Trades", "m_withoutbrok", "WithoutBrok", OpenMode::Modal, true},
    {1, "Trade Confirmation", "com_sm1", "COCONF", OpenMode::Modeless, true},
    {1, "Trade Confirmation(Cont-Date wise)", "m_coconf1", "COCONF1", OpenMode::Modal, true},
    {1, "Clientwise Net Position", "com_sm2", "conetpos", OpenMode::Modeless, true},
    {1, "Clientwise Net Position-II", "M_CONETPOSNEW", "conetposNew", OpenMode::Modeless, true},
    {1, "Clientwise Net Position-New", "m_frmclntnetpos", "frmclientnetpos", OpenMode::Modal, true},
    {1, "Net Position Summary", "netpos", "frmnetpossum", OpenMode::Modal, true},
    {1, "Net Position(Actual Qty)", "m_conetpos_actqty", "Conetpos_ActQty", OpenMode::Modeless, true},
    {1, "Net Position ( Actual Basis)", "m_conetpos_act", "conetpos_act", OpenMode::Modal, true},
    {1, "Portfolio && Exposure Report", "m_exportfolio", "frmportfolio", OpenMode::Modal, true},
    {1, "Turnover Brokerage Statement", "m_turnbrokco1", "TurnBrokCo1", OpenMode::Modal, true},
    {1, "Day Summary", "m_daysumm", "DaySummFrm", OpenMode::Modeless, true},
    {1, "UseridWise Summary", "m_tradeinfo", "TradeInfo", OpenMode::Modal, true},
    {1, "MTM Summary", "m_mtm_summary", "MTM_Summary", OpenMode::Modal, true},
    {1, "Day Book", "m_daybookfrm", "DayBookfrm", OpenMode::Modal, true},
    {1, "Net Position Cum Confirmation", "m_frmclientnet", "frmclientnet", OpenMode::Modal, true},
    {1, "Batch Export(Client)", "m_batchexport_client", "BatchExport_Client", OpenMode::Modal, true},
    {1, "Batch Export(Group)", "batchexport_group", "BatchExport1_Group", OpenMode::Modal, true},
    {1, "Lot Recocilation", "m_lotreco", "lot", OpenMode::Modeless, true},
    {0, "&Utilities", "menu_util", "", OpenMode::Nothing, true},
    {1, "Expiry List", "m_explist", "expirylist", OpenMode::Modal, false},
    {1, "Transaction Deletion", "m_trxndlt", "trxndlt", OpenMode::Modal, true},
    {1, "Contract Deletion", "m_contdlt", "contdlt", OpenMode::Modal, true},
    {1, "Refresh Client Master", "m_clntref", "", OpenMode::Own, false},
    // The two schema checks an administrator needs are shown, unlike in the older menu.
    {1, "Daily Task Check List", "m_dlytask", "dlytask", OpenMode::Modal, true},
    {1, "Create/Update Balance", "m_createupdbal", "CreateUpdateBal", OpenMode::Modal, true},
    {1, "Trial Difference Checking", "m_trialchk", "TrialChk", OpenMode::Modal, true},
    {1, "ODIN Client Export", "m_frmodinexp", "OpenPositionExport", OpenMode::Modeless, true},
    {1, "Trade File Export", "m_TradeExp", "TradeExp", OpenMode::Modal, true},
    {1, "Client Merging", "m_clntmerg", "clntmerg", OpenMode::Modal, true},
    {1, "Change Expiry Date ", "m_expchange", "expupdate", OpenMode::Modal, true},
    {1, "Data Tuning", "m_datatune", "DataTuning", OpenMode::Modal, true},
    {1, "Backup Database", "m_backup", "backup", OpenMode::Modal, true},
    {1, "Query Builder", "m_query", "querybld", OpenMode::Modal, true},
    {1, "Start Updation", "m_stupd", "", OpenMode::Own, true},
    {1, "Security", "mnuSecutity", "FrmSecurity", OpenMode::Own, true},
    {1, "Password Change", "MNUPWCHANGE", "FrmPasswordChange", OpenMode::Modal, true},
    {1, "Rectifing Details", "m_recify", "rectify_expdate", OpenMode::Modeless, true},
    {1, "-LOGO", "m_logo", "FrmLogo", OpenMode::Modal, true},
    // Windows no item of the original menu opened, placed beside their subsystem's items.
    {1, "Recent Changes", "m_updations", "Updations", OpenMode::Modal, true},
    {1, "Delivery Delete", "m_delvedit", "delvedit", OpenMode::Modal, true},
    {0, "E&xit", "Exit", "", OpenMode::Own, true},
    {0, "&About", "menu_about", "", OpenMode::Nothing, true},
    {1, "About Tarvex", "m_frmabout", "frmAbout", OpenMode::Modal, true},
    {1, "Information", "m_information", "Information", OpenMode::Modal, true},
};

// One row of kToolbar, copied by position into ToolbarButton. It has no item name and no depth;
// the window name is what ties a button to a menu item.
struct ButtonText {
    // Counts from 1 while the vector counts from 0, so button 1 is element 0. The number is
    // written out and not derived from the position, so a row that is moved or inserted needs its
    // number changed too.
    int index;
    // A short label that need not match the menu's. "Conf." opens COCONF, which the menu calls
    // "Trade Confirmation", so menuPathOf("Conf.") would find no entry. Use the window name to get
    // from a button to its menu item.
    const char* caption;
    // Uses the same spelling as the window name in kMenu, so that both lead to the same window.
    const char* opens;
    // Set separately from the menu row for the same window; changing one does not change the
    // other.
    OpenMode mode;
};

// partymst, conetpos and Conetpos_ActQty are modal here though modeless from the menu.
constexpr ButtonText kToolbar[] = {
    {1, "Client Master", "partymst", OpenMode::Modal},
    {2, "Cont.Spec.", "contspec", OpenMode::Modal},
    {3, "Trade Imp.", "tradeimp", OpenMode::Modal},
    {4, "Fin Ledger", "ClFinLed_New", OpenMode::Modeless},
    {5, "Dr/Cr List", "codrcrlist", OpenMode::Modeless},
    {6, "Conf.", "COCONF", OpenMode::Modeless},
    {7, "Vou. Entry", "Vou_Entry", OpenMode::Modeless},
    {8, "Net Position", "conetpos", OpenMode::Modal},
    {9, "Profit/Loss", "ProfitLossAc", OpenMode::Modal},
    {10, "Stock Val.", "Secvalue", OpenMode::Modal},
    {11, "Query", "querybld", OpenMode::Modal},
    {12, "Bal Sheet", "BalSheet", OpenMode::Modal},
    {13, "Netpos_Act", "Conetpos_ActQty", OpenMode::Modal},
};

}  // namespace

// Returns the same list on every call. Code that keeps data alongside it, such as the main
// window's entryActions_, can rely on the positions staying put.
const std::vector<MenuEntry>& mainMenu() {
    // A local static is initialised once, on the first call, and the language makes other threads
    // wait until that is done. Being const, the vector never reallocates afterwards, which keeps
    // the pointers from findMenuEntry valid.
    static const std::vector<MenuEntry> menu = [] {
        std::vector<MenuEntry> v;
        v.reserve(std::size(kMenu));
        // No row is skipped, hidden ones included, so element i of the list is row i of kMenu.
        // Caption, name and window name are all strings, so swapping two of them here would
        // compile without complaint and break the lookups. The text is plain ASCII, which
        // fromLatin1 carries over unchanged, with "&&" and trailing blanks intact.
        for (const EntryText& e : kMenu)
            v.push_back({e.depth, QString::fromLatin1(e.caption), QString::fromLatin1(e.name),
                         QString::fromLatin1(e.opens), e.mode, e.shown});
        return v;
    }();
    return menu;
}

// Works as mainMenu() does: built on the first call, then shared and constant.
const std::vector<ToolbarButton>& mainToolbar() {
    static const std::vector<ToolbarButton> buttons = [] {
        std::vector<ToolbarButton> v;
        v.reserve(std::size(kToolbar));
        // The order of the list comes from the table and the index is only copied, so the two
        // agree just as long as the rows of kToolbar do.
        for (const ButtonText& b : kToolbar)
            v.push_back({b.index, QString::fromLatin1(b.caption), QString::fromLatin1(b.opens), b.mode});
        return v;
    }();
    return buttons;
}

// Builds a new list on each call, with hidden entries and separators included. Caption i belongs
// to mainMenu()[i], and menuItemsLocked answers in the order it is given, so its result for this
// list lines up with the menu too. Filtering anything out here would break that match and shift
// the ids RegisterMenus assigns.
QStringList mainMenuCaptions() {
    QStringList captions;
    for (const MenuEntry& e : mainMenu()) captions << e.caption;
    return captions;
}

// Searches the list from the top and compares exactly, including case: "Exit" finds the bar item,
// while "exit" or its caption "E&xit" finds nothing. The pointer refers into the shared list, so
// the caller must not delete it, and must test it for null before use.
const MenuEntry* findMenuEntry(const QString& name) {
    for (const MenuEntry& e : mainMenu())
        if (e.name == name) return &e;
    return nullptr;
}

// Finds the parents in one forward pass, which works because the menu is stored depth first.
// CommandUserRefusal checks rights against every caption returned, so a lock on a menu also covers
// the items below it. The caption must match exactly, "&" marks and trailing blanks included.
QStringList menuPathOf(const QString& caption) {
    QStringList above;  // the captions open down to the entry's depth
    for (const MenuEntry& e : mainMenu()) {
        // Drops what is left of the previous branch, keeping one caption for each level above this
        // entry. After "FMC Inspection Reports" the list is MIS, FMC Inspection Reports; "Register
        // of Transactions" has depth 2 and keeps both, while "&Voucher" has depth 0 and clears the
        // list.
        above.resize(e.depth);
        // Tested after the cut, so that the list holds only this entry's own parents. For
        // "Register of Transactions" the result is MIS, FMC Inspection Reports, Register of
        // Transactions; for "E&xit" it is that caption alone.
        if (e.caption == caption) return above << caption;
        // Every entry is added, even one without items below it; the next entry at the same or a
        // smaller depth cuts it off again.
        above << e.caption;
    }
    // The result is never an empty list, so a rights check on an unknown caption still has a name
    // to look for.
    return {caption};
}

// Looks only at the entry and the registry. It ignores the shown flag and the user's rights, so
// true does not mean that this user may open the item. The registry is asked afresh on each call
// and nothing is remembered.
bool menuEntryAvailable(const MenuEntry& entry, const WindowRegistry& registry) {
    // Menus on the bar have no window of their own, and "E&xit" is handled by the main window. A
    // bar row that named a window would pass here without that window being checked.
    if (entry.depth == 0) return true;
    // Must come before the registry lookup: "Start Updation" has no window to find, and neither
    // has the separator "---------INSPECTION----------".
    if (entry.mode == OpenMode::Own || entry.mode == OpenMode::Nothing) return true;
    // Keeps an empty name from reaching the registry.
    if (entry.opens.isEmpty()) return true;
    // What remains is a Modal or Modeless item with a window name: "Contract Specification" is
    // available only if contspec is registered.
    return registry.has(entry.opens);
}


}  // namespace tarvex
