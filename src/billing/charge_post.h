#pragma once

#include "common/refusal.h"

#include <QString>

#include <vector>

namespace tarvex {

class Session;

namespace billing {

// The lines of every listed client start from the typed charge and narration; the user may change them per row.
struct ChargeRow {
    bool ticked = false;  // "Posting": only a ticked row is posted
    QString code{};       // "Client Code"
    QString name{};       // "Client Name"
    QString narration{};  // "Narration"
    QString amount{};     // "Charges", as the cell holds it: empty is 0, anything else a number of two places
};

// What "Show(F8)" reads.
struct ChargeListRequest {
    QString postingDate{};  // Text1, dd-mm-yyyy
    QString amount{};       // Text2
    QString branch{};       // Text3, empty for every branch
    QString client{};       // Text4, empty for every client
    QString controlAc{};    // Text5
    QString narration{};    // Text6
};

// The checks of the boxes, then the clients (accounts of a "Sun" group, no "DM-"/"SM-" companion account, no
// exchange's clearing account) of the branch and client asked, by code, each ticked with the typed charge and
// narration. Reads only. A refusal's field names the box.
Outcome<std::vector<ChargeRow>> ListChargeClients(Session& s, const ChargeListRequest& request);

// What "Posting(F9)" reads at the moment of posting.
struct ChargePostingRequest {
    QString exchange{};     // the main window's exchange
    QString postingDate{};  // Text1
    QString controlAc{};    // Text5
    std::vector<ChargeRow> rows{};
};

struct ChargePostingEnd {
    Refusal message{};           // the refusal, or the success shown after the commit
    bool committed = false;
    std::vector<int> postedRows{};      // indices into the request's rows, for the window to clear their flags
    std::vector<QString> voucherNos{};  // of those rows, in the same order
};

// Every ticked row with a code becomes a journal voucher of its own ("JV" n "-" ddmm, a control number each):
// the client's and the control account's VOUFILE lines with their log rows, then the two ledger rows. All rows
// in one transaction under the exchange day's lock, or none: a locked voucher date, a code not in the account
// master or a charge that is no number is refused, naming the row, before anything is written or drawn.
ChargePostingEnd PostCharges(Session& s, const ChargePostingRequest& request);

}  // namespace billing
}  // namespace tarvex
