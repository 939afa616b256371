#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace tarvex {

class Session;

// The holiday calendar's two steps to a working day. Saturdays and Sundays are rest days, and so is every date
// with a HOLIDAY row that counts for the search.

// The first working day on or after the date plus `days`. A holiday of any exchange counts, a row without an
// exchange included: the exchange is not read.
QDate nextworkday(Session& s, const QDate& date, const QString& exchange, int days);

// The runs that a session held on a rest day counts for.
enum class RestDayRun : unsigned {
    WorkingDaySearch = 1,  // nextworkday counts the weekday as a working day when its search starts there
    FuturesBills = 2,
    OptionBills = 4,
    MarginPosting = 8,
};

// A rest day (Saturday or Sunday) on which the exchanges held a session, and the runs that treat it as a
// trading day.
struct WorkedRestDay {
    QDate date;
    unsigned runs = 0;  // RestDayRun bits
};

// The one list of worked rest days: the Diwali session of Sunday 27-10-2019.
const QList<WorkedRestDay>& WorkedRestDays();
bool RestDayWorked(const QDate& date, RestDayRun run);
// The dates of the list that count for the run.
QList<QDate> WorkedRestDaysOf(RestDayRun run);

// The working day before the date on the exchange: only that exchange's holidays count, so rows without an
// exchange never do. A later day on which the exchange has trades comes first, whatever its weekday or holiday.
QDate prevworkday(Session& s, const QDate& date, const QString& exchange);

}  // namespace tarvex
