#include "accounts/voucher_report.h"

#include "common/db_helpers.h"
#include "platform/session.h"

namespace tarvex {

report::Report VouReport(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate) {
    using report::Field;
    using report::SumScope;
    report::Report r;
    r.title = "Voucher";
    // A line whose account has no master row is left out; lines come in the order they were stored.
    r.table = report::ReportTable::fromQuery(
        s.con3,
        "SELECT v.EXCHANGE, v.VOUTYPE, v.VOUDATE, v.VOUNO, v.NARR, v.CHQNO, COALESCE(v.DEBIT, 0) AS DEBIT,"
        " COALESCE(v.CREDIT, 0) AS CREDIT, concat(p.PAR_NAME, '(', p.PAR_CODE, ')') AS NAME,"
        " CASE WHEN v.VOUTYPE = 'JV' THEN 'Journal' ELSE b.PAR_NAME END AS BANKNAME, a.COMPANY FROM " +
            s.table("VOUFILE") + " v JOIN " + s.table("PARTYMST") + " p ON p.PAR_CODE = v.CLIENTCODE LEFT JOIN " +
            s.table("PARTYMST") + " b ON b.PAR_CODE = v.BANKCASHCD JOIN " + s.table("PARA") +
            " a ON a.EXCHANGE = v.EXCHANGE WHERE v.VOUDATE = $1::date AND v.EXCHANGE = $2::text"
            " AND v.VOUNO = $3::text ORDER BY v.ROW_ID",
        {ParseDate(s, voucherDate), exchange, voucherNo});

    constexpr int width = 120;
    report::Layout& l = r.layout;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = width;
    report::Group voucher;
    voucher.keys = {"VOUNO"};
    voucher.header = {
        {Field::value("COMPANY", 0, width).centred().strong()},
        {Field::text("Voucher No : ", 0), Field::value("VOUNO", 13, 25), Field::text("Date : ", 44),
         Field::date("VOUDATE", 51), Field::text("Exchange : ", 70), Field::value("EXCHANGE", 81, 6),
         Field::text("Type : ", 92), Field::value("VOUTYPE", 99, 5)},
        {Field::text("Bank/Cash : ", 0), Field::value("BANKNAME", 12, 60)},
        {Field::fill('-', 0, width)},
        {Field::text("Account", 0), Field::text("Narration", 42), Field::text("Cheque No", 84),
         Field::text("Debit", 96, 11).right(), Field::text("Credit", 108, 12).right()},
        {Field::fill('-', 0, width)},
    };
    voucher.footer = {
        {Field::fill('-', 0, width)},
        {Field::text("Total", 0), Field::sum("DEBIT", SumScope::Group, 94, 13, 2).right(),
         Field::sum("CREDIT", SumScope::Group, 108, 12, 2).right()},
        {Field::fill('-', 0, width)},
        {},
        {Field::text("Prepared By", 0), Field::text("Checked By", 42), Field::text("Receiver's Signature", 96)},
    };
    l.groups = {voucher};
    l.detail = {{Field::value("NAME", 0, 41), Field::value("NARR", 42, 41), Field::value("CHQNO", 84, 11),
                 Field::number("DEBIT", 96, 11, 2).right(), Field::number("CREDIT", 108, 12, 2).right()}};
    return r;
}

}  // namespace tarvex
