#pragma once

#include "brokerage/pricing.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace tarvex {

class Session;

// The brokerage engines, with their callers' arguments (dates as dd-mm-yyyy texts, a text that is no date refused
// with std::invalid_argument). Each reads in a few queries, prices in memory and writes the changed columns back
// in one statement, inside the caller's transaction (none open: DbError); none commits. Billed trades (a posting
// flag, "BF" or "CF") are never reset or priced, except by CalcOptionBrokerage, which the posting calls on the
// rows it has just closed out. The trade table is "COTRNMAST" or a checked staging table name.

// Prices the client's trades of the date and exchange from the client's normal slabs for the symbol, for every
// symbol, then those of "COMMON"; the client's settings on `exchange`. Then the trade book's trades of that day
// and exchange marked "no brokerage" (REMARK "N") get TRN_BROK 0.
void CalcBrokerage(Session& s, const QString& table, const QString& client, const QString& tradeDate,
                   const QString& exchange);
// The client's closed-out trades ("CL") of the date at the expiry brokerage of its unit slabs.
void CalcOptionBrokerage(Session& s, const QString& tradeDate, const QString& exchange, const QString& client);
// The same for every client listed, of the instrument types LIKE `instrumentLike` (nothing: every instrument, an
// empty one too), in one read of the rows and masters and one write.
void CalcOptionBrokerage(Session& s, const QString& tradeDate, const QString& exchange, const QStringList& clients,
                         const std::optional<QString>& instrumentLike);
// The client's rows flagged "SD" of the contract and date from its same-day slabs.
void CalcBrokerageSameDay(Session& s, const QString& table, const QString& client, const QString& contract,
                          const QString& tradeDate, const QString& exchange);
// The client's unpriced rows of the date, symbol by symbol, from its normal slabs, then those of "ZZZZZZ". Works
// on the trade book whatever table it is given.
void CalcBrokerageByLot(Session& s, const QString& table, const QString& client, const QString& tradeDate,
                        const QString& exchange);
// One slab on the client's unpriced rows of the symbol and date; under a unit slab on the rows whose contract has
// `blockSize` units a lot (a contract missing from the master counts 1).
void ApplyBrokerage(Session& s, const QString& tradeDate, const QString& client, const QString& symbol,
                    const QString& slabType, const Decimal& percentage, const Decimal& minimum, int decimals,
                    int blockSize, const QString& exchange, const QString& method);

// The same-day flags of the client's rows of one contract and date, cutting the row where the match ends.
void setBFlag(Session& s, const QString& exchange, const QString& tradeDate, const QString& client,
              const QString& contract, const QString& side);
// Adds the rest of the trade with serial `rowId` (TRN_SLNO) as a new row of `qty` units flagged "NN". The new row
// takes its client and contract from the cut row.
void split(Session& s, const QString& exchange, long long rowId, const Decimal& qty, const QString& client,
           const QString& contract);

// Trade import's pricing: the parsed trades of the exchange with a client code and of `tradeDate` priced in
// memory by CalcBrokerage's rules before the import stores them; the trade book's "no brokerage" remarks of the
// day are cleared as CalcBrokerage does, in the caller's transaction, and so are those of the rows given, which
// the caller then writes to the book. Returns how many clients had trades priced.
int PriceTrades(Session& s, const QString& exchange, const QDate& tradeDate, std::span<brokerage::Trade> trades);

}  // namespace tarvex
