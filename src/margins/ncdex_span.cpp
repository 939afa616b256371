/*
 * Works out one client's SPAN margin in one NCDEX symbol by running SQL that joins quantities to
 * the symbol's risk parameters and finishing the arithmetic in C++. There are two parallel routes:
 * scan, SOM, NOV and INTRA read the trade book COTRNMAST, while the methods ending in _NCDEX read
 * the net positions in NETPOS_NCDEX, and SpanMargin combines the latter. Both scans end in
 * countGroups, which leaves SOMFlag behind as shared state, so a scan must run before the flag is
 * read. Both spread charges end in spreadCharge, which gets its count, rate and leg statements
 * from the caller.
 */
#include "margins/ncdex_span.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "margins/exposure_margin.h"
#include "margins/risk_params.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QStringList>

#include <algorithm>

namespace tarvex::margins {

namespace {

// The symbol's NCDEX parameters of the latest day on or before the as-on date (by default $2 the symbol, $3 the
// date).
QString withParams(const QString& symbol = "$2::text", const QString& day = "$3::date") {
    // The result is only the opening WITH clause, so a caller appends its own SELECT and reads the
    // parameters as p. The placeholders passed in must match the positions in the bound list: the
    // spread rate statements bind just two values and so pass $1 and $2.
    return "WITH p AS (SELECT r.* FROM " + NcdexRiskTable() + " r WHERE r.SYMBOL = " + symbol + " AND " +
           LatestParamsCondition(NcdexRiskTable(), symbol, day, "r.WDATE") + ") ";
}

// The near expiry ($4) forms group '1', every other expiry group '2'.
QString flagOf(const QString& expiry) {
    // With a null near expiry the first test fails and every row lands in group '2'.
    return "CASE WHEN $4::date IS NOT NULL AND " + expiry + " = $4::date THEN '1' ELSE '2' END";
}
// The null test comes first because comparing with a null date yields null in SQL, which would
// drop every row instead of keeping them.
QString nearLeftOut(const QString& expiry) { return "($4::date IS NULL OR " + expiry + " <> $4::date)"; }

// The order fixes the placeholders: $1 client, $2 symbol, $3 as-on date, $4 near expiry. withNear
// must be true exactly when the statement uses $4, as the number of bound values has to agree with
// the placeholders.
QVariantList args(const QString& client, const QString& symbol, const SpanDates& dates, bool withNear) {
    QVariantList out{client, symbol, dates.asOn};
    if (withNear) out << dates.nearExpiry;
    return out;
}

Refusal invalidDate() { return {.text = "Invalid Date", .caption = "Validate", .icon = MsgIcon::Information}; }

// Sixteen scenario products and no minimum, summed per group.
QString scenarioGroupTotals(const QString& linesSql) {
    // The column order FLAG, scenarios, M matters, because scan joins this to the minimum lines by
    // UNION ALL, which matches columns by position.
    return "SELECT FLAG, " + ScenarioList("COALESCE(sum(Q * PARA%N), 0) AS S%N") + ", 0 AS M FROM (" + linesSql +
           ") g GROUP BY FLAG";
}

}  // namespace

Outcome<SpanDates> ReadSpanDates(const QString& asOnDate, const QString& nearExpiry) {
    SpanDates dates{.asOn = QDate::fromString(asOnDate.trimmed(), kDateFormat), .nearExpiry = {}};
    // The as-on date is mandatory, so empty text is refused here, whereas an empty near expiry
    // passes and stays a null date.
    if (!dates.asOn.isValid()) return invalidDate();
    if (!nearExpiry.trimmed().isEmpty()) {
        dates.nearExpiry = QDate::fromString(nearExpiry.trimmed(), kDateFormat);
        if (!dates.nearExpiry.isValid()) return invalidDate();
    }
    return dates;
}

// Rows: FLAG, S01..S16 (scenario totals), M (the short option minimum, negative). A group counts its worst loss
// when that is above the minimum's size, else the size; the far-month group sets SOMFlag.
Decimal SpanNewWork::countGroups(const QString& groupsSql, const QVariantList& params) {
    // Reset first, so a position without a far-month group does not keep the flag of the previous
    // scan.
    SOMFlag = false;
    Decimal total;
    for (const Row& r : s_.con3.rows(groupsSql, params)) {
        // Starts from the first scenario rather than 0, so the worst can be negative when every
        // scenario is a gain. The minimum's size is then the larger and is what the group counts.
        Decimal worst = r.decimal("S01");
        for (int i = 2; i <= 16; ++i) worst = std::max(worst, r.decimal(QString("S%1").arg(i, 2, 10, QChar('0'))));
        const Decimal minimum = r.decimal("M").abs();
        total += worst > minimum ? worst : minimum;
        // With a worst loss of 800 and M of -1000 the group counts 1000 and, if it is group '2',
        // sets the flag. The near group '1' never touches it, and equal amounts leave it false.
        if (r.text("FLAG") == "2") SOMFlag = minimum > worst;
    }
    return total;
}

// The trade book's statements take a trade of the symbol by its symbol trimmed: some trade files leave blanks about
// it, where the risk table and the open contracts hold it trimmed.
Decimal SpanNewWork::scan(const QString& client, const QString& symbol, const SpanDates& dates) {
    const QString trades = s_.table("COTRNMAST");
    // Trades are netted per expiry, and for options also per strike and call or put, before being
    // multiplied by the scenario values; a series netting to 0 drops out. The inner join means a
    // series without a matching parameter row adds nothing, and an option counts only where its
    // parameter row has a price other than 0.
    const QString scenarioLines =
        "SELECT " + flagOf("t.EXPIRYDATE") + " AS FLAG, sum(t.TRN_QTY) AS Q, " + ScenarioList("p.PARA%N") + " FROM " +
        trades + " t JOIN p ON p.INDEXTYPE = left(t.INSTRUMENT_TYPE, 3) AND p.INSTRUMENT_TYPE IS NULL"
        " AND p.EXPDATE = t.EXPIRYDATE AND (p.INDEXTYPE = 'FUT' OR (p.INDEXTYPE = 'OPT' AND COALESCE(p.PRICE, 0) <> 0"
        " AND p.STRIKEPRICE = t.STRIKEPRICE AND COALESCE(p.CALLPUTFLAG, 'F') = COALESCE(left(t.OPTIONTYPE, 1), 'F')))"
        " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") +
        " = $2::text AND t.EXCHANGE = 'NCDEX' AND t.TRADE_DATE <= $3::date"
        " AND t.EXPIRYDATE > $3::date AND t.TRADESTATUS NOT IN ('BF', 'CF')"
        " GROUP BY 1, t.EXPIRYDATE, p.INDEXTYPE, " + ScenarioList("p.PARA%N") + ", p.STRIKEPRICE, p.CALLPUTFLAG"
        " HAVING sum(t.TRN_QTY) <> 0";
    // The short option minimum: per short series the quantity times the symbol's rate; a client with an account.
    const QString minimumLines =
        "SELECT FLAG, " + ScenarioList("0") + ", sum(Q * RATE) AS M FROM (SELECT " + flagOf("t.EXPIRYDATE") +
        " AS FLAG, sum(t.TRN_QTY) AS Q, COALESCE(o.SPREADVAL, 0) AS RATE FROM " + trades +
        " t JOIN (SELECT SPREADVAL FROM p WHERE INSTRUMENT_TYPE = 'S' AND INDEXTYPE = 'OPT'"
        " ORDER BY EXPDATE NULLS LAST, SPREADVAL DESC LIMIT 1) o ON true"
        " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") + " = $2::text AND t.INSTRUMENT_TYPE LIKE 'OPT%'"
        " AND t.EXPIRYDATE > $3::date AND EXISTS (SELECT 1 FROM " + s_.table("PARTYMST") +
        " a WHERE a.PAR_CODE = t.CLIENTCODE) GROUP BY 1, t.EXPIRYDATE, t.STRIKEPRICE, o.SPREADVAL"
        " HAVING sum(t.TRN_QTY) < 0) m GROUP BY FLAG";
    // The two halves fill each other's gaps: scenario rows carry M as 0 and minimum rows carry
    // scenarios as 0. For one FLAG, S01 900 with M 0 and S01 0 with M -500 add up to S01 900 with
    // M -500, so countGroups sees one row per group.
    const QString sql = withParams() + "SELECT FLAG, " + ScenarioList("sum(S%N) AS S%N") + ", sum(M) AS M FROM (" +
                        scenarioGroupTotals(scenarioLines) + " UNION ALL " + minimumLines +
                        ") l GROUP BY FLAG ORDER BY FLAG";
    return countGroups(sql, args(client, symbol, dates, true));
}

