/*
 * Plays the user at the client master windows and their pickers: it sets boxes, clicks cells and
 * presses keys, then compares what the screen shows and what the database holds. A picker opens as
 * a modal dialog, so a test first registers a handler under the dialog's name with ui().onModal
 * and only then opens it; the handler acts inside the dialog and returns its result. Messages and
 * questions collect in the scripted UI, so a test that compares the whole list clears it between
 * steps. Within one test the steps share the session, the tables and often the window, so later
 * steps depend on earlier ones.
 */
#include "masters/client_bank_window.h"
#include "masters/client_personal_window.h"
#include "masters/client_pickers.h"
#include "masters/client_pickers_window.h"
#include "masters/client_save.h"
#include "masters/clienthelp_window.h"
#include "masters/partymst_window.h"
#include "support/grid_text.h"
#include "support/test_company.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarvex {
namespace {

using test::gridColumn;

// The books' side of a save, left out: these tests look at the window's wiring.
struct NoBooks : ClientLedger {
    // One line of text for each posting, in the order the window made them, so that a single
    // comparison covers both the arguments and the order. An amount of -250 for ABC on MCX is kept
    // as "openingBalance MCX ABC -250.00".
    QStringList calls;
    void openingBalance(Session&, const QString& exchange, const QString& account, const Decimal& amount) override {
        calls << "openingBalance " + exchange + " " + account + " " + amount.toText(2);
    }
    // Notes only the account code and leaves the pending messages alone, so nothing from the books
    // turns up among the messages a test compares.
    void accountOpeningCharge(Session&, const QString& code, const QString&, const QString&, const QString&,
                              PendingMessages&) override {
        calls << "charge " + code;
    }
    // Leaves no trace in calls, so the list says nothing about balances being taken back when an
    // account is deleted.
    void removeOpeningBalances(Session&, const QStringList&) override {}
};

// Googletest builds a new object of this class for each test, so a test starts with its own
// company and an empty list of postings, and no test may count on rows written by another.
class ClientWindows : public ::testing::Test {
protected:
    // Runs before each test body. A test that needs another user overwrites these fields before it
    // builds its window, as the opening balance test does with its clerk.
    void SetUp() override {
        s().LoginUserId = "admin";
        s().LoginUserGrade = "00";
        s().exchange = "MCX";
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    QString t(const QString& table) { return company.table(table); }
    void exec(const QString& sql) { company.db().exec(sql); }
    QString value(const QString& sql) { return company.db().scalarText(sql); }
    // The accounts go in out of code order, so a sorted list in a test proves that the picker
    // sorts. One name is in small letters to show that a search ignores case, and the NULL columns
    // show that accounts without a group or branch are listed too.
    void addAccounts() {
        exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPLEVEL1, BRANCHIND, GROUPCLIENT) VALUES"
             " ('B01', 'Bharat Metals', 'Sundry Debtors', 'HO', 'G1'), ('A01', 'Anand & Co', NULL, 'DL', NULL),"
             " ('C01', 'anil lower', NULL, NULL, NULL)");
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. It records a
    // missing control and carries on, so the result can be null; a test that should stop there
    // asserts on the pointer itself, as the opening balance test does.
    template <class T>
    T* child(QWidget& w, const QString& name) {
        T* c = w.findChild<T*>(name);
        EXPECT_TRUE(c) << name.toStdString();
        return c;
    }
    // sendEvent delivers the key at once and straight to the widget, so neither focus nor a
    // running event loop is needed and the effect can be checked on the next line. It does not
    // take ownership, which is why the event may live on the stack.
    static void pressEnter(QWidget* w) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
    }

    // Handed to each partymst the tests build. As a member of the fixture it outlives those
    // windows, which are local to the test bodies.
    NoBooks books;
    test::TestCompany company;
};

