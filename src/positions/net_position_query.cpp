#include "positions/net_position_query.h"

#include "common/exchange_params.h"
#include "common/symbol_sql.h"
#include "masters/client_ranges.h"
#include "masters/client_tables.h"
#include "common/brokerage_method.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/report_msg.h"
#include "common/trade_status.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QDate>
#include <QSet>

namespace tarvex::positions {
namespace {

// Binds each box once, however many row sets use it; only what the statement uses is bound.
class Binder {
public:
    QString text(const QString& name, const QString& value) { return once(name, value, "text"); }
    // A dd-mm-yyyy box as a date. A well-formed one is bound as the date itself, so that the planner sees the
    // day and how many legs it keeps (a million legs are then grouped on parallel workers); any other text is
    // turned by the database, once for the statement, and refused there as the window's boxes always were.
    QString dates(const QString& name, const QVariant& value) { return once(name, value, "date[]"); }
    QString date(const QString& name, const QString& value) {
        const QDate day = dateOf(value);
        if (day.isValid()) return once(name, day, "date");
        return "(SELECT to_date(" + once(name, value, "text") + ", 'DD-MM-YYYY'))";
    }
    const QVariantList& values() const { return params_.values(); }

private:
    QString once(const QString& name, const QVariant& value, const QString& type) {
        if (bound_.contains(name)) return params_[name];
        bound_.insert(name);
        return params_.bind(name, value, type);
    }
    SqlParams params_;
    QSet<QString> bound_;
};

// What the net position reads of each exchange's latest PARA row.
QString paraSql(const Session& s) {
    return LatestParaRows(s, "COMPANY, ADD1, ADD2, ADD3, ADD4, PHNOS, COMCMID, STAMPDUTYPER, STAXPER, STAXPER_OLD,"
                             " NEWSTAXDATE");
}

// The first days of the exchanges' new tax rates, in order, as an array's text (NULL when none): the span a leg's
// day falls in tells its rate. Read before the statement and bound to it: a value worked out within the statement
// would keep the client ranges from the server's workers.
QVariant taxDaysOf(Session& s) {
    const std::optional<Row> row = s.con3.firstRow(
        "SELECT array_agg(DISTINCT NEWSTAXDATE + 1 ORDER BY NEWSTAXDATE + 1)::text FROM " + paraSql(s) +
        " p WHERE NEWSTAXDATE IS NOT NULL");
    return row && !row->isNull(0) ? QVariant(row->text(0)) : QVariant();
}

// One settings row of each client and exchange, with what the statements read: a code an old company holds twice
// must not count its legs twice.
QString settingsRows(const Session& s) {
    return OneClientSettingsRows(s, "BROKERAGEMETHOD, STAMPDUTYAPPLIED, STAXMETHOD, STAXTURNFLAG");
}

bool allExchanges(const NetPositionOptions& o) { return o.exchange == "All"; }

// The filters every row set of the net position applies, each only when its box holds something: those of the
// legs themselves, and those of the client's account and the exchange's parameters.
struct Filters {
    QStringList legs;
    QStringList accounts;
    QStringList all() const { return legs + accounts; }
};

Filters commonFilters(Binder& b, const NetPositionOptions& o) {
    Filters where{{"COALESCE(t.REMARK, '') <> 'PS03'"}, {}};
    const auto equal = [&](QStringList& list, const QString& column, const QString& name, const QString& value) {
        if (!value.isEmpty()) list << column + " = " + b.text(name, value);
    };
    if (!allExchanges(o)) equal(where.legs, "t.EXCHANGE", "exchange", o.exchange);
    equal(where.legs, "t.SECURITYNAME", "contract", o.contract);
    if (!o.expiryDate.isEmpty()) where.legs << "t.EXPIRYDATE = " + b.date("expiryDate", o.expiryDate);
    // As stored: "HO" does not pick the clients whose branch is empty, though they show as "HO".
    equal(where.accounts, "pm.BRANCHIND", "branch", o.branch);
    // An empty upper box gives an empty range, as the window always had it.
    if (!o.clientFrom.isEmpty())
        where.legs << "t.CLIENTCODE BETWEEN " + b.text("clientFrom", o.clientFrom) + " AND " +
                          b.text("clientTo", o.clientTo);
    equal(where.legs, "t.USERID", "userId", o.userId);
    // Some trade files leave blanks about the symbol: a leg is of its symbol as the position shows it and the
    // picker lists it, trimmed.
    equal(where.legs, SymbolSql("t.SYMBOL"), "symbol", o.symbol.trimmed());
    equal(where.legs, "t.ORGCLIENTID", "orgCode", o.orgCode);
    equal(where.legs, "t.CTCLID", "ctclId", o.ctclId);
    equal(where.accounts, "pm.GROUPCLIENT", "group", o.group);
    if (!o.showExchange) where.accounts << "t.CLIENTCODE IS DISTINCT FROM a.COMCMID";
    return where;
}

enum class RowSet { DayTrades, FirstBf, AutoBf, LastCf };

// One row set: its grouped legs with the columns every set yields, in the same order.
struct RowSetParts {
    ColumnValues columns;
    QString from;  // the legs and what they are joined to, alias t
    QStringList where, groups;
    QString having;

