#include "margins/daily_margin.h"

#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "common/trade_status.h"
#include "masters/client_ranges.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <optional>
#include <stdexcept>

namespace tarvex::margins {

std::optional<QDate> PreviousMarginDate(Session& s, const QString& exchange, const QDate& day) {
    if (exchange.isEmpty() || !day.isValid()) return std::nullopt;
    const QDate previous = s.con3.scalar("SELECT max(WDATE) FROM " + s.table("COMARGIN") +
                                             " WHERE WDATE < $1::date AND EXCHANGE = $2::text",
                                         {day, exchange})
                               .toDate();
    if (!previous.isValid()) return std::nullopt;
    return previous;
}

bool HasDailyMarginStatement(const QString& exchange) { return exchange == "NCDEX" || exchange == "MCX"; }

namespace {

struct Statement {
    QString sql;
    QVariantList params;
};

// The exchange, the day, the previous day and the client range over the given column, bound in that order.
struct RunBinds {
    QString exchange, day, previous, clients;
};
RunBinds bindRun(SqlParams& p, const DailyMarginRequest& r, const QString& clientColumn) {
    RunBinds b;
    b.exchange = p.bind("exchange", r.exchange, "text");
    b.day = p.bind("day", r.day, "date");
    b.previous = p.bind("previous", r.previous, "date");
    if (!r.clientFrom.isEmpty())
        b.clients = " AND " + clientColumn + " >= " + p.bind("from", r.clientFrom, "text") + " AND " + clientColumn +
                    " <= " + p.bind("to", r.clientTo, "text");
    return b;
}

// Option series share their contract name: a leg is a series (alias t), priced by its own strike and option type
// (alias c of the prices, l of the legs or p of the positions), so a call is never netted against a put or valued
// at every strike of its name. A future has neither and matches the contract's one price.
const QString kSeries = SeriesStrikeSql("t.STRIKEPRICE") + " AS STRIKE, " + SeriesTypeSql("t.OPTIONTYPE") + " AS OPT";
QString ownPrice(const QString& leg) {
    return SeriesStrikeSql("c.STRIKEPRICE") + " = " + leg + ".STRIKE AND " + SeriesTypeSql("c.OPTIONTYPE") + " = " + leg +
           ".OPT";
}

// The legs are read once for both dates: a leg counts on a date when it was traded by then and has not expired.
// They are grouped in the client ranges, each range whole by one server process (a client's rows are all in
// its range; a leg without a code has no margin row to show). A client's "MG13" rows of a date are summed first,
// so each client shows once with its exposure counted once.
Statement ncdexStatement(Session& s, const DailyMarginRequest& r) {
    SqlParams p;
    const auto [x, day, prev, clients] = bindRun(p, r, "t.CLIENTCODE");
    const QString onDay = "(t.TRADE_DATE <= " + day + " AND t.EXPIRYDATE >= " + day + ")";
    const QString onPrev = "(t.TRADE_DATE <= " + prev + " AND t.EXPIRYDATE >= " + prev + ")";
    QStringList ranges;
    for (const QString& range : clientRanges(
             s, [&p](const QString& name, const QString& code) { return p.bind(name, code, "text"); },
             CodelessLegs::Dropped))
        ranges << "(SELECT t.CLIENTCODE AS CODE, t.SECURITYNAME AS CONTNAME, " + kSeries + ", t.MULTIPLIER AS MULT,"
                  " sum(t.TRN_QTY) FILTER (WHERE " + onDay + ") AS QTY_C, sum(t.TRN_QTY) FILTER (WHERE " + onPrev +
                  ") AS QTY_P FROM " + s.table("COTRNMAST") + " t WHERE " + range + " AND t.EXCHANGE = " + x +
                  " AND " + StatusNotInSql("t.TRADESTATUS", {"BF", "CF"}) + " AND t.CLIENTCODE <> " + x + " AND (" + onDay +
                  " OR " + onPrev + ")" + clients + " GROUP BY t.CLIENTCODE, t.SECURITYNAME, 3, 4, t.MULTIPLIER)";
    const QString sql =
        "WITH legs AS (" + ranges.join(" UNION ALL ") + "),"
        " pos AS (SELECT l.CODE, l.CONTNAME, l.STRIKE, l.OPT, l.MULT, d.MDATE, d.FLAG, d.QTY FROM legs l CROSS JOIN LATERAL"
        " (VALUES (" + day + ", 'C', l.QTY_C), (" + prev + ", 'P', l.QTY_P)) d (MDATE, FLAG, QTY) WHERE d.QTY <> 0),"
        " priced AS (SELECT p.CODE, p.CONTNAME, p.MDATE, p.FLAG, abs(p.QTY * p.MULT * COALESCE(c.CLOSPRICE, 0)) AS EXPOSURE,"
        " p.QTY FROM pos p LEFT JOIN " + s.table("CODAILYPRICE") + " c ON c.EXCHANGE = " + x +
        " AND c.WDATE = p.MDATE AND c.CONTNAME = p.CONTNAME AND " + ownPrice("p") + "),"
        " rates AS (SELECT MDATE, concat(INSTRUMENT_TYPE, SYMBOL, to_char(EXPIRYDATE, 'DDMONYYYY')) AS CONTNAME,"
        " COALESCE(PREEXP, 0) AS PREEXP, COALESCE(ADDMARGL, 0) AS ADDMARGL, COALESCE(ADDMARGS, 0) AS ADDMARGS FROM " +
        s.table("DLYMGN") + " WHERE MDATE = " + day + " OR MDATE = " + prev + "),"
        " mg AS (SELECT CLIENTCD, WDATE, sum(COALESCE(MARGIN, 0)) AS SPAN, sum(COALESCE(MTMVALUE, 0)) AS EXPOMGN FROM " +
        s.table("FOMARGIN") + " WHERE FILETYPE = 'MG13' AND EXCHANGE = " + x + " AND (WDATE = " + day +
        " OR WDATE = " + prev + ") GROUP BY CLIENTCD, WDATE),"
        " margins AS (SELECT p.CODE, p.MDATE, p.FLAG, sum(p.EXPOSURE) AS EXPOSURE,"
        " sum(CASE WHEN p.QTY > 0 THEN p.EXPOSURE ELSE 0 END * r.PREEXP / 100) AS PRE_EXP,"
        " sum(CASE WHEN p.QTY > 0 THEN p.EXPOSURE ELSE 0 END * r.ADDMARGL / 100) AS ADDMGN_LONG,"
        " sum(CASE WHEN p.QTY < 0 THEN p.EXPOSURE ELSE 0 END * r.ADDMARGS / 100) AS ADDMGN_SHORT"
        " FROM priced p JOIN rates r ON r.MDATE = p.MDATE AND r.CONTNAME = p.CONTNAME GROUP BY p.CODE, p.MDATE, p.FLAG)"
        // Each computed margin at the paisa the report prints, so the total adds the amounts printed beside it.
        " SELECT " + x + " AS EXCH, g.MDATE, g.CODE, a.PAR_NAME, g.EXPOSURE,"
        " m.SPAN + m.EXPOMGN + round(g.ADDMGN_LONG, 2) + round(g.ADDMGN_SHORT, 2) AS TOTMARGIN, m.SPAN, m.EXPOMGN,"
        " round(g.PRE_EXP, 2) AS PRE_EXP, round(g.ADDMGN_LONG, 2) AS ADDMGN_LONG, round(g.ADDMGN_SHORT, 2) AS ADDMGN_SHORT,"
        " g.FLAG FROM margins g JOIN mg m ON m.CLIENTCD = g.CODE AND m.WDATE = g.MDATE JOIN " +
        OneClientRows(s, "PAR_NAME") + " a ON a.PAR_CODE = g.CODE"
        " ORDER BY g.CODE, g.MDATE DESC";
    return {sql, p.values()};
}

Statement mcxStatement(Session& s, const DailyMarginRequest& r) {
    SqlParams p;
    const auto [x, day, prev, clients] = bindRun(p, r, "t.CLIENTCODE");
    const QString trades = s.table("COTRNMAST");
    // A leg is of its symbol trimmed, as its percentages' row names it (some trade files leave blanks about it).
    const QString symbol = SymbolSql("t.SYMBOL");
    const QString legColumns = "SELECT t.CLIENTCODE AS CODE, t.SECURITYNAME AS CONTNAME, " + kSeries + ", " + symbol +
                               " AS SYMBOL, t.EXPIRYDATE,"
                               " t.MULTIPLIER AS MULT, sum(t.TRN_QTY) AS QTY FROM " + trades +
                               // An account stored twice must not count its legs twice.
                               " t WHERE EXISTS (SELECT 1 FROM " + s.table("PARTYMST") +
                               " a WHERE a.PAR_CODE = t.CLIENTCODE) AND t.EXCHANGE = " + x + clients;
    const QString legGroups = " GROUP BY t.CLIENTCODE, t.SECURITYNAME, 3, 4, " + symbol + ", t.EXPIRYDATE, t.MULTIPLIER";
    const QString sql =
        // An option's exercise and assignment rows close it on its expiry day, as a future's close-out row does.
        "WITH legs AS (" + legColumns + " AND t.TRADE_DATE = " + day + " AND t.TRADESTATUS IN ('11', 'CL', '12', 'EX', 'AS')" +
        legGroups + " UNION ALL " + legColumns + " AND t.TRADE_DATE <= " + prev + " AND t.EXPIRYDATE > " + prev +
        " AND t.TRADESTATUS IN ('11', '12')" + legGroups + " HAVING sum(t.TRN_QTY) <> 0),"
        " priced AS (SELECT l.CODE, l.SYMBOL, l.EXPIRYDATE, l.MULT, COALESCE(c.CLOSPRICE, 0) AS PRICE, sum(l.QTY) AS QTY"
        " FROM legs l LEFT JOIN " + s.table("CODAILYPRICE") + " c ON c.EXCHANGE = " + x + " AND c.WDATE = " + day +
        " AND c.CONTNAME = l.CONTNAME AND " + ownPrice("l") + " GROUP BY l.CODE, l.SYMBOL, l.EXPIRYDATE, l.STRIKE, l.OPT, l.MULT,"
        " COALESCE(c.CLOSPRICE, 0)),"
        // A position's value taken without its sign: a price below zero (crude oil closed at -2,884) is an exposure
        // all the same, never a margin below zero.
        " exposed AS (SELECT CODE, SYMBOL, EXPIRYDATE, abs(QTY * MULT * PRICE) AS EXPOSURE,"
        " CASE WHEN QTY > 0 THEN abs(QTY * MULT * PRICE) ELSE 0 END AS LONGEXP,"
        " CASE WHEN QTY < 0 THEN abs(QTY * MULT * PRICE) ELSE 0 END AS SHORTEXP FROM priced),"
        " margins AS (SELECT e.CODE, sum(e.EXPOSURE) AS EXPOSURE,"
        " sum(e.EXPOSURE * COALESCE(m.EXPMARGIN, 0) / 100) AS EXPOMGN,"
        " sum(e.LONGEXP * COALESCE(m.ADDMARGL, 0) / 100) AS ADDMGN_LONG,"
        " sum(e.SHORTEXP * COALESCE(m.ADDMARGS, 0) / 100) AS ADDMGN_SHORT FROM exposed e LEFT JOIN " +
        s.table("DLYMGNMCX") + " m ON m.SYMBOL = e.SYMBOL AND m.EXPIRYDATE = e.EXPIRYDATE GROUP BY e.CODE)"
        // Each computed margin at the paisa the report prints, so the total adds the amounts printed beside it.
        " SELECT " + x + " AS EXCH, " + day + " AS MDATE, g.CODE, a.PAR_NAME, g.EXPOSURE,"
        " round(g.EXPOMGN, 2) + round(g.ADDMGN_LONG, 2) + round(g.ADDMGN_SHORT, 2) AS TOTMARGIN, 0::numeric AS SPAN,"
        " round(g.EXPOMGN, 2) AS EXPOMGN, 0::numeric AS PRE_EXP, round(g.ADDMGN_LONG, 2) AS ADDMGN_LONG,"
        " round(g.ADDMGN_SHORT, 2) AS ADDMGN_SHORT, 'C'::text AS FLAG FROM margins g JOIN " +
        OneClientRows(s, "PAR_NAME") + " a ON a.PAR_CODE = g.CODE ORDER BY g.CODE";
    return {sql, p.values()};
}

}  // namespace

report::ReportTable DailyMarginRows(Session& s, const DailyMarginRequest& request) {
    if (!HasDailyMarginStatement(request.exchange))
        throw std::logic_error("no daily margin statement for " + request.exchange.toStdString());
    // One snapshot for the report's reads (the accounts the client ranges split included), unless the caller
    // holds a transaction of its own.
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // The statement is wide: compiling its expressions took the server longer than running them.
        s.con3.exec("SET LOCAL jit = off");
        // Room to group the legs in memory rather than by sorting them on disk.
        s.con3.exec("SET LOCAL work_mem = '128MB'");
        // The planner otherwise counts starting the workers once for each client range.
        if (request.exchange == "NCDEX") s.con3.exec("SET LOCAL parallel_setup_cost = 20000");
    }
    const Statement st = request.exchange == "NCDEX" ? ncdexStatement(s, request) : mcxStatement(s, request);
    report::ReportTable table = report::ReportTable::fromQuery(s.con3, st.sql, st.params);
    if (snapshot) snapshot->commit();
    return table;
}

}  // namespace tarvex::margins
