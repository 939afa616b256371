/*
 * Builds the rows of the commodity trades summary, a sheet of contract lines grouped by client.
 * NewQrySumNet composes one statement in three levels: two halves for brought-forward legs and
 * trades, a middle level that merges them into one line per contract with its averages, and an
 * outer level that adds the market rate. ShowData runs it in client order and inserts headings,
 * client totals and grand totals while walking the rows. Cells are numbered from 1 in the order of
 * firmSummaryHeadings, and the lines, totals and headings all rely on that numbering.
 */
#include "positions/net_position_firm_summary.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QDate>

#include <optional>

namespace tarvex::positions {
namespace {

// The two sides of a line, told apart by trade status: BF and CL legs are brought forward, 11 and
// 12 are the trades.
enum class Half { BroughtForward, Trades };

// Some trade files leave blanks about the symbol: a leg is of its symbol trimmed, as the picker lists it, in its
// line and the filter. %1: the symbol, named in a select list.
const QString kKeys = "F.CLIENTCODE, PT.PAR_NAME, PT.PAR_ADD1, PT.PAR_ADD2, PT.PAR_ADD3, PT.PAR_ADD4,"
                      " F.INSTRUMENT_TYPE, " + SymbolSql("F.SYMBOL") +
                      "%1, F.EXPIRYDATE, F.OPTIONTYPE, F.STRIKEPRICE, F.SECURITYNAME,"
                      " PT.BRANCHIND, F.EXCHANGE";

// Both halves are joined by UNION ALL, so they must yield the same columns in the same order; a
// half puts 0 in the quantity that belongs to the other. They also share `v`, so a filter that
// appears in both is bound under one name.
QString half(const Session& s, SqlParams& v, const SummaryOptions& o, Half h) {
    // The factor of a leg is MULTIPLIER times MULTI1, where a missing MULTI1 counts as 1.
    const QString q = "F.TRN_QTY", p = "F.TRADEPRICE", m = "F.MULTIPLIER * COALESCE(F.MULTI1, 1)";
    // MTM is the quantity at the closing price less the traded value, both times the factor: 10
    // bought at 100, closing at 105 with factor 5, give 5250 - 5000 = 250. A missing closing price
    // counts as 0. Price and factors stand outside the sums, which is why they are in the GROUP
    // BY.
    const QString sumQ = "sum(" + q + ")", c = "COALESCE(R.CLOSPRICE, 0)";
    // The quantities and quantities times prices the middle level makes the line's figures of: a contract's
    // legs at several factors are several groups here.
    const QString figures = (h == Half::BroughtForward ? "'B' AS HALF, " + sumQ + " AS BFQTY, 0::numeric AS TRQTY"
                                                       : "'T' AS HALF, 0::numeric AS BFQTY, " + sumQ + " AS TRQTY") +
                            ", sum(" + q + " * " + p + ") AS QP, sum(-" + q + ") FILTER (WHERE " + q +
                            " < 0) AS SQ, sum(-" + q + " * " + p + ") FILTER (WHERE " + q + " < 0) AS SQP";
    // COALESCE keeps the legs without a remark; a bare <> would give null for them and drop them.
    QStringList where{h == Half::BroughtForward ? "F.TRADESTATUS IN ('BF', 'CL')" : "F.TRADESTATUS IN ('11', '12')",
                      "COALESCE(F.REMARK, '') <> 'PS03'"};
    const QString from = v.shared("dateFrom", dateOf(o.dateFrom), "date");
    // The expiry filter applies to the as-on form alone and is strict: a contract expiring on the
    // given date is left out. Trade dates include the day itself here, and both ends in a range.
    if (o.asOn) {
        if (!o.expiry.isEmpty()) where << "F.EXPIRYDATE > " + v.shared("expiry", dateOf(o.expiry), "date");
        where << "F.TRADE_DATE <= " + from;
    } else {
        where << "F.TRADE_DATE BETWEEN " + from + " AND " + v.shared("dateTo", dateOf(o.dateTo), "date");
    }
    if (o.exchange != "ALL" && !o.exchange.isEmpty()) where << "F.EXCHANGE = " + v.shared("exchange", o.exchange, "text");
    if (!o.group.trimmed().isEmpty()) where << "PT.GROUPCLIENT = " + v.shared("group", o.group, "text");
    if (!o.client.trimmed().isEmpty()) where << "F.CLIENTCODE = " + v.shared("client", o.client, "text");
    if (!o.branch.trimmed().isEmpty()) where << "PT.BRANCHIND = " + v.shared("branch", o.branch, "text");
    // The symbol matches by its beginning, so GOLD also finds GOLDM, whereas group, client and
    // branch must be equal. The ESCAPE clause names the backslash as the escape character of the
    // pattern.
    if (!o.symbol.trimmed().isEmpty())
        where << SymbolSql("F.SYMBOL") + " LIKE " + v.shared("symbol", LikePrefix(o.symbol.trimmed()), "text") +
                     " ESCAPE '\\'";
    // The exchange must have parameters and the contract a master row; the price is the leg's own exchange's,
    // so that a contract name two exchanges share counts once.
    return "SELECT " + kKeys.arg(" AS SYMBOL") + ", PT.GROUPCLIENT, " + figures +
           ", sum(COALESCE(F.TRN_BROK, 0)) AS BROK, " + sumQ + " * " + c + " * " + m + " - sum(" + q + " * " + p +
           " * " + m + ") AS MTM FROM " + s.table("COTRNMAST") +
           " F JOIN " + OneClientSettingsRows(s, {}) + " P ON P.PARTY_CD = F.CLIENTCODE AND P.EXCHANGE = F.EXCHANGE"
           " JOIN " + OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, BRANCHIND, GROUPCLIENT") +
           " PT ON PT.PAR_CODE = P.PARTY_CD"
           " LEFT JOIN " + s.table("CODAILYPRICE") + " R ON R.WDATE = " + v.shared("closDate", dateOf(o.closDate), "date") +
           " AND R.CONTNAME = F.SECURITYNAME AND R.EXCHANGE = F.EXCHANGE AND " + SameSeriesSql("R", "F") +
           " WHERE EXISTS (SELECT 1 FROM " + s.table("PARA") + " PA WHERE PA.EXCHANGE = P.EXCHANGE)"
           " AND EXISTS (SELECT 1 FROM " + s.table("COCONTRACTS") + " C WHERE C.EXCHANGE = F.EXCHANGE AND"
           " C.CONTNAME = F.SECURITYNAME) AND " + where.join(" AND ") + " GROUP BY " + kKeys.arg("") +
           ", R.CLOSPRICE, F.MULTIPLIER, COALESCE(F.MULTI1, 1), PT.GROUPCLIENT";
}

// Null gives an empty cell while 0 is written out, so a missing figure stays distinct from a zero
// one. Column names are asked for in lower case because PostgreSQL folds unquoted names that way.
QString plain(const Row& r, const QString& column) {
    const int i = r.columns().indexOf(column);
    return r.isNull(i) ? QString() : r.decimal(column).toExactText();
}
// As plain(), but with a fixed number of decimal places.
QString masked(const Row& r, const QString& column, int places) {
    const int i = r.columns().indexOf(column);
    return r.isNull(i) ? QString() : r.decimal(column).toText(places);
}

// Holds the figures that can be added across contracts. Averages and the market rate cannot, so
// their cells stay blank in a totals row.
struct Sums {
    Decimal bf, buy, sale, net, brok, gross, netPl;
    void add(const Sums& o) {
        bf += o.bf;
        buy += o.buy;
        sale += o.sale;
        net += o.net;
        brok += o.brok;
        gross += o.gross;
        netPl += o.netPl;
    }
};

FirmRow totalsRow(const QString& caption, const Sums& s) {
    FirmRow row;
    row.bold = true;
    row.cells[3] = caption;
    row.cells[5] = s.bf.toText(0);
    row.cells[7] = s.buy.toText(2);
    row.cells[9] = s.sale.toText(2);
    row.cells[11] = s.net.toText(2);
    row.cells[12] = s.brok.toText(2);
    row.cells[14] = s.gross.toText(2);
    row.cells[15] = s.netPl.toText(2);
    return row;
}

}  // namespace

// Composes the statement without running it. Values are bound while the text is built, and the
// outer level uses dateFrom and closDate again by name, so the text and its parameters have to
// stay together.
Statement NewQrySumNet(const Session& s, const SummaryOptions& o) {
    SqlParams v;
    const QString halves = half(s, v, o, Half::BroughtForward) + "\nUNION ALL\n" + half(s, v, o, Half::Trades);
    // The factors are not among these keys, so groups that the halves kept apart by factor or
    // closing price fall together into one line here.
    const QString middleKeys = "CLIENTCODE, PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, INSTRUMENT_TYPE, SYMBOL,"
                               " EXPIRYDATE, OPTIONTYPE, STRIKEPRICE, SECURITYNAME, BRANCHIND, EXCHANGE, GROUPCLIENT";
    const QString bf = "sum(BFQTY)", trades = "sum(TRQTY)";
    const auto of = [](const QString& column, const char* half) {
        // The sum over one half's rows, null when the line has none of that half.
        return "sum(" + column + ") FILTER (WHERE HALF = '" + half + "')";
    };
    // A half's average over all the line's legs of that half: their quantities times prices over their net when
    // it lies on the average's side, else the sold legs' value over their quantity (0 when none was sold), a price
    // and never the whole value over the net; a net of 0 has none: empty when the line has legs of that half
    // alone, 0 beside the other half's.
    const auto average = [&](const QString& net, const char* half, const char* other, const QString& side) {
        // Brought forward 10 bought at 100 and 4 sold at 110: net 6, value 1000 - 440 = 560,
        // average 93.33. With 4 bought at 100 and 10 sold at 110 the net is -6, off the side asked
        // for, so the sold legs give 1100 / 10 = 110. The sale average takes the other side: for
        // those same legs it is -700 / -6, or 116.67.
        return "CASE WHEN " + net + " <> 0 THEN round(abs(CASE WHEN " + net + side + " THEN " + of("QP", half) +
               " / " + net + " ELSE COALESCE(" + of("SQP", half) + " / NULLIF(" + of("SQ", half) +
               ", 0), 0) END), 2) WHEN bool_or(HALF = '" + other + "') THEN 0 END";
    };
    // The period's trades are bought or sold by the line's net, whatever the factor of each leg; the purchase
    // average of a net-bought line is the sale average's counterpart.
    const QString middle = "SELECT " + middleKeys + ", " + bf + " AS BFQTY, " + average(bf, "B", "T", " > 0") +
                           " AS BFAVG, CASE WHEN " + trades + " > 0 THEN " + trades + " ELSE 0 END AS BUYQTY, CASE WHEN " +
                           trades + " > 0 THEN round(abs(" + of("QP", "T") + " / " + trades +
                           "), 2) ELSE 0 END AS BUYAVG, CASE WHEN " + trades + " < 0 THEN " + trades +
                           " ELSE 0 END AS SALEQTY, " + average(trades, "T", "B", " < 0") + " AS SALEAVG, " + bf +
                           " + " + trades + " AS NETQTY, sum(BROK) AS BROK, sum(MTM) AS MTM FROM (" + halves +
                           ") h GROUP BY " + middleKeys;
    // The lateral query yields at most one price, the lowest if several match, so a line cannot be
    // doubled by the join. LEFT JOIN ... ON true keeps a line without a price; its market rate is
    // null and shows as an empty cell.
    const QString sql =
        "SELECT " + v.shared("dateFrom", dateOf(o.dateFrom), "date") + " AS FDATE, " +
        v.shared("dateTo", dateOf(o.dateTo), "date") + " AS TDATE, n.CLIENTCODE AS CLNT, n.PAR_NAME, n.PAR_ADD1,"
        " n.PAR_ADD2, n.PAR_ADD3, n.PAR_ADD4, n.INSTRUMENT_TYPE AS INS_TYP, n.SYMBOL, n.EXPIRYDATE, n.OPTIONTYPE,"
        " n.STRIKEPRICE, n.SECURITYNAME AS CONTRACT, n.BRANCHIND, n.EXCHANGE, n.BFQTY, n.BFAVG, n.BUYQTY, n.BUYAVG,"
        " n.SALEQTY, n.SALEAVG, n.NETQTY, n.BROK, n.MTM, n.GROUPCLIENT AS GRP, mk.CLOSPRICE AS MKTRATE FROM (" +
        middle + ") n LEFT JOIN LATERAL (SELECT c.CLOSPRICE FROM " + s.table("CODAILYPRICE") + " c WHERE c.WDATE = " +
        v.shared("closDate", dateOf(o.closDate), "date") +
        " AND c.CONTNAME = n.SECURITYNAME AND c.EXCHANGE = n.EXCHANGE AND c.EXPIRYDATE = n.EXPIRYDATE AND"
        // The line's own strike: one contract name may cover several strikes, each with its own price.
        " " + SameSeriesSql("c", "n") + " AND c.INSTRUMENT = n.INSTRUMENT_TYPE"
        " ORDER BY c.CLOSPRICE LIMIT 1) mk ON true";
    return {sql, v.values()};
}

const QStringList& firmSummaryHeadings() {
    static const QStringList headings{"Symbol",    "Contname", "Expiry Date", "Exchange",  "BF Qty.",
                                      "BF Avg.",   "Pur. Qty.", "Pur. Avg.",  "Sale Qty.", "Sale Avg.",
                                      "Net Qty.",  "Brok.",    "Mkt. Rate",   "Gross P/L", "Net P/L"};
    return headings;
}

namespace {

FirmRow mergedRow(const QString& text, bool bold) {
    FirmRow row;
    row.merged = true;
    row.bold = bold;
    row.cells[1] = text;
    return row;
}

FirmRow headingsRow() {
    FirmRow row;
    row.bold = true;
    // Cells count from 1 and the list from 0: cell 15 takes entry 14, "Net P/L".
    for (int c = 1; c <= 15; ++c) row.cells[c] = firmSummaryHeadings()[c - 1];
    return row;
}

}  // namespace

std::vector<FirmRow> firmSummaryTitle(const Session& s, const QString& exchange) {
    return {mergedRow(s.CompanyName, true),
            mergedRow(s.CompanyAdd1 + " " + s.CompanyAdd2, false),
            mergedRow(s.CompanyAdd3 + " " + s.CompanyAdd4, false),
            mergedRow("Commodity Trades Summary", false),
            mergedRow("Exchange :-" + exchange, true),
            headingsRow()};
}

std::vector<FirmRow> ShowData(Session& s, const SummaryOptions& o) {
    const Statement st = NewQrySumNet(s, o);
    std::optional<Transaction> snapshot;
    // Opens a snapshot of its own unless the caller already has a transaction, whose isolation
    // then applies. PostgreSQL accepts the isolation level only before the first query of a
    // transaction, so this must precede the select.
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    // Group and client lead the order because the loop below detects a client's end by comparing
    // neighbours; scattered rows would give a client several headings and totals.
    const auto rows = s.con3.rows(
        "SELECT * FROM (" + st.sql + ") q ORDER BY GRP, CLNT, SYMBOL, EXPIRYDATE, CONTRACT, EXCHANGE, STRIKEPRICE,"
        " OPTIONTYPE", st.params);
    if (snapshot) snapshot->commit();

    std::vector<FirmRow> body;
    // No rows give a single blank row, without headings or totals.
    if (rows.empty()) return {FirmRow{}};
    Sums client, grand;
    QString last;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const QString code = r.text("clnt");
        // The test for the first row is needed because `last` starts empty, and a first client
        // with an empty code would otherwise get no heading.
        if (i == 0 || code != last) {
            FirmRow line = mergedRow("Client:  " + code + "   " + r.text("par_name") + "  (Group - " + r.text("grp") +
                                         ") ",
                                     true);
            line.blue = true;
            body.push_back(line);
            body.push_back(headingsRow());
        }
        const Decimal mtm = r.decimal("mtm"), brok = r.decimal("brok");
        // Net P/L as shown, two places: the sums add the shown values.
        const Decimal netPl = (mtm - brok).rounded(2, RoundingMode::HalfAwayFromZero);
        FirmRow row;
        row.cells[1] = r.text("symbol");
        row.cells[2] = r.text("contract");
        row.cells[3] = r.date(r.columns().indexOf("expirydate")).toString(kDateFormat);
        row.cells[4] = r.text("exchange");
        row.cells[5] = plain(r, "bfqty");
        row.cells[6] = masked(r, "bfavg", 2);
        row.cells[7] = plain(r, "buyqty");
        row.cells[8] = masked(r, "buyavg", 2);
        // The sale quantity arrives negative, so the quantities add up across the line: 5 brought
        // forward and net trades of -8 show a purchase of 0, a sale of -8 and a net of -3.
        row.cells[9] = plain(r, "saleqty");
        row.cells[10] = masked(r, "saleavg", 2);
        row.cells[11] = plain(r, "netqty");
        row.cells[12] = masked(r, "brok", 2);
        row.cells[13] = masked(r, "mktrate", 4);
        row.cells[14] = masked(r, "mtm", 2);
        row.cells[15] = netPl.toText(2);
        body.push_back(row);
        // Set before the look-ahead below, which compares the next row's client with it.
        last = code;
        // The values follow the order of the members in Sums, so mtm lands in `gross`; reordering
        // either one would mix up the totals.
        client.add({r.decimal("bfqty"), r.decimal("buyqty"), r.decimal("saleqty"), r.decimal("netqty"), brok, mtm,
                    netPl});

        const bool lastRecord = i + 1 == rows.size();
        // lastRecord is tested first, so rows[i + 1] is not read past the end.
        if (lastRecord || rows[i + 1].text("clnt") != last) {
            body.push_back(totalsRow("** G Client Totals", client));
            grand.add(client);
            // Emptied after being added to the grand total, so the next client starts from zero.
            client = {};
            // The last client's totals are followed by the grand totals; between clients there are
            // just two spacer rows.
            if (lastRecord) {
                FirmRow gap;
                gap.bold = true;
                body.push_back(gap);
                body.push_back(totalsRow("* Totals", grand));
                body.push_back(FirmRow{});
                body.push_back(FirmRow{});
            } else {
                FirmRow gap;
                gap.bold = true;
                body.push_back(gap);
                body.push_back(FirmRow{});
            }
        }
    }
    return body;
}

std::optional<QString> firmSummaryFilePath(const QString& folder, const SummaryOptions& o) {
    // For 05-03-2024 the name is Confirmation_Consolidated05032024.xlsx. dateFrom is copied first
    // because remove works in place.
    return safeFilePath(folder, "Confirmation_Consolidated" + QString(o.dateFrom).remove('-') + ".xlsx");
}

}  // namespace tarvex::positions
