#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

// Which balances a list keeps: credit less debit below 0 are the debtors, above 0 the creditors.
enum class BalanceSide { Both, Debtors, Creditors };

// The fields of "Balance Confirmation Letter" that its letters read. Texts left empty add no condition.
struct BalConfFields {
    QString asOn{};        // dd-mm-yyyy, as typed
    QString reportDate{};  // printed on the letters as typed
    QString subGroup{};    // PARTYMST.GROUPLEVEL1
    QString clientGroup{}; // PARTYMST.GROUPCLIENT
    QString branch{};      // PARTYMST.BRANCHIND
    QString account{};
    QString filterValue{}; // a minimum absolute balance; a text that is no number passes every balance
    BalanceSide side = BalanceSide::Both;
    bool activeOnly = false;  // only accounts with day totals up to the date
};

// One row per account with a balance other than 0 up to the as-on date, every exchange and every row counted:
// COMPANY, ADD1..ADD4 (the exchange's PARA row), PAR_CODE, PAR_NAME, PAR_ADD1..PAR_ADD4, BAL (credit less
// debit). Ordered by account. Refused when the exchange has no PARA row, so that no empty set of letters looks
// like "nobody owes anything".
Outcome<report::Report> ShowBalConf(Session& s, const BalConfFields& f, const QString& exchange);

// The letters, one account to a page: the firm's heading, the account's address, its balance marked Dr or Cr,
// and a slip to sign and return. The two texts are the as-on date as typed and "Print Date: " with the date.
report::Layout BalConfRp(const QString& asOnText, const QString& printDateText);

// The letters as paginated text in report.txt (60 lines a page, 12 characters an inch); with `print` then
// handed to print.sh. Errors are thrown; a refusal is returned and writes nothing.
std::optional<Refusal> BalConfExp(Session& s, const BalConfFields& f, const QString& exchange, bool print);

inline constexpr const char* kBalConfExported = "File Exported Successfully";

}  // namespace tarvex
