#include "common/scenario_qty.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
#include "common/symbol_sql.h"
#include "platform/db.h"

#include <QStringList>

namespace tarvex {

namespace {

QString scenarioColumns(const QString& pattern, const QString& separator) {
    QStringList out;
    for (int i = 1; i <= 16; ++i) out << QString(pattern).replace("%N", QString("%1").arg(i, 2, 10, QChar('0')));
    return out.join(separator);
}

}  // namespace

std::vector<ScenarioQtyRow> ScenarioQtyRows(const Session& s, const QString& clientCode, const QString& symbol,
                                            const QString& date) {
    // A position takes the risk array of its own series: an option that of its strike and call/put flag, any other
    // trade the futures array of its expiry (an option's array carries a price, and ranked by it would value the
    // future). Of a series' rows the latest on the date wins; ties go to the highest price, then the first scenario.
    const auto latest = [](const QString& series, const QString& kind) {
        return "SELECT DISTINCT ON (" + series + ") r.* FROM system.REPCAT$_PARAM_FILE r, d WHERE r.INSTRUMENT_TYPE IS"
               " NULL AND r.WDATE <= d.day AND " + kind + " ORDER BY " + series +
               ", r.WDATE DESC, r.PRICE DESC NULLS LAST, r.PARA01 DESC NULLS LAST";
    };
    const QString option = "COALESCE(t.INSTRUMENT_TYPE LIKE 'OPT%', false)";
    // A trade is of its symbol trimmed, as the risk arrays name it: some trade files leave blanks about it.
    const QString tradeSymbol = SymbolSql("t.SYMBOL");
    const QString sql =
        "WITH d AS (SELECT to_date($3::text, 'dd-mm-yyyy') AS day),"
        " futures AS (" + latest("r.SYMBOL, r.EXPDATE", "r.INDEXTYPE IS DISTINCT FROM 'OPT'") + "),"
        " options AS (" + latest("r.SYMBOL, r.EXPDATE, r.STRIKEPRICE, r.CALLPUTFLAG", "r.INDEXTYPE = 'OPT'") + "),"
        " pos AS (SELECT t.CLIENTCODE, " + tradeSymbol + " AS SYMBOL, SUM(t.TRN_QTY * t.MULTIPLIER) AS qty, " +
        scenarioColumns("p.PARA%N", ", ") + " FROM " + s.table("COTRNMAST") +
        " t JOIN (SELECT false AS OPT, * FROM futures UNION ALL SELECT true, * FROM options) p"
        " ON t.EXPIRYDATE = p.EXPDATE AND " + tradeSymbol + " = p.SYMBOL AND p.OPT = " + option +
        " AND (NOT p.OPT OR (p.STRIKEPRICE = t.STRIKEPRICE AND p.CALLPUTFLAG = left(t.OPTIONTYPE, 1))), d"
        " WHERE t.EXCHANGE = 'NCDEX' AND t.CLIENTCODE = $1::text AND t.EXPIRYDATE > d.day"
        " AND (COALESCE($2::text, '') = '' OR " + tradeSymbol + " = $2::text)"
        " GROUP BY t.CLIENTCODE, " + tradeSymbol + ", t.EXPIRYDATE, p.OPT, p.STRIKEPRICE, p.CALLPUTFLAG, " +
        scenarioColumns("p.PARA%N", ", ") + " HAVING SUM(t.TRN_QTY) <> 0)"
        " SELECT pos.CLIENTCODE, pos.SYMBOL, m.PAR_NAME, GREATEST(" +
        scenarioColumns("SUM(pos.qty * pos.PARA%N)", ", ") + ") AS largest FROM pos JOIN (SELECT DISTINCT ON (PAR_CODE) PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") +
        " ORDER BY PAR_CODE, PAR_NAME) m ON m.PAR_CODE = pos.CLIENTCODE"
        " GROUP BY pos.CLIENTCODE, m.PAR_NAME, pos.SYMBOL ORDER BY pos.SYMBOL";
    std::vector<ScenarioQtyRow> out;
    for (const Row& r : s.con3.rows(sql, {clientCode, symbol.trimmed(), date}))
        out.push_back({r.text("CLIENTCODE"), r.text("PAR_NAME"), r.text("SYMBOL"), shownNumber(r, "largest")});
    return out;
}

}  // namespace tarvex
