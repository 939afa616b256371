#pragma once

#include "platform/report/report_layout.h"

#include <QString>

namespace tarvex {

class Session;

namespace positions {

// What "Client Net" (net position cum confirmation) reads from its boxes (dates dd-mm-yyyy).
struct ClientConfirmationRequest {
    QString exchange{};   // Combo1; "All" for every exchange
    QString fromDate{};   // Text2; empty or no date selects no trades
    QString toDate{};     // Text3
    QString client{};     // Text4, optional
    QString symbol{};     // Text6, optional
    bool symbolWise = false;     // Option2 ("Symbol Wise"), else "Client Wise"
    bool exchangeTrades = false; // Check1: the exchange's clearing member code too
};

// What each client bought, sold and netted per symbol and trade date (BF, CF and CL legs left out, a net of 0
// kept), by client code: clientcode, name, symbol, SaleQty, BuyQty, NetQty, trade_date. Laid out client-wise
// (ClientNet) or symbol-wise (SymbolWise). Reads one snapshot and writes nothing.
report::Report ClientNet(Session& s, const ClientConfirmationRequest& request);

}  // namespace positions
}  // namespace tarvex
