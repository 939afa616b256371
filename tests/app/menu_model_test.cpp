/*
 * Pins the main menu, the toolbar and the window registry to literal expected values, so a changed
 * caption, order or open mode shows up as a failed comparison. The menu is one flat list read from
 * top to bottom: an entry of depth 0 starts a menu on the bar, and the deeper entries after it
 * belong to that menu until the next depth 0. The entries name their windows by text, and the
 * registry turns such a name into a widget through a factory. The registry tests fill a registry
 * of their own, so they need neither the application's windows nor a database.
 */
#include "app/menu_model.h"
#include "platform/session.h"
#include "platform/window_registry.h"
#include "support/scripted_ui.h"

#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace tarvex {
namespace {

// Throws on an unknown name, so a mistyped name in a test's table fails that test with the name in
// the message instead of dereferencing a null pointer. The reference is to the entry findMenuEntry
// points at, not to a copy.
const MenuEntry& entry(const QString& name) {
    const MenuEntry* e = findMenuEntry(name);
    if (!e) throw std::runtime_error("no menu item " + name.toStdString());
    return *e;
}

TEST(MainMenu, BarHoldsTheMenusInOrder) {
    QStringList captions, names;
    // Nothing but depth picks out the bar here, so an item given depth 0 by mistake would appear
    // as an extra caption in the comparison below.
    for (const MenuEntry& e : mainMenu())
        if (e.depth == 0) {
            captions << e.caption;
            names << e.name;
            EXPECT_TRUE(e.shown);
            // A bar entry names no window, and that includes Exit, which has no items and acts by
            // itself through OpenMode::Own.
            EXPECT_TRUE(e.opens.isEmpty());
        }
    EXPECT_EQ(captions, (QStringList{"&Masters", "&Process", "Financial", "&Bills", "MIS", "&Voucher", "&Security",
                                     "&Margins", "&Reports", "&Utilities", "E&xit", "&About"}));
    EXPECT_EQ(names, (QStringList{"menu_masters", "menu_import", "reports_sm3", "m_bills", "menu_mis", "menu_voucher",
                                  "m_security", "m_margin", "menu_commodity", "menu_util", "Exit", "menu_about"}));
    EXPECT_EQ(entry("Exit").mode, OpenMode::Own);
    EXPECT_EQ(mainMenu().front().caption, "&Masters");
    // The list ends with the last item of the last menu, not with the last bar entry: "&About" is
    // followed by its two items.
    EXPECT_EQ(mainMenu().back().caption, "Information");
}

TEST(MainMenu, ItemsSitUnderTheirMenusInOrder) {
    // The first and last item of each menu, and how many it has.
    struct Span {
        // Captions are compared, not entry names. For a menu without items, first and last stay
        // empty and are not looked at.
        const char* menu;
        const char* first;
        const char* last;
        int count;
    };
    // The counts take in whatever lies between two bar entries: hidden items, separators and
    // nested items too. MIS has 15 because its sub-menu and the one item inside that sub-menu both
    // count.
    const std::vector<Span> spans = {
        {"&Masters", "Contract Specification", "Brokerage List", 25},
        {"&Process", "Trade Import", "CTT Posting", 18},
        {"Financial", "Client Financial Ledger", "Service Tax Register", 17},
        {"&Bills", "All Bills", "Bill Summary", 4},
        {"MIS", "Payment Control Report-I", "Register of Transactions", 15},
        {"&Voucher", "Voucher Entry", "Voucher Import (JV)", 11},
        {"&Security", "Scrip Detail", "Scrip Merging", 7},
        {"&Margins", "Margin File Import(MG13)", "Symbol Wise Margin", 12},
        {"&Reports", "Contract Note View", "Lot Recocilation", 22},
        {"&Utilities", "Expiry List", "Delivery Delete", 21},
        {"E&xit", "", "", 0},
        {"&About", "About Tarvex", "Information", 2},
    };
    const auto& menu = mainMenu();
    size_t i = 0;
    for (const Span& span : spans) {
        // The assertions stop the test before menu[i] is read past the end or a span is measured
        // from an entry that is not on the bar.
        ASSERT_LT(i, menu.size());
        ASSERT_EQ(menu[i].depth, 0);
        EXPECT_EQ(menu[i].caption, span.menu);
        // end stops at the next bar entry or at the end of the list. For "&Masters", i is 0 and
        // end becomes 26, so the count is 26 - 0 - 1 = 25, and the next span starts at 26.
        size_t end = i + 1;
        while (end < menu.size() && menu[end].depth > 0) ++end;
        EXPECT_EQ(int(end - i - 1), span.count) << span.menu;
        // For "E&xit" end is i + 1, so menu[i + 1] would already be "&About" and menu[end - 1]
        // would be "E&xit" itself.
        if (span.count > 0) {
            EXPECT_EQ(menu[i + 1].caption, span.first) << span.menu;
            EXPECT_EQ(menu[end - 1].caption, span.last) << span.menu;
        }
        i = end;
    }
    // Having used up the whole list shows that no menu follows the last span.
    EXPECT_EQ(i, menu.size());
    // 12 bar entries and 154 entries below them make 166.
    EXPECT_EQ(menu.size(), 166u);
}

// Rights are stored and looked up by caption, so two items with the same caption would share one
// row and be locked or opened together.
TEST(MainMenu, CaptionsAreUniqueAndFitTheRightsTable) {
    QSet<QString> seen;
    for (const QString& caption : mainMenuCaptions()) {
        EXPECT_FALSE(seen.contains(caption)) << caption.toStdString();
        seen.insert(caption);
        EXPECT_LE(caption.size(), 50) << caption.toStdString();
        EXPECT_FALSE(caption.isEmpty());
    }
    // Names must be unique as well, because findMenuEntry is given nothing but the name to find an
    // entry by.
    QSet<QString> names;
    for (const MenuEntry& e : mainMenu()) {
        EXPECT_FALSE(names.contains(e.name)) << e.name.toStdString();
        names.insert(e.name);
    }
}

// A right is held only when the item and every menu above it are open: the path names them from the bar down.
TEST(MainMenu, PathOfACaptionRunsFromTheBarDown) {
    // The depth 2 item yields three steps, a bar entry yields just itself, and a caption that is
    // not in the menu comes back as a path of one instead of an empty list.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"Trade Import", {"&Process", "Trade Import"}},
        {"Register of Transactions", {"MIS", "FMC Inspection Reports", "Register of Transactions"}},
        {"Voucher Entry", {"&Voucher", "Voucher Entry"}},  // after a sub-menu of an earlier menu
        {"&Utilities", {"&Utilities"}},
        {"E&xit", {"E&xit"}},
        {"No such item", {"No such item"}},
    };
    for (const auto& [caption, path] : cases) EXPECT_EQ(menuPathOf(caption), path) << caption.toStdString();
}

