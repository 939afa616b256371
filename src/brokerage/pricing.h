#pragma once

#include "platform/block_list.h"
#include "platform/decimal.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

// The pricing core: trade rows, slabs and client settings in memory, and the rules of each engine. Nothing here
// reads or writes the database; trade_store.h does, and the entry points in engines.h join the two.
namespace tarvex::brokerage {

// Decimal places of the trade book's columns the engines write. The database cuts a value stored there half away
// from zero; the core cuts it the same way before the write, so memory and the table agree.
inline constexpr int kMoneyScale = 4;  // TRN_BROK, NETPRICE, TRN_QTY
inline constexpr int kRateScale = 9;   // BROKROUND

// The two roundings, and how working values are formed. The original worked in floating point and handed each
// number to the database as its decimal text of 15 significant digits; here a working value is the exact decimal
// of its formula taken to those 15 digits, so ties are decided on the decimal a person would write.
Decimal asHanded(const Decimal& exact);
// The program's own rounding: ties to the even digit.
Decimal programRound(const Decimal& value, int places);
// DbRound: the database's round(), ties away from zero.
Decimal databaseRound(const Decimal& value, int places);
// What a column of `scale` decimals keeps of the value.
Decimal storedIn(const Decimal& value, int scale);
// Exact products and quotients, cut toward zero at the twelve places a Decimal holds: a rounding of the result to
// fewer places, half away from zero, then comes out as on the exact value.
Decimal product(const Decimal& a, const Decimal& b);
Decimal quotient(const Decimal& a, const Decimal& b);

// One row of a trade table, with the columns the engines read and write.
struct Trade {
    long long rowId = 0;   // ROW_ID; 0 on a row a split adds, until it is stored
    long long serial = 0;  // TRN_SLNO; the order in which same-day matching takes a side's rows
    QDate tradeDate;
    QString clientCode, tradeStatus, securityName, symbol, remark, postingFlag;
    Decimal qty, tradePrice;                  // empty reads as 0
    std::optional<Decimal> multiplier;        // empty: the trade's value is price times quantity
    std::optional<Decimal> trnBrok, netPrice, brokRound;  // empty is NULL
    QString brokType, brokRecal, brokFlag;
    long long cutFrom = 0;  // on a row a split adds: the ROW_ID of the row it was cut from
    bool changed = false;   // a written column differs from what was read

    bool isSale() const { return qty.isNegative(); }
    bool isNew() const { return rowId == 0; }
    Decimal valueMultiplier() const { return multiplier.value_or(Decimal::fromInteger(1)); }
};

// The rows of a run; a split appends, and references to the other rows stay valid.
using TradeRows = BlockList<Trade>;

// A client's rows of one trade date, by date and then client code: the unit a recalculation prices.
using DayKey = std::pair<QDate, QString>;
using DayIndex = std::map<DayKey, std::vector<Trade*>>;
DayIndex indexByClientDay(TradeRows& rows);

// A status the engines price: not empty, not brought or carried forward ("BF", "CF").
bool isOpenStatus(const QString& tradeStatus);
// A row a recalculation may reset and price: an open status and no posting flag. Billed trades stay as billed.
bool isRecalculable(const Trade& t);

// The columns one pricing writes; an empty member is left as it is.
struct Priced {
    std::optional<Decimal> trnBrok, netPrice, brokRound;
    std::optional<QString> brokType, brokRecal;
};
// Writes the values into the row, each cut to its column's decimals, and marks the row changed where one differs.
void apply(Trade& t, const Priced& p);
// A row no slab can price: BROKRECAL empty, so the brokerage check lists its client; nothing else is written.
void markUnpriced(Trade& t);
void setBrokFlag(Trade& t, const QString& flag);
// The rows of those days marked "no brokerage" (REMARK "N") get TRN_BROK 0; billed rows stay as billed.
void clearNoBrokerageRemarksIn(TradeRows& rows, const std::vector<QDate>& days);
void setQty(Trade& t, const Decimal& qty);

// A brokerage slab (COBROKSLAB row).
struct Slab {
    long long rowId = 0;
    QString clientCode, kind, basis, instrument, symbol;  // SLB_CLIENTCD, SLB_BROKTYPE, BROKTYPE, SLB_INSTRUMENT
    QDate from, to;
    std::optional<Decimal> fixedBrok, fixMin, fixedBrokSale, optionExpiry;
    bool validOn(const QDate& day) const { return from.isValid() && to.isValid() && from <= day && day <= to; }
};

// A client's settings on the exchange (PARTYMST_FIXES row), as stored; each engine reads them its own way.
struct ClientSettings {
    QString method;                 // BROKERAGEMETHOD
    std::optional<int> decimals;    // BROKUPTODECIMAL
};

// The masters a pricing reads, for one exchange.
struct Masters {
    QString exchange;
    QHash<QString, std::vector<Slab>> slabsByClient;  // by SLB_CLIENTCD
    QHash<QString, ClientSettings> settings;          // by PARTY_CD
    QHash<QString, std::optional<Decimal>> lots;      // MKTLOT by CONTNAME; empty when not set

