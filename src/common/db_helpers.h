#pragma once

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

// Catalog tests: only the company's own schema counts, and names compare without regard to case.
bool TableExists(const Session& s, const QString& table);
bool TableExistsAny(const Session& s, const QString& table);
bool ColumnExists(const Session& s, const QString& table, const QString& column);
bool IndexExists(const Session& s, const QString& index, const QString& owner);
bool TriggerExists(const Session& s, const QString& trigger);

// Today's date by the server's clock, without the time of day.
QDate ServerDate(const Session& s);
// The database's reading of a dd-mm-yyyy text; a text that names no real day raises the server's error.
QDate ParseDate(const Session& s, const QString& text);
QDate ParseDateFmt(const Session& s, const QString& text, const QString& mask);

// The database's rounding of the value's 15-significant-digit decimal text: halves away from zero.
double DbRound(const Session& s, double value, int decimals);
int DbCeil(const Session& s, double value);
int DbFloor(const Session& s, double value);

// The next number of the schema's SYSDBSEQUENCE: unique among all users, with gaps.
int NextSequence(const Session& s);

// A double as the database must receive it: decimal text of at most 15 significant digits.
QString decimalText(double value);

}  // namespace tarvex
