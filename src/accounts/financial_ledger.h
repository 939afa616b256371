#pragma once

#include "accounts/ledger_query.h"
#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

// The fields of the "Financial Ledger" window that its statement reads.
struct FinLedgerFields {
    QString from;  // dd-mm-yyyy
    QString to;
    QString exchange = QStringLiteral("All");
    QString accountGroup;  // PARTYMST.GROUPCODE
    QString subGroup;      // PARTYMST.GROUPLEVEL1
    QString clientGroup;   // PARTYMST.GROUPCLIENT
    QString branch;        // PARTYMST.BRANCHIND
    QString firstAccount;  // the range applies when the first code is given
    QString lastAccount;
    QString homeExchange;  // daily bills of the other exchanges show as balance transfers
    bool acknowledgement = false;
    bool activeOnly = false;
    bool footerNote = false;
    bool ignoreOpening = false;
    bool showMargin = true;   // "F&OMarg" lines kept
    bool cashInclude = false;
    // The company's choice to leave the daily-margin balance out of the ledger (0 on every opening row).
    bool marginBalanceOut = false;
};

// The financial ledger's statement: per account an opening row with its daily-margin and cash-margin balances,
// then the account's lines of the period, in the 21 columns ReportMsg, ACK, Footernote, FDate, TDate, WDATE,
// NARR, BILLNO, CHQNO, TRN_FLAG, PARTY_CD, Debit, Credit, Total, PAR_NAME, ADD1, ADD2 (address lines 3 and 4,
// also without the opening rows), PHNOS, INCDCASH, MarginBal, CashBal. No order: the caller adds its own.
LedgerStatement getqry(const Session& s, const FinLedgerFields& f);

// The batch report's statement of the accounts first to last over the period: an opening row per account
// (unless ignored) and its lines, narrowed by the type code; "F&OMarg" and "F&OADMG" lines left out unless
// margin is shown. Ordered by account, the opening row first, then by date.
LedgerStatement FinLedgerQuery(const Session& s, const QString& from, const QString& to, const QString& branch,
                               const QString& firstAccount, const QString& lastAccount, const QString& exchange,
                               const QString& typeCode, const QString& group, bool ignoreOpening, bool showMargin);

// The financial ledger report over a statement of getqry's columns: each account on pages of its own, headed
// by its name, address and phone, its opening row and lines with the balance marked Dr or Cr, a closing line
// with the margin balances, and on its last page the footer text, the acknowledgement block ("ACK" "Y") and
// the footer note ("Footernote" "Y"). Reads the rows on the session's connection.
report::Report ComFinled(Session& s, const LedgerStatement& statement);

}  // namespace tarvex