Decimal SpanNewWork::scan_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates) {
    // Only futures are valued here, and parameters are matched by calendar month, so the expiry
    // day in the two tables may differ. Positions expiring on the as-on date itself still count,
    // unlike in scan.
    const QString lines =
        "SELECT " + flagOf("n.EXPIRYDATE") + " AS FLAG, sum(n.NET_QTY) AS Q, " + ScenarioList("p.PARA%N") + " FROM " +
        s_.table("NETPOS_NCDEX") + " n JOIN p ON p.INDEXTYPE = 'FUT' AND left(n.INSTRUMENT_TYPE, 3) = 'FUT'"
        " AND p.INSTRUMENT_TYPE IS NULL AND COALESCE(p.PRICE, 0) = 0"
        " AND date_trunc('month', p.EXPDATE) = date_trunc('month', n.EXPIRYDATE)"
        " WHERE n.CODE = $1::text AND n.SYMBOL = $2::text AND n.EXCHANGE = 'NCDEX' AND n.EXPIRYDATE >= $3::date"
        " GROUP BY 1, n.EXPIRYDATE, " + ScenarioList("p.PARA%N") + " HAVING sum(n.NET_QTY) <> 0";
    // M is 0 in these rows, so a group never counts below 0, and SOMFlag becomes true only when
    // all sixteen far-group totals are negative.
    return countGroups(withParams() + scenarioGroupTotals(lines) + " ORDER BY FLAG", args(client, symbol, dates, true));
}

