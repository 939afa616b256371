// Vou_Entry in change mode: a stored voucher loaded, changed and deleted.
#include "accounts/voucher_edit.h"
#include "accounts/voucher_entry_window.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "platform/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace tarvex {

// A cancelled voucher is only reported; the window keeps what it held before.
void Vou_Entry::vouedit(const QString& kind, long long controlNo, const QString& voucherDate, const QString& voucherNo,
                        bool posted, const QString& exchange) {
    RunShowingDbError(s_, [&] {
        const LoadedVoucher v = LoadVoucherForEdit(s_, kind, controlNo, voucherDate, voucherNo, posted, exchange);
        if (v.cancelled)
            s_.ui().message(kCancelledVoucher, "Validate", MsgIcon::Exclamation);
        else
            showLoaded(v);
    });
}

// Starts from the blank state REF leaves, then fills the window in an order that matters, because
// several steps reset what others fill.
void Vou_Entry::showLoaded(const LoadedVoucher& v) {
    DrillFromFin = false;
    REF();
    Text5->setText(QString::number(v.controlNo));
    Text6->setText(v.voucherDate);
    Text2->setText(v.voucherNo);
    Check1->setChecked(!v.posted);
    // Setting the box from code does not emit activated, so voucherTypeChanged is called by hand.
    // It refills Combo3 and must therefore run before the bank name is chosen.
    if (!v.voucherType.isEmpty()) {
        Combo1->setCurrentIndex(Combo1->findText(v.voucherType));
        voucherTypeChanged();
    }
    if (v.journal) {
        Combo3->clear();
        Combo3->setEnabled(false);
    } else if (!v.bankCashName.isEmpty()) {
        // A stored name that the type's list does not offer is added, so that the findText below
        // finds it.
        if (Combo3->findText(v.bankCashName) < 0) Combo3->addItem(v.bankCashName);
        Combo3->setCurrentIndex(Combo3->findText(v.bankCashName));
        bankCashChosen();
    }
    Combo6->setCurrentIndex(Combo6->findText(v.exchange));
    // One spare row follows the stored lines: a voucher of 3 lines gets 4 rows.
    resetGrid(static_cast<int>(v.lines.size()) + 1);
    // resetGrid lowers moving_ when it ends, so the flag is raised only now; without it, filling
    // amounts and bank accounts would run the itemChanged rules as if they were typed.
    moving_ = true;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const int row = static_cast<int>(i);
        const LoadedVoucherLine& l = v.lines[i];
        setCellText(row, Code, l.line.code);
        setCellText(row, AccountName, l.accountName);
        setCellText(row, Narration, l.line.narration);
        setCellText(row, BankAc, l.line.bankAcNo);
        setCellText(row, Cheque, l.line.chequeNo);
        setCellText(row, Debit, l.line.debit);
        setCellText(row, Credit, l.line.credit);
        setCellText(row, RowId, l.rowId);
        setCellText(row, RealDate, l.realDate);
    }
    moving_ = false;
    Combo4->setCurrentText(v.settNo);
    // The option is set before the bill boxes, since Option1 going off empties both of them.
    Option1->setChecked(!v.advance);
    Option2->setChecked(v.advance);
    Text9->setText(v.billNo);
    Text10->setText(v.billDate);
    // A loaded voucher keeps its type: another choice would save the lines as a second voucher.
    Combo1->setEnabled(false);
    // The values as loaded are kept apart from the boxes, which the user may edit; changeOf and
    // DeleteVoucherAction pass on these.
    loadedDate_ = v.voucherDate;
    loadedExchange_ = v.exchange;
    loadedVoucherNo_ = v.voucherNo;
    loadedRows_ = v.storedRows;
    // REF and voucherTypeChanged both set SAVE, so the mode is switched only after them.
    EntryMode = "UPDATE";
    totaldrcr();
}

// When this returns nothing the user has already been told, so callers simply stop.
std::optional<long long> Vou_Entry::loadedControlNo() {
    bool whole = false;
    const long long controlNo = Text5->text().toLongLong(&whole);
    if (whole) return controlNo;
    ShowRefusal(s_.ui(), {QString("The voucher's control number \"%1\" is not a number: load the voucher again.")
                              .arg(Text5->text()),
                          "Validate", MsgIcon::Information});
    return std::nullopt;
}

// Pairs form.lines with grid rows by index, so the form must come from lines() on the same,
// unchanged grid, blank rows included.
VoucherChange Vou_Entry::changeOf(const VoucherForm& form, long long controlNo) const {
    VoucherChange c;
    c.form = form;
    c.controlNo = controlNo;
    c.posted = !Check1->isChecked();
    c.loadedDate = ParseDate(s_, loadedDate_);
    c.loadedExchange = loadedExchange_;
    c.loadedRows = loadedRows_;
    // Combo5 holds the row ids of stored lines that DeleteRow took off the grid.
    for (int i = 0; i < Combo5->count(); ++i) c.removedRowIds << Combo5->itemText(i);
    for (int row = 0; row < Grid1->rowCount(); ++row)
        c.lines.push_back({form.lines[static_cast<size_t>(row)], cell(row, RowId), cell(row, RealDate)});
    c.realDateUpdate = Check5->isChecked();
    return c;
}

void Vou_Entry::DeleteVoucherAction() {
    // Outside change mode no stored voucher is loaded, so the same command removes the current
    // grid row instead.
    if (EntryMode != "UPDATE") {
        DeleteRow();
        return;
    }
    const std::optional<long long> controlNo = loadedControlNo();
    if (!controlNo) return;
    RunShowingDbError(s_, [&] {
        const Outcome<DeleteVoucherOutcome> r =
            DeleteVoucher(s_, {*controlNo, !Check1->isChecked(), ParseDate(s_, loadedDate_), loadedExchange_,
                               loadedVoucherNo_},
                          ConfirmDeleteThrough(s_.ui()));
        if (r.refused()) {
            ShowRefusal(s_.ui(), r.refusal());
            return;
        }
        if (r.value() != DeleteVoucherOutcome::Deleted) return;
        s_.ui().message("Voucher Deleted", "Message", MsgIcon::Information);
        Refresh();
    });
}

}  // namespace tarvex
