#include "common/scenario_qty.h"

#include "platform/session.h"
#include "common/entry_helpers.h"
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
    // Ties among parameter rows of one contract and date go to the highest price, then the first scenario.
    const QString sql =
        "WITH d AS (SELECT to_date($3::text, 'dd-mm-yyyy') AS day),"
        " params AS (SELECT DISTINCT ON (r.SYMBOL, r.EXPDATE) r.SYMBOL, r.EXPDATE, " +
        scenarioColumns("r.PARA%N", ", ") +
        " FROM system.REPCAT$_PARAM_FILE r, d WHERE r.INSTRUMENT_TYPE IS NULL AND r.WDATE <= d.day"
        " ORDER BY r.SYMBOL, r.EXPDATE, r.WDATE DESC, r.PRICE DESC NULLS LAST, r.PARA01 DESC NULLS LAST),"
        " pos AS (SELECT t.CLIENTCODE, t.SYMBOL, SUM(t.TRN_QTY * t.MULTIPLIER) AS qty, " +
        scenarioColumns("p.PARA%N", ", ") + " FROM " + s.table("COTRNMAST") +
        " t JOIN params p ON t.EXPIRYDATE = p.EXPDATE AND t.SYMBOL = p.SYMBOL, d"
        " WHERE t.EXCHANGE = 'NCDEX' AND t.CLIENTCODE = $1::text AND t.EXPIRYDATE > d.day"
        " AND (COALESCE($2::text, '') = '' OR t.SYMBOL = $2::text)"
        " GROUP BY t.CLIENTCODE, t.SYMBOL, t.EXPIRYDATE, " + scenarioColumns("p.PARA%N", ", ") +
        " HAVING SUM(t.TRN_QTY) <> 0)"
        " SELECT pos.CLIENTCODE, pos.SYMBOL, m.PAR_NAME, GREATEST(" +
        scenarioColumns("SUM(pos.qty * pos.PARA%N)", ", ") + ") AS largest FROM pos JOIN (SELECT DISTINCT ON (PAR_CODE) PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") +
        " ORDER BY PAR_CODE, PAR_NAME) m ON m.PAR_CODE = pos.CLIENTCODE"
        " GROUP BY pos.CLIENTCODE, m.PAR_NAME, pos.SYMBOL ORDER BY pos.SYMBOL";
    std::vector<ScenarioQtyRow> out;
    for (const Row& r : s.con3.rows(sql, {clientCode, symbol, date}))
        out.push_back({r.text("CLIENTCODE"), r.text("PAR_NAME"), r.text("SYMBOL"), shownNumber(r, "largest")});
    return out;
}

}  // namespace tarvex
