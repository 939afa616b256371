/*
 * Tests the contract pickers, the contract windows and the import of contract files, from the
 * user's action to the rows in the database. A picker takes its filters from the session's picks
 * and leaves the choice there, so a test sets the filters, registers a handler for the dialog and
 * then calls pick. The window tests fill boxes by control name, choose rows by clicking in the
 * list, and save or delete. The import tests pass either a path or the bytes themselves and tell
 * two outcomes apart: a file refused as a whole with one message, or an import that lists the
 * lines it skipped.
 */
#include "masters/contract_import.h"
#include "masters/contract_import_window.h"
#include "masters/contract_pickers_window.h"
#include "masters/contract_window.h"
#include "platform/window_registry.h"
#include "support/grid_text.h"
#include "support/test_company.h"
#include "support/temp_files.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarvex {
namespace {

using test::gridColumn;
using test::gridRowOf;

// sendEvent returns after the widget has handled the key, so a handler can read the dialog's
// result straight afterwards.
void pressEnter(QWidget* w) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
}

QTableWidget* grid1(QDialog& d) { return d.findChild<QTableWidget*>("Grid1"); }

// Each test gets its own company, so contracts, settings and scripted answers do not carry over.
// The session starts without an exchange set here; tests that open a window needing one set it
// first.
class ContractWindows : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    QString t(const QString& table) { return company.table(table); }
    void exec(const QString& sql, const QVariantList& params = {}) { company.db().exec(sql, params); }
    // The rows come in the order of the query, so a query that can give several rows needs an
    // ORDER BY before its result is compared with a list.
    QStringList rowsOf(const QString& sql) {
        QStringList out;
        for (const Row& r : company.db().rows(sql)) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c) cells << r.text(c);
            out << cells.join('|');
        }
        return out;
    }

    // Each row is there to be kept out by one filter: the March future by the day, the option by
    // the instrument, JEERA by the exchange. One GOLD is stored with a blank at its end, so lists
    // and updates must trim the symbol to treat it as the same one.
    void addContracts() {
        exec("INSERT INTO " + t("COCONTRACTS") +
             " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
             " ('MCX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD ', DATE '2025-02-05', 100),"
             " ('MCX', 'FUTCOMGOLD05MAR2025', 'FUTCOM', 'GOLD', DATE '2025-03-05', 100),"
             " ('MCX', 'FUTCOMSILVER05FEB2025', 'FUTCOM', 'SILVER', DATE '2025-02-05', 30),"
             " ('MCX', 'OPTCOMGOLD05FEB2025', 'OPTCOM', 'GOLD', DATE '2025-02-05', 100),"
             " ('NCDEX', 'FUTCOMJEERA05FEB2025', 'FUTCOM', 'JEERA', DATE '2025-02-05', 3)");
    }

    test::TestCompany company;
};

// Opens the picker again and again over one session, because what is tested is what each call
// leaves behind for the next.
TEST_F(ContractWindows, ContractPickerReturnsTheChoiceKeepsItWhenClosedAndForgetsItsDayFilter) {
    addContracts();
    // A reference into the session, not a copy: the test writes the filters through it and sees
    // what the picker stores and clears.
    auto& in = s().picks.conthelp;
    in.V_Exch = "MCX";
    in.v_expdate1 = "05-02-2025";
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Contract Help");
        QTableWidget* grid = grid1(d);
        // Futures only, while no trade entry window is open; the day filter holds.
        EXPECT_EQ(gridColumn(grid, 0), (QStringList{"FUTCOMGOLD05FEB2025", "FUTCOMSILVER05FEB2025"}));
        auto* search = d.findChild<QLineEdit*>("Text1");
        // The search passes over the six letters of the instrument, so S finds
        // FUTCOMSILVER05FEB2025 by its symbol. Emitting textEdited follows the path of a
        // keystroke, which setText would not.
        emit search->textEdited("s");  // typed from the seventh character on
        EXPECT_EQ(search->text(), "S");
        EXPECT_EQ(gridColumn(grid, 0), QStringList{"FUTCOMSILVER05FEB2025"});
        grid->setCurrentCell(0, 0);
        pressEnter(grid);
        return d.result();
    });
    EXPECT_EQ(conthelp::pick(s()), std::optional<QString>("FUTCOMSILVER05FEB2025"));
    EXPECT_EQ(in.v_cont, "FUTCOMSILVER05FEB2025");
    // The day holds for one call only. Left in place, it would hide the March contract from the
    // next caller, who sets no day; the exchange is kept.
    EXPECT_EQ(in.v_expdate1, "");
    EXPECT_EQ(in.V_Exch, "MCX");

    // The next caller sets no day: every MCX future is listed; closed, the last choice stays.
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(gridColumn(grid1(d), 0),
                  (QStringList{"FUTCOMGOLD05FEB2025", "FUTCOMGOLD05MAR2025", "FUTCOMSILVER05FEB2025"}));
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(conthelp::pick(s()), std::nullopt);
    EXPECT_EQ(in.v_cont, "FUTCOMSILVER05FEB2025");

    // A day that is no date lists nothing rather than every date; it is forgotten all the same.
    in.v_expdate1 = "31-02-2025";
    // Set together with the unreadable day, which wins and leaves the list empty. That day is then
    // cleared and this date still stands, so the second opening lists only what expires on or
    // after 1 March.
    in.v_expdate = QDate(2025, 3, 1);
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(grid1(d)->rowCount(), 0);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(conthelp::pick(s()), std::nullopt);
    EXPECT_EQ(in.v_expdate1, "");
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(gridColumn(grid1(d), 0), QStringList{"FUTCOMGOLD05MAR2025"});  // on or after v_expdate
        return test::clickCell(d, "Grid1", 0, 0);
    });
    EXPECT_EQ(conthelp::pick(s()), std::optional<QString>("FUTCOMGOLD05MAR2025"));
}

