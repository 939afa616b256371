#include "billing/delivery_deletion.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QStringList>

namespace tarvex {

using trades::UtilityDone;

namespace {

// The listing's columns; the chosen side's quantity and value come in as QTY and VAL.
QString selectOf(const Session& s, DeliverySide side) {
    const bool fromClient = side == DeliverySide::ReceivedFromClient;
    return QString("SELECT ROW_ID, REPORTDATE, EXCHANGE, CLIENTCODE, DELVRECVNO, SYMBOL, %1 AS QTY, BALQTY, DELVPRICE,"
                   " %2 AS VAL, EXPDATE, CONTROLNO FROM %3 WHERE RECORDTYPE = 'M' AND COALESCE(%1, 0) <> 0")
        .arg(fromClient ? "RECVQTY" : "DELVQTY", fromClient ? "DELV_VALUE" : "RECV_VALUE", s.table("CODELIVERY"));
}

DeliveryRow deliveryOf(const Row& r) {
    return {r.integer("ROW_ID"), r.date("REPORTDATE"), r.text("EXCHANGE"), r.text("CLIENTCODE"), r.text("DELVRECVNO"),
            r.text("SYMBOL"), r.text("QTY"), r.text("BALQTY"), r.text("DELVPRICE"), r.text("VAL"), r.date("EXPDATE"),
            r.text("CONTROLNO")};
}

QString named(const DeliveryRow& d) { return "delivery " + d.delvRecvNo + " of " + d.clientCode; }

// Every row the delivery booked; the leg and the rows under c + 1 only where they are the delivery's own.
void deleteDelivery(Session& s, PostingBatch& books, const DeliveryRow& d) {
    const QVariant c = d.controlNo;
    const QString billMark = "DELV:" + d.delvRecvNo;
    s.con3.exec("DELETE FROM " + s.table("CODELIVERY") + " WHERE CONTROLNO = $1::numeric", {c});
    const QString book = s.table("COTRNMAST");
    // The close-out leg c, and c + 1 when it mirrors it: same contract and day, the quantity negated.
    s.con3.exec("DELETE FROM " + book + " m WHERE m.TRADESTATUS = 'CL' AND (m.TRN_SLNO = $1::numeric OR"
                " (m.TRN_SLNO = $1::numeric + 1 AND EXISTS (SELECT 1 FROM " + book + " o WHERE o.TRN_SLNO = $1::numeric"
                " AND o.TRADESTATUS = 'CL' AND o.SECURITYNAME IS NOT DISTINCT FROM m.SECURITYNAME"
                " AND o.TRADE_DATE = m.TRADE_DATE AND o.TRN_QTY = -m.TRN_QTY)))",
                {c});
    books.removeLedgerLines("CONTROLNO = $1::numeric AND BILLNO = $2::text", {c, d.delvRecvNo});
    books.removeStockLines("TRXTYPE = 'Delv' AND (CONTROLNO = $1::numeric OR (CONTROLNO = $1::numeric + 1"
                           " AND BILLNO = $2::text))",
                           {c, billMark});
    s.con3.exec("DELETE FROM " + s.table("CONSDLTRX") + " WHERE BILLNO LIKE 'DELV%' AND (CONTROLNO = $1::numeric OR"
                " (CONTROLNO = $1::numeric + 1 AND BILLNO = $2::text))",
                {c, billMark});
    removeBills(s, "BILLDATE = $1::date AND BILLNO = $2::text", {d.reportDate.addDays(3), billMark});
}

}  // namespace

std::vector<DeliveryRow> ListDeliveries(Session& s, const QString& exchange, const QDate& reportDate, DeliverySide side) {
    std::vector<DeliveryRow> out;
    // In the order the rows were stored, so the grid is the same on every View.
    for (const Row& r : s.con3.rows(selectOf(s, side) + " AND REPORTDATE = $1::date AND EXCHANGE = $2::text ORDER BY ROW_ID",
                                    {reportDate, exchange}))
        out.push_back(deliveryOf(r));
    return out;
}

Outcome<UtilityDone> DeleteDeliveries(Session& s, const DeliveryDeletion& r, const trades::AskYesNo& ask) {
    if (r.picked.empty()) return UtilityDone{.cancelled = true};
    // The picks are rows of the listing: on another date they would name other deliveries or none.
    if (r.dateInBox != r.listedDate)
        return Refusal{.text = "The Delivery Date was changed after View. Press View again; nothing was deleted.",
                       .caption = "Message", .icon = MsgIcon::Information, .field = "Text1"};
    std::vector<ExchangeDay> days;
    for (const DeliveryRow& d : r.picked) {
        if (DataLocked(s, d.reportDate, s.LoginUserId, d.exchange))
            return Refusal{.text = kDataLockedMessage, .caption = "Validate", .icon = MsgIcon::Critical};
        days.push_back({d.exchange, d.reportDate});
    }
    if (!ask("Are You Sure To Save Transactions", "Message")) return UtilityDone{.cancelled = true};

    // Alone on the days, as bill posting: the ledger and the trade book lose rows.
    const DayLock dayLock(s, DayUse::Posting, days, "Delivery Delete");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // Once more under the days' lock: the lock date may have been moved over them while the question stood.
    for (const ExchangeDay& d : days)
        if (DataLocked(s, d.day, s.LoginUserId, d.exchange))
            return Refusal{.text = kDataLockedMessage, .caption = "Validate", .icon = MsgIcon::Critical};
    Transaction tx(s.con3);
    PostingBatch books(s);
    QStringList deleted;  // control numbers: a second row of one delivery went with the first
    for (const DeliveryRow& d : r.picked) {
        if (deleted.contains(d.controlNo)) continue;
        const std::optional<Row> now =
            s.con3.firstRow(selectOf(s, r.side) + " AND ROW_ID = $1::bigint FOR UPDATE", {d.rowId});
        if (!now || deliveryOf(*now) != d)
            return Refusal{.text = "The " + named(d) + " was changed by another user after View. Press View again;"
                                   " nothing was deleted.",
                           .caption = "Message", .icon = MsgIcon::Information};
        deleteDelivery(s, books, d);
        deleted << d.controlNo;
    }
    tx.commit();
    return UtilityDone{.text = "Delivery  Successfully Deleted", .caption = "Message", .icon = MsgIcon::Information,
                       .rows = int(r.picked.size())};
}

}  // namespace tarvex
