#include "registers/tax_registers.h"

#include "common/exchange_params.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex::registers {

namespace {

// The inner columns of the service tax register, in the order of its sums.
const QStringList kServiceTaxInner = {"BROK",     "STAX_BROK",    "TURN_CHRG", "STAX_TURNCHRG",
                                      "DEM_CHRG", "STAX_DEMCHRG", "OTH_CHRG",  "STAX_OTHCHRG"};

}  // namespace

QString stampDutyNarration(Session& s) {
    const std::optional<Row> row = s.con3.firstRow(
        "SELECT COALESCE(STAMPDUTYNARR, $2::text) AS NARR FROM " + s.table("PARA") +
            " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
        {QString(kNarrationExchange), QString(kDefaultNarration)});
    return row ? row->value("NARR").toString() : QString();
}

report::ReportTable serviceTaxRows(Session& s, const ServiceTaxRequest& r) {
    SqlParams p;
    const QString from = p.bind("from", r.period.from, "date");
    const QString to = p.bind("to", r.period.to, "date");
    const QString day = r.tradeDate ? "t.TR_DATE" : "t.WDATE";
    const bool allExchanges = r.exchange == kAllExchanges;
    const auto exchangeOf = [&](const QString& column) {
        return allExchanges ? QString() : " AND " + column + " = " + p.shared("exchange", r.exchange, "text");
    };
    // The filters on the client of a line and its account, the same for the ledger and the trades.
    const auto clientFilters = [&](const QString& client) {
        QString f;
        if (!r.client.trimmed().isEmpty()) f += " AND " + client + " = " + p.shared("client", r.client.trimmed(), "text");
        if (!r.branch.trimmed().isEmpty()) f += " AND m.BRANCHIND = " + p.shared("branch", r.branch.trimmed(), "text");
        if (!r.subBranch.trimmed().isEmpty())
            f += " AND m.BRANCHIND_SUB = " + p.shared("subBranch", r.subBranch.trimmed(), "text");
        return f;
    };
    const QString entryType = p.bind("entryType", QString(kServiceTaxEntryType), "text");
    const QString withZero = r.includeZeroStax ? "TRUE" : "FALSE";
    // The option bills bear TAX1 as the futures bills do: a daily bill counts by date and by client, an expiry bill
    // by date alone.
    const QString tax1Bills = r.byClient ? "('DLYMTM', 'OPTDLY')" : "('DLYMTM', 'DLYEXP', 'OPTDLY', 'OPTEXP')";

    // One pass over the ledger, summed first by what decides a line's kinds (its accounts, bill type, row type and
    // which amounts are not zero), so the kinds are told apart on a few rows per client. A line is the client's own
    // (brokerage, the service-tax account's entries: client PARTY_CD) or a charge's control row (client
    // ETAX_CLIENT), or both; each side carries the kinds it fits, so a line fitting two kinds counts in both, as
    // the union of the kinds would count it.
    const QString lineDay = r.byClient ? "NULL::date" : day;
    // The exchange decides a line's kinds only through the control accounts of its exchange; the lines of every
    // other account (the clients' own, most of the ledger) are summed across exchanges, in half as many groups.
    const QString controlAccounts =
        "(SELECT array_agg(DISTINCT c.ACCOUNT) FROM (SELECT unnest(ARRAY[x.NSETAXCD, x.DEMCHARGCONTROL,"
        " x.STAMPDUTYCONTROL, x.STAXCD]) FROM " + s.table("PARA") + " x UNION ALL SELECT CASE y.TAXTYPE WHEN"
        " 'STAMPDUTY' THEN y.CONTROLAC ELSE y.STAX_CONTROLAC END FROM " + s.table("TAX_DETAIL") +
        " y WHERE y.TAXTYPE IN ('TAX1', 'STAMPDUTY', 'TOTMINBROK')) c (ACCOUNT) WHERE c.ACCOUNT IS NOT NULL)::text[]";
    // The amounts carry two decimals (numeric(14,2)), so they are summed exactly as whole paise in 64 bits: far
    // cheaper to add, and to join from the parallel workers, than numeric sums.
    const auto paise = [](const QString& amount) { return "sum((" + amount + " * 100)::int8)"; };
    // What decides a line's kinds besides its accounts, as one number: its bill type (F&OSTM 16, TAX1's 32), an
    // exchange-side row 8, brokerage 4, service tax 2 and credit or debit 1 not zero (a null amount is no amount).
    // The stamp duty is its account's credit less its debit: a duty paid back to a client ("P") is debited, its
    // tax negative, and lessens the register as it lessens the bills.
    const QString grouped =
        "SELECT " + lineDay + " AS DAY, CASE WHEN t.PARTY_CD = ANY(" + controlAccounts + ") THEN t.EXCHANGE END"
        " COLLATE \"C\" AS EXCHANGE, t.PARTY_CD COLLATE \"C\" AS PARTY_CD, t.ETAX_CLIENT COLLATE \"C\" AS ETAX_CLIENT,"
        " CASE WHEN t.SCRIPCD COLLATE \"C\" = " + entryType + " THEN 16 WHEN t.SCRIPCD COLLATE \"C\" IN " + tax1Bills +
        " THEN 32 ELSE 0 END + CASE WHEN t.TRN_TYPE COLLATE \"C\" = 'F' THEN 8 ELSE 0 END"
        " + CASE WHEN t.BROK <> 0 THEN 4 ELSE 0 END + CASE WHEN t.STAX <> 0 THEN 2 ELSE 0 END"
        " + CASE WHEN t.CREDIT <> 0 OR t.DEBIT <> 0 THEN 1 ELSE 0 END AS TRAITS,"
        " " + paise("t.BROK") + " AS B, " + paise("t.STAX") + " AS S, " +
        paise("(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0))") + " AS C FROM " +
        s.table("PARTYTRN") + " t WHERE " + day + " >= " + from + " AND " + day + " <= " + to + exchangeOf("t.EXCHANGE") +
        (r.byClient ? " GROUP BY 2, 3, 4, 5" : " GROUP BY 1, 2, 3, 4, 5");
    // The lines of a group all pass the kinds' tests of their amounts or all fail them, so the group's sums stand
    // for its lines (a null amount sums as nothing, as 0 would).
    const QString flags =
        "SELECT g.DAY, g.PARTY_CD, g.ETAX_CLIENT, COALESCE(g.B, 0) * 0.01 AS B, COALESCE(g.S, 0) * 0.01 AS S,"
        " COALESCE(g.C, 0) * 0.01 AS C,"
        " COALESCE(COALESCE(g.ETAX_CLIENT, '') = '' AND g.TRAITS & 4 <> 0 AND g.TRAITS & 16 = 0 AND (" + withZero +
        " OR g.TRAITS & 2 <> 0), FALSE) AS K1,"
        " COALESCE(g.TRAITS & 14 = 14 AND g.PARTY_CD = pa.NSETAXCD, FALSE) AS K2,"
        " COALESCE(g.TRAITS & 6 = 6 AND g.PARTY_CD = pa.DEMCHARGCONTROL, FALSE) AS K3,"
        " COALESCE(g.TRAITS & 1 <> 0 AND (" + withZero + " OR g.TRAITS & 2 <> 0) AND (g.PARTY_CD = pa.STAMPDUTYCONTROL"
        " OR sd.CONTROLAC IS NOT NULL), FALSE) AS K4,"
        " COALESCE(g.TRAITS & 22 = 22 AND g.PARTY_CD = pa.STAXCD, FALSE) AS K5,"
        " COALESCE(g.TRAITS & 38 = 38 AND td.STAX_CONTROLAC IS NOT NULL, FALSE) AS K6,"
        " COALESCE(g.TRAITS & 6 = 6 AND mb.STAX_CONTROLAC IS NOT NULL, FALSE) AS K7"
        " FROM (" + grouped + ") g LEFT JOIN " + LatestParaRows(s, "DEMCHARGCONTROL, NSETAXCD, STAMPDUTYCONTROL, STAXCD") + " pa ON pa.EXCHANGE = g.EXCHANGE"
        " LEFT JOIN (SELECT DISTINCT EXCHANGE, STAX_CONTROLAC FROM " + s.table("TAX_DETAIL") +
        " WHERE TAXTYPE = 'TAX1') td ON td.EXCHANGE = g.EXCHANGE AND td.STAX_CONTROLAC = g.PARTY_CD"
        // The stamp duty's account of the new pattern, beside the exchange settings' of the earlier one.
        " LEFT JOIN (SELECT DISTINCT EXCHANGE, CONTROLAC FROM " + s.table("TAX_DETAIL") +
        " WHERE TAXTYPE = 'STAMPDUTY') sd ON sd.EXCHANGE = g.EXCHANGE AND sd.CONTROLAC = g.PARTY_CD"
        // The minimum-brokerage top-up's service-tax row carries the top-up and its tax.
        " LEFT JOIN (SELECT DISTINCT EXCHANGE, STAX_CONTROLAC FROM " + s.table("TAX_DETAIL") +
        " WHERE TAXTYPE = 'TOTMINBROK') mb ON mb.EXCHANGE = g.EXCHANGE AND mb.STAX_CONTROLAC = g.PARTY_CD";
    const auto own = [](const QString& kinds, const QString& value) {
        return "CASE WHEN side.OWN AND (" + kinds + ") THEN " + value + " ELSE 0 END";
    };
    const auto charge = [](const QString& kinds, const QString& value) {
        return "CASE WHEN NOT side.OWN AND (" + kinds + ") THEN " + value + " ELSE 0 END";
    };
    const QString sides =
        "SELECT f.DAY, CASE WHEN side.OWN THEN f.PARTY_CD ELSE f.ETAX_CLIENT END AS CLIENT, " + own("f.K1", "f.B") +
        " + " + charge("f.K7", "f.B") + " AS BROK, " + own("f.K1", "f.S") + " + " + charge("f.K7", "f.S") +
        " AS STAX_BROK, " + charge("f.K2", "f.B") + " AS TURN_CHRG, " +
        charge("f.K2", "f.S") + " AS STAX_TURNCHRG, " + charge("f.K3", "f.B") + " AS DEM_CHRG, " +
        charge("f.K3", "f.S") + " AS STAX_DEMCHRG, " + own("f.K5", "f.B") + " + " + charge("f.K4", "f.C") +
        " AS OTH_CHRG, " + own("f.K5", "f.S") + " + " + charge("f.K4", "f.S") + " AS STAX_OTHCHRG, " +
        charge("f.K6", "f.B") + " AS TAX1, " + charge("f.K6", "f.S") + " AS STAX_TAX1 FROM (" + flags +
        ") f CROSS JOIN (VALUES (TRUE), (FALSE)) side (OWN)"
        " WHERE CASE WHEN side.OWN THEN f.K1 OR f.K5 ELSE f.K2 OR f.K3 OR f.K4 OR f.K6 OR f.K7 END";
    const QString names = OneClientRows(s, "PAR_NAME, BRANCHIND, BRANCHIND_SUB");
    QString parts = "SELECT l.DAY, l.CLIENT, m.PAR_NAME AS NAME, l.BROK, l.STAX_BROK, l.TURN_CHRG, l.STAX_TURNCHRG,"
                    " l.DEM_CHRG, l.STAX_DEMCHRG, l.OTH_CHRG, l.STAX_OTHCHRG, 0::numeric AS TURNOVER, l.TAX1,"
                    " l.STAX_TAX1 FROM (" + sides + ") l JOIN " + names + " m ON m.PAR_CODE = l.CLIENT" +
                    " WHERE TRUE" + clientFilters("l.CLIENT");
    if (r.showTurnover) {
        parts += " UNION ALL SELECT tr.TRADE_DATE, tr.CLIENTCODE, m.PAR_NAME, 0, 0, 0, 0, 0, 0, 0, 0,"
                 " abs(tr.TRN_QTY) * tr.TRADEPRICE * tr.MULTIPLIER * COALESCE(tr.MULTI1, 1), 0, 0 FROM " +
                 s.table("COTRNMAST") + " tr JOIN " + names +
                 " m ON m.PAR_CODE = tr.CLIENTCODE WHERE tr.TRADE_DATE >= " + from +
                 " AND tr.TRADE_DATE <= " + to + " AND tr.TRADESTATUS NOT IN ('BF', 'CF')"
                 " AND NOT EXISTS (SELECT 1 FROM " + s.table("PARA") + " x WHERE x.COMCMID = tr.CLIENTCODE)" +
                 exchangeOf("tr.EXCHANGE") + clientFilters("tr.CLIENTCODE");
    }
    QStringList sums;
    for (const QString& c : kServiceTaxInner) sums << "COALESCE(sum(u." + c + "), 0) AS \"SUM(" + c + ")\"";
    const auto total = [](const QStringList& columns) {
        QStringList terms;
        for (const QString& c : columns) terms << "COALESCE(sum(u." + c + "), 0)";
        return terms.join(" + ");
    };
    const QString head = "SELECT " + from + " AS FDATE, " + to + " AS TDATE, " +
                         p.bind("exchangeText", r.exchange, "text") + " AS EXCHANGE, ";
    const QString tail =
        sums.join(", ") + ", " + total({"BROK", "TURN_CHRG", "DEM_CHRG", "OTH_CHRG", "TAX1"}) + " AS TOTAL_CHRG, " +
        total({"STAX_BROK", "STAX_TURNCHRG", "STAX_DEMCHRG", "STAX_OTHCHRG", "STAX_TAX1"}) + " AS TOTAL_STAX, " +
        p.bind("narration", r.narration, "text") + " AS STAMPDUTYNARR, COALESCE(sum(u.TURNOVER), 0) AS TURNOVER,"
        " COALESCE(sum(u.TAX1), 0) AS TAX1, COALESCE(sum(u.STAX_TAX1), 0) AS STAX_TAX1 FROM (" + parts + ") u";
    // The statement of the register asks for no order; the printed register runs by day or by client.
    const QString sql = r.byClient
        ? head + "NULL::date AS WDATE, u.CLIENT, u.NAME, " + tail + " GROUP BY u.CLIENT, u.NAME ORDER BY u.CLIENT COLLATE \"default\""
        : head + "u.DAY AS WDATE, NULL::text AS CLIENT, NULL::text AS NAME, " + tail + " GROUP BY u.DAY ORDER BY u.DAY";
    return readRegister(s, sql, p.values());
}