// The picker looks for a visible window named tradedit and lists the instrument chosen in its
// Combo4. The two object names are what connects them, so a plain dialog with one combo box is
// enough here.
TEST_F(ContractWindows, ContractPickerListsTheOpenTradeEntrysInstrument) {
    addContracts();
    s().picks.conthelp.V_Exch = "MCX";
    QDialog tradedit;
    tradedit.setObjectName("tradedit");
    auto* instrument = new QComboBox(&tradedit);
    instrument->setObjectName("Combo4");
    instrument->addItems({"FUTCOM", "OPTCOM"});
    instrument->setCurrentText("OPTCOM");
    tradedit.show();
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(gridColumn(grid1(d), 0), QStringList{"OPTCOMGOLD05FEB2025"});
        return int(QDialog::Rejected);
    });
    conthelp::pick(s());
    // The dialog still exists with OPTCOM chosen, so the return to futures shows that the picker
    // goes by visibility and not by existence.
    tradedit.hide();
    ui().onModal("conthelp", [](QDialog& d) {
        EXPECT_EQ(grid1(d)->rowCount(), 3);  // closed again: futures
        return int(QDialog::Rejected);
    });
    conthelp::pick(s());
}

TEST_F(ContractWindows, SymbolAndInstrumentPickersListTheExchangeAndReturnTheChoice) {
    addContracts();
    // Written in small letters and still taken as every exchange: JEERA of NCDEX is listed beside
    // the MCX symbols. The two spellings of GOLD, with and without the blank, come out as one.
    s().picks.symbolhelp.V_Exch = "all";
    ui().onModal("symbolhelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Symbol Help");
        EXPECT_EQ(gridColumn(grid1(d), 0), (QStringList{"GOLD", "JEERA", "SILVER"}));  // trimmed, distinct
        emit d.findChild<QLineEdit*>("Text1")->textEdited("g");
        EXPECT_EQ(gridColumn(grid1(d), 0), QStringList{"GOLD"});
        return test::clickCell(d, "Grid1", 0, 0);
    });
    EXPECT_EQ(symbolhelp::pick(s()), std::optional<QString>("GOLD"));
    EXPECT_EQ(s().picks.symbolhelp.V_symbol, "GOLD");

    s().picks.symbolhelp.V_Exch = "NCDEX";
    ui().onModal("symbolhelp", [](QDialog& d) {
        EXPECT_EQ(gridColumn(grid1(d), 0), QStringList{"JEERA"});
        return int(QDialog::Rejected);
    });
    // Closing returns nothing but leaves GOLD in the session, so a caller has to look at the
    // returned value to know whether a choice was made this time.
    EXPECT_EQ(symbolhelp::pick(s()), std::nullopt);
    EXPECT_EQ(s().picks.symbolhelp.V_symbol, "GOLD");

    s().picks.inshelp.V_Exch = "MCX";
    ui().onModal("inshelp", [](QDialog& d) {
        EXPECT_EQ(gridColumn(grid1(d), 0), (QStringList{"FUTCOM", "OPTCOM"}));
        // The types are listed once each and in order, so row 1 is OPTCOM although three futures
        // of MCX are stored.
        return test::clickCell(d, "Grid1", 1, 0);
    });
    EXPECT_EQ(inshelp::pick(s()), std::optional<QString>("OPTCOM"));
    EXPECT_EQ(s().picks.inshelp.v_instype, "OPTCOM");
}

