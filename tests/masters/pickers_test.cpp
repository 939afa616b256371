/*
 * Checks the lists behind the small pickers with seeded rows, then the picker windows themselves.
 * A window test registers a handler with onModal before it calls pick; the handler runs while the
 * dialog is up, finds the widgets by object name, acts as the user and returns the dialog's
 * result. From that, pick gives the chosen value or nothing. A choice is also left in the
 * session's picks, where closing a later dialog without choosing does not disturb it.
 */
#include "masters/branches.h"
#include "masters/brhelp_window.h"
#include "masters/small_pickers.h"
#include "masters/small_pickers_window.h"
#include "masters/states.h"
#include "masters/sub_branches.h"
#include "masters/user_ids.h"
#include "schema/query_builder.h"
#include "support/grid_text.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarvex {
namespace {

using test::gridColumn;
using test::gridRowOf;
using test::sortedGridColumn;

// Sends the press straight to the widget, so the widget needs no focus, and the key has been
// handled by the time this returns.
void pickerPressEnter(QWidget* w) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
}

// A new company for each test, so the rows and the picks left in the session do not reach the next
// one.
class Pickers : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    void exec(const QString& sql, const QVariantList& params = {}) { company.db().exec(sql, params); }
    QString table(const QString& name) { return company.table(name); }
    test::TestCompany company;
};

TEST_F(Pickers, BranchListSearchesCodeStartsAsPatterns) {
    // The company comes with branch HO, which would otherwise turn up in the lists compared below.
    exec("DELETE FROM " + table("BRANCHMST"));
    EXPECT_TRUE(BranchList(s(), "").empty());
    exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME, ACTIVE) VALUES ('DL', 'DELHI', 'Y'),"
         " ('DLX', 'DELHI EXT', 'N'), ('MUM', 'MUMBAI', 'Y'), ('O''K', 'OKHLA', 'Y'), ('A_B', 'AB', 'Y'),"
         " ('dl2', 'LOWER', 'Y')");
    // Sorted here, so the test does not depend on the order of the list itself. The sort compares
    // characters by code, which puts "dl2" after the upper-case codes.
    const auto codes = [&](const QString& search) {
        QStringList out;
        for (const BranchListRow& r : BranchList(s(), search)) out << r.code;
        out.sort();
        return out;
    };
    EXPECT_EQ(codes(""), (QStringList{"A_B", "DL", "DLX", "MUM", "O'K", "dl2"}));
    // Case counts: "dl2" is not found by "DL".
    EXPECT_EQ(codes("DL"), (QStringList{"DL", "DLX"}));
    EXPECT_EQ(codes("O'"), QStringList{"O'K"});
    // As a wildcard the percent sign would have found DL and DLX.
    EXPECT_TRUE(codes("%L").empty());
    EXPECT_EQ(codes("A_"), QStringList{"A_B"});
    EXPECT_TRUE(codes("ZZ").empty());
    EXPECT_TRUE(codes("'; DROP TABLE x; --").empty());
}

