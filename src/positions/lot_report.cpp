#include "positions/lot_report.h"

#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex::positions {

namespace {

std::optional<Decimal> figure(const Row& row, const QString& column) {
    if (row.isNull(column)) return std::nullopt;
    return row.decimal(column);
}

}  // namespace

std::vector<LotRow> LotReconciliation(Session& s, const LotRequest& r) {
    const QString legs = " FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
                         " p ON p.PAR_CODE = t.CLIENTCODE"
                         " WHERE t.TRADE_DATE BETWEEN $1::date AND $2::date"
                         " AND ($3::text = 'All' OR t.EXCHANGE = $3::text)";
    // One statement, so both halves read the same committed legs. NOT IN leaves a leg without a status out of the
    // ordinary half too. A row both halves could give holds only zeros, so UNION ALL adds what UNION would.
    const QString sql =
        "SELECT CLIENTCODE, PAR_NAME, sum(QTY - CF) AS QTY, sum(CF) AS CF, sum(BROK) AS BROK FROM ("
        " SELECT t.CLIENTCODE, p.PAR_NAME, sum(abs(t.TRN_QTY)) AS QTY, 0 AS CF, sum(t.TRN_BROK) AS BROK" + legs +
        " AND t.TRADESTATUS NOT IN ('BF', 'CF', 'CL') GROUP BY t.CLIENTCODE, p.PAR_NAME"
        " UNION ALL"
        " SELECT t.CLIENTCODE, p.PAR_NAME, sum(t.TRN_QTY), sum(abs(t.TRN_QTY)), 0" + legs +
        " AND t.TRADESTATUS = 'CF' GROUP BY t.CLIENTCODE, p.PAR_NAME"
        ") h GROUP BY CLIENTCODE, PAR_NAME"
        // No order is asked for; by client so that the grid reads the same each time.
        " ORDER BY CLIENTCODE, PAR_NAME";
    std::vector<LotRow> out;
    for (const Row& row : s.con3.rows(sql, {r.from, r.to, r.exchange}))
        out.push_back({row.text("CLIENTCODE"), row.text("PAR_NAME"), figure(row, "QTY"), figure(row, "CF"),
                       figure(row, "BROK")});
    return out;
}

}  // namespace tarvex::positions
