#include "billing/client_bill.h"

#include "common/brokerage_method.h"
#include "common/date_format.h"
#include "common/exchange_params.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QDate>

#include <optional>

namespace tarvex::billing {

namespace {

// The trades of a bill type beside client, exchange and date (alias t); nothing for another number.
QString tradesOfBill(const QString& billNo) {
    const QString prefix = billNo.left(6);
    if (prefix == "DLYMTM") return " AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND t.TRADE_DATE IS DISTINCT FROM t.EXPIRYDATE";
    if (prefix == "DLYEXP" || prefix == "MTMEDY") return " AND t.INSTRUMENT_TYPE LIKE 'FUT%' AND t.TRADE_DATE = t.EXPIRYDATE";
    if (prefix == "OPTDLY") return " AND t.INSTRUMENT_TYPE LIKE 'OPT%' AND " + StatusNotInSql("t.TRADESTATUS", {"AS", "EX"});
    if (prefix == "OPTEXP")
        return " AND t.INSTRUMENT_TYPE LIKE 'OPT%' AND t.TRADE_DATE = t.EXPIRYDATE AND t.TRADESTATUS IN ('AS', 'EX')";
    return {};
}

const QString kValue = "t.TRN_QTY * t.TRADEPRICE * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
// A turnover: the quantity without its sign, the price with its own, so that a price below zero turns over less on
// either side.
const QString kTurnover = "abs(t.TRN_QTY) * t.TRADEPRICE * t.MULTIPLIER * COALESCE(t.MULTI1, 1)";
const QString kDayTrade = StatusNotInSql("t.TRADESTATUS", {"BF", "CF"});

// A line's value by the method as bill posting charged it, so that a client without one sees on the lines the
// brokerage the totals beneath them hold.
QString side(const char* sign) {
    return QString("CASE WHEN t.TRN_QTY %1 0 THEN CASE WHEN %3 IN ('Pay', 'Charge') THEN abs(%2 + "
                   "COALESCE(t.TRN_BROK, 0)) ELSE abs(%2) END ELSE 0 END")
        .arg(sign, kValue, BrokerageMethodSql("f.BROKERAGEMETHOD"));
}

QString turnover(const char* sign) {
    return QString("CASE WHEN %1 AND t.TRN_QTY %2 0 THEN %3 ELSE 0 END").arg(kDayTrade, sign, kTurnover);
}

// The grid's columns 1 to 26 as SQL.
QStringList gridColumns(SqlParams& p, const QString& totNarr, const QString& postNarr) {
    return {"concat(t.INSTRUMENT_TYPE, t.SYMBOL, to_char(t.EXPIRYDATE, 'DDMONYYYY'))",
            "t.OPTIONTYPE",
            // A lot stored as 0 is no lot, as an empty one: the quantity shows as lots.
            "t.TRN_QTY / COALESCE(NULLIF(c.MKTLOT, 0), 1)",
            "round(t.MULTIPLIER, 4)",
            "t.TRN_QTY",
            "t.TRADEPRICE",
            "abs(COALESCE(t.TRN_BROK, 0))",
            side(">"),
            side("<"),
            "COALESCE(b.NSETAX, 0)",
            "COALESCE(b.STAX, 0)",
            "COALESCE(b.STAMP, 0)",
            "t.TRADESTATUS",
            "COALESCE(b.STAX_TURN, 0)",
            "COALESCE(b.STAX_STAMP, 0)",
            "COALESCE(x.STAMPDUTYNARR, 'StampDuty')",
            "COALESCE(b.TAX1, 0)",
            "COALESCE(b.STAX_TAX1, 0)",
            "CASE t.TRADESTATUS WHEN 'BF' THEN 1 WHEN 'CF' THEN 3 ELSE 2 END",
            turnover(">"),
            turnover("<"),
            "COALESCE(b.TOTMINBROK, 0)",
            "COALESCE(b.STAX_TOTMINBROK, 0)",
            p.bind("totnarr", totNarr, "text"),
            "COALESCE(b.POSTCHRG, 0)",
            p.bind("postnarr", postNarr, "text")};
}

// A number as the grid shows it: every place it has, no trailing zeros.
QString cellOf(const Row& r, int column) {
    const QString text = r.text(column);
    if (r.isNull(column) || !r.columns().at(column).isNumber()) return text;
    return Decimal::fromText(text).toExactText();
}

}  // namespace

QString ClientBillCaption(const QString& billNo) {
    const QString prefix = billNo.left(6);
    if (prefix == "DLYEXP") return "Client Future Expiry Bill";
    if (prefix == "MTMEDY") return "Client Expiry Bill";
    if (prefix == "OPTDLY") return "Client Option Premimum Bill";
    if (prefix == "OPTEXP") return "Client Option Expiry Bill";
    return "Client MTM/Difference Bill";
}

const QStringList& ClientBillHeadings() {
    // The narration column has no field name: it is headed by the charge it names.
    static const QStringList headings = {
        "Contract", "Option Type", "Lot",        "MULTIPLIER", "Qty",        "Mkt.Rate",   "Brok",
        "Purchase Value", "Sale Value", "NSETAX", "STAX",      "STAMP",      "TRADESTATUS", "STAX_TURN",
        "STAX_STAMP", "STAMPDUTYNARR", "TAX1",   "STAX_TAX1",  "SLNO",       "BUYTURN",    "SALETURN",
        "TOTMINBROK", "STAX_TOTMINBROK", "TOTMINBROK NARRATION", "POSTCHRG", "POSTNARR"};
    return headings;
}

const std::vector<int>& ClientBillHiddenColumns() {
    static const std::vector<int> hidden = {2, 10, 11, 12, 14};
    return hidden;
}

Decimal ClientBill::netAmount() const {
    // The bill's own columns: the trades' value less their brokerage, taken together and rounded once, can stand a
    // paisa from the gross and the brokerage each rounded, which the ledger line holds.
    if (billFound)
        return grossAmt - (brok + stax + nsetax + stamp + staxTurn + staxStamp + tax1 + staxTax1 + totMinBrok +
                           staxTotMinBrok + postChrg);
    const auto even = [](const Decimal& d) { return d.rounded(2, RoundingMode::HalfEven); };
    // The net value as the box writes it, read back.
    const Decimal shown = Decimal::fromText(netValue().toText(2));
    return even(shown) - even(stax) - even(nsetax) - even(stamp) - staxTurn - staxStamp - tax1 - staxTax1 -
           totMinBrok - staxTotMinBrok - postChrg;
}

ClientBill ShowClientBill(Session& s, const QString& exchange, const QString& billDate, const QString& billNo,
                          const QString& client) {
    ClientBill bill;
    const auto narration = [&](const char* type) {
        // The table has no key: of several rows of a type, the one stored first wins.
        return s.con3.scalarText("SELECT NARRATION FROM " + s.table("TAX_DETAIL") +
                                     " WHERE TAXTYPE = $1::text AND EXCHANGE = $2::text ORDER BY ctid LIMIT 1",
                                 {QString(type), exchange});
    };
    bill.totNarr = narration("TOTMINBROK");
    bill.postNarr = narration("POSTAGE");
    bill.account = client == GetClearingBank(s, exchange) ? GetCmId(s, exchange) : client;
    const QDate date = QDate::fromString(billDate.trimmed(), kDateFormat);
    const QString condition = tradesOfBill(billNo);

    SqlParams p;
    const QStringList columns = gridColumns(p, bill.totNarr, bill.postNarr);
    const QString account = p.bind("account", bill.account, "text");
    const QString exch = p.bind("exchange", exchange, "text");
    const QString day = p.bind("day", date, "date");
    const QString number = p.bind("billno", billNo, "text");
    const QString grid =
        "SELECT " + columns.join(", ") + " FROM " + s.table("COTRNMAST") + " t JOIN " + s.table("COBILL") +
        " b ON b.CLIENTID = t.CLIENTCODE AND b.BDATE = t.TRADE_DATE AND b.EXCHANGE = t.EXCHANGE AND b.BILLNO = " +
        number + " JOIN " + OneClientSettingsRows(s, "BROKERAGEMETHOD") +
        " f ON f.PARTY_CD = t.CLIENTCODE AND f.EXCHANGE = t.EXCHANGE JOIN " + LatestParaRows(s, "STAMPDUTYNARR") +
        // The master may list a contract twice: one row of it, the last entered, so that no trade shows twice.
        " x ON x.EXCHANGE = t.EXCHANGE JOIN LATERAL (SELECT k.MKTLOT FROM " + s.table("COCONTRACTS") +
        " k WHERE k.EXCHANGE = t.EXCHANGE AND k.CONTNAME = t.SECURITYNAME ORDER BY k.ROW_ID DESC LIMIT 1) c ON true"
        " WHERE t.CLIENTCODE = " + account +
        " AND t.EXCHANGE = " + exch + " AND t.TRADE_DATE = " + day + condition +
        // The account need only be there: an old company may hold it twice.
        " AND EXISTS (SELECT 1 FROM " + s.table("PARTYMST") + " m WHERE m.PAR_CODE = t.CLIENTCODE)"
        " ORDER BY t.SECURITYNAME, 19, t.TRN_SLNO";
    for (const Row& r : s.con3.rows(grid, p.values())) {
        QStringList line;
        for (int i = 0; i < r.columnCount(); ++i) line << cellOf(r, i);
        bill.lines.push_back(line);
    }

    // The charges from the bill row itself, so that they show even when no trade is left in the grid.
    if (const std::optional<Row> b = s.con3.firstRow(
            "SELECT BROK, GROSSAMT, STAX, NSETAX, STAMP, STAX_TURN, STAX_STAMP, TAX1, STAX_TAX1, TOTMINBROK,"
            " STAX_TOTMINBROK, POSTCHRG FROM " + s.table("COBILL") +
                " WHERE BILLNO = $1::text AND CLIENTID = $2::text AND EXCHANGE = $3::text AND BDATE = $4::date"
                " ORDER BY ctid LIMIT 1",
            {billNo, bill.account, exchange, date})) {
        bill.billFound = true;
        bill.brok = b->decimal("BROK");
        bill.grossAmt = b->decimal("GROSSAMT");
        bill.stax = b->decimal("STAX");
        bill.nsetax = b->decimal("NSETAX");
        bill.stamp = b->decimal("STAMP");
        bill.staxTurn = b->decimal("STAX_TURN");
        bill.staxStamp = b->decimal("STAX_STAMP");
        bill.tax1 = b->decimal("TAX1");
        bill.staxTax1 = b->decimal("STAX_TAX1");
        bill.totMinBrok = b->decimal("TOTMINBROK");
        bill.staxTotMinBrok = b->decimal("STAX_TOTMINBROK");
        bill.postChrg = b->decimal("POSTCHRG");
    }

    const std::optional<Row> sums = s.con3.firstRow(
        "SELECT COALESCE(sum(CASE WHEN t.TRN_QTY > 0 AND " + kDayTrade + " THEN " + kValue + " END), 0) AS BUY_TURN,"
        " COALESCE(sum(CASE WHEN t.TRN_QTY < 0 AND " + kDayTrade + " THEN " + kTurnover + " END), 0) AS SALE_TURN,"
        " COALESCE(sum(CASE WHEN t.TRN_QTY > 0 THEN " + kValue + " END), 0)"
        " + COALESCE(sum(CASE WHEN t.TRN_QTY > 0 THEN t.TRN_BROK END), 0) AS TOTALBUY,"
        // A sale's value by its quantity without the sign: at a price below zero it is money the client pays.
        " COALESCE(sum(CASE WHEN t.TRN_QTY < 0 THEN " + kTurnover + " END), 0)"
        " - COALESCE(sum(CASE WHEN t.TRN_QTY < 0 THEN t.TRN_BROK END), 0) AS TOTALSALE FROM " + s.table("COTRNMAST") +
            " t WHERE t.CLIENTCODE = $1::text AND t.EXCHANGE = $2::text AND t.TRADE_DATE = $3::date" + condition,
        {bill.account, exchange, date});
    if (sums) {
        bill.buyTurn = sums->decimal("BUY_TURN");
        bill.saleTurn = sums->decimal("SALE_TURN");
        bill.totalBuy = sums->decimal("TOTALBUY");
        bill.totalSale = sums->decimal("TOTALSALE");
    }
    return bill;
}

}  // namespace tarvex::billing
