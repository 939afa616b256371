#include "masters/branches.h"
#include "masters/brhelp.h"
#include "masters/small_pickers.h"
#include "masters/small_pickers_windows.h"
#include "support/test_company.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvex {
namespace {

QStringList column(const QTableWidget* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

QStringList sortedColumn(const QTableWidget* grid, int c) {
    QStringList out = column(grid, c);
    out.sort();
    return out;
}

int rowOf(const QTableWidget* grid, int c, const QString& text) {
    const QStringList values = column(grid, c);
    return static_cast<int>(values.indexOf(text));
}

void pressEnter(QWidget* w) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
}

class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        BRHELP::v_brcode.clear();
        Warehousehelp::v_exchange.clear();
        Warehousehelp::V_Code.clear();
        Warehousehelp::v_loaction.clear();
        prochlp::v_refno.clear();
        subclienthelp::Client.clear();
        subclienthelp::v_ISIN.clear();
        subclienthelp::V_Code.clear();
    }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    void exec(const QString& sql, const QVariantList& params = {}) { company.db().exec(sql, params); }
    QString table(const QString& name) { return company.table(name); }
    test::TestCompany company;
};

TEST_F(Pickers, BranchListSearchesCodeStartsAsPatterns) {
    exec("DELETE FROM " + table("BRANCHMST"));
    EXPECT_TRUE(BranchList(s(), "").empty());
    exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME, ACTIVE) VALUES ('DL', 'DELHI', 'Y'),"
         " ('DLX', 'DELHI EXT', 'N'), ('MUM', 'MUMBAI', 'Y'), ('O''K', 'OKHLA', 'Y'), ('A_B', 'AB', 'Y'),"
         " ('dl2', 'LOWER', 'Y')");
    const auto codes = [&](const QString& search) {
        QStringList out;
        for (const BranchListRow& r : BranchList(s(), search)) out << r.code;
        out.sort();
        return out;
    };
    EXPECT_EQ(codes(""), (QStringList{"A_B", "DL", "DLX", "MUM", "O'K", "dl2"}));
    EXPECT_EQ(codes("DL"), (QStringList{"DL", "DLX"}));
    EXPECT_EQ(codes("O'"), QStringList{"O'K"});
    EXPECT_EQ(codes("%L"), (QStringList{"DL", "DLX"}));  // as the database compares: case matters
    EXPECT_EQ(codes("_"), (QStringList{"A_B", "DL", "DLX", "MUM", "O'K", "dl2"}));
    EXPECT_TRUE(codes("ZZ").empty());
    EXPECT_TRUE(codes("'; DROP TABLE x; --").empty());
}

TEST_F(Pickers, BranchPickerChoosesFromTheSelectorColumnOnly) {
    exec("INSERT INTO " + table("BRANCHMST") + " (CODE, NAME, ACTIVE) VALUES ('DL', 'DELHI', 'N'), ('O''K', 'OKHLA', 'Y')");
    {
        BRHELP picker(s());
        EXPECT_EQ(picker.windowTitle(), "Branch List");
        auto* grid = picker.findChild<QTableWidget*>("Grid1");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), " ");
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "CODE");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "NAME");
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "ACTIVE");
        EXPECT_EQ(sortedColumn(grid, 1), (QStringList{"DL", "HO", "O'K"}));

        auto* search = picker.findChild<QLineEdit*>("Text1");
        emit search->textEdited("o'");
        EXPECT_EQ(search->text(), "O'");
        EXPECT_EQ(column(grid, 1), QStringList{"O'K"});
        search->setText("Q");
        EXPECT_EQ(grid->rowCount(), 0);
        search->setText("");
        EXPECT_EQ(grid->rowCount(), 3);

        const int dl = rowOf(grid, 1, "DL");
        emit grid->cellClicked(dl, 1);
        emit grid->cellClicked(dl, 2);
        EXPECT_EQ(picker.result(), 0);
        EXPECT_EQ(BRHELP::v_brcode, "");
        emit grid->cellClicked(dl, 0);  // an inactive branch can be chosen
        EXPECT_EQ(picker.result(), int(QDialog::Accepted));
        EXPECT_EQ(BRHELP::v_brcode, "DL");
    }
    {
        BRHELP picker(s());
        EXPECT_EQ(picker.findChild<QLineEdit*>("Text1")->text(), "");
        EXPECT_EQ(picker.findChild<QTableWidget*>("Grid1")->rowCount(), 3);
        picker.findChild<QPushButton*>("Command1")->click();
        EXPECT_EQ(picker.result(), int(QDialog::Rejected));
        EXPECT_EQ(BRHELP::v_brcode, "DL");
    }
}