    QString expression(const QString& column) const {
        for (const auto& [name, value] : columns)
            if (name == column) return value;
        return {};
    }
    QString sql() const {
        return "SELECT " + quotedSelectList(columns) + "\nFROM " + from +
               (where.isEmpty() ? QString() : "\nWHERE " + where.join("\n  AND ")) + "\nGROUP BY " +
               groups.join(", ") + (having.isEmpty() ? QString() : "\nHAVING " + having);
    }
};

// taxDays: the bound first days of the new tax rates (taxDaysOf).
RowSetParts rowSet(const Session& s, Binder& b, const NetPositionOptions& o, RowSet set, bool byUserId,
                   const QString& taxDays, const QString& clients = {}) {
    const QString q = "t.TRN_QTY", p = "t.TRADEPRICE", m = "t.MULTIPLIER", f = "COALESCE(t.MULTI1, 1)";
    const QString brk = "COALESCE(t.TRN_BROK, 0)", c = "COALESCE(cp.CLOSPRICE, 0)";
    const QString bought = "CASE WHEN " + q + " > 0 THEN %1 ELSE 0 END";
    const QString sold = "CASE WHEN " + q + " < 0 THEN %1 ELSE 0 END";
    const QString qpmf = q + " * " + p + " * " + m + " * " + f;
    const QString zero = "0::numeric";

    QString purQty = "sum(" + bought.arg(q) + ")", saleQty = "sum(" + sold.arg("-" + q) + ")";
    QString netQty = "sum(" + q + ")";
    QString purValue, saleValue, mtm, brok = zero, stax = zero, turnover = zero, stamp = zero, marker;
    const Filters filters = commonFilters(b, o);
    QStringList where = filters.all();
    QString legs = s.table("COTRNMAST") + " t";
    bool settingsJoined = false;  // the client's settings are joined to the legs already
    QStringList extraGroups;
    QString priceJoins;
    // The day-trade set compares option type and strike with the price row; the other sets do the same, so that
    // the strikes of one option contract never take each other's price.
    const auto priceJoin = [&](const QString& alias, const QString& dateSql) {
        return " LEFT JOIN " + s.table("CODAILYPRICE") + " " + alias + " ON " + alias + ".WDATE = " + dateSql +
               " AND " + alias + ".EXCHANGE = t.EXCHANGE AND " + alias + ".CONTNAME = t.SECURITYNAME AND " +
               SameSeriesSql(alias, "t");
    };
    priceJoins = priceJoin("cp", b.date("closPriceDate", o.closPriceDate));
    const QString dateFrom = b.date("dateFrom", o.dateFrom);

    switch (set) {
    case RowSet::DayTrades: {
        // A day's legs are many and a position holds many of them. The legs are summed first by the keys alone,
        // with the few figures that need no setting of the client (quantity, quantity times price, brokerage), and
        // split by what the charges depend on (buy or sale, trade status, before or after the new tax rate);
        // the client's settings and the exchange's rates are joined to those sums, and each charge is worked out
        // from them. A value whose sign a leg could turn (a price below 0, brokerage above a sale's value) is summed
        // for those rare legs alone, so that the absolute values come out as if taken leg by leg.
        QStringList legWhere = filters.legs;
        if (!clients.isEmpty()) legWhere.prepend(clients);
        if (o.dates() == DateSelection::AsOnDate) {
            legWhere << "t.TRADE_DATE <= " + dateFrom << "t.EXPIRYDATE >= " + dateFrom;
        } else {
            legWhere << "t.TRADE_DATE BETWEEN " + dateFrom + " AND " + b.date("dateTo", o.dateTo);
        }
        if (!o.includeBfCf()) legWhere << StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
        if (!o.includeCl) legWhere << StatusNotInSql("t.TRADESTATUS", {"CL"});
        QStringList keys{"t.CLIENTCODE",  "t.SYMBOL",      "t.EXPIRYDATE", "t.EXCHANGE",      "t.MULTIPLIER",
                         "t.OPTIONTYPE",  "t.STRIKEPRICE", "t.MULTI1",     "t.SECURITYNAME"};
        if (byUserId) keys << "t.USERID";
        const QString lb = "COALESCE(t.TRN_BROK, 0)";
        const QString v = qpmf + " + " + lb;
        // Where these hold, a buy's value with brokerage is at least 0 and a sale's at most 0.
        const QString buyKeepsSign = "t.TRADEPRICE >= 0 AND " + lb + " >= 0 AND t.MULTIPLIER >= 0 AND " + f + " >= 0";
        const QString saleKeepsSign = "t.TRN_QTY <= -1 AND t.TRADEPRICE >= " + lb + " AND " + lb +
                                      " >= 0 AND t.MULTIPLIER >= 1 AND " + f + " >= 1";
        // The side as one key (1 bought, -1 sold), a small whole number, cheaper to group by than a numeric sign.
        QStringList splits{"CASE WHEN t.TRN_QTY > 0 THEN 1 WHEN t.TRN_QTY < 0 THEN -1 WHEN t.TRN_QTY = 0 THEN 0 END"
                           " AS SIDE",
                           "t.TRADEPRICE IS NULL AS NOPRICE", "t.TRADESTATUS",
                           "width_bucket(t.TRADE_DATE, " + taxDays + ") AS TAXSPAN"};
        QStringList splitNames{"SIDE", "NOPRICE", "t.TRADESTATUS", "TAXSPAN"};
        // The quantity and the brokerage have four places (numeric(15,4), numeric(16,4)): summed as whole ten
        // thousandths they are the same sums, to the digit and the scale, made far more cheaply than numeric sums.
        QString legSums = "sum((t.TRN_QTY * 10000)::int8) * 0.0001 AS Q, sum(t.TRN_QTY * t.TRADEPRICE) AS W,"
                          " COALESCE(sum((t.TRN_BROK * 10000)::int8) * 0.0001, 0) AS B,"
                          " sum(t.TRN_QTY * t.TRADEPRICE) FILTER (WHERE t.TRADEPRICE < 0) AS NEGW";
        if (!o.mktRateBasis)
            legSums += ", sum(" + v + ") FILTER (WHERE (t.TRN_QTY > 0 AND NOT (" + buyKeepsSign + ") AND " + v +
                       " < 0) OR (t.TRN_QTY < 0 AND NOT (" + saleKeepsSign + ") AND " + v + " > 0)) AS ODDV";
        const QString legGroups = "(SELECT " + keys.join(", ") + ", " + splits.join(", ") + ", " + legSums +
                                  "\nFROM " + s.table("COTRNMAST") + " t\nWHERE " + legWhere.join("\n  AND ") +
                                  "\nGROUP BY " + (keys + splitNames).join(", ") + ") t";
        const QStringList groupKeys{"t.CLIENTCODE",  "t.SYMBOL", "t.EXPIRYDATE",   "t.EXCHANGE",
                                    "t.MULTIPLIER",  "t.OPTIONTYPE", "t.STRIKEPRICE", "t.MULTI1",
                                    "t.SECURITYNAME", "fx.STAXTURNFLAG"};
        const QString side = "CASE WHEN t.SIDE > 0 THEN %1 WHEN t.SIDE < 0 THEN %2 ELSE 0 END";
        const QString mf = "t.MULTIPLIER * " + f;
        const QString sumW = "t.W * " + mf;                     // the legs' quantity times price and factors
        const QString sumV = "(" + sumW + " + t.B)";             // the same with brokerage
        const QString absW = side.arg("(t.W - 2 * COALESCE(t.NEGW, 0))", "(2 * COALESCE(t.NEGW, 0) - t.W)");
        const QString absQpm = "abs(t.MULTIPLIER) * " + absW;
        // The method as bill posting charged it: a client without one is charged, in its values and its brokerage.
        const QString method = BrokerageMethodSql("fx.BROKERAGEMETHOD");
        const QString charged = method + " IN ('Charge', 'Pay')";
        const QString taxRate = "COALESCE(CASE WHEN t.TAXSPAN >= array_position(" + taxDays +
                                ", a.NEWSTAXDATE + 1) THEN a.STAXPER ELSE a.STAXPER_OLD END, 0)";
        ColumnValues sums{
            {"PURQTY", side.arg("t.Q", "0")},
            {"SALEQTY", side.arg("0", "-t.Q")},
            {"NET_QTY", "t.Q"},
        };
        if (o.mktRateBasis) {
            sums.insert(sums.end(), {
                {"PUR_VALUE", side.arg(sumW, "0")},
                {"SALE_VALUE", side.arg("0", "abs(" + mf + ") * " + absW)},
                {"QPMF", sumW},
            });
        } else {
            sums.insert(sums.end(), {
                {"PUR_VALUE", side.arg("CASE WHEN " + charged + " THEN " + sumV + " - 2 * COALESCE(t.ODDV, 0) ELSE " +
                                           sumW + " END", "0")},
                {"SALE_VALUE", side.arg("0", "CASE WHEN " + charged + " THEN 2 * COALESCE(t.ODDV, 0) - " + sumV +
                                                 " ELSE abs(" + mf + ") * " + absW + " END")},
                {"QF", "t.Q * " + f},
                {"QPMF_BRK", sumV},
            });
        }
        // Rates as products, not quotients, so that a large sum keeps every digit a leg's share had. The
        // brokerage run stores what the firm pays a "Pay" client as a negative amount, which the column shows
        // negative (turning it round again would show it as charged).
        sums.insert(sums.end(), {
            {"BROK", "CASE " + method + " WHEN 'Charge' THEN t.B WHEN 'Pay' THEN -abs(t.B) ELSE 0 END"},
            {"STAX", "CASE WHEN COALESCE(NULLIF(fx.STAXMETHOD, ''), 'Charge') IN ('Charge', 'Pay') THEN t.B * " +
                         taxRate + " * 0.01 ELSE 0 END"},
            {"TURNOVER", "CASE WHEN t.TRADESTATUS IN ('11', '12', 'CL') THEN " + absQpm + " ELSE 0 END"},
            {"STAMP", "CASE WHEN t.TRADESTATUS = '11' THEN CASE fx.STAMPDUTYAPPLIED WHEN 'C' THEN " + absQpm +
                          " * abs(a.STAMPDUTYPER) * 0.01 WHEN 'P' THEN -" + absQpm +
                          " * abs(a.STAMPDUTYPER) * 0.01 ELSE 0 END ELSE 0 END"},
        });
        QStringList outKeys = groupKeys;
        if (byUserId) outKeys << "t.USERID";
        legs = "(SELECT " + outKeys.join(", ") + ",\n  " + quotedSelectList(sums) + "\nFROM " + legGroups +
               " JOIN para a ON a.EXCHANGE = t.EXCHANGE LEFT JOIN " + settingsRows(s) +
               " fx ON fx.PARTY_CD = t.CLIENTCODE AND fx.EXCHANGE = t.EXCHANGE) t";
        settingsJoined = true;
        where = filters.accounts;
        const auto sum = [](const QString& name) { return "sum(t.\"" + name + "\")"; };
        purQty = sum("PURQTY");
        saleQty = sum("SALEQTY");
        netQty = sum("NET_QTY");
        purValue = sum("PUR_VALUE");
        saleValue = sum("SALE_VALUE");
        mtm = o.mktRateBasis ? netQty + " * " + c + " * " + m + " * " + f + " - " + sum("QPMF")
                             : sum("QF") + " * " + c + " * " + m + " - " + sum("QPMF_BRK");
        brok = sum("BROK");
        stax = sum("STAX");
        turnover = sum("TURNOVER");
        stamp = sum("STAMP");
        marker = "0";
        extraGroups << "t.STAXTURNFLAG";
        break;
    }
    case RowSet::FirstBf:
    case RowSet::LastCf: {
        const bool first = set == RowSet::FirstBf;
        where << QString("t.TRADESTATUS = '%1'").arg(first ? "BF" : "CF")
              << "t.TRADE_DATE = " + (first ? dateFrom : b.date("dateTo", o.dateTo));
        // With the factor, as the day's trades and the bills value the rows bill posting writes at it.
        purValue = "sum(" + bought.arg(qpmf + " + " + brk) + ")";
        saleValue = "abs(sum(" + sold.arg(qpmf + " + " + brk) + "))";
        mtm = netQty + " * " + c + " * " + m + " * " + f + " - sum(" + qpmf + " + " + brk + ")";
        // Signed by the service-tax method, as the firm's statement has always done it; what is paid is stored
        // negative and shows negative, as in the day's trades.
        if (first)
            brok = "sum(CASE fx.STAXMETHOD WHEN 'Charge' THEN " + brk + " WHEN 'Pay' THEN -abs(" + brk + ") ELSE 0 END)";
        marker = first ? "1" : "2";
        break;
    }
    case RowSet::AutoBf: {
        where << "t.TRADE_DATE < " + dateFrom << "t.EXPIRYDATE >= " + dateFrom
              << StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});
        if (allExchanges(o)) {
            // Each exchange prices on its own days: a leg takes its own exchange's last prices before Date From.
            // The previous price date of "All" is MCX's, which a firm without MCX prices never has.
            priceJoins += " LEFT JOIN (SELECT x.EXCHANGE, (SELECT max(d.WDATE) FROM " + s.table("CODAILYPRICE") +
                          " d WHERE d.EXCHANGE = x.EXCHANGE AND d.WDATE < " + dateFrom +
                          ") AS WDATE FROM para x) pd ON pd.EXCHANGE = t.EXCHANGE" + priceJoin("pp", "pd.WDATE");
        } else {
            priceJoins += priceJoin("pp", b.date("prevPriceDate", o.prevPriceDate));
        }
        // Without a previous price the position's values add nothing; its quantities still count.
        const QString r = "pp.CLOSPRICE";
        purQty = "CASE WHEN " + netQty + " > 0 THEN " + netQty + " ELSE 0 END";
        saleQty = "CASE WHEN " + netQty + " < 0 THEN -" + netQty + " ELSE 0 END";
        const QString mf = m + " * " + f;
        purValue = "COALESCE(CASE WHEN " + netQty + " > 0 THEN " + netQty + " * " + r + " * " + mf + " ELSE 0 END, 0)";
        saleValue = "COALESCE(CASE WHEN " + netQty + " < 0 THEN -" + netQty + " * " + r + " * " + mf + " ELSE 0 END, 0)";
        mtm = "COALESCE(" + netQty + " * " + c + " * " + mf + " - " + netQty + " * " + r + " * " + mf + ", 0)";
        marker = "1";
        extraGroups << "pp.CLOSPRICE";
        break;
    }
    }

