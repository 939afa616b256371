#pragma once

#include "positions/net_position_options.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvex {
class Session;
}

namespace tarvex::positions {

// A statement and the values it binds, in binding order; nothing of a box is spliced into the text.
struct Statement {
    QString sql;
    QVariantList params;
};

// The net position per client and contract for the settings: the 39 columns of netPositionColumns(), rows
// ordered by expiry date. Reads the "Net Position" footer (a DbError reaches the caller); writes nothing.
Statement GetQuery(Session& s, const NetPositionOptions& o);
// The same with the terminal user id of the legs as the first key of every position row.
Statement getquery_userid(Session& s, const NetPositionOptions& o);
// getquery_userid when "Userid Wise" is ticked, else GetQuery, without an order: the caller orders what it reads.
// Ordered only outside, the server works out every expression of the rows on its workers before it merges them.
Statement netPositionRows(Session& s, const NetPositionOptions& o);
// The columns of netPositionRows' statement that hold one value on every row for the settings (the settings' own
// texts, the footer, the zeros), as one row of their own, named and typed as the statement has them.
Statement netPositionConstants(Session& s, const NetPositionOptions& o);
// The exchange's heading columns of the statement (COMPANY, ADD1 to ADD4, PHNOS), which repeat on every row of the
// exchange: one row an exchange, its EXCHANGE first, named and typed as the statement has them.
Statement netPositionHeadings(const Session& s);
// The output column a report order takes as its first or second key (RepOrder1, RepOrder2).
QString reportOrderColumn(ReportOrder order, bool first);
// "Date Range(With Taxes)": the position of the range with the charges of the client's daily bills; the 30
// columns of netPositionRangeColumns(). Makes no database call.
Statement GetQueryRange(Session& s, const NetPositionOptions& o);

// Whether the statement of netPositionRows groups its positions in client ranges, one server process a range
// (the day-trade set alone): the caller's snapshot then tells the planner so (netposfo).
bool positionsInClientRanges(const NetPositionOptions& o);

// The column names the layouts bind, in statement order.
const QStringList& netPositionColumns();
const QStringList& netPositionRangeColumns();

}  // namespace tarvex::positions
