#pragma once

#include "reports/confirmation_mail.h"
#include "reports/trade_confirmation.h"

#include <functional>

namespace tarvex {
class MailPort;
struct MailResult;
class Session;
}  // namespace tarvex

namespace tarvex::reports {

// The firm's clearing-member code of the exchange, whose legs "Show Exchange" keeps; empty for "All", an empty
// box, an exchange without settings or without a code.
QString clearingCodeOf(const Session& s, const QString& exchange);

// The window's own statement: one row a trade leg with the stored net price, purchase and sale values that
// follow the client's brokerage method, the service tax on the brokerage by its tax method and the series the
// layout prints (SERIES); unsorted. It reads these fields of the filters: the exchange ("All" for every exchange),
// the dates, branch, client range, contract, group, "Ignore BF/CF", "Include CL Trxn." and, as `exchangeTrades`,
// "Show Exchange" with the clearing code. The others are not read.
ConfStatement contractDateStatement(const Session& s, const ConfFilters& filters);
// The rows in the order the layout prints them: by exchange, client, contract and date.
report::ReportTable contractDateRows(Session& s, const ConfStatement& statement);

// Mails each client who traded in the period and takes mail its own confirmation in that layout. The clients are
// chosen as for the other confirmation window but on every exchange and with the firm's clearing account kept;
// each confirmation keeps the window's exchange and clearing choice. Read in one snapshot, by one statement for
// all. `serverFailed` says, after a failed mail, that the server itself failed and the run stops there.
ConfMailRun mailContractDateConfirmations(Session& s, const ConfFilters& filters, bool pageBreak, MailPort& port,
                                          const std::function<bool()>& serverFailed);

}  // namespace tarvex::reports
