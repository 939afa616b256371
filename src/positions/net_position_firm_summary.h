#pragma once

#include "positions/net_position_query.h"
#include "positions/net_position_summary.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::positions {

// NewQrySumNet: per client and contract the brought-forward position ("BF" and "CL" legs) beside the net of the
// period's trades ("11" and "12"), brokerage, mark-to-market and the closing date's market rate; ordered by
// group and client. Reads the company's own schema.
Statement NewQrySumNet(const Session& s, const SummaryOptions& o);

// One row of the firm summary grid, columns 0 to 15 (column 0 stays empty).
struct FirmRow {
    QStringList cells = QStringList(16);
    bool merged = false;  // columns 1 to 15 as one cell
    bool bold = false;
    bool blue = false;
};

// The grid's six title rows: the firm, its address, "Commodity Trades Summary", the exchange and the headings.
std::vector<FirmRow> firmSummaryTitle(const Session& s, const QString& exchange);
const QStringList& firmSummaryHeadings();

// ShowData: the body below the title rows, one block a client (its line, the headings, its contracts, its
// totals), then "* Totals"; the Net P/L sums add the values as shown. An empty result is one empty row.
// Throws DbError.
std::vector<FirmRow> ShowData(Session& s, const SummaryOptions& o);

// Picture1: the title and the body without column 0, as "Confirmation_Consolidated" + ddmmyyyy of Date From +
// ".xlsx" in the folder; nothing when the "Date From" text makes no plain file name ("10/03/2026", "..").
std::optional<QString> firmSummaryFilePath(const QString& folder, const SummaryOptions& o);

}  // namespace tarvex::positions
