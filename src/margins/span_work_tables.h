#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace tarvex {
class Session;
}

// The margin work tables, made with the company (SYMBOLMARGIN, its index SYMBOLMARGIN_IDX) and by the upgrade
// (NETPOS, NETPOS_NCDEX, NETPOS.BEN_FLAG, SYMBOLMARGIN.SPAN_BEN); no window runs DDL on them.
//
// They hold the last committed margin calculation of the company, whoever ran it:
//   - NETPOS_NCDEX: the open contracts of the client-wise calculation (net quantity, largest multiplier), emptied
//     and filled by that calculation alone;
//   - NETPOS: the open contracts of the MCX calculation in lots, emptied and filled by that calculation alone;
//   - SYMBOLMARGIN: the margin of each client and open contract (client-wise) or client and symbol (MCX) for one
//     as-on date, emptied and filled by either calculation; read by the Show grids, the margin reports and the
//     "SH13" posting rows of FOMARGIN.
// A calculation runs in one transaction holding the company's margin run lock (TakeMarginRunLock): it empties
// the tables with DELETE, so that every reader keeps seeing the last committed run until the new one commits,
// fills them, and writes its "SH13" rows; a failure leaves the tables and FOMARGIN as they were.
// Readers select SYMBOLMARGIN by WDATE and sum per client (and symbol); EXPO1, EXPO2, PRE_EXP, ADDMGN_LONG and
// ADDMGN_SHORT are written by no calculation and count as 0 when empty; the client-wise readers ignore SPAN_BEN.
namespace tarvex::margins {

// One margin calculation of a company at a time, whichever window runs it: true when this transaction now holds
// the lock (until it ends), false at once when another workstation's calculation holds it.
bool TakeMarginRunLock(Session& s);

// Asked once before the posting rows replace rows of other types; true goes on.
using ReplaceQuestion = std::function<bool(const QString& question)>;

// What every calculation checks inside its transaction before it writes: the run lock and, with posting rows,
// the refusal of a posted day and the question before the day's rows of other types (of the one client) go. A
// refusal ends the run with nothing written; its text is empty when the user kept the day's rows.
std::optional<Refusal> OpenMarginRun(Session& s, const QDate& day, const QString& exchange, const QString& client,
                                     bool forPosting, const ReplaceQuestion& ask);

// The refusal of a run that found no open position of the exchange (of the client) on the day: a run that
// calculated nothing, and for posting would replace the day's margin with none, is no success. Rolled back.
std::optional<Refusal> RefuseWithoutPositions(Session& s, const QString& netposTable, const QDate& day,
                                              const QString& exchange, const QString& client);

inline const QString kMarginRunBusy =
    QStringLiteral("A margin calculation is running for this company on another workstation! Try again later.");

}  // namespace tarvex::margins