// Opens the list three times over one session. The second round relies on the B01 that the first
// left in picks.clienthelp, since only a kept choice can show that closing the list does not wipe
// it.
TEST_F(ClientWindows, ClientListReturnsTheChoiceAndKeepsThePreviousOneWhenClosedWithout) {
    addAccounts();
    // A click in the name of the second row.
    ui().onModal("clienthelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Client List");
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(gridColumn(grid, 0), (QStringList{"A01", "B01", "C01"}));
        EXPECT_EQ(grid->item(1, 2)->text(), "Sundry Debtors");
        // Sorted by code, row 1 is B01 and column 1 its name. The cast is unchecked, so it relies
        // on the dialog opened under this name being a PickList. The handler returns the result
        // that the click itself has set, which proves that the click alone chooses.
        static_cast<PickList&>(d).cellClicked(1, 1);
        return d.result();
    });
    EXPECT_EQ(PickClient(s()), (ClientChoice{"B01", "Bharat Metals"}));
    EXPECT_EQ(s().picks.clienthelp.v_client, "B01");

    // Closed without a choice: nothing comes back and the kept choice stays.
    ui().onModal("clienthelp", [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(PickClient(s()), std::nullopt);
    EXPECT_EQ(s().picks.clienthelp.v_client, "B01");
    EXPECT_EQ(s().picks.clienthelp.v_clname, "Bharat Metals");

    // Typed letters narrow by the beginning of the code or the name; Enter in the code column chooses, elsewhere
    // it does not.
    ui().onModal("clienthelp", [](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        auto* search = d.findChild<QLineEdit*>("Text1");
        // QLineEdit sends textEdited only for a user's typing and not for setText, so the signal
        // is emitted by hand to reach the conversion to capitals. AN then finds both accounts by
        // name: Anand & Co and anil lower.
        emit search->textEdited("an");
        EXPECT_EQ(search->text(), "AN");
        EXPECT_EQ(gridColumn(grid, 0), (QStringList{"A01", "C01"}));
        search->setText("B0");
        EXPECT_EQ(gridColumn(grid, 0), QStringList{"B01"});
        // A lists A01 and C01 again, so row 0 is A01 for both key presses and only the column
        // differs between them.
        search->setText("A");
        grid->setCurrentCell(0, 1);
        pressEnter(grid);
        EXPECT_NE(d.result(), QDialog::Accepted);
        grid->setCurrentCell(0, 0);
        pressEnter(grid);
        return d.result();
    });
    EXPECT_EQ(PickClient(s()), (ClientChoice{"A01", "Anand & Co"}));
}

// In a LIKE pattern % and _ are wildcards and the backslash is PostgreSQL's default escape. Taken
// as a pattern, "A%" and "A_" would each list all five codes, as each code is an A followed by two
// more characters. The names P to T do not begin with A, so only the codes can match.
TEST_F(ClientWindows, TypedPercentUnderscoreAndBackslashMatchOnlyThemselves) {
    exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A%1', 'P'), ('AB1', 'Q'), ('A_2', 'R'),"
         " ('AX2', 'S'), ('A\\3', 'T')");
    const struct {
        const char* typed;
        QStringList codes;
    } cases[] = {
        {"A%", {"A%1"}},
        {"A_", {"A_2"}},
        {"A\\", {"A\\3"}},
        {"A", {"A%1", "AB1", "AX2", "A\\3", "A_2"}},
        {"", {"A%1", "AB1", "AX2", "A\\3", "A_2"}},
    };
    for (const auto& c : cases) {
        QStringList codes;
        for (const ClientListRow& r : ClientList(s(), c.typed)) codes << r.code;
        // QStringList sorts by character code, which makes the comparison independent of the order
        // the database gives to punctuation. The expected lists follow the same order: %, B, X,
        // backslash, underscore.
        codes.sort();
        EXPECT_EQ(codes, c.codes) << c.typed;
    }
}

TEST_F(ClientWindows, StateHelpChoosesFromTheBlankColumnOnlyAndBackingOutKeepsTheState) {
    exec("INSERT INTO " + t("STATEMST") + " (CODE, NAME) VALUES ('27', 'MAHARASHTRA'), ('07', 'DELHI'),"
         " ('24', 'Gujarat')");
    partymst w(s(), books);
    auto* code = child<QLineEdit>(w, "Text29");
    auto* state = child<QLineEdit>(w, "Text24");
    // Neither text belongs to a state in the table, so a picker that wrote to the boxes although
    // nothing was chosen would be noticed.
    code->setText("99");
    state->setText("Typed State");

    ui().onModal("Statehlp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "State Help");
        auto* grid = d.findChild<QTableWidget*>("DataGrid1");
        EXPECT_EQ(gridColumn(grid, 3), (QStringList{"DELHI", "Gujarat", "MAHARASHTRA"}));
        auto* search = d.findChild<QLineEdit*>("Text1");
        emit search->textEdited("gu");
        EXPECT_EQ(grid->rowCount(), 0);  // the stored name is not in capitals
        // MA leaves MAHARASHTRA in row 0, so the two clicks below hit a real row and are ignored
        // because of their column, not because the row is missing.
        search->setText("MA");
        auto& picker = static_cast<PickList&>(d);
        picker.cellClicked(0, 2);  // the code: nothing chosen
        picker.cellClicked(0, 3);
        EXPECT_NE(d.result(), QDialog::Accepted);
        return QDialog::Rejected;
    });
    // The picker opens and closes within click(), so the handler has already run when the boxes
    // are read on the next lines.
    child<QPushButton>(w, "Command7")->click();
    EXPECT_EQ(code->text(), "99");
    EXPECT_EQ(state->text(), "Typed State");

    ui().onModal("Statehlp", [](QDialog& d) {
        // With no search typed the list is in name order, so row 0 is DELHI with the code 07.
        // Column 1 is the blank one, the only column here whose click chooses.
        static_cast<PickList&>(d).cellClicked(0, 1);
        return d.result();
    });
    child<QPushButton>(w, "Command7")->click();
    EXPECT_EQ(code->text(), "07");
    EXPECT_EQ(state->text(), "DELHI");
}

