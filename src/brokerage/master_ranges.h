#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvex {

class Session;

// The date ranges of the brokerage masters (slabs, schemes, ad-hoc charges): a chain from 01-01-2000 to
// 31-12-2050, listed as "dd-mm-yyyy-dd-mm-yyyy" texts of 21 characters.
namespace brokerage {

inline constexpr const char* kFirstRangeText = "01-01-2000-31-12-2050";
inline constexpr const char* kOpenEndText = "31-12-2050";
inline constexpr const char* kInvalidDateEntered = "Invalid Date Entered!";

struct DateRange {
    QDate from, to;
    QString text() const;
};
// The range a list text names; nothing when it is not two dd-mm-yyyy days joined by a hyphen.
std::optional<DateRange> rangeOfText(const QString& text);
QString rangeText(const QDate& from, const QDate& to);

// A new range needs a first day after the chosen range's first day, on or before its last, and the open end: the
// start and end boxes as typed. Nothing when both boxes are blank (the save writes into the chosen range).
enum class NewRangeCheck { None, Valid, Invalid };
NewRangeCheck checkNewRange(const DateRange& chosen, const QString& newFrom, const QString& newTo);
// Both boxes blank after trimming: the save writes into the chosen range.
bool writesChosenRange(const QString& newFrom, const QString& newTo);

// The audit values of a change: the user in upper case, the workstation with its host name in parentheses.
QString auditUser(const Session& s);
QString auditMachine(const Session& s);

}  // namespace brokerage
}  // namespace tarvex