Decimal SpanNewWork::SOM(const QString& client, const QString& symbol, const SpanDates& dates) {
    // Trades are summed per expiry and only the earliest expiry that is net short is valued: -30
    // at a rate of 20 gives -600. The sign is kept, where countGroups takes the size.
    const auto row = s_.con3.firstRow(
        withParams() + "SELECT sum(t.TRN_QTY) * COALESCE(o.SPREADVAL, 0) AS V FROM " + s_.table("COTRNMAST") +
            " t JOIN (SELECT SPREADVAL FROM p WHERE INSTRUMENT_TYPE = 'S' AND INDEXTYPE = 'OPT'"
            " ORDER BY EXPDATE NULLS LAST, SPREADVAL DESC LIMIT 1) o ON true"
            " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") +
            " = $2::text AND t.INSTRUMENT_TYPE LIKE 'OPT%'"
            " AND t.EXPIRYDATE > $3::date GROUP BY t.EXPIRYDATE, o.SPREADVAL HAVING sum(t.TRN_QTY) < 0"
            " ORDER BY t.EXPIRYDATE LIMIT 1",
        args(client, symbol, dates, false));
    // No row means no net short expiry or no rate for the symbol, and gives 0.
    return row ? row->decimal("V") : Decimal{};
}

Decimal SpanNewWork::NOV(const QString& client, const QString& symbol, const SpanDates& dates) {
    // Long options add value and short ones subtract it: 10 long at 5 and 4 short at 20 give 50 -
    // 80 = -30. The outer sum has no GROUP BY, so one row comes back even without trades, which
    // the unchecked dereference of firstRow relies on.
    return s_.con3
        .firstRow(withParams() + "SELECT COALESCE(sum(Q * PRICE), 0) AS V FROM (SELECT sum(t.TRN_QTY) AS Q,"
                  " COALESCE(p.PRICE, 0) AS PRICE FROM " + s_.table("COTRNMAST") +
                  " t JOIN p ON p.INDEXTYPE = 'OPT' AND left(t.INSTRUMENT_TYPE, 3) = 'OPT' AND p.INSTRUMENT_TYPE IS NULL"
                  " AND p.CALLPUTFLAG = left(t.OPTIONTYPE, 1) AND p.EXPDATE = t.EXPIRYDATE AND p.STRIKEPRICE = t.STRIKEPRICE"
                  " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") +
                  " = $2::text AND t.EXPIRYDATE > $3::date"
                  " AND t.TRADESTATUS NOT IN ('BF', 'CF')"
                  " GROUP BY t.EXPIRYDATE, t.OPTIONTYPE, t.STRIKEPRICE, p.PRICE) v",
                  args(client, symbol, dates, false))
        ->decimal("V");
}

