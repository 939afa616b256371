#pragma once

#include "platform/report/report_layout.h"

#include <QDate>
#include <QString>

namespace tarvex {

class Session;

namespace positions {

// What "Client Net" reads from its boxes.
struct ClientNetRequest {
    QString exchange{};   // Combo1; "All" for every exchange
    QDate onDate{};       // DTP1
    QString client{};     // Text4, optional
    QString symbol{};     // Text6, optional
    bool clearingCodes = false;  // Check1: the exchanges' clearing member codes too
};

// Each client's net open quantity per symbol and expiry on the date (trades up to it, contracts expiring on or
// after it, bill posting's BF, CF and CL legs left out, nets of 0 dropped), by client code: the columns
// clientcode, name, symbol, expirydate and "SUM(TRN_QTY)". Reads one snapshot and writes nothing.
report::Report clntnetpos(Session& s, const ClientNetRequest& request);

}  // namespace positions
}  // namespace tarvex
