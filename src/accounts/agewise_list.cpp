#include "accounts/agewise_list.h"

#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "masters/client_tables.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>
#include <QSizeF>
#include <QStringList>

#include <stdexcept>

namespace tarvex {

namespace {

const QString kDebtorsGroup = QStringLiteral("Sundry Debtors/Creditors");

QString filterCondition(SqlParams& p, const AgeListFields& f, const QString& balance) {
    if (f.filterValue.isEmpty()) return {};
    return " AND abs(" + balance + ") > " + p.bind("filter", Val(f.filterValue).toSqlText(), "numeric");
}

}  // namespace

AgeRanges FillAgeRanges(const QDate& asOn) {
    // Days in each range, the newest first; the eighth takes everything older.
    constexpr int lengths[] = {3, 3, 3, 16, 16, 31, 91};
    AgeRanges ranges;
    QDate to = asOn;
    for (size_t k = 0; k < std::size(lengths); ++k) {
        ranges[k] = {to.addDays(1 - lengths[k]), to};
        to = ranges[k].from.addDays(-1);
    }
    ranges[7] = {QDate(), to};
    return ranges;
}

report::ReportTable AgeTypeIRows(Session& s, const AgeListFields& f) {
    LedgerSelection sel;
    sel.accountGroup = kDebtorsGroup;
    sel.exchange = f.exchange;
    const LedgerQuery q(s, sel);
    SqlParams p;
    // Each range's net from the day totals; ranges made to overlap count the overlap in each.
    QStringList nets, columns, total;
    for (int k = 0; k < 8; ++k) {
        const QString n = QString::number(k + 1);
        const QString to = p.bind("to" + n, dateOf(f.rangeTo[static_cast<size_t>(k)]), "date");
        const QString in = k < 7 ? "b.BDATE BETWEEN " +
                                       p.bind("from" + n, dateOf(f.rangeFrom[static_cast<size_t>(k)]), "date") +
                                       " AND " + to
                                 : "b.BDATE <= " + to;
        nets << "SUM(CASE WHEN " + in + " THEN COALESCE(b.CREDIT, 0) - COALESCE(b.DEBIT, 0) ELSE 0 END) AS S" + n;
        columns << QString(f.debtors ? "LEAST" : "GREATEST") + "(t.S" + n + ", 0) AS RANGE" + n;
        total << "t.S" + n;
    }
    const QString closing = "(" + total.join(" + ") + ")";
    const QString exchange = q.exchangeCondition(p, "b.EXCHANGE");
    const QString sql =
        "SELECT " + p.bind("exchange", f.exchange, "text") + " AS EXCHANGE, " + p.bind("asOn", dateOf(f.asOn), "date") +
        " AS ASONDATE, m.PAR_CODE AS PARTY_CD, substr(m.PAR_NAME, 1, 35) AS NAME, " + closing + " AS CLOS_BAL, " +
        columns.join(", ") + "\n  FROM (SELECT b.PARTY_CODE, " + nets.join(", ") + "\n  FROM " +
        s.table("BALANCEFILE") + " b JOIN " + OneAccountRows(s) + " m ON m.PAR_CODE = b.PARTY_CODE\n WHERE " +
        q.accountCondition(p, "m") + (exchange.isEmpty() ? QString() : " AND " + exchange) +
        "\n GROUP BY b.PARTY_CODE) t JOIN " + OneAccountRows(s) + " m ON m.PAR_CODE = t.PARTY_CODE\n WHERE " +
        closing + (f.debtors ? " < 0" : " > 0") + filterCondition(p, f, closing) + "\n ORDER BY m.PAR_CODE";
    return report::ReportTable::fromQuery(s.con3, sql, p.values());
}

report::ReportTable AgeTypeIIRows(Session& s, const AgeListFields& f) {
    LedgerSelection sel;
    sel.accountGroup = kDebtorsGroup;
    const LedgerQuery q(s, sel);
    SqlParams p;
    const QString asOn = p.bind("asOn", dateOf(f.asOn), "date");
    // The age is the date of the last entry, so the ledger rows are read, not the day totals.
    const QString sql =
        "SELECT " + asOn + " AS ASONDATE, t.PARTY_CD,"
        " CASE WHEN t.DY < 30 THEN t.BAL END AS RNG30,"
        " CASE WHEN t.DY >= 30 AND t.DY < 60 THEN t.BAL END AS RNG60,"
        " CASE WHEN t.DY >= 60 AND t.DY < 90 THEN t.BAL END AS RNG90,"
        " CASE WHEN t.DY >= 90 AND t.DY < 180 THEN t.BAL END AS RNG180,"
        " CASE WHEN t.DY >= 180 THEN t.BAL END AS ABOVE, t.DY, t.BAL\n"
        "  FROM (SELECT p.PARTY_CD, SUM(COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0)) AS BAL,"
        " " + asOn + " - MAX(p.WDATE) AS DY\n  FROM " + s.table("PARTYTRN") + " p JOIN " + OneAccountRows(s) +
        " m ON m.PAR_CODE = p.PARTY_CD\n WHERE p.WDATE <= " + asOn + " AND " + q.accountCondition(p, "m") +
        "\n GROUP BY p.PARTY_CD) t\n WHERE t.BAL < 0" + filterCondition(p, f, "t.BAL") + "\n ORDER BY t.PARTY_CD";
    return report::ReportTable::fromQuery(s.con3, sql, p.values());
}

report::Report ShowSTTRep(Session& s, const AgeListFields& f) {
    report::Report r;
    r.title = QStringLiteral("Ageing Report ");
    if (f.type == AgeReportType::TypeI) {
        r.table = AgeTypeIRows(s, f);
        r.layout = AgeDCListRP2();
    } else {
        r.table = AgeTypeIIRows(s, f);
        r.layout = AgeingRP2();
    }
    // The report printer when one is installed; the sheet of 2400 by 3500 tenths of a millimetre in any case.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) r.layout.print.printer = printer->printerName();
    r.layout.print.paperMillimetres = QSizeF(240, 350);
    return r;
}

void STTExport(Session& s, const AgeListFields& f, bool print) {
    report::writeText(report::paginate(ShowSTTRep(s, f)), reportTextPath());
    if (!print) return;
    const StartResult started = StartPrintScript(PrintScript::Print);
    if (!started.started()) throw std::runtime_error(("The list could not be printed: " + started.error).toStdString());
}

}  // namespace tarvex
