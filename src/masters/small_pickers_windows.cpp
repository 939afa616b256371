/*
 * Three dialogs that fill a grid from the small_pickers queries and hand the chosen row back
 * through static members. The inputs v_exchange and Client are read while the constructor runs, so
 * a caller must set them before creating the window. Choosing a row copies its cells into the
 * output members and then accepts the dialog. Leaving without a choice empties v_refno but keeps
 * the earlier outputs of the other two dialogs, so for those the dialog result tells whether a
 * choice was made. Database errors are shown and the window stays usable.
 */
#include "masters/small_pickers_windows.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/error_reporter.h"
#include "masters/branch_windows.h"
#include "masters/small_pickers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// The grid's own narrow first column comes before the data.
constexpr int kOwnColumnTwips = 200;

}  // namespace

Warehousehelp::Warehousehelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("Warehousehelp");
    setWindowTitle("Warehous Id Help");

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Text1 = masters::textBox(this, "Text1");
    masters::TypeUpperCase(Text1);
    form->addRow("Location", Text1);
    layout->addLayout(form);
    grid = masters::pickGrid(this, "grid", {"", "Warehouse ID", "Location"});
    grid->setColumnWidth(0, masters::twips(kOwnColumnTwips));
    grid->setColumnWidth(1, masters::twips(1500));
    grid->setColumnWidth(2, masters::twips(3000));
    layout->addWidget(grid);
    Command1 = masters::captionButton(this, "Command1", "&Exit");
    layout->addWidget(Command1);

    // Every change of the text runs the query again. Once something has been typed the list stays
    // a searched one: emptying the box passes an empty text, not an absent one, so rows without a
    // location do not come back until the window is opened anew.
    connect(Text1, &QLineEdit::textChanged, this, [this] { fillList(true); });
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    // The first fill comes after the connections but does not depend on them. It passes no
    // location at all, so warehouses without one are listed too.
    fillList(false);
    EnterAsTabFilter::installOn(this);
    Text1->setFocus(Qt::OtherFocusReason);
}

