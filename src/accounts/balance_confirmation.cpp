/*
 * Builds the balance confirmation letters and writes or prints them. One query takes each
 * account's balance from the ledger's opening calculation, narrows it by the chosen conditions,
 * and joins the client's address and the firm's heading. BalConfExp runs the same function as the
 * viewer, so both show the same letters.
 */
#include "accounts/balance_confirmation.h"

#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <stdexcept>

namespace tarvex {

namespace {

// "Filter Value" as a number; a text that is no number filters nothing out (0).
Decimal filterAmount(const QString& text) {
    return Decimal::parse(text.trimmed()).value_or(Decimal());
}

}  // namespace

// The heading is cross joined as a single PARA row; a second one would double every letter. The
// client rows are joined inwardly, so an account without a client row gets no letter.
Outcome<report::Report> ShowBalConf(Session& s, const BalConfFields& f, const QString& exchange) {
    if (!s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange}))
        return Refusal{"Parameters of the exchange " + exchange + " are missing!", "Validate", MsgIcon::Information};
    const QDate asOn = QDate::fromString(f.asOn, kDateFormat);
    // The balance up to the as-on date is the opening of the next day: every exchange, every kind of row,
    // from the day totals.
    LedgerSelection sel;
    sel.account = f.account;
    sel.subGroup = f.subGroup;
    sel.branch = f.branch;
    sel.clientGroup = f.clientGroup;
    // For an as-on date of 31-03 the selection starts on 01-04, so entries of the 31st itself
    // still count in the opening.
    sel.from = asOn.isValid() ? asOn.addDays(1) : QDate();
    const LedgerQuery q(s, sel);
    SqlParams p;
    // The balance query and the conditions below bind into the same `p`, whose values must go with
    // the finished text.
    const QString balances = q.openingSql(p);
    QString where = "o.OPENING <> 0";
    if (f.side == BalanceSide::Debtors) where += " AND o.OPENING < 0";
    if (f.side == BalanceSide::Creditors) where += " AND o.OPENING > 0";
    // The limit is strict and ignores the sign: with 500, balances of -750 and 500.01 stay, while
    // 500 drops out.
    if (!f.filterValue.trimmed().isEmpty())
        where += " AND abs(o.OPENING) > " + p.bind("filter", filterAmount(f.filterValue).toSqlText(), "numeric");
    if (f.activeOnly)
        where += " AND EXISTS (SELECT 1 FROM " + s.table("BALANCEFILE") +
                 " a WHERE a.PARTY_CODE = o.PARTY_CD AND a.BDATE <= " + p.bind("asOn", asOn, "date") + ")";
    // One letter an account, at its first row's address, whatever the master holds of its code.
    const QString sql =
        "SELECT h.COMPANY, h.ADD1, h.ADD2, h.ADD3, h.ADD4, m.PAR_CODE, m.PAR_NAME, m.PAR_ADD1, m.PAR_ADD2,"
        " m.PAR_ADD3, m.PAR_ADD4, o.OPENING AS BAL\n  FROM (" + balances + ") o\n  JOIN " +
        OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, PAR_ADD4") +
        " m ON m.PAR_CODE = o.PARTY_CD\n CROSS JOIN (SELECT COMPANY, ADD1, ADD2, ADD3, ADD4 FROM " + s.table("PARA") +
        " WHERE EXCHANGE = " + p.bind("exchange", exchange, "text") + " ORDER BY ROW_ID LIMIT 1) h\n WHERE " + where +
        "\n ORDER BY m.PAR_CODE";
    report::Report r;
    r.title = QStringLiteral("Balance Confirmation Letter");
    r.table = report::ReportTable::fromQuery(s.con3, sql, p.values());
    r.layout = BalConfRp(f.asOn, "Print Date: " + f.reportDate);
    return r;
}

std::optional<Refusal> BalConfExp(Session& s, const BalConfFields& f, const QString& exchange, bool print) {
    const Outcome<report::Report> letters = ShowBalConf(s, f, exchange);
    if (letters.refused()) return letters.refusal();
    // The file is written before the script starts. If the start fails, the error is thrown but
    // the text file remains.
    report::writeText(report::paginate(letters.value()), reportTextPath());
    if (print) {
        const StartResult started = StartPrintScript(PrintScript::Print);
        if (!started.started())
            throw std::runtime_error(("The letters could not be printed: " + started.error).toStdString());
    }
    return std::nullopt;
}

}  // namespace tarvex