TEST_F(Pickers, WarehousePickerListsTheExchangeByLocation) {
    // Locations whose order is the same under any collation.
    exec("INSERT INTO " + table("WAREHOUSE") + " (WAREHOUSEID, LOCATION, EXCHANGE) VALUES"
         " ('W1', 'KOTA', 'NCDEX'), ('W2', 'BIKANER', 'NCDEX'), ('W3', NULL, 'NCDEX'), ('W4', 'AKOLA', 'MCX'),"
         " ('W5', 'zira', 'NCDEX'), ('W6', 'L''PUR', 'NCDEX'), ('W7', 'LUCKNOW', 'NCDEX')");
    const auto ids = [&](const QString& exchange, const std::optional<QString>& search) {
        QStringList out;
        for (const WarehouseRow& r : WarehouseList(s(), exchange, search)) out << r.id;
        return out;
    };
    EXPECT_EQ(ids("", std::nullopt), (QStringList{"W4", "W2", "W1", "W6", "W7", "W5", "W3"}));
    EXPECT_EQ(ids("NCDEX", std::nullopt), (QStringList{"W2", "W1", "W6", "W7", "W5", "W3"}));
    EXPECT_EQ(ids("NCDEX", QString()), (QStringList{"W2", "W1", "W6", "W7", "W5"}));
    EXPECT_EQ(ids("NCDEX", "L"), (QStringList{"W6", "W7"}));
    EXPECT_EQ(ids("NCDEX", "L'"), QStringList{"W6"});

    Warehousehelp::v_exchange = "NCDEX";
    Warehousehelp picker(s());
    EXPECT_EQ(picker.windowTitle(), "Warehous Id Help");
    auto* grid = picker.findChild<QTableWidget*>("grid");
    EXPECT_EQ(column(grid, 1), (QStringList{"W2", "W1", "W6", "W7", "W5", "W3"}));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Warehouse ID");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Location");
    auto* search = picker.findChild<QLineEdit*>("Text1");
    emit search->textEdited("z");  // typed letters become upper case: "zira" is never found
    EXPECT_EQ(search->text(), "Z");
    EXPECT_EQ(grid->rowCount(), 0);
    search->clear();
    emit search->textEdited("l");
    EXPECT_EQ(column(grid, 1), (QStringList{"W6", "W7"}));
    grid->setCurrentCell(1, 1);
    pressEnter(grid);
    EXPECT_EQ(picker.result(), 0);
    emit grid->cellClicked(1, 2);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(Warehousehelp::V_Code, "W7");
    EXPECT_EQ(Warehousehelp::v_loaction, "LUCKNOW");

    Warehousehelp again(s());
    again.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(Warehousehelp::V_Code, "W7");
    EXPECT_EQ(Warehousehelp::v_loaction, "LUCKNOW");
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
    const QStringList all{"O'R1", "R1 A", "R100", "R200"};
    EXPECT_EQ(refs("", ProcurementSearch::RefNo), all);
    EXPECT_EQ(refs("   ", ProcurementSearch::RefNo), all);
    EXPECT_EQ(refs("R1", ProcurementSearch::RefNo), (QStringList{"R1 A", "R100"}));
    EXPECT_EQ(refs("R1 ", ProcurementSearch::RefNo), QStringList{"R1 A"});
    EXPECT_EQ(refs("r1", ProcurementSearch::RefNo), QStringList{});
    EXPECT_EQ(refs("GUAR", ProcurementSearch::Symbol), (QStringList{"R100", "R200"}));
    EXPECT_EQ(refs("O'", ProcurementSearch::RefNo), QStringList{"O'R1"});

    prochlp::v_refno = "EARLIER";
    prochlp picker(s());
    EXPECT_EQ(picker.windowTitle(), "Procurement Help");
    EXPECT_EQ(picker.findChild<QComboBox*>("Combo2")->currentText(), "RefNo");
    auto* grid = picker.findChild<QTableWidget*>("DataGrid1");
    EXPECT_EQ(sortedColumn(grid, 2), all);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), " ");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Ref No");
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Deposit Date");
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Symbol");
    auto* search = picker.findChild<QLineEdit*>("Text1");
    auto* on = picker.findChild<QComboBox*>("Combo2");
    emit search->textEdited("guar");
    EXPECT_EQ(search->text(), "GUAR");
    EXPECT_EQ(grid->rowCount(), 0);
    on->setCurrentText("Symbol");
    emit on->activated(1);
    EXPECT_EQ(sortedColumn(grid, 2), (QStringList{"R100", "R200"}));
    const int r100 = rowOf(grid, 2, "R100");
    EXPECT_EQ(grid->item(r100, 3)->text(), "02-05-2024");

    emit grid->cellClicked(r100, 2);  // the reference itself chooses nothing
    EXPECT_EQ(picker.result(), 0);
    EXPECT_EQ(prochlp::v_refno, "EARLIER");
    grid->setCurrentCell(r100, 1);
    pressEnter(grid);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(prochlp::v_refno, "R100");

    // Leaving with "Close" or Escape hands back an empty reference.
    prochlp closed(s());
    closed.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(prochlp::v_refno, "");
    prochlp::v_refno = "R100";
    prochlp escaped(s());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&escaped, &escape);
    EXPECT_EQ(prochlp::v_refno, "");
}

