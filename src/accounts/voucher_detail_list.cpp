/*
 * Builds the voucher detail list as a report and writes it to the text report file. VouDetailRP
 * pairs one query with a fixed column layout, and ExportVoucherDetailList paginates that report,
 * writes it and can pass it on to the print script.
 */
#include "accounts/voucher_detail_list.h"

#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <stdexcept>

namespace tarvex {

// The range and the exchange are selected as columns of every row as well, because the page header
// can print only fields of the table. The join to the account master drops lines whose code it
// lacks.
report::Report VouDetailRP(Session& s, const QDate& from, const QDate& to, const QString& exchange) {
    using report::Field;
    report::Report r;
    r.title = "Voucher Detail List";
    // The query sets no order of its own; the report lists by date, number and entry.
    r.table = report::ReportTable::fromQuery(
        s.con3,
        "SELECT $1::date AS FDATE, $2::date AS TDATE, $3::text AS EXCHANGE1, v.EXCHANGE, v.VOUDATE, v.VOUNO,"
        " v.CLIENTCODE, substr(p.PAR_NAME, 1, 35) AS PAR_NAME, v.NARR, v.DEBIT, v.CREDIT, v.CHQNO FROM " +
            s.table("VOUFILE") + " v JOIN " + OneClientRows(s, "PAR_NAME") +
            " p ON p.PAR_CODE = v.CLIENTCODE WHERE v.VOUDATE BETWEEN $1::date AND $2::date"
            " AND v.VOUNO <> 'UnPosted' AND (v.STATUS IS NULL OR v.STATUS <> 'Cancel')"
            " AND ($3::text = 'All' OR v.EXCHANGE = $3::text) ORDER BY v.VOUDATE, v.VOUNO, v.ROW_ID",
        {from, to, exchange});

    // The columns fill this width exactly: DEBIT takes 137 to 149, CREDIT 151 to 163, and CHQNO
    // starts at 165 with 13 characters, ending at 178. A column widened here means moving those
    // after it, in the header and the detail alike.
    constexpr int width = 178;
    report::Layout& l = r.layout;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = width;
    l.pageHeader = {
        {Field::text("Voucher Detail List", 0, width).centred().strong()},
        {Field::text("From ", 0), Field::date("FDATE", 5), Field::text(" To ", 15), Field::date("TDATE", 19),
         Field::text("Exchange : ", 40), Field::value("EXCHANGE1", 51, 6)},
        {Field::fill('-', 0, width)},
        {Field::text("Date", 0), Field::text("Voucher No", 11), Field::text("Exch", 37), Field::text("Code", 44),
         Field::text("Account Name", 55), Field::text("Narration", 91), Field::text("Debit", 137, 13).right(),
         Field::text("Credit", 151, 13).right(), Field::text("Chq No", 165)},
        {Field::fill('-', 0, width)},
    };
    // A blank line after each voucher's lines.
    report::Group voucher;
    // The grouping relies on the query's order by date and number; rows of one voucher that were
    // not adjacent would form several groups.
    voucher.keys = {"VOUDATE", "VOUNO"};
    voucher.footer = {{}};
    l.groups = {voucher};
    l.detail = {{Field::date("VOUDATE", 0), Field::value("VOUNO", 11, 25), Field::value("EXCHANGE", 37, 6),
                 Field::value("CLIENTCODE", 44, 10), Field::value("PAR_NAME", 55, 35),
                 Field::value("NARR", 91, 45).wrapped(), Field::number("DEBIT", 137, 13, 2).right().blankZero(),
                 Field::number("CREDIT", 151, 13, 2).right().blankZero(), Field::value("CHQNO", 165, 13)}};
    l.pageFooter = {{Field::pageNumber(0, width).centred()}};
    return r;
}

void ExportVoucherDetailList(Session& s, const QDate& from, const QDate& to, const QString& exchange, bool print) {
    // The file is complete before the print script starts, as the script is handed no report of
    // its own. A failure in building or writing it throws before anything is printed.
    report::writeText(report::paginate(VouDetailRP(s, from, to, exchange)), reportTextPath());
    if (!print) return;
    const StartResult started = StartPrintScript(PrintScript::Print);
    // A script that does not start is an error to the caller, although the text file has been
    // written by then.
    if (!started.started()) throw std::runtime_error(("The list could not be printed: " + started.error).toStdString());
}

}  // namespace tarvex
