#include "accounts/voucher_report.h"

#include "common/exchange_params.h"
#include "common/db_helpers.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// The printed voucher: one group per voucher with its heading, lines and totals, at the pitch and page length
// given.
report::Layout voucherLayout(int cpi, int linesPerPage) {
    using report::Field;
    using report::SumScope;
    constexpr int width = 120;
    report::Layout l;
    l.cpi = cpi;
    l.linesPerPage = linesPerPage;
    l.width = width;
    report::Group voucher;
    voucher.keys = {"VOUNO"};
    voucher.newPage = true;  // a voucher of its own on each slip
    voucher.header = {
        {Field::value("COMPANY", 0, width).centred().strong()},
        {Field::text("VOUCHER", 0, width).centred()},
        {Field::text("Voucher No : ", 0), Field::value("VOUNO", 13, 25), Field::text("Date : ", 44),
         Field::date("VOUDATE", 51), Field::text("Exchange : ", 70), Field::value("EXCHANGE", 81, 6),
         Field::text("Type : ", 92), Field::value("VOUTYPE", 99, 5)},
        {Field::text("Bank/Cash : ", 0), Field::value("BANKNAME", 12, 60)},
        {Field::fill('-', 0, width)},
        {Field::text("Account", 0), Field::text("Narration", 40), Field::text("Cheque No", 80),
         Field::text("Debit", 93, 13).right(), Field::text("Credit", 107, 13).right()},
        {Field::fill('-', 0, width)},
    };
    voucher.footer = {
        {Field::fill('-', 0, width)},
        {Field::text("Total", 0), Field::sum("DEBIT", SumScope::Group, 93, 13, 2).right(),
         Field::sum("CREDIT", SumScope::Group, 107, 13, 2).right()},
        {Field::fill('-', 0, width)},
        {},
        {Field::text("Prepared By", 0), Field::text("Checked By", 42), Field::text("Receiver's Signature", 96)},
    };
    l.groups = {voucher};
    // Cheque numbers of the twelve digits the entry takes; amounts to 999 crore, as a bank's transfer to the
    // exchange runs to crores.
    l.detail = {{Field::value("NAME", 0, 39), Field::value("NARR", 40, 39), Field::value("CHQNO", 80, 12),
                 Field::number("DEBIT", 93, 13, 2).right(), Field::number("CREDIT", 107, 13, 2).right()}};
    return l;
}

// The print data of the live lines chosen; a line whose account has no master row is left out; by voucher, then
// in the order the lines were stored.
report::ReportTable printData(Session& s, const VoucherSelection& v) {
    SqlParams p;
    QString where = " WHERE v.VOUDATE = " + p.bind("date", v.date, "date") +
                    " AND v.EXCHANGE = " + p.bind("exchange", v.exchange, "text") +
                    " AND (v.STATUS IS NULL OR v.STATUS <> 'Cancel')";
    if (!v.voucherNos.isEmpty())
        where += " AND v.VOUNO = ANY(" + p.bind("numbers", TextArrayParameter(v.voucherNos), "text[]") + ")";
    if (!v.userId.isEmpty()) where += " AND v.USERID = " + p.bind("user", v.userId, "text");
    return report::ReportTable::fromQuery(
        s.con3,
        "SELECT v.EXCHANGE, v.VOUTYPE, v.VOUDATE, v.VOUNO, v.NARR, v.CHQNO, COALESCE(v.DEBIT, 0) AS DEBIT,"
        " COALESCE(v.CREDIT, 0) AS CREDIT, concat(p.PAR_NAME, '(', p.PAR_CODE, ')') AS NAME,"
        " CASE WHEN v.VOUTYPE = 'JV' THEN 'Journal' ELSE b.PAR_NAME END AS BANKNAME, a.COMPANY FROM " +
            s.table("VOUFILE") + " v JOIN " + OneClientRows(s, "PAR_NAME") +
            " p ON p.PAR_CODE = v.CLIENTCODE LEFT JOIN " +
            OneClientRows(s, "PAR_NAME") + " b ON b.PAR_CODE = v.BANKCASHCD JOIN " + LatestParaRows(s, "COMPANY") +
            " a ON a.EXCHANGE = v.EXCHANGE" + where + " ORDER BY v.VOUNO, v.ROW_ID",
        p.values());
}

}  // namespace

report::Report VouReport(Session& s, const VoucherSelection& selection, int cpi, int linesPerPage) {
    report::Report r;
    r.title = "Voucher Printing";
    r.table = printData(s, selection);
    r.layout = voucherLayout(cpi, linesPerPage);
    return r;
}

report::Report VouReport(Session& s, const QString& exchange, const QString& voucherNo, const QString& voucherDate) {
    report::Report r = VouReport(s, {ParseDate(s, voucherDate), exchange, {voucherNo}, {}}, 15, 60);
    r.title = "Voucher";
    return r;
}

}  // namespace tarvex
