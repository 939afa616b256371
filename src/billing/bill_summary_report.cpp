#include "billing/bill_summary.h"

#include "common/lookups.h"
#include "common/read_snapshot.h"
#include "common/text_columns.h"
#include "platform/print_route.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>

namespace tarvex::billing {

using report::Field;
using report::Line;
using report::SumScope;

namespace {

// "Default": every charge in a column of its own. "Format- I": the charges in one column, at 12 an inch.
std::vector<TextColumn> columnsOf(SummaryDesign design, const QString& tax1) {
    const auto amount = [](const QString& heading, const QString& name, int width) {
        return TextColumn::number(heading, name, width, 2, true);
    };
    std::vector<TextColumn> c{TextColumn::text("Client", "PARTY_CD", 10),
                              TextColumn::text("Client Name", "PAR_NAME", 30),
                              TextColumn::text("Bill No", "BillNo", kBillNumberWidth)};
    if (design == SummaryDesign::Format1) {
        c.push_back(amount("Gross Amt", "grossamt", 14));
        c.push_back(amount("Brokerage", "Brok", 13));
        c.push_back(amount("Charges", "charges", 13));
    } else {
        c.push_back(amount("Gross Amt", "grossamt", 14));
        c.push_back(amount("Brokerage", "Brok", 12));
        c.push_back(amount("VAT on Brok", "stax", 11));
        c.push_back(amount("Trxn. Tax", "nsetax", 11));
        c.push_back(amount("VAT on Trxn", "stax_turn", 11));
        TextColumn stamp = amount("", "stamp", 11);
        stamp.headingField = "stampdutynarr";  // the stamp duty's narration, per exchange
        c.push_back(stamp);
        c.push_back(amount("VAT on Stmp", "stax_stamp", 11));
        c.push_back(amount(tax1.left(11), "Tax1", 11));
        c.push_back(amount(("VAT " + tax1).left(11), "stax_tax1", 11));
    }
    c.push_back(amount("Debit", "DEBIT", 14));
    c.push_back(amount("Credit", "credit", 14));
    return c;
}

Line sumLine(const std::vector<TextColumn>& columns, const QString& label, SumScope scope) {
    return totalLine(columns, Field::text(label, 11, 30), scope);
}

report::Group subtotalGroup(const QString& key, const QString& caption, const QString& total,
                            const std::vector<TextColumn>& columns, int width) {
    report::Group g;
    g.keys = {key};
    g.header = {{Field::text(caption, 0), Field::value(key, static_cast<int>(caption.size()), 20).strong()}};
    g.footer = {{Field::fill('-', 0, width)}, sumLine(columns, total, SumScope::Group), {}};
    return g;
}

QString orderOf(const BillSummaryInputs& in) {
    return in.branchGroupClient ? QStringLiteral("q.exchange, branch_shown, group_shown, q.PAR_NAME, q.PARTY_CD, q.BillNo")
                                : QStringLiteral("q.exchange, q.PAR_NAME, q.PARTY_CD, q.BillNo");
}

}  // namespace

report::Report billSummaryLayout(report::ReportTable rows, const BillSummaryInputs& in, const QString& companyName) {
    const QString tax1 = rows.rowCount() > 0 && rows.columnIndex("tax1_heading") >= 0
                             ? rows.row(0)[rows.columnIndex("tax1_heading")].toString()
                             : QStringLiteral("TAX1");
    const std::vector<TextColumn> columns = columnsOf(in.design, tax1);
    const int width = columnsWidth(columns);

    report::Report r;
    r.title = QStringLiteral("Bill Summary");
    r.table = std::move(rows);
    report::Layout& l = r.layout;
    l.cpi = in.design == SummaryDesign::Format1 ? 12 : 15;
    l.linesPerPage = 60;
    l.width = width;
    l.pageHeader = {{Field::text(companyName, 0, width - 20).strong(), Field::pageNumber(width - 20, 20).right()},
                    {Field::text("Bill Summary", 0), Field::text("From ", 20), Field::date("FDate", 25),
                     Field::text(" To ", 35), Field::date("TDate", 39)},
                    {Field::fill('=', 0, width)}};

    // Each exchange with its own stamp duty narration over its columns, and its total.
    report::Group exchange;
    exchange.keys = {"exchange"};
    exchange.header = {{Field::text("Exchange : ", 0), Field::value("exchange", 11, 6).strong()},
                       {Field::fill('-', 0, width)},
                       headingLine(columns),
                       {Field::fill('-', 0, width)}};
    exchange.footer = {{Field::fill('=', 0, width)}, sumLine(columns, "Total", SumScope::Group), {}};
    l.groups = {exchange};
    if (in.branchGroupClient) {
        l.groups.push_back(subtotalGroup("branch_shown", "Branch : ", "Branch Total", columns, width));
        l.groups.push_back(subtotalGroup("group_shown", "Group : ", "Group Total", columns, width));
    }
    l.detail = {detailLine(columns)};
    if (in.exchange == kAllExchanges)
        l.reportFooter = {{Field::fill('=', 0, width)}, sumLine(columns, "Grand Total", SumScope::Report)};

    // The summary's own sheet, 350 by 330 millimetres, on the report printer when one is installed.
    l.print.paperMillimetres = QSizeF(350, 330);
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    return r;
}

report::Report fosummReport(Session& s, const BillSummaryInputs& in) {
    const SummaryStatement st = showfosumm_show(s, in);
    // The heading and the rows of one committed state.
    ReadSnapshot snapshot(s.con3);
    QVariantList params = st.params;
    params << tax1Heading(s, in.exchange);
    const QString tax1 = "$" + QString::number(params.size()) + "::text";
    // "Format- I"'s charges are all the bills take beside their brokerage: the gross less the brokerage less the net
    // as bill posting stored it, so that the row adds up whatever the bill charged (the minimum brokerage's top-up,
    // its tax and the postage with the taxes).
    const QString charges = "COALESCE(q.grossamt, 0) - COALESCE(q.Brok, 0) - (q.credit - q.DEBIT)";
    // A client without a branch or group is grouped under the grid's "**Not Def**".
    const QString sql = "SELECT q.*, " + charges + " AS charges, " + tax1 +
                        " AS tax1_heading, COALESCE(q.branchind, '**Not Def**') AS branch_shown,"
                        " COALESCE(q.groupclient, '**Not Def**') AS group_shown FROM (" + st.sql +
                        ") q ORDER BY " + orderOf(in);
    report::ReportTable rows = report::ReportTable::fromQuery(s.con3, sql, params);
    snapshot.done();
    return billSummaryLayout(std::move(rows), in, s.CompanyName);
}

QByteArray billSummaryText(const report::Report& report) { return report::renderText(report::paginate(report)); }

}  // namespace tarvex::billing
