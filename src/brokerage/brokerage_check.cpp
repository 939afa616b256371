#include "brokerage/brokerage_check.h"

#include "platform/session.h"

namespace tarvex {

CheckQuery BrokerageCheckQuery(const Session& s, const QString& exchange, const QDate& from, const QDate& to,
                               const QString& reason, const QString& client, bool skipExpiryRows) {
    // The clearing account is the first PARA row's of the trade's exchange; rows without a client code are
    // no one's to list.
    return {"SELECT DISTINCT t.CLIENTCODE AS CODE, $4::text AS REASON FROM " + s.table("COTRNMAST") +
                " t WHERE t.EXCHANGE = $1::text AND t.TRADE_DATE BETWEEN $2::date AND $3::date"
                " AND COALESCE(t.BROKRECAL, '') = '' AND t.TRADESTATUS NOT IN ('BF', 'CF', 'CL'" +
                QString(skipExpiryRows ? ", 'AS', 'EX'" : "") + ")"
                " AND t.CLIENTCODE <> COALESCE((SELECT p.COMCMID FROM " + s.table("PARA") +
                " p WHERE p.EXCHANGE = t.EXCHANGE ORDER BY p.ROW_ID LIMIT 1), '')"
                " AND ($5::text IS NULL OR t.CLIENTCODE = $5::text) ORDER BY 1",
            {exchange, from, to, reason, client}};
}

}  // namespace tarvex
