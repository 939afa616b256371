#pragma once

#include "platform/db.h"
#include "platform/report/report_layout.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::billing {

enum class BillSelection { All, Expiry, Mtm };
enum class SummaryDesign { Default, Format1 };

// The summary window's boxes as they stand; dates as dd-mm-yyyy.
struct BillSummaryInputs {
    QString fromDate{}, toDate{};
    QString client{};
    QString exchange{};  // an exchange code, or "All"
    QString branch{};
    BillSelection bills = BillSelection::All;
    SummaryDesign design = SummaryDesign::Default;
    bool branchGroupClient = false;  // the layouts group by branch, group and client
};

struct SummaryStatement {
    QString sql{};
    QVariantList params{};
};

// One row per client (and bill, when From and To are the same text) under the data set's field names, by name.
SummaryStatement showfosumm_show(const Session& s, const BillSummaryInputs& in);

// The TAX1 heading of the exchange: its narration, "TAX1" when it has none. Over every exchange, the one
// narration they share, else "TAX1".
QString tax1Heading(Session& s, const QString& exchange);

// The grid's headings of columns 1 to 13.
QStringList billSummaryHeadings(const QString& tax1);
// The grid's cells of columns 1 to 13 for one summary row.
QStringList billSummaryCells(const Row& row);
// A column's total from the texts its cells show (an empty or unreadable cell counts 0), cut to two places half
// to even and written without fixed places.
QString shownColumnTotal(const QStringList& shown);

// The chosen layout over the summary's rows: sorted by branch, group and client when grouped.
report::Report fosummReport(Session& s, const BillSummaryInputs& in);
report::Report billSummaryLayout(report::ReportTable rows, const BillSummaryInputs& in, const QString& companyName);
// The layout's paginated text, 60 lines a page.
QByteArray billSummaryText(const report::Report& report);

}  // namespace tarvex::billing