// Every picker that narrows by a typed beginning: "%", "_" and "\" typed match only themselves.
TEST_F(Pickers, TypedPercentUnderscoreAndBackslashMatchOnlyThemselves) {
    exec("DELETE FROM " + table("BRANCHMST"));
    // The special characters have ordinary twins: AB1 would be found by "A%" and AX2 by "A_" if
    // these were read as wildcards.
    const QStringList stored{"A%1", "AB1", "A_2", "AX2", "A\\3"};
    using Listed = std::function<QStringList(const QString&)>;
    // Collects one field from the rows of any picker: the field is handed over as a pointer to
    // member, so one helper serves all the row types.
    const auto values = [](const auto& rows, auto field) {
        QStringList out;
        for (const auto& r : rows) out << r.*field;
        out.sort();
        return out;
    };
    // Pairs the insert that puts a value into the searched column with the list call that must
    // find it again, so the same typed texts and results hold for each picker.
    const struct {
        const char* picker;
        QString insert;  // $1 is the searched value
        Listed list;
    } pickers[] = {
        {"branches", "INSERT INTO " + table("BRANCHMST") + " (CODE, NAME) VALUES ($1::text, 'N')",
         [&](const QString& typed) { return values(BranchList(s(), typed), &BranchListRow::code); }},
        {"sub-branches", "INSERT INTO " + table("BRANCHMST_SUB") + " (MAINCODE, SUBCODE, SUBNAME) VALUES ('DL', 'S', $1::text)",
         [&](const QString& typed) { return values(SubBranchList(s(), "DL", typed), &SubBranchListRow::name); }},
        {"states", "INSERT INTO " + table("STATEMST") + " (CODE, NAME) VALUES ('S', $1::text)",
         [&](const QString& typed) { return values(StateList(s(), typed), &StateListRow::name); }},
        {"user ids", "INSERT INTO " + table("COBRANCHFILE") + " (EXCHANGE, BRANCHCODE, CLIENTID) VALUES ('MCX', $1::text, 'C')",
         [&](const QString& typed) {
             return values(UserIdHelpList(s(), "MCX", "", UserIdSearch::UserId, typed), &UserIdHelpRow::code);
         }},
        {"user-id mappings",
         "INSERT INTO " + table("COBRANCHFILE_CLIENT") + " (EXCHANGE, BRANCHCODE, CLIENTID) VALUES ('MCX', $1::text, 'C')",
         [&](const QString& typed) { return values(MappingList(s(), "MCX", true, typed), &UserIdMapping::userId); }},
        {"warehouses", "INSERT INTO " + table("WAREHOUSE") + " (WAREHOUSEID, LOCATION) VALUES ('W', $1::text)",
         [&](const QString& typed) { return values(WarehouseList(s(), "", typed), &WarehouseRow::location); }},
        {"procurement", "INSERT INTO " + table("PROCUREMENT") + " (REFNO, SYMBOL) VALUES ($1::text, $1::text)",
         [&](const QString& typed) {
             // The insert fills REFNO and SYMBOL with the same value; the search here is by
             // reference.
             return values(ProcurementList(s(), typed, ProcurementSearch::RefNo), &ProcurementRow::refNo);
         }},
        {"saved queries", "INSERT INTO " + table("QUERYTABLE") + " (NAME, QUERY) VALUES ($1::text, 'SELECT 1')",
         [&](const QString& typed) { return values(FindSavedQueries(s(), typed), &SavedQuery::name); }},
    };
    // Read as a pattern, "A%" would list all five values, where only A%1 is right. The plain "A"
    // shows that the others are there to be found. The results stand in order of character code,
    // which is why A\3 comes before A_2.
    const struct {
        const char* typed;
        QStringList listed;
    } cases[] = {
        {"A%", {"A%1"}},
        {"A_", {"A_2"}},
        {"A\\", {"A\\3"}},
        {"A", {"A%1", "AB1", "AX2", "A\\3", "A_2"}},
    };
    for (const auto& p : pickers) {
        for (const QString& v : stored) exec(p.insert, {v});
        // The picker and the typed text are added to the failure, since one line does the checking
        // for all of them.
        for (const auto& c : cases) EXPECT_EQ(p.list(c.typed), c.listed) << p.picker << ": " << c.typed;
    }
}

