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
// for brokerage on expiry; on every run the lot counts of the day's rows. The EX and AS rows are written unposted:
// the run's completion marks them with the day's other expiry rows.
void OptionPositionTrades(Session& s, const BillPostingRequest& request,
                          const std::function<void(const QString&)>& status = {});

// The symbols, ascending, of the day's rows expiring on `day` (every instrument and client) and of the client's
// positions open in options expiring on `day` (whatever day they were opened), that have no settlement price on
// `day` (or one of 0); `client` empty for all.
QStringList MissingSettlementSymbols(Session& s, const QDate& day, const QString& exchange, const QString& client);

// UNIT of the day's rows that lack it: quantity over the contract's lot (1000 when the lot is empty), rounded
// half away from zero; a row without a contract keeps it empty.
void FillLotCounts(Session& s, const QDate& day, const QString& exchange);

}  // namespace billing
}  // namespace tarvex