TEST_F(ContractWindows, ContractWindowSavesTheFormedNameAndEditsTheRowChosenFromItsList) {
    s().exchange = "MCX";
    contspec w(s());
    w.Text13->setDate({});  // every expiry
    w.setText("Combo2", "FUTCOM");
    w.setText("Text1", "GOLD");
    w.setText("Text2", "05-02-2025");
    // The name is formed while the boxes are being filled, before any save: the instrument, the
    // symbol, then the expiry as 05FEB2025.
    EXPECT_EQ(w.text("Text3"), "FUTCOMGOLD05FEB2025");
    w.setText("Text5", "1");
    w.setText("Text6", "100");
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(ui().messages.empty()) << ui().texts().join('|').toStdString();
    EXPECT_EQ(rowsOf("SELECT EXCHANGE, CONTNAME, MKTLOT FROM " + t("COCONTRACTS")),
              QStringList{"MCX|FUTCOMGOLD05FEB2025|100"});
    EXPECT_EQ(gridColumn(w.Grid1, 0), QStringList{"FUTCOMGOLD05FEB2025"});
    EXPECT_EQ(w.text("Text1"), "");  // a saved contract leaves an empty form for the next

    // Chosen from the list, the row is edited in place: a new expiry renames it, a lot of 0 is refused.
    emit w.Grid1->cellClicked(0, 2);
    EXPECT_EQ(w.text("Text1"), "GOLD");
    EXPECT_EQ(w.text("Text6"), "100");
    w.setText("Text2", "05-03-2025");
    w.setText("Text6", "0");
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Market Lot must be a whole number above 0"});
    // The refused save kept the chosen row, so no new click is needed. This one rewrites that row
    // under its new name; had the choice been lost, a second contract would stand beside the
    // February one.
    w.setText("Text6", "50");
    w.Save();
    EXPECT_EQ(rowsOf("SELECT EXCHANGE, CONTNAME, MKTLOT FROM " + t("COCONTRACTS")),
              QStringList{"MCX|FUTCOMGOLD05MAR2025|50"});

    // Delete needs a row chosen from the list, and asks first.
    ui().clear();
    // The save above ended the choice, so there is nothing to delete. Delete says so and asks no
    // question, which is why the count of questions below is 1.
    w.Delete();
    EXPECT_EQ(ui().texts(), QStringList{"Please select the Contract to delete from the list"});
    emit w.Grid1->cellClicked(0, 0);
    ui().answer(true);
    w.Delete();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(rowsOf("SELECT CONTNAME FROM " + t("COCONTRACTS")).isEmpty());
    EXPECT_EQ(w.Grid1->rowCount(), 0);
}

// Runs the same round through three master windows: click the listed row, compare the fields,
// change one, save, and compare the table.
TEST_F(ContractWindows, ARowChosenFromTheListShowsInTheFieldsAndSavesBack) {
    s().exchange = "MCX";
    exec("INSERT INTO " + t("EXPMASTER") + " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES ('FEB25', 'GOLD', DATE '2025-02-05')");
    exec("INSERT INTO " + t("SYMBOLMST") + " (EXCHANGE, SYMBOL1, SYMBOL2, MULTIPLIER, MGNLOT, CURR) VALUES"
         " ('MCX', 'GC', 'GOLD', 1, 2500, 'USD')");
    exec("INSERT INTO " + t("MARGINBENMST") + " (EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2) VALUES"
         " ('MCX', 'GOLD', 1, 'GOLDM', 10)");
    const struct {
        // Allocates the window and passes it to the caller, who must delete it.
        std::function<MasterForm*(Session&)> open;
        QStringList controls;  // the fields of the listed row, in the grid's order
        // The texts expected after the click, in the order of controls. Dates appear as day,
        // month, year, and 2500 without decimal places.
        QStringList shown;
        QString edit;  // a field changed before saving, and its new text
        QString to;
        QString table;  // stored after the save
        QStringList stored;
    } cases[] = {
        {[](Session& s) { return new expmaster(s); }, {"Text1", "Text2", "Text3"}, {"FEB25", "GOLD", "05-02-2025"},
         "Text3", "06-02-2025", "SELECT EXPCODE, EXSYMBOL, EXPIRYDATE FROM " + t("EXPMASTER"),
         {"FEB25|GOLD|2025-02-06"}},
        {[](Session& s) { return new SYMBOLMST(s); }, {"Text1", "Text2", "Text3", "Text4", "Text5"},
         {"GC", "GOLD", "1", "2500", "USD"}, "Text4", "2600",
         "SELECT EXCHANGE, SYMBOL1, trim_scale(MGNLOT) FROM " + t("SYMBOLMST"), {"MCX|GC|2600"}},
        {[](Session& s) { return new MarginBenMaster(s); }, {"Text1", "Text2", "Text3", "Text4"},
         {"GOLD", "1", "GOLDM", "10"}, "Text4", "12",
         "SELECT EXCHANGE, SYMBOL1, LOTRATIO1, SYMBOL2, LOTRATIO2 FROM " + t("MARGINBENMST"),
         {"MCX|GOLD|1|GOLDM|12"}},
    };
    for (const auto& c : cases) {
        // Takes over the window that open allocated, so it is deleted even when the ASSERT below
        // leaves the test early.
        std::unique_ptr<MasterForm> w(c.open(s()));
        // Adds the window's name to any failure in this round, since the checks are the same for
        // all three.
        SCOPED_TRACE(w->objectName().toStdString());
        auto* grid = w->findChild<QTableWidget*>("Grid1");
        ASSERT_EQ(grid->rowCount(), 1);
        emit grid->cellClicked(0, 1);
        QStringList shown;
        for (const QString& control : c.controls) shown << w->text(control);
        EXPECT_EQ(shown, c.shown);
        w->setText(c.edit, c.to);
        w->findChild<QPushButton*>("Command1")->click();
        EXPECT_EQ(rowsOf(c.table), c.stored);
        // Still one row: the save changed the chosen row and refreshed the list instead of adding
        // a second.
        EXPECT_EQ(grid->rowCount(), 1);
    }
    EXPECT_TRUE(ui().messages.empty()) << ui().texts().join('|').toStdString();
}