Decimal SpanNewWork::NOV_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates) {
    // Same sum as NOV on the net positions, but matched to the parameters by expiry month instead
    // of the exact date. The outer aggregate again guarantees the row that is dereferenced.
    return s_.con3
        .firstRow(withParams() + "SELECT COALESCE(sum(Q * PRICE), 0) AS V FROM (SELECT sum(n.NET_QTY) AS Q,"
                  " COALESCE(p.PRICE, 0) AS PRICE FROM " + s_.table("NETPOS_NCDEX") +
                  " n JOIN p ON p.INDEXTYPE = 'OPT' AND left(n.INSTRUMENT_TYPE, 3) = 'OPT' AND p.INSTRUMENT_TYPE IS NULL"
                  " AND p.CALLPUTFLAG = left(n.OPTIONTYPE, 1) AND p.STRIKEPRICE = n.STRIKEPRICE"
                  " AND date_trunc('month', p.EXPDATE) = date_trunc('month', n.EXPIRYDATE)"
                  " WHERE n.CODE = $1::text AND n.SYMBOL = $2::text AND n.EXCHANGE = 'NCDEX' AND n.EXPIRYDATE > $3::date"
                  " GROUP BY n.EXPIRYDATE, n.OPTIONTYPE, n.STRIKEPRICE, p.PRICE) v",
                  args(client, symbol, dates, false))
        ->decimal("V");
}

// No charge with one expiry or none (near expiry left out) or without a rate; else the rate times the smaller
// of the short and the long totals of the expiries' net amounts, rounded by the database to whole units.
// The rate's statement takes the symbol and the date as $1 and $2.
Decimal SpanNewWork::spreadCharge(const QString& countSql, const QString& rateSql, const QString& legsSql,
                                  const QVariantList& params) {
    return InRunSnapshot(s_.con3, [&]() -> Decimal {
        // A spread needs two expiries, so the rate and leg statements are not run for fewer.
        if (s_.con3.scalar(countSql, params).toLongLong() <= 1) return {};
        // Positions 1 and 2 of the list built by args are the symbol and the as-on date;
        // reordering args would break this.
        const auto rate = s_.con3.firstRow(rateSql, {params.at(1), params.at(2)});
        if (!rate) return {};
        Decimal shortTotal, longTotal;
        for (const Row& r : s_.con3.rows(legsSql, params)) {
            const Decimal net = r.decimal("NET");
            // Nets of -30, +50 and -10 give a short total of 40 and a long total of 50. At a rate
            // of 12.5 the charge is 40 × 12.5 = 500; with all nets on one side the smaller total
            // is 0 and so is the charge.
            if (net.isNegative()) shortTotal += net.abs();
            else longTotal += net;
        }
        return DbRound(rate->decimal("SPREADVAL") * std::min(shortTotal, longTotal), 0);
    });
}

