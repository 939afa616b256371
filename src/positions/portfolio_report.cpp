/*
 * Turns the portfolio options into the page layout of the report, reading no positions itself.
 * Each column's caption and value are given the same position and width, so headings and figures
 * stay in line. The client group is always present and comes last, below the optional branch and
 * group levels, and the exposure is summed in each group footer and again at the end of the
 * report.
 */
#include "positions/portfolio.h"

#include "platform/print_route.h"

#include <QPrinterInfo>

namespace tarvex::positions {

using report::Field;
using report::SumScope;

// The design `portfolio`: a client to a page (always), the multiplier column when asked for, and the branch and
// group totals above the client's when "Branch/Group/Client" is ticked.
report::Layout portfolioLayout(const PortfolioOptions& o) {
    report::Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = 132;
    // The multiplier fills columns 63 to 72, so the figures start at 74 when it is shown and take
    // its place at 63 when it is not. The last column then ends at 74 + 28 + 18 = 120, inside the
    // 132 of the line.
    const int qty = o.showMultiplier ? 74 : 63;
    std::vector<Field> headings = {Field::text("Code", 0), Field::text("Name", 12), Field::text("Symbol", 40),
                                   Field::text("Expiry", 52)};
    std::vector<Field> detail = {Field::value("symbol", 40, 11), Field::date("expirydate", 52)};
    if (o.showMultiplier) {
        headings.push_back(Field::text("Multiplier", 63, 10).right());
        detail.push_back(Field::number("MULTIPLIER", 63, 10, 2));
    }
    for (auto [caption, column, width, places] :
         // The closing price at the four places prices have (a currency pair's 1.0740).
         {std::tuple{"Qty(Lots)", "QTY", 12, 2}, std::tuple{"Close Rate", "CLOSE_RATE", 14, 4},
          std::tuple{"Exposure", "expo", 18, 2}}) {
        // The offsets are the widths before a column plus one blank each: 12 + 1 = 13 for the
        // rate, and 13 + 14 + 1 = 28 for the exposure. A changed width has to be carried into
        // them.
        const int at = qty + (QString(column) == "QTY" ? 0 : QString(column) == "CLOSE_RATE" ? 13 : 28);
        headings.push_back(Field::text(caption, at, width).right());
        detail.push_back(Field::number(column, at, width, places));
    }
    // Must equal the exposure offset in the loop above, or the totals no longer stand under their
    // column.
    const int expoAt = qty + 28;
    report::Line headingLine;
    headingLine.fields = headings;
    report::Line detailLine;
    detailLine.fields = detail;
    l.pageHeader = {
        {Field::text("Exposure & Portfolio Report", 0), Field::pageNumber(100, 32).right()},
        {Field::text("Exchange:-  " + o.exchange, 0)},
        {Field::text("As On: " + o.onDate + "  Closing Rate Date: " + o.priceDate, 0)},
        {Field::fill('-', 0, 132)},
        headingLine,
        {Field::fill('-', 0, 132)},
    };
    l.detail = {detailLine};
    const auto total = [&](const QString& caption, SumScope scope) {
        return report::Band{{Field::text(caption, 12), Field::sum("expo", scope, expoAt, 18, 2)}};
    };
    if (o.summary) {
        report::Group branch;
        branch.keys = {"branch"};
        branch.header = {{Field::text("Branch : ", 0), Field::value("branch", 9, 6), Field::value("branchname", 16, 60)}};
        branch.footer = total("Branch Total", SumScope::Group);
        report::Group group;
        group.keys = {"groupclient"};
        group.header = {{Field::text("Group : ", 0), Field::value("groupclient", 8, 10)}};
        group.footer = total("Group Total", SumScope::Group);
        // Outermost level first; the client is pushed after these two and so stays the innermost.
        l.groups = {branch, group};
    }
    report::Group client;
    client.keys = {"CODE", "NAME"};
    client.newPage = true;
    client.header = {{Field::value("CODE", 0, 11), Field::value("NAME", 12, 27)}};
    client.footer = total("Client Total", SumScope::Group);
    l.groups.push_back(client);
    l.reportFooter = {{Field::fill('-', 0, 132)}, {Field::text("Grand Total", 12), Field::sum("expo", SumScope::Report, expoAt, 18, 2)}};
    // Without a report printer the name keeps the layout's default.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    l.print.paperMillimetres = QSizeF(254, 355.6);  // 10 by 14 inches
    return l;
}

}  // namespace tarvex::positions
