#pragma once

#include <QString>

class QTableWidget;

namespace tarvex {

class Session;

// Fills the grid below its heading row (row 0): one row per symbol, columns client code, client name, symbol
// and the largest scenario value. Without a result the grid is left as it is.
void SpanScenarioQty(const Session& s, const QString& clientCode, const QString& symbol, const QString& date,
                     QTableWidget* grid);

}  // namespace tarvex
