#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tarvex {

class Session;

// The holiday window's choice that stands for every exchange. It is never stored: the calendar keeps one row per
// exchange, so that both working-day searches and the bill-posting check see it alike.
inline constexpr const char* kAllHolidayExchanges = "All Exchanges";
// The width of the reason column.
constexpr int kHolidayReasonLength = 50;

struct HolidayRow {
    QString exchange;  // empty on a row stored before the calendar had exchanges
    QDate date;
    QString reason;
};

// The holidays of a year, of one exchange or of every exchange (kAllHolidayExchanges), rows without an exchange among
// the latter; by date, then exchange.
std::vector<HolidayRow> HolidayList(Session& s, const QString& exchange, int year);

// The reason stored for the exchange's holiday on the date; nothing when it has none.
std::optional<QString> LookUpHoliday(Session& s, const QString& exchange, const QDate& date);

// Keeps the holiday of the date for the exchange, or for every exchange with a PARA row: one row each, added or
// given the new reason, in one transaction. A row of the date stored without an exchange is replaced by them: that
// is how an old row is given its exchange. A refusal says why ("Validate") and writes nothing; returns the rows
// written.
int SaveHoliday(Session& s, const QString& exchange, const QDate& date, const QString& reason);

// Removes the exchange's holiday of the date (every exchange's for kAllHolidayExchanges; an empty exchange removes the
// row stored without one). Returns the rows removed.
int DeleteHoliday(Session& s, const QString& exchange, const QDate& date);

}  // namespace tarvex