    ColumnValues columns;
    if (byUserId) columns.emplace_back("USERID", "t.USERID");
    columns.insert(columns.end(), {
        {"F", f},
        {"CODE", "t.CLIENTCODE"},
        {"NAME", "min(pm.PAR_NAME)"},
        {"BRANCH", "min(COALESCE(NULLIF(pm.BRANCHIND, ''), 'HO'))"},
        {"GROUPCLIENT", "min(pm.GROUPCLIENT)"},
        {"SYMBOL", "t.SYMBOL"},
        {"EXPIRYDATE", "t.EXPIRYDATE"},
        {"EXCHANGE", "t.EXCHANGE"},
        {"MULTIPLIER", m},
        {"PURQTY", purQty},
        {"PUR_VALUE", purValue},
        {"SALEQTY", saleQty},
        {"SALE_VALUE", saleValue},
        {"NET_QTY", netQty},
        {"CLOSE_RATE", c},
        {"MTM", mtm},
        {"BROK", brok},
        {"STAX", stax},
        {"TURNOVER", turnover},
        {"COMPANY", "min(a.COMPANY)"},
        {"ADD1", "min(a.ADD1)"},
        {"ADD2", "min(a.ADD2)"},
        {"ADD3", "min(a.ADD3)"},
        {"ADD4", "min(a.ADD4)"},
        {"PHNOS", "min(a.PHNOS)"},
        {"STAMP", stamp},
        {"SETMARKER", marker},
        {"OPTIONTYPE", "t.OPTIONTYPE"},
        {"STRIKEPRICE", "t.STRIKEPRICE"},
        {"EXPO", zero},
        {"TURNPER", zero},
        {"STAXTURN", zero},
    });

