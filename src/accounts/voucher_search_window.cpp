/*
 * Lets the user search one day's voucher lines and hands the chosen voucher to the entry window.
 * Show turns the boxes into a VoucherSearch, runs it and fills the grid; pick reads the clicked
 * row back out of the grid, so the hidden control number column is what ties a row to its voucher.
 * The type code is not read at search time: the type combo's change signal keeps it in typeCode_.
 */
#include "accounts/voucher_search_window.h"

#include "accounts/voucher_entry_window.h"
#include "accounts/voucher_search.h"
#include "common/controls_window.h"
#include "common/date_format.h"
#include "common/error_reporter.h"
#include "common/lookups_window.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvex {

namespace {
// The last of the grid's nine columns, hidden from the user; Show writes it and pick reads it.
constexpr int kControlNoColumn = 8;
}

VouEditNew::VouEditNew(Session& s, Vou_Entry* entry, QWidget* parent) : QDialog(parent), s_(s), entry_(entry) {
    setObjectName("VouEditNew");
    setWindowTitle("Voucher Edit(New)");
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    DTP1 = new QDateEdit(QDate::currentDate(), this);
    DTP1->setObjectName("DTP1");
    DTP1->setDisplayFormat(kDateFormat.toString());
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->addItems(VoucherSearchTypes());
    Text3 = textBox(this, "Text3");
    Check1 = new QCheckBox("UnPosted Only", this);
    Check1->setObjectName("Check1");
    Command1 = captionButton(this, "Command1", "&Show");
    Command2 = captionButton(this, "Command2", "&Exit");
    head->addWidget(new QLabel("Exchange", this), 0, 0);
    head->addWidget(Combo2, 0, 1);
    head->addWidget(new QLabel("Voucher Date", this), 0, 2);
    head->addWidget(DTP1, 0, 3);
    head->addWidget(new QLabel("Voucher Type", this), 1, 0);
    head->addWidget(Combo1, 1, 1);
    head->addWidget(new QLabel("Voucher No", this), 1, 2);
    head->addWidget(Text3, 1, 3);
    head->addWidget(Check1, 2, 0);
    head->addWidget(Command1, 2, 2);
    head->addWidget(Command2, 2, 3);
    layout->addLayout(head);
    FGrid1 = new QTableWidget(0, 9, this);
    FGrid1->setObjectName("FGrid1");
    FGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid1->verticalHeader()->hide();
    layout->addWidget(FGrid1);
    connect(Command1, &QPushButton::clicked, this, &VouEditNew::Show);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(FGrid1, &QTableWidget::cellClicked, this, &VouEditNew::pick);
    connect(Combo1, &QComboBox::currentTextChanged, this, [this](const QString& item) {
        // "All Type" keeps the code chosen before; the search does not use it.
        if (item != "All Type") typeCode_ = VoucherSearchTypeCode(item);
    });
    // If the combo has no entry for the session's exchange, findText gives -1 and the box opens
    // with nothing selected.
    RunShowingDbError(s_, [this] {
        FillExchangeCombo(s_, Combo2);
        Combo2->setCurrentIndex(Combo2->findText(s_.exchange));
    });
    FGrid1->setHorizontalHeaderLabels({"", " ", "Account Description", "Narration", "VOUNO", "Cheque No", "Debit",
                                       "Credit", "CONTROLNO"});
    // Show leaves columns 0 and 1 blank. With 0 hidden, column 1 is the first one visible and
    // serves as the place to click.
    FGrid1->setColumnHidden(0, true);
    FGrid1->setColumnHidden(kControlNoColumn, true);
    FGrid1->setColumnWidth(1, twips(200));
    // Naming std::pair on the first element gives the braced list its type; the other elements
    // could not be deduced without it.
    for (const auto& [column, width] : {std::pair{2, 2100}, {3, 2000}, {4, 1500}, {5, 1000}})
        FGrid1->setColumnWidth(column, twips(width));
}

void VouEditNew::Show() {
    VoucherSearch q;
    q.exchange = Combo2->currentText();
    q.day = DTP1->date();
    q.typeCode = typeCode_;
    q.allTypes = Combo1->currentText() == "All Type";
    q.voucherNo = Text3->text();
    q.unpostedOnly = Check1->isChecked();
    std::vector<VoucherSearchRow> rows;
    if (!RunShowingDbError(s_, [&] { rows = SearchVouchers(s_, q); })) return;
    // Column 4 holds the voucher number in both cases; only its heading changes.
    FGrid1->setHorizontalHeaderItem(4, new QTableWidgetItem(q.unpostedOnly ? "VOUNO" : "Bill No"));
    // The count follows the result exactly, so a search that finds nothing empties the grid.
    FGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < FGrid1->rowCount(); ++r) {
        const VoucherSearchRow& v = rows[static_cast<size_t>(r)];
        const QStringList cells{"", "", v.accountName, v.narration, v.voucherNo, v.chequeNo, v.debit, v.credit,
                                v.controlNo};
        for (int c = 0; c < cells.size(); ++c) setCell(FGrid1, r, c, cells[c]);
    }
}

void VouEditNew::pick(int row, int column) {
    // Clicks on the other columns do nothing, so text can be looked at without loading a voucher.
    if (column != 1 || row < 0) return;
    const QString controlNo = cellText(FGrid1, row, kControlNoColumn);
    // A row without a control number names no voucher, and the window may have been opened without
    // an entry window to load into.
    if (controlNo.isEmpty() || !entry_) return;
    const QString number = cellText(FGrid1, row, 4);
    entry_->vouedit(number, controlNo.toLongLong(), DTP1->date().toString(kDateFormat), number, !Check1->isChecked(),
                    Combo2->currentText());
    accept();
}

}  // namespace tarvex