TEST_F(Pickers, BranchPickerChoosesFromTheSelectorColumnOnly) {
    // With the company's own branch HO this makes three rows, one of them inactive.
    exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME, ACTIVE) VALUES ('DL', 'DELHI', 'N'), ('O''K', 'OKHLA', 'Y')");
    ui().onModal("BRHELP", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Branch List");
        auto* grid = d.findChild<QTableWidget*>("Grid1");
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), " ");
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "CODE");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "NAME");
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "ACTIVE");
        EXPECT_EQ(sortedGridColumn(grid, 1), (QStringList{"DL", "HO", "O'K"}));

        auto* search = d.findChild<QLineEdit*>("Text1");
        // Qt emits textEdited only for a user's typing, not for setText, so it is emitted by hand.
        // The window answers by putting the upper-case text into the box, and the list narrows to
        // it.
        emit search->textEdited("o'");
        EXPECT_EQ(search->text(), "O'");
        EXPECT_EQ(gridColumn(grid, 1), QStringList{"O'K"});
        // setText alone also narrows the list, so the search follows each change of the text,
        // typed or not.
        search->setText("Q");
        EXPECT_EQ(grid->rowCount(), 0);
        search->setText("");
        EXPECT_EQ(grid->rowCount(), 3);

        // The row is looked up by its code, so the test does not rely on the order of the grid.
        const int dl = gridRowOf(grid, 1, "DL");
        emit grid->cellClicked(dl, 1);
        emit grid->cellClicked(dl, 2);
        // A dialog's result stays 0 until it is accepted, so the clicks on the code and the name
        // have chosen nothing.
        EXPECT_EQ(d.result(), 0);
        emit grid->cellClicked(dl, 0);  // an inactive branch can be chosen
        return d.result();
    });
    EXPECT_EQ(BRHELP::pick(s()), std::optional<QString>("DL"));
    // The choice is kept in the session as well as returned.
    EXPECT_EQ(s().picks.BRHELP.v_brcode, "DL");

    // Opened again: the whole list and an empty search; closed, it hands back nothing and keeps the choice.
    ui().onModal("BRHELP", [](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("Text1")->text(), "");
        EXPECT_EQ(d.findChild<QTableWidget*>("Grid1")->rowCount(), 3);
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(BRHELP::pick(s()), std::nullopt);
    EXPECT_EQ(s().picks.BRHELP.v_brcode, "DL");
}

