#pragma once

#include <QStringView>

namespace tarvex {

// The program's own date text in Qt's format letters: what its date boxes take and what its screens, reports and
// files show (dd-mm-yyyy).
inline constexpr QStringView kDateFormat = u"dd-MM-yyyy";

}  // namespace tarvex
