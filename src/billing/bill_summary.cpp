/*
 * Builds the bill summary as one grouped SQL statement over COBILL, and turns its result rows into
 * headings and cell texts. showfosumm_show only composes the SQL and its bound values; running it
 * is left to the caller. billSummaryCells then reads each row by the column aliases of that
 * statement, so an alias renamed in one must be renamed in the other. The tax name found by
 * tax1Heading goes into billSummaryHeadings, whose order has to match the cells. Nothing is kept
 * between calls.
 */
#include "billing/bill_summary.h"

#include "common/exchange_params.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "masters/client_tables.h"
#include "platform/decimal.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QSet>

namespace tarvex::billing {

namespace {

const QString kNotDefined = QStringLiteral("**Not Def**");

bool allExchanges(const QString& exchange) { return exchange == kAllExchanges; }

// An empty result means no restriction on the bill number; the statement then leaves out its LIKE
// condition.
QString billPrefix(BillSelection bills) {
    switch (bills) {
        case BillSelection::Mtm: return QStringLiteral("DLYMTM");
        case BillSelection::Expiry: return QStringLiteral("DLYEXP");
        case BillSelection::All: break;
    }
    return {};
}

// An empty text becomes either a blank cell or "0.00", as the column asks; a stored zero is still
// formatted as a number.
QString amount(const Row& row, const QString& column, bool blankWhenMissing) {
    const QString text = row.text(column);
    if (text.isEmpty()) return blankWhenMissing ? QString() : QStringLiteral("0.00");
    return Decimal::fromText(text).toText(2);
}

QString orNotDefined(const QString& text) { return text.isEmpty() ? kNotDefined : text; }

}  // namespace

// Debit and credit are split after summing, so a client's bills net off within a group: net
// amounts of -150 and 100 give a debit of 50 and a credit of 0. Both joins are inner, so a bill
// without a matching client row or exchange settings row does not appear.
SummaryStatement showfosumm_show(const Session& s, const BillSummaryInputs& in) {
    SqlParams p;
    const QString from = dayTextParam(p, "from", in.fromDate);
    const QString to = dayTextParam(p, "to", in.toDate);
    // One day: each bill a row of its own, under its number.
    const bool perBill = in.fromDate == in.toDate;
    // Shared by the SELECT list and GROUP BY, which must carry the same expression for PostgreSQL
    // to accept the column.
    const QString narration = "COALESCE(pa.STAMPDUTYNARR, 'StampDuty')";
    QString where = " WHERE S.BDATE BETWEEN " + from + " AND " + to;
    if (!allExchanges(in.exchange)) where += " AND S.EXCHANGE = " + p.bind("exchange", in.exchange, "text");
    if (!in.client.isEmpty()) where += " AND P1.PAR_CODE = " + p.bind("client", in.client, "text");
    if (const QString prefix = billPrefix(in.bills); !prefix.isEmpty())
        where += " AND S.BILLNO LIKE " + p.bind("prefix", prefix + "%", "text");
    // A client with a null branch is selected under "HO", although its branch cell reads "**Not
    // Def**".
    if (!in.branch.isEmpty()) where += " AND COALESCE(P1.BRANCHIND, 'HO') = " + p.bind("branch", in.branch, "text");
    // Over several days BillNo stays in the result as a typed null, so both forms return the same
    // columns.
    const QString sql =
        "SELECT S.EXCHANGE AS exchange, " + from + " AS FDate, " + to + " AS TDate, S.CLIENTID AS PARTY_CD,"
        " P1.PAR_NAME, P1.BRANCHIND AS branchind, P1.GROUPCLIENT AS groupclient, " +
        (perBill ? QStringLiteral("S.BILLNO") : QStringLiteral("NULL::text")) +
        " AS BillNo, SUM(S.BROK) AS Brok, SUM(S.STAX) AS stax, SUM(S.NSETAX) AS nsetax, SUM(S.GROSSAMT) AS grossamt,"
        " CASE WHEN SUM(S.NETAMT) < 0 THEN -SUM(S.NETAMT) ELSE 0 END AS DEBIT,"
        " CASE WHEN SUM(S.NETAMT) > 0 THEN SUM(S.NETAMT) ELSE 0 END AS credit,"
        " SUM(S.STAMP) AS stamp, SUM(S.STAX_TURN) AS stax_turn, SUM(COALESCE(S.STAX_STAMP, 0)) AS stax_stamp, " +
        narration + " AS stampdutynarr, SUM(COALESCE(S.TAX1, 0)) AS Tax1,"
        " SUM(COALESCE(S.STAX_TAX1, 0)) AS stax_tax1, " +
        p.bind("summ", in.branchGroupClient ? "Y" : "N", "text") + " AS SUMM FROM " + s.table("COBILL") +
        " S JOIN " + OneClientFilterRows(s) + " P1 ON S.CLIENTID = P1.PAR_CODE JOIN " +
        LatestParaRows(s, "STAMPDUTYNARR") +
        " pa ON pa.EXCHANGE = S.EXCHANGE" + where +
        " GROUP BY S.EXCHANGE, S.CLIENTID, P1.PAR_NAME, P1.BRANCHIND, P1.GROUPCLIENT, " + narration +
        (perBill ? QStringLiteral(", S.BILLNO") : QString()) +
        // By name as the window lists them; code, exchange and bill keep equal names in a stable order.
        " ORDER BY P1.PAR_NAME, S.CLIENTID, S.EXCHANGE" + (perBill ? QStringLiteral(", S.BILLNO") : QString());
    // The values are taken last because building the SQL text above still binds one more
    // parameter.
    return {sql, p.values()};
}

QString tax1Heading(Session& s, const QString& exchange) {
    // The table has no key: of several rows of an exchange, the one stored first wins.
    const QString narrationOf = "(SELECT t.NARRATION FROM " + s.table("TAX_DETAIL") +
                                " t WHERE t.EXCHANGE = x.EXCHANGE AND t.TAXTYPE = 'TAX1' ORDER BY t.ctid LIMIT 1)";
    // The one-row subquery x supplies the EXCHANGE that the narration lookup refers to, so the
    // same lookup serves both branches.
    if (!allExchanges(exchange)) {
        const QString narration =
            s.con3.scalarText("SELECT " + narrationOf + " FROM (SELECT $1::text AS EXCHANGE) x", {exchange});
        return narration.isEmpty() ? QStringLiteral("TAX1") : narration;
    }
    // For all exchanges a narration is used only when every one agrees. An exchange without one
    // counts as "TAX1", so one named and one unnamed exchange give two entries and the general
    // heading.
    QSet<QString> narrations;
    for (const Row& row : s.con3.rows("SELECT COALESCE(" + narrationOf + ", 'TAX1') AS NARRATION FROM (SELECT DISTINCT"
                                      " EXCHANGE FROM " + s.table("PARA") + " WHERE EXCHANGE IS NOT NULL) x"))
        narrations.insert(row.text("NARRATION"));
    return narrations.size() == 1 ? *narrations.begin() : QStringLiteral("TAX1");
}

QStringList billSummaryHeadings(const QString& tax1) {
    return {"Client",       "Client Name", "Branch", "Group Client", "Gross Amt",      "Brokerage", "VAT on Brok",
            "Trxn. Tax",    "VAT on Trxn.", tax1,    "VAT on " + tax1, "Debit",        "Credit"};
}

// Same order as billSummaryHeadings. Gross amount, brokerage and its tax stay blank when missing;
// the later amounts show "0.00".
QStringList billSummaryCells(const Row& row) {
    return {row.text("PARTY_CD"),
            row.text("PAR_NAME"),
            orNotDefined(row.text("branchind")),
            orNotDefined(row.text("groupclient")),
            amount(row, "grossamt", true),
            amount(row, "Brok", true),
            amount(row, "stax", true),
            amount(row, "nsetax", false),
            amount(row, "stax_turn", false),
            amount(row, "Tax1", false),
            amount(row, "stax_tax1", false),
            amount(row, "DEBIT", false),
            amount(row, "credit", false)};
}

// Adds the texts as displayed, not the stored amounts, so the total agrees with the visible
// column: three amounts of 1.004 shown as 1.00 total 3, not 3.01.
QString shownColumnTotal(const QStringList& shown) {
    Decimal total;
    for (const QString& text : shown) total += Val(text);
    return total.rounded(2, RoundingMode::HalfEven).toExactText();
}

}  // namespace tarvex::billing
