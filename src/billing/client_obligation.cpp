#include "billing/client_obligation.h"

#include "common/exchange_params.h"
#include "common/db_helpers.h"
#include "masters/client_tables.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/session.h"


namespace tarvex::billing {

using report::Field;
using report::SumScope;

namespace {

constexpr int kObligationWidth = 170;

report::Layout obligationLayout() {
    report::Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = kObligationWidth;
    l.pageHeader = {
        {Field::value("COMPANY", 0, 80)},
        {Field::value("ADD1", 0, 80)},
        {Field::value("ADD2", 0, 80)},
        {Field::text("Client Wise Day's Obligation", 0), Field::text("Exchange : ", 60), Field::value("EXCHANGE", 71, 6),
         Field::text("Trade Date : ", 90), Field::date("PDATE", 103), Field::pageNumber(kObligationWidth - 25, 25).right()},
        {Field::text("Clearing A/c : ", 0), Field::value("CLIENTCD", 15, 10), Field::value("PAR_NAME", 27, 40),
         Field::text("Rate Date : ", 90), Field::date("WDATE", 103)},
        {Field::fill('-', 0, kObligationWidth)},
        {Field::text("Contract", 0), Field::text("B/F Qty", 32, 10).right(), Field::text("B/F Value", 43, 14).right(),
         Field::text("Buy Qty", 58, 10).right(), Field::text("Buy Value", 69, 14).right(),
         Field::text("Sale Qty", 84, 10).right(), Field::text("Sale Value", 95, 14).right(),
         Field::text("Net Qty", 110, 10).right(), Field::text("Net Value", 121, 14).right(),
         Field::text("Close Rate", 136, 11).right(), Field::text("MTM", 148, 14).right()},
        {Field::fill('-', 0, kObligationWidth)},
    };
    // Quantities print every place they have: a position file holds parts of a lot.
    const auto quantity = [](const QString& column, int at) { return Field::value(column, at, 10).right(); };
    l.detail = {{Field::value("SECNAME", 0, 31), quantity("BFQTY", 32), Field::number("BFVALUE", 43, 14, 2),
                 quantity("BUY_QTY", 58), Field::number("BUY_VALUE", 69, 14, 2),
                 quantity("SALE_QTY", 84), Field::number("SALE_VALUE", 95, 14, 2),
                 quantity("NET_QTY", 110), Field::number("NET_VALUE", 121, 14, 2),
                 Field::number("CLOSRATE", 136, 11, 4), Field::number("NET_PL", 148, 14, 2)}};
    l.reportFooter = {
        {Field::fill('-', 0, kObligationWidth)},
        {Field::text("Total", 0), Field::sum("BFVALUE", SumScope::Report, 43, 14, 2),
         Field::sum("BUY_VALUE", SumScope::Report, 69, 14, 2), Field::sum("SALE_VALUE", SumScope::Report, 95, 14, 2),
         Field::sum("NET_VALUE", SumScope::Report, 121, 14, 2), Field::sum("NET_PL", SumScope::Report, 148, 14, 2)},
    };
    return l;
}

}  // namespace

report::Report ShowObligation(Session& s, const ObligationRequest& r) {
    // The clearing account's side: the clients' sales are its purchases, values and mark-to-market reversed.
    // A term holding an empty value makes that line's term empty, and the sum leaves it out.
    const QString sql =
        "SELECT p.PDATE, d.WDATE, a.COMCMID AS CLIENTCD, m.PAR_NAME, m.GROUPCLIENT,"
        " concat(p.INSTRUMENT_TYPE, '-', p.SYMBOL, '-', upper(to_char(p.EXPIRY_DATE, 'DD-MON-YYYY'))) AS SECNAME,"
        " sum(p.BFSHORTQTY - p.BFLONGQTY) AS BFQTY, sum(p.BFSHORTVAL - p.BFLONGVAL) AS BFVALUE,"
        " sum(COALESCE(p.SOPEN_QTY, 0)) AS BUY_QTY, sum(p.SOPEN_VAL) AS BUY_VALUE,"
        " sum(COALESCE(p.BOPEN_QTY, 0)) AS SALE_QTY, sum(p.BOPEN_VAL) AS SALE_VALUE,"
        " sum((p.BFSHORTQTY - p.BFLONGQTY) + (p.SOPEN_QTY - p.BOPEN_QTY)) AS NET_QTY,"
        " sum((p.BFSHORTVAL + p.SOPEN_VAL) - (p.BFLONGVAL + p.BOPEN_VAL)) AS NET_VALUE,"
        " sum(0 - COALESCE(p.MTMSETT_VAL, 0)) AS NET_PL, COALESCE(d.CLOSPRICE, 0) AS CLOSRATE,"
        " COALESCE(c.COMULTIPLIER, 0) AS MULTIPLIER, p.EXCHANGE,"
        " a.COMPANY, a.ADD1, a.ADD2, a.ADD3, a.ADD4, a.PHNOS"
        " FROM " + s.table("POSITION") + " p"
        // PARA has no key: the latest row of the exchange stands for it, so a copied row never doubles the sums.
        " JOIN " + LatestParaRows(s, "COMCMID, COMPANY, ADD1, ADD2, ADD3, ADD4, PHNOS") + " a ON a.EXCHANGE = p.EXCHANGE"
        " JOIN " + OneClientRows(s, "PAR_NAME, GROUPCLIENT") + " m ON m.PAR_CODE = a.COMCMID"
        // The master may list a contract twice: one row of it, the last entered, so that no line is summed twice.
        " JOIN " + LatestContractRows(s, "COMULTIPLIER") + " c ON c.CONTNAME = p.CONTNAME AND c.EXCHANGE = p.EXCHANGE"
        " LEFT JOIN " + s.table("CODAILYPRICE") + " d ON d.CONTNAME = p.CONTNAME AND d.EXCHANGE = p.EXCHANGE"
        " AND d.WDATE = $3::date"
        " WHERE p.PDATE = $1::date AND p.EXCHANGE = $2::text"
        " AND (COALESCE($4::text, '') = '' OR m.GROUPCLIENT = $4::text)"
        " AND (COALESCE($5::text, '') = '' OR p.CLIENTCD = $5::text)"
        " GROUP BY p.PDATE, d.WDATE, a.COMCMID, m.PAR_NAME, m.GROUPCLIENT, 6, COALESCE(d.CLOSPRICE, 0),"
        " COALESCE(c.COMULTIPLIER, 0),"
        " p.EXCHANGE, a.COMPANY, a.ADD1, a.ADD2, a.ADD3, a.ADD4, a.PHNOS"
        // By contract, so that the report reads the same each time.
        " ORDER BY SECNAME, d.WDATE";
    report::Report out;
    out.title = "Client Wise Day's Obligation";
    out.layout = obligationLayout();
    out.table = report::ReportTable::fromQuery(
        s.con3, sql,
        {DateOrNull(r.tradeDate), r.exchange, DateOrNull(r.closingDate), r.group.trimmed(), r.client.trimmed()});
    return out;
}

}  // namespace tarvex::billing
