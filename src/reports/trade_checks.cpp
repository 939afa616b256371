/*
 * Runs the trade-book checks as SELECT statements and hands back their rows as text cells. The
 * reconciliation checks narrow step by step: dates whose quantity times price does not sum to
 * zero, the symbols and expiries of one date, the trade numbers of one symbol, then that symbol's
 * single rows. A statement's column order is the cell order of the grid, so the two must change
 * together.
 */
#include "reports/trade_checks.h"

#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"

#include <optional>

namespace tarvex {

namespace {

// Inside the reconciliation window's snapshot a read is a step of its own: one that fails (a cancel, a statement
// timeout) is undone alone, so the window's next drill reads the snapshot again instead of an aborted transaction.
CheckRows rowsOf(Session& s, const QString& sql, const QVariantList& params) {
    std::optional<Savepoint> step;
    if (s.con3.inTransaction()) step.emplace(s.con3);
    CheckRows out;
    for (const Row& r : s.con3.rows(sql, params)) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
        out.push_back(cells);
    }
    // Reached once the rows are all copied; an exception above skips it, and the savepoint then
    // goes out of scope unreleased.
    if (step) step->release();
    return out;
}

// to_char's plain "mon" is English and lower case whatever the server's locale.
const QString kDate = QStringLiteral("to_char(TRADE_DATE, 'dd-mon-yyyy')");
const QString kExpiry = QStringLiteral("to_char(EXPIRYDATE, 'dd-mm-yyyy')");
const QString kSum = QStringLiteral("trim_scale(sum(TRN_QTY * TRADEPRICE))");
// A buy of 10 at 50 gives 500 and its mirror of -10 at 50 gives -500, so the group sums to 0 and
// drops out; a mirror of -9 leaves 50 and the group is listed. A sum that is NULL drops out too.
const QString kUnbalanced = QStringLiteral(" HAVING sum(TRN_QTY * TRADEPRICE) <> 0");

}  // namespace

CheckRows UnbalancedDates(Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    return rowsOf(s,
                  "SELECT " + kDate + ", " + kSum + " FROM " + s.table("COTRNMAST") +
                      " WHERE EXCHANGE = $1::text AND TRADE_DATE >= $2::date AND TRADE_DATE <= $3::date"
                      " GROUP BY TRADE_DATE" + kUnbalanced + " ORDER BY TRADE_DATE",
                  {exchange, from, to});
}

// Grouping by expiry as well keeps a surplus of 50 in one expiry from cancelling a shortfall of 50
// in another: both are listed. The sort uses the date column, since as dd-mm-yyyy text 01-12 would
// come before 28-03.
CheckRows UnbalancedSymbols(Session& s, const QString& exchange, const QDate& tradeDate) {
    return rowsOf(s,
                  "SELECT " + kDate + ", SYMBOL, " + kExpiry + ", " + kSum + " FROM " + s.table("COTRNMAST") +
                      " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date GROUP BY TRADE_DATE, SYMBOL, EXPIRYDATE" +
                      kUnbalanced + " ORDER BY SYMBOL, EXPIRYDATE",
                  {exchange, tradeDate});
}

CheckRows UnbalancedTradeNumbers(Session& s, const QString& exchange, const QDate& tradeDate, const QString& symbol) {
    return rowsOf(s,
                  "SELECT " + kDate + ", TRADENO, " + kExpiry + ", " + kSum + " FROM " + s.table("COTRNMAST") +
                      " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date AND SYMBOL = $3::text"
                      " GROUP BY TRADE_DATE, TRADENO, EXPIRYDATE" + kUnbalanced + " ORDER BY TRADENO, EXPIRYDATE",
                  {exchange, tradeDate, symbol});
}

// Nothing is grouped or tested here, so balanced trade numbers appear too; TRN_SLNO settles the
// order within a trade number.
CheckRows SymbolRows(Session& s, const QString& exchange, const QDate& tradeDate, const QString& symbol) {
    return rowsOf(s,
                  "SELECT " + kDate + ", TRADENO, TRN_QTY, TRADEPRICE, " + kExpiry + " FROM " + s.table("COTRNMAST") +
                      " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date AND SYMBOL = $3::text"
                      " ORDER BY TRADENO, TRN_SLNO",
                  {exchange, tradeDate, symbol});
}

std::pair<QDate, QDate> CheckRange(Session& s, const QString& exchange, const QDate& today) {
    std::pair<QDate, QDate> range{today, today};
    const std::optional<Row> year = s.con3.firstRow(
        "SELECT FINYRFROM, FINYRTO FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
        {exchange});
    // The ends fall back separately: a row with FINYRFROM set and FINYRTO NULL gives a range from
    // the year's start to today.
    if (!year) return range;
    if (!year->isNull("FINYRFROM")) range.first = year->date("FINYRFROM");
    if (!year->isNull("FINYRTO")) range.second = year->date("FINYRTO");
    return range;
}

// The inner join is what leaves out codes of no account.
CheckRows TradesWithoutBrokerage(Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    return rowsOf(s,
                  "SELECT to_char(t.TRADE_DATE, 'dd-mm-yyyy'), t.CLIENTCODE, p.PAR_NAME, t.SECURITYNAME, t.TRN_QTY,"
                  " t.TRADEPRICE FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
                      " p ON p.PAR_CODE = t.CLIENTCODE"
                      " WHERE t.TRADE_DATE >= $2::date AND t.TRADE_DATE <= $3::date AND t.EXCHANGE = $1::text"
                      " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF", "CL"}) +
                      " AND (t.TRN_BROK IS NULL OR t.TRN_BROK = 0)"
                      // An exchange without a clearing code leaves out no row.
                      " AND t.CLIENTCODE IS DISTINCT FROM (SELECT COMCMID FROM " + s.table("PARA") +
                      " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1)"
                      " ORDER BY t.TRADE_DATE, t.CLIENTCODE, t.TRN_SLNO",
                  {exchange, from, to});
}

}  // namespace tarvex
