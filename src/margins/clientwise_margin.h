#pragma once

#include "common/refusal.h"
#include "margins/span_work_tables.h"
#include "platform/decimal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace tarvex {
class Session;
}

namespace tarvex::margins {

struct ClientwiseRequest {
    QString exchange{};
    QString asOnDate{};      // as typed, dd-mm-yyyy
    QString client{};        // one client's code, empty for all
    bool forPosting = false; // "Generate Margin for Posting": replace the day's margin rows with "SH13" rows
};

// The calculation of an exchange and as-on date, in one transaction under the margin run lock: the open
// contracts into NETPOS_NCDEX, one SYMBOLMARGIN row per open contract at the symbol's margin per lot of the
// exchange's symbol master and, when asked for posting, the day's margin rows of the exchange (of the one client)
// replaced by one "SH13" row per client. The success message on commit.
Outcome<QString> CalculateClientwiseMargin(Session& s, const ClientwiseRequest& request, const ReplaceQuestion& ask);

// One line of the grid and of the report: a client (and symbol) of the calculation with its margins.
struct SpanMarginLine {
    QString code{}, name{}, symbol{};  // symbol empty client-wise
    Decimal span{}, exposure{}, total{};
};

// The lines of the day's SYMBOLMARGIN rows per client (and symbol), clients with an account only, by code and
// symbol; span and exposure are the readers' SQL sums over the rows `m`.
std::vector<SpanMarginLine> SymbolMarginLines(Session& s, const QDate& day, bool bySymbol, const QString& span,
                                              const QString& exposure);
// The client-wise readers' lines.
std::vector<SpanMarginLine> ClientwiseMarginLines(Session& s, const QDate& day, bool bySymbol);

inline const QString kMarginNotCalculated =
    QStringLiteral("Margin Not Calculated For Given Date!, First Calculate Date for given Date!");

}  // namespace tarvex::margins
