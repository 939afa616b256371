#include "positions/net_position_lots.h"

#include "common/brokerage_method.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "common/report_msg.h"
#include "common/symbol_sql.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"
#include "positions/net_position_fields.h"
#include "positions/net_position_report.h"

namespace tarvex::positions {
namespace {

using report::Field;
using report::Line;

// A leg's series: a future's strike 0 and type "FX", as the price rows store them.
const QString kStrike = SeriesStrikeSql("t.STRIKEPRICE");
const QString kOptionType = SeriesTypeSql("t.OPTIONTYPE");

// Binds each value once under its name, however many parts use it.
class LotValues {
public:
    QString text(const QString& name, const QString& value) { return params_.shared(name, value, "text"); }
    QString date(const QString& name, const QString& value) {
        return "(SELECT to_date(" + text(name, value) + ", 'DD-MM-YYYY'))";
    }
    const QVariantList& values() const { return params_.values(); }

private:
    SqlParams params_;
};

enum class LotPart { Ordinary, FirstBf, LastCf };

// The legs of every part: the exchange, no "PS03", the window's filters, and the clearing code's mirror rows
// left out unless "Show Exchange" is ticked.
QStringList sharedFilters(LotValues& v, const NetPositionOptions& o, const QString& clearingCode) {
    QStringList where{"t.EXCHANGE = " + v.text("exchange", o.exchange), "COALESCE(t.REMARK, '') <> 'PS03'"};
    if (!o.expiryDate.isEmpty()) where << "t.EXPIRYDATE = " + v.date("expiry", o.expiryDate);
    if (!o.branch.isEmpty()) where << "pm.BRANCHIND = " + v.text("branch", o.branch);
    if (!o.contract.isEmpty()) where << "t.SECURITYNAME = " + v.text("contract", o.contract);
    // An empty upper box gives an empty range, as the window always had it.
    if (!o.clientFrom.isEmpty())
        where << "t.CLIENTCODE BETWEEN " + v.text("clientFrom", o.clientFrom) + " AND " +
                     v.text("clientTo", o.clientTo);
    // Some trade files leave blanks about the symbol: a leg is of its symbol as the position shows it, trimmed.
    if (!o.symbol.trimmed().isEmpty()) where << SymbolSql("t.SYMBOL") + " = " + v.text("symbol", o.symbol.trimmed());
    if (!o.group.isEmpty()) where << "pm.GROUPCLIENT = " + v.text("group", o.group);
    if (!o.showExchange) where << "t.CLIENTCODE IS DISTINCT FROM " + v.text("clearingCode", clearingCode);
    return where;
}

// The ordinary part's own tests: the period and the statuses. An empty status fails both status tests.
QStringList ordinaryFilters(LotValues& v, const NetPositionOptions& o) {
    QStringList where;
    if (o.dates() == DateSelection::AsOnDate) {
        where << "t.TRADE_DATE <= " + v.date("dateFrom", o.dateFrom)
              << "t.EXPIRYDATE >= " + v.date("dateFrom", o.dateFrom);
    } else {
        where << "t.TRADE_DATE BETWEEN " + v.date("dateFrom", o.dateFrom) + " AND " + v.date("dateTo", o.dateTo);
    }
    if (!o.includeBfCf()) where << "t.TRADESTATUS NOT IN ('BF', 'CF')";
    if (!o.includeCl) where << "t.TRADESTATUS <> 'CL'";
    return where;
}

QString partFilter(LotValues& v, const NetPositionOptions& o, LotPart part) {
    if (part == LotPart::FirstBf) return "t.TRADESTATUS = 'BF' AND t.TRADE_DATE = " + v.date("dateFrom", o.dateFrom);
    return "t.TRADESTATUS = 'CF' AND t.TRADE_DATE = " + v.date("dateTo", o.dateTo);
}

// The latest PARA row of the exchange, the contract's latest master row, the client's settings: each leg
// joins one of each, so that no leg counts twice.
QString legSources(const Session& s) {
    return s.table("COTRNMAST") + " t"
           " LEFT JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = t.CLIENTCODE"
           " JOIN " + OneClientSettingsRows(s, "BROKERAGEMETHOD, STAMPDUTYAPPLIED, STAXMETHOD, TRANSACTIONFEEAPPLIED") +
           " fx ON fx.PARTY_CD = t.CLIENTCODE AND fx.EXCHANGE = t.EXCHANGE"
           " JOIN LATERAL (SELECT * FROM " + s.table("PARA") +
           " p WHERE p.EXCHANGE = t.EXCHANGE ORDER BY p.ROW_ID DESC LIMIT 1) a ON true"
           " JOIN LATERAL (SELECT MKTLOT FROM " + s.table("COCONTRACTS") +
           " c WHERE c.EXCHANGE = t.EXCHANGE AND c.CONTNAME = t.SECURITYNAME ORDER BY c.ROW_ID DESC LIMIT 1) ct ON true";
}

QString partSql(const Session& s, LotValues& v, const NetPositionOptions& o, LotPart part, const QStringList& shared) {
    const bool ordinary = part == LotPart::Ordinary;
    const QString q = "t.TRN_QTY", m = "t.MULTIPLIER", lot = "ct.MKTLOT", close = "COALESCE(cp.CLOSPRICE, 0)";
    const QString brk = "COALESCE(t.TRN_BROK, 0)";
    // A currency pair's values, and so its mark-to-market, turnover, stamp duty and fee, take its factor (the euro
    // or pound rate of the leg's day), as its bill and the net position take them; its exposure stays in the
    // pair's price, as the net position's does.
    const QString f = "COALESCE(t.MULTI1, 1)", qf = "sum(" + q + " * " + f + ")";
    const QString value = q + " * t.TRADEPRICE * " + m + " * " + f, net = q + " * t.NETPRICE * " + m + " * " + f;
    const QString bought = "CASE WHEN " + q + " > 0 THEN %1 ELSE 0 END", sold = "CASE WHEN " + q + " < 0 THEN %1 ELSE 0 END";
    // The method as bill posting charged it: a client without one is charged.
    const QString method = BrokerageMethodSql("fx.BROKERAGEMETHOD");
    // "Charge" adds the brokerage to the value, "Pay" takes it off: a bought value grows, a sold one shrinks. What
    // the firm pays is stored negative by the brokerage run: "Pay" takes its size, so that it is not turned round.
    const QString paid = "abs(" + brk + ")";
    const QString withBrok = "abs(CASE " + method + " WHEN 'Pay' THEN " + value + " - " + paid + " WHEN 'Charge' THEN " +
                             value + " + " + brk + " ELSE " + value + " END)";
    const QString signedBy = "CASE %1 WHEN 'Charge' THEN " + brk + " WHEN 'Pay' THEN -" + paid + " ELSE 0 END";
    const QString feeRate = "CASE fx.TRANSACTIONFEEAPPLIED WHEN 'C' THEN COALESCE(fee.RATE, 0) WHEN 'P' THEN"
                            " -COALESCE(fee.RATE, 0) ELSE 0 END";
    const QString zero = "0::numeric";

    ColumnValues columns{
        {"CODE", "t.CLIENTCODE"},
        {"NAME", "COALESCE(pm.PAR_NAME, '')"},
        {"BRANCH", "COALESCE(NULLIF(pm.BRANCHIND, ''), 'HO')"},
        {"GROUPCLIENT", "pm.GROUPCLIENT"},
        {"SYMBOL", "t.SYMBOL"},
        {"EXPIRYDATE", "t.EXPIRYDATE"},
        {"EXCHANGE", "t.EXCHANGE"},
        {"MULTIPLIER", m},
        {"CLOSE_RATE", close},
        {"COMPANY", "a.COMPANY"},
        {"ADD1", "a.ADD1"},
        {"ADD2", "a.ADD2"},
        {"ADD3", "a.ADD3"},
        {"ADD4", "a.ADD4"},
        {"PHNOS", "a.PHNOS"},
        {"MKTLOT", lot},
        // In units: the combined row turns them into lots once, so that thirds of a lot add up to whole lots.
        {"PURQTY", "sum(" + bought.arg(q) + ")"},
        {"SALEQTY", "sum(" + sold.arg("abs(" + q + ")") + ")"},
        {"NET_QTY", "sum(" + q + ")"},
        {"NET_QF", qf},  // the units at their factors, which the average rate divides the values by
        {"STRIKE", kStrike},
        {"OPT", kOptionType},
    };
    // One group a position (an option series, strike and type, is one of its own): the fee rate and the tax row go by the trade date, and a position whose legs lie
    // either side of a change is still one (its exposure, the open and zero tests); the fee is taken leg by leg.
    const QStringList groupKeys{"t.CLIENTCODE", "pm.PAR_NAME", "pm.BRANCHIND", "pm.GROUPCLIENT", "t.SYMBOL",
                                "t.EXPIRYDATE", "t.EXCHANGE", m, close, "a.COMPANY", "a.ADD1", "a.ADD2", "a.ADD3",
                                "a.ADD4", "a.PHNOS", "a.STAXPER", lot, kStrike, kOptionType};
    QString pur, sale, mtm;
    if (ordinary) {
        pur = o.mktRateBasis ? "sum(" + bought.arg(value) + ")" : "sum(" + bought.arg(withBrok) + ")";
        sale = o.mktRateBasis ? "sum(" + sold.arg("abs(" + value + ")") + ")" : "sum(" + sold.arg(withBrok) + ")";
        mtm = qf + " * " + close + " * " + m + " - sum(" + value + (o.mktRateBasis ? "" : " + " + brk) + ")";
        const QString staxRate = "COALESCE(CASE WHEN t.TRADE_DATE > a.NEWSTAXDATE THEN a.STAXPER ELSE a.STAXPER_OLD END,"
                                 " 0) / 100";
        const QString stamp = "abs(" + value + ") * COALESCE(a.STAMPDUTYPER, 0) / 100";
        const QString turnover = "CASE WHEN t.TRADESTATUS IN ('11', '12') THEN abs(" + value + ") ELSE 0 END";
        columns.insert(columns.end(), {
            {"PUR_VALUE", pur},
            {"SALE_VALUE", sale},
            {"EXPO", "abs(sum(" + q + ") * " + close + " * " + m + ")"},  // a price below zero is an exposure too
            {"MTM", mtm},
            {"BROK", "sum(" + signedBy.arg(method) + ")"},
            {"STAX", "sum(CASE WHEN COALESCE(fx.STAXMETHOD, '') IN ('Charge', '') THEN " + brk +
                         " WHEN fx.STAXMETHOD = 'Pay' THEN -" + paid + " ELSE 0 END * " + staxRate + ")"},
            {"TURNOVER", "sum(" + turnover + ")"},
            {"STAMP", "sum(CASE WHEN t.TRADESTATUS = '11' THEN CASE fx.STAMPDUTYAPPLIED WHEN 'C' THEN " + stamp +
                          " WHEN 'P' THEN -" + stamp + " ELSE 0 END ELSE 0 END)"},
            {"TURNPER", "sum(" + turnover + " * " + feeRate + " / 100)"},
        });
    } else {
        pur = "sum(" + bought.arg(net) + ")";
        sale = "abs(sum(" + sold.arg(net) + "))";
        columns.insert(columns.end(), {
            {"PUR_VALUE", pur},
            {"SALE_VALUE", sale},
            {"EXPO", zero},
            {"MTM", qf + " * " + close + " * " + m + " - sum(" + net + ")"},
            // Signed by the service-tax method, as the firm's statement has it: for the firm to confirm.
            {"BROK", "sum(" + signedBy.arg("fx.STAXMETHOD") + ")"},
            {"STAX", zero},
            {"TURNOVER", zero},
            {"STAMP", zero},
            {"TURNPER", zero},
        });
    }

    // The price of the leg's own strike and type: an option named alike for its strikes counts once, at its price.
    QString from = legSources(s) + " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON cp.EXCHANGE = t.EXCHANGE AND"
                   " cp.CONTNAME = t.SECURITYNAME AND " + SameSeriesSql("cp", "t") +
                   " AND cp.WDATE = " + v.date("closPriceDate", o.closPriceDate);
    QStringList where = shared;
    if (ordinary) {
        // One fee row a leg: the client's own, else the exchange's default; among several, the latest entered.
        from += " LEFT JOIN LATERAL (SELECT f.TRANSACTION_FEE_PERLAKH AS RATE FROM " + s.table("MARGINTABLE") +
                " f WHERE f.EXCHANGE = t.EXCHANGE AND (f.CLIENTCODE = t.CLIENTCODE OR COALESCE(f.CLIENTCODE, '') = '')"
                " AND f.DATEFROM <= t.TRADE_DATE AND f.DATETO >= t.TRADE_DATE"
                " ORDER BY COALESCE(f.CLIENTCODE, '') = '', f.ROW_ID DESC LIMIT 1) fee ON true";
        // A period trade counts only on a day the exchange's tax type covers.
        where << "EXISTS (SELECT 1 FROM " + s.table("STAXMST") + " x WHERE x.EXCHANGE = t.EXCHANGE AND x.TAXTYPE ="
                 " a.NSETAXCD AND x.DATEFROM <= t.TRADE_DATE AND x.DATETO >= t.TRADE_DATE)";
        where << ordinaryFilters(v, o);
    } else {
        where << partFilter(v, o, part);
    }
    QString sql = "SELECT " + [&] {
        QStringList items;
        for (const auto& [name, expression] : columns) items << expression + " AS \"" + name + "\"";
        return items.join(", ");
    }() + "\nFROM " + from + "\nWHERE " + where.join(" AND ") + "\nGROUP BY " + groupKeys.join(", ");
    if (o.openOnly()) sql += "\nHAVING sum(" + q + ") <> 0";
    if (o.zeroOnly()) sql += "\nHAVING sum(" + q + ") = 0";
    return sql;
}

QString orderKey(ReportOrder order, bool first) {
    switch (order) {
    case ReportOrder::ClientCode: return "p.\"CODE\"";
    case ReportOrder::ClientName: return "p.\"NAME\"";
    case ReportOrder::BranchGroupClient: return first ? "p.\"BRANCH\"" : "p.\"GROUPCLIENT\"";
    }
    return {};
}

Field lots(const QString& column, int at, int width) { return Field::number(column, at, width, 2); }

}  // namespace

const QStringList& netPositionLotsColumns() {
    static const QStringList columns{
        "Client_Break", "RepOrder1", "RepOrder2", "ReportMsg", "CODE", "NAME", "BRANCH", "GROUPCLIENT", "symbol",
        "EXPIRYDATE", "EXCHANGE", "MULTIPLIER", "purqty", "pur_value", "saleqty", "sale_value", "net_qty", "AVGRATE",
        "net_value", "close_rate", "mtm", "brok", "stax", "turnover", "stamp", "turnper", "COMPANY", "ADD1", "ADD2",
        "ADD3", "ADD4", "PHNOS", "expo", "staxturn", "finbal"};
    return columns;
}

Statement netPositionLotsQuery(Session& s, const NetPositionOptions& o) {
    const QString footer = ReportFooter(s, "Net Position");
    const QString clearingCode = GetCmId(s, o.exchange);
    LotValues v;
    const QStringList shared = sharedFilters(v, o, clearingCode);
    // Every group of every part enters the sums: two equal groups of two parts are both counted.
    QStringList parts{partSql(s, v, o, LotPart::Ordinary, shared)};
    if (o.firstBf()) parts << partSql(s, v, o, LotPart::FirstBf, shared);
    if (o.lastCf()) parts << partSql(s, v, o, LotPart::LastCf, shared);

    const QString units = "sum(p.\"NET_QTY\")", lots = " / p.\"MKTLOT\"";
    const QString net = units + lots, pur = "sum(p.\"PUR_VALUE\")", sale = "sum(p.\"SALE_VALUE\")";
    const QString key1 = orderKey(o.order, true), key2 = orderKey(o.order, false);
    const ColumnValues columns{
        {"Client_Break", v.text("clientBreak", o.clientwisePageBreak ? "Y" : "N")},
        {"RepOrder1", key1},
        {"RepOrder2", key2},
        {"ReportMsg", v.text("footer", footer)},
        {"CODE", "p.\"CODE\""},
        {"NAME", "p.\"NAME\""},
        {"BRANCH", "p.\"BRANCH\""},
        {"GROUPCLIENT", "p.\"GROUPCLIENT\""},
        {"symbol", "trim(p.\"SYMBOL\")"},
        {"EXPIRYDATE", "p.\"EXPIRYDATE\""},
        {"EXCHANGE", "p.\"EXCHANGE\""},
        {"MULTIPLIER", "p.\"MULTIPLIER\""},
        {"purqty", "sum(p.\"PURQTY\")" + lots},
        {"pur_value", pur},
        {"saleqty", "sum(p.\"SALEQTY\")" + lots},
        {"sale_value", sale},
        {"net_qty", net},
        // The average price a unit of the net quantity, a currency pair's in its own price as the net position's.
        // A multiplier of 0 leaves the rate empty rather than failing the statement.
        {"AVGRATE", "CASE WHEN " + units + " = 0 THEN 0 ELSE abs(" + sale + " - " + pur +
                        ") / NULLIF(abs(sum(p.\"NET_QF\") * p.\"MULTIPLIER\"), 0) END"},
        {"net_value", sale + " - " + pur},
        {"close_rate", "p.\"CLOSE_RATE\""},
        {"mtm", "sum(p.\"MTM\")"},
        {"brok", "sum(p.\"BROK\")"},
        {"stax", "sum(p.\"STAX\")"},
        {"turnover", "sum(p.\"TURNOVER\")"},
        {"stamp", "sum(p.\"STAMP\")"},
        {"turnper", "sum(p.\"TURNPER\")"},
        {"COMPANY", "p.\"COMPANY\""},
        {"ADD1", "p.\"ADD1\""},
        {"ADD2", "p.\"ADD2\""},
        {"ADD3", "p.\"ADD3\""},
        {"ADD4", "p.\"ADD4\""},
        {"PHNOS", "p.\"PHNOS\""},
        {"expo", "sum(p.\"EXPO\")"},
        {"staxturn", "0::numeric"},
        {"finbal", "0::numeric"},
    };
    QStringList items;
    for (const auto& [name, expression] : columns) items << expression + " AS \"" + name + "\"";
    const QStringList groups{"p.\"CODE\"",       "p.\"NAME\"",       "p.\"BRANCH\"",     "p.\"GROUPCLIENT\"",
                             "trim(p.\"SYMBOL\")", "p.\"EXPIRYDATE\"", "p.\"EXCHANGE\"",   "p.\"MULTIPLIER\"",
                             "p.\"CLOSE_RATE\"", "p.\"COMPANY\"",    "p.\"ADD1\"",       "p.\"ADD2\"",
                             "p.\"ADD3\"",       "p.\"ADD4\"",       "p.\"PHNOS\"",      "p.\"MKTLOT\"",
                             "p.\"STRIKE\"",     "p.\"OPT\"",        key1,               key2};
    QString sql = "SELECT " + items.join(",\n  ") + "\nFROM (" + parts.join("\nUNION ALL\n") + ") p\nGROUP BY " +
                  groups.join(", ");
    if (o.openOnly()) sql += "\nHAVING " + units + " <> 0";
    if (o.zeroOnly()) sql += "\nHAVING " + units + " = 0";
    return {sql, v.values()};
}

QStringList zeroLotContracts(Session& s, const NetPositionOptions& o) {
    LotValues v;
    QStringList where = sharedFilters(v, o, GetCmId(s, o.exchange));
    QStringList parts{"(" + ordinaryFilters(v, o).join(" AND ") + ")"};
    if (o.firstBf()) parts << "(" + partFilter(v, o, LotPart::FirstBf) + ")";
    if (o.lastCf()) parts << "(" + partFilter(v, o, LotPart::LastCf) + ")";
    where << "(" + parts.join(" OR ") + ")" << "COALESCE(ct.MKTLOT, 0) = 0";
    const QString sql = "SELECT DISTINCT t.SECURITYNAME FROM " + legSources(s) + " WHERE " + where.join(" AND ") +
                        " ORDER BY 1";
    QStringList names;
    for (const Row& r : s.con3.rows(sql, v.values())) names << r.text(0);
    return names;
}

NetPositionOptions netPositionLotsOpeningOptions(Session& s) {
    NetPositionOptions o;
    o.exchange = "MCX";
    o.chooseDates(DateSelection::AsOnDate);
    const QString today = ServerDate(s).toString(kDateFormat);
    o.dateFrom = today;
    o.closPriceDate = today;
    return o;
}

QString lotsPeriodText(const NetPositionOptions& o) {
    if (o.dates() == DateSelection::AsOnDate) return "As On Date : " + o.dateFrom;
    return "From : " + o.dateFrom + " To :" + o.dateTo;
}

QString lotsClosingRateText(const NetPositionOptions& o) { return "Closing Rate Date: " + o.closPriceDate; }

// Per client and contract: lots bought, sold and net with their values, the average and closing rates, the
// mark-to-market and the charges; a client total and a grand total of the money columns.
report::Layout netPositionLotsLayout(const NetPositionOptions& o) {
    constexpr int width = 150;
    report::Layout l;
    l.width = width;
    const Line rule{Field::fill('-', 0, width)};
    const Line headings{Field::text("Symbol", 0, 10), Field::text("Expiry", 11, 10), heading("Buy Lots", 22, 9),
                        heading("Buy Value", 32, 13), heading("Sell Lots", 46, 9), heading("Sell Value", 56, 13),
                        heading("Net Lots", 70, 9), heading("Avg. Rate", 80, 10), heading("Cl. Rate", 91, 10),
                        heading("M.T.M.", 102, 13), heading("Brokerage", 116, 10), heading("S.Tax", 127, 9),
                        heading("Stamp", 137, 9)};
    l.pageHeader = report::Band{
        Line{Field::value("COMPANY", 0, 80).strong(), Field::pageNumber(width - 22, 22).right()},
        Line{Field::value("ADD1", 0, 80)},
        Line{Field::text("Clientwise Net Position(For Actual Qty)", 0, 60).strong()},
        Line{Field::text(lotsPeriodText(o), 0, 60), Field::text(lotsClosingRateText(o), 70, 40)},  // Text1, Text20
        rule,
        headings,
        rule,
    };
    l.detail = report::Band{Line{Field::value("symbol", 0, 10), Field::date("EXPIRYDATE", 11), lots("purqty", 22, 9),
                                 money("pur_value", 32, 13), lots("saleqty", 46, 9), money("sale_value", 56, 13),
                                 lots("net_qty", 70, 9), money("AVGRATE", 80, 10), money("close_rate", 91, 10),
                                 money("mtm", 102, 13), money("brok", 116, 10), money("stax", 127, 9),
                                 money("stamp", 137, 9)}};
    const report::Band clientTotal{Line{Field::fill('-', 102, 44)},
                                   Line{Field::text("Client Total", 56, 20), groupSum("mtm", 102, 13),
                                        groupSum("brok", 116, 10), groupSum("stax", 127, 9), groupSum("stamp", 137, 9)},
                                   Line{}};
    if (o.order == ReportOrder::BranchGroupClient) {
        l.groups.push_back({{"RepOrder1"}, report::Band{Line{Field::text("Branch : ", 0), Field::value("RepOrder1", 9, 20)}},
                            report::Band{}, false});
        l.groups.push_back({{"RepOrder2"}, report::Band{Line{Field::text("Group : ", 0), Field::value("RepOrder2", 8, 20)}},
                            report::Band{}, false});
    } else {
        l.groups.push_back({{"RepOrder1", "RepOrder2"}, report::Band{}, report::Band{}, false});
    }
    l.groups.push_back({{"CODE"},
                        report::Band{Line{Field::text("Client : ", 0), Field::value("CODE", 9, 10).strong(),
                                          Field::value("NAME", 20, 50).strong()}},
                        clientTotal, o.clientwisePageBreak});
    l.reportFooter = report::Band{rule,
                                  Line{Field::text("Grand Total", 56, 20).strong(), reportSum("mtm", 102, 13),
                                       reportSum("brok", 116, 10), reportSum("stax", 127, 9), reportSum("stamp", 137, 9)},
                                  Line{},
                                  Line{Field::value("ReportMsg", 0, width).wrapped()}};
    return l;
}

Outcome<report::Report> lotsNetposfo(Session& s, const NetPositionOptions& o) {
    std::optional<Transaction> snapshot;
    if (!s.con3.inTransaction()) {
        snapshot.emplace(s.con3);
        s.con3.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    const QStringList zeroLots = zeroLotContracts(s, o);
    if (!zeroLots.isEmpty())
        return Refusal{"Market Lot is 0 for : " + zeroLots.join(", "), "Validate", MsgIcon::Information, {}};
    const Statement st = netPositionLotsQuery(s, o);
    report::Report r;
    r.title = "ClientWise Net Position(Actual Qty) ";  // the report window's caption, blank and all
    r.layout = netPositionLotsLayout(o);
    r.layout.print = netPositionPrintSetup(NetPositionDesign::ComNetPos_NEW);  // the report printer, 2400 by 3500
    r.table = report::ReportTable::fromQuery(
        s.con3,
        printedRows(st.sql, netPositionLotsColumns(), {"mtm", "brok", "stax", "stamp"},
                    "\"RepOrder1\", \"RepOrder2\", \"CODE\", \"EXPIRYDATE\", \"symbol\", \"EXCHANGE\", \"MULTIPLIER\","
                    " \"close_rate\""),
        st.params);
    if (snapshot) snapshot->commit();
    return r;
}

Outcome<QString> lotsExport(Session& s, const NetPositionOptions& o, const QString& fileName) {
    const Outcome<report::Report> r = lotsNetposfo(s, o);
    if (r.refused()) return r.refusal();
    const QString path = fileName.isEmpty() ? reportTextPath() : fileName;
    report::writeText(report::paginate(r.value()), path);
    return path;
}

Outcome<QString> BatchNetPositionLotsExport(Session& s, const NetPositionSettings& set, const QString& fullPath) {
    NetPositionOptions o = netPositionLotsOpeningOptions(s);
    if (set) set(o);
    return lotsExport(s, o, fullPath);
}

std::vector<MailClient> netPositionLotsMailClients(Session& s, const NetPositionOptions& o) {
    LotValues v;
    QStringList where{"t.EXCHANGE = " + v.text("exchange", o.exchange), "COALESCE(t.CLIENTCODE, '') <> ''",
                      "pm.EMAILENABLED = 'Y'", "COALESCE(pm.EMAILNO, '') <> ''"};
    if (!o.expiryDate.isEmpty()) where << "t.EXPIRYDATE = " + v.date("expiry", o.expiryDate);
    if (!o.branch.isEmpty()) where << "pm.BRANCHIND = " + v.text("branch", o.branch);
    if (!o.contract.isEmpty()) where << "t.SECURITYNAME = " + v.text("contract", o.contract);
    if (!o.clientFrom.isEmpty())
        where << "t.CLIENTCODE BETWEEN " + v.text("clientFrom", o.clientFrom) + " AND " +
                     v.text("clientTo", o.clientTo);
    where << ordinaryFilters(v, o);
    std::vector<MailClient> clients;
    for (const Row& r : s.con3.rows("SELECT DISTINCT t.CLIENTCODE, pm.EMAILNO FROM " + s.table("COTRNMAST") +
                                        " t JOIN " + s.table("PARTYMST") + " pm ON pm.PAR_CODE = t.CLIENTCODE WHERE " +
                                        where.join(" AND ") + " ORDER BY t.CLIENTCODE, pm.EMAILNO",
                                    v.values()))
        clients.push_back({r.text(0), r.text(1)});
    return clients;
}

Outcome<ClientsRun> MailNetPositionLots(Session& s, NetPositionOptions& o, MailPort& port) {
    // Only whether the exchange has parameters: no mail setting or secret is read.
    if (!s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text LIMIT 1", {o.exchange}))
        return Refusal{"SMTP Details are Imcomplete!", "Validate", MsgIcon::Information, {}};
    const std::vector<MailClient> clients = netPositionLotsMailClients(s, o);
    if (clients.empty()) return Refusal{"No Client Found!", "Validate", MsgIcon::Information, {}};
    QStringList codes;
    for (const MailClient& c : clients) codes << c.code;
    // One run for all of them, split per client: the listed clients lie in the settings' client range.
    const Outcome<report::Report> all = lotsNetposfo(s, o);
    if (all.refused()) return all.refusal();
    o.clientFrom = o.clientTo = codes.last();
    return mailReports(clients, splitPerClient(all.value(), codes), port);
}

}  // namespace tarvex::positions
