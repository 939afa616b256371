/*
 * Guards both ends of a margin calculation, on the transaction the caller has open on con3.
 * OpenMarginRun takes the run lock before it reads anything, then for a posting run looks for a
 * posted day and for rows the run would replace. RefuseWithoutPositions comes later, once the
 * caller has filled its net position table. An empty optional lets the run go on; a Refusal, even
 * one without text, ends it.
 */
#include "margins/span_work_tables.h"

#include "common/date_format.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::margins {

namespace {

// The day's margin rows of the exchange (of the client) that are not "SH13", per type; an empty type is "MG13".
QString otherRowsOfDay(Session& s, const QDate& day, const QString& exchange, const QString& client) {
    QStringList counts;
    // A null or empty type counts as MG13 before grouping, so 3 untyped rows and 2 marked MG13
    // read as "5 MG13". An empty client takes in the whole exchange.
    for (const Row& r : s.con3.rows(
             "SELECT COALESCE(NULLIF(FILETYPE, ''), 'MG13') AS TYPE, count(*) AS N FROM " + s.table("FOMARGIN") +
                 " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND (COALESCE($3::text, '') = '' OR CLIENTCD = $3::text)"
                 " GROUP BY 1 HAVING COALESCE(NULLIF(FILETYPE, ''), 'MG13') <> 'SH13' ORDER BY 1",
             {day, exchange, client}))
        counts << QStringLiteral("%1 %2").arg(r.integer("N")).arg(r.text("TYPE"));
    return counts.join(", ");
}

}  // namespace

bool TakeMarginRunLock(Session& s) {
    requireTransaction(s.con3, "the margin run lock");
    // The try form answers at once instead of waiting, and the lock goes with commit or rollback,
    // so there is no unlock to call.
    return s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))",
                         {"SYMBOLMARGIN run " + s.USER})
        .toBool();
}

std::optional<Refusal> OpenMarginRun(Session& s, const QDate& day, const QString& exchange, const QString& client,
                                     bool forPosting, const ReplaceQuestion& ask) {
    if (!TakeMarginRunLock(s)) return ValidateRefusal(kMarginRunBusy);
    if (!forPosting) return std::nullopt;
    const QString dateText = day.toString(kDateFormat);
    if (!MarginNotPosted(s, dateText, exchange)) return ValidateRefusal("Margin Posted for this Date! Can't Delete Now!");
    const QString others = otherRowsOfDay(s, day, exchange, client);
    // The question is put only when such rows exist.
    if (!others.isEmpty() && !ask("The margins of " + exchange + " for " + dateText + " hold " + others +
                                  " rows, which this calculation replaces with SH13 rows. Replace them?"))
        return Refusal{};
    return std::nullopt;
}

std::optional<Refusal> RefuseWithoutPositions(Session& s, const QString& netposTable, const QDate& day,
                                              const QString& exchange, const QString& client) {
    if (s.con3.firstRow("SELECT 1 FROM " + netposTable + " LIMIT 1")) return std::nullopt;
    return ValidateRefusal("No open position of " + exchange + (client.isEmpty() ? QString() : " for " + client) + " on " +
                           day.toString(kDateFormat) + ": no margin was calculated.");
}

}  // namespace tarvex::margins
