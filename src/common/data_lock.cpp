#include "common/data_lock.h"

#include "platform/session.h"
#include "platform/db.h"

#include <QStringList>

namespace tarvex {

namespace {

// The user column of an exchange's family; empty for an exchange outside both families.
QString unlockColumnOf(const QString& exchange) {
    static const QStringList mcxFamily{"DGCX", "MCX", "VTQ", "BFX", "DG", "SGX", "CME"};
    static const QStringList ncdexFamily{"ICEX", "NCDEX", "KOTAK"};
    if (mcxFamily.contains(exchange)) return "MCXUNLOCKDAYS";
    if (ncdexFamily.contains(exchange)) return "NCDEXUNLOCKDAYS";
    return {};
}

DbError noRow(const QString& what) { return DbError("P0002", what); }

}  // namespace

bool DataLocked(const Session& s, const QDate& date, const QString& userId, const QString& exchange) {
    if (exchange == "NMCE") return false;
    const QString column = unlockColumnOf(exchange);
    std::optional<Row> row;
    if (!column.isEmpty()) {
        // The database moves the lock date back by the user's days of grace.
        row = s.con3.firstRow("SELECT p.DATABLOCKDATE - COALESCE(u." + column + ", 0)::int AS lockdate FROM " +
                                  s.table("PARA") + " p, " + s.table("USERFILE") +
                                  " u WHERE p.EXCHANGE = $1::text AND upper(u.USERID) = upper($2::text)"
                                  " ORDER BY p.ROW_ID LIMIT 1",
                              {exchange, userId});
        if (!row) throw noRow("No lock settings for exchange " + exchange + " and user " + userId + ".");
    } else {
        // No rule gives these exchanges days of grace: they are locked up to the lock date itself.
        row = s.con3.firstRow("SELECT DATABLOCKDATE AS lockdate FROM " + s.table("PARA") +
                                  " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                              {exchange});
        if (!row) throw noRow("No exchange settings (PARA) for " + exchange + ".");
    }
    const QDate lockDate = row->date("lockdate");
    if (!lockDate.isValid()) return false;
    return date <= lockDate;
}

bool VoucherLocked(Session& s, const QString& exchange, const QDate& voucherDate, const QString& userId) {
    const auto para = s.con3.firstRow("SELECT DATABLOCKDATE FROM " + s.table("PARA") +
                                          " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                      {exchange});
    if (!para) throw noRow("No exchange settings (PARA) for " + exchange + ".");
    const QDate lockDate = para->date("DATABLOCKDATE");
    // Voucher entry compares the voucher date with this right after a False answer: a lock date of another
    // exchange left here would be read as this one's.
    s.VoucherLockDate = lockDate;
    if (!lockDate.isValid()) return false;
    const auto user = s.con3.firstRow(
        "SELECT UNLOCKVOU FROM " + s.table("USERFILE") + " WHERE USERID = $1::text LIMIT 1", {userId});
    if (!user) throw noRow("No user " + userId + ".");
    return voucherDate <= lockDate.addDays(-user->integer("UNLOCKVOU"));
}

}  // namespace tarvex