    QStringList groups;
    if (byUserId) groups << "t.USERID";
    // The client's name, branch and group and the exchange's heading are keys too; each is one value per client
    // (one account a code) and per exchange (its latest PARA row), so they are taken beside the narrow keys,
    // which group a million legs far quicker.
    groups << "t.CLIENTCODE" << "a.STAXPER" << "t.SYMBOL" << "t.EXPIRYDATE" << "t.EXCHANGE" << m << c
           << "t.OPTIONTYPE" << "t.STRIKEPRICE" << f << extraGroups;

    const QString settings = settingsJoined ? QString()
                                            : " LEFT JOIN " + settingsRows(s) +
                                                  " fx ON fx.PARTY_CD = t.CLIENTCODE AND fx.EXCHANGE = t.EXCHANGE";
    RowSetParts parts{columns,
                      legs + " JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = t.CLIENTCODE" + settings +
                          " JOIN para a ON a.EXCHANGE = t.EXCHANGE" + priceJoins,
                      where, groups, QString()};
    if (set == RowSet::AutoBf) parts.having = netQty + " <> 0";
    return parts;
}

// The order is by expiry; the rest only makes it the same on every run, whatever plan the server takes.
const char* const kExpiryOrder = "\"EXPIRYDATE\", \"CODE\", \"EXCHANGE\", \"symbol\", \"optiontype\", \"strikeprice\","
                                 " \"USERID\", \"MULTIPLIER\", \"close_rate\", \"net_qty\"";

}  // namespace

