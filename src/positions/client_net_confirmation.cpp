#include "positions/client_net_confirmation.h"

#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"
#include "positions/net_position_report.h"


namespace tarvex::positions {

using report::Field;
using report::SumScope;

namespace {

constexpr int kConfirmationWidth = 96;

// Client-wise: a block per client, its rows by symbol and date; symbol-wise: a block per symbol.
report::Layout confirmationLayout(const ClientConfirmationRequest& r) {
    report::Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = kConfirmationWidth;
    l.pageHeader = {
        {Field::text("Exchange: " + r.exchange, 0), Field::pageNumber(kConfirmationWidth - 25, 25).right()},
        {Field::text("Date From :" + r.fromDate + "   To   " + r.toDate, 0)},
        {Field::fill('-', 0, kConfirmationWidth)},
        {Field::text(r.symbolWise ? "Client" : "Symbol", 0), Field::text("Trade Date", 40),
         Field::text("Buy Qty", 52, 14).right(), Field::text("Sale Qty", 67, 14).right(),
         Field::text("Net Qty", 82, 14).right()},
        {Field::fill('-', 0, kConfirmationWidth)},
    };
    const Field first = r.symbolWise ? Field::value("clientcode", 0, 12) : Field::value("symbol", 0, 15);
    // Quantities, and their totals, print every place they have: a trade file may hold parts of a lot.
    const auto quantity = [](const QString& column, int at) { return Field::value(column, at, 14).right(); };
    const auto total = [](const QString& column, int at) {
        Field f = Field::sum(column, SumScope::Group, at, 14, 0);
        f.format.kind = report::Format::Kind::Auto;
        return f;
    };
    l.detail = {{first, Field::date("trade_date", 40), quantity("BuyQty", 52), quantity("SaleQty", 67),
                 quantity("NetQty", 82)}};
    report::Group block;
    block.name = "block";
    if (r.symbolWise) {
        block.keys = {"symbol"};
        block.header = report::Band{report::Line{Field::text("Symbol : ", 0), Field::value("symbol", 9, 20)}};
    } else {
        block.keys = {"clientcode"};
        block.header = report::Band{report::Line{Field::text("Client : ", 0), Field::value("clientcode", 9, 12),
                                                 Field::value("name", 22, 50)}};
    }
    block.footer = report::Band{report::Line{Field::text("Total", 0), total("BuyQty", 52), total("SaleQty", 67),
                                             total("NetQty", 82)}};
    l.groups = {block};
    l.print = netPositionPrintSetup(NetPositionDesign::ComNetPos_NEW);  // the report printer, 2400 by 3500
    return l;
}

}  // namespace

report::Report ClientNet(Session& s, const ClientConfirmationRequest& r) {
    // "All" takes every exchange, each without its own clearing member code (unless asked for); an exchange
    // without a clearing member code leaves out nothing. Some trade files leave blanks about the symbol: a leg is
    // of its symbol as Client Net and the picker list it, trimmed.
    const QString sql =
        "SELECT t.CLIENTCODE AS clientcode, p.PAR_NAME AS name, " + SymbolSql("t.SYMBOL") + " AS symbol,"
        " sum(abs(t.TRN_QTY)) FILTER (WHERE t.TRN_QTY < 0) AS \"SaleQty\","
        " sum(t.TRN_QTY) FILTER (WHERE t.TRN_QTY > 0) AS \"BuyQty\", sum(t.TRN_QTY) AS \"NetQty\","
        " t.TRADE_DATE AS trade_date FROM " + s.table("COTRNMAST") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
        " p ON p.PAR_CODE = t.CLIENTCODE"
        " WHERE t.TRADE_DATE BETWEEN $1::date AND $2::date"
        " AND ($3::text = 'All' OR t.EXCHANGE = $3::text)"
        // A leg without a status is no trade either.
        " AND t.TRADESTATUS NOT IN ('BF', 'CF', 'CL')"
        " AND ($4::boolean OR NOT EXISTS (SELECT 1 FROM " + s.table("PARA") +
        " a WHERE a.EXCHANGE = t.EXCHANGE AND a.COMCMID = t.CLIENTCODE))"
        " AND (COALESCE($5::text, '') = '' OR t.CLIENTCODE = $5::text)"
        " AND (COALESCE($6::text, '') = '' OR " + SymbolSql("t.SYMBOL") + " = $6::text)"
        " GROUP BY t.CLIENTCODE, p.PAR_NAME, " + SymbolSql("t.SYMBOL") + ", t.TRADE_DATE"
        // By client code (by symbol for the symbol-wise blocks); then symbol and date, so the rows read the same.
        + QString(r.symbolWise ? " ORDER BY " + SymbolSql("t.SYMBOL") + ", t.CLIENTCODE, t.TRADE_DATE"
                               : " ORDER BY t.CLIENTCODE, " + SymbolSql("t.SYMBOL") + ", t.TRADE_DATE");
    report::Report out;
    out.layout = confirmationLayout(r);
    out.table = report::ReportTable::fromQuery(s.con3, sql,
                                               {DateOrNull(r.fromDate), DateOrNull(r.toDate), r.exchange,
                                                r.exchangeTrades, r.client.trimmed(), r.symbol.trimmed()});
    return out;
}

}  // namespace tarvex::positions
