#include "prices/price_tables.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

namespace {

const QString kDayRows = " WHERE EXCHANGE = $1::text AND WDATE = $2::date";

QVariantList dayParams(const QString& exchange, const QDate& day) { return {exchange, day}; }

// The closing prices that give settlement prices: the day's rows expiring that day whose name holds a symbol.
QString settlementRows(Session& s, SettlementSource source) {
    QString sql = "SELECT " + SymbolPartSql("CONTNAME") + " AS sym, round(CLOSPRICE, 4) AS price FROM " +
                  s.table("CODAILYPRICE") + kDayRows + " AND EXPIRYDATE = WDATE AND length(CONTNAME) > 15";
    if (source == SettlementSource::FuturesWithOptionCopy) sql += " AND COALESCE(OPTIONTYPE, '') IN ('', 'FX')";
    return sql;
}

}  // namespace

QString SymbolPart(const QString& contractName) {
    if (contractName.size() <= 15) return {};
    return contractName.mid(6, contractName.size() - 15);
}

QString SymbolPartSql(const QString& c) {
    return "(CASE WHEN length(" + c + ") > 15 THEN substr(" + c + ", 7, length(" + c + ") - 15) ELSE '' END)";
}

bool DayHasPrices(Session& s, const QString& exchange, const QDate& day) {
    return s.con3.firstRow("SELECT 1 FROM " + s.table("CODAILYPRICE") + kDayRows + " LIMIT 1",
                           dayParams(exchange, day))
        .has_value();
}

void ClearPriceDay(Session& s, const QString& exchange, const QDate& day) {
    DeleteClosingPrices(s, exchange, day);
    s.con3.exec("DELETE FROM " + s.table("COSYMBOLCLOSPRICE") + kDayRows, dayParams(exchange, day));
}

void DeleteClosingPrices(Session& s, const QString& exchange, const QDate& day) {
    s.con3.exec("DELETE FROM " + s.table("CODAILYPRICE") + kDayRows, dayParams(exchange, day));
}

void CompleteContractNames(Session& s, const QString& exchange, const QDate& day) {
    // 'MON' is the English abbreviation in capitals whatever the server's locale.
    s.con3.exec("UPDATE " + s.table("CODAILYPRICE") + " SET CONTNAME = concat(CONTNAME, to_char(EXPIRYDATE, 'DDMONYYYY'))" +
                    kDayRows + " AND EXPIRYDATE IS NOT NULL",
                dayParams(exchange, day));
}

void RemoveNamelessRows(Session& s, const QString& exchange, const QDate& day) {
    s.con3.exec("DELETE FROM " + s.table("CODAILYPRICE") + kDayRows + " AND length(COALESCE(CONTNAME, '')) < 16",
                dayParams(exchange, day));
}

SettlementConflict::SettlementConflict(const QString& symbol)
    : std::runtime_error(("Two different closing prices for the settlement of " + symbol).toStdString()),
      symbol_(symbol) {}

void DeriveSettlementPrices(Session& s, const QString& exchange, const QDate& day, SettlementSource source) {
    // One pass over the day's prices finds a symbol with two prices, or removes the old rows of the symbols
    // derived; the new rows follow in a statement of their own, since the day's key would see the old rows
    // still in place within the same statement.
    const QString settlement = s.table("COSYMBOLCLOSPRICE");
    const QString copies = source == SettlementSource::FuturesWithOptionCopy
                               ? " UNION ALL SELECT concat(sym, 'O'), lo FROM d"
                               : QString();
    const QString derived = "WITH d AS MATERIALIZED (SELECT sym, min(price) AS lo, max(price) AS hi,"
                            " count(DISTINCT COALESCE(price::text, '')) AS prices FROM (" + settlementRows(s, source) +
                            ") r GROUP BY sym), derived AS (SELECT sym, lo AS price FROM d" + copies + ")";
    const auto conflict = s.con3.firstRow(
        derived + ", bad AS (SELECT sym FROM d WHERE prices > 1 ORDER BY sym LIMIT 1),"
                  " removed AS (DELETE FROM " + settlement + kDayRows +
            " AND SYMBOL IN (SELECT sym FROM derived) AND NOT EXISTS (SELECT 1 FROM bad))"
            " SELECT sym FROM bad",
        dayParams(exchange, day));
    if (conflict) throw SettlementConflict(conflict->text("sym"));
    s.con3.exec(derived + " INSERT INTO " + settlement + " (WDATE, SYMBOL, CLOSPRICE, EXCHANGE)"
                          " SELECT $2::date, sym, price, $1::text FROM derived",
                dayParams(exchange, day));
}

}  // namespace tarvex
