#include "positions/net_position_charges.h"

#include "charges/taxes.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/symbol_sql.h"
#include "masters/client_ranges.h"
#include "masters/client_tables.h"
#include "masters/contract_rules.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/program_folder.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "platform/text_codec.h"
#include "positions/net_position_fields.h"
#include "positions/net_position_report.h"

#include <QDate>
#include <QDir>

namespace tarvex::positions {
namespace {

using report::Field;
using report::Line;

// Binds each value once under its name, however many parts use it.
class ChargeValues {
public:
    QString text(const QString& name, const QString& value) { return params_.shared(name, value, "text"); }
    QString date(const QString& name, const QString& value) { return params_.shared(name, dateOf(value), "date"); }
    QString number(const QString& name, const Decimal& value) {
        return params_.shared(name, value.toSqlText(), "numeric");
    }
    const QVariantList& values() const { return params_.values(); }

private:
    SqlParams params_;
};

// A future's legs, as the price of its series reads them: an empty option type is a future's "FX".
const QString kFutureLeg = SeriesTypeSql("l.ot") + " = 'FX'";

// The legs' own filters shared by both statements: the exchange, the client, the index.
QStringList legFilters(ChargeValues& v, const ChargesOptions& o) {
    QStringList where{"t.EXCHANGE = " + v.text("exchange", o.exchange)};
    if (!o.client.isEmpty()) where << "t.CLIENTCODE = " + v.text("client", o.client);
    if (o.index == IndexType::Future) where << "left(t.INSTRUMENT_TYPE, 3) = 'FUT'";
    if (o.index == IndexType::Option) where << "left(t.INSTRUMENT_TYPE, 3) = 'OPT'";
    return where;
}

// The branch restriction on the client's account.
QStringList branchFilter(const Session& s, ChargeValues& v) {
    if (s.USERFLAG == "BRANCH") return {"pm.BRANCHIND = " + v.text("branch", s.BRANCHNAME)};
    if (s.USERFLAG == "SUBBRANCH") return {"pm.GROUPCLIENT = " + v.text("subBranch", s.subbranchname)};
    return {};
}

// The legs' client ranges, each range's positions grouped whole by one server process. A position is one
// client's, so the ranges' rows together are the statement's rows.
QStringList legRanges(Session& s, ChargeValues& v, CodelessLegs codeless) {
    return clientRanges(s, [&v](const QString& name, const QString& code) { return v.text(name, code); }, codeless);
}

// The legs summed first per client, contract, series and factor (every sum below adds up across such groups), so
// that the joins and the final grouping see one row a client and contract, not one a leg. q the signed quantity,
// v the leg value, b the brokerage (none counts 0); pu, su and nu the bought, sold and net quantities. With
// `units`, the legs whose UNIT is set and not 0 are summed apart for each UNIT and quantity, as uu, uq and their
// count n (empty uu for the other legs), so that which of the two counts is told once a group, not once a leg.
// A currency pair's values, turnover and mark-to-market (nf, the net quantity at the factor) take its factor f
// (the euro or pound rate of the leg's day), as its bill does, once a group rather than once a leg: the bought and
// sold values are summed without their brokerage for it. Its average rate and exposure stay in the pair's price,
// as the net position's do. Some trade files leave blanks about the symbol: a leg is of its symbol trimmed, as the
// fee rows name it.
QString legSums(const Session& s, const QStringList& where, bool units) {
    const QString q = "t.TRN_QTY", v = "t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER", b = "COALESCE(t.TRN_BROK, 0)";
    const QString uu = "CASE WHEN COALESCE(t.UNIT, 0) <> 0 THEN t.UNIT END";
    const QString uq = "CASE WHEN COALESCE(t.UNIT, 0) <> 0 THEN t.TRN_QTY END";
    const QString keys = "code, exchange, contract, strike, ot, symbol, expiry, m, pu, su, nu, nq, qnp, vb, b" +
                         QString(units ? ", uu, uq, n" : "");
    return "SELECT " + keys + ", g.pw * g.f + g.pb AS pv, g.sw * g.f - g.sb AS sv, (g.sw - g.pw) * g.f - g.b AS nv,"
           " g.nq * g.f AS nf, g.tv * g.f AS tv FROM ("
           "SELECT t.CLIENTCODE AS code, t.EXCHANGE AS exchange, t.SECURITYNAME AS contract, t.STRIKEPRICE AS strike,"
           " t.OPTIONTYPE AS ot, " + SymbolSql("t.SYMBOL") + " AS symbol, t.EXPIRYDATE AS expiry, t.MULTIPLIER AS m,"
           " COALESCE(t.MULTI1, 1) AS f,"
           " sum(CASE WHEN " + q + " > 0 THEN " + q + " ELSE 0 END) AS pu,"
           " sum(CASE WHEN " + q + " > 0 THEN " + v + " ELSE 0 END) AS pw,"
           " sum(CASE WHEN " + q + " > 0 THEN " + b + " ELSE 0 END) AS pb,"
           " sum(CASE WHEN " + q + " < 0 THEN abs(" + q + ") ELSE 0 END) AS su,"
           " sum(CASE WHEN " + q + " < 0 THEN abs(" + v + ") ELSE 0 END) AS sw,"
           " sum(CASE WHEN " + q + " < 0 THEN " + b + " ELSE 0 END) AS sb,"
           " sum(" + q + ") AS nu, sum(" + q + ") AS nq, sum(" + q + " * t.NETPRICE) AS qnp,"
           " sum(" + v + " + " + b + ") AS vb, sum(" + b + ") AS b,"
           " sum(CASE WHEN t.TRADESTATUS IN ('11', '12') THEN abs(" + q + ") * t.TRADEPRICE * t.MULTIPLIER ELSE 0"
           " END) AS tv" + (units ? ", " + uu + " AS uu, " + uq + " AS uq, count(*) AS n" : QString()) + "\nFROM " +
           s.table("COTRNMAST") + " t\nWHERE " + where.join(" AND ") +
           "\nGROUP BY t.CLIENTCODE, t.EXCHANGE, t.SECURITYNAME, t.STRIKEPRICE, t.OPTIONTYPE, " + SymbolSql("t.SYMBOL") +
           ","
           " t.EXPIRYDATE, t.MULTIPLIER, COALESCE(t.MULTI1, 1)" + (units ? ", " + uu + ", " + uq : QString()) + ") g";
}

// One current fee row a client, as the charge calculator chooses: the client's own row of the leg's symbol,
// else its own row without a symbol, else its own stored last; then the exchange's default in the same order.
// Normal rows before same-day ones. Each is inlined into the statement of every client range, and none ends in a
// LIMIT: either would keep those statements off the server's workers.
QString feeRowSources(const Session& s, ChargeValues& v, const QString& exchange) {
    const QString rows = "FROM " + s.table("MARGINTABLE") + " WHERE EXCHANGE = " + v.text("exchange", exchange) +
                         " AND DATETO = DATE '2050-12-31'";
    const QString own = " AND COALESCE(CLIENTCODE, '') <> ''", common = " AND COALESCE(CLIENTCODE, '') = ''";
    const QString ofSymbol = " AND COALESCE(SYMBOL, '') <> ''";
    const QString order = "COALESCE(SYMBOL, '') <> '', COALESCE(TYPE, 'NORMAL') <> 'NORMAL', ROW_ID DESC";
    return "own_sym AS NOT MATERIALIZED (SELECT DISTINCT ON (CLIENTCODE, SYMBOL) CLIENTCODE, SYMBOL,"
           " TRANSACTION_FEE_PERLAKH AS rate " + rows + own + ofSymbol + " ORDER BY CLIENTCODE, SYMBOL, " + order +
           "),\n"
           "own_any AS NOT MATERIALIZED (SELECT DISTINCT ON (CLIENTCODE) CLIENTCODE, TRANSACTION_FEE_PERLAKH AS rate " +
           rows + own + " ORDER BY CLIENTCODE, " + order + "),\n"
           "def_sym AS NOT MATERIALIZED (SELECT DISTINCT ON (SYMBOL) SYMBOL, TRANSACTION_FEE_PERLAKH AS rate " + rows +
           common + ofSymbol + " ORDER BY SYMBOL, " + order + "),\n"
           // The rows are of one exchange: its first row.
           "def_any AS NOT MATERIALIZED (SELECT DISTINCT ON (EXCHANGE) TRANSACTION_FEE_PERLAKH AS rate " + rows +
           common + " ORDER BY EXCHANGE, " + order + ")";
}

}  // namespace

const QStringList& netPositionChargesAsOnColumns() {
    static const QStringList columns{"Exchange", "FDate",      "ClosDate", "CODE",     "NAME",      "SYMBOL",
                                     "EXPIRYDATE", "EXCHANGE", "MULTIPLIER", "PURQTY", "PUR_VALUE", "SALEQTY",
                                     "SALE_VALUE", "NET_QTY",  "NET_VALUE", "FUT_EXPO", "AVGRATE",  "CLOSE_RATE",
                                     "MTM",        "BROK",     "STAX",      "TURNOVER", "TURNPER"};
    return columns;
}

const QStringList& netPositionChargesRangeColumns() {
    static const QStringList columns{"Exchange", "FDate",    "TDate",    "ClosDate", "CODE",     "NAME",
                                     "SECURITYNAME", "STRK", "MULTIPLIER", "PURQTY", "PUR_VALUE", "SALEQTY",
                                     "SALE_VALUE", "NET_QTY", "NET_VALUE", "FUT_EXPO", "OPT_EXPO", "CLOSE_RATE",
                                     "AVGRATE",    "MTM",     "BROK",     "NSETAX",   "STT",      "OTHER"};
    return columns;
}

Statement netPositionChargesAsOn(Session& s, const ChargesOptions& o, const Decimal& staxRate) {
    ChargeValues v;
    const QString exchange = v.text("exchange", o.exchange);
    const QString fdate = v.date("dateFrom", o.dateFrom), clos = v.date("closPriceDate", o.closPriceDate);
    QStringList where = legFilters(v, o);
    where << "t.EXPIRYDATE >= " + fdate << "t.TRADE_DATE <= " + fdate;
    if (!o.includeBfCf) where << "t.TRADESTATUS IN ('11', '12', 'CL')";
    // Option bill posting stores every leg's lot count of its day in UNIT: lots, not units, which summed beside
    // the units of other days' legs give a wrong net, even of the wrong sign. Such a UNIT counts as TRN_QTY; only a
    // UNIT of another kind is the leg's unit quantity. Of a contract listed twice, either lot made the count. The
    // lots are joined to the legs' sums: joined to the legs themselves they kept the statement off the workers.
    const QString ownUnit = "l.uu IS NOT NULL AND (k.CONTNAME IS NULL OR l.uu NOT IN (" +
                            LotCountSql("l.uq", "k.lo") + ", " + LotCountSql("l.uq", "k.hi") + "))";
    const auto units = [&](const QString& own, const QString& traded) {
        return "sum(CASE WHEN " + ownUnit + " THEN " + own + " ELSE " + traded + " END)";
    };
    const QString netUnits = units("l.uu * l.n", "l.nu");

    // The price of the leg's own strike and type, so that an option leg counts once.
    QString from =
        " l LEFT JOIN (SELECT CONTNAME, min(COALESCE(NULLIF(MKTLOT, 0), 1000)) AS lo, max(COALESCE(NULLIF(MKTLOT, 0),"
        " 1000)) AS hi FROM " + s.table("COCONTRACTS") + " WHERE EXCHANGE = " + exchange +
        " GROUP BY CONTNAME) k ON k.CONTNAME = l.contract"
        " LEFT JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = l.code"
        " LEFT JOIN " + OneClientSettingsRows(s, "TRANSACTIONFEEAPPLIED") +
        " fx ON fx.PARTY_CD = l.code AND fx.EXCHANGE = l.exchange"
        " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.WDATE = " + clos + " AND cp.CONTNAME = l.contract"
        " AND cp.EXCHANGE = l.exchange AND " + SameSeriesSql("cp.STRIKEPRICE", "cp.OPTIONTYPE", "l.strike", "l.ot") +
        " LEFT JOIN own_sym os ON os.CLIENTCODE = l.code AND os.SYMBOL = l.symbol"
        " LEFT JOIN own_any oa ON oa.CLIENTCODE = l.code"
        " LEFT JOIN def_sym ds ON ds.SYMBOL = l.symbol"
        " LEFT JOIN def_any da ON true";
    const QStringList branch = branchFilter(s, v);
    if (!branch.isEmpty()) from += "\nWHERE " + branch.join(" AND ");

    const QString close = "COALESCE(cp.CLOSPRICE, 0)";
    const QString fee = "CASE WHEN fx.TRANSACTIONFEEAPPLIED = 'C' THEN COALESCE(os.rate, oa.rate, ds.rate, da.rate, 0)"
                        " ELSE 0 END";
    const QString sumQ = "sum(l.nq)";
    const ColumnValues columns{
        {"Exchange", exchange},
        {"FDate", fdate},
        {"ClosDate", clos},
        {"CODE", "l.code"},
        {"NAME", "COALESCE(pm.PAR_NAME, '')"},
        {"SYMBOL", "l.symbol"},
        {"EXPIRYDATE", "l.expiry"},
        {"EXCHANGE", "l.exchange"},
        {"MULTIPLIER", "l.m"},
        {"PURQTY", units("CASE WHEN l.uu > 0 THEN l.uu * l.n ELSE 0 END", "l.pu")},
        {"PUR_VALUE", "sum(l.pv)"},
        {"SALEQTY", units("CASE WHEN l.uu < 0 THEN -l.uu * l.n ELSE 0 END", "l.su")},
        {"SALE_VALUE", "sum(l.sv)"},
        {"NET_QTY", netUnits},
        {"NET_VALUE", "sum(l.nv)"},
        {"FUT_EXPO", "CASE WHEN " + kFutureLeg + " AND " + sumQ + " <> 0 THEN abs(sum(l.nq * " + close + ")) ELSE 0 END"},
        {"AVGRATE", "CASE WHEN " + sumQ + " = 0 THEN 0 ELSE round(abs(sum(l.qnp)) / abs(" + sumQ + "), 2) END"},
        {"CLOSE_RATE", close},
        {"MTM", "sum(l.nf) * l.m * " + close + " + sum(l.nv)"},
        {"BROK", "sum(l.b)"},
        {"STAX", "sum(l.b * " + v.number("staxRate", staxRate) + ")"},
        {"TURNOVER", "sum(l.tv)"},
        {"TURNPER", fee},
    };
    // Each strike a position of its own: two strikes closing at one price are never netted.
    QString groups = "\nGROUP BY l.code, pm.PAR_NAME, l.symbol, l.expiry, l.exchange, l.m, l.ot, l.strike, " + close +
                     ", " + fee;
    if (o.openOnly) groups += "\nHAVING " + netUnits + " <> 0";
    // A leg without a client is listed, under no name.
    QStringList parts;
    for (const QString& range : legRanges(s, v, CodelessLegs::Listed))
        parts << "(SELECT " + quotedSelectList(columns) + "\nFROM (" + legSums(s, QStringList{range} + where, true) +
                     ")" + from + groups + ")";
    return {"WITH " + feeRowSources(s, v, o.exchange) + "\n" + parts.join("\nUNION ALL\n"), v.values()};
}

Statement netPositionChargesRange(Session& s, const ChargesOptions& o, const QString& staxCd,
                                  const QString& nseTaxCd) {
    ChargeValues v;
    const QString exchange = v.text("exchange", o.exchange);
    const QString fdate = v.date("dateFrom", o.dateFrom), tdate = v.date("dateTo", o.dateTo);
    const QString clos = v.date("closPriceDate", o.closPriceDate);
    QStringList where = legFilters(v, o);
    where << "t.TRADE_DATE BETWEEN " + fdate + " AND " + tdate;
    // An empty status fails this test too, as it fails the as-on one.
    if (!o.includeBfCf) where << "t.TRADESTATUS NOT IN ('BF', 'CF')";

    // The client's account is required here. Only futures get a closing price: the price row must be of type
    // "FX" (empty counts as "FX").
    QString from = " l JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = l.code"
                   " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.WDATE = " + clos +
                   " AND cp.CONTNAME = l.contract AND cp.EXCHANGE = " + exchange + " AND " +
                   SeriesTypeSql("cp.OPTIONTYPE") + " = 'FX' AND " +
                   SameSeriesSql("cp.STRIKEPRICE", "cp.OPTIONTYPE", "l.strike", "l.ot");
    const QStringList branch = branchFilter(s, v);
    if (!branch.isEmpty()) from += "\nWHERE " + branch.join(" AND ");

    const QString close = "COALESCE(cp.CLOSPRICE, 0)";
    const QString sumQ = "sum(l.nq)", sumQmc = sumQ + " * l.m * " + close;
    const ColumnValues positions{
        {"CODE", "l.code"},
        {"NAME", "pm.PAR_NAME"},
        {"SECURITYNAME", "l.contract"},
        {"STRK", "l.strike"},
        {"MULTIPLIER", "l.m"},
        {"PURQTY", "sum(l.pu)"},
        {"PUR_VALUE", "sum(l.pv)"},
        {"SALEQTY", "sum(l.su)"},
        {"SALE_VALUE", "sum(l.sv)"},
        {"NET_QTY", sumQ},
        {"NET_VALUE", "sum(l.nv)"},
        {"FUT_EXPO", "CASE WHEN " + kFutureLeg + " AND " + sumQ + " <> 0 THEN abs(" + sumQmc + ") ELSE 0 END"},
        {"OPT_EXPO", "CASE WHEN l.strike > 0 AND " + sumQ + " < 0 THEN abs(" + sumQmc + ") ELSE 0 END"},
        {"CLOSE_RATE", close},
        // A multiplier of 0 would divide by 0: such a row shows 0.
        {"AVGRATE", "CASE WHEN " + sumQ + " = 0 THEN 0 ELSE COALESCE(round(abs(sum(l.vb)) / NULLIF(abs(" + sumQ +
                        " * l.m), 0), 2), 0) END"},
        {"MTM", "sum(l.nf) * l.m * " + close + " + sum(l.nv)"},
    };
    QString groups = "\nGROUP BY l.code, pm.PAR_NAME, l.contract, l.strike, l.m, l.ot, " + close;
    if (o.openOnly) groups += "\nHAVING " + sumQ + " <> 0";
    // The join to the account drops a leg without a client.
    QStringList parts;
    for (const QString& range : legRanges(s, v, CodelessLegs::Dropped))
        parts << "(SELECT " + quotedSelectList(positions) + "\nFROM (" + legSums(s, QStringList{range} + where, false) +
                     ")" + from + groups + ")";

    // The client's totals for the period, once a client, on each of its rows. The totals are of every client a
    // position may be of, the chosen one or the branch's: the positions' own list would keep the statement off
    // the server's workers.
    const QString ledger = s.table("PARTYTRN");
    const auto clientTests = [&](const QString& column) {
        QString tests;
        if (!o.client.isEmpty()) tests += " AND " + column + " = " + v.text("client", o.client);
        if (!branch.isEmpty())
            tests += " AND " + column + " IN (SELECT pm.PAR_CODE FROM " + s.table("PARTYMST") + " pm WHERE " +
                     branch.join(" AND ") + ")";
        return tests;
    };
    const QString period = " AND TR_DATE BETWEEN " + fdate + " AND " + tdate;
    const QString totals =
        "brok AS (SELECT ETAX_CLIENT AS code, sum(CREDIT) AS amount FROM " + ledger + " WHERE EXCHANGE = " + exchange +
        " AND PARTY_CD = " + v.text("staxCd", staxCd) + period + " AND TRN_TYPE = 'F'" + clientTests("ETAX_CLIENT") +
        " GROUP BY ETAX_CLIENT),\n"
        "fee AS (SELECT ETAX_CLIENT AS code, sum(CREDIT) AS amount FROM " + ledger + " WHERE EXCHANGE = " + exchange +
        " AND PARTY_CD = " + v.text("nseTaxCd", nseTaxCd) + period + " AND TRN_TYPE = 'F'" +
        clientTests("ETAX_CLIENT") + " GROUP BY ETAX_CLIENT),\n"
        "other AS (SELECT PARTY_CD AS code, sum(DEBIT) AS amount FROM " + ledger + " WHERE EXCHANGE = " + exchange +
        " AND SCRIPCD = 'F&OSTM'" + clientTests("PARTY_CD") + " GROUP BY PARTY_CD),\n"
        "stt AS (SELECT PARTY_CD AS code, sum(DEBIT) AS amount FROM " + ledger + " WHERE EXCHANGE = " + exchange +
        " AND BILLNO = 'FSTT'" + period + clientTests("PARTY_CD") + " GROUP BY PARTY_CD)";

    ColumnValues columns{{"Exchange", exchange}, {"FDate", fdate}, {"TDate", tdate}, {"ClosDate", clos}};
    for (const QString& name : columnNames(positions)) columns.push_back({name, "p.\"" + name + "\""});
    columns.insert(columns.end(), {{"BROK", "COALESCE(b.amount, 0)"},
                                   {"NSETAX", "COALESCE(f.amount, 0)"},
                                   {"STT", "COALESCE(x.amount, 0)"},
                                   {"OTHER", "COALESCE(o.amount, 0)"}});
    const QString sql = "WITH " + totals + "\nSELECT " + quotedSelectList(columns) + "\nFROM (" +
                        parts.join("\nUNION ALL\n") + ") p LEFT JOIN brok b ON b.code = p.\"CODE\""
                        " LEFT JOIN fee f ON f.code = p.\"CODE\" LEFT JOIN stt x ON x.code = p.\"CODE\""
                        " LEFT JOIN other o ON o.code = p.\"CODE\"";
    return {sql, v.values()};
}

namespace {

Field qty(const QString& column, int at, int width) { return Field::number(column, at, width, 2); }

report::Group clientGroup(report::Band footer, bool newPage) {
    return {{"CODE"},
            report::Band{Line{Field::text("Client : ", 0), Field::value("CODE", 9, 10).strong(),
                              Field::value("NAME", 20, 50).strong()}},
            std::move(footer), newPage};
}

// COMNETPOSNEW: per client and contract as on the date, the charges of the legs: the service tax at the
// rate's percentage, the transaction fee as turnover times the fee rate over 100.
report::Layout asOnLayout(const ChargesOptions& o, const QString& firm) {
    constexpr int width = 168;
    report::Layout l;
    l.width = width;
    const Line rule{Field::fill('-', 0, width)};
    l.pageHeader = report::Band{
        Line{Field::text(firm, 0, 80).strong(), Field::pageNumber(width - 22, 22).right()},
        Line{Field::text("Clientwise Net Position", 0, 60).strong()},
        Line{Field::text("As On Date : " + o.dateFrom, 0, 40), Field::text("Closing Rate Date : " + o.closPriceDate, 50, 40)},
        rule,
        Line{Field::text("Symbol", 0, 12), Field::text("Expiry", 13, 10), heading("Buy Qty", 24, 10),
             heading("Buy Value", 35, 14), heading("Sell Qty", 50, 10), heading("Sell Value", 61, 14),
             heading("Net Qty", 76, 10), heading("Avg.Rate", 87, 10), heading("Cl.Rate", 98, 10),
             heading("M.T.M.", 109, 13), heading("Brokerage", 123, 10), heading("S.Tax", 134, 9),
             heading("Trn.Chg", 144, 9), heading("Exposure", 154, 14)},
        rule,
    };
    l.detail = report::Band{Line{Field::value("SYMBOL", 0, 12), Field::date("EXPIRYDATE", 13), qty("PURQTY", 24, 10),
                                 money("PUR_VALUE", 35, 14), qty("SALEQTY", 50, 10), money("SALE_VALUE", 61, 14),
                                 qty("NET_QTY", 76, 10), money("AVGRATE", 87, 10), money("CLOSE_RATE", 98, 10),
                                 money("MTM", 109, 13), money("BROK", 123, 10), money("STAX_AMT", 134, 9),
                                 money("TURN_CHG", 144, 9), money("FUT_EXPO", 154, 14)}};
    const auto totals = [](const QString& caption, auto sum) {
        return Line{Field::text(caption, 61, 20), sum("MTM", 109, 13), sum("BROK", 123, 10), sum("STAX_AMT", 134, 9),
                    sum("TURN_CHG", 144, 9), sum("FUT_EXPO", 154, 14)};
    };
    l.groups.push_back(clientGroup(report::Band{Line{Field::fill('-', 109, 59)}, totals("Client Total", groupSum), Line{}},
                                   false));
    l.reportFooter = report::Band{rule, totals("Grand Total", reportSum)};
    return l;
}

// conetposdtnew: per client and contract over the period, the client's charges from the ledger below its
// contracts; "Open Position only" starts each client on a page of its own.
report::Layout rangeLayout(const ChargesOptions& o, const QString& firm) {
    constexpr int width = 158;
    report::Layout l;
    l.width = width;
    const Line rule{Field::fill('-', 0, width)};
    l.pageHeader = report::Band{
        Line{Field::text(firm, 0, 80).strong(), Field::pageNumber(width - 22, 22).right()},
        Line{Field::text("Clientwise Net Position", 0, 60).strong()},
        Line{Field::text("From : " + o.dateFrom + " To : " + o.dateTo, 0, 40),
             Field::text("Closing Rate Date : " + o.closPriceDate, 50, 40)},
        rule,
        Line{Field::text("Contract", 0, 20), heading("Strike", 21, 9), heading("Buy Qty", 31, 10),
             heading("Buy Value", 42, 14), heading("Sell Qty", 57, 10), heading("Sell Value", 68, 14),
             heading("Net Qty", 83, 10), heading("Avg.Rate", 94, 10), heading("Cl.Rate", 105, 10),
             heading("M.T.M.", 116, 13), heading("Fut.Expo", 130, 13), heading("Opt.Expo", 144, 14)},
        rule,
    };
    l.detail = report::Band{Line{Field::value("SECURITYNAME", 0, 20), money("STRK", 21, 9), qty("PURQTY", 31, 10),
                                 money("PUR_VALUE", 42, 14), qty("SALEQTY", 57, 10), money("SALE_VALUE", 68, 14),
                                 qty("NET_QTY", 83, 10), money("AVGRATE", 94, 10), money("CLOSE_RATE", 105, 10),
                                 money("MTM", 116, 13), money("FUT_EXPO", 130, 13), money("OPT_EXPO", 144, 14)}};
    const report::Band footer{
        Line{Field::fill('-', 116, 42)},
        Line{Field::text("Client Total", 68, 20), groupSum("MTM", 116, 13), groupSum("FUT_EXPO", 130, 13),
             groupSum("OPT_EXPO", 144, 14)},
        Line{Field::text("Brokerage :", 0), money("BROK", 12, 13), Field::text("Trn.Fee :", 28), money("NSETAX", 38, 13),
             Field::text("STT :", 54), money("STT", 60, 13), Field::text("Other :", 76), money("OTHER", 84, 13)},
        Line{},
    };
    l.groups.push_back(clientGroup(footer, o.openOnly));
    l.reportFooter = report::Band{rule, Line{Field::text("Grand Total", 68, 20), reportSum("MTM", 116, 13),
                                             reportSum("FUT_EXPO", 130, 13), reportSum("OPT_EXPO", 144, 14)}};
    return l;
}

}  // namespace

report::Layout netPositionChargesLayout(const ChargesOptions& o, const QString& firm) {
    report::Layout l = o.dateRange ? rangeLayout(o, firm) : asOnLayout(o, firm);
    l.cpi = 12;
    l.linesPerPage = 60;
    l.print = netPositionPrintSetup(NetPositionDesign::ComNetPos_NEW);  // the report printer, 2400 by 3500
    return l;
}

report::Report chargesNetposfo(Session& s, const ChargesOptions& o) {
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
        // Room to group the legs in memory rather than by sorting them on disk; the statement is wide, and
        // compiling its expressions took longer than running them.
        s.con3.exec("SET LOCAL work_mem = '128MB'");
        s.con3.exec("SET LOCAL jit = off");
        // Each client range on one process, rather than every process on each range in turn: the planner would
        // count starting the workers once a range.
        s.con3.exec("SET LOCAL parallel_setup_cost = 20000");
    }
    report::Report r;
    r.title = "ClientWise Net Position ";  // the report window's caption, blank and all
    r.layout = netPositionChargesLayout(o, s.CompanyName);
    if (o.dateRange) {
        // The accounts of the PARA row stored first; an exchange without one has none, and no ledger amounts.
        QString staxCd, nseTaxCd;
        if (const auto row = s.con3.firstRow("SELECT STAXCD, NSETAXCD FROM " + s.table("PARA") +
                                                 " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                             {o.exchange})) {
            staxCd = row->text(0);
            nseTaxCd = row->text(1);
        }
        const Statement st = netPositionChargesRange(s, o, staxCd, nseTaxCd);
        r.table = report::ReportTable::fromQuery(
            s.con3,
            printedRows(st.sql, netPositionChargesRangeColumns(), {"MTM", "FUT_EXPO", "OPT_EXPO"},
                        "\"CODE\", \"SECURITYNAME\", \"STRK\", \"MULTIPLIER\", \"CLOSE_RATE\""),
            st.params);
    } else {
        const Statement st = netPositionChargesAsOn(s, o, getstaxper(s, dateOf(o.dateFrom), o.exchange));
        // The printed service tax is the brokerage times the rate over 100, the printed fee the turnover times
        // the fee rate over 100.
        const QString printed = "SELECT np.*, np.\"STAX\" / 100 AS \"STAX_AMT\", np.\"TURNOVER\" * np.\"TURNPER\" / 100 AS"
                                " \"TURN_CHG\" FROM (" + st.sql + ") np";
        r.table = report::ReportTable::fromQuery(
            s.con3,
            printedRows(printed, netPositionChargesAsOnColumns() + QStringList{"STAX_AMT", "TURN_CHG"},
                        {"MTM", "BROK", "STAX_AMT", "TURN_CHG", "FUT_EXPO"},
                        "\"CODE\", \"SYMBOL\", \"EXPIRYDATE\", \"MULTIPLIER\", \"CLOSE_RATE\", \"TURNPER\""),
            st.params);
    }
    if (snapshot) snapshot->commit();
    return r;
}

QByteArray plainText(const report::Document& doc) {
    QByteArray out;
    for (const report::PrintedLine& line : doc.flow) out += toWindows1252(report::lineText(line)) + "\r\n";
    return out;
}

report::Document chargesExport(Session& s, const ChargesOptions& o) {
    report::Document doc = report::paginate(chargesNetposfo(s, o));
    report::writeText(doc, reportTextPath());
    return doc;
}

std::optional<QString> closingFilePath(const Session& s) {
    if (s.BRANCHNAME.isEmpty()) return std::nullopt;
    const QString name = s.BRANCHNAME + "conetposNew.TXT";
    if (!isSafeFileName(name)) return std::nullopt;
    return QDir(programFolder()).filePath(name);
}

}  // namespace tarvex::positions
