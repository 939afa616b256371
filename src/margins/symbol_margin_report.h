#pragma once

#include "platform/report/report_layout.h"

#include <QStringList>

#include <vector>

namespace tarvex::margins {

// The grid of the margin per lot as a printed table: its headings over its rows, empty rows left out, each
// column as wide as its widest cell, numbers from "Price" on to the right.
report::Report SymbolMarginReport(const QStringList& headings, const std::vector<QStringList>& gridRows);

}  // namespace tarvex::margins
