#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>
#include <vector>

namespace tarvex {

class Session;

// -- "Voucher Count" --

struct VoucherCountFilter {
    QDate from;
    QDate to;
    QString voucherType = "ALL";  // a VOUTYPE description or "ALL"
    QString exchange = "ALL";
    QString clientCode;           // blanks alone mean all clients
    QString branch;               // empty: all branches
};

struct VoucherCounts {
    long long total = 0;
    long long released = 0;
    long long unreleased = 0;
};

// Vouchers (distinct control numbers) among the uncancelled lines that match; the released ones carry a number.
VoucherCounts CountVouchers(Session& s, const VoucherCountFilter& filter);
// The type box's items: the descriptions by name, then "ALL".
QStringList VoucherCountTypes(Session& s);

// -- "Voucher Log Details" --

struct VoucherLogRow {
    QString voucherDate;  // dd-mm-yyyy
    QString billNo;
    QString code;
    QString debit;
    QString credit;
    QString chequeNo;
    QString userId;
    QString status;
    QString changeDate;   // dd-mm-yyyy
    QString changeTime;
};

// The log rows of the voucher dates from..to (an invalid date finds none), of one voucher number (typed in any
// case; empty for all) and one status ("ALL" for all), in the order of the changes.
std::vector<VoucherLogRow> VoucherLogRows(Session& s, const QDate& from, const QDate& to, const QString& voucherNo,
                                          const QString& status);
// The earliest voucher date of the log; invalid when the log is empty.
QDate FirstLoggedVoucherDate(Session& s);

// -- "Voucher Advance List" --

struct AdvanceListRow {
    QString voucherNo;
    QString date;  // dd-mm-yyyy
    QString code;
    QString name;
    QString bank;
    QString narration;
    QString debit;   // "0.00"
    QString credit;
    QString remark;
    QString exchange;
};

// The live advance lines of the filter (its type, exchange, client and branch as in the count), by date and
// client or by client and date. `getqry` gives the statement and fills its parameters.
QString AdvanceListQuery(Session& s, const VoucherCountFilter& filter, bool clientFirst, QVariantList& params);
std::vector<AdvanceListRow> AdvanceListRows(Session& s, const VoucherCountFilter& filter, bool clientFirst);

// -- "Advance Entries" --

struct AdvanceEntry {
    AdvanceListRow line;  // name and remark unused
    bool advance = true;
    QString rowId;
};

// The client's live advance lines (one exchange, or "ALL"), newest voucher date first.
QString AdvanceEntriesQuery(Session& s, const QString& clientCode, const QString& exchange, QVariantList& params);
std::vector<AdvanceEntry> AdvanceEntries(Session& s, const QString& clientCode, const QString& exchange);
// The lines' rows (by row id), digested (RowsDigest): taken when they are listed.
QString AdvanceLinesDigest(Session& s, const QStringList& rowIds);
// Writes every listed line's mark in one transaction: "Y" when ticked, else "N". With `shown` (the lines' digest
// when listed), lines changed since on another workstation refuse the save, saying so, and nothing is written.
// True when committed.
bool SaveAdvanceMarks(Session& s, const std::vector<std::pair<QString, bool>>& marks,
                      const std::optional<QString>& shown = std::nullopt);

// -- "Voucher Copy" --

struct VoucherCopyRequest {
    QString exchange;
    QString existingDate;  // dd-mm-yyyy
    QString existingNo;
    QString newDate;       // dd-mm-yyyy
};

enum class VoucherCopyOutcome { Refused, Cancelled, Failed, Copied };

// "Proceed(F9)": the existing posted voucher's lines under the new date, a new control number and, when the
// exchange posts at once, a new number and their ledger rows; one transaction. The number "UnPosted" is refused
// in any case, and a copy posted at once tests the lock on the new date. `copiedNo` receives the new number.
VoucherCopyOutcome CopyVoucher(Session& s, const VoucherCopyRequest& request, QString* copiedNo = nullptr);

}  // namespace tarvex
