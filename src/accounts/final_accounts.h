#pragma once

#include "platform/decimal.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_sections.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tarvex {

class Session;

// -- "Profit and Loss Account" and "Balance Sheet": the firm's heading texts over the ledger's balances --

// The heading texts: the firm's name, "ADD1,ADD2", "ADD3,ADD4" (a lone "," when both are empty), the phones.
struct FirmHeadings {
    QString company;
    QString address1;
    QString address2;
    QString phones;
};
// Of the PARA rows' distinct firm details, the first (by exchange); empty texts when there is no row.
FirmHeadings ProfitLossHeadings(Session& s);
// The PARA row of the main window's exchange; none when it has no row.
std::optional<FirmHeadings> BalanceSheetHeadings(Session& s);

inline constexpr const char* kDateInvalidOrBlank = "Date is invalid or blank.";

struct ProfitLossOptions {
    QString exchange = QStringLiteral("All");
    bool asOn = true;
    QDate from;  // range mode
    QDate to;    // the as-on date, or the range's last date
    bool includeOpening = false;  // rows of type "O"; a row without a type always counts
};

// Per account name of the groups "Expenditure" and "Revenue" with a balance: MAINHEAD ("Expenditure" for a
// debit, else "Revenue"), AC_NAME (each word capitalised), BAL (the amount), by head.
report::ReportTable ProfitLossRows(Session& s, const ProfitLossOptions& o);
// "Profit & Loss A/c as on DD-MM-YYYY" or "Profit & Loss A/c Date Range (DD-MM-YYYY - DD-MM-YYYY)".
QString ProfitLossTitle(const ProfitLossOptions& o);
// RptProfitLossAc: the heading block, each head with its accounts and its total; 12 characters an inch.
report::Report RptProfitLossAc(Session& s, const ProfitLossOptions& o);

// The heads of a balance sheet, liabilities then assets, in their order. A group code gives its head when it is
// the head's caption exactly ("Loans" with blanks around it too); the clients' group "Sundry Debtors/Creditors"
// gives "Sundry Debtors" for a debit balance and "Sundry Creditors" for a credit one; "Expenditure" and
// "Revenue" give "Profit/Loss A/c"; any other code no head.
enum class SheetSide { Liabilities, Assets };
struct SheetHead {
    const char* caption;
    SheetSide side;
};
const std::vector<SheetHead>& BalanceSheetHeads();
inline constexpr const char* kProfitLossHead = "Profit/Loss A/c";
inline constexpr const char* kShareDiffHead = "Share Diff A/c";
QString SheetHeadOf(const QString& groupCode, const Decimal& balance);

struct AccountBalance {
    QString group;
    QString subGroup;
    QString name;
    QString code;
    Decimal balance;  // credit less debit
};
// Every account's balance up to and including the date (an invalid date: every row), of one exchange or all.
std::vector<AccountBalance> AccountBalances(Session& s, const QDate& asOn, const QString& exchange);
// The stock book's credit less debit up to the date (invalid: every row), of one exchange or all.
Decimal ShareDifference(Session& s, const QDate& asOn, const QString& exchange);

// RptBalSheet: a liabilities section and an assets section, each head with its accounts and its total, the
// profit or loss and the share difference carried to the liabilities, each side with its total (assets with the
// sign reversed). Accounts of no head are shown on neither side.
report::SectionedReport RptBalSheet(Session& s, const QDate& asOn, const QString& exchange, const FirmHeadings& h,
                                    const QString& dateText);

// -- The grouped balance sheet ("New Format"): the heads' sums, with the firm's other segments on request --

// The LINKNAME of the first SYSTEM.DBMAST row (by link name) of 'BSEFO' and of 'NCUR'; empty when there is no
// such table, row or name.
struct SegmentLinks {
    QString bsefo;
    QString currency;
};
SegmentLinks SegmentLinkNames(Session& s);

// The heads' amounts (liabilities credit positive, assets debit positive, the profit or loss, the share
// difference) of the whole ledger of this company and of each linked segment: a link names another schema of
// this database, taken only when it is a plain identifier that exists; it never enters a statement as text.
// The clients of each schema are split into debtors and creditors by their balance there. A link refused or
// failing adds nothing and is named in `failures`.
struct GroupedSheet {
    std::map<QString, Decimal> heads;
    QStringList failures;
};
GroupedSheet GroupedBalanceSheet(Session& s, const QStringList& links);

}  // namespace tarvex