report::ReportTable stampRows(Session& s, const StampRequest& r) {
    SqlParams p;
    const QString p1 = p.bind("from", r.period.from, "date");
    const QString p2 = p.bind("to", r.period.to, "date");
    const QString key = r.byState() ? "COALESCE(m.STATECODE, '')" : "COALESCE(NULLIF(m.BRANCHIND, ''), 'HO')";
    QString clientFilters = clientRangeCondition(p, "m.PAR_CODE", r.clients);
    if (!r.branch.isEmpty()) clientFilters += " AND m.BRANCHIND = " + p.bind("branch", r.branch, "text");
    const QString statuses = r.includeClosed ? "('BF', 'CF')" : "('BF', 'CF', 'CL')";
    const QString party = OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, BRANCHIND, STATECODE");
    const QString addresses = "m.PAR_ADD1, m.PAR_ADD2, m.PAR_ADD3, m.PAR_ADD4";
    // A currency pair at its factor, as its bill's stamp duty was worked from it.
    const QString turnover = "abs(tr.TRN_QTY) * tr.TRADEPRICE * tr.MULTIPLIER * COALESCE(tr.MULTI1, 1)";
    // The client-wise forms: the stamp part and the turnover part summed per client.
    const auto clientWise = [&](const QString& stampPart, const QString& turnoverPart) {
        return "SELECT u.EXCHANGE, u.BRANCH, u.PARTY_CD, u.PAR_NAME, u.PAR_ADD1, u.PAR_ADD2, u.PAR_ADD3, u.PAR_ADD4,"
               " NULL::date AS WDATE, sum(u.STAMP) AS STAMP, sum(u.TURNOVER) AS TURNOVER FROM (" + stampPart +
               " UNION ALL " + turnoverPart + ") u GROUP BY u.EXCHANGE, u.BRANCH, u.PARTY_CD, u.PAR_NAME, u.PAR_ADD1,"
               " u.PAR_ADD2, u.PAR_ADD3, u.PAR_ADD4 ORDER BY u.BRANCH, u.PARTY_CD, u.EXCHANGE";
    };
    QString sql;
    if (r.exchange != kAllExchangesStamp) {
        const QString e = p.bind("exchange", r.exchange, "text");
        const QString ledgerDate = r.tradeDate ? "t.TR_DATE" : "t.WDATE";
        // Bill posting credits the duty to the exchange settings' account under the earlier pattern and to the
        // STAMPDUTY tax set-up's under the new one: the lines of either are the exchange's stamp duty.
        const QString account = "ANY(ARRAY[(SELECT STAMPDUTYCONTROL FROM " + s.table("PARA") + " WHERE EXCHANGE = " +
                                e + " ORDER BY ROW_ID LIMIT 1)] || ARRAY(SELECT CONTROLAC FROM " +
                                s.table("TAX_DETAIL") + " WHERE TAXTYPE = 'STAMPDUTY' AND EXCHANGE = " + e + "))";
        const QString onAccount = " FROM " + s.table("PARTYTRN") + " t WHERE t.PARTY_CD = " + account +
                                  " AND t.EXCHANGE = " + e + " AND " + ledgerDate + " >= " + p1 + " AND " +
                                  ledgerDate + " <= " + p2;
        const QString stampLines = " FROM " + s.table("PARTYTRN") + " t JOIN " + party +
                                   " m ON m.PAR_CODE = t.ETAX_CLIENT WHERE t.PARTY_CD = " + account +
                                   " AND t.EXCHANGE = " + e + " AND " + ledgerDate + " >= " + p1 + " AND " +
                                   ledgerDate + " <= " + p2 + " AND t.ETAX_CLIENT IS NOT NULL" + clientFilters;
        const QString stamp = "sum(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0))";
        if (!r.clientWise()) {
            sql = "SELECT " + e + " AS EXCHANGE, " + key + " AS BRANCH, NULL::text AS PARTY_CD, NULL::text AS PAR_NAME,"
                  " t.WDATE, " + stamp + " AS STAMP, 0::numeric AS TURNOVER" + stampLines + " GROUP BY t.WDATE, " +
                  key + " ORDER BY BRANCH, t.WDATE";
        } else {
            // The trade span: every line of the account in the period, with or without a client.
            const QString span = "WITH span AS (SELECT COALESCE((SELECT min(t.TR_DATE)" + onAccount + "), " + p1 +
                                 ") AS T1, COALESCE((SELECT max(t.TR_DATE)" + onAccount + "), " + p2 + ") AS T2) ";
            const QString stampPart = "SELECT " + e + " AS EXCHANGE, " + key + " AS BRANCH, m.PAR_CODE AS PARTY_CD,"
                                      " m.PAR_NAME, " + addresses + ", " + stamp + " AS STAMP, 0::numeric AS TURNOVER" +
                                      stampLines + " GROUP BY m.PAR_CODE, m.PAR_NAME, " + key + ", " + addresses;
            const QString turnoverPart =
                "SELECT " + e + ", " + key + ", m.PAR_CODE, m.PAR_NAME, " + addresses + ", 0, COALESCE(sum(" + turnover +
                "), 0) FROM " + s.table("COTRNMAST") + " tr JOIN " + party + " m ON m.PAR_CODE = tr.CLIENTCODE"
                " CROSS JOIN span WHERE tr.EXCHANGE = " + e + " AND tr.TRADE_DATE >= span.T1 AND tr.TRADE_DATE <= span.T2"
                " AND tr.TRADESTATUS NOT IN " + statuses + " AND EXISTS (SELECT 1 FROM " + s.table("COBILL") +
                " b WHERE b.CLIENTID = tr.CLIENTCODE AND b.EXCHANGE = " + e + " AND b.BDATE >= span.T1"
                " AND b.BDATE <= span.T2 AND COALESCE(b.STAMP, 0) <> 0)" + clientFilters +
                " GROUP BY m.PAR_CODE, m.PAR_NAME, " + key + ", " + addresses;
            sql = span + clientWise(stampPart, turnoverPart);
        }
    } else {
        const QString billDate = r.tradeDate ? "b.BDATE" : "b.BILLDATE";
        const QString stampBills = " FROM " + s.table("COBILL") + " b JOIN " + party +
                                   " m ON m.PAR_CODE = b.CLIENTID WHERE " + billDate + " >= " + p1 + " AND " +
                                   billDate + " <= " + p2 + " AND COALESCE(b.STAMP, 0) <> 0" + clientFilters;
        if (!r.clientWise()) {
            sql = "SELECT b.EXCHANGE, " + key + " AS BRANCH, NULL::text AS PARTY_CD, NULL::text AS PAR_NAME,"
                  " b.BDATE AS WDATE, sum(b.STAMP) AS STAMP, 0::numeric AS TURNOVER" + stampBills +
                  " GROUP BY b.EXCHANGE, b.BDATE, " + key + " ORDER BY BRANCH, b.BDATE, b.EXCHANGE";
        } else {
            const QString stampPart = "SELECT b.EXCHANGE, " + key + " AS BRANCH, m.PAR_CODE AS PARTY_CD, m.PAR_NAME, " +
                                      addresses + ", sum(b.STAMP) AS STAMP, 0::numeric AS TURNOVER" + stampBills +
                                      " GROUP BY b.EXCHANGE, m.PAR_CODE, m.PAR_NAME, " + key + ", " + addresses;
            const QString turnoverPart =
                "SELECT tr.EXCHANGE, " + key + ", m.PAR_CODE, m.PAR_NAME, " + addresses + ", 0, COALESCE(sum(" +
                turnover + "), 0) FROM " + s.table("COTRNMAST") + " tr JOIN " + party +
                " m ON m.PAR_CODE = tr.CLIENTCODE WHERE tr.TRADE_DATE >= " + p1 + " AND tr.TRADE_DATE <= " + p2 +
                " AND tr.TRADESTATUS NOT IN " + statuses + " AND EXISTS (SELECT 1 FROM " + s.table("COBILL") +
                " b WHERE b.CLIENTID = tr.CLIENTCODE AND b.EXCHANGE = tr.EXCHANGE AND " + billDate + " >= " + p1 +
                " AND " + billDate + " <= " + p2 + " AND COALESCE(b.STAMP, 0) <> 0)" + clientFilters +
                " GROUP BY tr.EXCHANGE, m.PAR_CODE, m.PAR_NAME, " + key + ", " + addresses;
            sql = clientWise(stampPart, turnoverPart);
        }
    }
    return readRegister(s, sql, p.values());
}

