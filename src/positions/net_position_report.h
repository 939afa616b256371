#pragma once

#include "platform/report/report_layout.h"
#include "positions/net_position_options.h"
#include "positions/net_position_query.h"

#include <QString>

#include <optional>

namespace tarvex {
class Session;
struct Refusal;
}  // namespace tarvex

namespace tarvex::positions {

// The four layouts of the net position.
enum class NetPositionDesign { CoNetPosDT, COMNETPO_SYMBOL, ComNetPos_NEW, ComNetPos };

// "Date Range(With Taxes)" whatever else is ticked; then "Symbolwise", then "Format-I", else the client-wise one.
NetPositionDesign designFor(const NetPositionOptions& o);
QString designName(NetPositionDesign design);

// The heading texts of the three layouts other than CoNetPosDT, which gets none.
QString periodText(const NetPositionOptions& o);
QString closingRateText(const NetPositionOptions& o);

// The sheet a layout is printed on: 2400 by 3500 in tenths of a millimetre (the printer driver's paper units),
// for every layout but the client-wise one, which keeps A4.
std::optional<QSizeF> netPositionPaper(NetPositionDesign design);
// The report printer when one is installed (the last of them in the system's list), and the layout's sheet.
report::PrintSetup netPositionPrintSetup(NetPositionDesign design);

// The rows of a statement for a layout that totals some of its figures: those are rounded to the paisa they print,
// so that a total is the sum of the figures printed above it; the other columns as they are, in `order` (output
// names; a statement sorted so keeps its sort). The `averages`, rates worked out by dividing, are rounded to the
// four places a quote has, rather than printed at every place a quotient has.
QString printedRows(const QString& sql, const QStringList& columns, const QStringList& totalled, const QString& order,
                    const QStringList& averages = {});

// The statement the settings choose: GetQueryRange, getquery_userid or GetQuery.
Statement netPositionStatement(Session& s, const NetPositionOptions& o);

// The latest price date before Date From of the exchange ("MCX" for "All"), dd-mm-yyyy; empty when none.
QString PreviousPriceDate(Session& s, const QString& exchange, const QString& dateFrom);

// Fills the report of the settings: with "Auto BF" ticked, first the previous price date (Text10) of `o`;
// then the chosen layout over the statement's rows, streamed into the report's table in the layout's order.
// Throws DbError.
report::Report netposfo(Session& s, NetPositionOptions& o);

// View's checks before it runs: a client no account has, and "1st BF" under "Date Range" on a day without
// closing prices.
std::optional<Refusal> ViewRefusal(Session& s, const NetPositionOptions& o);

// The layout alone, for the design and settings (page break, heading texts) and the firm's name (the heading
// of CoNetPosDT, whose rows carry none).
report::Layout netPositionLayout(NetPositionDesign design, const NetPositionOptions& o, const QString& firm);

}  // namespace tarvex::positions
