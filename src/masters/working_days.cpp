#include "masters/working_days.h"

#include "platform/session.h"

#include <QSet>

namespace tarvex {

namespace {

// A search that starts from a worked rest day counts that weekday as a working day for the whole search. The
// budget-day session on Saturday 01-02-2020 makes it the previous working day of Monday 03-02-2020.
bool sundaysWorkedFrom(const QDate& start) {
    return start.dayOfWeek() == Qt::Sunday && RestDayWorked(start, RestDayRun::WorkingDaySearch);
}
bool saturdaysWorkedBefore(const QDate& start) { return start == QDate(2020, 2, 3); }

QSet<QDate> holidayDates(Session& s, const QString& sql, const QVariantList& params) {
    QSet<QDate> dates;
    for (const Row& r : s.con3.rows(sql, params)) dates.insert(r.date("HDATE"));
    return dates;
}

}  // namespace

const QList<WorkedRestDay>& WorkedRestDays() {
    static const QList<WorkedRestDay> days = {
        {QDate(2019, 10, 27), unsigned(RestDayRun::WorkingDaySearch) | unsigned(RestDayRun::FuturesBills) |
                                  unsigned(RestDayRun::OptionBills) | unsigned(RestDayRun::MarginPosting)},
    };
    return days;
}

bool RestDayWorked(const QDate& date, RestDayRun run) {
    for (const WorkedRestDay& d : WorkedRestDays())
        if (d.date == date && (d.runs & unsigned(run))) return true;
    return false;
}

QList<QDate> WorkedRestDaysOf(RestDayRun run) {
    QList<QDate> dates;
    for (const WorkedRestDay& d : WorkedRestDays())
        if (d.runs & unsigned(run)) dates << d.date;
    return dates;
}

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
    QDate calendar = date.addDays(-1);
    for (;; calendar = calendar.addDays(-1)) {
        const int weekday = calendar.dayOfWeek();
        const bool rest = weekday == Qt::Sunday || (weekday == Qt::Saturday && !saturdayWorked);
        if (!rest && !holidays.contains(calendar)) break;
    }
    // A day the exchange traded stays its working day whatever the calendar says (a Saturday session, a day made a
    // holiday after its bills): its carried positions are the ones the next day brings forward.
    const QVariant traded = s.con3.scalar("SELECT max(TRADE_DATE) FROM " + s.table("COTRNMAST") +
                                              " WHERE EXCHANGE = $1::text AND TRADE_DATE > $2::date AND TRADE_DATE < $3::date",
                                          {exchange, calendar, date});
    return traded.isNull() ? calendar : traded.toDate();
}

}  // namespace tarvex
