/*
 * Dialog that shows a lot reconciliation per client for an exchange and a date range. Show()
 * copies the boxes into a request, has LotReconciliation query the database, and rebuilds Grid1
 * from the rows it returns. The grid is for reading only, and a new run keeps nothing of the one
 * before it.
 */
#include "positions/lot_report_window.h"

#include "common/controls_window.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/edit_grid.h"
#include "platform/session.h"
#include "positions/lot_report.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Positions in Grid1. The order must match the headings given to EditGrid and the cells Show()
// appends, or widths and alignment land on the wrong columns.
enum LotColumn { kCode, kName, kQty, kCf, kBrok };

// A figure without a value gives an empty cell, which keeps it apart from a sum of zero.
QString figureText(const std::optional<Decimal>& value) { return value ? value->toExactText() : QString(); }

}  // namespace

lot::lot(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName("lot");
    setWindowTitle("Lot Report");
    DTP1 = datePicker(this, "DTP1");
    DTP2 = datePicker(this, "DTP2");
    Combo1 = comboBox(this, "Combo1");
    Command1 = captionButton(this, "Command1", "&Show");
    Command2 = captionButton(this, "Command2", "&Close");
    Grid1 = new EditGrid(this, "Grid1", {"CLIENTCODE", "PAR_NAME", "QTY", "CF", "BROK"});
    for (int c = 0; c < Grid1->columnCount(); ++c) Grid1->setLocked(c);
    // The grid's fixed first column is hidden; the name keeps the grid's default width.
    Grid1->verticalHeader()->hide();
    Grid1->setColumnWidth(kCode, twips(1200));
    Grid1->setColumnWidth(kQty, twips(2000));
    Grid1->setColumnWidth(kCf, twips(1000));
    Grid1->setColumnWidth(kBrok, twips(1000));
    Grid1->horizontalHeader()->setFixedHeight(twips(480));
    Grid1->setWordWrap(true);

    auto* boxes = new QGridLayout;
    boxes->addWidget(plainLabel(this, "Label1", "Date From"), 0, 0);
    boxes->addWidget(DTP1, 0, 1);
    boxes->addWidget(plainLabel(this, "Label2", "To"), 0, 2);
    boxes->addWidget(DTP2, 0, 3);
    boxes->addWidget(plainLabel(this, "Label3", "Exchange"), 1, 0);
    boxes->addWidget(Combo1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addWidget(Grid1, 1);

    ShowExchangesWithAll(s_, Combo1);
    // Starts on the session's exchange rather than on "All"; the list has to be filled before the
    // choice is made.
    Combo1->setCurrentText(s_.exchange);

    connect(Command1, &QPushButton::clicked, this, &lot::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

bool lot::Show() {
    const positions::LotRequest request{Combo1->currentText(), DTP1->date(), DTP2->date()};
    return RunShowingDbError(s_, [&] {
        const std::vector<positions::LotRow> rows = positions::LotReconciliation(s_, request);
        // Cleared only after the query has returned, so a database error leaves the earlier rows
        // in place. A first date later than the second matches no trade: the grid ends up empty
        // and the result is still true.
        Grid1->resetRows(0);
        for (const positions::LotRow& r : rows) {
            Grid1->appendRow({r.clientCode, r.name, figureText(r.qty), figureText(r.cf), figureText(r.brok)});
            // The cells exist only once appendRow has run, so the alignment is set on the row just
            // added.
            for (int c : {kQty, kCf, kBrok})
                Grid1->item(Grid1->rowCount() - 1, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    });
}

}  // namespace tarvex
