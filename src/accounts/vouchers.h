#pragma once

#include "common/refusal.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

// -- Voucher types, told from their descriptions ("Bank Payment Voucher") --
// The save's tests: characters 6 to 12 "Payment" / "Receipt", characters 1 to 7 "Journal", and "Bank" first.
bool isPaymentVoucher(const QString& description);
bool isReceiptVoucher(const QString& description);
bool isJournalVoucher(const QString& description);
bool isBankVoucher(const QString& description);

// -- Posting --

// Posts one unposted voucher into the ledger inside the caller's transaction (refused outside one) and commits
// nothing: draws its number (type, running number of the type and date, "-", ddmm), writes two ledger rows per
// bank or cash line (the account, then the bank or cash account) or one per journal line, marks the lines with
// the number and the release time and copies the voucher's ledger rows into the log. Returns the number; a
// number is drawn even when no line matches.
QString PostVoucher(Session& s, const QDate& voucherDate, const QString& voucherType, const QString& exchange,
                    long long controlNo);

// -- The voucher on screen --

// One grid line, the cells as typed.
struct VoucherLine {
    QString code;
    QString narration;
    QString bankAcNo;
    QString chequeNo;
    QString debit;
    QString credit;
};

// What the save reads from the voucher entry window.
struct VoucherForm {
    QString exchange;        // Combo6
    QString voucherDate;     // Text6, dd-mm-yyyy
    QString voucherType;     // Combo1, a VOUTYPE description
    QString bankCashName;    // Combo3
    QString bankCashCode;    // the window's BankCashCode: the cheque register's bank
    QString branch;          // Combo2
    QString settNo;          // Combo4
    bool billDetail = true;  // Option1 ("Bill Detail"), else Option2 ("Advance")
    QString billNo;          // Text9
    QString billDate;        // Text10
    QString voucherNoShown = "UnPosted";  // Text2
    bool chequeMandatory = true;          // Check2
    bool bankAcMandatory = true;          // Check3
    bool printVoucher = false;            // Check4
    // Grid rows 1 to n; the window keeps an empty entry row last.
    std::vector<VoucherLine> lines;
};

// The totals of the lines that have a code, the last (entry) row left out as the window shows them, or every
// row as the save checks them. A cell counts by the number its text begins with.
struct VoucherTotals {
    Decimal debit;
    Decimal credit;
};
VoucherTotals totaldrcr(const std::vector<VoucherLine>& lines, bool includeLastRow = false);
// "0.00": two decimals, no thousands separator.
QString amountText(const Decimal& amount);

// The voucher and bill date boxes' own normalisation: left as typed when empty or when the third character is
// "-" or "/"; otherwise characters 1-2, "-", 3-4, "-", "20" for a six-character text, then the rest.
QString setdateformat(const QString& text);

// The grid columns a refusal of a line points at, as Refusal::field names them.
namespace voucher_cell {
inline constexpr const char* Code = "Code";
inline constexpr const char* Narration = "Narration";
inline constexpr const char* BankAc = "BankAc";
inline constexpr const char* Cheque = "Cheque";
inline constexpr const char* Debit = "Debit";
inline constexpr const char* Credit = "Credit";
}  // namespace voucher_cell

// The questions of a save: "Do you want to save it" inside its transaction, "Do You Want to Print this Voucher"
// after the commit. True for Yes.
struct VoucherSaveQuestions {
    std::function<bool()> save;
    std::function<bool()> print;
};
// The two questions asked through the UI port, as the voucher entry window asks them.
VoucherSaveQuestions AskingThrough(UiPort& ui);

struct SaveVoucherResult {
    enum Outcome {
        Refused,    // a check failed: `refusal` says why; nothing written
        Cancelled,  // No to "Do you want to save it"
        Saved,
    };
    Outcome outcome = Refused;
    std::optional<Refusal> refusal;     // field: a voucher_cell name, row: the grid row (1 = first line)
    long long controlNo = 0;                  // the saved voucher's control number
    QString postedVoucherNo;            // the number posting gave; empty when the voucher waits for release
};

// "&Save(F9)" for a new voucher: one transaction from the lock test to the commit. A refusal writes nothing and
// is returned for the window to show; a database error rolls everything back and reaches the caller.
SaveVoucherResult SaveNewVoucher(Session& s, const VoucherForm& form, const VoucherSaveQuestions& ask);

// After "Save successful.": offers the print of a saved voucher that posting numbered, when the form asks for it.
// A print that fails leaves the voucher saved; its error is returned, for the window to show.
std::optional<Refusal> PrintSavedVoucher(Session& s, const VoucherForm& form, const SaveVoucherResult& saved,
                                         const VoucherSaveQuestions& ask);

