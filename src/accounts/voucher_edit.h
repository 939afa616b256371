#pragma once

#include "accounts/vouchers.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// -- Loading a stored voucher for change --

// One line as the grid shows it; rowId is the VOUFILE row (unposted) or the account's PARTYTRN row (posted).
struct LoadedVoucherLine {
    VoucherLine line;
    QString accountName;
    QString rowId;
    QString realDate;  // dd-mm-yyyy, the clearing date of the line's bank or cash row; empty when none
};

struct LoadedVoucher {
    long long controlNo = 0;
    QString voucherDate;   // as passed, dd-mm-yyyy
    QString voucherNo;     // "UnPosted" or the posted number
    bool posted = false;
    QString exchange;
    QString voucherType;   // a VOUTYPE description; empty when the kind could not be told
    bool journal = false;
    QString bankCashName;  // the voucher's BANKCASHCD account by name; empty for a journal
    QString bankCashCode;
    bool advance = false;
    QString billNo;
    QString billDate;      // dd-mm-yyyy
    QString settNo;        // the last line's
    std::vector<LoadedVoucherLine> lines;
    QString storedRows;    // an unposted voucher's stored lines digested as loaded, to tell a change made since
    bool cancelled = false;  // an unposted voucher whose lines are all cancelled: nothing loaded, nothing to change
};

inline constexpr const char* kCancelledVoucher = "This voucher is cancelled: it cannot be changed.";

// The voucher of that control number: its lines from VOUFILE when unposted, its account rows from PARTYTRN when
// posted (the bank or cash rows, those of the voucher's BANKCASHCD account, left out unless a journal). `kind`
// is read by its first letters: "JV", "BPV", "BRV", "CPV", "CRV", or "UnP" for a type looked up from the lines.
// Cancelled lines are not offered for change.
LoadedVoucher LoadVoucherForEdit(Session& s, const QString& kind, long long controlNo, const QString& voucherDate,
                                 const QString& voucherNo, bool posted, const QString& exchange);

// -- Changing and deleting it --

// A grid line of a loaded voucher: its stored row (empty for a line added on screen) and real date.
struct ChangedVoucherLine {
    VoucherLine line;
    QString rowId;
    QString realDate;
};

struct VoucherChange {
    VoucherForm form;            // the window as it is now; form.voucherNoShown is the voucher's number
    long long controlNo = 0;
    bool posted = false;
    QDate loadedDate;            // the date and exchange the voucher was loaded with
    QString loadedExchange;
    QString loadedRows;          // LoadedVoucher::storedRows
    QStringList removedRowIds;   // lines taken out with "Delete Row"
    std::vector<ChangedVoucherLine> lines;
    bool realDateUpdate = false;  // "Real Date Update"
};

// The save in change mode: one transaction with the lock test on the loaded and the new date and exchange, the
// save's checks, "Do you want to save it", then UPDATEDATA or updatedata1. A refusal is returned for the window
// to show; no message confirms the save. A database error rolls everything back and reaches the caller.
SaveVoucherResult SaveChangedVoucher(Session& s, const VoucherChange& change, const VoucherSaveQuestions& ask);

// Inside the caller's transaction: rewrites an unposted voucher's lines, logging each.
void UPDATEDATA(Session& s, const VoucherChange& change);
// Inside the caller's transaction: rewrites a posted voucher's lines and ledger rows under its own number and
// control number. Rows whose account, amount and date are unchanged keep their bank reconciliation; the
// statement lines matched with any other removed row are reset.
void updatedata1(Session& s, const VoucherChange& change);

// The voucher as loaded. One control number can hold several vouchers (an imported journal released a date at a
// time, a day's bank voucher released with a number per line): the voucher is the control number's lines of its
// number when posted, of its date and exchange when unposted.
struct LoadedVoucherKey {
    long long controlNo = 0;
    bool posted = false;
    QDate date;
    QString exchange;
    QString voucherNo;
};

enum class DeleteVoucherOutcome { Cancelled, Deleted };
// "Delete Voucher" of a loaded voucher: asks `confirm`, then in one transaction tests the lock on the voucher's
// stored date and exchange, logs each line as "DELETE", resets the reconciliation of its ledger rows, removes its
// ledger rows (posted) and lines; the other vouchers of its control number stay. A locked day, or a voucher gone
// since it was loaded, is the refusal returned, with nothing removed; a database error rolls everything back and
// reaches the caller.
Outcome<DeleteVoucherOutcome> DeleteVoucher(Session& s, const LoadedVoucherKey& v,
                                            const std::function<bool()>& confirm);
// "The Whole Voucher will be Deleted!,Are You Sure?" asked through the UI port, as the window asks it.
std::function<bool()> ConfirmDeleteThrough(UiPort& ui);

}  // namespace tarvex
