#pragma once

#include "margins/clientwise_margin.h"
#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex::margins {

// The margins of a calculation as a report, one line per client (and symbol), its three totals at the end; the
// window that calculated them gives the lines. 14 characters an inch, 60 lines a page.
report::Report SpanMarginRP(const QDate& day, const std::vector<SpanMarginLine>& lines);
// The report as paginated text in report.txt of the program's folder; its path.
QString SpanMarginExport(const QDate& day, const std::vector<SpanMarginLine>& lines);

}  // namespace tarvex::margins
