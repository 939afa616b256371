#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

// The latest COMARGIN date of the exchange before the day; nothing when there is none.
std::optional<QDate> PreviousMarginDate(Session& s, const QString& exchange, const QDate& day);

struct DailyMarginRequest {
    QString exchange{};   // "NCDEX" or "MCX"; no statement exists for the others
    QDate day{};
    QDate previous{};     // invalid: none
    QString clientFrom{}; // empty: every client
    QString clientTo{};   // with clientFrom set, empty matches no client
};

bool HasDailyMarginStatement(const QString& exchange);

// The report's rows, one per client and date, in the fields EXCH, MDATE, CODE, PAR_NAME, EXPOSURE, TOTMARGIN,
// SPAN, EXPOMGN, PRE_EXP, ADDMGN_LONG, ADDMGN_SHORT, FLAG. NCDEX: the day ("C") and the previous day ("P") of each
// client with an "MG13" margin that date, its margins summed; by client, the day first. MCX: the day's and the
// brought-forward positions at the day's prices, with the contracts' percentages; by client.
report::ReportTable DailyMarginRows(Session& s, const DailyMarginRequest& request);

// The report "codailymargin" over those rows: 12 characters an inch, 60 lines a page.
report::Report codailymargin(Session& s, const DailyMarginRequest& request);
// The report as paginated text in report.txt of the program's folder; its path.
QString dlymargin_export(const report::Report& report);

}  // namespace tarvex::margins
