#include "reports/contract_date_confirmation.h"

#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/trade_status.h"
#include "masters/client_tables.h"
#include "platform/mail_port.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex::reports {

namespace {

// A leg without brokerage is valued at brokerage 0, as the other confirmation values it: a null here would blank
// the leg's value and drop it from the client's totals.
const QString kBrok = QStringLiteral("COALESCE(f.TRN_BROK, 0)");
// Brokerage the firm pays is stored negative; the method says which way it moves the value, so its size is taken.
const QString kBrokSize = "abs(" + kBrok + ")";

// The signed trade value with the brokerage the client's method adds or takes off.
QString valueByMethod() {
    // A rupee-converted contract's value carries its currency factor, as the trade book and the bill value it.
    const QString v = QStringLiteral("f.TRADEPRICE * f.TRN_QTY * f.MULTIPLIER * COALESCE(f.MULTI1, 1)");
    return "abs(CASE p.BROKERAGEMETHOD WHEN 'Pay' THEN " + v + " - " + kBrokSize + " WHEN 'Charge' THEN " + v + " + " +
           kBrokSize + " ELSE " + v + " END)";
}

ColumnValues contractDateColumns() {
    const QString value = valueByMethod();
    // The service tax rate in force on the trade day, as the bill took it: the earlier rate before its change.
    const QString rate = "CASE WHEN f.TRADE_DATE < PA.NEWSTAXDATE THEN PA.STAXPER_OLD ELSE PA.STAXPER END / 100";
    return {
        {"CLNT", "f.CLIENTCODE"},
        {"PAR_NAME", "pt.PAR_NAME"},
        {"INS_TYP", "f.INSTRUMENT_TYPE"},
        {"SYMBOL", "f.SYMBOL"},
        {"EXPIRYDATE", "f.EXPIRYDATE"},
        {"TRADE_DATE", "f.TRADE_DATE"},
        {"TR_ST", "f.TRADESTATUS"},
        {"MULTIPLIER", "f.MULTIPLIER"},
        {"TRN_QTY", "f.TRN_QTY"},
        {"TRADEPRICE", "f.TRADEPRICE"},
        {"NETPRICE", "f.NETPRICE"},
        {"BROK", "f.TRN_BROK"},
        // The values and the tax are printed to the paisa and summed: each leg's is rounded so, so that a total is
        // the sum of the amounts printed above it.
        {"PVALUE", "round(CASE WHEN f.TRN_QTY > 0 THEN " + value + " ELSE 0 END, 2)"},
        {"SVALUE", "round(CASE WHEN f.TRN_QTY < 0 THEN " + value + " ELSE 0 END, 2)"},
        {"OPTIONTYPE", "f.OPTIONTYPE"},
        {"CONTRACT", "f.SECURITYNAME"},
        {"GROUPCLIENT", "pt.GROUPCLIENT"},
        {"COMPANY", "PA.COMPANY"},
        {"ADD1", "PA.ADD1"},
        {"ADD2", "PA.ADD2"},
        {"ADD3", "PA.ADD3"},
        {"ADD4", "PA.ADD4"},
        {"PHNOS", "PA.PHNOS"},
        {"BRANCHIND", "pt.BRANCHIND"},
        {"TRADE_TIME", "COALESCE(NULLIF(f.TRADE_TIME, ''), '00:00:00')"},
        {"EXCHANGE", "f.EXCHANGE"},
        {"SERIES", confSeries("f.INSTRUMENT_TYPE", "f.SECURITYNAME", "f.STRIKEPRICE", "f.OPTIONTYPE")},
        // As the bill takes it: charged on the brokerage as stored, paid back on its size.
        {"STAX", "round(CASE p.STAXMETHOD WHEN 'Charge' THEN " + kBrok + " * " + rate + " WHEN 'Pay' THEN -(" +
                     kBrokSize + " * " + rate + ") ELSE 0 END, 2)"},
    };
}

QString conditions(SqlParams& p, const ConfFilters& f) {
    QString where;
    const auto add = [&](const QString& condition) { where += " AND " + condition; };
    if (f.exchange != kAllExchanges) add("p.EXCHANGE = " + p.bind("exchange", f.exchange, "text"));
    if (!f.branch.isEmpty()) add("pt.BRANCHIND = " + p.bind("branch", f.branch, "text"));
    // The lower bound alone is never a range: an empty To box binds NULL and matches nothing.
    if (!f.clientFrom.isEmpty())
        add("pt.PAR_CODE BETWEEN " + p.bind("clientFrom", f.clientFrom, "text") + " AND " +
            p.bind("clientTo", f.clientTo, "text"));
    if (f.ignoreBfCf) add(StatusNotInSql("f.TRADESTATUS", {"BF", "CF"}));
    if (!f.includeCl) add(StatusNotInSql("f.TRADESTATUS", {"CL"}));
    if (!f.contract.isEmpty()) add("f.SECURITYNAME = " + p.bind("contract", f.contract, "text"));
    if (!f.group.isEmpty()) add("pt.GROUPCLIENT = " + p.bind("group", f.group, "text"));
    if (!f.exchangeTrades && !f.clearingCode.isEmpty())
        add("pt.PAR_CODE <> " + p.bind("clearingCode", f.clearingCode, "text"));
    return where;
}

}  // namespace