    const ClientSettings* settingsOf(const QString& client) const;
    bool hasContract(const QString& contract) const { return lots.contains(contract); }
    // Units per block of the contract: 1 for a contract missing from the master or without a lot.
    Decimal blockSize(const QString& contract) const;
};

// Slab look-ups. Each engine has its table of levels; the first level that holds a row decides.
enum class SlabSymbol { Trade, None };  // the slab for the trade's symbol, or the slab for every symbol
enum class SlabBasis { Any, ValueOrUnit, Unit };
struct SlabLevel {
    const char* owner;  // the account code to look under; nullptr: the client's own
    SlabSymbol symbol;
    SlabBasis basis;
    const char* instrument;  // SLB_INSTRUMENT required; nullptr: any
};
struct SlabLookup {
    const char* kind;  // SLB_BROKTYPE
    std::span<const SlabLevel> levels;
    // Of several rows of one level: a "Unit" slab before a "Value" slab (basis ascending), then the highest
    // ROW_ID; otherwise the highest ROW_ID alone.
    bool unitBeforeValue;
};
const Slab* findSlab(const Masters& m, const SlabLookup& lookup, const QString& client, const QString& symbol,
                     const QDate& day);
// The client's normal slab without symbol, valid on the day, whose rates are both 0 or empty: the client's day
// carries no brokerage.
bool hasZeroSlab(const Masters& m, const QString& client, const QDate& day);

// The engines. Each prices the rows it is given that its own selection takes, and says so below.
extern const SlabLookup kCalcBrokerageSlabs;
extern const SlabLookup kOptionBrokerageSlabs;
extern const SlabLookup kSameDaySlabs;
extern const SlabLookup kByLotSlabs;

// CalcBrokerage: every row given (the client's trades of one date) from the client's normal slabs, then
// "COMMON". Returns whether a row was selected, which is when the no-brokerage remarks are cleared afterwards.
bool calcBrokerage(const Masters& m, std::span<Trade* const> rows);
// CalcOptionBrokerage: the closed-out rows ("CL") given, at the expiry brokerage of the client's unit slabs.
void calcOptionBrokerage(const Masters& m, std::span<Trade* const> rows);
// CalcBrokerageSameDay: the rows given flagged "SD" of the contract, from the client's same-day slabs.
void calcBrokerageSameDay(const Masters& m, const QString& contract, std::span<Trade* const> rows);
// CalcBrokerageByLot: of the client's rows of one date, the symbols with a row flagged "NN" whose contract is
// known, each from the client's normal slabs, then "ZZZZZZ"; only rows without BROKRECAL are priced.
void calcBrokerageByLot(const Masters& m, std::span<Trade* const> rows);

// ApplyBrokerage: one slab on the unpriced rows of one symbol, the arithmetic as the database does it.
struct LotSlab {
    QString basis;  // the slab's BROKTYPE
    Decimal percentage, minimum;
};
// Prices each of the rows with the slab: under a unit slab with the row's own block size, a row whose
// `blockSize` is empty staying unpriced.
void applyBrokerage(const LotSlab& slab, const ClientSettings& settings, std::span<Trade* const> rows,
                    const std::function<std::optional<Decimal>(const Trade&)>& blockSize);

// The lot scheme: a fixed brokerage per lot traded (a "LOT" row of FIXBROKMAST).
struct LotRate {
    QString clientCode;
    QDate from, to;
    std::optional<Decimal> amount;  // FIXAMT
};
// The amount per lot of the client on the day: the client's own valid "LOT" row, else that of "ZZZZZZ", the
// latest start winning among several; 0 when there is none or its amount is empty.
Decimal fixedLotAmount(const std::vector<LotRate>& rates, const QString& client, const QDate& day);
// Lotbrokcal.brokcal: the rows given whose contract is known get the absolute quantity divided by the block size
// times the amount (negative for a "Pay" client), and BROKRECAL "Y"; a contract whose lot is 0 stays unpriced.
void lotBrokerage(const Masters& m, const Decimal& amountPerLot, std::span<Trade* const> rows);

// setBFlag: the same-day flags of one trade group (a client's rows of one contract and date). `side` "S" flags
// only the buys when both sides match whole. A row cut where the match ends inside it keeps the matched part; its
// rest is appended to `rows` as a new row flagged "NN". Returns the new row, if any.
Trade* setBFlag(TradeRows& rows, std::vector<Trade*> group, const QString& side);
// split: the new row for the rest of a cut row, as the same-day matching adds it.
Trade splitRow(const Trade& cut, const Decimal& remainder);

}  // namespace tarvex::brokerage
