#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace tarvex {

// The program's own date text in Qt's format letters: what its date boxes take and what its screens, reports and
// files show (dd-mm-yyyy).
inline constexpr QStringView kDateFormat = u"dd-MM-yyyy";

// A day as the program writes it; empty for a null date.
inline QString dateText(const QDate& day) { return day.toString(kDateFormat); }
// The day a text in the program's form names, as it stands (untrimmed); a null date when it names none.
inline QDate dateOf(const QString& text) { return QDate::fromString(text, kDateFormat); }

}  // namespace tarvex
