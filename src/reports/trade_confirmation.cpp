#include "reports/trade_confirmation.h"

#include "common/exchange_params.h"
#include "common/date_format.h"
#include "common/symbol_sql.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "masters/contract_rules.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <optional>

namespace tarvex::reports {

namespace {

const QStringList kCharges{"STAX", "NSETAX", "STAMP", "STAX_TURN", "TAX1", "STAX_TAX1"};

// The trade layer's columns in their order; the charges are 0 here and added by the bill join.
ColumnValues tradeColumns(SqlParams& p, const ConfFilters& f, const QString& from, const QString& to) {
    const QString qty = f.actualQty ? QStringLiteral("f.TRN_QTY / NULLIF(C.MKTLOT, 0)") : QStringLiteral("f.TRN_QTY");
    const QString brok = f.mktRateBasis ? QStringLiteral("0::numeric") : QStringLiteral("f.TRN_BROK");
    // A rupee-converted contract's value carries its currency factor, as the trade book and the bill value it.
    const QString trade = QStringLiteral("f.TRADEPRICE * f.TRN_QTY * f.MULTIPLIER * COALESCE(f.MULTI1, 1)");
    const QString value = f.mktRateBasis ? "abs(" + trade + ")" : "abs(" + trade + " + COALESCE(f.TRN_BROK, 0))";
    // TRN_BROK is the leg's whole brokerage: the net price moves by its share of one unit of price, as the
    // brokerage run prices a value rate; a leg without quantity has no unit to share it over.
    const QString unitBrok =
        "COALESCE(f.TRN_BROK / NULLIF(abs(f.TRN_QTY * COALESCE(f.MULTIPLIER, 1)), 0), f.TRN_BROK)";
    ColumnValues c{
        {"USERID_TIME", p.bind("userIdTime", f.showTimeUser ? "Y" : "N", "text")},
        {"FDATE", from},
        {"TDATE", to},
        {"TRADE_TIME", "f.TRADE_TIME"},
        {"CLNT", "f.CLIENTCODE"},
        {"PAR_NAME", "pt.PAR_NAME"},
        {"INS_TYP", "f.INSTRUMENT_TYPE"},
        // Some trade files leave blanks about the symbol: a leg shows, sorts and is picked by its symbol trimmed.
        {"SYMBOL", SymbolSql("f.SYMBOL")},
        {"EXPIRYDATE", "f.EXPIRYDATE"},
        {"TRADE_DATE", "f.TRADE_DATE"},
        {"TR_ST", "f.TRADESTATUS"},
        {"MULTIPLIER", "f.MULTIPLIER"},
        {"TRN_QTY", qty},
        {"BUYQTY", "CASE WHEN f.TRN_QTY > 0 THEN abs(f.TRN_QTY) ELSE 0 END"},
        {"SALEQTY", "CASE WHEN f.TRN_QTY < 0 THEN abs(f.TRN_QTY) ELSE 0 END"},
        {"TRADEPRICE", "f.TRADEPRICE"},
        {"NETPRICE", "round(CASE WHEN f.TRN_QTY > 0 THEN f.TRADEPRICE + " + unitBrok + " ELSE f.TRADEPRICE - " +
                         unitBrok + " END, 4)"},
        {"BROK", brok},
        {"PVALUE", "CASE WHEN f.TRN_QTY > 0 THEN " + value + " ELSE 0 END"},
        {"SVALUE", "CASE WHEN f.TRN_QTY < 0 THEN " + value + " ELSE 0 END"},
        {"OPTIONTYPE", "f.OPTIONTYPE"},
        {"STRIKEPRICE", "f.STRIKEPRICE"},
        {"CONTRACT", "f.SECURITYNAME"},
        {"GROUPCLIENT", "pt.GROUPCLIENT"},
        {"COMPANY", "PA.COMPANY"},
        {"ADD1", "PA.ADD1"},
        {"ADD2", "PA.ADD2"},
        {"ADD3", "PA.ADD3"},
        {"ADD4", "PA.ADD4"},
        {"PHNOS", "PA.PHNOS"},
        {"BRANCHIND", "pt.BRANCHIND"},
        {"EXCHANGE", "f.EXCHANGE"},
        {"TRN_SLNO", "f.TRN_SLNO"},
        {"USERID", "f.USERID"},
        {"ORGCLIENTID", "f.ORGCLIENTID"},
        {"PHNOS1", "pt.PHNOS"},
    };
    for (const QString& charge : kCharges) c.push_back({charge, "0::numeric"});
    c.push_back({"SHOW_BROK", p.bind("showBrok", f.showBrok ? "Y" : "N", "text")});
    c.push_back({"REMARK", "f.REMARK"});
    return c;
}

QString selectList(const ColumnValues& columns) {
    QStringList items;
    for (const auto& [name, expression] : columns) items << expression + " AS " + name;
    return items.join(", ");
}

// The optional conditions, in the window's order.
QString conditions(SqlParams& p, const ConfFilters& f) {
    QString where;
    const auto add = [&](const QString& condition) { where += " AND " + condition; };
    if (!f.branch.isEmpty()) add("pt.BRANCHIND = " + p.bind("branch", f.branch, "text"));
    if (!f.exchangeTrades && !f.clearingCode.isEmpty())
        add("f.CLIENTCODE IS DISTINCT FROM " + p.bind("clearingCode", f.clearingCode, "text"));
    if (!f.userId.isEmpty()) add("f.USERID = " + p.bind("userId", f.userId, "text"));
    // The lower bound alone is never a range: an empty To box binds NULL and matches nothing.
    if (!f.dealFrom.isEmpty())
        add("f.REMARK BETWEEN " + p.bind("dealFrom", f.dealFrom, "text") + " AND " + p.bind("dealTo", f.dealTo, "text"));
    if (!f.clientFrom.isEmpty())
        add("pt.PAR_CODE BETWEEN " + p.bind("clientFrom", f.clientFrom, "text") + " AND " +
            p.bind("clientTo", f.clientTo, "text"));
    if (f.ignoreBfCf) add(StatusNotInSql("f.TRADESTATUS", {"BF", "CF"}));
    if (!f.includeCl) add(StatusNotInSql("f.TRADESTATUS", {"CL"}));
    if (!f.contract.isEmpty()) add("f.SECURITYNAME = " + p.bind("contract", f.contract, "text"));
    if (!f.group.isEmpty()) add("pt.GROUPCLIENT = " + p.bind("group", f.group, "text"));
    if (!f.symbol.trimmed().isEmpty())
        add(SymbolSql("f.SYMBOL") + " = " + p.bind("symbol", f.symbol.trimmed(), "text"));
    if (!f.expiry.isEmpty()) add("f.EXPIRYDATE = " + dayTextParam(p, "expiry", f.expiry));
    return where;
}

std::optional<Decimal> numberOf(const Row& row, const QString& column) {
    const QString text = row.text(column);
    if (text.isEmpty()) return std::nullopt;
    return Decimal::fromText(text);
}

QString formatted(const Row& row, const QString& column, int places) {
    return numberOf(row, column).value_or(Decimal()).toText(places);
}

// A shown amount, as the totals add it: the totals then equal the rows above them.
Decimal shownAmount(const Row& row, const QString& column, int places) {
    return Decimal::fromText(formatted(row, column, places));
}

struct ConfSums {
    Decimal qty, debit, credit, brok;
    void add(const ConfSums& o) {
        qty = qty + o.qty;
        debit = debit + o.debit;
        credit = credit + o.credit;
        brok = brok + o.brok;
    }
};

ConfGridLine totalLine(ConfGridLine::Kind kind, const QString& label, const ConfSums& sums) {
    QStringList cells(15);
    cells[2] = label;
    cells[7] = sums.qty.toText(0);
    cells[9] = sums.brok.toText(2);
    cells[11] = sums.debit.toText(2);
    cells[12] = sums.credit.toText(2);
    return {kind, cells, false};
}

}  // namespace

ConfStatement GetConfQry(const Session& s, const ConfFilters& f) {
    SqlParams p;
    const QString from = dayTextParam(p, "from", f.fromDate);
    const QString to = dayTextParam(p, "to", f.toDate);
    const ColumnValues columns = tradeColumns(p, f, from, to);
    // One master row and one settings row of a client, so that a code stored twice gives no leg twice.
    QString trades = "SELECT " + selectList(columns) + " FROM " + s.table("COTRNMAST") + " f JOIN " +
                     OneClientSettingsRows(s, {}) + " p ON f.CLIENTCODE = p.PARTY_CD AND f.EXCHANGE = p.EXCHANGE JOIN " +
                     LatestParaRows(s, "ADD1, ADD2, ADD3, ADD4, COMPANY, PHNOS") + " PA ON p.EXCHANGE = PA.EXCHANGE JOIN " +
                     OneClientRows(s, "PAR_NAME, BRANCHIND, GROUPCLIENT, PHNOS") +
                     // The master may list a contract twice: one row of it, the last entered, so no leg comes twice.
                     " pt ON pt.PAR_CODE = p.PARTY_CD JOIN " + LatestContractRows(s, "MKTLOT") +
                     " C ON C.EXCHANGE = f.EXCHANGE AND f.SECURITYNAME = C.CONTNAME WHERE f.TRADE_DATE BETWEEN " + from +
                     " AND " + to + " AND p.EXCHANGE = " + p.bind("exchange", f.exchange, "text") +
                     " AND COALESCE(f.REMARK, '') <> 'PS03'" + conditions(p, f);
    if (f.mktRateBasis) return {trades, p.values()};

    // The period's day bills of each client, futures and options, summed once and joined to every leg of the client.
    QStringList outer, sums;
    for (const auto& [name, expression] : columns) {
        if (kCharges.contains(name)) outer << "COALESCE(B." + name + ", 0) AS " + name;
        else outer << "A." + name;
    }
    for (const QString& charge : kCharges) sums << "SUM(COALESCE(" + charge + ", 0)) AS " + charge;
    const QString sql = "SELECT " + outer.join(", ") + " FROM (" + trades + ") A LEFT JOIN (SELECT CLIENTID, EXCHANGE, " +
                        sums.join(", ") + " FROM " + s.table("COBILL") + " WHERE EXCHANGE = " + p["exchange"] +
                        " AND BDATE BETWEEN " + from + " AND " + to +
                        " AND (BILLNO LIKE 'DLYMTM%' OR BILLNO LIKE 'DLYEXP%' OR BILLNO LIKE 'OPTDLY%' OR"
                        " BILLNO LIKE 'OPTEXP%') GROUP BY CLIENTID, EXCHANGE) B"
                        " ON B.CLIENTID = A.CLNT AND B.EXCHANGE = A.EXCHANGE";
    return {sql, p.values()};
}

QString confSeries(const QString& instrument, const QString& contract, const QString& strike, const QString& type) {
    // An option contract's name holds neither its strike nor its type: the series is the name with both.
    return "CASE WHEN " + instrument + " LIKE 'OPT%' THEN concat_ws(' ', " + contract + ", trim_scale(" + strike +
           "), " + type + ") ELSE " + contract + " END";
}

ConfStatement gridStatement(const ConfStatement& statement) {
    // The group is the joined account's own, so it needs no second look-up.
    return {"SELECT Q.*, COALESCE(NULLIF(Q.GROUPCLIENT, ''), '*') AS GRP FROM (" + statement.sql +
                ") Q ORDER BY Q.CLNT, Q.TRADE_DATE, Q.INS_TYP, Q.SYMBOL, Q.EXPIRYDATE, Q.OPTIONTYPE, Q.STRIKEPRICE, GRP,"
                " Q.TRN_SLNO",
            statement.params};
}

ConfStatement confirmationStatement(const ConfStatement& statement, ConfLayout layout) {
    // What the layouts print, and the client's group that "Make Folder" shows: a long day's rows carry no more.
    static const QStringList printed{
        "COMPANY",  "ADD1",     "ADD2",   "ADD3",      "ADD4",       "PHNOS",     "EXCHANGE",   "FDATE",
        "TDATE",    "CLNT",     "PAR_NAME", "PHNOS1",  "TRADE_DATE", "CONTRACT",  "TRADE_TIME", "USERID",
        "BUYQTY",   "SALEQTY",  "TRADEPRICE", "BROK",  "NETPRICE",   "PVALUE",    "SVALUE",     "STAX",
        "NSETAX",   "STAMP",    "STAX_TURN", "TAX1",   "STAX_TAX1",  "USERID_TIME", "SHOW_BROK"};
    // The values summed under the legs are printed to the paisa: each leg's is rounded so, so that a total is the
    // sum of the values printed above it.
    static const QStringList summed{"PVALUE", "SVALUE"};
    QStringList columns;
    for (const QString& c : printed) columns << (summed.contains(c) ? "round(Q." + c + ", 2) AS " + c : "Q." + c);
    columns << "COALESCE(NULLIF(Q.GROUPCLIENT, ''), '*') AS GRP" << confSeries("Q.INS_TYP", "Q.CONTRACT", "Q.STRIKEPRICE", "Q.OPTIONTYPE") + " AS SERIES";
    const QString order = layout == ConfLayout::DateContract ? QStringLiteral("Q.CLNT, Q.TRADE_DATE, SERIES, Q.TRN_SLNO")
                                                             : QStringLiteral("Q.CLNT, SERIES, Q.TRADE_DATE, Q.TRN_SLNO");
    return {"SELECT " + columns.join(", ") + " FROM (" + statement.sql + ") Q ORDER BY " + order, statement.params};
}

report::ReportTable confirmationRows(Session& s, const ConfStatement& statement, ConfLayout layout) {
    const ConfStatement rows = confirmationStatement(statement, layout);
    return report::ReportTable::fromQuery(s.con3, rows.sql, rows.params);
}

const QStringList& confCaptions() {
    static const QStringList captions{"Trade Date", "Trade Time", "Symbol", "StrikePrice", "Opt Type",
                                      "Expiry Date", "Type",       "Qty.",   "Trade Price", "Brok.",
                                      "Net Price",  "Debit",      "Credit", "User Id",     "Exchange"};
    return captions;
}

std::vector<ConfGridLine> confGridLines(const std::vector<Row>& rows) {
    std::vector<ConfGridLine> lines;
    ConfSums client, grand;
    QString previous;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const QString code = row.text("CLNT");
        if (i == 0 || code != previous) {
            QStringList heading(15);
            heading[0] = "Client:  " + code + "   " + row.text("PAR_NAME");
            lines.push_back({ConfGridLine::Kind::Heading, heading, true});
            lines.push_back({ConfGridLine::Kind::Captions, confCaptions(), true});
        }
        const QString status = row.text("TR_ST");
        const QString expiry = dateText(row.date("EXPIRYDATE"));
        const std::optional<Decimal> qty = numberOf(row, "TRN_QTY");
        lines.push_back({ConfGridLine::Kind::Detail,
                         {dateText(row.date("TRADE_DATE")), row.text("TRADE_TIME"), row.text("SYMBOL"),
                          formatted(row, "STRIKEPRICE", 4), row.text("OPTIONTYPE"), expiry.isEmpty() ? "0" : expiry,
                          status == "11" ? "OPEN" : status, qty ? qty->toExactText() : "0",
                          formatted(row, "TRADEPRICE", 4), formatted(row, "BROK", 2), formatted(row, "NETPRICE", 4),
                          formatted(row, "PVALUE", 2), formatted(row, "SVALUE", 2), row.text("USERID"),
                          row.text("EXCHANGE")},
                         false});
        client.add({qty.value_or(Decimal()), shownAmount(row, "PVALUE", 2), shownAmount(row, "SVALUE", 2),
                    shownAmount(row, "BROK", 2)});
        previous = code.isEmpty() ? QStringLiteral("*") : code;
        const bool last = i + 1 == rows.size();
        if (!last && rows[i + 1].text("CLNT") == code) continue;
        lines.push_back(totalLine(ConfGridLine::Kind::ClientTotal, "** G Client Totals", client));
        lines.back().bold = true;
        grand.add(client);
        client = {};
        lines.push_back({ConfGridLine::Kind::Blank, QStringList(15), true});
        if (last) {
            lines.push_back(totalLine(ConfGridLine::Kind::GrandTotal, "* Totals", grand));
            lines.back().bold = true;
        } else {
            lines.push_back({ConfGridLine::Kind::Blank, QStringList(15), false});
        }
    }
    return lines;
}

