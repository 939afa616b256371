#pragma once

#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

namespace billing {

// What "Client Wise Obligation Report" reads from its boxes (dates dd-mm-yyyy).
struct ObligationRequest {
    QString exchange{};     // Combo1
    QString tradeDate{};    // Text1; empty or no date gives no rows
    QString closingDate{};  // Text2
    QString client{};       // Text3, optional: only that client's position lines
    QString group{};        // Text5, optional: the clearing account's client group
};

// The day's obligation as the exchange's clearing position file states it, from the clearing account's side:
// one row per contract of the position lines, valued at the closing price of the closing date (0 when none).
// Reads one snapshot and writes nothing.
report::Report ShowObligation(Session& s, const ObligationRequest& request);

}  // namespace billing
}  // namespace tarvex