// Follows the account ABC from a new code to its second save. Each stage works on the rows and
// boxes the stage before it left, so the order cannot be changed: settings, save, loading through
// the picker, change of exchange, change of address.
TEST_F(ClientWindows, ClientMasterCreatesLoadsAndEditsAnAccount) {
    exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('INTRO', 'Introducer')");
    auto w = std::make_unique<partymst>(s(), books);
    EXPECT_LE(w->width(), 1366);
    EXPECT_LE(w->height(), 768);
    // The size hint is checked besides the actual size, because a layout does not normally let a
    // window shrink below its hint, and a hint that is too large would push the window off a small
    // screen later on.
    EXPECT_LE(w->minimumSizeHint().height(), 768);
    EXPECT_LE(w->minimumSizeHint().width(), 1366);
    EXPECT_EQ(w->Combo6->currentText(), "MCX");
    EXPECT_FALSE(w->Check2->isEnabled());
    // The items whose windows are not here yet stay present and disabled.
    for (const char* name : {"m_brokslab", "m_acfixes", "chrgmst", "m_clntexp_ehas", "m_cllist", "m_uccexport"}) {
        QAction* item = w->findChild<QAction*>(name);
        ASSERT_TRUE(item) << name;
        EXPECT_FALSE(item->isEnabled()) << name;
    }
    EXPECT_FALSE(w->Command22->isEnabled());

    w->Text1->setText("abc");
    // setText does not move the focus, so the handler for leaving the box is called by hand. ABC
    // is not stored yet, and the ticked Check2 marks it as a new account; the box is clear again
    // after a save and after a stored account is loaded.
    w->Text1_LostFocus();
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_EQ(w->Text1->text(), "ABC");
    EXPECT_EQ(w->Grid1->item(2, 2)->text(), "ABC");   // the short code
    EXPECT_EQ(w->Grid1->item(7, 4)->text(), "CABC");  // the companions' codes
    EXPECT_EQ(w->Grid1->item(8, 4)->text(), "DABC");
    EXPECT_EQ(w->Grid1->item(0, 2)->text(), "Value ");
    EXPECT_EQ(w->Grid1->item(11, 3)->text(), "PAN NO.");

    // Typing in the grid: capitals, and the methods' words from their first letter.
    const struct {
        int row, column;
        const char* typed;
        const char* shown;
    } typing[] = {{1, 4, "p", "PAY"}, {7, 2, "ignore", "IGNORE"}, {10, 2, "intro", "INTRO"}, {1, 2, "-250", "-250"}};
    // Setting an item's text makes the table report a change as an edit does, and the window
    // rewrites the cell in answer, so the text is read back at once. A single "p" becomes PAY,
    // while the amount -250 stays as typed.
    for (const auto& c : typing) {
        w->Grid1->item(c.row, c.column)->setText(c.typed);
        EXPECT_EQ(w->Grid1->item(c.row, c.column)->text(), c.shown) << c.typed;
    }
    w->Text2->setText("ABC Traders");
    w->Save();
    // Stops here when the row is missing, since everything below needs it. The messages shown so
    // far go into the failure text, because a refused save gives its reason there.
    ASSERT_EQ(value("SELECT PAR_NAME FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"), "ABC Traders")
        << ui().texts().join("; ").toStdString();
    // Settings are kept by account and exchange. The grid shows the methods in capitals, but they
    // are stored as Pay and Ignore, so the window has to convert them in both directions.
    EXPECT_EQ(value("SELECT concat_ws('|', BROKERAGEMETHOD, STAXMETHOD, INTROCODE, OPBAL) FROM " + t("PARTYMST_FIXES") +
                    " WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'MCX'"),
              "Pay|Ignore|INTRO|-250.00");
    EXPECT_EQ(books.calls, (QStringList{"openingBalance MCX ABC -250.00", "charge ABC"}));
    // After a save the window stands ready for the next account.
    EXPECT_EQ(w->Text1->text(), "");
    EXPECT_FALSE(w->Check2->isChecked());

    // Picking the account loads it; another exchange shows that exchange's settings.
    ui().onModal("clienthelp", [](QDialog& d) {
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        // The list holds INTRO as well, so the row is looked up by its code instead of a fixed
        // position.
        static_cast<PickList&>(d).cellClicked(test::gridRowOf(grid, 0, "ABC"), 0);
        return d.result();
    });
    w->Command6->click();
    EXPECT_EQ(w->Text1->text(), "ABC");
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_EQ(w->Text2->text(), "ABC Traders");
    EXPECT_EQ(w->Grid1->item(1, 4)->text(), "PAY");
    // An UPDATE changes only rows that exist, so the IGNORE seen below also proves that the save
    // made under MCX wrote settings for NCDEX. The change is made behind the window's back to show
    // that switching the exchange reads the table again.
    exec("UPDATE " + t("PARTYMST_FIXES") + " SET BROKERAGEMETHOD = 'Ignore' WHERE PARTY_CD = 'ABC' AND EXCHANGE = 'NCDEX'");
    w->Combo6->setCurrentText("NCDEX");
    EXPECT_EQ(w->Grid1->item(1, 4)->text(), "IGNORE");
    EXPECT_EQ(w->Grid1->item(1, 2)->text(), "");  // no opening balance on NCDEX

    child<QLineEdit>(*w, "Text3")->setText("New Address");
    w->Save();
    EXPECT_EQ(value("SELECT PAR_ADD1 FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'ABC'"), "New Address");
    // The first save logs ADD and the second CHANGE. Ordering inside string_agg keeps the text
    // independent of the order of the rows.
    EXPECT_EQ(value("SELECT string_agg(STATUS, ',' ORDER BY STATUS) FROM " + t("PARTYMST_LOG")), "ADD,CHANGE");
}

