#pragma once

#include "accounts/cheque_print.h"

#include <QString>

#include <vector>

namespace tarvex {

class Session;

// The bank's bulk-payment upload file: the company's prefix (PARAMETERS.NEFTFILEPREFIX, "QX71" when none), the
// day and month of the date (05-04-2021 gives 0504) and ".001", in the program's folder.
QString NeftFileName(const QString& prefix, const QString& date);

// The 28 comma-separated fields of one ticked line.
QStringList NeftFileFields(const ChequeLine& line, const QString& date);

// Writes the upload file of the ticked lines, whole or not at all, and returns its path. Refused, with no file
// written: an empty date, no ticked line, a line without the client's account number or IFSC, a value the file
// cannot carry (a comma in a name). Nothing in the database changes.
Outcome<QString> ExportNeftFile(Session& s, const QString& date, const std::vector<ChequeLine>& ticked);

}  // namespace tarvex
