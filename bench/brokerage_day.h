#pragma once

// A generated trading day for the brokerage benchmarks: clients with their settings on the exchange, slabs at
// every level the per-trade engine looks through (the client's for a symbol, the client's for every symbol,
// "COMMON"'s for a symbol and for every symbol; "Value" and "Unit"; several rows of one level), contracts with
// their lots, and a day's trades spread over them.
#include "bench_main.h"
#include "brokerage/pricing.h"
#include "platform/db.h"
#include "support/test_company.h"

#include <QElapsedTimer>

#include <vector>

namespace tarvex::bench {

inline constexpr const char* kExchange = "MCX";
inline const QDate kDay(2024, 6, 14);
inline const char* const kSymbols[] = {"GOLD", "SILVER", "CRUDEOIL", "COPPER", "NATURALGAS", "ZINC", "GUARSEED"};
inline const QDate kExpiries[] = {QDate(2024, 6, 28), QDate(2024, 7, 31), QDate(2024, 8, 30)};

inline QString clientCode(int n) { return QString("K%1").arg(n, 4, 10, QChar('0')); }
inline QString contractName(int symbol, int expiry) {
    return QString("FUTCOM") + kSymbols[symbol] + kExpiries[expiry].toString("ddMMMyyyy").toUpper();
}

// Client n: settings "Charge", "Pay", "Ignore" or none, 0 to 4 decimals; an every-symbol slab unless n is a
// multiple of 10 (those fall through to "COMMON"); a "Unit" GOLD slab for every third and a "Value" SILVER slab
// for every second, that one twice for every sixth (the later row wins).
inline void generateMasters(test::TestCompany& c, int clients) {
    Db& db = c.db();
    Transaction tx(db);
    db.exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME, GROUPCODE)"
            " SELECT 'K' || lpad(n::text, 4, '0'), 'Client ' || n, 'Sundry Debtors/Creditors'"
            " FROM generate_series(1, $1::int) n",
            {clients});
    db.exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE, BROKERAGEMETHOD, BROKUPTODECIMAL)"
            " SELECT 'K' || lpad(n::text, 4, '0'), $2::text, (ARRAY['Charge', 'Pay', 'Ignore', NULL])[n % 4 + 1],"
            " n % 5 FROM generate_series(1, $1::int) n",
            {clients, kExchange});
    const QString slab = "INSERT INTO " + c.table("COBROKSLAB") +
                         " (EXCHANGE, SLB_CLIENTCD, SLBFROM, SLBTO, SLB_BROKTYPE, BROKTYPE, SLB_INSTRUMENT, SLB_SYMBOL,"
                         " FIXEDBROK, FIXMIN, FIXEDBROKSALE) SELECT $2::text, ";
    db.exec(slab + "'K' || lpad(n::text, 4, '0'), DATE '2000-01-01', DATE '2050-12-31', 'NN', 'Value', 'AllTyp', NULL,"
                   " 0.02 + (n % 7) * 0.0025, 0.01, NULL::numeric FROM generate_series(1, $1::int) n WHERE n % 10 <> 0",
            {clients, kExchange});
    db.exec(slab + "'K' || lpad(n::text, 4, '0'), DATE '2000-01-01', DATE '2050-12-31', 'NN', 'Unit', 'AllTyp', 'GOLD',"
                   " NULL, 0.5 + (n % 3) * 0.25, NULL::numeric FROM generate_series(3, $1::int, 3) n",
            {clients, kExchange});
    db.exec(slab + "'K' || lpad(n::text, 4, '0'), DATE '2000-01-01', DATE '2050-12-31', 'NN', 'Value', 'AllTyp', 'SILVER',"
                   " 0.025, 0.005, NULL::numeric FROM generate_series(2, $1::int, 2) n"
                   " UNION ALL SELECT $2::text, 'K' || lpad(n::text, 4, '0'), DATE '2024-01-01', DATE '2050-12-31', 'NN',"
                   " 'Value', 'AllTyp', 'SILVER', 0.0275, 0.005, NULL::numeric FROM generate_series(6, $1::int, 6) n",
            {clients, kExchange});
    db.exec(slab + "'COMMON', DATE '2000-01-01', DATE '2050-12-31', 'NN', 'Value', 'AllTyp', 'CRUDEOIL', 0.03, 0.02, NULL::numeric"
                   " UNION ALL SELECT $2::text, 'COMMON', DATE '2000-01-01', DATE '2050-12-31', 'NN', 'Value', 'AllTyp',"
                   " NULL, 0.035, 0.01, NULL::numeric WHERE $1::int > 0",
            {clients, kExchange});
    for (int s = 0; s < 7; ++s)
        for (int e = 0; e < 3; ++e)
            db.exec("INSERT INTO " + c.table("COCONTRACTS") +
                        " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES ($1::text, $2::text,"
                        " 'FUTCOM', $3::text, $4::date, $5::numeric)",
                    {kExchange, contractName(s, e), kSymbols[s], kExpiries[e], (s + 1) * 10});
    tx.commit();
    for (const char* t : {"PARTYMST", "PARTYMST_FIXES", "COBROKSLAB", "COCONTRACTS"}) db.exec("ANALYZE " + c.table(t));
}