// The right comes from a row in OPBALUSERFILE that names the user and the group. It is stored for
// CLERK while the login is clerk, so the two must be matched without regard to case.
TEST_F(ClientWindows, TheOpeningBalanceCanBeTypedOnlyByAUserGivenTheAccountsGroup) {
    s().LoginUserId = "clerk";
    s().LoginUserGrade = "01";
    exec("INSERT INTO " + t("OPBALUSERFILE") + " (USERID, GROUPCODE, GROUPDES) VALUES ('CLERK', 'G1', 'Sundry Expenses')");
    auto w = std::make_unique<partymst>(s(), books);
    // Reads the flags anew at each call, since the window locks and unlocks the cell as the group
    // changes.
    const auto editable = [&] { return bool(w->Grid1->item(1, 2)->flags() & Qt::ItemIsEditable); };
    const QLineEdit* group = child<QLineEdit>(*w, "Text15");
    ASSERT_TRUE(group);
    w->Text1->setText("abc");
    w->Text1_LostFocus();
    ASSERT_EQ(group->text(), "Sundry Debtors/Creditors");
    EXPECT_FALSE(editable());
    child<QLineEdit>(*w, "Text15")->setText("Sundry Expenses");
    EXPECT_TRUE(editable());
    EXPECT_TRUE(w->Grid1->item(2, 2)->flags() & Qt::ItemIsEditable);  // the other settings stay open

    // A stored account of a group the user is not given stays locked when it is moved into one the user is.
    exec("INSERT INTO " + t("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE) VALUES ('XYZ', 'X Traders',"
         " 'Sundry Debtors/Creditors')");
    w->Text1->setText("XYZ");
    w->Text1_LostFocus();
    ASSERT_EQ(group->text(), "Sundry Debtors/Creditors");
    EXPECT_FALSE(editable());
    // The same group typed over the same starting group unlocked the cell for the new account
    // above. XYZ differs only in being stored, so the stored group counts as well as the one on
    // the screen.
    child<QLineEdit>(*w, "Text15")->setText("Sundry Expenses");
    EXPECT_FALSE(editable());
}

TEST_F(ClientWindows, ANewAccountTakesTheChosenBranchsDefaultsAndDeleteRemovesTheAccount) {
    exec("INSERT INTO " + t("BRANCHMST") + " (CODE, NAME, ACTIVE, BRGROUPCD, BRGROUPADMIN) VALUES"
         " ('DL', 'Delhi', 'Y', 'GDL', 'ADL')");
    partymst w(s(), books);
    w.Text1->setText("NEW1");
    w.Text1_LostFocus();
    w.Text12->setText("DL");
    // setText does not send editingFinished, so the signal is emitted by hand to make the window
    // look up the branch and fill in its group codes.
    emit w.Text12->editingFinished();
    EXPECT_EQ(child<QLineEdit>(w, "Groupcd")->text(), "GDL");
    EXPECT_EQ(child<QLineEdit>(w, "Groupadmin")->text(), "ADL");
    w.Text2->setText("New One");
    w.Save();
    ASSERT_EQ(value("SELECT concat_ws('|', BRANCHIND, GROUPCD) FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'NEW1'"),
              "DL|GDL")
        << ui().texts().join("; ").toStdString();

    // An existing account keeps its own group codes when its branch changes.
    w.Text1->setText("NEW1");
    w.Text1_LostFocus();
    child<QLineEdit>(w, "Groupcd")->setText("OWN");
    w.Text12->setText("HO");
    emit w.Text12->editingFinished();
    EXPECT_EQ(child<QLineEdit>(w, "Groupcd")->text(), "OWN");

    // The answer must be waiting before Delete asks its question. The count below takes in CNEW1
    // and DNEW1, the companions' codes, which must not outlive the account.
    ui().answer(true);
    w.Delete();
    EXPECT_EQ(ui().questions, QStringList{"Are you sure to delete Client NEW1?"});
    EXPECT_EQ(value("SELECT count(*) FROM " + t("PARTYMST") + " WHERE PAR_CODE IN ('NEW1', 'CNEW1', 'DNEW1')"), "0");
    EXPECT_EQ(w.Text1->text(), "");
}

// Text3 holds the account code that ShowData and Save work on. Save adds a row when the code has
// none and rewrites it otherwise, which is why the count is still 1 after the second window has
// saved.
TEST_F(ClientWindows, PersonalDetailSavesEveryBoxAndEmptiesTheWindow) {
    ClientPersonalDetail w(s());
    w.Text3->setText("ABC");
    w.ShowData();  // no row: the boxes stay empty
    EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), "");
    child<QLineEdit>(w, "Text2")->setText("P1234");
    child<QLineEdit>(w, "Text1")->setText("01-02-2020");
    child<QLineEdit>(w, "Text13")->setText("V-99");
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Details Successfully Saved"});
    EXPECT_EQ(ui().messages[0].caption, "Message");
    EXPECT_EQ(w.Text3->text(), "");
    EXPECT_EQ(value("SELECT concat_ws('|', CODE, PASSPORT_NO, to_char(PASSPORT_DATE_FROM, 'DD-MM-YYYY'), VOTER_ID_NO) FROM " +
                    t("PERSONAL_DETAIL")),
              "ABC|P1234|01-02-2020|V-99");
    // The first save left its message in the list and emptied the code box. Clearing the list lets
    // the next check see only what a save without a code does.
    ui().clear();
    w.Save();  // without a code: nothing
    EXPECT_TRUE(ui().messages.empty());

    ClientPersonalDetail again(s());
    again.Text3->setText("ABC");
    again.ShowData();
    EXPECT_EQ(child<QLineEdit>(again, "Text1")->text(), "01-02-2020");
    EXPECT_EQ(child<QLineEdit>(again, "Text12")->text(), "");
    child<QLineEdit>(again, "Text13")->clear();  // an emptied box empties its column
    again.Save();
    EXPECT_EQ(value("SELECT count(*) FROM " + t("PERSONAL_DETAIL")), "1");
    // concat_ws leaves NULLs out, so each NULL test is turned into text to make the empty columns
    // visible.
    EXPECT_EQ(value("SELECT concat_ws('|', PASSPORT_NO, (VOTER_ID_NO IS NULL)::text, (PASSPORT_DATE_TO IS NULL)::text) FROM " +
                    t("PERSONAL_DETAIL")),
              "P1234|true|true");
}