// A holiday can be stored with its exchange NULL. The list shows it with an empty column, and the
// window must be able to give it an exchange without making a second row.
TEST_F(ContractWindows, HolidayRowWithoutExchangeChosenFromTheListIsGivenOne) {
    exec("INSERT INTO " + t("HOLIDAY") + " (HDATE, REASON) VALUES (DATE '2025-03-14', 'HOLI')");
    Holiday w(s());
    // The list shows one year at a time, so the year has to match the stored day before a row can
    // be clicked.
    w.Year->setValue(2025);
    EXPECT_EQ(w.text("Combo1"), "All Exchanges");
    ASSERT_EQ(test::gridRows(w.Grid1), QStringList{"14-03-2025||HOLI"});
    emit w.Grid1->cellClicked(0, 0);
    // The box goes from All Exchanges to empty, so the user sees that this row has no exchange
    // instead of reading it as a holiday of them all.
    EXPECT_EQ(w.text("Combo1"), "");
    EXPECT_EQ(w.text("Text1"), "14-03-2025");
    EXPECT_EQ(w.text("Text2"), "HOLI");
    w.setText("Combo1", "MCX");
    // Finds the row through the click and not through its exchange, which has just changed; the
    // query below gives one row only.
    w.Save();
    EXPECT_EQ(rowsOf("SELECT EXCHANGE, HDATE, REASON FROM " + t("HOLIDAY")), QStringList{"MCX|2025-03-14|HOLI"});
    EXPECT_EQ(test::gridRows(w.Grid1), QStringList{"14-03-2025|MCX|HOLI"});
}

TEST_F(ContractWindows, ExpiryUpdateOffersTheBackupAndChangesOnlyWhenConfirmed) {
    addContracts();
    s().LoginUserId = "ADMIN";
    s().exchange = "MCX";
    // The backup is offered to a user whom the main menu would give it.
    exec("INSERT INTO " + t("MNUFILE") + " (MNUNAME, USERID, SECTYPE) VALUES ('&Utilities', 'ADMIN', '000'),"
         " ('Backup Database', 'ADMIN', '000')");
    // Gives the button a window to open under the name backup. The bare dialog is enough, because
    // the test only looks at which modal was shown.
    windowRegistry().add("backup", [](Session&, QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName("backup");
        return d;
    });
    expupdate w(s());
    w.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().modalsShown, QStringList{"backup"});
    // The backup button must not touch the contracts. No contract of the sample rows expires on 10
    // February, so a row found on that day would be one that was moved.
    EXPECT_TRUE(rowsOf("SELECT 1 FROM " + t("COCONTRACTS") + " WHERE EXPIRYDATE = DATE '2025-02-10'").isEmpty());

    w.setText("Text1", "GOLD");
    w.setText("Text2", "05-02-2025");
    w.setText("Text3", "10-02-2025");
    const QString moved = "SELECT CONTNAME FROM " + t("COCONTRACTS") + " WHERE EXPIRYDATE = DATE '2025-02-10' ORDER BY 1";
    ui().answer(false);
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_TRUE(rowsOf(moved).isEmpty());
    EXPECT_EQ(w.text("Text1"), "GOLD");  // a cancelled change keeps what was typed

    ui().answer(true);
    w.findChild<QPushButton*>("Command1")->click();
    // Both GOLD contracts of 5 February move, the future and the option, and their names are
    // formed anew from the new day. The future is the row whose symbol ends in a blank. Silver of
    // the same day and the March gold stay.
    EXPECT_EQ(rowsOf(moved), (QStringList{"FUTCOMGOLD10FEB2025", "OPTCOMGOLD10FEB2025"}));
    // One question for the refused try and one for the accepted; the backup button asked none.
    EXPECT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(w.text("Text1"), "");
}

