#include "prices/settlement_entry.h"

#include "common/data_lock.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "prices/price_tables.h"

#include <QSet>

namespace tarvex {

namespace {

void deleteDay(Session& s, const QString& exchange, const QDate& day) {
    s.con3.exec("DELETE FROM " + s.table("COSYMBOLCLOSPRICE") + " WHERE WDATE = $2::date AND EXCHANGE = $1::text",
                {exchange, day});
}

}  // namespace

QString RemoveSettlementPrices(Session& s, const QString& exchange, const QDate& day) {
    const DayLock held(s, DayUse::Prices, exchange, day, day, "Closing Rate Entry(On Expiry)");
    if (!held.held()) return held.refusal();
    deleteDay(s, exchange, day);
    return {};
}

std::vector<SettlementRow> ListSettlementPrices(Session& s, const QString& exchange, const QDate& day) {
    std::vector<Row> rows = s.con3.rows("SELECT SYMBOL, COALESCE(CLOSPRICE, 0) AS RATE FROM " +
                                            s.table("COSYMBOLCLOSPRICE") +
                                            " WHERE WDATE = $2::date AND EXCHANGE = $1::text ORDER BY SYMBOL",
                                        {exchange, day});
    if (rows.empty())
        rows = s.con3.rows("SELECT DISTINCT trim(SYMBOL) AS SYMBOL, 0 AS RATE FROM " + s.table("COCONTRACTS") +
                               " WHERE EXCHANGE = $1::text AND EXPIRYDATE = $2::date AND COALESCE(trim(SYMBOL), '') <> ''"
                               " ORDER BY 1",
                           {exchange, day});
    std::vector<SettlementRow> out;
    for (const Row& r : rows) out.push_back({r.text("SYMBOL"), r.decimal("RATE").toText(4)});
    return out;
}

QString SaveSettlementPrices(Session& s, const QString& exchange, const QDate& day,
                             const std::vector<SettlementRow>& rows) {
    // Bill posting refuses a day on which one symbol has two settlement prices.
    QSet<QString> seen;
    std::vector<QVariantList> inserted;
    for (const SettlementRow& r : rows) {
        const QString symbol = r.symbol.trimmed();
        if (symbol.isEmpty()) continue;
        if (seen.contains(symbol)) return "Symbol " + symbol + " is listed twice. Nothing was saved.";
        seen.insert(symbol);
        inserted.push_back({day, symbol, Val(r.rate).toSqlText(), exchange});
    }
    const DayLock held(s, DayUse::Prices, exchange, day, day, "Closing Rate Entry(On Expiry)");
    if (!held.held()) return held.refusal();
    Transaction transaction(s.con3);
    deleteDay(s, exchange, day);
    s.con3.copyIn(s.table("COSYMBOLCLOSPRICE"), {"WDATE", "SYMBOL", "CLOSPRICE", "EXCHANGE"}, inserted);
    transaction.commit();
    return {};
}

}  // namespace tarvex
