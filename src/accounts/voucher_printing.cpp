/*
 * Reads the live vouchers of one date and exchange for the list, the detail grid and the bank
 * letter, and starts the printing of a selection. The three queries share one condition on STATUS,
 * so a cancelled line is missing from all of them alike. The grids get their amounts as finished
 * text, while the letter keeps DEBIT as a query column that its layout formats and sums. Printing
 * passes through a text file: the report is written first, then the printer is chosen, then a
 * script is started.
 */
#include "accounts/voucher_printing.h"

#include "common/exchange_params.h"
#include "accounts/vouchers.h"
#include "common/text_report.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/text_renderer.h"
#include "platform/session.h"

#include <QPrinterInfo>

#include <stdexcept>

namespace tarvex {

namespace {

// A comparison with NULL is not true in SQL, so without the IS NULL branch the lines that never
// had a status would drop out. The text needs VOUFILE to carry the alias v.
constexpr const char* kLive = "(v.STATUS IS NULL OR v.STATUS <> 'Cancel')";

}  // namespace

std::vector<VoucherListRow> VoucherList(Session& s, const QDate& date, const QString& exchange,
                                        const QString& typeCode, const QString& userPrefix) {
    SqlParams p;
    QString where = " WHERE v.VOUDATE = " + p.bind("date", date, "date") + " AND v.EXCHANGE = " +
                    p.bind("exchange", exchange, "text") + " AND " + kLive;
    // The code is compared with the start of VOUNO, not with VOUTYPE. With "JV" chosen, a line
    // numbered "UnPosted" therefore drops out even if its type is JV.
    if (!typeCode.isEmpty())
        where += " AND v.VOUNO LIKE " + p.bind("type", LikePrefix(typeCode), "text") + " ESCAPE '\\'";
    if (!userPrefix.isEmpty())
        where += " AND v.USERID LIKE " + p.bind("user", LikePrefix(userPrefix), "text") + " ESCAPE '\\'";
    std::vector<VoucherListRow> rows;
    // A line may have NULL on one side; COALESCE counts it as zero, so a voucher with no credits
    // gives the sum 0 and not NULL.
    for (const Row& r : s.con3.rows("SELECT v.VOUTYPE, v.VOUNO, sum(COALESCE(v.DEBIT, 0)) AS DEBIT,"
                                    " sum(COALESCE(v.CREDIT, 0)) AS CREDIT FROM " + s.table("VOUFILE") + " v" + where +
                                        " GROUP BY v.VOUTYPE, v.VOUNO ORDER BY v.VOUTYPE, v.VOUNO",
                                    p.values()))
        rows.push_back({r.text(0), r.text(1), amountText(r.decimal("DEBIT")), amountText(r.decimal("CREDIT"))});
    return rows;
}

std::vector<VoucherDetailRow> VoucherDetail(Session& s, const QDate& date, const QString& exchange,
                                            const QString& voucherNo) {
    std::vector<VoucherDetailRow> rows;
    // The values stand in the order of the placeholders: date, number, exchange. The letter's
    // query takes the exchange second, so the two lists cannot be swapped.
    for (const Row& r : s.con3.rows("SELECT v.BANKCASHCD, substr(v.NARR, 1, 35), v.CHQNO, COALESCE(v.DEBIT, 0)"
                                    " AS DEBIT, COALESCE(v.CREDIT, 0) AS CREDIT FROM " + s.table("VOUFILE") + " v WHERE"
                                    " v.VOUDATE = $1::date AND v.VOUNO = $2::text AND v.EXCHANGE = $3::text AND " +
                                        QString(kLive) + " ORDER BY v.ROW_ID",
                                    {date, voucherNo, exchange}))
        rows.push_back({r.text(0), r.text(1), r.text(2), amountText(r.decimal("DEBIT")), amountText(r.decimal("CREDIT"))});
    return rows;
}

report::Report VoucherLetter(Session& s, const QDate& date, const QString& exchange, const QString& voucherNo) {
    using report::Field;
    using report::SumScope;
    report::Report r;
    r.title = "Voucher Printing";
    // The line's own ACNO goes before the master's BANKACNO1, and an empty string counts as
    // missing. Our account number in the letter comes from the REMARKS of the bank's master row.
    // The client and bank joins drop a line whose code has no master row; the LEFT JOIN keeps one
    // whose exchange has no COMPANY row.
    r.table = report::ReportTable::fromQuery(
        s.con3,
        "SELECT row_number() OVER (ORDER BY v.ROW_ID) AS SRNO, v.CLIENTCODE, p.PAR_NAME AS CLIENTNAME,"
        " COALESCE(NULLIF(v.ACNO, ''), p.BANKACNO1) AS ACCOUNT, v.DEBIT, b.PAR_NAME AS BANKNAME, b.PAR_ADD1,"
        " b.PAR_ADD2, b.PAR_ADD3, b.KEYPERSON, b.REMARKS AS BANK_ACCOUNTNO, a.COMPANY, v.VOUDATE FROM " +
            s.table("VOUFILE") + " v JOIN " + OneClientRows(s, "PAR_NAME, BANKACNO1") +
            " p ON p.PAR_CODE = v.CLIENTCODE JOIN " +
            OneClientRows(s, "PAR_NAME, PAR_ADD1, PAR_ADD2, PAR_ADD3, KEYPERSON, REMARKS") +
            " b ON b.PAR_CODE = v.BANKCASHCD LEFT JOIN " + LatestParaRows(s, "COMPANY") +
            " a ON a.EXCHANGE = v.EXCHANGE WHERE v.VOUDATE = $1::date AND v.EXCHANGE = $2::text AND v.VOUNO = $3::text"
            " AND " + QString(kLive) + " ORDER BY v.ROW_ID",
        {date, exchange, voucherNo});
    // 80 characters at 10 an inch take 8 inches, within the 8.27 of A4. The positions below are
    // counted against this width.
    constexpr int width = 80;
    report::Layout& l = r.layout;
    l.cpi = 10;
    l.linesPerPage = 60;
    l.width = width;
    report::Group letter;
    letter.keys = {"BANKNAME"};
    letter.header = {
        {Field::text("Date : ", 60), Field::date("VOUDATE", 67)},
        {},
        {Field::text("To,", 0)},
        {Field::text("The Manager,", 0)},
        {Field::value("BANKNAME", 0, 60)},
        {Field::value("PAR_ADD1", 0, 60)},
        {Field::value("PAR_ADD2", 0, 60)},
        {Field::value("PAR_ADD3", 0, 60)},
        {Field::text("Kind Attn. : ", 0), Field::value("KEYPERSON", 13, 50)},
        {},
        {Field::text("Dear Sir,", 0)},
        {},
        {Field::text("Please transfer the amounts below from our account no. ", 0),
         Field::value("BANK_ACCOUNTNO", 56, 24)},
        {Field::text("to the accounts of the following parties:", 0)},
        {},
        {Field::fill('-', 0, width)},
        {Field::text("Sr.", 0), Field::text("Code", 5), Field::text("Name", 17), Field::text("Account No", 49),
         Field::text("Amount", 68, 12).right()},
        {Field::fill('-', 0, width)},
    };
    // The total takes 14 places from 66 and the amounts 12 from 68, so both end at 80 and the
    // larger sum has two more digits of room.
    letter.footer = {
        {Field::fill('-', 0, width)},
        {Field::text("Total", 0), Field::sum("DEBIT", SumScope::Group, 66, 14, 2).right()},
        {Field::fill('-', 0, width)},
        {},
        {Field::text("Kindly debit our account with the total and oblige.", 0)},
        {},
        {Field::text("Yours faithfully,", 0)},
        {Field::text("For ", 0), Field::value("COMPANY", 4, 60)},
        {},
        {},
        {Field::text("Authorised Signatory", 0)},
    };
    l.groups = {letter};
    // The starts 0, 5, 17, 49 and 68 repeat those of the heading line, and the widths leave one
    // blank between columns: the code fills 5 to 15 and the name begins at 17. Move a heading and
    // its field together.
    l.detail = {{Field::value("SRNO", 0, 4), Field::value("CLIENTCODE", 5, 11), Field::value("CLIENTNAME", 17, 31),
                 Field::value("ACCOUNT", 49, 18), Field::number("DEBIT", 68, 12, 2).right()}};
    return r;
}

// The comparison is exact: a small "y" or a blank answers false.
bool UsesVoucherPrintScript(Session& s) {
    return s.con3.scalarText("SELECT PRINTVOUSCRIPT FROM " + s.table("PARAMETERS") + " LIMIT 1") == "Y";
}

void PrintVouchers(Session& s, const VoucherSelection& selection) {
    report::writeText(report::paginate(VouReport(s, selection, 12, kVoucherLinesPerPage)), reportTextPath());
    const QString printer = VoucherPrinterName(s, QPrinterInfo::availablePrinterNames());
    // A process gets its environment when it starts, so PRINTER has to be set before the script is
    // run. When none of the wanted printers is installed the name is empty and PRINTER keeps the
    // value it had.
    if (!printer.isEmpty()) qputenv("PRINTER", printer.toLocal8Bit());
    const StartResult started = StartPrintScript(voucherPrintScript(UsesVoucherPrintScript(s)));
    if (!started.started())
        throw std::runtime_error(("The vouchers could not be printed: " + started.error).toStdString());
}

}  // namespace tarvex