TEST_F(Pickers, WarehousePickerListsTheExchangeByLocation) {
    // Locations whose order is the same under any collation.
    exec("INSERT INTO " + table("WAREHOUSE") + " (WAREHOUSEID, LOCATION, EXCHANGE) VALUES"
         " ('W1', 'KOTA', 'NCDEX'), ('W2', 'BIKANER', 'NCDEX'), ('W3', NULL, 'NCDEX'), ('W4', 'AKOLA', 'MCX'),"
         " ('W5', 'zira', 'NCDEX'), ('W6', 'L''PUR', 'NCDEX'), ('W7', 'LUCKNOW', 'NCDEX')");
    // Not sorted here, unlike the other helpers, because the order by location is what is being
    // tested.
    const auto ids = [&](const QString& exchange, const std::optional<QString>& search) {
        QStringList out;
        for (const WarehouseRow& r : WarehouseList(s(), exchange, search)) out << r.id;
        return out;
    };
    // An empty exchange lists the warehouses of all exchanges. W3 has no location and comes last.
    EXPECT_EQ(ids("", std::nullopt), (QStringList{"W4", "W2", "W1", "W6", "W7", "W5", "W3"}));
    EXPECT_EQ(ids("NCDEX", std::nullopt), (QStringList{"W2", "W1", "W6", "W7", "W5", "W3"}));
    // An empty search is not the same as no search: it still tests the location, so W3, whose
    // location is null, drops out.
    EXPECT_EQ(ids("NCDEX", QString()), (QStringList{"W2", "W1", "W6", "W7", "W5"}));
    EXPECT_EQ(ids("NCDEX", "L"), (QStringList{"W6", "W7"}));
    EXPECT_EQ(ids("NCDEX", "L'"), QStringList{"W6"});

    ui().onModal("Warehousehelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Warehous Id Help");
        auto* grid = d.findChild<QTableWidget*>("grid");
        EXPECT_EQ(gridColumn(grid, 1), (QStringList{"W2", "W1", "W6", "W7", "W5", "W3"}));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Warehouse ID");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Location");
        auto* search = d.findChild<QLineEdit*>("Text1");
        emit search->textEdited("z");  // typed letters become upper case: "zira" is never found
        EXPECT_EQ(search->text(), "Z");
        EXPECT_EQ(grid->rowCount(), 0);
        // Emptied first, so that the next letter starts from the full list.
        search->clear();
        emit search->textEdited("l");
        EXPECT_EQ(gridColumn(grid, 1), (QStringList{"W6", "W7"}));
        grid->setCurrentCell(1, 1);
        pickerPressEnter(grid);
        // Enter on a row chooses nothing in this picker; the click on the location in the next
        // step does.
        EXPECT_EQ(d.result(), 0);
        emit grid->cellClicked(1, 2);
        return d.result();
    });
    // Row 1 of the narrowed list is W7. The choice carries both its id and its location.
    const WarehouseChoice lucknow{"W7", "LUCKNOW"};
    EXPECT_EQ(Warehousehelp::pick(s(), "NCDEX"), lucknow);

    ui().onModal("Warehousehelp", [](QDialog& d) {
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(Warehousehelp::pick(s(), "NCDEX"), std::nullopt);
    // Closing the second dialog returned nothing, yet the earlier choice still stands in the
    // session.
    EXPECT_EQ(s().picks.Warehousehelp.V_Code, "W7");
    EXPECT_EQ(s().picks.Warehousehelp.v_loaction, "LUCKNOW");
}

TEST_F(Pickers, ProcurementSearchByReferenceOrSymbol) {
    exec("INSERT INTO " + table("PROCUREMENT") + " (REFNO, DEP_DATE, SYMBOL) VALUES"
         " ('R100', DATE '2024-05-02', 'guar'), ('R1 A', DATE '2024-05-03', 'CHANA'), ('R200', NULL, 'Guarseed'),"
         " (NULL, DATE '2024-05-04', 'GUAR'), ('O''R1', DATE '2024-05-05', 'JEERA')");
    const auto refs = [&](const QString& search, ProcurementSearch on) {
        QStringList out;
        for (const ProcurementRow& r : ProcurementList(s(), search, on)) out << r.refNo;
        out.sort();
        return out;
    };
    // Four of the five rows: the one without a reference is left out.
    const QStringList all{"O'R1", "R1 A", "R100", "R200"};
    EXPECT_EQ(refs("", ProcurementSearch::RefNo), all);
    // Blanks alone count as no search.
    EXPECT_EQ(refs("   ", ProcurementSearch::RefNo), all);
    EXPECT_EQ(refs("R1", ProcurementSearch::RefNo), (QStringList{"R1 A", "R100"}));
    // Next to other text a blank counts: "R1 " finds "R1 A" but not R100.
    EXPECT_EQ(refs("R1 ", ProcurementSearch::RefNo), QStringList{"R1 A"});
    EXPECT_EQ(refs("r1", ProcurementSearch::RefNo), QStringList{});
    // Symbols are matched whatever their case, so "guar" and "Guarseed" are both found, while
    // references are matched as typed. The row with symbol GUAR but no reference stays out here
    // too.
    EXPECT_EQ(refs("GUAR", ProcurementSearch::Symbol), (QStringList{"R100", "R200"}));
    EXPECT_EQ(refs("O'", ProcurementSearch::RefNo), QStringList{"O'R1"});

    // The list is captured by reference, which holds because the handler runs inside the pick call
    // below, while the list still exists.
    ui().onModal("prochlp", [&all](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Procurement Help");
        EXPECT_EQ(d.findChild<QComboBox*>("Combo2")->currentText(), "RefNo");
        auto* grid = d.findChild<QTableWidget*>("DataGrid1");
        EXPECT_EQ(sortedGridColumn(grid, 2), all);
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), " ");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Ref No");
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Deposit Date");
        EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Symbol");
        auto* search = d.findChild<QLineEdit*>("Text1");
        auto* on = d.findChild<QComboBox*>("Combo2");
        emit search->textEdited("guar");
        EXPECT_EQ(search->text(), "GUAR");
        // No reference begins with GUAR, and the search is still by reference.
        EXPECT_EQ(grid->rowCount(), 0);
        on->setCurrentText("Symbol");
        // Setting the text from code does not emit activated, which Qt keeps for a user's own
        // choice, so it is emitted here to make the window search again by symbol.
        emit on->activated(1);
        EXPECT_EQ(sortedGridColumn(grid, 2), (QStringList{"R100", "R200"}));
        const int r100 = gridRowOf(grid, 2, "R100");
        EXPECT_EQ(grid->item(r100, 3)->text(), "02-05-2024");

        emit grid->cellClicked(r100, 2);  // the reference itself chooses nothing
        EXPECT_EQ(d.result(), 0);
        // Column 1 is the selector. Here Enter on it does choose, unlike in the warehouse picker.
        grid->setCurrentCell(r100, 1);
        pickerPressEnter(grid);
        return d.result();
    });
    EXPECT_EQ(prochlp::pick(s()), std::optional<QString>("R100"));

    // Leaving with "Close" or Escape hands back nothing: the caller's reference is emptied.
    ui().onModal("prochlp", [](QDialog& d) {
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(prochlp::pick(s()), std::nullopt);
    ui().onModal("prochlp", [](QDialog& d) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the dialog itself, as QDialog handles Escape by rejecting.
        QCoreApplication::sendEvent(&d, &escape);
        return d.result();
    });
    EXPECT_EQ(prochlp::pick(s()), std::nullopt);
}