Decimal SpanNewWork::INTRA(const QString& client, const QString& symbol, const SpanDates& dates) {
    const QString trades = s_.table("COTRNMAST");
    // Futures enter the legs at their full quantity and options at quantity times DELTA, so 10
    // options with a delta of 0.4 weigh as 4; a null DELTA weighs 0. The rate is the first
    // non-zero SPREADVAL by expiry among the option parameters.
    return spreadCharge(
        "SELECT count(DISTINCT EXPIRYDATE) FROM " + trades + " WHERE CLIENTCODE = $1::text AND " + SymbolSql("SYMBOL") +
        " = $2::text"
        " AND TRADE_DATE <= $3::date AND EXPIRYDATE >= $3::date AND " + nearLeftOut("EXPIRYDATE"),
        withParams("$1::text", "$2::date") + "SELECT SPREADVAL FROM p WHERE INDEXTYPE = 'OPT' AND INSTRUMENT_TYPE IS NULL"
        " AND COALESCE(SPREADVAL, 0) <> 0 ORDER BY EXPDATE NULLS LAST, STRIKEPRICE, SPREADVAL LIMIT 1",
        withParams() + "SELECT EXPIRYDATE, sum(AMOUNT) AS NET FROM (SELECT t.EXPIRYDATE, CASE WHEN"
        " left(t.INSTRUMENT_TYPE, 3) = 'FUT' THEN sum(t.TRN_QTY) ELSE sum(t.TRN_QTY) * COALESCE(p.DELTA, 0) END AS AMOUNT"
        " FROM " + trades + " t JOIN p ON p.INSTRUMENT_TYPE IS NULL AND p.INDEXTYPE = left(t.INSTRUMENT_TYPE, 3)"
        " AND COALESCE(p.CALLPUTFLAG, 'F') = COALESCE(left(t.OPTIONTYPE, 1), 'F')"
        " AND COALESCE(p.STRIKEPRICE, 0) = COALESCE(t.STRIKEPRICE, 0) AND p.EXPDATE = t.EXPIRYDATE"
        " WHERE t.CLIENTCODE = $1::text AND " + SymbolSql("t.SYMBOL") + " = $2::text AND t.EXPIRYDATE > $3::date"
        " AND t.TRADESTATUS NOT IN ('BF', 'CF') AND " + nearLeftOut("t.EXPIRYDATE") +
        " GROUP BY t.EXPIRYDATE, p.INDEXTYPE, left(t.INSTRUMENT_TYPE, 3), p.DELTA HAVING sum(t.TRN_QTY) <> 0) l"
        " GROUP BY EXPIRYDATE",
        args(client, symbol, dates, true));
}

Decimal SpanNewWork::INTRA_NCDEX(const QString& client, const QString& symbol, const SpanDates& dates) {
    const QString netpos = s_.table("NETPOS_NCDEX");
    // Shared by the count and the legs, and it must stay a complete WHERE clause because the legs
    // append a further AND to it. The count therefore includes option expiries, while only futures
    // make up the legs.
    const QString rows = " WHERE CODE = $1::text AND SYMBOL = $2::text AND EXCHANGE = 'NCDEX' AND EXPIRYDATE >= $3::date"
                         " AND " + nearLeftOut("EXPIRYDATE");
    // The legs need no parameters, since futures carry no delta, so only the rate statement is
    // built with withParams.
    return spreadCharge(
        "SELECT count(DISTINCT EXPIRYDATE) FROM " + netpos + rows,
        withParams("$1::text", "$2::date") + "SELECT SPREADVAL FROM p WHERE INDEXTYPE = 'FUT' AND INSTRUMENT_TYPE = 'S'"
        " AND COALESCE(SPREADVAL, 0) <> 0 ORDER BY EXPDATE NULLS LAST, SPREADVAL LIMIT 1",
        "SELECT EXPIRYDATE, sum(NET) AS NET FROM (SELECT EXPIRYDATE, sum(NET_QTY) AS NET FROM " + netpos + rows +
        " AND INSTRUMENT_TYPE LIKE 'FUT%' GROUP BY EXPIRYDATE, left(INSTRUMENT_TYPE, 3) HAVING sum(NET_QTY) <> 0) l"
        " GROUP BY EXPIRYDATE",
        args(client, symbol, dates, true));
}

Decimal SpanNewWork::SpanMargin(const QString& client, const QString& symbol, const SpanDates& dates) {
    return InRunSnapshot(s_.con3, [&] {
        // Must come before the SOMFlag test below, because this call sets the flag for the current
        // client and symbol. NOV_NCDEX in between leaves it alone.
        const Decimal scanned = scan_NCDEX(client, symbol, dates);
        const Decimal optionValue = NOV_NCDEX(client, symbol, dates);
        const Decimal spread = SOMFlag ? Decimal{} : INTRA_NCDEX(client, symbol, dates);
        // Long option value lowers the margin and short option value, being negative, raises it:
        // 1000 - (-200) + 150 = 1350. There is no floor, so the result can be negative when the
        // option value exceeds the rest.
        return scanned - optionValue + spread;
    });
}

Outcome<Decimal> SpanNewWork::MTMValue(const QString& client, const QString& symbol, const QString& asOnDate,
                                       const QString& nearExpiry) {
    // The dates go on as typed, without passing through ReadSpanDates, and SOMFlag plays no part
    // here.
    return NcdexMTMValue(s_, client, symbol, asOnDate, nearExpiry);
}

}  // namespace tarvex::margins