// Prices in paise written as exact decimals, quantities in whole units of both signs.
inline std::vector<brokerage::Trade> generateTrades(int count, int clients) {
    std::vector<brokerage::Trade> trades(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        brokerage::Trade& t = trades[static_cast<size_t>(i)];
        const int symbol = i % 7;
        t.serial = i + 1;
        t.tradeDate = kDay;
        t.clientCode = clientCode(1 + (i * 7) % clients);
        t.tradeStatus = "11";
        t.symbol = kSymbols[symbol];
        t.securityName = contractName(symbol, (i / 7) % 3);
        const long long paise = 500000 + (i * 7919LL) % 6000000;
        t.tradePrice = Decimal::fromText(QString("%1.%2").arg(paise / 100).arg(paise % 100, 2, 10, QChar('0')));
        const int units = (1 + i % 25) * (i % 2 ? 1 : -1);
        t.qty = Decimal::fromInteger(units);
        t.multiplier = Decimal::fromInteger(1 + i % 3);
        t.remark = i % 97 == 0 ? "N" : "";
    }
    return trades;
}

// The columns the benchmarks store of a trade.
inline const QStringList kTradeColumns{"TRN_SLNO",  "TRADE_DATE", "EXCHANGE",  "CLIENTCODE", "TRADENO",
                                       "INSTRUMENT_TYPE", "SYMBOL", "SECURITYNAME", "TRN_QTY", "BUYSELLIND",
                                       "TRADEPRICE", "NETPRICE",  "MULTIPLIER", "TRN_BROK",  "BROKROUND",
                                       "BROKTYPE",  "BROKRECAL",  "BROKFLAG",  "TRADESTATUS", "REMARK"};

inline QVariant number(const std::optional<Decimal>& d) { return d ? QVariant(d->toSqlText()) : QVariant(QString()); }

inline std::vector<QVariantList> copyRows(const std::vector<brokerage::Trade>& trades) {
    std::vector<QVariantList> rows;
    rows.reserve(trades.size());
    for (const brokerage::Trade& t : trades)
        rows.push_back({t.serial, t.tradeDate, QString(kExchange), t.clientCode, QString::number(240614000000LL + t.serial),
                        QString("FUTCOM"), t.symbol, t.securityName, t.qty.toSqlText(),
                        t.isSale() ? QString("S") : QString("B"), t.tradePrice.toSqlText(), number(t.netPrice),
                        number(t.multiplier), number(t.trnBrok), number(t.brokRound), t.brokType, t.brokRecal,
                        t.brokFlag, t.tradeStatus, t.remark});
    return rows;
}

// Loads the rows into the trade book in one transaction; the seconds it took.
inline double load(test::TestCompany& c, const std::vector<QVariantList>& rows) {
    QElapsedTimer t;
    t.start();
    Transaction tx(c.db());
    c.db().copyIn(c.table("COTRNMAST"), kTradeColumns, rows);
    tx.commit();
    return seconds(t);
}

}  // namespace tarvex::bench
