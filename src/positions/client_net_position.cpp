#include "positions/client_net_position.h"

#include "common/date_format.h"
#include "common/symbol_sql.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"


namespace tarvex::positions {

using report::Field;

namespace {

constexpr int kPositionWidth = 96;

report::Layout clientNetLayout(const QDate& onDate) {
    report::Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = kPositionWidth;
    l.pageHeader = {
        {Field::text("Client Net Position as on " + onDate.toString(kDateFormat), 0),
         Field::pageNumber(kPositionWidth - 25, 25).right()},
        {Field::fill('-', 0, kPositionWidth)},
        {Field::text("Code", 0), Field::text("Name", 12), Field::text("Symbol", 50), Field::text("Expiry", 66),
         Field::text("Net Qty", 80, 16).right()},
        {Field::fill('-', 0, kPositionWidth)},
    };
    // The net quantity prints every place it has: a trade file may hold parts of a lot.
    l.detail = {{Field::value("clientcode", 0, 11), Field::value("name", 12, 37), Field::value("symbol", 50, 15),
                 Field::date("expirydate", 66), Field::value("SUM(TRN_QTY)", 80, 16).right()}};
    return l;
}

}  // namespace

report::Report clntnetpos(Session& s, const ClientNetRequest& r) {
    // Not grouped by exchange: with "All" a client's two exchanges add into one row. A PARA row without a
    // clearing member code leaves out nothing. Some trade files leave blanks about the symbol: a leg is of its
    // symbol as the picker lists it, trimmed.
    const QString sql =
        "SELECT t.CLIENTCODE AS clientcode, p.PAR_NAME AS name, " + SymbolSql("t.SYMBOL") +
        " AS symbol, t.EXPIRYDATE AS expirydate,"
        " sum(t.TRN_QTY) AS \"SUM(TRN_QTY)\" FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
        " p ON p.PAR_CODE = t.CLIENTCODE"
        " WHERE t.TRADE_DATE <= $1::date AND t.EXPIRYDATE >= $1::date"
        // A leg without a status is no trade either.
        " AND t.TRADESTATUS NOT IN ('BF', 'CF', 'CL')"
        " AND ($2::text = 'All' OR t.EXCHANGE = $2::text)"
        " AND (COALESCE($3::text, '') = '' OR t.CLIENTCODE = $3::text)"
        " AND (COALESCE($4::text, '') = '' OR " + SymbolSql("t.SYMBOL") + " = $4::text)"
        " AND ($5::boolean OR NOT EXISTS (SELECT 1 FROM " + s.table("PARA") + " a WHERE a.COMCMID = t.CLIENTCODE))"
        " GROUP BY t.CLIENTCODE, p.PAR_NAME, " + SymbolSql("t.SYMBOL") + ", t.EXPIRYDATE HAVING sum(t.TRN_QTY) <> 0"
        // By client code; symbol and expiry after it so that the rows read the same each time.
        " ORDER BY t.CLIENTCODE, " + SymbolSql("t.SYMBOL") + ", t.EXPIRYDATE";
    report::Report out;
    out.layout = clientNetLayout(r.onDate);
    out.table = report::ReportTable::fromQuery(
        s.con3, sql, {r.onDate, r.exchange, r.client.trimmed(), r.symbol.trimmed(), r.clearingCodes});
    return out;
}

}  // namespace tarvex::positions