report::ReportTable transactionTaxRows(Session& s, const TransactionTaxRequest& r) {
    SqlParams p;
    const QString e = p.bind("exchange", r.exchange, "text");
    // Without a control account no account is left out: every line with transaction tax is listed.
    const QString sql = "SELECT t.PARTY_CD, m.PAR_NAME, t.BILLNO, t.WDATE, t.WNSETAX FROM " + s.table("PARTYTRN") +
                        " t JOIN " + OneClientRows(s, "PAR_NAME") + " m ON m.PAR_CODE = t.PARTY_CD WHERE t.WDATE >= " +
                        p.bind("from", r.period.from, "date") + " AND t.WDATE <= " + p.bind("to", r.period.to, "date") +
                        " AND t.EXCHANGE = " + e + " AND t.PARTY_CD IS DISTINCT FROM (SELECT NULLIF(NSETAXCD, '') FROM " +
                        s.table("PARA") + " WHERE EXCHANGE = " + e + " ORDER BY ROW_ID LIMIT 1)"
                        " AND COALESCE(t.WNSETAX, 0) <> 0" + clientRangeCondition(p, "t.PARTY_CD", r.clients) +
                        " ORDER BY t.WDATE, t.PARTY_CD, t.ROW_ID";
    return readRegister(s, sql, p.values());
}