// The save's lock test and checks inside the caller's transaction, the voucher's accounts held shared to its
// commit: the first refusal, or nothing.
std::optional<Refusal> CheckVoucherForSave(Session& s, const VoucherForm& form);

// Writes the voucher's lines, their log rows and the cheque leaves, and posts it when the exchange does not hold
// vouchers for release (or the user may post without release). Inside the caller's transaction. Fills the
// result's control number and posted number.
bool SAVEDATA(Session& s, const VoucherForm& form, SaveVoucherResult& result);

// What a bank payment line wrote on the leaf of its cheque.
struct ChequeLeafWriting {
    QDate date;
    QString payee;
    QString amount;
    QString detail;
};
// Issues the bank's leaf of the bank payment line's cheque number to the line, when the register holds it free or
// still holds `was` (the line before a change, its cheque not yet printed).
void IssueChequeLeaf(Session& s, const QString& bankCode, const VoucherLine& line, const QDate& date,
                     const std::optional<ChequeLeafWriting>& was = std::nullopt);

// The bill a voucher names ("Bill Detail"), as its lines and their log rows store it; "Advance" names none.
struct VoucherBill {
    QVariant billNo{};
    QVariant billDate{};
    QString advance{};
};
VoucherBill VoucherBillOf(Session& s, const VoucherForm& form);

// A VOUFILE line as the writers of new and changed vouchers store it; each states every value.
struct VoucherFileLine {
    QString exchange;
    QString type;
    QDate date;
    QString voucherNo;     // "UnPosted" until posting numbers the voucher
    QString code;
    QString narration;
    QVariant cheque;       // numeric text or null
    QVariant debit;        // numeric text; null where the voucher type writes no debit
    QVariant credit;
    QString entryDate;     // the SQL of ENTRYDATE
    QVariant bankCash;
    long long controlNo;
    QString user;
    QVariant branch;
    QVariant settNo;
    QString acNo;
    VoucherBill bill;
};
ColumnValues VoucherFileColumns(SqlParams& p, const VoucherFileLine& line);

// The batch form: many lines at once inside the caller's transaction (refused outside one), each with its
// VOUFILE_LOG row ("ADD", the line's own number shown), one COPY per table. Every line's ENTRYDATE and the log's
// change date and time are `entered` (the lines' entryDate is not read). Returns the lines written.
int WriteVoucherLines(Session& s, const std::vector<VoucherFileLine>& lines, const QDateTime& entered);

// The VOUFILE_LOG row of a line added or changed.
struct VoucherLogLine {
    QString exchange;
    QDate date;
    QString shownNo;       // the voucher number the form shows
    QString code;
    QString narration;
    QString debit;         // numeric text
    QString credit;
    long long controlNo;
    QVariant settNo;
    QString user;
    QString status;        // "ADD", "CHANGE"
    QString machineIp;
    QString acNo;
    QVariant cheque;
    VoucherBill bill;
};
ColumnValues VoucherLogColumns(SqlParams& p, const VoucherLogLine& line);
// The VOUFILE_LOG row of a VOUFILE line taken away ("DELETE", by the session's user), selected from the line
// itself; `exchange` is the expression of its exchange. The account number is the caller's to add.
ColumnValues RemovedVoucherLineLog(Session& s, SqlParams& p, const QString& exchange);

// True when the user may post vouchers without release (USERFILE.VOUNORELEASE "Y"); the user id as stored.
bool PostsWithoutRelease(Session& s, const QString& userId);

// -- Standard narrations --

// The NARRATION rows that are not null, as stored.
QStringList LoadNarrations(Session& s);
// Every row, for voucher entry's drop-down.
QStringList NarrationChoices(Session& s);
constexpr int kNarrationLength = 100;
// Rewrites the table from the lines, empty ones left out, in one transaction. A line over 100 characters is the
// refusal returned, before anything is removed; nothing when saved.
std::optional<Refusal> SaveNarrations(Session& s, const QStringList& lines);

// -- Printing --

// Prints a posted voucher: its lines as the voucher report, written to report.txt (60 lines a page, 15
// characters an inch) and handed to print.sh, or printvou.sh where the company's switch says so. Errors are
// thrown to the caller.
void Vou_Printing(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate);
// The printer a voucher goes to: the last installed printer whose name is in the settings' list
// "printers/voucher" (the four dot-matrix and plotter names when not set); empty when none is installed.
QString VoucherPrinterName(Session& s, const QStringList& installedPrinters);

}  // namespace tarvex
