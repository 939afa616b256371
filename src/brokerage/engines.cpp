#include "brokerage/engines.h"

#include "brokerage/trade_store.h"
#include "common/date_format.h"
#include "platform/db.h"
#include "platform/distinct_texts.h"
#include "platform/ordered_work.h"
#include "platform/session.h"

#include <QSet>

#include <atomic>
#include <stdexcept>

namespace tarvex {

using namespace brokerage;

namespace {

constexpr size_t kRowsPerPricingPiece = 20000;

// A date as the engines' callers pass it.
QDate engineDate(const QString& ddmmyyyy) {
    const QDate d = QDate::fromString(ddmmyyyy, kDateFormat);
    if (!d.isValid()) throw std::invalid_argument("not a dd-mm-yyyy date: " + ddmmyyyy.toStdString());
    return d;
}

std::vector<Trade*> pointersTo(TradeRows& rows) {
    std::vector<Trade*> out;
    out.reserve(rows.size());
    for (Trade& t : rows) out.push_back(&t);
    return out;
}

// One client's rows of one day and the masters that price them.
struct ClientDay {
    QString tableSql;
    QDate day;
    TradeRows rows;
    Masters masters;
};

ClientDay readClientDay(Session& s, const QString& who, const QString& tableSql, const QString& client,
                        const QString& tradeDate, const QString& exchange, TradeSelection selection = {}) {
    requireTransaction(s.con3, who);
    ClientDay d;
    d.tableSql = tableSql;
    d.day = engineDate(tradeDate);
    selection.exchange = exchange;
    selection.from = d.day;
    selection.to = d.day;
    selection.client = client;
    readTrades(s, tableSql, selection, d.rows);
    if (!d.rows.empty()) d.masters = readMasters(s, exchange, d.day, d.day, QStringList{client}, contractsOf(d.rows));
    return d;
}

}  // namespace

void CalcBrokerage(Session& s, const QString& table, const QString& client, const QString& tradeDate,
                   const QString& exchange) {
    ClientDay d = readClientDay(s, "CalcBrokerage", tradeTableSql(s, table), client, tradeDate, exchange);
    if (d.rows.empty()) return;  // nothing selected: the remarks stay as they are too
    const std::vector<Trade*> rows = pointersTo(d.rows);
    if (!calcBrokerage(d.masters, rows)) return;
    writeTrades(s, d.tableSql, exchange, d.rows);
    clearNoBrokerageRemarks(s, exchange, {d.day});
}

void CalcOptionBrokerage(Session& s, const QString& tradeDate, const QString& exchange, const QString& client) {
    CalcOptionBrokerage(s, tradeDate, exchange, QStringList{client}, std::nullopt);
}

void CalcOptionBrokerage(Session& s, const QString& tradeDate, const QString& exchange, const QStringList& clients,
                         const std::optional<QString>& instrumentLike) {
    requireTransaction(s.con3, "CalcOptionBrokerage");
    const QDate day = engineDate(tradeDate);
    // An empty code matches no row, as it does in a read of one client.
    QStringList codes;
    for (const QString& c : clients)
        if (!c.isEmpty()) codes << c;
    if (codes.isEmpty()) return;
    TradeSelection closedOut;
    closedOut.rows = TradeSelection::Rows::ClosedOut;
    closedOut.exchange = exchange;
    closedOut.from = day;
    closedOut.to = day;
    closedOut.clients = codes;
    closedOut.instrumentLike = instrumentLike;
    TradeRows rows;
    const QString tableSql = s.table("COTRNMAST");
    readTrades(s, tableSql, closedOut, rows);
    if (rows.empty()) return;
    const Masters masters = readMasters(s, exchange, day, day, codes, contractsOf(rows));
    calcOptionBrokerage(masters, pointersTo(rows));
    writeTrades(s, tableSql, exchange, rows);
}

void CalcBrokerageSameDay(Session& s, const QString& table, const QString& client, const QString& contract,
                          const QString& tradeDate, const QString& exchange) {
    TradeSelection ofContract;
    ofContract.contract = contract;
    ClientDay d =
        readClientDay(s, "CalcBrokerageSameDay", tradeTableSql(s, table), client, tradeDate, exchange, ofContract);
    calcBrokerageSameDay(d.masters, contract, pointersTo(d.rows));
    writeTrades(s, d.tableSql, exchange, d.rows);
}

void CalcBrokerageByLot(Session& s, const QString& /*table: always the trade book*/, const QString& client,
                        const QString& tradeDate, const QString& exchange) {
    ClientDay d = readClientDay(s, "CalcBrokerageByLot", s.table("COTRNMAST"), client, tradeDate, exchange);
    calcBrokerageByLot(d.masters, pointersTo(d.rows));
    writeTrades(s, d.tableSql, exchange, d.rows);
}

void ApplyBrokerage(Session& s, const QString& tradeDate, const QString& client, const QString& symbol,
                    const QString& slabType, const Decimal& percentage, const Decimal& minimum, int decimals,
                    int blockSize, const QString& exchange, const QString& method) {
    TradeSelection ofSymbol;
    ofSymbol.symbol = symbol;
    ClientDay d = readClientDay(s, "ApplyBrokerage", s.table("COTRNMAST"), client, tradeDate, exchange, ofSymbol);
    std::vector<Trade*> unpriced;
    for (Trade& t : d.rows)
        if (t.brokRecal.isEmpty()) unpriced.push_back(&t);
    const Decimal lot = Decimal::fromInteger(blockSize);
    applyBrokerage({slabType, percentage, minimum}, {method, decimals}, unpriced,
                   [&](const Trade& t) -> std::optional<Decimal> {
                       if (d.masters.blockSize(t.securityName) != lot) return std::nullopt;
                       return lot;
                   });
    writeTrades(s, d.tableSql, exchange, d.rows);
}

void setBFlag(Session& s, const QString& exchange, const QString& tradeDate, const QString& client,
              const QString& contract, const QString& side) {
    TradeSelection ofContract;
    ofContract.contract = contract;
    ClientDay d = readClientDay(s, "setBFlag", s.table("COTRNMAST"), client, tradeDate, exchange, ofContract);
    brokerage::setBFlag(d.rows, pointersTo(d.rows), side);
    writeTrades(s, d.tableSql, exchange, d.rows);
}

void split(Session& s, const QString& exchange, long long rowId, const Decimal& qty, const QString& /*client*/,
           const QString& /*contract*/) {
    requireTransaction(s.con3, "split");
    insertSplitRow(s, exchange, rowId, qty);
}

int PriceTrades(Session& s, const QString& exchange, const QDate& tradeDate, std::span<Trade> trades) {
    requireTransaction(s.con3, "PriceTrades");
    std::vector<Trade*> rows;
    for (Trade& t : trades)
        if (!t.clientCode.isEmpty() && t.tradeDate == tradeDate) rows.push_back(&t);
    if (rows.empty()) return 0;
    const QSet<QString> clients = DistinctTexts(rows.size(), [&](size_t i) { return rows[i]->clientCode; });
    const QSet<QString> contracts = DistinctTexts(rows.size(), [&](size_t i) { return rows[i]->securityName; });
    const Masters masters = readMasters(s, exchange, tradeDate, tradeDate, QStringList(clients.begin(), clients.end()),
                                        QStringList(contracts.begin(), contracts.end()));
    // Each row is priced by itself from masters that nothing changes meanwhile, so pieces of rows go side by side.
    std::atomic<bool> selected = false;
    InPieces(rows.size(), kRowsPerPricingPiece, [&](size_t begin, size_t end) {
        if (calcBrokerage(masters, std::span<Trade* const>(rows).subspan(begin, end - begin))) selected = true;
    });
    if (selected) {
        clearNoBrokerageRemarks(s, exchange, {tradeDate});
        // The caller writes these rows to the book after the clearing above: a row marked "no brokerage" goes
        // there without it, as the book's own such rows are left.
        for (Trade& t : trades) {
            if (t.remark != "N" || t.tradeDate != tradeDate || !isRecalculable(t)) continue;
            Priced p;
            p.trnBrok = Decimal();
            apply(t, p);
        }
    }
    return static_cast<int>(clients.size());
}

}  // namespace tarvex
