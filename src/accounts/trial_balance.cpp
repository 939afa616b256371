/*
 * Computes the trial balance, one line an account, and delivers it as a report, a text file or
 * tab-separated lines. The options become a LedgerSelection, from which LedgerQuery writes the
 * ledger SQL; the share-difference side of the bills is added to it in the same statement.
 * TrialBalanceLines runs the result, and both TRIALRP and TrialBalanceCommand take their figures
 * from it, so a change there reaches every output. Amounts are signed with credit positive
 * throughout: a balance is opening plus credit minus debit.
 */
#include "accounts/trial_balance.h"

#include "common/exchange_params.h"
#include "accounts/ledger_query.h"
#include "common/date_format.h"
#include "masters/client_tables.h"
#include "common/lookups.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>
#include <QSizeF>

#include <algorithm>
#include <stdexcept>

namespace tarvex {

using report::Field;

TrialBalanceOptions TrialStartingOptions(const Session& s) {
    TrialBalanceOptions o;
    // A session without an exchange starts on all of them. The from date is not set here, so a
    // caller that wants a range must give one.
    o.exchange = s.exchange.isEmpty() ? QString(kAllExchanges) : s.exchange;
    o.to = s.FinYearTo;
    return o;
}

namespace {

LedgerSelection selectionOf(const TrialBalanceOptions& o) {
    LedgerSelection sel;
    sel.exchange = o.exchange;
    sel.branch = o.branch;
    sel.accountGroup = o.group;
    sel.subGroup = o.subGroup;
    // As-on mode drops the from date, so one left over in the options cannot reach the ledger
    // query.
    sel.from = o.asOn ? QDate() : o.from;
    sel.to = o.to;
    sel.margin = o.excludeMargin ? MarginRows::OutOfFinancialLedger : MarginRows::In;
    sel.companionAccountsOut = o.excludeCompanion;
    sel.openingNarration = OpeningNarration::OpB;
    return sel;
}

// The contract side of the bills under each exchange's share-difference account; the companion filter never
// removes it, the branch and group filters apply to that account. In range mode the bills before the from date
// are its opening, as the ledger side of those bills is in the clients' openings: else the opening column of a
// range after the first bill would not total to nil.
QString shareDifferenceSql(const Session& s, SqlParams& p, const TrialBalanceOptions& o) {
    // Works on its own copy of the selection, so switching the companion filter off here leaves
    // the ledger half's filter as the user chose it.
    LedgerSelection sel = selectionOf(o);
    sel.companionAccountsOut = false;
    const LedgerQuery q(s, sel);
    const QString amount = "COALESCE(k.CREDIT, 0) - COALESCE(k.DEBIT, 0)";
    QString opening = "0::numeric", debit = "SUM(COALESCE(k.DEBIT, 0))", credit = "SUM(COALESCE(k.CREDIT, 0))";
    if (!o.asOn) {
        // Splits each bill by date: one before the from date goes wholly into the opening and adds
        // 0 to debit and credit, a later one the reverse. With a from date of 01-07, a June bill
        // of credit 500 and debit 200 gives opening 300, and a July bill of debit 80 gives debit
        // 80. No bill is counted in both.
        const QString before = "k.WDATE < " + p.shared("ledger.from", o.from, "date");
        opening = "SUM(CASE WHEN " + before + " THEN " + amount + " ELSE 0 END)";
        debit = "SUM(CASE WHEN " + before + " THEN 0 ELSE COALESCE(k.DEBIT, 0) END)";
        credit = "SUM(CASE WHEN " + before + " THEN 0 ELSE COALESCE(k.CREDIT, 0) END)";
    }
    // The end date bounds both modes; in as-on mode it is the only date limit, and all bills up to
    // it fall in debit and credit with an opening of 0.
    const QString period = "k.WDATE <= " + p.shared("ledger.to", o.to, "date");
    const QString exchange = q.exchangeCondition(p, "k.EXCHANGE");
    // The rows are grouped by account and not by exchange, so exchanges that share one difference
    // account come out as one row. The four columns must keep the order of the ledger half,
    // because UNION ALL matches them by position.
    return "SELECT a.SHDIFFACCOUNT AS PARTY_CD, " + opening + " AS OPENING, " + debit + " AS DEBIT, " + credit +
           " AS CREDIT\n  FROM " + s.table("COSTOCKTRN") + " k JOIN " + LatestParaRows(s, "SHDIFFACCOUNT") +
           " a ON a.EXCHANGE = k.EXCHANGE JOIN " + OneAccountRows(s) + " m ON m.PAR_CODE = a.SHDIFFACCOUNT\n WHERE " +
           period + (exchange.isEmpty() ? QString() : " AND " + exchange) + " AND " + q.accountCondition(p, "m") +
           "\n GROUP BY a.SHDIFFACCOUNT";
}

std::vector<TrialLine> linesOf(Db& db, const QString& sql, const QVariantList& params) {
    std::vector<TrialLine> out;
    db.forEach(sql, params, [&](const Row& r) {
        // Reads by position: code, name, group, sub-group, opening, debit, credit. Each SELECT
        // passed in must keep this order. Amounts travel as text into Decimal, which avoids the
        // rounding of a binary floating-point number.
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), Decimal::fromText(r.text(4)),
                       Decimal::fromText(r.text(5)), Decimal::fromText(r.text(6))});
    });
    return out;
}

}  // namespace

