#pragma once

#include "platform/report/report_layout.h"

#include <QString>
#include <QStringList>

namespace tarvex {

class Session;

// The footers of the reports, one row a kind of report.
constexpr const char* kReportMsgTable = "REPORTMSG";

// The kinds of report footer, in the order the window offers them.
QStringList ReportTypes();

// Creates REPORTMSG (REPORTTYPE, REPORTFOOTER) when the schema lacks it.
void EnsureReportMsgTable(Session& s);

// The footer text kept for the kind of report; empty when there is none (or no table yet). The bill, ledger
// and net position reports print it at their foot.
QString ReportFooter(Session& s, const QString& reportType);

// The body of a mailed report: the "Email Body" footer, or "Please Find Attached File" when it is empty.
QString EmailBody(Session& s);

// Stores the footer of the kind: changes the kind's row, or adds one when there is none. Two users saving
// a new kind at once still leave one row. Runs in its own transaction; throws DbError.
void SaveReportFooter(Session& s, const QString& reportType, const QString& footer);

// The list of stored footers: each kind with its text, wrapped, under the firm's name; 12 characters an inch.
report::Report ReportMessageList(Session& s);

}  // namespace tarvex
