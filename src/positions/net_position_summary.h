#pragma once

#include "common/refusal.h"
#include "positions/net_position_query.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::positions {

enum class SummaryKind { ClientWise, Consolidated, UserIdWise };

// The settings of "Net Position Summary", one member a control. Dates are dd-mm-yyyy texts.
struct SummaryOptions {
    QString exchange = "ALL";  // Combo1: a code or "ALL"
    QString dateFrom{};        // Text1
    QString dateTo{};          // Text2
    QString closDate{};        // Text4
    QString client{};          // Text5
    QString branch{};          // Text8
    QString symbol{};          // Text9: the symbol's first letters
    QString expiry{};          // Text10
    QString group{};           // Combo4
    bool asOn = true;          // Option1 "As On"; else Option2 "Date Range"
    SummaryKind kind = SummaryKind::ClientWise;  // Option3, Option4, Option5
    bool firstBf = true;       // Check1 "Include First BF"
    bool symbolWise = false;   // Check2 "Net Summary (Symbol Wise)"
    bool includeBfCf = false;  // Check3 "Include BF/CF"
    bool summarised = false;   // Check4 "Summrised"
    bool includeAsEx = false;  // Check7 "Include AS/EX"
};

// The firms that see the firm summary: their names begin with one of these.
const QStringList& firmSummaryPrefixes();
bool firmSummaryShown(const QString& companyName);

// The name of the account the code names (any account, not only clients); nothing when none has it.
std::optional<QString> accountName(Session& s, const QString& code);

// Show's checks before any statement: "Please Specify The Date" (into Text1), a date that is no date, and the
// wrappers, which sum per client, refused for the other kinds.
std::optional<Refusal> summaryRefusal(const SummaryOptions& o);

// The summary's statement: the position rows, the summary of the kind and its wrapper, in a stated order.
Statement netPositionSummaryStatement(const Session& s, const SummaryOptions& o);

// What grid1 shows: the headings of row 1, the rows below, and the columns hidden (1-based, as the grid's).
struct SummaryGrid {
    QStringList headings{};
    std::vector<QStringList> rows{};
    std::vector<int> hidden{};
};
// The layout of the settings: "Summrised" (6 columns), "Net Summary (Symbol Wise)" (10) or the plain one (21).
QStringList summaryHeadings(const SummaryOptions& o);
std::vector<int> summaryHiddenColumns(const SummaryOptions& o);
// The statement run in one snapshot, each row as the layout writes it. Throws DbError.
SummaryGrid netPositionSummary(Session& s, const SummaryOptions& o);

// multicur: the two currency pairs over the date range, per client and contract; 15 columns, 12 left empty.
Statement currencyPairStatement(const Session& s, const SummaryOptions& o);
SummaryGrid currencyPairSummary(Session& s, const SummaryOptions& o);

// "Export": the grid's headings and rows into NETPOSSUMM.xlsx in the program's folder, sheet "NET POS SUM".
// Returns the file; throws std::runtime_error with the reason when it cannot be written.
QString exportSummary(const SummaryGrid& grid, const QString& path = {});

}  // namespace tarvex::positions
