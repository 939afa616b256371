#include "brokerage/recalculation.h"

#include "brokerage/pricing.h"
#include "brokerage/trade_store.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/exchange_params.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/ordered_work.h"
#include "platform/session.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace tarvex {

using namespace brokerage;

namespace brokerage {

bool takeBrokerageRunLock(Session& s, const QString& exchange) {
    return s.con3
               .scalar("SELECT CASE WHEN pg_try_advisory_xact_lock(hashtext($1::text)) THEN 1 ELSE 0 END",
                       {"tarvex brokerage run " + schemaNameOf(s.USER) + " " + exchange})
               .toInt() == 1;
}

void useRunIsolation(Session& s) { s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"); }

}  // namespace brokerage

namespace {

// Client days priced by one thread at a time.
constexpr size_t kDaysPerPiece = 16;

void show(const std::function<void(const QString&)>& to, const QString& text) {
    if (to) to(text);
}

// The clearing account is priced only when the firm pays it ("Pay"); its settings row is found by the code
// without surrounding blanks, and without one the method is "Charge".
bool clearingAccountPays(Session& s, const QString& exchange, const QString& clearing) {
    return s.con3.scalarText("SELECT BROKERAGEMETHOD FROM " + s.table("PARTYMST_FIXES") +
                                 " WHERE btrim(PARTY_CD) = btrim($1::text) AND EXCHANGE = $2::text"
                                 " ORDER BY BROKERAGEMETHOD NULLS LAST LIMIT 1",
                             {clearing, exchange}) == "Pay";
}

// Of the selective symbol, or of every symbol when none is given. Some trade files leave blanks about the symbol:
// a row is of its symbol trimmed, as typed or picked.
class SelectiveSymbol {
public:
    explicit SelectiveSymbol(const QString& symbol) : symbol_(symbol.trimmed()) {}
    bool operator()(const Trade& t) const { return symbol_.isEmpty() || t.symbol.trimmed() == symbol_; }

private:
    QString symbol_;
};

// A client whose normal slab without symbol charges nothing: its day carries no brokerage.
void priceWithoutBrokerage(const std::vector<Trade*>& rows) {
    for (Trade* t : rows) {
        Priced p;
        p.trnBrok = Decimal();
        p.brokRecal = "Y";
        p.netPrice = t->tradePrice;
        apply(*t, p);
    }
}

// The normal pass. Returns the days CalcBrokerage priced, whose "no brokerage" remarks are cleared after the write.
std::vector<QDate> normalPass(Session& s, const RecalculationRequest& r, TradeRows& rows,
                              const RecalculationProgress& progress) {
    const QString clearing = GetCmId(s, r.exchange).trimmed();
    const bool clearingPriced = clearingAccountPays(s, r.exchange, clearing);
    const std::vector<LotSchemeTerm> lotScheme = readLotSchemeTerms(s, r.from, r.to);
    const Masters masters = readMasters(s, r.exchange, r.from, r.to, std::nullopt, contractsOf(rows));

    // The reset and the work list take the selective symbol's rows; the engines then price the client's whole day.
    const SelectiveSymbol selected(r.symbol);
    const QString unflagged("NN");
    QSet<DayKey> toPrice;
    for (Trade& t : rows) {
        if (!selected(t)) continue;
        setBrokFlag(t, unflagged);
        markUnpriced(t);
        if (t.clientCode.isEmpty()) continue;
        if (t.clientCode.trimmed() == clearing && !clearingPriced) continue;
        if (onLotScheme(lotScheme, t.clientCode, t.tradeDate)) continue;  // the lot brokerage prices these
        toPrice.insert({t.tradeDate, t.clientCode});
    }
    const std::set<DayKey> work(toPrice.begin(), toPrice.end());

    // Each client's day is priced apart from the others, so the days are shared out among a few threads; the
    // progress shows each piece of them as it is done.
    DayIndex days = indexByClientDay(rows);
    std::vector<std::pair<const DayKey*, const std::vector<Trade*>*>> dayList;
    dayList.reserve(work.size());
    for (const DayKey& key : work) dayList.emplace_back(&key, &days[key]);
    OrderedWork<std::vector<QDate>> pieces(dayList.size(), kDaysPerPiece, [&](size_t begin, size_t end) {
        std::vector<QDate> priced;
        for (size_t i = begin; i < end; ++i) {
            const auto& [day, client] = *dayList[i].first;
            const std::vector<Trade*>& dayRows = *dayList[i].second;
            if (hasZeroSlab(masters, client, day)) {
                priceWithoutBrokerage(dayRows);
            } else if (r.newSystem) {
                calcBrokerageByLot(masters, dayRows);
            } else if (calcBrokerage(masters, dayRows)) {
                priced.push_back(day);
            }
        }
        return priced;
    });
    std::set<QDate> pricedDays;
    std::vector<QDate> piece;
    for (size_t done = 0; pieces.next(piece);) {
        pricedDays.insert(piece.begin(), piece.end());
        done = std::min(done + kDaysPerPiece, dayList.size());
        const auto& [day, client] = *dayList[done - 1].first;
        show(progress.status, "Status : " + day.toString(kDateFormat));
        show(progress.client, client);
    }
    return {pricedDays.begin(), pricedDays.end()};
}

// The clients with a same-day slab on the exchange, under their own code (or the selective client alone).
QStringList sameDayClients(Session& s, const RecalculationRequest& r) {
    QStringList codes;
    for (const Row& row : s.con3.rows("SELECT DISTINCT SLB_CLIENTCD FROM " + s.table("COBROKSLAB") +
                                          " WHERE SLB_BROKTYPE = 'SD' AND EXCHANGE = $1::text"
                                          " AND SLB_CLIENTCD IS NOT NULL AND ($2::text IS NULL OR SLB_CLIENTCD = $2::text)",
                                      {r.exchange, r.client}))
        codes << row.text(0);
    return codes;
}

void sameDayPass(Session& s, const RecalculationRequest& r, TradeRows& rows, const QStringList& clients,
                 const RecalculationProgress& progress) {
    const Masters masters = readMasters(s, r.exchange, r.from, r.to, clients, contractsOf(rows));
    DayIndex days = indexByClientDay(rows);
    // Each client's contracts by date, in order of client, date and contract.
    std::map<std::tuple<QString, QDate, QString>, std::vector<Trade*>> groups;
    for (Trade& t : rows) groups[{t.clientCode, t.tradeDate, t.securityName}].push_back(&t);

    for (auto& [key, group] : groups) {
        const auto& [client, day, contract] = key;
        show(progress.status, "Same Day : " + client);
        std::vector<Trade*>& dayRows = days[{day, client}];
        if (Trade* added = brokerage::setBFlag(rows, group, "B")) {
            group.push_back(added);
            dayRows.push_back(added);
        }
        for (Trade* t : group) {
            Priced reset;
            reset.trnBrok = Decimal();
            reset.brokRound = Decimal();
            apply(*t, reset);
            markUnpriced(*t);
        }
        calcBrokerageByLot(masters, dayRows);
        calcBrokerageSameDay(masters, contract, dayRows);
        show(progress.client, client);
    }
}

}  // namespace

namespace {

RunOutcome recalculateOnce(Session& s, const RecalculationRequest& r, const RecalculationProgress& progress,
                           int& pricedTrades) {
    Transaction tx(s.con3);
    useRunIsolation(s);
    if (!takeBrokerageRunLock(s, r.exchange)) return RunOutcome::Running;

    const QString book = s.table("COTRNMAST");
    TradeSelection range;
    range.exchange = r.exchange;
    range.from = r.from;
    range.to = r.to;
    if (!r.client.isEmpty()) range.client = r.client;
    TradeRows rows;
    std::vector<QDate> remarkDays;
    if (r.pass == BrokeragePass::Normal) {
        readTrades(s, book, range, rows);
        remarkDays = normalPass(s, r, rows, progress);
    } else {
        show(progress.status, "Flagging");
        const QStringList clients = sameDayClients(s, r);
        if (!clients.isEmpty()) {
            range.clients = clients;
            readTrades(s, book, range, rows);
            sameDayPass(s, r, rows, clients, progress);
        }
    }
    // A run over every client holds every open row of its days: their remarks are cleared before the one write.
    const bool everyClient = r.client.isEmpty();
    if (everyClient) {
        clearNoBrokerageRemarksIn(rows, remarkDays);
        clearNoBrokerageRemarks(s, r.exchange, remarkDays, true);
    }
    writeTrades(s, book, r.exchange, rows);
    if (!everyClient) clearNoBrokerageRemarks(s, r.exchange, remarkDays);
    tx.commit();
    // The normal pass resets the selective symbol's rows; the same-day pass every row it read.
    pricedTrades = 0;
    const SelectiveSymbol selected(r.symbol);
    for (const Trade& t : rows)
        if ((r.pass == BrokeragePass::SameDay || selected(t)) && t.brokRecal == "Y")
            ++pricedTrades;
    return RunOutcome::Done;
}

bool isSerializationFailure(const DbError& e) { return e.sqlState() == "40001"; }

}  // namespace

QString RecalculationSummary(int pricedTrades, int clientsWithoutSlab) {
    const QString trades = pricedTrades == 1 ? QString("1 trade") : QString("%1 trades").arg(pricedTrades);
    const QString clients =
        clientsWithoutSlab == 1 ? QString("1 client") : QString("%1 clients").arg(clientsWithoutSlab);
    if (pricedTrades == 0) return "No trade was priced: " + clients + " had no brokerage slab.";
    return "Brokerage Calculated Successfully: " + trades + " priced; " + clients + " had no brokerage slab.";
}

RecalculationResult RecalculateBrokerage(Session& s, const RecalculationRequest& r,
                                         const RecalculationProgress& progress) {
    const DayLock days(s, DayUse::Trades, r.exchange, r.from, r.to, "Brokerage Recalculation");
    if (!days.held()) return {RunOutcome::DayInUse, days.refusal()};
    // Under the days' lock, which a change of the lock date takes too.
    if (DataLocked(s, r.from, s.LoginUserId, r.exchange)) return {RunOutcome::DateLocked, {}};
    // A trade another user changed after the run read it fails the run; the second run reads it as it now is.
    for (int attempt = 1;; ++attempt) {
        try {
            RecalculationResult done;
            done.outcome = recalculateOnce(s, r, progress, done.pricedTrades);
            return done;
        } catch (const DbError& e) {
            if (!isSerializationFailure(e)) throw;
            if (attempt == 2)
                return {RunOutcome::Changed,
                        "Other users changed trades of these days while the brokerage was calculated, so nothing was"
                        " changed. Please run the calculation again."};
        }
    }
}

}  // namespace tarvex
