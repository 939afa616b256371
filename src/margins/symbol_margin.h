#pragma once

#include "common/refusal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {
class Session;
}

// The margin of one lot of every symbol of an exchange, straight from the stored risk parameters (each symbol's
// latest parameter day): the greatest of the sixteen scenario sums of a lot, as a percentage of the lot's value,
// and for NCDEX the exposure margin of a lot at the symbol's COMTMPER percentage. No client or position enters.
namespace tarvex::margins {

// "MCX" computes the MCX figures, any other exchange NCDEX's.
bool IsMcxLayout(const QString& exchange);

// Row 0 of the grid: 7 columns for MCX, 11 for NCDEX.
QStringList SymbolMarginHeadings(const QString& exchange);

// The three earliest distinct expiries of the exchange's risk parameters, earliest first, as dd-MMM-yyyy; a
// row without an expiry (a price row) sorts after them and shows as an empty entry.
QStringList NearExpiryChoices(Session& s, const QString& exchange);

// The grid rows of the symbols in symbol order, columns from "Symbol" on, as written. A lot size or multiplier of
// 0 or empty, or for NCDEX an empty exposure percentage, stops the run at that symbol: the rows before it stand
// and `stop` names the symbol.
struct SymbolMarginRun {
    std::vector<QStringList> rows{};
    std::optional<Refusal> stop{};
};
SymbolMarginRun SymbolMarginPerLot(Session& s, const QString& exchange, const QString& nearExpiry);

// Show's grid: 18 rows at least, and one empty row after the last once the results reach 18.
int SymbolMarginGridRows(int results);

// The workbook "SymbolMargin.xlsx" of the program's folder, sheet "Margin", headings first; its path.
QString SymbolMarginFile();
void ExportSymbolMargin(const QString& path, const QStringList& headings, const std::vector<QStringList>& gridRows);

}  // namespace tarvex::margins