QString clearingCodeOf(const Session& s, const QString& exchange) {
    if (exchange.isEmpty() || exchange == kAllExchanges) return {};
    try {
        return GetCmId(s, exchange);
    } catch (const DbError& e) {
        // An exchange without a settings row (P0002) has no legs here either; any other failure is no empty code.
        if (e.sqlState() != "P0002") throw;
        return {};
    }
}

ConfStatement contractDateStatement(const Session& s, const ConfFilters& f) {
    SqlParams p;
    QStringList items;
    for (const auto& [name, expression] : contractDateColumns()) items << expression + " AS " + name;
    const QString sql = "SELECT " + items.join(", ") + " FROM " + s.table("COTRNMAST") + " f JOIN " +
                        OneClientSettingsRows(s, "BROKERAGEMETHOD, STAXMETHOD") +
                        " p ON f.CLIENTCODE = p.PARTY_CD AND f.EXCHANGE = p.EXCHANGE JOIN " +
                        LatestParaRows(s, "ADD1, ADD2, ADD3, ADD4, COMPANY, NEWSTAXDATE, PHNOS, STAXPER, STAXPER_OLD") + " PA ON p.EXCHANGE = PA.EXCHANGE JOIN " +
                        OneClientFilterRows(s) +
                        " pt ON pt.PAR_CODE = p.PARTY_CD WHERE f.TRADE_DATE BETWEEN to_date(" +
                        p.bind("from", f.fromDate, "text") + ", 'dd-mm-yyyy') AND to_date(" +
                        p.bind("to", f.toDate, "text") + ", 'dd-mm-yyyy')" + conditions(p, f);
    return {sql, p.values()};
}

namespace {

// Every printed column after the groups' keys, so that legs that tie print the same line either way round.
ConfStatement orderedBy(const ConfStatement& statement, const QString& groups) {
    return {"SELECT Q.* FROM (" + statement.sql + ") Q ORDER BY " + groups +
                ", Q.SERIES, Q.TRADE_DATE, Q.TRADE_TIME, Q.TRN_QTY, Q.TRADEPRICE, Q.BROK, Q.NETPRICE, Q.PVALUE,"
                " Q.SVALUE, Q.STAX",
            statement.params};
}

}  // namespace

report::ReportTable contractDateRows(Session& s, const ConfStatement& statement) {
    const ConfStatement rows = orderedBy(statement, QStringLiteral("Q.EXCHANGE, Q.CLNT"));
    return report::ReportTable::fromQuery(s.con3, rows.sql, rows.params);
}

ConfMailRun mailContractDateConfirmations(Session& s, const ConfFilters& filters, bool pageBreak, MailPort& port,
                                          const std::function<bool()>& serverFailed) {
    ConfSnapshot snapshot(s);
    ConfFilters everyExchange = filters;
    everyExchange.exchange.clear();
    const std::vector<ConfRecipient> recipients = confRecipients(s, everyExchange);
    if (recipients.empty()) return {};
    return mailClientRows(
        // By client first, for the mail run; each client's rows still in the order of its exchanges.
        s.con3, recipients, orderedBy(contractDateStatement(s, filters), QStringLiteral("Q.CLNT, Q.EXCHANGE")),
        [&](report::ReportTable own) {
            return confirmationText(contractDateConfirmationReport(std::move(own), pageBreak));
        },
        port, [&](const MailResult&) { return serverFailed && serverFailed(); });
}

}  // namespace tarvex::reports