// Captions double as keys of the rights rows, which compare exactly. Trimming the blank after
// "Conver Price " or correcting a spelling would make the item miss the rows already stored for
// it. In a Qt menu text, "&&" is drawn as one ampersand, while a single one marks the shortcut
// letter.
TEST(MainMenu, CaptionsKeepTheirMarksBlanksAndSpellings) {
    const std::vector<std::pair<const char*, const char*>> written = {
        {"m_ps03match", "Position Matching(NCDEX && MCX)"},
        {"m_exportfolio", "Portfolio && Exposure Report"},
        {"m_mgrtrnfee", "Margin & Transaction Fee"},
        {"m_convpr", "Conver Price "},
        {"m_bk03_post", "Payin/Payout Posting(BK03) "},
        {"m_expchange", "Change Expiry Date "},
        {"m_trddt", "Trade Conformation (Date Wise)"},
        {"m_lotreco", "Lot Recocilation"},
        {"m_recify", "Rectifing Details"},
        {"m_inspection", "---------INSPECTION----------"},
        {"m_sep", "----------------------------"},
        {"m_conetpos_act", "Net Position ( Actual Basis)"},
        {"m_PS03imp", "Position File Import( DGCX )"},
        {"mnuSecutity", "Security"},
    };
    for (const auto& [name, caption] : written) EXPECT_EQ(entry(name).caption, caption) << name;
}

// Hidden items stay in the list with shown set to false, so they still hold their place in the
// order. The comparison is of the full list, which makes hiding one more item fail as surely as
// showing one of these.
TEST(MainMenu, HiddenItemsAreExactlyThoseBuiltHidden) {
    QStringList hidden;
    for (const MenuEntry& e : mainMenu())
        if (!e.shown) hidden << e.name;
    EXPECT_EQ(hidden, (QStringList{"COMFIFO", "m_intercomm", "m_ps03match", "m_top_n",
                                   "m_explist", "m_clntref"}));

    // The sub-menu is shown with its one item inside it, at depth 2.
    const auto& menu = mainMenu();
    const auto it = std::find_if(menu.begin(), menu.end(),
                                 [](const MenuEntry& e) { return e.name == "FMC_Inspection_Reports"; });
    ASSERT_NE(it, menu.end());
    EXPECT_EQ(it->depth, 1);
    EXPECT_EQ(it->caption, "FMC Inspection Reports");
    EXPECT_TRUE(it->shown);
    // The sub-menu's item is recognised by directly following it at a greater depth, so the next
    // position must exist before it is read.
    ASSERT_NE(it + 1, menu.end());
    EXPECT_EQ((it + 1)->name, "m_ROT_FRM");
    EXPECT_EQ((it + 1)->caption, "Register of Transactions");
    EXPECT_EQ((it + 1)->depth, 2);
    EXPECT_TRUE((it + 1)->shown);
    EXPECT_EQ((it + 1)->opens, "ROT_FRM");
    // No other entry may sit at depth 2. A second nested item would need its own check here.
    EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.depth == 2; }), 1);
}