// The line numbers, counts and values expected by the import test refer to the lines of this file,
// so the two have to be changed together.
const QString kContractFile = QString(TARVEX_TESTS_DIR) + "/masters/fixtures/contracts_mcx.csv";

TEST_F(ContractWindows, ImportAddsNewNamesRewritesStoredOnesAndListsTheLinesItSkips) {
    // Stored with a lot of 50 where the file says 100, so that an update can be told from a row
    // left alone.
    exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, COMULTIPLIER,"
         " MKTLOT) VALUES ('MCX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD', DATE '2025-02-05', 1, 50)");
    const QString stored = "SELECT EXCHANGE, CONTNAME, trim_scale(MKTLOT), trim_scale(COMULTIPLIER) FROM " + t("COCONTRACTS") + " ORDER BY 2";
    const QStringList before = rowsOf(stored);

    // A failure half-way keeps none of the lines before it.
    exec("CREATE FUNCTION " + t("refuse_crude") +
         "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$");
    exec("CREATE TRIGGER refuse_crude BEFORE INSERT ON " + t("COCONTRACTS") +
         " FOR EACH ROW WHEN (NEW.SYMBOL = 'CRUDEOIL') EXECUTE FUNCTION " + t("refuse_crude") + "()");
    // The trigger refuses only CRUDEOIL, so the failure comes from one row of a file that is
    // otherwise importable. The rows must equal those from before: neither silver added nor the
    // gold's lot changed, which needs the whole import to be one transaction.
    EXPECT_THROW(ImportContractFile(s(), "MCX", kContractFile), DbError);
    EXPECT_EQ(rowsOf(stored), before);
    // The same file is imported again below and its crude oil option is expected to arrive.
    exec("DROP TRIGGER refuse_crude ON " + t("COCONTRACTS"));

    s().exchange = "MCX";
    contimp w(s());
    // The answer must be waiting before Command1 asks for a file. That button only puts the path
    // into Text1; Command2 does the import.
    ui().answerFile(kContractFile);
    w.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(w.text("Text1"), kContractFile);
    w.findChild<QPushButton*>("Command2")->click();
    // The other exchange's line is not this import's; the blank exchange is the chosen one.
    EXPECT_EQ(rowsOf(stored), (QStringList{"MCX|FUTCOMGOLD05FEB2025|100|1", "MCX|FUTCOMSILVER05FEB2025|30|1",
                                           "MCX|OPTCOMCRUDEOIL19FEB2025|100|1000"}));
    EXPECT_EQ(test::gridRows(w.Grid1), (QStringList{"4|Market Lot must be a whole number above 0",
                                                    "5|Invalid Expiry Date 31-02-2025",
                                                    "9|Market Lot must be a whole number above 0"}));
    // The counts match the rows above: silver and crude oil are new, gold is updated from 50 to
    // 100, and the three skipped lines are those in the grid.
    EXPECT_EQ(ui().texts(), QStringList{"Contracts Imported.\nNew: 2\nUpdated: 1\nLines Skipped: 3"});

    // Contents that stop the import as a whole. Headings are compared without regard to case,
    // which is why MKTLOT and mktlot count as the same column named twice.
    const struct {
        const char* file;
        const char* message;
    } refused[] = {
        {"SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT\nGOLD,05-02-2025,1,1\n",
         "The first line of the file does not name the column INSTRUMENT_TYPE"},
        {"INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT,LOTSIZE\n", "Unknown column LOTSIZE in the first line of the file"},
        {"INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,MKTLOT,COMULTIPLIER,mktlot\nFUTCOM,GOLD,05-02-2025,1,1,100\n",
         "The first line of the file names the column MKTLOT twice"},
        {"\r\n", "The file holds no contract"},
        // nothing of the chosen exchange is no import, however the file ends
        {"INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT\r\n", "The file holds no contract of MCX"},
        {"EXCHANGE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT\nNCDEX,FUTCOM,GUARSEED,20-02-2025,1,10\n",
         "The file holds no contract of MCX"},
    };
    for (const auto& r : refused) {
        ui().clear();
        // Takes the bytes of a file instead of its path. A refusal shows in imported being false
        // and in one message; a single bad line would leave imported true and go into skipped.
        EXPECT_FALSE(ImportContracts(s(), "MCX", r.file).imported);
        EXPECT_EQ(ui().texts(), QStringList{r.message});
    }
    EXPECT_EQ(rowsOf(stored).size(), 3);

    // A line whose fields do not match the first line's is listed, not read shifted.
    ui().clear();
    const ContractImportOutcome shifted = ImportContracts(
        s(), "MCX",
        "EXCHANGE,INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT,PRICEUNIT\n"
        "MCX,FUTCOM,NICKEL,05-02-2025,1,500,100,1\n"   // 1,500 unquoted: multiplier 1, lot 500
        "MCX,FUTCOM,LEAD,05-02-2025,1,100\n"           // cut short
        "MCX,FUTCOM,TIN,05-02-2025,1,100,1,,\n"       // trailing empty fields are none
        "MCX,FUTCOM,COPPER,05-02-2025,0,2500,1\n"      // every trade of it would be valued at 0
        "MCX,FUTCOM,GOLD,05-02-2025,-1,100,1\n");      // the stored gold stays as it is
    ASSERT_TRUE(shifted.imported);
    // Five lines follow the heading and four are skipped. Only TIN is taken, as its two extra
    // fields are empty and stand at the end.
    ASSERT_EQ(shifted.skipped.size(), 4u);
    for (const int i : {2, 3}) {
        EXPECT_EQ(shifted.skipped[i].lineNo, i + 3);
        EXPECT_EQ(shifted.skipped[i].reason.toStdString(), "Multiplier must be above 0");
    }
    EXPECT_EQ(shifted.skipped[0].lineNo, 2);
    EXPECT_EQ(shifted.skipped[0].reason.toStdString(), "The line holds 8 fields where the first line names 7");
    EXPECT_EQ(shifted.skipped[1].lineNo, 3);
    EXPECT_EQ(shifted.skipped[1].reason.toStdString(), "The line holds 6 fields where the first line names 7");
    EXPECT_EQ(rowsOf("SELECT SYMBOL FROM " + t("COCONTRACTS") + " WHERE SYMBOL IN ('NICKEL', 'LEAD', 'TIN', 'COPPER')"),
              QStringList{"TIN"});
    EXPECT_EQ(rowsOf("SELECT trim_scale(COMULTIPLIER) FROM " + t("COCONTRACTS") + " WHERE SYMBOL = 'GOLD'"),
              QStringList{"1"});

    // One contract given twice with other values is neither: the stored gold keeps its lot of 100 where the later
    // line would have made it 10 unasked. Given twice alike, it is one contract. Every line of a contract not taken
    // is listed, the one alike the first too.
    const ContractImportOutcome twice = ImportContracts(
        s(), "MCX",
        "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT\n"
        "FUTCOM,GOLD,05-02-2025,1,100\n"
        "FUTCOM,ZINC,05-02-2025,1,5000\n"
        "FUTCOM,GOLD,05-02-2025,1,10\n"
        "FUTCOM,ZINC,05-02-2025,1,5000\n"
        "FUTCOM,GOLD,05-02-2025,1,100\n");
    ASSERT_TRUE(twice.imported);
    QStringList skipped;
    for (const SkippedContractLine& l : twice.skipped) skipped << QString::number(l.lineNo) + " " + l.reason;
    EXPECT_EQ(skipped, (QStringList{"2 Contract FUTCOMGOLD05FEB2025 is given other values later in the file; neither line is taken",
                                    "4 Contract FUTCOMGOLD05FEB2025 is given other values at line 2; neither line is taken",
                                    "6 Contract FUTCOMGOLD05FEB2025 is given other values at line 4; neither line is taken"}));
    EXPECT_EQ(rowsOf("SELECT CONTNAME, trim_scale(MKTLOT) FROM " + t("COCONTRACTS") + " WHERE SYMBOL IN ('GOLD', 'ZINC')"
                     " ORDER BY 1"),
              (QStringList{"FUTCOMGOLD05FEB2025|100", "FUTCOMZINC05FEB2025|5000"}));
}

