#pragma once

#include <QString>

// FOMARGIN: what each client owes in margin on a trading day of an exchange, one source per row (FILETYPE).
//
// Writers, each in one transaction of its own:
//   - the margin file import: deletes the day's "MG13" rows of the exchange, writes one row per file line (the
//     DGCX layout drops lines of margin 0), then fills CLIENTCD of those rows; it refuses a day whose margin is
//     posted, and a file with a line of another date;
//   - the margin register: rewrites, adds and deletes single "MG13" rows by ROW_ID, and sets the deposits of the
//     day's rows of every type;
//   - the client-wise margin calculations (later): replace every row of the day and exchange with "SH13" rows;
//   - the exposure margin of the portfolio report (later): replaces the day's "RS13" rows.
// Readers select by day and exchange (the index FOMARGIN_DAY_EXCHANGE_CLIENT): the margin posting, net
// positions, bills, the debtors list, the daily margin report, the register.
// Invariants: WDATE is a date without time; CLIENTCD once set is a PARTYMST code; a day is posted only when every
// row of the day and exchange carries a CLIENTCD; TOTALMGN is what the posting posts (empty as 0), MARGIN decides
// whether a client is posted; an empty FILETYPE counts as "MG13"; rows keyed in by hand have no SLNO and an empty
// TOTALMGN; a row is addressed by its ROW_ID.
namespace tarvex::margins {

inline const QString kMarginFileType = QStringLiteral("MG13");

}  // namespace tarvex::margins
