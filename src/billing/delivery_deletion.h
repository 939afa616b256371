#pragma once

#include "trades/trade_utilities.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tarvex {

class Session;

// Which side of a delivery the listing shows: "Delivered (Recived from Client)" lists what came from the client
// (RECVQTY), "Recieved (Delivered to Client)" what went to the client (DELVQTY).
enum class DeliverySide { ReceivedFromClient, DeliveredToClient };

// One listed delivery as the grid shows it, with its row and report date to find it again.
struct DeliveryRow {
    long long rowId = 0;
    QDate reportDate{};
    QString exchange{};
    QString clientCode{};
    QString delvRecvNo{};
    QString symbol{};
    QString qty{};    // of the chosen side
    QString balQty{};
    QString price{};
    QString value{};  // of the chosen side
    QDate expiry{};
    QString controlNo{};
    friend bool operator==(const DeliveryRow&, const DeliveryRow&) = default;
};

// The "M" rows of the exchange and report date whose quantity on the chosen side is neither null nor zero.
std::vector<DeliveryRow> ListDeliveries(Session& s, const QString& exchange, const QDate& reportDate, DeliverySide side);

struct DeliveryDeletion {
    QDate listedDate{};   // the date of the listing the deliveries were picked from
    QDate dateInBox{};    // the date the box holds now
    DeliverySide side = DeliverySide::ReceivedFromClient;
    std::vector<DeliveryRow> picked{};
};

// Asks "Are You Sure To Save Transactions", then deletes every picked delivery with the rows it booked, in one
// transaction: its CODELIVERY rows; the close-out legs of its control number c in the trade book and the leg c + 1
// that mirrors it; its ledger lines of c and its delivery number; its "Delv" stock-book rows and "DELV"
// depository rows of c, and of c + 1 when they carry its own bill mark; its delivery bill dated three days after
// the report date. Refuses a locked date, a changed date, and a delivery another user changed since the listing.
Outcome<trades::UtilityDone> DeleteDeliveries(Session& s, const DeliveryDeletion& request, const trades::AskYesNo& ask);

}  // namespace tarvex
