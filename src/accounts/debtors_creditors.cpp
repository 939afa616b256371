/*
 * Works out the net balance of each account up to a date and presents the result as a report or a
 * text file. DrCrRows nets ledger rows and stored openings in one query and sets the margins of
 * one day beside them. showdrcr puts those rows under the firm's heading, and CODC_EXPORT
 * paginates that report into a file, so the screen and the file rest on the same query.
 */
#include "accounts/debtors_creditors.h"

#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "masters/client_tables.h"
#include "common/entry_helpers.h"
#include "common/exchange_params.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QFileInfo>
#include <QPrinterInfo>
#include <QSizeF>

#include <stdexcept>

namespace tarvex {

namespace {

// Every ledger row up to the date: the layer's period needs a first day.
const QDate kFirstLedgerDay(1, 1, 1);

// An absent condition must add nothing at all, since a bare " AND " would break the statement.
QString andIf(const QString& condition) { return condition.isEmpty() ? QString() : " AND " + condition; }

}  // namespace

report::ReportTable DrCrRows(Session& s, const DrCrFields& f) {
    LedgerSelection sel;
    sel.subGroup = f.subGroup;
    sel.branch = f.branch;
    sel.clientGroup = f.clientGroup;
    sel.exchange = f.exchange;
    sel.from = kFirstLedgerDay;
    sel.to = QDate::fromString(f.onDate, kDateFormat);
    // The layer leaves out the daily and additional margin rows, and always the "Op.Bal" rows: the settings' openings
    // stand for them. A voucher's line narrated so is no opening: the layer lists it.
    sel.margin = f.includeMargin ? MarginRows::In : MarginRows::OutOfBatchLedger;
    sel.companionAccountsOut = !f.includeMargin;
    const LedgerQuery q(s, sel);
    SqlParams p;
    const QString lines = q.linesSql(p);
    // An empty sub-group names no account (the layer would take it as every account).
    const QString gate = f.subGroup.isEmpty() ? QString(" AND false") : QString();
    // The openings and the margins are read straight from their tables and need the account
    // condition here. The ledger lines come from q, built from the same selection, and take only
    // the gate.
    const QString accounts = gate + " AND " + q.accountCondition(p, "m");
    // NULLIF turns an empty branch into null, so both empty and null show as "Not Defined".
    const QString branch = "COALESCE(NULLIF(m.BRANCHIND, ''), 'Not Defined') AS BRANCHIND";
    // Each account's row once, whatever the master holds of its code.
    const QString master = OneAccountRows(s);
    // Credit counts as positive. Debits of 1000, credits of 400 and an opening of 100 give -500:
    // the account is a debtor with 500 under DEBIT, while FINBAL, which leaves out the opening, is
    // -600. Margins are not part of the balance, so a margin alone does not bring an account into
    // the list.
    const QString balance = "SUM(u.CR - u.DR + u.OPB)";
    QString kept = balance + " <> 0";
    if (f.side == BalanceSide::Debtors) kept += " AND " + balance + " < 0";
    if (f.side == BalanceSide::Creditors) kept += " AND " + balance + " > 0";
    if (!f.filterValue.isEmpty())
        kept += " AND abs(" + balance + ") > " + p.bind("filter", Val(f.filterValue).toSqlText(), "numeric");
    // Each part of the union supplies zeros for the sums it does not hold. UNION ALL is needed
    // because a plain UNION would merge two equal openings of one account into one. Ordered by
    // amount, creditors all have a DEBIT of 0 and follow the debtors by account code.
    const QString sql =
        "SELECT " + p.shared("onDate", sel.to, "date") + " AS ASONDATE, u.PARTY_CD, u.PAR_NAME, u.BRANCHIND,"
        " CASE WHEN " + balance + " < 0 THEN -" + balance + " ELSE 0 END AS DEBIT,"
        " CASE WHEN " + balance + " > 0 THEN " + balance + " ELSE 0 END AS CREDIT,"
        " SUM(u.MGN) AS LASTMGN, SUM(u.CR - u.DR) AS FINBAL\n FROM (\n"
        "SELECT l.PARTY_CD, m.PAR_NAME, " + branch + ", SUM(l.DEBIT) AS DR, SUM(l.CREDIT) AS CR, 0 AS OPB, 0 AS MGN\n"
        "  FROM (" + lines + ") l JOIN " + master + " m ON m.PAR_CODE = l.PARTY_CD\n WHERE true" + gate + "\n GROUP BY l.PARTY_CD, m.PAR_NAME, m.BRANCHIND\n"
        "UNION ALL\n"
        "SELECT x.PARTY_CD, m.PAR_NAME, " + branch + ", 0, 0, COALESCE(x.OPBAL, 0), 0\n  FROM " +
        s.table("PARTYMST_FIXES") + " x JOIN " + master + " m ON m.PAR_CODE = x.PARTY_CD\n"
        " WHERE COALESCE(x.OPBAL, 0) <> 0" + accounts + andIf(q.exchangeCondition(p, "x.EXCHANGE")) + "\n"
        "UNION ALL\n"
        "SELECT g.CLIENTCD, m.PAR_NAME, " + branch + ", 0, 0, 0, COALESCE(g.MARGIN, 0)\n  FROM " +
        s.table("FOMARGIN") + " g JOIN " + master + " m ON m.PAR_CODE = g.CLIENTCD\n"
        " WHERE g.WDATE = " + p.bind("marginDate", QDate::fromString(f.marginDate, kDateFormat), "date") +
        accounts + andIf(q.exchangeCondition(p, "g.EXCHANGE")) + "\n"
        ") u\n GROUP BY u.PARTY_CD, u.PAR_NAME, u.BRANCHIND\nHAVING " + kept +
        (f.byAmount ? "\n ORDER BY DEBIT DESC, u.PARTY_CD" : "\n ORDER BY u.BRANCHIND, u.PARTY_CD");
    return report::ReportTable::fromQuery(s.con3, sql, p.values());
}

report::Report showdrcr(Session& s, const DrCrFields& f) {
    report::Report r;
    r.title = QStringLiteral("Debtor/Creditor List");
    r.table = DrCrRows(s, f);
    QStringList headings;
    const auto firm = s.con3.firstRow(FirstParaRowQuery(s, "COMPANY, ADD1, ADD2, ADD3, ADD4"));
    // Without a PARA row the five headings are empty, and CODCLIST gives an empty heading no line.
    for (int i = 0; i < 5; ++i) headings << (firm ? firm->text(i) : QString());
    r.layout = CODCLIST(headings);
    // The sheet of 2400 by 3500 tenths of a millimetre goes with a report printer only.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) {
        r.layout.print.printer = printer->printerName();
        r.layout.print.paperMillimetres = QSizeF(240, 350);
    }
    return r;
}

void CODC_EXPORT(Session& s, const DrCrFields& f, const QString& fileName) {
    // The name is settled before the report is built, so a rejected name costs no query. For a
    // bare name QFileInfo::path() is ".", the current folder.
    QString path = reportTextPath();
    if (!fileName.isEmpty()) {
        const QFileInfo named(fileName);
        const std::optional<QString> safe = safeFilePath(named.path(), named.fileName());
        if (!safe) throw std::runtime_error(("The export file name is not a plain file name: " + fileName).toStdString());
        path = *safe;
    }
    report::writeText(report::paginate(showdrcr(s, f)), path);
}

}  // namespace tarvex
