#pragma once

#include "billing/bill_posting.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex {

class Session;

namespace billing {

// PCF of the option run: on an "OPTEXP" run the exercise (EX) and assignment (AS) rows closing every open
// position expiring that day at its intrinsic value, then the per-lot brokerage on them when the request asks
// for brokerage on expiry; on every run the lot counts of the day's rows. `bornPosted` writes the EX and AS rows
// already marked posted, for a run whose completion in the same transaction would mark them: one update of
// thousands of rows less.
void OptionPositionTrades(Session& s, const BillPostingRequest& request,
                          const std::function<void(const QString&)>& status = {}, bool bornPosted = false);

// The symbols, ascending, of the positions open in options expiring on `day` (whatever day they were opened) and
// of the day's own expiring option rows, that have no settlement price on `day`; `client` empty for all.
QStringList MissingSettlementSymbols(Session& s, const QDate& day, const QString& exchange, const QString& client);

// UNIT of the day's rows that lack it: quantity over the contract's lot (1000 when the lot is empty), rounded
// half away from zero; a row without a contract keeps it empty.
void FillLotCounts(Session& s, const QDate& day, const QString& exchange);

}  // namespace billing
}  // namespace tarvex
