/*
 * Finds voucher lines for a day and exchange by building one of three queries: unposted lines from
 * VOUFILE, posted lines of one type from PARTYTRN, or posted lines of all types. selectList gives
 * each the same seven text columns, so SearchVouchers reads any result by position. The day is
 * bound as $1 and the exchange as $2 throughout, and the SQL fragments rely on that.
 */
#include "accounts/voucher_search.h"

#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

QStringList VoucherSearchTypes() {
    return {"All Type", "Bank Payment Voucher", "Bank Receipt Voucher", "Cash Payment Voucher", "Cash Receipt Voucher",
            "Journal Voucher"};
}

// Pairs the two lists by position, so a new type needs its item and code at the same index: "Cash
// Payment Voucher" is item 3 and gives "CPV". An unknown item gives a null string.
QString VoucherSearchTypeCode(const QString& item) {
    const QStringList codes{"", "BPV", "BRV", "CPV", "CRV", "JV"};
    const int i = static_cast<int>(VoucherSearchTypes().indexOf(item));
    return i < 0 ? QString() : codes[i];
}

namespace {

// Alias "v" reads VOUFILE and its CLIENTCODE; any other reads PARTYTRN and its PARTY_CD. Both
// names go into the SQL as they are, so pass only literals. The inner join drops lines whose
// account has no client row.
QString selectList(const Session& s, const QString& alias, const QString& numberColumn) {
    return "SELECT p.PAR_NAME, " + alias + ".NARR, " + alias + "." + numberColumn + ", " + alias + ".CHQNO::text, " +
           alias + ".DEBIT::text, " + alias + ".CREDIT::text, " + alias + ".CONTROLNO::bigint::text FROM " +
           s.table(alias == "v" ? "VOUFILE" : "PARTYTRN") + " " + alias + " JOIN " + OneClientRows(s, "PAR_NAME") +
           " p ON p.PAR_CODE = " +
           alias + (alias == "v" ? ".CLIENTCODE" : ".PARTY_CD");
}

// A voucher's bank or cash rows: account, number and date of some line's BANKCASHCD.
QString notBankCashRow(const Session& s) {
    // Fits only a query that calls PARTYTRN t and binds the exchange as $2.
    return " AND NOT EXISTS (SELECT 1 FROM " + s.table("VOUFILE") +
           " b WHERE b.EXCHANGE = $2::text AND b.BANKCASHCD IS NOT NULL AND b.BANKCASHCD = t.PARTY_CD"
           " AND b.VOUNO = t.BILLNO AND b.VOUDATE = t.WDATE)";
}

}  // namespace

std::vector<VoucherSearchRow> SearchVouchers(Session& s, const VoucherSearch& q) {
    QString sql;
    QVariantList params{q.day, q.exchange};
    if (q.unpostedOnly) {
        // The NULL test is needed because NULL <> 'Cancel' is not true in SQL and would drop lines
        // without a status.
        sql = selectList(s, "v", "VOUNO") +
              " WHERE v.VOUDATE = $1::date AND v.VOUNO = 'UnPosted' AND v.EXCHANGE = $2::text"
              " AND (v.STATUS IS NULL OR v.STATUS <> 'Cancel')";
        if (!q.allTypes) {
            sql += " AND v.VOUTYPE = $3::text";
            params << q.typeCode;
        }
        sql += " ORDER BY v.ROW_ID";
    } else if (!q.allTypes) {
        // The type is read from the start of the number: for "BPV" the first three characters are
        // compared, for "JV" two.
        sql = selectList(s, "t", "BILLNO") +
              " WHERE t.WDATE = $1::date AND t.EXCHANGE = $2::text AND t.TRN_TYPE = 'V'"
              " AND left(t.BILLNO, length($3::text)) = $3::text";
        params << q.typeCode;
        if (!q.voucherNo.isEmpty()) {
            sql += " AND t.BILLNO = $4::text";
            params << q.voucherNo;
        }
        if (q.typeCode != "JV") sql += notBankCashRow(s);
        sql += " ORDER BY t.ROW_ID";
    } else {
        // Each half is a subquery so that it can carry its own ORDER BY. The two LIKE tests
        // exclude each other, so UNION ALL repeats no line.
        sql = "SELECT * FROM (" + selectList(s, "t", "BILLNO") +
              " WHERE t.WDATE = $1::date AND t.EXCHANGE = $2::text AND t.TRN_TYPE = 'V' AND t.BILLNO NOT LIKE 'JV%'" +
              notBankCashRow(s) + " ORDER BY t.ROW_ID) a UNION ALL SELECT * FROM (" + selectList(s, "t", "BILLNO") +
              " WHERE t.WDATE = $1::date AND t.EXCHANGE = $2::text AND t.BILLNO LIKE 'JV%' ORDER BY t.ROW_ID) j";
    }
    std::vector<VoucherSearchRow> out;
    for (const Row& r : s.con3.rows(sql, params))
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6)});
    return out;
}

}  // namespace tarvex