std::vector<TrialLine> TrialBalanceLines(Session& s, const TrialBalanceOptions& o) {
    SqlParams p;
    const LedgerQuery q(s, selectionOf(o));
    // One line an account, whatever the master holds of its code.
    const QString master = " LEFT JOIN " + OneAccountRows(s) + " m ON m.PAR_CODE = x.PARTY_CD";
    const QString columns = "SELECT x.PARTY_CD, m.PAR_NAME, m.GROUPCODE, m.GROUPLEVEL1, x.OPENING, ";
    // The opening list takes the ledger's openings alone: it returns before the share-difference
    // half is added, and ignoreNil has no effect on it.
    if (o.openingOnly) {
        const QString sql = columns + "0, 0 FROM (" + q.openingRowsSql(p) + ") x" + master + " ORDER BY x.PARTY_CD";
        return linesOf(s.con3, sql, p.values());
    }
    // Both halves put their parameters into the same p, so p.values() may be read only after all
    // the SQL text is built.
    const QString ledger = q.totalsSql(p);
    const QString stock = shareDifferenceSql(s, p, o);
    // UNION ALL keeps equal rows that UNION would merge, and the outer sum then makes one line of
    // an account found in both halves. The nil test looks at the closing balance, not at movement:
    // opening 100, credit 50 and debit 150 give 0, so the line is dropped although it was active.
    const QString sql = columns + "x.DEBIT, x.CREDIT FROM (SELECT u.PARTY_CD, SUM(u.OPENING) AS OPENING,"
                        " SUM(u.DEBIT) AS DEBIT, SUM(u.CREDIT) AS CREDIT FROM (\n" + ledger + "\nUNION ALL\n" + stock +
                        "\n) u GROUP BY u.PARTY_CD) x" + master +
                        (o.ignoreNil ? " WHERE x.OPENING + x.CREDIT - x.DEBIT <> 0" : "") + " ORDER BY x.PARTY_CD";
    return linesOf(s.con3, sql, p.values());
}

QStringList TrialGroups(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT GROUPDES FROM " + s.table("GROUPMAST") +
                                    " WHERE SUBGROUP IS NULL AND COALESCE(GROUPDES, '') <> '' ORDER BY GROUPCD"))
        out << r.text(0);
    // Keeps the first of equal descriptions, so the list stays in order of group number.
    out.removeDuplicates();
    return out;
}

QStringList TrialSubGroups(Session& s, const QString& group) {
    QStringList out;
    // Of two main groups of one description, the lowest number's sub-groups.
    for (const Row& r : s.con3.rows(
             "SELECT GROUPDES FROM " + s.table("GROUPMAST") + " WHERE SUBGROUP IS NOT NULL AND GROUPCD = (SELECT"
             " min(GROUPCD) FROM " + s.table("GROUPMAST") + " WHERE SUBGROUP IS NULL AND GROUPDES = $1::text)"
             " ORDER BY SUBGROUP",
             {group}))
        out << r.text(0);
    return out;
}

namespace {

// The report dates: as on the date for both; the range's ends; the opening-only list of a range its first date.
std::pair<QDate, QDate> reportDates(const TrialBalanceOptions& o) {
    if (o.asOn) return {o.to, o.to};
    if (o.openingOnly) return {o.from, o.from};
    return {o.from, o.to};
}

QString periodText(const TrialBalanceOptions& o) {
    const auto [first, last] = reportDates(o);
    // An opening-only list over a range names one day, its from date, since the openings are those
    // at the start of that day's period.
    if (o.asOn || o.openingOnly) return "As On " + first.toString(kDateFormat);
    return "From " + first.toString(kDateFormat) + " To " + last.toString(kDateFormat);
}

}  // namespace