// Guards against entries for windows that do not exist here. A caption matches only as a whole, so
// a similar item such as "Margin File Import(MG13)" does not trip it.
TEST(MainMenu, WindowsTheSystemLacksAreNotInIt) {
    const QStringList captions = mainMenuCaptions();
    for (const char* absent : {"TM Master", "Generate HTML Contract Note", "TurnOver Report(With Symbol Wise)",
                               "Symbol-volume(LotSize)", "TurnOver-Volume Report", "Client Detail With Turnover",
                               "Daily Margin File Import(DLYMGN)", "DLYMGN Import", "Position Export"})
        EXPECT_FALSE(captions.contains(absent)) << absent;
}

TEST(MainMenu, ActionsOfTheItems) {
    struct Action {
        const char* name;
        const char* opens;
        OpenMode mode;
    };
    // opens and mode are separate facts: mnuSecutity names a window but has mode Own, so the main
    // window handles it, while the separators and the sub-menu have neither a window nor any work.
    const std::vector<Action> actions = {
        {"m_contspec", "contspec", OpenMode::Modal},
        {"dpm", "cruser", OpenMode::Modal},
        {"masters_sm4", "partymst", OpenMode::Modeless},
        {"m_para", "PARAM1", OpenMode::Modal},
        {"m_smtpserver", "SYMBOLMST", OpenMode::Modeless},
        {"m_convpr", "convprice", OpenMode::Modeless},
        {"m_clfinled", "ClFinLed_New", OpenMode::Modeless},
        {"COMFIFO", "JD_Flag", OpenMode::Modal},
        {"com_sm2", "conetpos", OpenMode::Modeless},
        {"m_conetpos_actqty", "Conetpos_ActQty", OpenMode::Modeless},
        {"m_AddMgnEdit", "AddMgnUpd", OpenMode::Modal},
        {"m_AddMgnImp", "AddMgnImp", OpenMode::Modal},
        {"m_mgn_mcx", "mgn_mcx", OpenMode::Modal},
        {"m_codlymargin", "codlymargin", OpenMode::Modal},
        {"m_ContNote", "ContNote", OpenMode::Modal},
        {"m_ContPARA", "ContPARA", OpenMode::Modal},
        {"Symmarg", "SPAN_PER1", OpenMode::Modal},
        {"m_logo", "FrmLogo", OpenMode::Modal},
        {"m_frmabout", "frmAbout", OpenMode::Modal},
        {"MNUPWCHANGE", "FrmPasswordChange", OpenMode::Modal},
        // The main window's own work.
        {"Exit", "", OpenMode::Own},
        {"mnuSecutity", "FrmSecurity", OpenMode::Own},
        {"m_stupd", "", OpenMode::Own},
        {"m_clntref", "", OpenMode::Own},
        // Chosen, they do nothing.
        {"m_paycont1", "", OpenMode::Nothing},
        {"m_inspection", "", OpenMode::Nothing},
        {"m_sep", "", OpenMode::Nothing},
        {"FMC_Inspection_Reports", "", OpenMode::Nothing},
    };
    for (const Action& a : actions) {
        EXPECT_EQ(entry(a.name).opens, a.opens) << a.name;
        EXPECT_EQ(entry(a.name).mode, a.mode) << a.name;
    }
    // An item that opens a window names it; one that names none does its own work or nothing.
    for (const MenuEntry& e : mainMenu()) {
        // Both sides must agree for every entry. For m_sep both are false. For mnuSecutity the
        // mode makes the left side false, and the exception by name makes the right side false
        // although opens is filled.
        const bool opensWindow = e.mode == OpenMode::Modal || e.mode == OpenMode::Modeless;
        EXPECT_EQ(opensWindow, !e.opens.isEmpty() && e.name != "mnuSecutity") << e.name.toStdString();
    }
}

