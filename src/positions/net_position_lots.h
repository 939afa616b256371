#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"
#include "positions/net_position_export.h"
#include "positions/net_position_options.h"
#include "positions/net_position_query.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {
class MailPort;
class Session;
}  // namespace tarvex

namespace tarvex::positions {

// The net position in lots of the market lot ("Net Position(Actual Qty)"). It uses these settings of a
// NetPositionOptions value: exchange, dates ("As on Date" or "Date Range"), closing price date, expiry, branch,
// clients, contract, symbol, group, report order, "Include BF/CF", "Include CL Trxn.", "Open Position Only",
// "Zero Position Only", "1st BF", "Last CF", "Show Exchange", "Mkt Rate Basis", "Clientwise Page Break".

// The 35 columns of netPositionLotsColumns(): per client and contract, lots as TRN_QTY over MKTLOT, values in
// money. Reads the footer and the exchange's clearing code (a DbError reaches the caller).
Statement netPositionLotsQuery(Session& s, const NetPositionOptions& o);
const QStringList& netPositionLotsColumns();

// The contracts whose market lot is 0 among the legs the statement reads, by name: the lots cannot be counted.
QStringList zeroLotContracts(Session& s, const NetPositionOptions& o);

// The settings of a window just opened: MCX, today as the date and the closing price date, "As on Date".
NetPositionOptions netPositionLotsOpeningOptions(Session& s);

// The report's heading texts "Text1" and "Text20".
QString lotsPeriodText(const NetPositionOptions& o);
QString lotsClosingRateText(const NetPositionOptions& o);
report::Layout netPositionLotsLayout(const NetPositionOptions& o);

// The report of the settings, its rows in the layout's order. Refused, naming the contract, when a contract
// of the legs has a market lot of 0. Throws DbError.
Outcome<report::Report> lotsNetposfo(Session& s, const NetPositionOptions& o);

// Writes the report as paginated text to the path, or to report.txt when it is empty; returns the file.
// Refused as lotsNetposfo is; throws DbError and std::runtime_error (the file).
Outcome<QString> lotsExport(Session& s, const NetPositionOptions& o, const QString& fileName);
// The group-wise batch export for MCX: the opening settings, the caller's settings on them, the file.
Outcome<QString> BatchNetPositionLotsExport(Session& s, const NetPositionSettings& set, const QString& fullPath);

// E-Mail's clients: those with mail whose legs pass the ordinary part's expiry, branch, contract, date, status
// and client filters; ordered by code.
std::vector<MailClient> netPositionLotsMailClients(Session& s, const NetPositionOptions& o);
// E-Mail: "SMTP Details are Imcomplete!" when the exchange has no PARA row (no mail secret is read), "No
// Client Found!"; else each client's own report from one run, through "NetPos_" + code + ".txt" and the port,
// deleted after. Leaves the last client's code in both client boxes of `o`.
Outcome<ClientsRun> MailNetPositionLots(Session& s, NetPositionOptions& o, MailPort& port);

}  // namespace tarvex::positions