Outcome<Period> readFormSt3Period(const QString& fromText, const QString& toText) {
    const QString start = normaliseDateText(fromText.trimmed());
    if (start.isEmpty() || !isDateText(start))
        return Refusal{.text = "Date is invalid or blank.", .caption = "", .icon = MsgIcon::None};
    return readPeriod(start, toText);
}

namespace {

// The exchange's service-tax account, the one bill posting credits the tax on brokerage to (its settings' row
// that posting reads); a firm's code for it need not be one of the fixed ones.
QString exchangeStaxAccount(const Session& s, const QString& exchange) {
    return "(SELECT NULLIF(STAXCD, '') FROM " + s.table("PARA") + " WHERE EXCHANGE = " + exchange +
           " ORDER BY ROW_ID LIMIT 1)";
}

}  // namespace

report::ReportTable formSt3Rows(Session& s, const FormSt3Request& r) {
    SqlParams p;
    const QString e = p.bind("exchange", r.exchange, "text");
    const QString sql =
        "SELECT to_char(t.WDATE, 'MM') AS MONTH, to_char(t.WDATE, 'YYYY') AS YEAR, COALESCE(sum(t.CREDIT), 0) AS CREDIT,"
        " COALESCE(sum(t.DEBIT), 0) AS DEBIT, COALESCE(sum(t.BROK), 0) AS BROK FROM " + s.table("PARTYTRN") +
        " t WHERE t.PARTY_CD IN (" + p.bind("account", QString(kServiceTaxAccount), "text") + ", " +
        exchangeStaxAccount(s, e) + ") AND t.EXCHANGE = " + e + " AND t.WDATE >= " + p.bind("from", r.period.from, "date") +
        " AND t.WDATE <= " + p.bind("to", r.period.to, "date") +
        " GROUP BY to_char(t.WDATE, 'YYYY'), to_char(t.WDATE, 'MM') ORDER BY YEAR, MONTH";
    return readRegister(s, sql, p.values());
}