TEST_F(Pickers, SubAccountPickerListsTheClientsAccounts) {
    exec("INSERT INTO " + table("SUBCLIENT") + " (CLIENTCD, DPCODE, DPACNO, SUBNAME) VALUES"
         " ('C1', 'IN300', '1001', 'ONE'), ('C1', 'IN301', '1002', 'TWO'), ('C2', 'IN302', '2001', 'OTHER'),"
         " ('O''C', 'IN303', '3001', 'QUOTED')");
    EXPECT_TRUE(SubClientList(s(), "").empty());
    EXPECT_EQ(SubClientList(s(), "O'C").size(), 1u);

    subclienthelp::Client = "C1";
    subclienthelp picker(s());
    EXPECT_EQ(picker.windowTitle(), "Sub Client A/c Help of Main Client");
    auto* grid = picker.findChild<QTableWidget*>("grid");
    EXPECT_EQ(sortedColumn(grid, 2), (QStringList{"1001", "1002"}));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "DP ID");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "Client ID");
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Name");
    const int row = rowOf(grid, 2, "1002");
    grid->setCurrentCell(row, 1);
    pressEnter(grid);
    EXPECT_EQ(picker.result(), 0);
    emit grid->cellClicked(row, 3);
    EXPECT_EQ(subclienthelp::v_ISIN, "IN301");
    EXPECT_EQ(subclienthelp::V_Code, "1002");

    subclienthelp::Client.clear();
    subclienthelp none(s());
    EXPECT_EQ(none.findChild<QTableWidget*>("grid")->rowCount(), 0);
    none.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(subclienthelp::V_Code, "1002");
}

}  // namespace
}  // namespace tarvex
