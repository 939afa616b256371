/*
 * Runs the lookups behind three pick lists: warehouses, procurement references and a client's
 * depository sub-accounts. Each function passes its search values as bound parameters, reads
 * through s.con3 and copies the rows into plain structs in the order received. Nothing is caught
 * here, so a database error reaches the caller.
 */
#include "masters/small_pickers.h"

#include "platform/session.h"

#include <QVariantList>

namespace tarvex {

std::vector<WarehouseRow> WarehouseList(Session& s, const QString& exchange,
                                        const std::optional<QString>& locationStart) {
    QStringList where;
    QVariantList params;
    if (!exchange.isEmpty()) {
        // The value is appended first, so params.size() is already its placeholder number: an
        // exchange and a location become $1 and $2, a location alone becomes $1.
        params << exchange;
        where << QString("EXCHANGE = $%1::text").arg(params.size());
    }
    if (locationStart) {
        params << LikePrefix(*locationStart);
        where << QString("LOCATION LIKE $%1::text ESCAPE '\\'").arg(params.size());
    }
    QString sql = "SELECT WAREHOUSEID, LOCATION FROM " + s.table("WAREHOUSE");
    if (!where.isEmpty()) sql += " WHERE " + where.join(" AND ");
    std::vector<WarehouseRow> out;
    for (const Row& r : s.con3.rows(sql + " ORDER BY LOCATION", params))
        out.push_back({r.text("WAREHOUSEID"), r.text("LOCATION")});
    return out;
}

std::vector<ProcurementRow> ProcurementList(Session& s, const QString& search, ProcurementSearch on) {
    QString sql = "SELECT REFNO, DEP_DATE, SYMBOL FROM " + s.table("PROCUREMENT") + " WHERE COALESCE(REFNO, '') <> ''";
    QVariantList params;
    if (!search.trimmed().isEmpty()) {
        params << LikePrefix(search);
        // The symbol is upper-cased in the query but the search text is not, so a lower-case
        // search finds no symbol. REFNO is compared as stored.
        sql += on == ProcurementSearch::RefNo ? " AND REFNO LIKE $1::text ESCAPE '\\'"
                                              : " AND upper(SYMBOL) LIKE $1::text ESCAPE '\\'";
    }
    std::vector<ProcurementRow> out;
    for (const Row& r : s.con3.rows(sql, params)) out.push_back({r.text("REFNO"), r.date("DEP_DATE"), r.text("SYMBOL")});
    return out;
}

std::vector<SubClientRow> SubClientList(Session& s, const QString& client) {
    std::vector<SubClientRow> out;
    if (client.isEmpty()) return out;
    for (const Row& r : s.con3.rows(
             "SELECT DPCODE, DPACNO, SUBNAME FROM " + s.table("SUBCLIENT") + " WHERE CLIENTCD = $1::text", {client}))
        out.push_back({r.text("DPCODE"), r.text("DPACNO"), r.text("SUBNAME")});
    return out;
}

}  // namespace tarvex