// A number finer than its column was stored rounded without a word (a strike of 72000.5123456789 as 72000.5123):
// the line is listed and the stored contract keeps its values. Places the column keeps pass, trailing zeros too.
TEST_F(ContractWindows, ImportListsALineWhoseNumberIsFinerThanItsColumn) {
    exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
         " COMULTIPLIER, MKTLOT) VALUES ('MCX', 'OPTCOMGOLD05FEB2025', 'OPTCOM', 'GOLD', DATE '2025-02-05', 72000, 1, 100)");
    const QString stored = "SELECT CONTNAME, concat_ws('|', STRIKEPRICE, COMULTIPLIER, DELVLOT, QTY, PRICEUNIT, MULTI1,"
                           " MULTI2) FROM " + t("COCONTRACTS") + " ORDER BY 1";
    // The stored contract as text, which each refused line must leave exactly as it is.
    const QStringList before = rowsOf(stored);
    const QByteArray heading = "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,MKTLOT,STRIKEPRICE,COMULTIPLIER,DELVLOT,QTY,PRICEUNIT,MULTI1,MULTI2\n";
    const struct {
        // Seven fields, empty ones included, appended to a line whose first four are fixed.
        // "72000,1,10.5,,,," sets the strike, the multiplier and the delivery lot and leaves the
        // rest empty.
        const char* numbers;  // strike to Multi2
        const char* reason;   // empty: taken
    } lines[] = {
        {"72000.5123456789,1,,,,,", "Strike Price 72000.5123456789 has more than the 4 decimal places it keeps"},
        {"72000,1.0000000001,,,,,", "Multiplier 1.0000000001 has more than the 9 decimal places it keeps"},
        {"72000,1,10.5,,,,", "Delivery Lot 10.5 is not a whole number"},
        {"72000,1,,1.00005,,,", "Quantity 1.00005 has more than the 4 decimal places it keeps"},
        {"72000,1,,,0.12345,,", "Price Unit 0.12345 has more than the 4 decimal places it keeps"},
        {"72000,1,,,,1.123456789,", "Multi1 1.123456789 has more than the 7 decimal places it keeps"},
        {"72000,1,,,,,-0.00000001", "Multi2 -0.00000001 has more than the 7 decimal places it keeps"},
        {"72000.50000000,1.000000000,10,1.0000,0.1234,89.1234567,1.5000000", ""},
    };
    // The line that is taken has to stay last: it rewrites the stored contract, and a refused line
    // after it would no longer find the rows from before.
    for (const auto& l : lines) {
        SCOPED_TRACE(l.numbers);
        ui().clear();
        const ContractImportOutcome outcome =
            ImportContracts(s(), "MCX", heading + "OPTCOM,GOLD,05-02-2025,100," + l.numbers + "\n");
        ASSERT_TRUE(outcome.imported);
        if (QString(l.reason).isEmpty()) {
            EXPECT_TRUE(outcome.skipped.empty());
            continue;
        }
        ASSERT_EQ(outcome.skipped.size(), 1u);
        EXPECT_EQ(outcome.skipped[0].lineNo, 2);
        EXPECT_EQ(outcome.skipped[0].reason, l.reason);
        EXPECT_EQ(rowsOf(stored), before);
    }
    // The columns show the places they keep: four for strike, quantity and price unit, nine for
    // the multiplier, seven for the two factors, none for the delivery lot. 72000.50000000 passes
    // since its places beyond the fourth are zeros.
    EXPECT_EQ(rowsOf(stored), QStringList{"OPTCOMGOLD05FEB2025|72000.5000|1.000000000|10|1.0000|0.1234|89.1234567|1.5000000"});

    // The contract window reads its boxes by the same rule.
    s().exchange = "MCX";
    contspec w(s());
    w.setText("Combo2", "FUTCOM");
    w.setText("Text1", "SILVER");
    w.setText("Text2", "05-02-2025");
    // Ten decimal places where nine are kept; the other boxes are valid, so the message can only
    // come from this one.
    w.setText("Text5", "1.0000000001");
    w.setText("Text6", "30");
    ui().clear();
    w.Save();
    EXPECT_EQ(ui().texts(), QStringList{"Multiplier 1.0000000001 has more than the 9 decimal places it keeps"});
    // Only the gold option is stored, so the refused silver contract was not saved.
    EXPECT_EQ(rowsOf(stored).size(), 1);
}