bool positionsInClientRanges(const NetPositionOptions& o) { return !o.firstBf() && !o.autoBf() && !o.lastCf(); }

QString reportOrderColumn(ReportOrder order, bool first) {
    switch (order) {
    case ReportOrder::ClientCode: return "CODE";
    case ReportOrder::ClientName: return "NAME";
    case ReportOrder::BranchGroupClient: return first ? "BRANCH" : "GROUPCLIENT";
    }
    return {};
}

namespace {

Statement netPosition(Session& s, const NetPositionOptions& o, bool byUserId, const QString& orderBy) {
    const QString footer = ReportFooter(s, "Net Position");
    Binder b;

    const QString taxDays = b.dates("taxDays", taxDaysOf(s));
    std::vector<RowSetParts> sets{rowSet(s, b, o, RowSet::DayTrades, byUserId, taxDays)};
    if (o.firstBf()) sets.push_back(rowSet(s, b, o, RowSet::FirstBf, byUserId, taxDays));
    if (o.autoBf()) sets.push_back(rowSet(s, b, o, RowSet::AutoBf, byUserId, taxDays));
    if (o.lastCf()) sets.push_back(rowSet(s, b, o, RowSet::LastCf, byUserId, taxDays));

    // The register may hold several margin rows of a client on a day: summed first, so that the client's
    // positions are listed once each.
    QString marginWhere = "WDATE = " + b.date("dateFrom", o.dateFrom) + " AND FILETYPE = " +
                          b.text("marginType", o.marginType);
    if (!o.exchange.isEmpty() && o.exchange.compare("ALL", Qt::CaseInsensitive) != 0)
        marginWhere += " AND EXCHANGE = " + b.text("exchange", o.exchange);
    const QString margins = "SELECT CLIENTCD, EXCHANGE, sum(TOTALMGN) AS TOTALMGN FROM " + s.table("FOMARGIN") +
                            " WHERE " + marginWhere + " GROUP BY CLIENTCD, EXCHANGE";

    // The day-trade set alone (the window's opening choice) is grouped into positions in one step: its row
    // differs from the position only by the symbol's blanks and by keys that follow from client and exchange,
    // and its sums add up alike. Several sets are combined first, with duplicate removal, and then grouped.
    const bool oneSet = positionsInClientRanges(o);
    const RowSetParts& dayTrades = sets.front();
    const auto value = [&](const QString& column) {
        return oneSet ? dayTrades.expression(column) : "s.\"" + column + "\"";
    };
    const auto total = [&](const QString& column) {
        return oneSet ? dayTrades.expression(column) : "sum(s.\"" + column + "\")";
    };
    const QString net = total("NET_QTY"), pur = total("PUR_VALUE"), sale = total("SALE_VALUE");
    const QString key1 = value(reportOrderColumn(o.order, true)), key2 = value(reportOrderColumn(o.order, false));
    // The day-trade set takes its margin after grouping, beside the position rows of every client range.
    const QString totalMgn = oneSet ? "0::numeric" : "COALESCE(mg.TOTALMGN, 0)";
    // Client_Break, ReportMsg, turnper, staxturn, USERID and finbal but by user id or with the balance: one value on
    // every row, which netPositionConstants gives once for View.
    const ColumnValues columns{
        {"Client_Break", b.text("clientBreak", o.clientwisePageBreak ? "Y" : "N")},
        {"RepOrder1", key1},
        {"RepOrder2", key2},
        {"ReportMsg", b.text("footer", footer)},
        {"USERID", byUserId ? value("USERID") : "''::text"},
        {"CODE", value("CODE")},
        {"NAME", value("NAME")},
        {"BRANCH", value("BRANCH")},
        {"GROUPCLIENT", value("GROUPCLIENT")},
        {"symbol", "trim(" + value("SYMBOL") + ")"},
        {"EXPIRYDATE", value("EXPIRYDATE")},
        {"EXCHANGE", value("EXCHANGE")},
        {"MULTIPLIER", value("MULTIPLIER")},
        {"purqty", total("PURQTY")},
        {"pur_value", pur},
        {"saleqty", total("SALEQTY")},
        {"sale_value", sale},
        {"net_qty", net},
        // A multiplier or factor of 0 leaves the rate empty rather than failing the statement.
        {"avgrate", "CASE WHEN " + net + " = 0 THEN 0 ELSE abs(" + sale + " - " + pur + ") / NULLIF(abs(" + net +
                        " * " + value("MULTIPLIER") + " * " + value("F") + "), 0) END"},
        {"net_value", sale + " - " + pur},
        {"close_rate", value("CLOSE_RATE")},
        {"mtm", total("MTM")},
        {"brok", total("BROK")},
        {"stax", total("STAX")},
        {"turnover", total("TURNOVER")},
        {"stamp", total("STAMP")},
        {"turnper", value("TURNPER")},
        {"COMPANY", value("COMPANY")},
        {"ADD1", value("ADD1")},
        {"ADD2", value("ADD2")},
        {"ADD3", value("ADD3")},
        {"ADD4", value("ADD4")},
        {"PHNOS", value("PHNOS")},
        {"expo", "abs(" + net + " * " + value("MULTIPLIER") + " * " + value("CLOSE_RATE") + ")"},
        {"staxturn", "0::numeric"},
        {"totalmgn", totalMgn},
        {"finbal", "0::numeric"},
        {"optiontype", value("OPTIONTYPE")},
        {"strikeprice", value("STRIKEPRICE")},
    };
    QString having;
    if (o.openOnly()) {
        having = "\nHAVING " + net + " <> 0";
    } else if (o.zeroOnly()) {
        having = "\nHAVING " + net + " = 0";
    }
    QString position;
    if (oneSet) {
        // The keys the position's own keys follow from (client and exchange) are left out.
        QStringList groups;
        if (byUserId) groups << "t.USERID";
        groups << "t.CLIENTCODE" << SymbolSql("t.SYMBOL") << "t.EXPIRYDATE" << "t.EXCHANGE" << value("MULTIPLIER")
               << value("CLOSE_RATE") << "t.OPTIONTYPE" << "t.STRIKEPRICE" << value("F");
        QStringList ranges;
        // The day's legs are joined to their accounts: a leg without a code is never listed.
        const QStringList clientTests = clientRanges(
            s, [&b](const QString& name, const QString& code) { return b.text(name, code); }, CodelessLegs::Dropped);
        for (const QString& range : clientTests) {
            const RowSetParts clients = rowSet(s, b, o, RowSet::DayTrades, byUserId, taxDays, range);
            ranges << "(SELECT " + quotedSelectList(columns) + "\nFROM " + clients.from +
                         (clients.where.isEmpty() ? QString() : "\nWHERE " + clients.where.join("\n  AND ")) +
                         "\nGROUP BY " + groups.join(", ") + having + ")";
        }
        ColumnValues withMargin;
        for (const QString& name : netPositionColumns())
            withMargin.emplace_back(name, name == "totalmgn" ? "COALESCE(mg.TOTALMGN, 0)" : "p.\"" + name + "\"");
        position = "SELECT " + quotedSelectList(withMargin) + "\nFROM (" + ranges.join("\nUNION ALL\n") +
                   ") p\nLEFT JOIN (" + margins + ") mg ON mg.CLIENTCD = p.\"CODE\" AND mg.EXCHANGE = p.\"EXCHANGE\"";
    } else {
        QStringList union_;
        for (const RowSetParts& set : sets) union_ << set.sql();
        QStringList groups;
        if (byUserId) groups << "s.\"USERID\"";
        groups << "s.\"F\"" << "s.\"OPTIONTYPE\"" << "s.\"STRIKEPRICE\"" << "s.\"CODE\"" << "s.\"NAME\""
               << "s.\"BRANCH\"" << "s.\"GROUPCLIENT\"" << "trim(s.\"SYMBOL\")" << "s.\"EXPIRYDATE\""
               << "s.\"EXCHANGE\"" << "s.\"MULTIPLIER\"" << "s.\"CLOSE_RATE\"" << "s.\"TURNPER\"" << "s.\"COMPANY\""
               << "s.\"ADD1\"" << "s.\"ADD2\"" << "s.\"ADD3\"" << "s.\"ADD4\"" << "s.\"PHNOS\"" << totalMgn << key1
               << key2;
        position = "SELECT " + quotedSelectList(columns) + "\nFROM (" + union_.join("\nUNION\n") + ") s\nLEFT JOIN (" +
                   margins + ") mg ON mg.CLIENTCD = s.\"CODE\" AND mg.EXCHANGE = s.\"EXCHANGE\"\nGROUP BY " +
                   groups.join(", ") + having;
    }

    const QString order = orderBy.isEmpty() ? QString() : "\nORDER BY " + orderBy;
    // Inlined where it is read: a common table read twice would be kept apart from the server's workers.
    QString sql = "WITH para AS NOT MATERIALIZED " + paraSql(s) + "\n";
    if (!o.showFinancialBal) {
        sql += position + order;
    } else {
        // Each position row stays one row: the client's ledger balance of the exchange is summed beside it.
        ColumnValues outer;
        for (const QString& name : netPositionColumns()) outer.emplace_back(name, "n.\"" + name + "\"");
        // The position's average rate passes through with its currency factor: without it a currency pair's
        // average would stand at price times factor beside a closing rate without it.
        for (auto& [name, expression] : outer) {
            if (name == "USERID") expression = b.text("userIdBox", o.userId);
            if (name == "finbal") expression = "COALESCE(l.BALANCE, 0)";
        }
        sql += "SELECT " + quotedSelectList(outer) + "\nFROM (" + position +
               ") n\nLEFT JOIN LATERAL (SELECT sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) AS BALANCE FROM " +
               s.table("PARTYTRN") + " WHERE PARTY_CD = n.\"CODE\" AND EXCHANGE = n.\"EXCHANGE\") l ON true" + order;
    }
    return {sql, b.values()};
}

}  // namespace

