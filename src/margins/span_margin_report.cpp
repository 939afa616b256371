/*
 * Turns the lines of a margin calculation into a fixed-pitch report and, on request, into a text
 * file. SpanMarginRP copies the lines into a table and describes where each column prints;
 * SpanMarginExport paginates that same description and writes it out. No figure is fetched or
 * calculated here, so the report shows what the caller passes in, in the caller's order.
 */
#include "margins/span_margin_report.h"

#include "common/date_format.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"

#include <QPrinterInfo>
#include <QSizeF>

#include <optional>

namespace tarvex::margins {

using report::Field;
using report::SumScope;

report::Report SpanMarginRP(const QDate& day, const std::vector<SpanMarginLine>& lines) {
    report::Report r;
    r.title = "Client Symbolwise Margin";
    r.table = report::ReportTable({{"code", report::ColumnType::Text},
                                   {"name", report::ColumnType::Text},
                                   {"symbol", report::ColumnType::Text},
                                   {"spanmargin", report::ColumnType::Number},
                                   {"expomargin", report::ColumnType::Number},
                                   {"TotalMargin", report::ColumnType::Number}});
    // The values carry no column names, so their order has to follow the table's declaration
    // above.
    for (const SpanMarginLine& line : lines)
        r.table.addRow({line.code, line.name, line.symbol, line.span.toSqlText(), line.exposure.toSqlText(),
                        line.total.toSqlText()});
    // A symbol fills its fifteen characters; the amounts follow it.
    constexpr int kSymbol = 15;
    constexpr int kAmount = 18;
    // Each amount starts one blank after the field before it: 42 + 15 + 1 = 58, then 58 + 19 = 77
    // and 77 + 19 = 96.
    const int at[] = {42 + kSymbol + 1, 42 + kSymbol + 1 + (kAmount + 1), 42 + kSymbol + 1 + 2 * (kAmount + 1)};
    // 96 + 18 + 1 = 115 characters; at 14 to the inch that is about 209 mm, well within the 350 mm
    // sheet.
    const int width = at[2] + kAmount + 1;
    report::Layout& l = r.layout;
    l.cpi = 14;
    l.linesPerPage = 60;
    l.width = width;
    // The report printer; of the two sheets the report is given, 2400 by 3500 and then 3500 by 3300 tenths of a
    // millimetre, the second stands.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    l.print.paperMillimetres = QSizeF(350, 330);
    l.pageHeader = {
        {Field::text("Client Symbolwise Margin", 0)},
        {Field::text("As on Date : " + day.toString(kDateFormat), 0)},
        {Field::fill('-', 0, width)},
        {Field::text("Code", 0), Field::text("Name", 11), Field::text("Symbol", 42),
         Field::text("SPAN Margin", at[0], kAmount).right(), Field::text("Exposure Margin", at[1], kAmount).right(),
         Field::text("Total Margin", at[2], kAmount).right()},
        {Field::fill('-', 0, width)},
    };
    l.detail = {{Field::value("code", 0, 10), Field::value("name", 11, 30), Field::value("symbol", 42, kSymbol),
                 Field::number("spanmargin", at[0], kAmount, 2), Field::number("expomargin", at[1], kAmount, 2),
                 Field::number("TotalMargin", at[2], kAmount, 2)}};
    // The sums reuse the offsets and width of the detail fields, so each total stands under its
    // own column.
    l.reportFooter = {
        {Field::fill('-', 0, width)},
        {Field::text("Total", 0), Field::sum("spanmargin", SumScope::Report, at[0], kAmount, 2),
         Field::sum("expomargin", SumScope::Report, at[1], kAmount, 2),
         Field::sum("TotalMargin", SumScope::Report, at[2], kAmount, 2)},
        {Field::fill('-', 0, width)},
    };
    return r;
}

QString SpanMarginExport(const QDate& day, const std::vector<SpanMarginLine>& lines) {
    // The window's print button asks reportTextPath again instead of using the returned path, so
    // the text has to go to this very place.
    const QString path = reportTextPath();
    report::writeText(report::paginate(SpanMarginRP(day, lines)), path);
    return path;
}

}  // namespace tarvex::margins
