/*
 * Builds the printable list of the stored report footers: it reads the rows into a table, then
 * describes the page header, the detail lines and the closing count. It only returns the report
 * and leaves the output to the caller. Without the REPORTMSG table the result is a report with no
 * rows, not an error.
 */
#include "common/report_msg.h"

#include "platform/session.h"
#include "common/db_helpers.h"

namespace tarvex {

report::Report ReportMessageList(Session& s) {
    using report::Field;
    using report::Line;
    using report::SumScope;

    report::Report r;
    r.title = QStringLiteral("Report Messages");
    if (TableExistsAny(s, QString::fromLatin1(kReportMsgTable))) {
        const QStringList kinds = ReportTypes();
        // The four known kinds come in the order of ReportTypes; others rank 5 and follow by name,
        // and ctid puts copies of a kind in stored order. The query binds exactly four kinds, so a
        // change to ReportTypes must be matched here.
        r.table = report::ReportTable::fromQuery(
            s.con3,
            "SELECT REPORTTYPE, REPORTFOOTER FROM " + s.table(QString::fromLatin1(kReportMsgTable)) +
                " ORDER BY CASE REPORTTYPE WHEN $1::text THEN 1 WHEN $2::text THEN 2 WHEN $3::text THEN 3"
                " WHEN $4::text THEN 4 ELSE 5 END, REPORTTYPE, ctid",
            {kinds[0], kinds[1], kinds[2], kinds[3]});
    } else {
        // Uses the query's two column names, because the detail line fetches its values by them.
        r.table = report::ReportTable({{QStringLiteral("REPORTTYPE")}, {QStringLiteral("REPORTFOOTER")}});
    }

    report::Layout& l = r.layout;
    l.cpi = 12;
    // The columns must fit these 80 characters: the message starts at 22 and is 58 wide, ending at
    // 80, two clear of the 20-wide type.
    l.width = 80;
    l.pageHeader = {
        Line{Field::text(s.CompanyName, 0, 80).centred().strong()},
        Line{Field::text(QStringLiteral("Report Messages"), 0, 80).centred()},
        Line{Field::pageNumber(60, 20).right()},
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
        Line{Field::text(QStringLiteral("Report Type"), 0, 20), Field::text(QStringLiteral("Report Message"), 22, 58)},
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
    };
    l.detail = {
        Line{Field::value(QStringLiteral("REPORTTYPE"), 0, 20), Field::value(QStringLiteral("REPORTFOOTER"), 22, 58).wrapped()},
        Line{},
    };
    l.reportFooter = {
        Line{Field::fill(QLatin1Char('-'), 0, 80)},
        Line{Field::text(QStringLiteral("Report Types :"), 0), Field::count(SumScope::Report, 15, 5).left()},
    };
    return r;
}

}  // namespace tarvex
