#pragma once

#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::billing {

// One client of the MTM summary: its mark-to-market on MCX and NCDEX as of the trade date and the previous date,
// its ledger balance on each, and the balances of its NCDEX margin accounts. Every amount is exact; a value the
// books lack (a brokerage, a tax rate, a multiplier, a price) counts 0.
struct MtmSummaryLine {
    QString code{}, name{};
    Decimal ncdexMtm{}, mcxMtm{};    // the day's change: as of the trade date less as of the previous date
    Decimal ncdexMtm1{}, mcxMtm1{};  // as of the previous date
    Decimal ncdexFin{}, mcxFin{};    // credit less debit of the client's own account on the exchange
    Decimal cash{}, cash1{};         // credit less debit of the daily and the cash margin account

    Decimal mcxTotalMtm() const { return mcxMtm + mcxMtm1; }
    Decimal mcxFinal() const { return mcxFin + mcxTotalMtm(); }
    Decimal ncdexTotalMtm() const { return ncdexMtm + ncdexMtm1; }
    Decimal ncdexFinal() const { return ncdexFin + ncdexTotalMtm(); }
    Decimal totalFinal() const { return mcxFinal() + ncdexFinal(); }
};

// Every client with legs in contracts not expired at either date, by code. An invalid date finds no legs on its
// side. The legs and the balances are read in one snapshot.
std::vector<MtmSummaryLine> mtmSummary(Session& s, const QDate& tradeDate, const QDate& previousDate);

// The balances of the accounts the summary reads, from the ledger's day totals: per client code its own balance
// on NCDEX and MCX and those of its NCDEX margin accounts, in one statement for all the codes.
struct ClientBalances {
    Decimal ncdexFin{}, mcxFin{}, cash{}, cash1{};
};
std::vector<std::pair<QString, ClientBalances>> clientBalances(Session& s, const QStringList& codes);

const QStringList& mtmSummaryHeadings();
// Columns 1 to 15 as the grid shows them, amounts at two places.
QStringList mtmSummaryCells(const MtmSummaryLine& line);

}  // namespace tarvex::billing