const QStringList& netPositionColumns() {
    static const QStringList columns{
        "Client_Break", "RepOrder1", "RepOrder2", "ReportMsg", "USERID", "CODE", "NAME", "BRANCH", "GROUPCLIENT",
        "symbol", "EXPIRYDATE", "EXCHANGE", "MULTIPLIER", "purqty", "pur_value", "saleqty", "sale_value", "net_qty",
        "avgrate", "net_value", "close_rate", "mtm", "brok", "stax", "turnover", "stamp", "turnper", "COMPANY",
        "ADD1", "ADD2", "ADD3", "ADD4", "PHNOS", "expo", "staxturn", "totalmgn", "finbal", "optiontype",
        "strikeprice"};
    return columns;
}

const QStringList& netPositionRangeColumns() {
    static const QStringList columns{
        "Exchange1", "FDate", "TDate", "ClosDate", "Exchange", "CODE", "NAME", "SYMBOL", "EXPIRYDATE",
        "SECURITYNAME", "STRK", "MULTIPLIER", "PURQTY", "PUR_VALUE", "SALEQTY", "SALE_VALUE", "NET_QTY",
        "NET_VALUE", "CLOSE_RATE", "MTM", "AvgRate", "brok", "stax", "nsetax", "stax_turn", "stamp", "stax_stamp",
        "Mktlot", "tax1", "stax_tax1"};
    return columns;
}

