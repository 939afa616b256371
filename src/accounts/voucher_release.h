#pragma once

#include "common/refusal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// -- "Voucher Release": the unposted vouchers, released one at a time or cancelled --

// The window's filters as it holds them; an empty or "All" value adds no condition.
struct ReleaseFilter {
    QString exchange = "All";
    QString voucherDate{};     // dd-mm-yyyy
    QString voucherType{};     // the VOU_TYPE code of the chosen description
    QString client{};          // every line of each voucher in which the client has a live line
    QString branchCode{};      // the code of the chosen branch name
    QString userId = "All";  // compared without regard to case
    QString orderBy = "Voucher No";  // "Client Code", "Client Name", "Cheque No", "Debit", "Credit", "Voucher No"
    bool descending = false;
};

// One listed line; amounts and the cheque as plain numbers, 0 when empty.
struct UnreleasedLine {
    QString type{};
    QDate date{};
    QString code{};
    QString name{};  // the account's name, cut to 30 characters
    QString narration{};
    QString chequeNo{};
    QString debit{};
    QString credit{};
    QString userId{};
    long long rowId = 0;
    QString branch{};
    QString acNo{};
    long long controlNo = 0;
};

// The unposted, live lines that pass the filters, in the chosen order (ties by entry). A voucher date that is no
// date is refused.
Outcome<std::vector<UnreleasedLine>> UnreleasedLines(Session& s, const ReleaseFilter& filter);

// The list file as the window writes it: two rules around the column titles, one 242-character line per listed
// line, and the end line; CR LF line ends.
Outcome<QByteArray> UnreleasedVoucherList(Session& s, const ReleaseFilter& filter);
// Writes UnRelVou.txt in the program's folder and opens it in the text viewer; a failure is refused with its reason.
std::optional<Refusal> ExportUnreleasedVouchers(Session& s, const ReleaseFilter& filter);
inline constexpr const char* kUnreleasedListFile = "UnRelVou.txt";

// The filter lists: branch names (code and name both set) by code, user ids (the type descriptions are voucher entry's).
QStringList ReleaseBranchNames(Session& s);
QStringList ReleaseUserIds(Session& s);
// The code of a branch name or a type description; empty when none has it.
QString BranchCodeOfName(Session& s, const QString& name);
QString VoucherTypeCodeOf(Session& s, const QString& description);

// The voucher a click on a listed line selects.
struct SelectedVoucher {
    QDate date{};
    QString code{};
    QString bankCash{};
    QString exchange{};
    long long controlNo = 0;
    QString type{};
    long long rowId = 0;  // the clicked line, for a single-entry release

    // Release and cancel do nothing without a date, control number and account.
    bool complete() const { return date.isValid() && controlNo != 0 && !code.isEmpty(); }
};
// The voucher of the line with that ROW_ID; nothing when it is gone.
std::optional<SelectedVoucher> SelectVoucherLine(Session& s, long long rowId);

struct ReleaseResult {
    enum Outcome {
        Nothing,   // no voucher selected: nothing done, nothing said
        Refused,   // `refusal` says why; nothing written, no number drawn
        Released,  // committed; the window says so
    };
    Outcome outcome = Nothing;
    std::optional<Refusal> refusal{};
    QString voucherNo{};       // the number the release gave (LastVoucherNo)
    long long controlNo = 0;   // the control number posted (a new one for a single entry)
};

inline constexpr const char* kReleasedMessage = "Voucher Released Successfully";
inline constexpr const char* kCancelledMessage = "Voucher Successfully Cancelled";

// Releases the selected voucher in one transaction: the lock test of its date and exchange, its lines locked and
// tested still unposted and live, with `singleEntry` the clicked line moved under a new control number, then
// PostVoucher. Commits whole or leaves nothing; a database error reaches the caller rolled back.
ReleaseResult ReleaseVoucher(Session& s, const SelectedVoucher& voucher, bool singleEntry);

// Cancels the selected voucher's lines still unposted and live, each logged "DELETE", in one transaction.
// Released when it cancelled lines, Refused when none was left to cancel.
ReleaseResult CancelVoucher(Session& s, const SelectedVoucher& voucher);

// The release without a window: the voucher of that control number, date and exchange, by its own type.
ReleaseResult ReleaseVoucherByControlNo(Session& s, const QString& exchange, const QDate& date, long long controlNo);

}  // namespace tarvex
