#pragma once

#include "brokerage/pricing.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {
class Db;
class Session;
}

// Reading trades and masters into the pricing core, and writing priced rows back: a few queries, one COPY and
// one UPDATE, in the caller's transaction.
namespace tarvex::brokerage {

// The trade table an engine is given, as it goes into SQL: "COTRNMAST" in any case, or a day's trade staging
// table, named by a prefix of two to six letters and the trade date as ddmmyyyy. Any other name is refused
// (std::invalid_argument): a table name never comes from outside unchecked.
QString tradeTableSql(const Session& s, const QString& name);
bool isTradeBook(const QString& name);

// Which rows of a trade table a read takes: the exchange's over the days from..to, of the client, the contract,
// the symbol where given.
struct TradeSelection {
    enum class Rows {
        Recalculable,  // open status, no posting flag: what the recalculations and their engines price
        ClosedOut,     // status "CL", any posting flag: what the posting's close-out brokerage prices
    };
    QString exchange;
    QDate from, to;
    // Each compared exactly when given; an empty text given matches no row, as the database's = with NULL. The
    // symbol is compared trimmed on both sides, as some trade files store it with blanks about it.
    std::optional<QString> client, contract, symbol;
    std::optional<QStringList> clients;  // any of these client codes
    std::optional<QString> instrumentLike;  // INSTRUMENT_TYPE LIKE this pattern
    Rows rows = Rows::Recalculable;
};
// Appends the rows to `out`, in no particular order: every step that depends on order sorts for itself. A row
// without ROW_ID cannot be written back and is refused (std::invalid_argument).
void readTrades(Session& s, const QString& tableSql, const TradeSelection& selection, TradeRows& out);

// The contract names the rows trade, once each.
QStringList contractsOf(const TradeRows& rows);

// The masters a pricing of the exchange over the days from..to needs: the slabs valid on some day of it, the
// settings on the exchange, the contracts' lots. With `clients`, only their slabs and settings and the default
// codes' slabs; with `contracts`, only those contracts.
Masters readMasters(const Session& s, const QString& exchange, const QDate& from, const QDate& to,
                    const std::optional<QStringList>& clients = std::nullopt,
                    const std::optional<QStringList>& contracts = std::nullopt);

// The fixed brokerage per lot ("LOT" rows of FIXBROKMAST) valid on some day of the range.
std::vector<LotRate> readLotRates(const Session& s, const QDate& from, const QDate& to);

// Who is on the lot scheme when: a "LOT" scheme row with the client's start date on the scheme.
struct LotSchemeTerm {
    QString clientCode;
    QDate from, to, introduced;
    bool covers(const QDate& day) const { return from <= day && day <= to && introduced <= day; }
};
std::vector<LotSchemeTerm> readLotSchemeTerms(const Session& s, const QDate& from, const QDate& to);
bool onLotScheme(const std::vector<LotSchemeTerm>& terms, const QString& client, const QDate& day);

// A split's new row for the rest of the trade with that serial, as setBFlag's split adds it: the next serial of
// SYSDBSEQUENCE, the quantity given, "NN", BROKRECAL "Y", the cut row's other columns.
void insertSplitRow(Session& s, const QString& exchange, long long serial, const Decimal& qty);

// Writes every changed row back in one statement and adds the rows splits made, each with the next serial of
// SYSDBSEQUENCE and the cut row's other columns; inside the caller's transaction. A brokerage beyond what the book
// holds is refused first (refuseBrokerageBeyondTheBook), nothing written.
void writeTrades(Session& s, const QString& tableSql, const QString& exchange, TradeRows& rows);

// The trade book holds a brokerage of twelve places before the point (numeric(16,4)). The brokerage priced on the
// trade as the book would store it, when beyond that; nothing when it fits.
std::optional<Decimal> brokerageBeyondTheBook(const Trade& t);
// Refuses such a brokerage naming the trade (its number, or its serial where it has none), its client, contract
// and the figure (DbError), for a run to throw before it writes: the database's own overflow names none of them.
[[noreturn]] void refuseBrokerageBeyondTheBook(const Trade& t, const Decimal& stored, const QString& tradeNo);

// The trade book's rows of the days and exchange marked "no brokerage" (REMARK "N") get TRN_BROK 0; billed
// rows stay as billed.
// With `onlyUnread`, only the rows a read of the days leaves out (no trade status): a run that read every open row
// of the days clears the others in memory before it writes them.
void clearNoBrokerageRemarks(Session& s, const QString& exchange, const std::vector<QDate>& days,
                             bool onlyUnread = false);

}  // namespace tarvex::brokerage