// A strike, lot, quantity, price unit or value factor below 0 went in with its sign (an option struck at -72000,
// a price unit of -1), as no other reader of them takes one: the line is listed, the stored contract kept.
TEST_F(ContractWindows, ImportListsALineWithANumberBelowZero) {
    exec("INSERT INTO " + t("COCONTRACTS") + " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE,"
         " COMULTIPLIER, MKTLOT) VALUES ('MCX', 'OPTCOMGOLD05FEB2025', 'OPTCOM', 'GOLD', DATE '2025-02-05', 72000, 1, 100)");
    const QString stored = "SELECT CONTNAME, concat_ws('|', STRIKEPRICE, DELVLOT, QTY, PRICEUNIT, MULTI1, MULTI2) FROM " +
                           t("COCONTRACTS") + " ORDER BY 1";
    const QStringList before = rowsOf(stored);
    // The multiplier comes before the strike here and is fixed at 1, because it has a rule of its
    // own: it must be above 0, while the six numbers after it may be 0.
    const QByteArray heading = "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,MKTLOT,COMULTIPLIER,STRIKEPRICE,DELVLOT,QTY,PRICEUNIT,MULTI1,MULTI2\n";
    const struct {
        const char* numbers;  // strike to Multi2
        const char* reason;
    } lines[] = {
        {"-72000,,,,,", "Strike Price cannot be below 0"}, {"72000,-10,,,,", "Delivery Lot cannot be below 0"},
        {"72000,,-1,,,", "Quantity cannot be below 0"},    {"72000,,,-1,,", "Price Unit cannot be below 0"},
        {"72000,,,,-89.5,", "Multi1 cannot be below 0"},   {"72000,,,,,-1", "Multi2 cannot be below 0"},
    };
    // Each line has one number below 0 and the others valid or empty, so the message names the
    // column at fault.
    for (const auto& l : lines) {
        SCOPED_TRACE(l.numbers);
        const ContractImportOutcome outcome =
            ImportContracts(s(), "MCX", heading + "OPTCOM,GOLD,05-02-2025,100,1," + l.numbers + "\n");
        ASSERT_TRUE(outcome.imported);
        ASSERT_EQ(outcome.skipped.size(), 1u);
        EXPECT_EQ(outcome.skipped[0].reason, l.reason);
        EXPECT_EQ(rowsOf(stored), before);
    }
    // 0 stays a value of its own, as stored before.
    ASSERT_TRUE(ImportContracts(s(), "MCX", heading + "OPTCOM,GOLD,05-02-2025,100,1,0,0,0,0,0,0\n").skipped.empty());
    // The strike of 72000 has become 0, so a 0 in the file is written as a value and not passed
    // over like an empty field.
    EXPECT_EQ(rowsOf(stored), QStringList{"OPTCOMGOLD05FEB2025|0.0000|0|0.0000|0.0000|0.0000000|0.0000000"});
}

