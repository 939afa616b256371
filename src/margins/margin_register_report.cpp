#include "margins/margin_register_report.h"

#include "common/date_format.h"
#include "common/db_helpers.h"
#include "margins/margin_register.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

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
    l.width = 110;
    l.pageHeader = {
        {Field::text("MG13 Margin Register", 0), Field::text("Exchange : " + key.exchange, 40),
         Field::text("Trade Date : " + key.day.toString(kDateFormat), 70)},
        {Field::fill('-', 0, 110)},
        {Field::text("Code", 0), Field::text("Name", 11), Field::text("Actual Code", 42),
         Field::text("Margin", 55, 13).right(), Field::text("MTM Value", 69, 13).right(),
         Field::text("Deposit", 83, 13).right(), Field::text("Initial", 97, 13).right()},
        {Field::fill('-', 0, 110)},
    };
    l.detail = {{Field::value("CLIENTCD", 0, 10), Field::value("PAR_NAME", 11, 30), Field::value("ACTUALCODE", 42, 12),
                 Field::number("MARGIN", 55, 13, 2), Field::number("MTMVALUE", 69, 13, 2),
                 Field::number("DEPOSITMARGIN", 83, 13, 2), Field::number("INITMARGIN", 97, 13, 2)}};
    l.reportFooter = {
        {Field::fill('-', 0, 110)},
        {Field::text("Total", 0), Field::sum("MARGIN", SumScope::Report, 55, 13, 2),
         Field::sum("MTMVALUE", SumScope::Report, 69, 13, 2), Field::sum("DEPOSITMARGIN", SumScope::Report, 83, 13, 2),
         Field::sum("INITMARGIN", SumScope::Report, 97, 13, 2)},
    };
    return r;
}

QString MarginExport(Session& s, const RegisterKey& key) {
    const QString path = reportTextPath();
    report::writeText(report::paginate(MG13Rep(s, key)), path);
    return path;
}

}  // namespace tarvex::margins