QString categoryLine() { return QString("2. Catigory of service").leftJustified(35) + ":  " + "CATIGORY OF SERVICE TAX"; }

QString registrationLine(const QString& number) {
    return QString("3. C. Ex. Registration No.").leftJustified(35) + ":  " + number.trimmed();
}

namespace {

// The brokerage lines of the clients themselves, with an account: no line of the service-tax accounts (the fixed
// ones, the exchange's own), nor a charge's control row, which names the client it belongs to and carries the
// charge in BROK. The client range is on the line's account.
QString brokerageLines(Session& s, SqlParams& p, const EarlyRequest& r) {
    const QString e = p.bind("exchange", r.exchange, "text");
    return " FROM " + s.table("PARTYTRN") + " t JOIN " + OneClientRows(s, "PAR_NAME") +
           " m ON m.PAR_CODE = t.PARTY_CD" +
           " WHERE t.WDATE >= " + p.bind("from", r.period.from, "date") + " AND t.WDATE <= " +
           p.bind("to", r.period.to, "date") + " AND t.EXCHANGE = " + e +
           " AND COALESCE(t.BROK, 0) <> 0 AND COALESCE(t.ETAX_CLIENT, '') = '' AND t.PARTY_CD NOT IN (" +
           p.bind("etax", QString(kBrokerageStaxAccount), "text") + ", " +
           p.bind("sertax", QString(kServiceTaxAccount), "text") + ") AND t.PARTY_CD IS DISTINCT FROM " +
           exchangeStaxAccount(s, e) + clientRangeCondition(p, "t.PARTY_CD", r.clients);
}

}  // namespace

