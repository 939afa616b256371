#pragma once

#include "accounts/ledger_query.h"
#include "platform/report/report_layout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

class MailPort;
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
    bool showMargin = true;   // the daily margin rows ("COMarg", "F&OMarg") kept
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
// (unless ignored) and its lines, narrowed by the type code; the daily and additional margin lines left out unless
// margin is shown. Ordered by account, the opening row first, then by date.
LedgerStatement FinLedgerQuery(const Session& s, const QString& from, const QString& to, const QString& branch,
                               const QString& firstAccount, const QString& lastAccount, const QString& exchange,
                               const QString& typeCode, const QString& group, bool ignoreOpening, bool showMargin);

// The financial ledger report over a statement of getqry's columns: each account on pages of its own, headed
// by its name, address and phone, its opening row and lines with the balance marked Dr or Cr, a closing line
// with the margin balances, and on its last page the footer text, the acknowledgement block ("ACK" "Y") and
// the footer note ("Footernote" "Y"). Reads the rows on the session's connection.
report::Report ComFinled(Session& s, const LedgerStatement& statement);
// Its two halves: the statement in the report's order (by account, the opening row first, then by date), and
// the report over rows read in that order.
QString ComFinledSql(const LedgerStatement& statement);
report::Report ComFinledReport(const QString& firm, report::ReportTable table);

// The company's setting PARAMETERS.FINLEDMARGINBAL: "N" leaves the daily-margin balance out of the ledger.
bool FinLedgerMarginBalanceOut(const Session& s);

// The account groups the accounts stand in (PARTYMST.GROUPCODE), each once.
QStringList FinLedgerGroupCodes(const Session& s);

// One row of the window's grid below its headings.
struct FinLedgerGridRow {
    enum class Kind { AccountHeading, Line, Closing, Blank };
    Kind kind = Kind::Line;
    QString account{};  // on the heading row
    QString date{};     // DD-MM-YYYY
    QString narration{};
    QString billNo{};
    Decimal debit{};
    Decimal credit{};
    Decimal balance{};  // after the line; on the closing row the credit total less the debit total
};

// "Show": getqry's rows by account and date (each account's opening row first), each account under its heading
// row and closed by its "Closing Balance" row, the balance restarted at each account. No rows give a blank
// row and a closing row of zeros.
std::vector<FinLedgerGridRow> FinLedgerGridRows(const Session& s, const FinLedgerFields& f);

// An account that gets a file of its own: it has an e-mail address and lines that move in the period, within
// the exchange, branch, client group and range of the fields.
struct FinLedgerAccount {
    QString code;
    QString email;
};
std::vector<FinLedgerAccount> FinLedgerAccounts(const Session& s, const FinLedgerFields& f);

// What a run of files did: refused before it began, or each account's file written or failed.
struct FinLedgerRun {
    std::optional<QString> refusal;  // the folder refused: nothing was done
    int written = 0;
    int failed = 0;
    QStringList failedAccounts;
    QString logFile;
    QString message;  // the closing message: the success text only when every account succeeded
};

// One account's ledger file: the ledger of the fields with both ends of the range set to the code, written to
// "Finlgr_" DDMMYYYY "_" code ".txt" (or ".pdf") in the folder, or when no folder is given into the program
// folder, where a text file is named "FinLgr_" DDMMYYYY "_" code ".txt". The path, or the failure's text.
struct FinLedgerFile {
    QString path;
    std::optional<QString> failure;
};
FinLedgerFile WriteFinLedgerFile(Session& s, const FinLedgerFields& f, const QString& folder, const QString& code,
                                 bool pdf);
// The ledger of the fields as paginated text at 12 characters an inch, for the print: into "report.txt" of the
// program folder when no code is given, else into "Finlgr_" code ".txt" there. Returns the path; throws
// std::runtime_error when the code cannot name a file or the file cannot be written, DbError on a query's failure.
QString WriteFinLedgerReport(Session& s, const FinLedgerFields& f, const QString& code);

// "Export": "Finlgr_" DDMMYYYY "_" code ".txt" (or ".pdf") per account in the folder, and the run log
// "FinLgr_" DDMMYYYY ".csv" with each account's own result, in Windows-1252 (a character the code page lacks as
// "?"). A failed account does not stop the run.
FinLedgerRun ExportFinLedgers(Session& s, const FinLedgerFields& f, const QString& folder, bool pdf,
                              const std::function<QDateTime()>& now = [] { return QDateTime::currentDateTime(); });
// "E-Mail": each account's file written the same way (into the program folder when none is given) and handed
// to the mail port under the subject "Financial Ledger"; the file stays for the mail client.
FinLedgerRun MailFinLedgers(Session& s, const FinLedgerFields& f, const QString& folder, bool pdf, MailPort& port);

}  // namespace tarvex
