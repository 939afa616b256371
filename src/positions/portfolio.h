#pragma once

#include "common/refusal.h"
#include "platform/report/report_layout.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {

class MailPort;
class Session;

namespace positions {

// The portfolio window's controls as the position query reads them (dates dd-mm-yyyy, empty for none).
struct PortfolioOptions {
    QString exchange;    // Combo1
    QString branch;      // Combo2
    QString group;       // Text2
    QString clientFrom;  // Text6
    QString clientTo;    // Text4
    QString onDate;      // Text1
    QString priceDate;   // Text3
    bool originalCode = false;    // Option2
    bool showMultiplier = false;  // Check2
    bool summary = false;         // Check3 "Branch/Group/Client"
    bool showExchange = false;    // Check1
    bool allExchange = false;     // Check4
};

// The report needs a closing price date (the positions are priced and their expiries tested on it), as the
// margin calculation does; a date box that holds no date is refused with its name.
std::optional<Refusal> PortfolioRefusal(const PortfolioOptions& o);

// show_portfolio: the design `portfolio` over the open positions, one read-only snapshot. Throws DbError.
report::Report PortfolioReport(Session& s, const PortfolioOptions& o);

// portfolio_EXPORT: the report as paginated text, "Portfolio_" + client + ".txt" in the program's folder for a
// client, report.txt for none. Returns the file written; throws std::runtime_error (a client code that cannot
// name a file, a failed write).
QString PortfolioExport(Session& s, const PortfolioOptions& o, const QString& client = {});

// A client the mailing sends its portfolio to.
struct PortfolioMailClient {
    QString code, name, email;
};
// The clients with an e-mail address that the boxes' report has a line for; none without an On date.
std::vector<PortfolioMailClient> PortfolioMailClients(Session& s, const PortfolioOptions& o);
// E-Mail: each listed client's portfolio (its rows of the boxes' report, read once for them all) as its own
// "Portfolio_" + code + ".txt" in the program's folder, handed to the port under "Portfolio Report" and removed.
// Returns the clients not mailed, each as "code (reason)"; throws DbError when the report cannot be read.
QStringList MailPortfolios(Session& s, const PortfolioOptions& o, const std::vector<PortfolioMailClient>& clients,
                           MailPort& port);

// "Calculate Margin for Posting": each client's exposure margin of the On date as its "RS13" row of FOMARGIN,
// the day's earlier "RS13" rows replaced, in one transaction. Refused before anything is written when a date is
// missing or another workstation runs the same day.
struct ExposureMarginResult {
    int clients = 0;              // FOMARGIN rows written
    QStringList unpricedContracts;  // open contracts without a closing price on the price date (margin 0)
};
Outcome<ExposureMarginResult> CalculateExposureMargin(Session& s, const QString& exchange, const QString& onDate,
                                                      const QString& priceDate);

}  // namespace positions
}  // namespace tarvex