TEST_F(Pickers, SubAccountPickerListsTheClientsAccounts) {
    exec("INSERT INTO " + table("SUBCLIENT") + " (CLIENTCD, DPCODE, DPACNO, SUBNAME) VALUES"
         " ('C1', 'IN300', '1001', 'ONE'), ('C1', 'IN301', '1002', 'TWO'), ('C2', 'IN302', '2001', 'OTHER'),"
         " ('O''C', 'IN303', '3001', 'QUOTED')");
    // Without a client nothing is listed, though the table has rows.
    EXPECT_TRUE(SubClientList(s(), "").empty());
    EXPECT_EQ(SubClientList(s(), "O'C").size(), 1u);

    ui().onModal("subclienthelp", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sub Client A/c Help of Main Client");
        auto* grid = d.findChild<QTableWidget*>("grid");
        // The account of C2 must not appear.
        EXPECT_EQ(sortedGridColumn(grid, 2), (QStringList{"1001", "1002"}));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "DP ID");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Client ID");
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Name");
        const int row = gridRowOf(grid, 2, "1002");
        grid->setCurrentCell(row, 1);
        pickerPressEnter(grid);
        // As in the warehouse picker, Enter chooses nothing and a click on the row does, here on
        // the name.
        EXPECT_EQ(d.result(), 0);
        emit grid->cellClicked(row, 3);
        return d.result();
    });
    const SubClientChoice second{"IN301", "1002"};
    EXPECT_EQ(subclienthelp::pick(s(), "C1"), second);

    ui().onModal("subclienthelp", [](QDialog& d) {
        // An empty client still opens the dialog, with no rows to choose from.
        EXPECT_EQ(d.findChild<QTableWidget*>("grid")->rowCount(), 0);
        d.findChild<QPushButton*>("Command1")->click();
        return d.result();
    });
    EXPECT_EQ(subclienthelp::pick(s(), ""), std::nullopt);
    // Despite its name this field holds the DP ID of the chosen account. Both parts outlast the
    // dialog closed without a choice.
    EXPECT_EQ(s().picks.subclienthelp.v_ISIN, "IN301");
    EXPECT_EQ(s().picks.subclienthelp.V_Code, "1002");
}

}  // namespace
}  // namespace tarvex
