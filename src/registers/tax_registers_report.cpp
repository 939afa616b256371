/*
 * Turns the finished rows of seven tax registers into printable reports, without reading the
 * database or keeping any state. Each public function picks its columns by the names the row table
 * carries and hands them, with the heading texts and the table itself, to registerReport(), which
 * lays out the page. Two of them then add to the report they get back: the stamp duty register a
 * group with subtotals, the new service tax register its own paper and printer. The columns have
 * to match the form of the rows, so the caller passes the same form choice to the row query and to
 * the layout.
 */
#include "registers/tax_registers.h"

#include "common/date_format.h"
#include "common/text_columns.h"
#include "platform/print_route.h"

#include <QPrinterInfo>

namespace tarvex::registers {

namespace {

using report::Field;
using report::SumScope;

// The register's columns: texts, days and amounts at two places, summed.
TextColumn text(const QString& heading, const QString& name, int width) {
    return TextColumn::text(heading, name, width);
}
TextColumn day(const QString& heading, const QString& name) { return TextColumn::date(heading, name); }
// The last two arguments fix two decimal places and mark the column as summed; that mark is what
// puts the column into the total lines.
TextColumn amount(const QString& heading, const QString& name, int width = 15) {
    return TextColumn::number(heading, name, width, 2, true);
}

// The totals of the amount columns under them, with a label in the room before the first of them.
report::Line totals(const std::vector<TextColumn>& columns, SumScope scope, const QString& label) {
    return labelledTotalLine(columns, label, scope);
}

// A register's layout: its title and heading texts over the column headings on every page, one line a row,
// the register's totals at its end.
report::Report registerReport(const QString& title, const QStringList& headings, const std::vector<TextColumn>& columns,
                              int cpi, report::ReportTable rows) {
    // The table is moved in, so a caller that needs values from the rows, for its headings for
    // example, has to read them before the call.
    report::Report r;
    r.title = title;
    r.table = std::move(rows);
    report::Layout& l = r.layout;
    l.cpi = cpi;
    l.linesPerPage = 60;
    // Narrow registers are widened to 80 so the title and the page number have room. Form ST3's
    // columns add up to 5 + 4 + 3 x 15 = 54 before any gaps, so its rules run to 80 and its page
    // number takes positions 60 to 79.
    l.width = std::max(columnsWidth(columns), 80);
    // The title is copied into this line here; changing r.title afterwards leaves the printed
    // heading as it is.
    l.pageHeader.lines.push_back({Field::text(title, 0), Field::pageNumber(l.width - 20, 20).right()});
    for (const QString& h : headings) l.pageHeader.lines.push_back({Field::text(h, 0)});
    l.pageHeader.lines.push_back({Field::fill('-', 0, l.width)});
    l.pageHeader.lines.push_back(headingLine(columns));
    l.pageHeader.lines.push_back({Field::fill('-', 0, l.width)});
    l.detail = {detailLine(columns)};
    // The report scope adds up the whole table; the stamp duty groups use the group scope for
    // their own totals and still get this line at the end.
    l.reportFooter = {{Field::fill('-', 0, l.width)}, totals(columns, SumScope::Report, "Total"),
                      {Field::fill('-', 0, l.width)}};
    return r;
}

}  // namespace

report::Report ServiceTaxNew(report::ReportTable rows, bool byClient) {
    // Only the leading columns depend on the form. The thirteen amounts after them take 166
    // characters before any gaps, so the width always comes from the columns and not from the
    // minimum of 80.
    std::vector<TextColumn> columns;
    if (byClient) {
        columns = {text("Client", "CLIENT", 10), text("Name", "NAME", 25)};
    } else {
        columns = {day("Date", "WDATE")};
    }
    for (const TextColumn& c : {amount("Brokerage", "SUM(BROK)", 14), amount("S.Tax Brok.", "SUM(STAX_BROK)", 12),
                            amount("Turn. Chrg", "SUM(TURN_CHRG)", 12), amount("S.Tax Turn", "SUM(STAX_TURNCHRG)", 12),
                            amount("Demat Chrg", "SUM(DEM_CHRG)", 12), amount("S.Tax Demat", "SUM(STAX_DEMCHRG)", 12),
                            amount("Oth. Chrg", "SUM(OTH_CHRG)", 12), amount("S.Tax Oth.", "SUM(STAX_OTHCHRG)", 12),
                            amount("TAX1", "TAX1", 12), amount("S.Tax TAX1", "STAX_TAX1", 12),
                            amount("Total Chrg", "TOTAL_CHRG", 14), amount("Total S.Tax", "TOTAL_STAX", 13),
                            amount("Turnover", "TURNOVER", 17)})
        columns.push_back(c);
    // The period, the exchange and the narration come as columns of every row.
    QStringList headings;
    // Without rows there is no first row to read, so an empty register prints with its title alone
    // and no period, exchange or narration lines.
    if (rows.rowCount() > 0) {
        // Reads the first row only, which is enough because these values are the same in every
        // row. It refers to the table itself and must not be used once the table has been moved
        // away below.
        const auto at = [&](const QString& name) { return rows.row(0)[rows.columnIndex(name)]; };
        headings << periodHeading(dateText(at("FDATE").toDate()), dateText(at("TDATE").toDate())) + "  " +
                        exchangeHeading(at("EXCHANGE").toString());
        headings << "Other charges: " + at("STAMPDUTYNARR").toString();
    }
    report::Report r = registerReport("Service Tax Register", headings, columns, 15, std::move(rows));
    // The register's own sheet, 240 by 400 millimetres, on the report printer when one is installed.
    r.layout.print.paperMillimetres = QSizeF(240, 400);
    // With no report printer found the printer name is left at the layout's default.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) r.layout.print.printer = printer->printerName();
    return r;
}

report::Report StampRg(report::ReportTable rows, const StampRequest& request, const Headings& h) {
    // The date forms leave out the turnover column, in line with the note in the window that
    // turnover is available clientwise only.
    std::vector<TextColumn> columns;
    if (request.clientWise())
        // A client has a row for each exchange of its bills when all exchanges are read.
        columns = {text("Code", "PARTY_CD", 10), text("Name", "PAR_NAME", 30), text("Exchange", "EXCHANGE", 8),
                   amount("Stamp Duty", "STAMP"), amount("Turnover", "TURNOVER", 18)};
    else
        columns = {day("Date", "WDATE"), text("Exchange", "EXCHANGE", 8), amount("Stamp Duty", "STAMP")};
    report::Report r = registerReport("Stampduty Register", {h.exchange, h.period}, columns, 15, std::move(rows));
    report::Group byKey;
    // The state forms group on the same column; only the label in front of the value and the name
    // of the total change.
    byKey.keys = {"BRANCH"};
    // The value starts at 9, just after the nine characters of the longer label "Branch : ".
    byKey.header = {{Field::text(request.byState() ? "State : " : "Branch : ", 0), Field::value("BRANCH", 9, 10)}};
    // The empty second line leaves a blank line between one group and the next.
    byKey.footer = {totals(columns, SumScope::Group, request.byState() ? "State Total" : "Branch Total"), {}};
    r.layout.groups = {byKey};
    return r;
}

report::Report TTaxReg(report::ReportTable rows, const Headings& h) {
    return registerReport("Transaction Tax Register", {h.exchange, h.period},
                          {text("Code", "PARTY_CD", 10), text("Name", "PAR_NAME", 30), text("Bill No", "BILLNO", kBillNumberWidth),
                           day("Date", "WDATE"), amount("Trans. Tax", "WNSETAX")},
                          12, std::move(rows));
}

report::Report RptFormST3(report::ReportTable rows, const QString& registrationNo) {
    // The heading lines are the category and the registration number; this form takes no Headings,
    // so period and exchange are not printed above the columns. Month and year are text columns,
    // which keeps them out of the totals.
    report::Report r = registerReport("Form ST3", {categoryLine(), registrationLine(registrationNo)},
                                      {text("Month", "MONTH", 5), text("Year", "YEAR", 4), amount("Credit", "CREDIT"),
                                       amount("Debit", "DEBIT"), amount("Brokerage", "BROK")},
                                      12, std::move(rows));
    return r;
}

report::Report staxL(report::ReportTable rows, const Headings& h) {
    return registerReport("Service Tax Liability(Clientwise)", {h.period, h.exchange},
                          {text("Code", "ETAX_CLIENT", 10), text("Name", "PAR_NAME", 30),
                           amount("Brokerage", "BROKERAGE"), amount("Service Tax", "CREDIT")},
                          12, std::move(rows));
}

report::Report staxsumm(report::ReportTable rows, const Headings& h) {
    // No client columns here: the rows are per exchange and day, and the exchange stands in front
    // because it is part of what identifies a row.
    return registerReport("Service Tax Summarized-Date Wise", {h.period, h.exchange},
                          {text("Exchange", "EXCHANGE", 8), day("Date", "WDATE"), amount("Brokerage", "BROKERAGE"),
                           amount("Debit", "DEBIT"), amount("Credit", "CREDIT")},
                          12, std::move(rows));
}

report::Report staxrg(report::ReportTable rows, const Headings& h) {
    return registerReport("Service Tax Register", {h.exchange, h.period},
                          {text("Code", "PARTY_CD", 10), text("Name", "PAR_NAME", 30), text("Bill No", "BILLNO", kBillNumberWidth),
                           day("Date", "WDATE"), amount("Brokerage", "BROK"), amount("Service Tax", "STAX")},
                          12, std::move(rows));
}

}  // namespace tarvex::registers