report::Report TRIALRP(Session& s, const TrialBalanceOptions& o) {
    std::vector<TrialLine> lines = TrialBalanceLines(s, o);
    // Under the group headings: by group, then by code as the lines come.
    std::stable_sort(lines.begin(), lines.end(), [](const TrialLine& a, const TrialLine& b) { return a.group < b.group; });

    using report::ColumnType;
    // The columns must stay in step with the rows added below: 13 values in the full balance and
    // 12 in the opening list, which lacks Exchange1. A column added here needs its value at the
    // same place there.
    std::vector<report::ReportColumn> columns = {{"Exchange"}, {"REPTYPE"}, {"FDATE", ColumnType::Date},
                                                 {"TDATE", ColumnType::Date}};
    // The full balance names its exchange twice; a table holds one column of each name.
    if (!o.openingOnly) columns.push_back({"Exchange1"});
    for (const char* c : {"code", "name"}) columns.push_back({c});
    for (const char* c : {"opbal", "debit", "credit"}) columns.push_back({c, ColumnType::Number});
    for (const char* c : {"gr", "gr1"}) columns.push_back({c});
    columns.push_back({"closing", ColumnType::Number});

    report::Report r;
    r.title = "Trial Balance Report";
    r.table = report::ReportTable(columns);
    const auto [first, last] = reportDates(o);
    const QString type = o.asOn ? "ASON" : "RANGE";
    for (const TrialLine& l : lines) {
        QVariantList row = {o.exchange, type, first, last};
        if (!o.openingOnly) row << o.exchange;
        // The table holds exact amounts, and the layout alone cuts them to two decimals, so the
        // sums are taken over unrounded figures.
        row << l.code << l.name << l.opening.toExactText() << l.debit.toExactText() << l.credit.toExactText() << l.group
            << l.subGroup << l.closing().toExactText();
        r.table.addRow(row);
    }

    // The width in characters that the field positions are laid out for: the last column starts at
    // 112 and is 20 wide, ending at 132.
    constexpr int width = 132;
    report::Layout& l = r.layout;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = width;
    l.pageHeader = {
        {Field::text(s.CompanyName, 0, width).centred().strong()},
        {Field::text(QString(o.openingOnly ? "Opening Balances " : "Trial Balance ") + periodText(o), 0, 60),
         Field::text("Exchange : " + o.exchange, 62, 30), Field::pageNumber(112, 20).right()},
        {Field::fill('-', 0, width)},
        {Field::text("Code", 0), Field::text("Name", 11), Field::text("Opening", 54, 18).right(),
         Field::text("Debit", 74, 17).right(), Field::text("Credit", 93, 17).right(),
         Field::text("Closing", 112, 20).right()},
        {Field::fill('-', 0, width)},
    };
    // The group and grand totals share these fields, whose positions and widths repeat those of
    // the detail line; move a column in both places or the totals no longer stand under their
    // figures.
    const auto amounts = [](report::SumScope scope) {
        return std::vector<Field>{Field::sum("opbal", scope, 54, 18, 2).drCrMarked(),
                                  Field::sum("debit", scope, 74, 17, 2), Field::sum("credit", scope, 93, 17, 2),
                                  Field::sum("closing", scope, 112, 20, 2).drCrMarked()};
    };
    report::Group group;
    // A group break follows a change of this value from row to row, which is why the lines were
    // sorted by group first; unsorted, one group would get several headings and totals.
    group.keys = {"gr"};
    group.header = {{Field::value("gr", 0, 40).strong()}};
    report::Line groupTotal{Field::text("Group Total", 11)};
    for (const Field& f : amounts(report::SumScope::Group)) groupTotal.fields.push_back(f);
    // The empty second line leaves a blank row after each group total.
    group.footer = {groupTotal, {}};
    l.groups = {group};
    l.detail = {{Field::value("code", 0, 10), Field::value("name", 11, 42), Field::number("opbal", 54, 18, 2).drCrMarked(),
                 Field::number("debit", 74, 17, 2), Field::number("credit", 93, 17, 2),
                 Field::number("closing", 112, 20, 2).drCrMarked()}};
    report::Line grandTotal{Field::text("Grand Total", 11).strong()};
    for (const Field& f : amounts(report::SumScope::Report)) grandTotal.fields.push_back(f);
    l.reportFooter = {{Field::fill('-', 0, width)}, grandTotal};
    // The report printer when one is installed; the sheet of 2400 by 3500 tenths of a millimetre in any case.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    l.print.paperMillimetres = QSizeF(240, 350);
    return r;
}

void trial_exp(Session& s, const TrialBalanceOptions& o, bool print) {
    report::Report r = TRIALRP(s, o);
    // The file is written before printing is tried, so it remains when the print script cannot be
    // started and the exception is thrown.
    report::writeText(report::paginate(r), reportTextPath());
    if (!print) return;
    const StartResult started = StartPrintScript(PrintScript::Print);
    if (!started.started()) throw std::runtime_error(("The report could not be printed: " + started.error).toStdString());
}

int TrialBalanceCommand(Session& s, const QStringList& args, const std::function<void(const QString&)>& say) {
    // Expects the exchange and then the date. A wrong count returns 2 without a word, a bad date
    // returns 2 after a message, and 0 means the lines were delivered.
    if (args.size() != 2) return 2;
    const QDate asOn = QDate::fromString(args[1], kDateFormat);
    if (!asOn.isValid()) {
        say("The date " + args[1] + " is not DD-MM-YYYY.");
        return 2;
    }
    TrialBalanceOptions o = TrialStartingOptions(s);
    o.exchange = args[0];
    o.to = asOn;
    for (const TrialLine& l : TrialBalanceLines(s, o))
        say(l.code + "\t" + l.opening.toText(2) + "\t" + l.debit.toText(2) + "\t" + l.credit.toText(2));
    return 0;
}

}  // namespace tarvex
