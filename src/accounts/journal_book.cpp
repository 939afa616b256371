/*
 * Prints a book of journal vouchers in three steps: a parameterised statement picks the voucher
 * lines, a layout places the statement's columns on the page, and a report joins the fetched rows
 * to that layout. The export renders the same report as text, so the selection and the page are
 * defined once for viewing and for the file. The layout finds its data by column name and groups
 * neighbouring rows, so the statement's aliases and sort order have to stay in step with it.
 */
#include "accounts/journal_book.h"

#include "common/text_columns.h"
#include "masters/client_tables.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

using namespace report;

// The same names in the same order as the aliases JBookQuery selects; renaming one means changing
// the alias and the layout's fields too.
const QStringList kJBookColumns = {"WDATE", "PARTY_CD", "PAR_NAME", "CLIENTCODE", "NARR",
                                   "DEBIT", "CREDIT",   "BILLNO",   "CHQNO"};

BankBookStatement JBookQuery(const Session& s, const JBookOptions& o) {
    SqlParams p;
    // The inner join drops a line whose code has no client row. Both end dates are included, and a
    // line with a NULL status counts as live because it is compared as ''.
    QString sql =
        "SELECT f.VOUDATE AS WDATE, f.CLIENTCODE::text AS PARTY_CD, m.PAR_NAME::text AS PAR_NAME,"
        " f.CLIENTCODE::text AS CLIENTCODE, f.NARR::text AS NARR, COALESCE(f.DEBIT, 0) AS DEBIT,"
        " COALESCE(f.CREDIT, 0) AS CREDIT, f.VOUNO::text AS BILLNO, f.CHQNO::text AS CHQNO\n"
        "  FROM " + s.table("VOUFILE") + " f JOIN " + OneClientRows(s, "PAR_NAME") + " m ON m.PAR_CODE = f.CLIENTCODE\n"
        " WHERE f.VOUDATE BETWEEN " + p.shared("book.from", o.from, "date") + " AND " +
        p.shared("book.to", o.to, "date") + " AND f.VOUNO LIKE 'JV%' AND f.EXCHANGE = " +
        p.shared("book.exchange", o.exchange, "text") + " AND COALESCE(f.STATUS, '') <> 'Cancel'";
    if (!o.voucherNo.isEmpty()) sql += " AND f.VOUNO = " + p.shared("book.voucherNo", o.voucherNo, "text");
    // Within a voucher its lines as they were entered.
    sql += "\n ORDER BY f.VOUDATE, f.VOUNO, f.ROW_ID";
    return {sql, p.values()};
}

Layout JBook(const QString& period) {
    // Debits and credits to a thousand crore: a period's transfers run into crores.
    constexpr int kWidth = 135;
    Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = kWidth;
    l.pageHeader = {
        Line{Field::text("Journal Voucher", 40, 50).centred().strong(), Field::pageNumber(kWidth - 20, 20).right()},
        Line{Field::text(period, 0, 40)},
        Line{Field::fill('-', 0, kWidth)},
        Line{Field::text("Date", 0), Field::text("Vou. No.", 11), Field::text("Code", 24), Field::text("Name", 35),
             Field::text("Narration", 62), Field::text("Chq. No.", 95), Field::text("Debit", 106, 14).right(),
             Field::text("Credit", 121, 14).right()},
        Line{Field::fill('-', 0, kWidth)},
    };
    // A new group starts when date or number changes, and its footer is one blank line. This
    // relies on the ORDER BY of JBookQuery, which keeps a voucher's lines next to each other.
    Group voucher;
    voucher.name = "voucher";
    voucher.keys = {"WDATE", "BILLNO"};
    voucher.footer = {Line{}};
    l.groups = {voucher};
    // Debit fills positions 106 to 119 and credit 121 to 134, the end of the 135 wide page. The
    // footer's sums use the same positions, so moving a column means moving its heading and total
    // as well.
    l.detail = {Line{Field::date("WDATE", 0), Field::value("BILLNO", 11, kVoucherNumberWidth), Field::value("CLIENTCODE", 24, 10),
                     Field::value("PAR_NAME", 35, 26), Field::value("NARR", 62, 32), Field::value("CHQNO", 95, 10),
                     Field::number("DEBIT", 106, 14, 2).blankZero(), Field::number("CREDIT", 121, 14, 2).blankZero()}};
    l.reportFooter = {
        Line{Field::fill('-', 106, kWidth - 106)},
        Line{Field::text("Total", 62), Field::sum("DEBIT", SumScope::Report, 106, 14, 2),
             Field::sum("CREDIT", SumScope::Report, 121, 14, 2)},
    };
    return l;
}

report::Report ShowJBook(Session& s, const JBookOptions& o) {
    const BankBookStatement st = JBookQuery(s, o);
    Report r;
    r.title = "Journal Voucher";
    r.table = ReportTable::fromQuery(s.con3, st.sql, st.params);
    r.layout = JBook(BookPeriodText(o.from, o.to));
    return r;
}

QString JBookExport(Session& s, const JBookOptions& o) {
    // The printer's own pitch is not used: the text is laid out at 15 characters an inch.
    return ExportBookText(ShowJBook(s, o), 15);
}

}  // namespace tarvex