Statement GetQuery(Session& s, const NetPositionOptions& o) { return netPosition(s, o, false, kExpiryOrder); }

Statement netPositionRows(Session& s, const NetPositionOptions& o) { return netPosition(s, o, o.useridWise, {}); }

Statement netPositionConstants(Session& s, const NetPositionOptions& o) {
    Binder b;
    // As netPosition writes them.
    ColumnValues columns{{"Client_Break", b.text("clientBreak", o.clientwisePageBreak ? "Y" : "N")},
                         {"ReportMsg", b.text("footer", ReportFooter(s, "Net Position"))}};
    if (o.showFinancialBal) {
        columns.emplace_back("USERID", b.text("userIdBox", o.userId));
    } else if (!o.useridWise) {
        columns.emplace_back("USERID", "''::text");
    }
    columns.emplace_back("turnper", "0::numeric");
    columns.emplace_back("staxturn", "0::numeric");
    if (!o.showFinancialBal) columns.emplace_back("finbal", "0::numeric");
    return {"SELECT " + quotedSelectList(columns), b.values()};
}

Statement netPositionHeadings(const Session& s) {
    QStringList columns;
    for (const char* name : {"COMPANY", "ADD1", "ADD2", "ADD3", "ADD4", "PHNOS"})
        columns << QString("min(a.%1) AS \"%1\"").arg(name);
    return {"SELECT a.EXCHANGE, " + columns.join(", ") + " FROM " + paraSql(s) + " a GROUP BY a.EXCHANGE", {}};
}

