/*
 * Lays out the debtors and creditors list as fixed-width text, 120 characters across. The field
 * names are the column names of the query in DrCrRows and must change together with them. Header,
 * detail and totals repeat the same start positions, so a column moved in one has to be moved in
 * all three.
 */
#include "accounts/debtors_creditors.h"

namespace tarvex {

using report::Field;
using report::Line;
using report::SumScope;

report::Layout CODCLIST(const QStringList& headings) {
    constexpr int width = 120;
    report::Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = width;
    for (int i = 0; i < headings.size(); ++i) {
        // A heading the firm leaves empty takes no line.
        if (headings[i].isEmpty()) continue;
        Field heading = Field::text(headings[i], 0, width).centred();
        // Goes by the position in the list, so when the first heading is empty no other one
        // becomes strong.
        if (i == 0) heading.strong();
        l.pageHeader.lines.push_back(Line{heading});
    }
    // The caption fills positions 0 to 29, so the date at 31 leaves one space.
    l.pageHeader.lines.push_back(Line{Field::text("Debtors / Creditors List as on", 0), Field::date("ASONDATE", 31),
                                      Field::pageNumber(90, 30).right()});
    l.pageHeader.lines.push_back(Line{Field::fill('-', 0, width)});
    l.pageHeader.lines.push_back(Line{Field::text("Branch", 0), Field::text("Code", 13), Field::text("Name", 24),
                                      Field::text("Debit", 60, 14).right(), Field::text("Credit", 75, 14).right(),
                                      Field::text("Margin", 90, 14).right(),
                                      Field::text("Ledger", 105, 15).right()});
    l.pageHeader.lines.push_back(Line{Field::fill('-', 0, width)});
    // DEBIT fills 60 to 73 and CREDIT starts at 75, leaving one blank between them. One of the two
    // is 0 in each row and is left blank.
    l.detail = {Line{Field::value("BRANCHIND", 0, 12), Field::value("PARTY_CD", 13, 10),
                     Field::value("PAR_NAME", 24, 35), Field::number("DEBIT", 60, 14, 2).indian().blankZero(),
                     Field::number("CREDIT", 75, 14, 2).indian().blankZero(),
                     Field::number("LASTMGN", 90, 14, 2).indian().blankZero(),
                     Field::number("FINBAL", 105, 15, 2).indian()}};
    // The totals run over the whole report and, unlike the detail amounts, print a zero.
    l.reportFooter = {
        Line{Field::fill('-', 0, width)},
        Line{Field::text("Total", 24), Field::sum("DEBIT", SumScope::Report, 60, 14, 2).indian(),
             Field::sum("CREDIT", SumScope::Report, 75, 14, 2).indian(),
             Field::sum("LASTMGN", SumScope::Report, 90, 14, 2).indian(),
             Field::sum("FINBAL", SumScope::Report, 105, 15, 2).indian()},
        Line{Field::fill('-', 0, width)},
    };
    return l;
}

}  // namespace tarvex
