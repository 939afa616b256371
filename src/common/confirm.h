#pragma once

#include <QString>

namespace tarvex {

class Session;

// The day's bill counts that bill posting shows before it commits. Read on the session's connection, so inside
// the posting's open transaction they include the bills it has just written.
struct BillPostingCounts {
    int total = 0;                // bills of the day, one per client
    int brokNotCharged = 0;       // BROK exactly zero (an empty amount is not counted)
    int staxNotCharged = 0;       // STAX
    int trxnTaxNotCharged = 0;    // NSETAX
    int staxTrxnNotCharged = 0;   // STAX_TURN
    int stampNotCharged = 0;      // STAMP
    int staxOtherNotCharged = 0;  // STAX_STAMP
    int positionsOnly = 0;        // clients whose day holds only brought- and carried-forward rows
};

// The bills of the date (dd-mm-yyyy) and exchange whose number begins with the bill type, leaving out the
// exchanges' clearing accounts.
BillPostingCounts BillPostingSummary(const Session& s, const QString& tdate, const QString& exchange,
                                     const QString& billType);

}  // namespace tarvex
