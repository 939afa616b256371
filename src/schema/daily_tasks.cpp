/*
 * Reads one exchange's DAYTASK marks over a range of days as text rows, and supplies their
 * headings and the rule that keeps the range in order.
 */
#include "schema/daily_tasks.h"

#include "platform/session.h"

namespace tarvex {

const QStringList& dayTaskHeadings() {
    static const QStringList headings = {"Date", "TRDIMP", "RATEIMP", "DLYMTM", "MARGIMP", "MARGPOST", "CONTNOTE"};
    return headings;
}

// The casts to date drop any time of day, so a row stamped during the last day still counts.
std::vector<DayTaskRow> DayTasks(const Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    std::vector<DayTaskRow> out;
    // An empty exchange is bound as NULL and so matches no row.
    for (const Row& r : s.con3.rows("SELECT to_char(DDATE, 'dd-mm-yyyy') AS \"Date\", TRDIMP, RATEIMP, DLYMTM,"
                                    " MARGIMP, MARGPOST, CONTNOTE FROM " +
                                        s.table("DAYTASK") +
                                        " WHERE EXCHANGE = $1::text AND DDATE::date >= $2::date AND DDATE::date <= $3::date"
                                        " ORDER BY DDATE",
                                    {bindable(exchange), from, to})) {
        // Filled by position: all fields are QString, so a swapped pair would still compile.
        out.push_back({r.text("Date"), r.text("TRDIMP"), r.text("RATEIMP"), r.text("DLYMTM"), r.text("MARGIMP"),
                       r.text("MARGPOST"), r.text("CONTNOTE")});
    }
    return out;
}

// From 10 April, a "to" of 5 April becomes 10 April; 12 April stays.
QDate toDateAfterFromLeft(const QDate& from, const QDate& to) { return to < from ? from : to; }

}  // namespace tarvex
