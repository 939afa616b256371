#pragma once

#include "platform/report/paginator.h"
#include "platform/report/report_layout.h"

#include <QString>

#include <vector>

namespace tarvex::report {

// One part of a sectioned report: its own rows, groups and totals. The header prints once before its rows
// (kept with the first of them), the footer once after them; sums there of scope Report cover this section's
// rows alone.
struct Section {
    ReportTable table;
    Band header;
    std::vector<Group> groups;
    Band detail;
    Band footer;
    bool newPage = false;  // starts on a new page (the first section never needs to)
};

// Several sections printed one after another on shared page bands: a balance sheet's liabilities and assets,
// a register's parts. The page bands and the report's header and footer belong to no section's rows: they hold
// texts and page numbers only.
struct SectionedReport {
    QString title;
    int cpi = 15;
    int linesPerPage = 60;
    int width = 132;
    Band reportHeader;
    Band pageHeader;
    Band pageFooter;
    Band reportFooter;
    std::vector<Section> sections;
};

// Lays the sections out on pages; throws std::invalid_argument as paginate() does, and for a column, sum or
// count in the report's own bands.
Document paginate(const SectionedReport& report);

}  // namespace tarvex::report
