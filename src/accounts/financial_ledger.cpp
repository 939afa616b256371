/*
 * Builds the financial ledger as one SQL statement with its bound values, and turns it into grid
 * rows with running balances. statementOf is the core: an optional opening row per account is
 * joined by UNION ALL with the ledger lines, both in the same column layout. getqry leaves the
 * statement unordered for its caller to wrap, while FinLedgerQuery fixes an order.
 * FinLedgerGridRows runs the getqry statement sorted by account and adds headings and closing
 * rows.
 */
#include "accounts/financial_ledger.h"

#include "common/date_format.h"
#include "masters/client_tables.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QDate>

namespace tarvex {

namespace {

QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// The dates arrive as text; one that does not fit kDateFormat becomes an invalid QDate rather than
// an error.
LedgerSelection selectionOf(const FinLedgerFields& f, LineKind kind, MarginRows margin) {
    LedgerSelection sel;
    sel.firstAccount = f.firstAccount;
    sel.lastAccount = f.lastAccount;
    sel.branch = f.branch;
    sel.accountGroup = f.accountGroup;
    sel.subGroup = f.subGroup;
    sel.clientGroup = f.clientGroup;
    sel.exchange = f.exchange;
    sel.from = QDate::fromString(f.from, kDateFormat);
    sel.to = QDate::fromString(f.to, kDateFormat);
    sel.margin = margin;
    sel.ignoreOpening = f.ignoreOpening;
    sel.kind = kind;
    sel.flaggedXOut = true;
    sel.activeOnly = f.activeOnly;
    return sel;
}

// The balance up to the last day of the accounts that the client's settings rows name in the column, each on
// that row's own exchange.
QString companionBalance(const Session& s, SqlParams& p, const LedgerQuery& q, const QString& column) {
    // The result is a subselect that refers to o.PARTY_CD, so it works only inside a query whose
    // opening rows carry the alias o. The column name is joined into the text and must therefore
    // be a fixed name, never user input. With no matching row the SUM is NULL, not 0.
    const QString exchange = q.exchangeCondition(p, "t.EXCHANGE");
    return "(SELECT SUM(COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0)) FROM " + s.table("PARTYTRN") + " t JOIN " +
           OneClientSettingsRows(s, column) + " x ON t.PARTY_CD = x." + column + " AND t.EXCHANGE = x.EXCHANGE" +
           " WHERE x.PARTY_CD = o.PARTY_CD AND t.WDATE <= " + p.shared("ledger.to", q.selection().to, "date") +
           (exchange.isEmpty() ? QString() : " AND " + exchange) + ")";
}

LedgerStatement statementOf(const Session& s, const FinLedgerFields& f, LineKind kind, MarginRows margin,
                            const QString& order) {
    const LedgerQuery q(s, selectionOf(f, kind, margin));
    // Every fragment below adds its values to p while the text is built, so p.values() may be read
    // only after the last fragment stands.
    SqlParams p;
    const std::optional<Row> message = s.con3.firstRow("SELECT REPORTFOOTER FROM " + s.table("REPORTMSG") +
                                                       " WHERE REPORTTYPE = 'Financial Ledger' LIMIT 1");
    const QString footer = p.bind("footer", message ? message->text(0) : QString(), "text");
    // These columns repeat on every row of both branches, so each row carries the report's footer,
    // flags and date range.
    const QString common = "COALESCE(" + footer + ", '') AS ReportMsg, " + p.bind("ack", yesNo(f.acknowledgement), "text") +
                           " AS ACK, " + p.bind("footerNote", yesNo(f.footerNote), "text") + " AS Footernote, " +
                           p.shared("ledger.from", q.selection().from, "date") + " AS FDate, " +
                           p.shared("ledger.to", q.selection().to, "date") + " AS TDate";
    const QString account = "m.PAR_NAME, concat(m.PAR_ADD1, ' ', m.PAR_ADD2) AS ADD1,"
                            " concat(m.PAR_ADD3, ' ', m.PAR_ADD4) AS ADD2, m.PHNOS, " +
                            p.bind("cash", yesNo(f.cashInclude), "text") + " AS INCDCASH";
    const QString master = OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4, PHNOS");
    // UNION ALL matches columns by position, so both branches must list the same columns in the
    // same order. The typed NULL::text and 0::numeric fillers keep the types equal where one
    // branch has no value.
    QStringList branches;
    if (!f.ignoreOpening) {
        const QString marginBal =
            f.marginBalanceOut ? QStringLiteral("0::numeric") : companionBalance(s, p, q, "DAILYMARGINACCOUNTCODE");
        const QString cashBal = f.cashInclude
                                    ? "COALESCE(" + companionBalance(s, p, q, "CASHMARGINACCOUNTCODE") + ", 0)"
                                    : QStringLiteral("0::numeric");
        // The sign of the opening decides its column: -250 gives Debit 250, Credit 0 and Total
        // -250. A zero opening shows 0 in both.
        branches << "SELECT " + common + ", " + p.shared("ledger.from", q.selection().from, "date") +
                        " AS WDATE, '***Opening Balance'::text AS NARR, NULL::text AS BILLNO, NULL::text AS CHQNO,"
                        " NULL::text AS TRN_FLAG, o.PARTY_CD, CASE WHEN o.OPENING < 0 THEN -o.OPENING ELSE 0 END AS Debit,"
                        " CASE WHEN o.OPENING > 0 THEN o.OPENING ELSE 0 END AS Credit, o.OPENING AS Total, " +
                        account + ", " + marginBal + " AS MarginBal, " + cashBal + " AS CashBal\n"
                        "  FROM (" + q.openingSql(p) + ") o JOIN " + master + " m ON m.PAR_CODE = o.PARTY_CD";
    }
    // With a home exchange, another exchange's daily bill shows as a balance transfer to it.
    const QString home = f.homeExchange.isEmpty() ? QString() : p.bind("home", f.homeExchange, "text");
    // The COALESCE makes a line without an exchange count as foreign to the home exchange. A line
    // without a bill number fails the LIKE and keeps its own texts.
    const QString transfer = "COALESCE(l.EXCHANGE, '') <> " + home + " AND l.BILLNO LIKE 'DLY%'";
    const QString narr = home.isEmpty() ? QStringLiteral("l.NARR")
                                        : "CASE WHEN " + transfer +
                                              " THEN concat('Interexchange Balance Transfer(', l.EXCHANGE, ')')"
                                              " ELSE l.NARR END";
    // With home exchange A, a line of exchange B with bill DLY7 and value date 5 March reads
    // "Interexchange Balance Transfer(B)" with bill number JV-BALTRF-0503.
    const QString bill = home.isEmpty() ? QStringLiteral("l.BILLNO")
                                        : "CASE WHEN " + transfer +
                                              " THEN concat('JV-BALTRF-', to_char(l.VALUE_DATE, 'DDMM')) ELSE l.BILLNO END";
    branches << "SELECT " + common + ", l.WDATE, " + narr + " AS NARR, " + bill +
                    " AS BILLNO, l.CHQNO, l.TRN_FLAG, l.PARTY_CD, l.DEBIT AS Debit, l.CREDIT AS Credit,"
                    " l.CREDIT - l.DEBIT AS Total, " + account + ", 0::numeric AS MarginBal, 0::numeric AS CashBal\n"
                    "  FROM (" + q.linesSql(p) + ") l JOIN " + master + " m ON m.PAR_CODE = l.PARTY_CD";
    QString sql = branches.join("\nUNION ALL\n");
    // The union is wrapped in a subselect because PostgreSQL lets ORDER BY on a union use only
    // output column names, and the order used here contains an expression.
    if (!order.isEmpty()) sql = "SELECT * FROM (" + sql + ") f " + order;
    return {sql, p.values()};
}

}  // namespace

LedgerStatement getqry(const Session& s, const FinLedgerFields& f) {
    return statementOf(s, f, LineKind::All, f.showMargin ? MarginRows::In : MarginRows::OutOfFinancialLedger, {});
}

bool FinLedgerMarginBalanceOut(const Session& s) {
    // Only the text N, blanks around it aside, takes the margin balance out; any other value
    // leaves it in.
    return s.con3.scalarText("SELECT FINLEDMARGINBAL FROM " + s.table("PARAMETERS") + " LIMIT 1").trimmed() == "N";
}

QStringList FinLedgerGroupCodes(const Session& s) {
    QStringList codes;
    for (const Row& r : s.con3.rows("SELECT DISTINCT GROUPCODE FROM " + s.table("PARTYMST") +
                                    " WHERE COALESCE(GROUPCODE, '') <> '' ORDER BY GROUPCODE"))
        codes << r.text(0);
    return codes;
}

std::vector<FinLedgerGridRow> FinLedgerGridRows(const Session& s, const FinLedgerFields& f) {
    using Kind = FinLedgerGridRow::Kind;
    // The statement comes without an order. The loop below depends on the sort added here, since
    // it starts a new account whenever PARTY_CD changes.
    const LedgerStatement st = getqry(s, f);
    // A day's lines keep the order they were written in; the opening row, dated the first day, stands first.
    const QString sql = "SELECT f.PARTY_CD, f.WDATE, f.NARR, f.BILLNO, f.Debit, f.Credit FROM (" + st.sql +
                        ") f ORDER BY f.PARTY_CD, f.WDATE, f.NARR IS DISTINCT FROM '***Opening Balance', f.BILLNO";
    std::vector<FinLedgerGridRow> rows;
    // Serves as the empty closing row that totals is reset to at each new account.
    FinLedgerGridRow closing{Kind::Closing};
    closing.narration = QStringLiteral("Closing Balance");
    FinLedgerGridRow totals = closing;
    QString previous;
    for (const Row& r : s.con3.rows(sql, st.params)) {
        const QString account = r.text("PARTY_CD");
        // The test for no rows yet gives the first account its heading even when its code is empty
        // and so equals the initial value of previous.
        if (rows.empty() || account != previous) {
            // The closing row of an account is written when the next account begins; the last one
            // has no successor and gets its closing row after the loop.
            if (!rows.empty()) rows.push_back(totals);
            totals = closing;
            FinLedgerGridRow heading{Kind::AccountHeading};
            heading.account = account;
            rows.push_back(heading);
            previous = account;
        }
        FinLedgerGridRow line{Kind::Line};
        line.date = r.date("WDATE").toString(kDateFormat);
        line.narration = r.text("NARR");
        line.billNo = r.text("BILLNO");
        line.debit = r.decimal("Debit");
        line.credit = r.decimal("Credit");
        totals.debit += line.debit;
        totals.credit += line.credit;
        // The running balance is credit less debit, rounded at each step: an opening credit of 100
        // followed by a debit of 30.50 shows 100 and then 69.50. The opening row is a line like
        // the others, so it counts in the totals too.
        totals.balance = (totals.balance + line.credit - line.debit).rounded(2, RoundingMode::HalfAwayFromZero);
        line.balance = totals.balance;
        rows.push_back(line);
    }
    // An empty ledger still yields two rows, a blank one and a closing one with zero totals.
    if (rows.empty()) rows.push_back({Kind::Blank});
    totals.balance = totals.credit - totals.debit;
    rows.push_back(totals);
    return rows;
}

// Fields without a parameter here keep the defaults of FinLedgerFields. The group argument selects
// the client group, not the account group.
LedgerStatement FinLedgerQuery(const Session& s, const QString& from, const QString& to, const QString& branch,
                               const QString& firstAccount, const QString& lastAccount, const QString& exchange,
                               const QString& typeCode, const QString& group, bool ignoreOpening, bool showMargin) {
    FinLedgerFields f;
    f.from = from;
    f.to = to;
    f.branch = branch;
    f.firstAccount = firstAccount;
    f.lastAccount = lastAccount;
    f.exchange = exchange;
    f.clientGroup = group;
    f.ignoreOpening = ignoreOpening;
    // The opening row first within each account, the lines by date as written.
    return statementOf(s, f, lineKindOfTypeCode(typeCode),
                       showMargin ? MarginRows::In : MarginRows::OutOfBatchLedger,
                       "ORDER BY PARTY_CD, NARR IS DISTINCT FROM '***Opening Balance', WDATE, BILLNO");
}

}  // namespace tarvex