QStringList confExpiryDates(Session& s, const QString& exchange, const QDate& tradeDate) {
    QStringList dates;
    for (const Row& row : s.con3.rows("SELECT DISTINCT EXPIRYDATE FROM " + s.table("COTRNMAST") +
                                          " WHERE TRADE_DATE = $1 AND EXCHANGE = $2 AND EXPIRYDATE IS NOT NULL"
                                          " ORDER BY EXPIRYDATE",
                                      {tradeDate, exchange}))
        dates << row.date("EXPIRYDATE").toString(kDateFormat);
    return dates;
}

std::vector<Row> dateWiseRows(Session& s, const DateWiseFilters& f) {
    SqlParams p;
    const QString from = dayTextParam(p, "from", f.fromDate);
    const QString to = dayTextParam(p, "to", f.toDate);
    QString where = " WHERE f.EXPIRYDATE >= " + from + " AND f.TRADE_DATE BETWEEN " + from + " AND " + to;
    if (!f.client.isEmpty()) where += " AND f.CLIENTCODE = " + p.bind("client", f.client, "text");
    if (f.ignoreCl) where += " AND " + StatusNotInSql("f.TRADESTATUS", {"CL"});
    if (f.ignoreBfCf) where += " AND " + StatusNotInSql("f.TRADESTATUS", {"BF", "CF"});
    // A stable order for the grid: by day, client, symbol and expiry. A leg is of its symbol trimmed.
    const QString symbol = SymbolSql("f.SYMBOL");
    return s.con3.rows(
        "SELECT f.CLIENTCODE, " + symbol + " AS SYMBOL, pt.PAR_NAME, f.EXPIRYDATE, f.TRADE_DATE,"
        " SUM(CASE WHEN f.TRN_QTY > 0 THEN f.TRN_QTY ELSE 0 END) AS PURQTY,"
        " SUM(CASE WHEN f.TRN_QTY < 0 THEN f.TRN_QTY ELSE 0 END) AS SALEQTY, SUM(f.TRN_QTY) AS NETQTY FROM " +
            s.table("COTRNMAST") + " f JOIN " + OneClientRows(s, "PAR_NAME") + " pt ON f.CLIENTCODE = pt.PAR_CODE" +
            where +
            " GROUP BY f.CLIENTCODE, " + symbol + ", f.EXPIRYDATE, f.TRADE_DATE, pt.PAR_NAME"
            " ORDER BY f.TRADE_DATE, f.CLIENTCODE, " + symbol + ", f.EXPIRYDATE",
        p.values());
}

}  // namespace tarvex::reports
