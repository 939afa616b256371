#include "common/voucher_numbers.h"

#include "platform/session.h"
#include "common/db_helpers.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/identifiers.h"

#include <optional>

namespace tarvex {

int NextBillNo(Session& s, const QString& billType, const QString& date, int waitMs) {
    return NextBillNos(s, billType, date, 1, waitMs);
}

int NextBillNos(Session& s, const QString& billType, const QString& date, int count, int waitMs) {
    if (count <= 0) return 0;
    Db& db = s.con3;
    std::optional<Transaction> own;
    if (!db.inTransaction()) own.emplace(db);
    // Every taker of these numbers holds this lock to the end of its transaction, so a waiter can name it.
    const QString key = "tarvex voucher numbers " + schemaNameOf(s.USER) + " " + billType + " " + date;
    if (!TakeWaitingAtMost(db, waitMs,
                           [&] { db.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))", {key}); })) {
        const QStringList holders = AdvisoryLockHolders(db, {key});
        throw DbError("55P03", "The " + billType + " numbers of " + date + " are held by " +
                                   (holders.isEmpty() ? QString("another workstation") : holders.join("; ")) +
                                   ", whose voucher is not saved yet. Try again when it is saved.");
    }
    QString label = "Voucher Entry";
    if (!s.LoginUserId.isEmpty()) label += " by " + s.LoginUserId;
    if (!s.MachineIp.isEmpty()) label += " at " + s.MachineIp;
    if (!own) db.exec("SELECT set_config('application_name', $1::text, true)", {label});
    const QString t = s.table("BILLNOFILE");
    // A row whose number is empty starts again at 1, as a missing row does.
    const int last = db.scalar("INSERT INTO " + t + " AS b (BILLDATE, BILLTYPE, LASTNO)"
                               " VALUES (to_date($1::text, 'DD-MM-YYYY'), $2::text, $3::int)"
                               " ON CONFLICT (BILLDATE, BILLTYPE) DO UPDATE SET LASTNO = COALESCE(b.LASTNO, 0) + $3::int"
                               " RETURNING LASTNO",
                               {date, billType, count})
                         .toInt();
    if (own) own->commit();
    return last - count + 1;
}

Decimal LedgerBalanceBefore(const Session& s, const QString& account, const QString& exchange,
                            const QString& firstDate, const QString& secondDate) {
    const QString sql =
        "SELECT COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FILTER (WHERE WDATE < d.f), 0)"
        " + COALESCE(SUM(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)) FILTER (WHERE WDATE BETWEEN d.f AND d.t), 0)"
        " AS balance FROM " + s.table("PARTYTRN") +
        ", (SELECT to_date($3::text, 'DD-MM-YYYY') AS f, to_date($4::text, 'DD-MM-YYYY') AS t) d"
        " WHERE PARTY_CD = $1::text AND ($2::text = 'All' OR EXCHANGE IS NOT DISTINCT FROM $2::text)";
    // An aggregate without GROUP BY gives its one row even when the account has no rows.
    return s.con3.firstRow(sql, {account, exchange, firstDate, secondDate})->decimal("balance");
}

bool MarginNotPosted(const Session& s, const QString& date, const QString& exchange) {
    // The margin posting marks a trade date's own rows by that date as value date; the next day's reversal of
    // them carries the same value date with "Rev Margin" in its narration, and does not count.
    return !s.con3
                .firstRow("SELECT 1 FROM " + s.table("PARTYTRN") +
                              " WHERE VALUE_DATE = to_date($1::text, 'DD-MM-YYYY') AND EXCHANGE = $2::text"
                              " AND BILLNO = $3::text AND TRN_TYPE = $4::text"
                              " AND COALESCE(NARR, '') NOT LIKE '%' || $5::text || '%' LIMIT 1",
                          {date, exchange, QString(kDailyMarginBillNo), QString(kMarginRowType),
                           QString(kDailyMarginReversalMark)})
                .has_value();
}

bool AdditionalMarginNotPosted(const Session& s, const QDate& day, const QString& exchange) {
    return !s.con3
                .firstRow("SELECT 1 FROM " + s.table("PARTYTRN") +
                              " WHERE WDATE = $1::date AND EXCHANGE = $2::text AND BILLNO = $3::text LIMIT 1",
                          {day, exchange, QString(kAdditionalMarginBillNo)})
                .has_value();
}

}  // namespace tarvex