// A unique id longer than its column failed the whole import with the database's error; the line is listed.
TEST_F(ContractWindows, ImportListsALineWhoseUniqueIdIsLongerThanItsColumn) {
    // 31 characters are one too many and 30 just fit, so the two lines stand on either side of the
    // limit.
    const ContractImportOutcome outcome =
        ImportContracts(s(), "MCX",
                        "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT,UNIQUEID\n"
                        "FUTCOM,GOLD,05-02-2025,1,100," + QByteArray(31, 'U') + "\n"
                        "FUTCOM,ZINC,05-02-2025,1,5000," + QByteArray(30, 'Z') + "\n");
    ASSERT_TRUE(outcome.imported);
    ASSERT_EQ(outcome.skipped.size(), 1u);
    EXPECT_EQ(outcome.skipped[0].lineNo, 2);
    EXPECT_EQ(outcome.skipped[0].reason, "Unique Id cannot be longer than 30 characters");
    // Zinc arrives with its id uncut, and the gold line before it did not hold up the import.
    EXPECT_EQ(rowsOf("SELECT SYMBOL, UNIQUEID FROM " + t("COCONTRACTS")), QStringList{"ZINC|" + QString(30, 'Z')});
}

TEST_F(ContractWindows, ImportReadsASpreadsheetsFileAndRefusesOneItCannotRead) {
    QTemporaryDir dir;
    // Writes the bytes into the temporary directory and returns the path. QTemporaryDir removes
    // the directory with its contents when the test ends.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        return test::writeTempFile(dir, name, bytes);
    };
    const QString symbols = "SELECT SYMBOL FROM " + t("COCONTRACTS") + " ORDER BY 1";
    const QByteArray heading = "INSTRUMENT_TYPE,SYMBOL,EXPIRYDATE,COMULTIPLIER,MKTLOT";
    // A byte-order mark before the first heading; lines ended by a lone CR.
    const ContractImportOutcome marked = ImportContractFile(
        s(), "MCX", file("utf8.csv", "\xEF\xBB\xBF" + heading + "\rFUTCOM,GOLD,05-02-2025,1,100\rFUTCOM,ZINC,05-02-2025,1,0\r"));
    EXPECT_TRUE(marked.imported);
    ASSERT_EQ(marked.skipped.size(), 1u);
    EXPECT_EQ(marked.skipped[0].lineNo, 3);
    EXPECT_EQ(rowsOf(symbols), QStringList{"GOLD"});

    // UTF-16 with the low byte first: its byte-order mark, then each ASCII character followed by a
    // zero byte.
    QByteArray utf16("\xFF\xFE");
    for (const char c : heading + "\r\nFUTCOM,SILVER,05-02-2025,1,30\r\n") utf16.append(c).append('\0');
    const struct {
        QString path;
        QString message;
    } refused[] = {
        {file("unicode.txt", utf16), "The file " + dir.filePath("unicode.txt") +
                                         " is UTF-16 (Unicode) text; save it as ANSI or UTF-8 text and import it again."},
        {dir.path(), dir.path() + " is not a regular file; nothing was imported."},
    };
    // Besides the UTF-16 text, the directory itself is given as a path. Both must be refused with
    // a message that names the path, not with an exception.
    for (const auto& r : refused) {
        ui().clear();
        EXPECT_FALSE(ImportContractFile(s(), "MCX", r.path).imported) << r.path.toStdString();
        EXPECT_EQ(ui().texts(), QStringList{r.message});
    }
    // GOLD is from the first file; SILVER from the refused one did not arrive.
    EXPECT_EQ(rowsOf(symbols), QStringList{"GOLD"});
}

}  // namespace
}  // namespace tarvex
