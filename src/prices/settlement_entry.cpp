#include "prices/settlement_entry.h"

#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/symbol_sql.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"
#include "prices/price_tables.h"

#include <QSet>

namespace tarvex {

namespace {

QString storedDigest(Session& s, const QString& exchange, const QDate& day) {
    return RowsDigest(s, "COSYMBOLCLOSPRICE", "t.WDATE = $2::date AND t.EXCHANGE = $1::text", {exchange, day});
}

void deleteDay(Session& s, const QString& exchange, const QDate& day) {
    s.con3.exec("DELETE FROM " + s.table("COSYMBOLCLOSPRICE") + " WHERE WDATE = $2::date AND EXCHANGE = $1::text",
                {exchange, day});
}

}  // namespace

QString RemoveSettlementPrices(Session& s, const QString& exchange, const QDate& day) {
    const DayLock held(s, DayUse::Prices, exchange, day, day, "Closing Rate Entry(On Expiry)");
    if (!held.held()) return held.refusal();
    // Under the day's lock, which a change of the lock date takes too (the window tested it before).
    if (DataLocked(s, day, s.LoginUserId, exchange)) return kDataLockedMessage;
    deleteDay(s, exchange, day);
    return {};
}

SettlementList ListSettlementPrices(Session& s, const QString& exchange, const QDate& day) {
    SettlementList out;
    // Taken before the rows are read: a write between the two then refuses the save rather than slipping by.
    out.stored = storedDigest(s, exchange, day);
    std::vector<Row> rows = s.con3.rows("SELECT SYMBOL, COALESCE(CLOSPRICE, 0) AS RATE FROM " +
                                            s.table("COSYMBOLCLOSPRICE") +
                                            " WHERE WDATE = $2::date AND EXCHANGE = $1::text ORDER BY SYMBOL",
                                        {exchange, day});
    const QString symbol = SymbolSql("SYMBOL");
    if (rows.empty())
        rows = s.con3.rows("SELECT DISTINCT " + symbol + " AS SYMBOL, 0 AS RATE FROM " + s.table("COCONTRACTS") +
                               " WHERE EXCHANGE = $1::text AND EXPIRYDATE = $2::date AND COALESCE(" + symbol + ", '') <> ''"
                               " ORDER BY 1",
                           {exchange, day});
    for (const Row& r : rows) out.rows.push_back({r.text("SYMBOL"), r.decimal("RATE").toText(4)});
    return out;
}

QString SaveSettlementPrices(Session& s, const QString& exchange, const QDate& day,
                             const std::vector<SettlementRow>& rows, QString& listed) {
    // Bill posting refuses a day on which one symbol has two settlement prices.
    QSet<QString> seen;
    std::vector<QVariantList> inserted;
    const ColumnWidth width = ColumnWidths(s, "COSYMBOLCLOSPRICE").value("CLOSPRICE");
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettlementRow& r = rows[i];
        const QString symbol = r.symbol.trimmed();
        if (symbol.isEmpty()) continue;
        if (seen.contains(symbol)) return "Symbol " + symbol + " is listed twice. Nothing was saved.";
        seen.insert(symbol);
        // A price is read whole or refused: "1,250.50" read by its leading number would settle the expiry at 1.
        // It can be below zero: a crude oil future settled at -2,884.
        std::optional<Decimal> rate = ReadStrictNumberOrZero(r.rate, SignRule::Allowed);
        // Wider than the column holds, the save would fail in the server's words; finer than it keeps, the rate
        // would be stored rounded.
        if (rate && !Fits(*rate, width)) rate.reset();
        if (!rate)
            return QString("Row %1: the rate \"%2\" of %3 is no price. Nothing was saved.").arg(i + 1).arg(r.rate, symbol);
        // A symbol is listed at 0 until its rate is typed: stored, it would settle the expiring positions at
        // nothing (a short put paying its whole strike), where a missing rate stops the expiry posting.
        if (rate->isZero()) return QString("Row %1: %2 has no rate. Nothing was saved.").arg(i + 1).arg(symbol);
        inserted.push_back({day, symbol, rate->toSqlText(), exchange});
    }
    const DayLock held(s, DayUse::Prices, exchange, day, day, "Closing Rate Entry(On Expiry)");
    if (!held.held()) return held.refusal();
    // Under the day's lock, which a change of the lock date takes too (the window tested it before).
    if (DataLocked(s, day, s.LoginUserId, exchange)) return kDataLockedMessage;
    Transaction transaction(s.con3);
    if (storedDigest(s, exchange, day) != listed)
        return "The day's settlement prices were changed on another workstation after they were shown here. Nothing"
               " was saved. Press Show(F8) and make the change again.";
    deleteDay(s, exchange, day);
    s.con3.copyIn(s.table("COSYMBOLCLOSPRICE"), {"WDATE", "SYMBOL", "CLOSPRICE", "EXCHANGE"}, inserted);
    const QString saved = storedDigest(s, exchange, day);
    transaction.commit();
    listed = saved;
    return {};
}

}  // namespace tarvex