// Saved by F9 while the cursor is still in a date box, the box is read as leaving it reads it: a date typed
// without dashes is kept, and a text that is no date is refused there instead of emptying the stored date.
TEST_F(ClientWindows, PersonalDetailSavedFromADateBoxKeepsWhatWasTyped) {
    ClientPersonalDetail w(s());
    w.Text3->setText("ABC");
    child<QLineEdit>(w, "Text2")->setText("P1234");
    child<QLineEdit>(w, "Text1")->setText("01-02-2020");
    w.Save();
    ASSERT_EQ(value("SELECT to_char(PASSPORT_DATE_FROM, 'DD-MM-YYYY') FROM " + t("PERSONAL_DETAIL")), "01-02-2020");

    ui().clear();
    w.Text3->setText("ABC");
    w.ShowData();
    // Has the right shape but is no day of the calendar, so a check of the format alone would let
    // it through.
    child<QLineEdit>(w, "Text1")->setText("31-02-2020");
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Invalid Date"});
    EXPECT_EQ(w.Text3->text(), "ABC") << "the window keeps what it shows";
    EXPECT_EQ(value("SELECT concat_ws('|', PASSPORT_NO, to_char(PASSPORT_DATE_FROM, 'DD-MM-YYYY')) FROM " +
                    t("PERSONAL_DETAIL")),
              "P1234|01-02-2020");

    ui().clear();
    // The refused save left ABC and the other boxes in place, so only the date is typed again.
    // 15082024 is read as day, month and year: 15-08-2024.
    child<QLineEdit>(w, "Text1")->setText("15082024");
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Details Successfully Saved"});
    EXPECT_EQ(value("SELECT to_char(PASSPORT_DATE_FROM, 'DD-MM-YYYY') FROM " + t("PERSONAL_DETAIL")), "15-08-2024");
}

