#include "accounts/voucher_tools.h"

#include "platform/db.h"
#include "platform/session.h"

namespace tarvex {

QStringList VoucherCountTypes(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT VOU_DES FROM " + s.table("VOUTYPE") +
                                    " WHERE VOU_DES IS NOT NULL ORDER BY VOU_DES"))
        out << r.text(0);
    out << "ALL";
    return out;
}

VoucherCounts CountVouchers(Session& s, const VoucherCountFilter& f) {
    QString where = " WHERE (STATUS IS NULL OR STATUS = '') AND VOUDATE BETWEEN $1::date AND $2::date";
    QVariantList params{f.from, f.to};
    auto add = [&](const QString& condition, const QVariant& value) {
        params << value;
        where += " AND " + QString(condition).arg(params.size());
    };
    if (f.voucherType != "ALL")
        add("VOUTYPE IN (SELECT VOU_TYPE FROM " + s.table("VOUTYPE") + " WHERE VOU_DES = $%1::text)", f.voucherType);
    if (f.exchange != "ALL") add("EXCHANGE = $%1::text", f.exchange);
    if (!f.clientCode.trimmed().isEmpty()) add("CLIENTCODE = $%1::text", f.clientCode);
    if (!f.branch.isEmpty()) add("BRANCHCODE = $%1::text", f.branch);
    // Lines without a control number count together as one voucher.
    const QString count = "SELECT count(DISTINCT COALESCE(CONTROLNO, -1)) FROM " + s.table("VOUFILE") + where;
    VoucherCounts c;
    c.total = s.con3.scalar(count, params).toLongLong();
    c.released = s.con3.scalar(count + " AND upper(VOUNO) <> 'UNPOSTED'", params).toLongLong();
    c.unreleased = s.con3.scalar(count + " AND upper(VOUNO) = 'UNPOSTED'", params).toLongLong();
    return c;
}

QDate FirstLoggedVoucherDate(Session& s) {
    const auto row = s.con3.firstRow("SELECT min(WDATE) AS D FROM " + s.table("VOUFILE_LOG"));
    return row ? row->date("D") : QDate();
}

std::vector<VoucherLogRow> VoucherLogRows(Session& s, const QDate& from, const QDate& to, const QString& voucherNo,
                                          const QString& status) {
    std::vector<VoucherLogRow> out;
    if (!from.isValid() || !to.isValid()) return out;
    QString sql = "SELECT to_char(WDATE, 'DD-MM-YYYY'), BILLNO, PARTY_CD, DEBIT::text, CREDIT::text, CHQNO::text,"
                  " USERID, STATUS, to_char(CHNGDATE, 'DD-MM-YYYY'), CHNGTIME FROM " + s.table("VOUFILE_LOG") +
                  " WHERE WDATE >= $1::date AND WDATE <= $2::date";
    QVariantList params{from, to};
    if (!voucherNo.isEmpty()) {
        params << voucherNo.toUpper();
        sql += " AND BILLNO = $3::text";
    }
    if (status != "ALL") {
        params << status;
        sql += " AND STATUS = $" + QString::number(params.size()) + "::text";
    }
    // The log has no row id: rows of one second keep the order they were stored in.
    sql += " ORDER BY CHNGDATE, CHNGTIME, ctid";
    for (const Row& r : s.con3.rows(sql, params))
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
                       r.text(8), r.text(9)});
    return out;
}

}  // namespace tarvex