Statement GetQueryRange(Session& s, const NetPositionOptions& o) {
    Binder b;
    const QString dateFrom = b.date("dateFrom", o.dateFrom), dateTo = b.date("dateTo", o.dateTo);
    const QString closDate = b.date("closPriceDate", o.closPriceDate);
    const bool all = allExchanges(o);

    QStringList filters;
    if (!all && !o.exchange.isEmpty()) filters << "t.EXCHANGE = " + b.text("exchange", o.exchange);
    if (!o.clientFrom.isEmpty()) filters << "t.CLIENTCODE = " + b.text("clientFrom", o.clientFrom);
    // Here the branch is compared as shown: "HO" also picks the clients whose branch is empty.
    if (!o.branch.isEmpty()) filters << "COALESCE(NULLIF(pm.BRANCHIND, ''), 'HO') = " + b.text("branch", o.branch);
    if (!o.group.isEmpty()) filters << "pm.GROUPCLIENT = " + b.text("group", o.group);
    // A leg is of its symbol without the blanks some trade files leave about it, in the filter and in its row.
    if (!o.symbol.trimmed().isEmpty()) filters << SymbolSql("t.SYMBOL") + " = " + b.text("symbol", o.symbol.trimmed());

    const QString q = "t.TRN_QTY", qpm = "t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER", brk = "COALESCE(t.TRN_BROK, 0)";
    // Only futures take a closing price here; options keep 0, so their mark-to-market is their net value.
    const QString legColumns =
        "SELECT t.EXCHANGE, t.CLIENTCODE AS CODE, pm.PAR_NAME AS NAME, " + SymbolSql("t.SYMBOL") +
        " AS SYMBOL, t.EXPIRYDATE,"
        " t.SECURITYNAME,"
        " t.STRIKEPRICE, t.MULTIPLIER, t.OPTIONTYPE, COALESCE(cp.CLOSPRICE, 0) AS CLOSE_RATE,"
        " sum(CASE WHEN " + q + " > 0 THEN " + q + " ELSE 0 END) AS PURQTY,"
        " sum(CASE WHEN " + q + " > 0 THEN " + qpm + " + " + brk + " ELSE 0 END) AS PUR_VALUE,"
        " sum(CASE WHEN " + q + " < 0 THEN -" + q + " ELSE 0 END) AS SALEQTY,"
        " sum(CASE WHEN " + q + " < 0 THEN abs(" + qpm + ") - " + brk + " ELSE 0 END) AS SALE_VALUE,"
        " sum(" + q + ") AS NET_QTY"
        "\nFROM " + s.table("COTRNMAST") + " t JOIN " + OneClientFilterRows(s) + " pm ON pm.PAR_CODE = t.CLIENTCODE"
        " LEFT JOIN " + s.table("CODAILYPRICE") + " cp ON " + SeriesTypeSql("t.OPTIONTYPE") + " = 'FX' AND cp.WDATE = " +
        closDate + " AND cp.CONTNAME = t.SECURITYNAME AND cp.EXCHANGE = t.EXCHANGE AND " + SameSeriesSql("cp", "t") +
        "\nWHERE ";
    const QString legGroups = "\nGROUP BY t.EXCHANGE, t.CLIENTCODE, pm.PAR_NAME, " + SymbolSql("t.SYMBOL") +
                              ", t.EXPIRYDATE, t.SECURITYNAME,"
                              " t.STRIKEPRICE, t.MULTIPLIER, t.OPTIONTYPE, cp.CLOSPRICE";
    const QString rangeFilter = (QStringList{"t.TRADE_DATE BETWEEN " + dateFrom + " AND " + dateTo,
                                             StatusNotInSql("t.TRADESTATUS", {"BF", "CF"})} + filters)
                                    .join(" AND ");
    QString legs = legColumns + rangeFilter + legGroups;
    if (o.firstBf())
        legs += "\nUNION ALL\n" + legColumns +
                (QStringList{"t.TRADESTATUS = 'BF'", "t.TRADE_DATE = " + dateFrom} + filters).join(" AND ") + legGroups;

    const QString position =
        "SELECT l.EXCHANGE, l.CODE, l.NAME, l.SYMBOL, l.EXPIRYDATE, l.SECURITYNAME, l.STRIKEPRICE, l.MULTIPLIER,"
        " l.CLOSE_RATE, sum(l.PURQTY) AS PURQTY, sum(l.PUR_VALUE) AS PUR_VALUE, sum(l.SALEQTY) AS SALEQTY,"
        " sum(l.SALE_VALUE) AS SALE_VALUE, sum(l.NET_QTY) AS NET_QTY, l.OPTIONTYPE FROM (" + legs + ") l"
        // A call and a put of one strike are two positions, never netted into one.
        " GROUP BY l.EXCHANGE, l.CODE, l.NAME, l.SYMBOL, l.EXPIRYDATE, l.STRIKEPRICE, l.SECURITYNAME, l.MULTIPLIER,"
        " l.CLOSE_RATE, l.OPTIONTYPE";

    // The client's charges of the period, summed per client first: every contract row of the client carries
    // them once, whatever number of bills the period holds.
    const QStringList charges{"BROK", "STAX", "NSETAX", "STAX_TURN", "STAMP", "STAX_STAMP", "TAX1", "STAX_TAX1"};
    const auto bills = [&](const QString& type) {
        QStringList sums;
        for (const QString& c : charges) sums << "sum(COALESCE(" + c + ", 0)) AS " + c;
        return "SELECT CLIENTID, " + QString(all ? "" : "EXCHANGE, ") + sums.join(", ") + " FROM " +
               s.table("COBILL") + " WHERE BDATE BETWEEN " + dateFrom + " AND " + dateTo + " AND BILLNO LIKE '" +
               type + "%' GROUP BY CLIENTID" + (all ? "" : ", EXCHANGE");
    };
    const auto billMatch = [&](const QString& alias) {
        return all ? QString() : " AND " + alias + ".EXCHANGE = n.EXCHANGE";
    };

    ColumnValues columns{
        {"Exchange1", b.text("exchangeBox", o.exchange)},
        {"FDate", dateFrom},
        {"TDate", dateTo},
        {"ClosDate", closDate},
        {"Exchange", "n.EXCHANGE"},
        {"CODE", "n.CODE"},
        {"NAME", "n.NAME"},
        {"SYMBOL", "n.SYMBOL"},
        {"EXPIRYDATE", "n.EXPIRYDATE"},
        {"SECURITYNAME", "n.SECURITYNAME"},
        {"STRK", "n.STRIKEPRICE"},
        {"MULTIPLIER", "n.MULTIPLIER"},
        {"PURQTY", "n.PURQTY"},
        {"PUR_VALUE", "n.PUR_VALUE"},
        {"SALEQTY", "n.SALEQTY"},
        {"SALE_VALUE", "n.SALE_VALUE"},
        {"NET_QTY", "n.NET_QTY"},
        {"NET_VALUE", "n.SALE_VALUE - n.PUR_VALUE"},
        {"CLOSE_RATE", "n.CLOSE_RATE"},
        {"MTM", "n.NET_QTY * n.MULTIPLIER * n.CLOSE_RATE + n.SALE_VALUE - n.PUR_VALUE"},
        {"AvgRate", "CASE WHEN n.NET_QTY = 0 THEN 0 ELSE abs(n.SALE_VALUE - n.PUR_VALUE) / abs(n.NET_QTY) /"
                    " NULLIF(n.MULTIPLIER, 0) END"},
    };
    for (const QString& c : charges) {
        const QString name = c.toLower();
        if (c == "TAX1") columns.emplace_back("Mktlot", "ct.MKTLOT");
        columns.emplace_back(name, "d." + c + " + COALESCE(e." + c + ", 0)");
    }
    const QString sql =
        "SELECT " + quotedSelectList(columns) + "\nFROM (" + position + ") n\nJOIN (" + bills("DLYMTM") +
        ") d ON d.CLIENTID = n.CODE" + billMatch("d") + "\nLEFT JOIN (" + bills("DLYEXP") +
        ") e ON e.CLIENTID = n.CODE" + billMatch("e") +
        // The contract master may hold a name twice: the latest row gives the lot.
        "\nLEFT JOIN LATERAL (SELECT MKTLOT FROM " + s.table("COCONTRACTS") +
        " WHERE CONTNAME = n.SECURITYNAME AND EXCHANGE = n.EXCHANGE ORDER BY ROW_ID DESC LIMIT 1) ct ON true"
        // The layout lists a client's contracts together; the order only serves it.
        "\nORDER BY n.CODE, n.EXCHANGE, n.SYMBOL, n.EXPIRYDATE, n.SECURITYNAME, n.STRIKEPRICE, n.MULTIPLIER,"
        " n.CLOSE_RATE, n.OPTIONTYPE";
    return {sql, b.values()};
}

Statement getquery_userid(Session& s, const NetPositionOptions& o) { return netPosition(s, o, true, kExpiryOrder); }

}  // namespace tarvex::positions