TEST_F(ClientWindows, BankAccountDetailKeepsAnAccountsBankAccounts) {
    addAccounts();
    bankacdetail w(s());
    w.Text1->setText("zz9");
    w.ShowAccount();
    EXPECT_EQ(ui().texts(), QStringList{"Account Code ZZ9 does not exist!"});

    ui().clear();
    w.Text1->setText("b01");
    w.ShowAccount();
    EXPECT_EQ(w.Label2->text(), "Bharat Metals");
    // Column 0 takes the account number, column 1 the bank's name and column 6 the IFSC. Serial
    // numbers follow the filled lines and not the grid's rows: 222 stands in row 2 and is stored
    // with the number 2, not 3.
    w.Grid1->item(0, 0)->setText("111");
    w.Grid1->item(0, 1)->setText("First Bank");
    w.Grid1->item(0, 6)->setText("FIRS0000001");
    w.Grid1->item(2, 0)->setText("222");  // a blank line in between is skipped
    w.Save();
    EXPECT_EQ(value("SELECT string_agg(concat_ws('|', BANKACNO, SLNO), ',' ORDER BY SLNO) FROM " + t("BANKDETAILS")),
              "111|1,222|2");
    // The first bank account is also written into the client's own row, so a change to how the
    // grid is saved must keep both tables in step.
    EXPECT_EQ(value("SELECT concat_ws('|', BANKACNO1, BANKNAME1, IFSC) FROM " + t("PARTYMST") + " WHERE PAR_CODE = 'B01'"),
              "111|First Bank|FIRS0000001");
    EXPECT_EQ(w.Text1->text(), "");

    // The bank account picker lists them by number and account.
    ui().onModal("BankAcHelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Bank Detail Help");
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(gridColumn(grid, 0), (QStringList{"111", "222"}));
        d.findChild<QLineEdit*>("Text1")->setText("2");
        EXPECT_EQ(gridColumn(grid, 0), QStringList{"222"});
        // Both boxes narrow the list together. A does not fit the account B01 and leaves nothing;
        // B brings 222 back as row 0 for the click.
        d.findChild<QLineEdit*>("Text2")->setText("A");
        EXPECT_EQ(grid->rowCount(), 0);
        d.findChild<QLineEdit*>("Text2")->setText("B");
        static_cast<PickList&>(d).cellClicked(0, 1);
        return d.result();
    });
    EXPECT_EQ(BankAcHelp::pick(s()), (BankAccountChoice{"222", "B01"}));
}

}  // namespace
}  // namespace tarvex
