#pragma once

#include "platform/decimal.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvex {

class Session;

// -- "Trial Balance": every account's opening, debits and credits, with the share-difference account's line --

struct TrialBalanceOptions {
    QString exchange = QStringLiteral("All");  // an exchange code, or "All"
    QString branch;    // PARTYMST.BRANCHIND; empty for every branch
    QString group;     // the main group's description (PARTYMST.GROUPCODE); empty for every group
    QString subGroup;  // PARTYMST.GROUPLEVEL1
    bool asOn = true;  // as on `to`; else the range from..to
    QDate from;
    QDate to;          // the as-on date in as-on mode; an invalid date gives no movements
    bool openingOnly = false;
    bool ignoreNil = true;
    bool excludeMargin = false;     // the daily margin rows ("COMarg", "F&OMarg") out
    bool excludeCompanion = false;  // accounts named "DM-", "CM-" or "SM-" out (never the share-difference line)
};

// The window's settings when it opens: the main window's exchange, as on the end of the year, nil balances out.
TrialBalanceOptions TrialStartingOptions(const Session& s);

struct TrialLine {
    QString code;
    QString name;  // empty for a code the account master lacks
    QString group;
    QString subGroup;
    Decimal opening;  // credit less debit
    Decimal debit;
    Decimal credit;
    Decimal closing() const { return opening + credit - debit; }
};

// The lines by account code. Every ledger row counts once: an "Op.B..." row in the opening (as on a date
// whatever its date and type, in range mode also when dated inside the range), every other row up to the last
// date as a movement (in range mode an earlier one in the opening). The share difference (COSTOCKTRN of the
// period, per exchange whose PARA names an account) is added to that account's line. Throws DbError.
std::vector<TrialLine> TrialBalanceLines(Session& s, const TrialBalanceOptions& o);

// The main groups' descriptions, and the sub-groups of the main group of that description (of several main
// groups of one description, the lowest GROUPCD).
QStringList TrialGroups(Session& s);
QStringList TrialSubGroups(Session& s, const QString& group);

// BuildTrialBalance: TRIALRP over the lines, the accounts under their group headings with a total per group,
// then the grand total; 60 lines a page at 15 characters an inch.
report::Report TRIALRP(Session& s, const TrialBalanceOptions& o);

// trial_exp: the report as paginated text in report.txt; with `print` it is then handed to print.sh. Errors are
// thrown to the caller, and nothing is printed after one.
void trial_exp(Session& s, const TrialBalanceOptions& o, bool print);

// tarvex-admin trial-balance: `args` are EXCHANGE DD-MM-YYYY. The as-on trial balance with the window's starting
// settings, one line per account: code, opening, debit and credit, tab-separated. 0 when printed, 2 for
// arguments it cannot read (a date that is no date said).
int TrialBalanceCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say);

inline constexpr const char* kTrialBalanceUsage = "tarvex-admin trial-balance OWNER EXCHANGE DD-MM-YYYY [--user ID]";

inline constexpr const char* kReportExportedMessage = "Report Exported Successfully!";

}  // namespace tarvex