TEST(MainToolbar, ThirteenButtonsInOrder) {
    const auto& buttons = mainToolbar();
    // The size is asserted first because the loop below indexes expected by the button's position.
    ASSERT_EQ(buttons.size(), 13u);
    // The toolbar carries its own mode, which can differ from the menu's for the same window:
    // partymst and conetpos are modal from here but modeless from their menu items.
    const std::vector<std::tuple<const char*, const char*, OpenMode>> expected = {
        {"Client Master", "partymst", OpenMode::Modal},   {"Cont.Spec.", "contspec", OpenMode::Modal},
        {"Trade Imp.", "tradeimp", OpenMode::Modal},      {"Fin Ledger", "ClFinLed_New", OpenMode::Modeless},
        {"Dr/Cr List", "codrcrlist", OpenMode::Modeless}, {"Conf.", "COCONF", OpenMode::Modeless},
        {"Vou. Entry", "Vou_Entry", OpenMode::Modeless},  {"Net Position", "conetpos", OpenMode::Modal},
        {"Profit/Loss", "ProfitLossAc", OpenMode::Modal}, {"Stock Val.", "Secvalue", OpenMode::Modal},
        {"Query", "querybld", OpenMode::Modal},           {"Bal Sheet", "BalSheet", OpenMode::Modal},
        {"Netpos_Act", "Conetpos_ActQty", OpenMode::Modal},
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
        // index counts from 1, so the button at position 0 has index 1 and the last one has 13.
        EXPECT_EQ(buttons[i].index, int(i) + 1);
        EXPECT_EQ(buttons[i].caption, std::get<0>(expected[i])) << i;
        EXPECT_EQ(buttons[i].opens, std::get<1>(expected[i])) << i;
        EXPECT_EQ(buttons[i].mode, std::get<2>(expected[i])) << i;
    }
}

TEST(WindowRegistry, CreatesOnlyRegisteredWindows) {
    test::ScriptedUi ui;
    Session session(ui, ProtectedSettings());
    WindowRegistry registry;
    EXPECT_FALSE(registry.has("contspec"));
    // An unknown name gives a null pointer, not an exception, so callers have to test the result.
    EXPECT_EQ(registry.create("contspec", session, nullptr), nullptr);

    // Owns the widget made below through Qt's parent and child relation and deletes it at the end
    // of the test, so w needs no delete.
    QWidget parent;
    QWidget* madeWithParent = nullptr;
    registry.add("contspec", [&](Session& got, QWidget* p) {
        // Compares addresses: the factory must receive the caller's own session, not a copy of it.
        EXPECT_EQ(&got, &session);
        auto* w = new QWidget(p);
        w->setObjectName("contspec");
        madeWithParent = p;
        return w;
    });
    EXPECT_TRUE(registry.has("contspec"));
    // Window names are case sensitive, so the opens text of an entry must match the registered
    // name letter for letter.
    EXPECT_FALSE(registry.has("CONTSPEC"));
    QWidget* w = registry.create("contspec", session, &parent);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "contspec");
    EXPECT_EQ(w->parentWidget(), &parent);
    EXPECT_EQ(madeWithParent, &parent);

    // Adding an empty factory under a name takes that window out again. Tests that put in a
    // temporary window rely on this to clean up.
    registry.add("contspec", {});
    EXPECT_FALSE(registry.has("contspec"));
}

// Only an entry whose mode opens a window depends on the registry. With contspec alone registered,
// m_contspec is available and dpm, which opens cruser, is not.
TEST(WindowRegistry, AnItemIsAvailableWhenItsWindowIsRegisteredOrItNeedsNone) {
    WindowRegistry registry;
    registry.add("contspec", [](Session&, QWidget* p) { return new QWidget(p); });
    struct Case {
        const char* name;
        bool available;
    };
    // mnuSecutity is available although FrmSecurity is not registered, since its mode is Own. The
    // sub-menu is available even while its single item is not: availability is judged per entry
    // and does not pass up or down.
    for (const Case& c : std::vector<Case>{{"menu_masters", true},
                                           {"Exit", true},
                                           {"m_contspec", true},
                                           {"dpm", false},
                                           {"mnuSecutity", true},
                                           {"MNUPWCHANGE", false},
                                           {"m_stupd", true},
                                           {"m_clntref", true},
                                           {"m_paycont1", true},
                                           {"FMC_Inspection_Reports", true},
                                           {"m_ROT_FRM", false}})
        EXPECT_EQ(menuEntryAvailable(entry(c.name), registry), c.available) << c.name;
}

}  // namespace
}  // namespace tarvex
