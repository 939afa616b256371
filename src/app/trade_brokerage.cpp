/*
 * Prices the legs of a trade import in memory and puts the results back into the same legs. The
 * returned function copies each leg into a brokerage trade, has the whole set priced for one
 * exchange and day, checks every result, and only then copies prices back. Copy and leg are
 * matched by index alone, so the order of both must hold throughout.
 */
#include "app/trade_brokerage.h"

#include "brokerage/engines.h"
#include "brokerage/trade_store.h"
#include "platform/ordered_work.h"
#include "platform/side_by_side_table.h"

namespace tarvex {

namespace {

constexpr size_t kLegsPerPiece = 50000;

// The leg's brokType and brokRecal are not carried in: they come only from the pricing.
brokerage::Trade tradeOf(const trades::BookRow& leg) {
    brokerage::Trade t;
    t.tradeDate = leg.tradeDate;
    t.clientCode = leg.clientCode;
    t.tradeStatus = leg.tradeStatus;
    t.securityName = leg.securityName;
    t.symbol = leg.symbol;
    t.remark = leg.remark;
    t.qty = leg.qty;
    t.tradePrice = leg.tradePrice;
    t.multiplier = leg.multiplier;
    t.trnBrok = leg.trnBrok;
    t.netPrice = leg.netPrice;
    t.brokRound = leg.brokRound;
    t.brokFlag = leg.brokFlag;
    return t;
}

void takePrice(const brokerage::Trade& t, trades::BookRow& leg) {
    // An unset figure leaves the leg's own value standing, whereas the type and recalculation mark
    // below are overwritten regardless.
    if (t.trnBrok) leg.trnBrok = *t.trnBrok;
    if (t.netPrice) leg.netPrice = *t.netPrice;
    if (t.brokRound) leg.brokRound = *t.brokRound;
    leg.brokType = t.brokType;
    leg.brokRecal = t.brokRecal;
}

}  // namespace

trades::BrokeragePricer TradeBrokeragePricer() {
    return [](Session& s, const QString& exchange, const QDate& tradeDate, std::vector<trades::BookRow*>& legs) {
        // A leg's copy is its own: the copies are made, and their prices taken back, a piece at a time side by side.
        const SideBySideTable<brokerage::Trade> table(legs.size(), [&](size_t i) { return tradeOf(*legs[i]); });
        // A view into the table, which must outlive it; pricing writes through it.
        const std::span<brokerage::Trade> rows = table.rows();
        const int clients = PriceTrades(s, exchange, tradeDate, rows);
        // Refused before the run writes anything, as a recalculation refuses it.
        for (size_t i = 0; i < rows.size(); ++i)
            if (const std::optional<Decimal> beyond = brokerage::brokerageBeyondTheBook(rows[i]))
                brokerage::refuseBrokerageBeyondTheBook(rows[i], *beyond, legs[i]->tradeNo);
        InPieces(legs.size(), kLegsPerPiece, [&](size_t begin, size_t end) {
            // Pieces share no element as long as no two pointers in legs name the same row.
            for (size_t i = begin; i < end; ++i) takePrice(rows[i], *legs[i]);
        });
        return clients;
    };
}

}  // namespace tarvex
