/*
 * Reads and writes the holiday calendar, one row per exchange and date. The choice
 * kAllHolidayExchanges is turned into a list of exchanges or a wider condition here and is not
 * written to the table. SaveHoliday replaces rows by deleting and inserting in one transaction,
 * under a key held for the date; DeleteHoliday needs a single statement.
 */
#include "masters/holidays.h"
#include "masters/held_keys.h"

#include "common/lookups.h"
#include "common/refusal.h"
#include "platform/session.h"

namespace tarvex {

// The year is a half-open range: 2024 covers 2024-01-01 up to, but not including, 2025-01-01.
std::vector<HolidayRow> HolidayList(Session& s, const QString& exchange, int year) {
    QString sql = "SELECT EXCHANGE, HDATE, REASON FROM " + s.table("HOLIDAY") +
                  " WHERE HDATE >= make_date($1::int, 1, 1) AND HDATE < make_date($1::int + 1, 1, 1)";
    QVariantList params{year};
    if (exchange != kAllHolidayExchanges) {
        // The condition and its parameter are added together, since the placeholders and the list
        // must agree.
        sql += " AND EXCHANGE = $2::text";
        params << exchange;
    }
    sql += " ORDER BY HDATE, EXCHANGE NULLS FIRST";
    std::vector<HolidayRow> out;
    for (const Row& r : s.con3.rows(sql, params)) out.push_back({r.text("EXCHANGE"), r.date("HDATE"), r.text("REASON")});
    return out;
}

// IS NOT DISTINCT FROM also matches a NULL exchange with a NULL parameter, which = would not.
std::optional<QString> LookUpHoliday(Session& s, const QString& exchange, const QDate& date) {
    const std::optional<Row> r = s.con3.firstRow("SELECT REASON FROM " + s.table("HOLIDAY") +
                                                     " WHERE EXCHANGE IS NOT DISTINCT FROM $1::text AND HDATE = $2::date"
                                                     " ORDER BY REASON NULLS LAST LIMIT 1",
                                                 {exchange, date});
    if (!r) return std::nullopt;
    return r->text("REASON");
}

int SaveHoliday(Session& s, const QString& exchange, const QDate& date, const QString& reason) {
    if (exchange.isEmpty()) return TellRefused(s, "Please select the Exchange");
    if (!date.isValid()) return TellRefused(s, "Invalid Date");
    if (reason.size() > kHolidayReasonLength)
        return TellRefused(s, QString("Reason cannot be longer than %1 characters").arg(kHolidayReasonLength));

    const QStringList exchanges = exchange == kAllHolidayExchanges ? ExchangeCodes(s) : QStringList{exchange};
    if (exchanges.isEmpty()) return TellRefused(s, "No exchange is set up in the Parameters");

    const QString table = s.table("HOLIDAY");
    Transaction tx(s.con3);
    // Every exchange's row of the date: a save for all exchanges rewrites each of them.
    HoldMasterKey(s, "HOLIDAY", {date.toString(Qt::ISODate)});
    // The loop below compares with =, which does not match NULL, so the row without an exchange
    // needs its own delete.
    s.con3.exec("DELETE FROM " + table + " WHERE EXCHANGE IS NULL AND HDATE = $1::date", {date});
    for (const QString& code : exchanges) {
        // Doubled rows from an older calendar become one.
        s.con3.exec("DELETE FROM " + table + " WHERE EXCHANGE = $1::text AND HDATE = $2::date", {code, date});
        s.con3.exec("INSERT INTO " + table + " (EXCHANGE, HDATE, REASON) VALUES ($1::text, $2::date, $3::text)",
                    {code, date, reason});
    }
    tx.commit();
    return int(exchanges.size());
}

// All exchanges need no list here: leaving out the exchange condition also removes the row stored
// without one.
int DeleteHoliday(Session& s, const QString& exchange, const QDate& date) {
    const QString table = s.table("HOLIDAY");
    if (exchange == kAllHolidayExchanges)
        return s.con3.execAffected("DELETE FROM " + table + " WHERE HDATE = $1::date", {date});
    return s.con3.execAffected("DELETE FROM " + table + " WHERE EXCHANGE IS NOT DISTINCT FROM $1::text AND HDATE = $2::date",
                               {exchange, date});
}

}  // namespace tarvex
