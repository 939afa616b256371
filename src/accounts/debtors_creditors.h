#pragma once

#include "accounts/balance_confirmation.h"
#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

// The selection fields of "Debtors / Creditors List", as the batch export leaves them unless it sets them.
struct DrCrFields {
    QString onDate{};      // dd-mm-yyyy; empty counts no ledger row
    QString marginDate{};  // the day whose margins fill LASTMGN
    QString subGroup = QStringLiteral("Sundry Debtors/Creditors");  // PARTYMST.GROUPLEVEL1; empty lists nothing
    QString exchange = QStringLiteral("All");
    QString branch{};
    QString clientGroup{};
    QString filterValue{};  // the number it begins with ("12vov" is 12)
    BalanceSide side = BalanceSide::Both;
    bool byAmount = false;      // "Branch/Amount": largest debit first; else by branch and account
    bool includeMargin = true;  // cleared: the "DM-", "CM-", "SM-" accounts and the margin postings left out
};

// The list's rows, one per account whose ledger rows up to the date and opening balances do not cancel out:
// ASONDATE, PARTY_CD, PAR_NAME, BRANCHIND ("Not Defined" when none), DEBIT, CREDIT (the balance's amount on
// its side, 0 on the other), LASTMGN (the margins of the margin date), FINBAL (the ledger rows alone).
report::ReportTable DrCrRows(Session& s, const DrCrFields& f);

// showdrcr: the rows in a new CODCLIST report, headed by the first PARA row's firm name and address.
report::Report showdrcr(Session& s, const DrCrFields& f);
// The layout of CODCLIST under those heading texts.
report::Layout CODCLIST(const QStringList& headings);

// CODC_EXPORT: the report as paginated text (60 lines a page, 12 characters an inch) in the named file, or in
// report.txt of the program's folder when no name is given. The file's own name is checked (no separators,
// not dots alone); it is written whole or not at all. Errors are thrown.
void CODC_EXPORT(Session& s, const DrCrFields& f, const QString& fileName);

inline constexpr const char* kDrCrExported = "Debtor/Creditors List Successfully Exported";

}  // namespace tarvex
