#pragma once

#include <QDate>

namespace tarvex::test {

// A day written as the boxes write it, dd-mm-yyyy.
inline QDate d(const char* ddmmyyyy) { return QDate::fromString(ddmmyyyy, "dd-MM-yyyy"); }

}  // namespace tarvex::test
