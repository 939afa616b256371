#include "brokerage/lot_brokerage.h"

#include "brokerage/pricing.h"
#include "brokerage/recalculation.h"
#include "brokerage/trade_store.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/session.h"
#include "schema/trn_brok.h"

namespace tarvex {

using namespace brokerage;

namespace {

// Every contract traded in the range (any client, posted or not) must be in the contract master and not have
// expired before the range begins.
bool contractsMissing(Session& s, const LotRequest& r) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("COTRNMAST") +
                      " t WHERE t.EXCHANGE = $1::text AND t.TRADE_DATE BETWEEN $2::date AND $3::date"
                      " AND t.TRADESTATUS NOT IN ('BF', 'CF') AND NOT EXISTS (SELECT 1 FROM " +
                      s.table("COCONTRACTS") +
                      " c WHERE c.EXCHANGE = $1::text AND c.CONTNAME = t.SECURITYNAME AND c.EXPIRYDATE >= $2::date)"
                      " LIMIT 1",
                  {r.exchange, r.from, r.to})
        .has_value();
}

// No contract of the exchange still running after the first day may lack its lot size.
bool lotSizeMissing(Session& s, const LotRequest& r) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("COCONTRACTS") +
                      " WHERE EXCHANGE = $1::text AND EXPIRYDATE > $2::date AND COALESCE(MKTLOT, 0) = 0 LIMIT 1",
                  {r.exchange, r.from})
        .has_value();
}

// The checks, then the work's days priced and written, in the open transaction.
LotOutcome priceLotDays(Session& s, const LotRequest& r, TradeRows& rows, const DayIndex& work,
                        const std::function<void(const QString&)>& progress) {
    // The checks hold for every client and day alike: one refusal stops the run.
    if (contractsMissing(s, r)) return LotOutcome::ContractsMissing;
    if (lotSizeMissing(s, r)) return LotOutcome::LotSizeMissing;
    schema::disableTrnBrokForTransaction(s);
    QStringList clients;  // their settings give the sign of the amount
    for (const auto& entry : work) clients << entry.first.second;
    clients.removeDuplicates();
    const Masters masters = readMasters(s, r.exchange, r.from, r.to, clients, contractsOf(rows));
    const std::vector<LotRate> rates = readLotRates(s, r.from, r.to);
    for (const auto& [key, dayRows] : work) {
        const auto& [day, client] = key;
        if (progress) progress(client);
        lotBrokerage(masters, fixedLotAmount(rates, client, day), dayRows);
    }
    writeTrades(s, s.table("COTRNMAST"), r.exchange, rows);
    return LotOutcome::Done;
}

TradeSelection rangeOf(const LotRequest& r) {
    TradeSelection range;
    range.exchange = r.exchange;
    range.from = r.from;
    range.to = r.to;
    return range;
}

}  // namespace

LotOutcome PriceLotBrokerage(Session& s, const LotRequest& r, const std::function<void(const QString&)>& progress) {
    if (!r.from.isValid() || !r.to.isValid()) return LotOutcome::NothingToPrice;  // an empty date selects nothing
    const DayLock days(s, DayUse::Trades, r.exchange, r.from, r.to, "Brok Calc");
    days.requireHeld();
    // Under the days' lock, which a change of the lock date takes too.
    if (DataLocked(s, r.from, s.LoginUserId, r.exchange)) return LotOutcome::DateLocked;
    Transaction tx(s.con3);
    useRunIsolation(s);
    if (!takeBrokerageRunLock(s, r.exchange)) return LotOutcome::Running;

    TradeSelection range = rangeOf(r);
    if (!r.client.isEmpty()) range.client = r.client;
    TradeRows rows;
    readTrades(s, s.table("COTRNMAST"), range, rows);
    const std::vector<LotSchemeTerm> lotScheme = readLotSchemeTerms(s, r.from, r.to);
    DayIndex work;
    for (Trade& t : rows)
        if (!t.clientCode.isEmpty() && onLotScheme(lotScheme, t.clientCode, t.tradeDate))
            work[{t.tradeDate, t.clientCode}].push_back(&t);
    if (work.empty()) return LotOutcome::NothingToPrice;
    const LotOutcome outcome = priceLotDays(s, r, rows, work, progress);
    if (outcome == LotOutcome::Done) tx.commit();
    return outcome;
}

LotOutcome PriceLotBrokerageDay(Session& s, const LotRequest& range, const QString& client, const QDate& tradeDate) {
    requireTransaction(s.con3, "Lotbrokcal.brokcal");
    TradeSelection day = rangeOf(range);
    day.from = tradeDate;
    day.to = tradeDate;
    day.client = client;
    TradeRows rows;
    readTrades(s, s.table("COTRNMAST"), day, rows);
    DayIndex work;
    for (Trade& t : rows) work[{t.tradeDate, t.clientCode}].push_back(&t);
    return priceLotDays(s, range, rows, work, {});
}

}  // namespace tarvex
