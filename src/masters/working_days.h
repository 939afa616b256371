#pragma once

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// The holiday calendar's two steps to a working day. Saturdays and Sundays are rest days, and so is every date
// with a HOLIDAY row that counts for the search.

// The first working day on or after the date plus `days`. A holiday of any exchange counts, a row without an
// exchange included: the exchange is not read.
QDate nextworkday(Session& s, const QDate& date, const QString& exchange, int days);

// The working day before the date on the exchange: only that exchange's holidays count, so rows without an
// exchange never do.
QDate prevworkday(Session& s, const QDate& date, const QString& exchange);

}  // namespace tarvex