report::ReportTable liabilityRows(Session& s, const EarlyRequest& r) {
    SqlParams p;
    const QString sql = "SELECT t.PARTY_CD AS ETAX_CLIENT, m.PAR_NAME, sum(t.BROK) AS BROKERAGE, sum(t.STAX) AS CREDIT" +
                        brokerageLines(s, p, r) + " GROUP BY t.PARTY_CD, m.PAR_NAME ORDER BY t.PARTY_CD";
    return readRegister(s, sql, p.values());
}

report::ReportTable summaryRows(Session& s, const EarlyRequest& r) {
    SqlParams p;
    const QString e = p.bind("exchange", r.exchange, "text");
    const QString sql = "SELECT t.EXCHANGE, t.WDATE, sum(t.BROK) AS BROKERAGE, sum(t.DEBIT) AS DEBIT,"
                        " sum(t.CREDIT) AS CREDIT FROM " + s.table("PARTYTRN") + " t WHERE t.PARTY_CD IN (" +
                        p.bind("etax", QString(kBrokerageStaxAccount), "text") + ", " + exchangeStaxAccount(s, e) +
                        ") AND t.WDATE >= " + p.bind("from", r.period.from, "date") + " AND t.WDATE <= " +
                        p.bind("to", r.period.to, "date") + " AND t.EXCHANGE = " + e +
                        " GROUP BY t.EXCHANGE, t.WDATE ORDER BY t.WDATE";
    return readRegister(s, sql, p.values());
}

report::ReportTable billRegisterRows(Session& s, const EarlyRequest& r) {
    SqlParams p;
    const QString sql = "SELECT t.PARTY_CD, m.PAR_NAME, t.BILLNO, t.WDATE, t.BROK, t.STAX" + brokerageLines(s, p, r) +
                        " ORDER BY t.WDATE, t.PARTY_CD, t.ROW_ID";
    return readRegister(s, sql, p.values());
}

}  // namespace tarvex::registers
