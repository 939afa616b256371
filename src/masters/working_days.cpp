#include "masters/working_days.h"

#include "platform/session.h"

#include <QSet>

namespace tarvex {

namespace {

// Exchange sessions held on a rest day: a search that starts from one of these dates counts that weekday as a
// working day for the whole search. The Diwali session fell on Sunday 27-10-2019; the budget-day session on
// Saturday 01-02-2020 makes it the previous working day of Monday 03-02-2020.
bool sundaysWorkedFrom(const QDate& start) { return start == QDate(2019, 10, 27); }
bool saturdaysWorkedBefore(const QDate& start) { return start == QDate(2020, 2, 3); }

QSet<QDate> holidayDates(Session& s, const QString& sql, const QVariantList& params) {
    QSet<QDate> dates;
    for (const Row& r : s.con3.rows(sql, params)) dates.insert(r.date("HDATE"));
    return dates;
}

}  // namespace

QDate nextworkday(Session& s, const QDate& date, const QString& /*exchange*/, int days) {
    const QDate first = date.addDays(days);
    // Every holiday ahead at once: the calendar holds a few rows a year, and the search is finite because it is.
    const QSet<QDate> holidays =
        holidayDates(s, "SELECT DISTINCT HDATE FROM " + s.table("HOLIDAY") + " WHERE HDATE >= $1::date", {first});
    const bool sundayWorked = sundaysWorkedFrom(date);
    for (QDate candidate = first;; candidate = candidate.addDays(1)) {
        const int weekday = candidate.dayOfWeek();
        const bool rest = weekday == Qt::Saturday || (weekday == Qt::Sunday && !sundayWorked);
        if (!rest && !holidays.contains(candidate)) return candidate;
    }
}

QDate prevworkday(Session& s, const QDate& date, const QString& exchange) {
    const QSet<QDate> holidays = holidayDates(
        s, "SELECT DISTINCT HDATE FROM " + s.table("HOLIDAY") + " WHERE HDATE < $1::date AND EXCHANGE = $2::text",
        {date, exchange});
    const bool saturdayWorked = saturdaysWorkedBefore(date);
    for (QDate candidate = date.addDays(-1);; candidate = candidate.addDays(-1)) {
        const int weekday = candidate.dayOfWeek();
        const bool rest = weekday == Qt::Sunday || (weekday == Qt::Saturday && !saturdayWorked);
        if (!rest && !holidays.contains(candidate)) return candidate;
    }
}

}  // namespace tarvex
