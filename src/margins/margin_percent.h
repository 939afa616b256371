#pragma once

#include "common/refusal.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {
class Session;
}

// DLYMGNMCX: the MCX margin percentages (exposure, additional long, additional short) per contract, one row per
// symbol and expiry date (its key). Rows are only added, for contracts traded and not expired; a new row has no
// percentages; rows of expired contracts stay. The daily margin report reads them, a missing row or percentage
// as 0.
namespace tarvex::margins {

struct MarginPercentRow {
    QString symbol{};
    QDate expiry{};
    QString expMargin{}, addMargL{}, addMargS{};  // as stored; empty when none
    QString version{};  // the stored row as listed, digested
};

// Show: the contracts traded on the exchange and not expired on the trade date that have no row get one (one
// statement, never twice), then the rows not expired on that date are listed, with `zeroOnly` only those
// without an exposure margin. An invalid date adds and lists nothing.
std::vector<MarginPercentRow> ShowMarginPercents(Session& s, const QString& exchange, const QDate& tradeDate, bool zeroOnly);

// One grid row as Update reads it.
struct MarginPercentEntry {
    QString symbol{};
    QString expiry{};  // dd-mm-yyyy, as listed
    QString expMargin{}, addMargL{}, addMargS{};  // as typed: the number each begins with, 0 for none
    int gridRow = 0;   // 1 = the first, to name it
    QString version{};  // the row as listed (or last updated): one changed elsewhere since refuses the Update
};

// Update: every row's three percentages, in one transaction; a value too large for its column or finer than its
// two places, or a row changed or removed on another workstation since it was listed, refuses the Update, naming
// the row's symbol. An Update made leaves in each row the version it stored.
Outcome<QString> UpdateMarginPercents(Session& s, std::vector<MarginPercentEntry>& rows);

}  // namespace tarvex::margins