void Warehousehelp::fillList(bool searched) {
    // Emptied before the query, so that a failed read leaves an empty list and not the rows of the
    // previous search.
    grid->setRowCount(0);
    try {
        const std::vector<WarehouseRow> rows =
            WarehouseList(s_, v_exchange, searched ? std::optional(Text1->text()) : std::nullopt);
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            masters::setCell(grid, i, 0, {});
            masters::setCell(grid, i, 1, rows[i].id);
            masters::setCell(grid, i, 2, rows[i].location);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void Warehousehelp::chooseRow(int row) {
    // Guards the cell reads below against a row outside the grid, including the -1 that Qt uses
    // for no row.
    if (row < 0 || row >= grid->rowCount()) return;
    // The outputs are set before accept(), so they are ready as soon as the caller sees the dialog
    // end. Column 0 is the grid's own, hence 1 and 2.
    V_Code = masters::cellText(grid, row, 1);
    v_loaction = masters::cellText(grid, row, 2);
    accept();
}

namespace {
constexpr int kBlankColumn = 1;
}

prochlp::prochlp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("prochlp");
    setWindowTitle("Procurement Help");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Command1 = masters::pictureButton(this, "Command1", QStyle::SP_DialogCloseButton, "Close");
    Text1 = masters::textBox(this, "Text1");
    masters::TypeUpperCase(Text1);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    Combo2->addItems({"RefNo", "Symbol"});
    auto* form = new QFormLayout;
    form->addRow("Search", Text1);
    form->addRow("Search On", Combo2);
    top->addLayout(form);
    top->addWidget(Command1);
    layout->addLayout(top);
    DataGrid1 = masters::pickGrid(this, "DataGrid1", {"", " ", "Ref No", "Deposit Date", "Symbol"});
    DataGrid1->setColumnWidth(0, masters::twips(kOwnColumnTwips));
    DataGrid1->setColumnWidth(kBlankColumn, masters::twips(300));
    DataGrid1->setColumnWidth(2, masters::twips(2000));
    DataGrid1->setColumnWidth(3, masters::twips(1500));
    DataGrid1->setColumnWidth(4, masters::twips(1500));
    layout->addWidget(DataGrid1);

    // Connected to this class's reject(), which also empties v_refno. Escape arrives at the same
    // override through QDialog.
    connect(Command1, &QPushButton::clicked, this, &prochlp::reject);
    connect(Text1, &QLineEdit::textChanged, this, &prochlp::DispData);
    // Choosing an entry counts as a click on the list, even the one already shown.
    connect(Combo2, &QComboBox::activated, this, &prochlp::DispData);
    connect(DataGrid1, &QTableWidget::cellClicked, this, &prochlp::cellChosen);
    // The grid handles its own key presses, so Enter has to be caught by a filter before the grid
    // sees it.
    DataGrid1->installEventFilter(this);

    // Setting the text from code does not emit activated, so the list is filled by the explicit
    // call that follows.
    Combo2->setCurrentText("RefNo");
    DispData();
    EnterAsTabFilter::installOn(this);
    Command1->setFocus(Qt::OtherFocusReason);
}

bool prochlp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter acts like a click on the current cell and falls under the same rule: on the
            // "Ref No" column it chooses nothing. With no current cell both indexes are -1 and
            // cellChosen returns.
            cellChosen(DataGrid1->currentRow(), DataGrid1->currentColumn());
            // The key is consumed even when nothing was chosen, so that Enter in the grid has no
            // further effect.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void prochlp::DispData() {
    DataGrid1->setRowCount(0);
    try {
        // Anything but "Symbol" searches by reference number, which is also the entry set at
        // opening.
        const ProcurementSearch on =
            Combo2->currentText() == "Symbol" ? ProcurementSearch::Symbol : ProcurementSearch::RefNo;
        const std::vector<ProcurementRow> rows = ProcurementList(s_, Text1->text(), on);
        // The rows must exist before their cells are written. The count is cast because Qt's grid
        // takes an int.
        DataGrid1->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            masters::setCell(DataGrid1, i, 0, {});
            masters::setCell(DataGrid1, i, kBlankColumn, {});
            masters::setCell(DataGrid1, i, 2, rows[i].refNo);
            masters::setCell(DataGrid1, i, 3, rows[i].depositDate.toString("dd-MM-yyyy"));
            masters::setCell(DataGrid1, i, 4, rows[i].symbol);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
}

void prochlp::cellChosen(int row, int column) {
    if (column != kBlankColumn || row < 0 || row >= DataGrid1->rowCount()) return;
    v_refno = masters::cellText(DataGrid1, row, 2);
    accept();
}

void prochlp::reject() {
    // Cleared first, so a reference from an earlier run cannot be taken for this one's choice once
    // the dialog has closed.
    v_refno.clear();
    QDialog::reject();
}

subclienthelp::subclienthelp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("subclienthelp");
    setWindowTitle("Sub Client A/c Help of Main Client");

    auto* layout = new QVBoxLayout(this);
    grid = masters::pickGrid(this, "grid", {"", "DP ID", "Client ID", "Name"});
    grid->setColumnWidth(0, masters::twips(kOwnColumnTwips));
    for (int c = 1; c <= 3; ++c) grid->setColumnWidth(c, masters::twips(1500));
    layout->addWidget(grid);
    Command1 = masters::captionButton(this, "Command1", "Exit(Esc)");
    layout->addWidget(Command1);

    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    try {
        // Read once, here: changing Client while the window is open has no effect on the list. An
        // empty Client gives no rows without a query.
        const std::vector<SubClientRow> rows = SubClientList(s_, Client);
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            masters::setCell(grid, i, 0, {});
            masters::setCell(grid, i, 1, rows[i].dpCode);
            masters::setCell(grid, i, 2, rows[i].dpAcNo);
            masters::setCell(grid, i, 3, rows[i].name);
        }
    } catch (const DbError& e) {
        ShowDbError(s_, e);
    }
    EnterAsTabFilter::installOn(this);
    grid->setFocus(Qt::OtherFocusReason);
}

void subclienthelp::chooseRow(int row) {
    // Any column of a row chooses it, so the row alone is checked.
    if (row < 0 || row >= grid->rowCount()) return;
    v_ISIN = masters::cellText(grid, row, 1);
    V_Code = masters::cellText(grid, row, 2);
    accept();
}

}  // namespace tarvex
