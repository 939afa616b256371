#include "margins/margin_register_report.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "margins/margin_register.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>

namespace tarvex::margins {

using report::Field;
using report::SumScope;

report::Report MG13Rep(Session& s, const RegisterKey& key) {
    report::Report r;
    r.title = "MG13 Margin Register";
    r.table = report::ReportTable({{"EXCHANGE", report::ColumnType::Text},
                                   {"WDATE", report::ColumnType::Text},
                                   {"CLIENTCD", report::ColumnType::Text},
                                   {"PAR_NAME", report::ColumnType::Text},
                                   {"ACTUALCODE", report::ColumnType::Text},
                                   {"MARGIN", report::ColumnType::Number},
                                   {"MTMVALUE", report::ColumnType::Number},
                                   {"DEPOSITMARGIN", report::ColumnType::Number},
                                   {"INITMARGIN", report::ColumnType::Number}});
    for (const QStringList& row : RegisterReportRows(s, key)) {
        QVariantList values;
        for (const QString& cell : row) values << cell;
        r.table.addRow(values);
    }
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.linesPerPage = 60;
    // The report printer, on the register's sheet of 2400 by 3500 tenths of a millimetre.
    if (const std::optional<QPrinterInfo> printer = reportPrinter()) l.print.printer = printer->printerName();
    l.print.paperMillimetres = QSizeF(240, 350);
    // Each amount and the day's totals to a lakh crore: one client's margin on 5,000 GOLD is 181 crore. The file's
    // code whole: NCDEX codes reach twenty characters.
    constexpr int kAmount = 16;
    constexpr int kActualCode = 20;
    constexpr int kFirst = 42 + kActualCode + 1;
    const int at[] = {kFirst, kFirst + kAmount + 1, kFirst + 2 * (kAmount + 1), kFirst + 3 * (kAmount + 1)};
    l.width = at[3] + kAmount;
    l.pageHeader = {
        {Field::text("MG13 Margin Register", 0), Field::text("Exchange : " + key.exchange, 40),
         Field::text("Trade Date : " + key.day.toString(kDateFormat), 70)},
        {Field::fill('-', 0, l.width)},
        {Field::text("Code", 0), Field::text("Name", 11), Field::text("Actual Code", 42),
         Field::text("Margin", at[0], kAmount).right(), Field::text("MTM Value", at[1], kAmount).right(),
         Field::text("Deposit", at[2], kAmount).right(), Field::text("Initial", at[3], kAmount).right()},
        {Field::fill('-', 0, l.width)},
    };
    l.detail = {{Field::value("CLIENTCD", 0, 10), Field::value("PAR_NAME", 11, 30), Field::value("ACTUALCODE", 42, kActualCode),
                 Field::number("MARGIN", at[0], kAmount, 2), Field::number("MTMVALUE", at[1], kAmount, 2),
                 Field::number("DEPOSITMARGIN", at[2], kAmount, 2), Field::number("INITMARGIN", at[3], kAmount, 2)}};
    l.reportFooter = {
        {Field::fill('-', 0, l.width)},
        {Field::text("Total", 0), Field::sum("MARGIN", SumScope::Report, at[0], kAmount, 2),
         Field::sum("MTMVALUE", SumScope::Report, at[1], kAmount, 2),
         Field::sum("DEPOSITMARGIN", SumScope::Report, at[2], kAmount, 2),
         Field::sum("INITMARGIN", SumScope::Report, at[3], kAmount, 2)},
    };
    return r;
}

QString MarginExport(Session& s, const RegisterKey& key) {
    const QString path = reportTextPath();
    report::writeText(report::paginate(MG13Rep(s, key)), path);
    return path;
}

}  // namespace tarvex::margins
