/*
 * Checks that the windows registered by name can be built, carry the expected caption and have
 * room for their report page, and that menu items open the window they point to. Each test builds
 * its own TestCompany, takes the session from it and calls registerAllWindows before it asks the
 * registry for anything. The menu tests then create Main, run the startup checks, make the rights
 * table and complete a sign-in, in that order, before they trigger an item. What opens is read
 * from the company's ScriptedUi, which records modal names, modeless widgets and messages.
 */
#include "app/demo_company.h"
#include "app/main_window.h"
#include "app/menu_model.h"
#include "app/menu_rights.h"
#include "app/register.h"
#include "app/sign_in.h"
#include "app/startup.h"
#include "platform/window_registry.h"
#include "support/test_company.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tarvex {
namespace {

// Each window the program registers, with its caption. The menu opens some; the others are opened by other windows
// (the pickers) or by name from other folders.
const std::map<QString, QString> kCaptions = {
    {"Adhocmst", "Adhoc Charge Master"},
    {"BRHELP", "Branch List"},
    {"BrokHelp", "Brokerage List"},
    {"CRUSER_PRINT", "Branch ID Details"},
    {"CreateUpdateBal", "Create/Update Balance"},
    {"DataTuning", "Data Tuning"},
    {"FOBrokQuery", "Brokerage Slabs(F&O)"},
    {"FrmCreateUser", "Create New User"},
    {"FrmLogo", "Logo"},
    {"FrmPasswordChange", "Password Change "},
    {"FrmSecurity", "Security"},
    {"Information", "Information"},
    {"PARAM1", "Parameters"},
    {"Posting_Para", "Posting Parameters"},
    {"ReportMsg", "Report Message"},
    {"Schememst", "Scheme Master"},
    {"Skip_DPID", "Skip DP ID & Client ID"},
    {"StateHelp", "State Help"},
    {"Statemst", "State Master"},
    {"TrialChk", "Trial Difference Checking"},
    {"Updations", "Recent Updations"},
    {"Warehousehelp", "Warehous Id Help"},
    {"Lotbrokcal", "Brok Calc"},
    {"backup", "Backup of Database"},
    {"brokcal", "Brokerage Recalculation"},
    {"brokcheck", "Brokerage Check "},
    {"brokslab", "Brokerage Master"},
    {"posting", "Bill Posting ( MTM+Expiry )"},
    {"ContNote", "Contract Note"},
    {"ContPARA", "Contract Note Parameters"},
    {"Option_Posting", "Bill Posting ( Option+Expiry )"},
    {"cmtmbills", "Daily MTM Bills"},
    {"cmtmexp", "Future Expiry Bills"},
    {"Bill_All", "All Bills"},
    {"fosumm", "Bill Summary"},
    {"MTM_Summary", "MTM Summary"},
    {"clfinled_MTMEXP", "Client MTM/Difference Bill"},
    {"brmaint", "Branch Maintenance"},
    {"cruser", "Branch Id Maintenance"},
    {"cruser_client", "(Userid-Client) -> Client  Mapping"},
    {"clos_imp", "Closing Price Import"},
    {"convprice", "Conversion Price"},
    {"dlytask", "Daily Task Check List"},
    {"frmAbout", "About Tarvex"},
    {"prochlp", "Procurement Help"},
    {"querybld", "Query Builder"},
    {"rateentry", "Closing Rate Entry"},
    {"rateentryEXP", "Closing Rate Entry(On Expiry)"},
    {"queryhelp", "Query Help"},
    {"subbranchhelp", "Sub Branch Help "},
    {"subbrmaint", "Sub Branch Detail"},
    {"subclienthelp", "Sub Client A/c Help of Main Client"},
    {"tradeimp", "Daily Trade Import"},
    {"tradedit", "Trade Entry/Edit"},
    {"trxndlt", "Transaction Deletion"},
    {"contdlt", "Contracts Deletion"},
    {"trfmain", "Reverse Sauda Generate"},
    {"rectify_expdate", "Rectified Details"},
    {"delvedit", "Delivery Delete"},
    {"TrdRecon", "Trade Checking for Reconciliation"},
    {"TrdRecon1", "Trade Checking On Date"},
    {"TrdRecon2", "Trade Checking on Symbol"},
    {"TrdRecon3", "Trade Checking (Symbol Detail)"},
    {"WithoutBrok", "Trades Without Brokerage"},
    {"nullclient", "Null Client Code Trades Report"},
    {"TradeInfo", "Useridwise Summary"},
    {"ROT_FRM", "Register of Transactions"},
    {"useridhelp", "Branch UserId List"},
    {"contspec", "Contract Specification"},
    {"expmaster", "Expiry Master"},
    {"SYMBOLMST", "Symbol Master"},
    {"Holiday", "Holiday Calender"},
    {"expirylist", "Expiry List"},
    {"expupdate", "Expiry Update"},
    {"MarginBenMaster", "Margin Benefit Symbol Master"},
    {"symbolhelp", "Symbol Help"},
    {"conthelp", "Contract Help"},
    {"conetpos", "Net Position"},
    {"marpos", "Margin Posting"},
    {"STTCAL", "STT Calculation"},
    {"STT_Post", "CTT Posting"},
    {"BK03_Post", "Payin/Payout Posting(BK03)"},
    {"BrokAcPost", "Brokerage Account Posting"},
    {"ChargePost", "Charges Posting as Journal Voucher"},
    {"FrmClntOblg", "Client Wise Obligation Report"},
    {"frmclientnetpos", "Client Net"},
    {"frmclientnet", "Client Net"},
    {"lot", "Lot Report"},
    {"frmportfolio", "Exposure & Portfolio Report"},
    {"Conetpos_ActQty", "Clientwise Net Position(For Actual Qty)"},
    {"conetpos_act", "Net Position on Actual Basis"},
    {"conetposNew", "Net Position(conetpos.rpt)"},
    {"frmnetpossum", "Net Position Summary"},
    {"inshelp", "Instrument Help"},
    {"contimp", "Contract Master Import"},
    {"partymst", "Client Master"},
    {"bankacdetail", "Bank Account Detail"},
    {"clienthelp", "Client List"},
    {"Statehlp", "State Help"},
    {"BankAcHelp", "Bank Detail Help"},
    {"ClientPersonalDetail", "Personal Detail"},
    {"TaxMaster", "Tax Master"},
    {"Tax_Detail", "Tax Detail"},
    {"StaxMst", "Service Tax Master"},
    {"mgrtrnfee", "Margin & Transaction Fee"},
    {"groupmst", "Account Group"},
    {"grouphelp", "Account Group"},
    {"acgrouptransfer", "Account Group Transfer"},
    {"GroupHelpNew", "Group Help"},
    {"GroupHelp_Opbal", "Active Balance Sheet Heads for Opening Balance"},
    {"acheadmst", "Account Head Detail"},
    {"acfixes", "Account Fixes"},
    {"Otherachelp", "Other Account Help"},
    {"acgrouphelp", "Account Group Help"},
    {"FrmAccountCodeHelp", "Account Code Help"},
    {"NarrMst", "Narration Master"},
    {"Vou_Entry", "Voucher Entry"},
    {"ClFinLed_New", "Client Financial Ledger"},
    {"Clfinled_PendChq", "Pending Cheques"},
    {"BalConf", "Balance Confirmation Letter"},
    {"codrcrlist", "Debtors / Creditors List"},
    {"AgeDCListFrm2", "Agewise Debtor/Creditor List"},
    {"COFINLED", "Financial Ledger"},
    {"ChqEntry", "Cheque Book Entry"},
    {"chqfile", "Cheque Book Detail"},
    {"FrmChqPrint", "Cheque Printing"},
    {"BankBookFrm", "Bank Book"},
    {"CashBookFrm", "Cash Book"},
    {"JBookFrm", "Journal Vouchers"},
    {"DayBookfrm", "Day Book"},
    {"Compliance_ledger", "Compliance Ledger"},
    {"misscheque", "Missing Cheque"},
    {"Vou_Rel", "Voucher Release"},
    {"Vourel", "Voucher Release"},
    {"VouDetailList", "Voucher Detail List"},
    {"VouPrint", "Voucher Printing"},
    {"TRIALFRM", "Trial Balance"},
    {"ProfitLossAc", "Profit and Loss Account"},
    {"BalSheet", "Balance Sheet"},
    {"BalsheetFrm", "Balance Sheet"},
    {"FrmVoucherImport", "Voucher Import"},
    {"VouEditNew", "Voucher Edit(New)"},
    {"Frmvoucount", "Voucher Count"},
    {"Vou_Log", "Voucher Log Details"},
    {"VouCopy", "Voucher Copy"},
    {"frmvouadvancelist", "Voucher Advance List"},
    {"frmvoupopup", "Advance Entries"},
    {"frmmargin", "Margin File Import"},
    {"MarginEditNew", "Margin Edit"},
    {"AddMgnImp", "Import of Addtional Margin"},
    {"AddMgnUpd", "Updation of Addtional Margin"},
    {"mgn_mcx", "Margin Manual Entry(MCX)"},
    {"codlymargin", "Daily Margin Report(Commodity)"},
    {"ServiceTaxRegNew", "Service Tax Register(New)"},
    {"StampReg", "Stampduty Register"},
    {"TurnTaxReg", "Transaction Tax Register"},
    {"FormST3", "Form ST3"},
    {"Staxreg", "Service Tax Liability(Clientwise)"},
    {"staxsm", "Service Tax Summarized-Date Wise"},
    {"Staxreg1", "Service Tax Register"},
    {"SpanCalculation", "Span Margin Calculation"},
    {"SPAN_NEW", "Clientwise Margin"},
    {"SPAN_MCX", "Span Calculation ( MCX )"},
    {"OpenPositionExport", "Open Position Export"},
    {"TradeExp", "Trade File Export"},
    {"SPAN", "SPAN Margin"},
    {"SPAN_PER1", "Symbol Wise Margin (Per Lot)"},
    {"ExpoMgnPer", "Exposure Margin Percentage  Entry/Edit"},
    {"COCONF", "Trade Confirmation"},
    {"Conf_date", "Trade Confirmation Date Wise"},
    {"COCONF1", "Trade Confirmation(Contract-Date wise)"},
};

// The caption table and the registry are compared both ways: the first loop finds table names that
// were not registered, the second builds each registered window and finds those the table lacks. A
// new window therefore needs a row in kCaptions, and a removed one must lose its row.
TEST(RegisteredWindows, EveryNameOpensAWindowOfThatNameAndCaption) {
    test::TestCompany company;
    Session& s = company.session();
    registerAllWindows();
    const WindowRegistry& registry = windowRegistry();

    // A failed expectation does not stop the loop, so one run lists all the missing names.
    for (const auto& [name, caption] : kCaptions) EXPECT_TRUE(registry.has(name)) << name.toStdString();
    for (const QString& name : registry.names()) {
        SCOPED_TRACE(name.toStdString());
        // With a null parent no other widget owns the window, so the unique_ptr has to delete it
        // at the end of each pass.
        std::unique_ptr<QWidget> w(registry.create(name, s, nullptr));
        // A null window ends the whole test, since the lines below dereference it; the names after
        // it are then not tried.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), name);
        EXPECT_TRUE(qobject_cast<QDialog*>(w.get()));  // the menu and the callers run them modally
        const auto caption = kCaptions.find(name);
        // A missing row is reported and skipped, because end() must not be dereferenced; the
        // windows after it are still checked.
        if (caption == kCaptions.end()) {
            ADD_FAILURE() << "a registered window without its caption here";
            continue;
        }
        // The match is exact, so trailing and doubled spaces count: the title of FrmPasswordChange
        // must end in a space, as its row does.
        EXPECT_EQ(w->windowTitle(), caption->second);
    }
    // Building a window must not raise a box. Messages gather over the whole loop, so a failure
    // here prints their texts but not the window that raised them.
    EXPECT_TRUE(company.ui().messages.empty()) << company.ui().texts().join('|').toStdString();
}

// A window that shows its report on itself opens with room to read a page of it.
TEST(RegisteredWindows, AWindowThatShowsItsReportOpensWithRoomForAPage) {
    test::TestCompany company;
    Session& s = company.session();
    registerAllWindows();
    // Counts the windows that have a page, so that the test cannot pass by finding none, for
    // instance after the object name ReportPage has changed.
    int viewers = 0;
    for (const QString& name : windowRegistry().names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QWidget> w(windowRegistry().create(name, s, nullptr));
        // findChild searches the whole tree below the window, so the page may sit at any depth.
        // Windows without one are passed over.
        const auto* page = w->findChild<QScrollArea*>("ReportPage");
        if (!page) continue;
        ++viewers;
        w->show();
        // The layout settles the page's size once the window is shown and its pending events have
        // run. Measured before that, height and width would not be what a user sees.
        QApplication::processEvents();
        // The limits apply to the page and not to the window around it: a page 600 wide and 360
        // high passes, one 359 high fails.
        EXPECT_GE(page->height(), 360);
        EXPECT_GE(page->width(), 600);
        w->hide();
    }
    EXPECT_GT(viewers, 0);
}

// What a new user meets: the demo company's masters, signed in as ADMIN or as a user every item is opened to, each
// menu item chosen and its window shown with its first events run (what it loads when it opens), without a crash,
// a database error or a box.
class EveryMenuWindow : public ::testing::TestWithParam<SignInUser> {};

// Runs once for each user in the instantiation below. One company and one Main serve the whole
// walk through the menu, so whatever a window leaves behind in the session or the tables is there
// for the next one.
TEST_P(EveryMenuWindow, ShowsOnTheDemoCompany) {
    test::TestCompany company;
    Session& s = company.session();
    AddDemoMasters(s);
    registerAllWindows();
    Main main{s};
    ASSERT_EQ(runStartupChecks(s, main), StartupOutcome::Ready);
    ensureMenuRightsTable(s);
    const SignInUser user = GetParam();
    main.completeSignIn(user, user.userId, false);
    // "000" sets none of the three flags, the full lock included, so every item is open to the
    // user. The update must follow completeSignIn, because a user's rows are made at the first
    // sign-in, and ApplyMenuRights must follow the update for the menu to take up the changed
    // rows.
    s.con3.exec("UPDATE " + s.table("MNUFILE") + " SET SECTYPE = '000' WHERE USERID = $1::text", {user.userId});
    main.ApplyMenuRights();
    test::ScriptedUi& ui = company.ui();
    // Used for modal and modeless windows alike. Running the events between show and hide lets the
    // window do its first loading; a transaction still open after that would be carried into
    // whatever the walk does next on con3.
    const auto showOnce = [&](QWidget& w) {
        w.show();
        QApplication::processEvents();
        EXPECT_FALSE(s.con3.inTransaction());
        w.hide();
    };

    for (const MenuEntry& e : mainMenu()) {
        // Left out are entries that name no window, entries not shown, and names the registry does
        // not have.
        if (e.opens.isEmpty() || !e.shown || !windowRegistry().has(e.opens)) continue;
        if (e.name == "mnuSecutity" && user.grade != "00") continue;  // administrators only, whatever the rights
        SCOPED_TRACE(e.name.toStdString());
        ui.clear();
        // The handler takes the place of the user: it shows the dialog once and returns Rejected,
        // as if it had been cancelled. It is set on each pass for the one window this item names.
        ui.onModal(e.opens, [&](QDialog& d) {
            showOnce(d);
            return int(QDialog::Rejected);
        });
        QAction* item = main.menuItem(e.name);
        // The null test comes first, so a missing item fails here instead of being dereferenced.
        // Either failure ends the walk.
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        for (QWidget* w : ui.modelessShown) {
            // A window that deletes itself on close is gone after it.
            QPointer<QWidget> window(w);
            showOnce(*window);
            window->close();
            // close() only schedules the deletion of a window set to delete itself, and the test
            // does not return to an event loop that would carry it out, so the deferred deletes
            // are sent here. The QPointer is then null and the delete below does nothing; a window
            // that was merely hidden is freed by that delete.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete window.data();
        }
        // The entry's mode is not looked at, so either record will do: a modal must carry the name
        // in e.opens, while for a modeless window it is enough that one was shown. The modeless
        // widgets are deleted by now, so nothing but the emptiness of their list may be read.
        EXPECT_TRUE(ui.modalsShown.contains(e.opens) || !ui.modelessShown.empty());
        EXPECT_TRUE(ui.messages.empty()) << ui.texts().join('|').toStdString();
    }
}

// ADMIN has grade 00 and CLERK grade 01. In the test body the grade decides one thing: CLERK's run
// skips mnuSecutity.
INSTANTIATE_TEST_SUITE_P(RegisteredWindows, EveryMenuWindow,
                         ::testing::Values(SignInUser{"ADMIN", "00"}, SignInUser{"CLERK", "01"}),
                         [](const ::testing::TestParamInfo<SignInUser>& info) {
                             // The user id becomes the last part of the test's name, as in
                             // ShowsOnTheDemoCompany/CLERK. GoogleTest needs these to be unique
                             // and made of letters, digits or underscores.
                             return info.param.userId.toStdString();
                         });

// Stricter than the walk above about what opens: it compares the recorded window with the entry's
// name and allows just one window per item. It does not show the windows itself, and a single
// administrator sign-in serves all the items.
TEST(RegisteredWindows, EachMenuItemOpensTheWindowItNames) {
    test::TestCompany company;
    Session& s = company.session();
    registerAllWindows();
    Main main{s};
    ASSERT_EQ(runStartupChecks(s, main), StartupOutcome::Ready);
    ensureMenuRightsTable(s);
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);

