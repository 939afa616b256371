#include "common/voucher_numbers.h"

#include "platform/session.h"
#include "platform/db.h"

namespace tarvex {

int NextBillNo(const Session& s, const QString& billType, const QString& date) {
    const QString t = s.table("BILLNOFILE");
    // A row whose number is empty starts again at 1, as a missing row does.
    return s.con3
        .scalar("INSERT INTO " + t + " AS b (BILLDATE, BILLTYPE, LASTNO)"
                " VALUES (to_date($1::text, 'DD-MM-YYYY'), $2::text, 1)"
                " ON CONFLICT (BILLDATE, BILLTYPE) DO UPDATE SET LASTNO = COALESCE(b.LASTNO, 0) + 1"
                " RETURNING LASTNO",
                {date, billType})
        .toInt();
}

void SetOpeningBalance(const Session& s, const QString& exchange, const QString& account, double amount) {
    const QString t = s.table("PARTYTRN");
    const QString amountText = Decimal::fromDouble15(amount).toSqlText();
    // The database splits the amount by its sign.
    const QString debit = "CASE WHEN sign(CAST($3::text AS numeric)) = -1 THEN -CAST($3::text AS numeric) ELSE 0 END";
    const QString credit = "CASE WHEN sign(CAST($3::text AS numeric)) = 1 THEN CAST($3::text AS numeric) ELSE 0 END";
    const QString match = "PARTY_CD = $1::text AND NARR = 'Op.Balance' AND EXCHANGE IS NOT DISTINCT FROM $2::text";
    if (s.con3.execAffected("UPDATE " + t + " SET DEBIT = " + debit + ", CREDIT = " + credit + " WHERE " + match,
                            {account, exchange, amountText}) > 0)
        return;

    QDate yearFrom = s.FinYearFrom;
    if (!yearFrom.isValid())
        yearFrom = s.con3.scalar("SELECT FINYRFROM FROM " + s.table("PARA") + " ORDER BY ROW_ID LIMIT 1").toDate();
    // A row without a date would fall outside every ledger and balance.
    if (!yearFrom.isValid()) throw DbError("P0002", "The financial year is not set: no opening balance written.");
    const QDate opening = yearFrom.addDays(-1);
    s.con3.exec("INSERT INTO " + t +
                    " (WDATE, PARTY_CD, NARR, DEBIT, CREDIT, TRN_TYPE, VALUE_DATE, CONTROLNO, EXCHANGE)"
                    " SELECT $4::date, $1::text, 'Op.Balance', " + debit + ", " + credit +
                    ", 'O', $4::date, nextval('" + s.table("SYSDBSEQUENCE") + "'), $2::text WHERE NOT EXISTS (SELECT 1 FROM " + t + " WHERE " +
                    match + ")",
                {account, exchange, amountText, opening});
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
                              " AND BILLNO = 'COMarg' AND TRN_TYPE = 'M'"
                              " AND COALESCE(NARR, '') NOT LIKE '%Rev Margin%' LIMIT 1",
                          {date, exchange})
                .has_value();
}

}  // namespace tarvex
