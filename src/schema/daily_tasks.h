#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

class Session;

// One DAYTASK row as the check list shows it: the day as dd-mm-yyyy and the six marks as stored.
struct DayTaskRow {
    QString date;
    QString trdimp, rateimp, dlymtm, margimp, margpost, contnote;
    QStringList cells() const { return {date, trdimp, rateimp, dlymtm, margimp, margpost, contnote}; }
};

// "Date", "TRDIMP", "RATEIMP", "DLYMTM", "MARGIMP", "MARGPOST", "CONTNOTE".
const QStringList& dayTaskHeadings();

// The rows of the exchange from one day to the other, both included, oldest first. No exchange, or a first day
// after the last, finds nothing. Throws DbError (DAYTASK missing before the schema upgrade, for one).
std::vector<DayTaskRow> DayTasks(const Session& s, const QString& exchange, const QDate& from, const QDate& to);

// "To" once "Date From" is left: moved up to "Date From" when it is earlier, so the range is never inverted and
// a "To" already after "Date From" is kept.
QDate toDateAfterFromLeft(const QDate& from, const QDate& to);

}  // namespace tarvex