    int opened = 0;
    for (const MenuEntry& e : mainMenu()) {
        if (e.opens.isEmpty() || !windowRegistry().has(e.opens)) continue;
        if (!e.shown) continue;  // an item built hidden is disabled with it: no user reaches it
        // Items with other open modes are left out, except mnuSecutity, which is let through
        // whatever its mode and, unless that is Modeless, is judged as a modal below.
        if (e.mode != OpenMode::Modal && e.mode != OpenMode::Modeless && e.name != "mnuSecutity") continue;
        SCOPED_TRACE(e.name.toStdString());
        test::ScriptedUi& ui = company.ui();
        ui.clear();
        QAction* item = main.menuItem(e.name);
        ASSERT_TRUE(item && item->isEnabled());
        item->trigger();
        // The size is asserted before element 0 is read. The modal branch compares the whole list,
        // so an item that opens a second dialog fails there too.
        if (e.mode == OpenMode::Modeless) {
            ASSERT_EQ(ui.modelessShown.size(), 1u);
            EXPECT_EQ(ui.modelessShown[0]->objectName(), e.opens);
        } else {
            EXPECT_EQ(ui.modalsShown, QStringList{e.opens});
        }
        ++opened;
    }
    // Without this the test would pass if the conditions above let no item through.
    EXPECT_GT(opened, 0);
}

TEST(RegisteredWindows, TheMarginItemsAreEnabledAfterSignIn) {
    test::TestCompany company;
    Session& s = company.session();
    registerAllWindows();
    Main main{s};
    ASSERT_EQ(runStartupChecks(s, main), StartupOutcome::Ready);
    ensureMenuRightsTable(s);
    main.completeSignIn({"ADMIN", "00"}, "ADMIN", false);
    // The names are written out here and not taken from mainMenu(), so an item dropped from the
    // menu or renamed fails as well as one that is disabled or hidden.
    for (const char* name : {"m_AddMgnImp", "m_AddMgnEdit", "m_mgn_mcx", "m_codlymargin", "m_span_mcx", "m_span",
                             "Symmarg"}) {
        QAction* item = main.menuItem(name);
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isEnabled() && item->isVisible()) << name;
    }
}

}  // namespace
}  // namespace tarvex

