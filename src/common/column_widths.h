#pragma once

#include <QHash>
#include <QString>

namespace tarvex {

class Session;

// What a column holds at most: characters of a text column, whole digits and decimal places of a numeric one; -1
// where unbounded.
struct ColumnWidth {
    int characters = -1;
    int wholeDigits = -1;
    int places = -1;
};
// The widths of a table of the company's own schema, by column name in upper case.
QHash<QString, ColumnWidth> ColumnWidths(const Session& s, const QString& table);

}  // namespace tarvex
