#include "margins/daily_margin.h"

#include "common/date_format.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

namespace tarvex::margins {

using report::Field;

report::Report codailymargin(Session& s, const DailyMarginRequest& request) {
    report::Report r;
    r.title = "Daily Margin Report(Commodity)";
    r.table = DailyMarginRows(s, request);
    report::Layout& l = r.layout;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = 150;
    l.pageHeader = {
        {Field::text("Daily Margin Report", 0), Field::text("Exchange : " + request.exchange, 40),
         Field::text("Date : " + request.day.toString(kDateFormat), 65), Field::pageNumber(130, 20).right()},
        {Field::fill('-', 0, 150)},
        {Field::text("Code", 0), Field::text("Name", 11), Field::text("Date", 37), Field::text("F", 48),
         Field::text("Exposure", 50, 14).right(), Field::text("SPAN", 65, 13).right(),
         Field::text("Expo Mgn", 79, 13).right(), Field::text("Pre Exp", 93, 13).right(),
         Field::text("Add. Long", 107, 13).right(), Field::text("Add. Short", 121, 13).right(),
         Field::text("Total Margin", 135, 14).right()},
        {Field::fill('-', 0, 150)},
    };
    // Each margin to 999 crore: 5 % of a client's 3,625 crore of gold is 181 crore.
    l.detail = {{Field::value("CODE", 0, 10), Field::value("PAR_NAME", 11, 25), Field::date("MDATE", 37),
                 Field::value("FLAG", 48, 1), Field::number("EXPOSURE", 50, 14, 2), Field::number("SPAN", 65, 13, 2),
                 Field::number("EXPOMGN", 79, 13, 2), Field::number("PRE_EXP", 93, 13, 2),
                 Field::number("ADDMGN_LONG", 107, 13, 2), Field::number("ADDMGN_SHORT", 121, 13, 2),
                 Field::number("TOTMARGIN", 135, 14, 2)}};
    l.reportFooter = {{Field::fill('-', 0, 150)}};
    return r;
}

QString dlymargin_export(const report::Report& report) {
    const QString path = reportTextPath();
    report::writeText(report::paginate(report), path);
    return path;
}

}  // namespace tarvex::margins
