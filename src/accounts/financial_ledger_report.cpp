/*
 * Turns a ledger statement into a paginated report definition with one page group per account.
 * ComFinledSql wraps the statement to put its rows in print order, and ComFinledReport pairs the
 * rows with a layout whose optional parts are switched by flags on the first row. ComFinled joins
 * the two by running the query on the session's connection, while a caller that already holds
 * ordered rows can use ComFinledReport directly. Grouping, page numbers and running balances all
 * depend on that order.
 */
#include "accounts/financial_ledger.h"

#include "common/text_columns.h"
#include "platform/session.h"

namespace tarvex {

using report::Band;
using report::Field;
using report::Group;
using report::Layout;
using report::Line;
using report::SumScope;

namespace {

// The balance column sets the width: it starts at 110 and takes 18 characters, which ends at 128.
constexpr int kWidth = 128;
// The group, its page number and the running balances refer to each other by this name, so they
// must share one spelling.
const QString kAccount = QStringLiteral("account");

// Columns: date 0, particulars 11, bill 46, cheque 69, debit 80, credit 95, balance 110; the debits and credits
// of an account's year run to a thousand crore (the clearing account, a bank); a day's bill of a ten-character
// code has the widest bill number.
Line amountsLine(const QString& caption) {
    // The closing balance is the running sum of Total at the end of the account, the same sum the
    // detail lines show, so it agrees with the last line printed. Debit ends at 94 and credit at
    // 109, which leaves one blank before the next column.
    return Line{Field::text(caption, 11), Field::sum("Debit", SumScope::Group, 80, 14, 2),
                Field::sum("Credit", SumScope::Group, 95, 14, 2),
                Field::runningSum("Total", kAccount, 110, 18, 2).drCrMarked().strong()};
}

// Adds the column over all rows of the account. A balance that stands on one row and is zero
// elsewhere prints as it is; repeated on three rows it would print three times over.
Line balanceLine(const QString& caption, const QString& column) {
    Field balance = Field::sum(column, SumScope::Group, 110, 18, 2);
    balance.drCrMarked();
    return Line{Field::text(caption, 11), balance};
}

Layout layoutFor(const QString& firm, bool ack, bool footerNote, bool cashIncluded) {
    Layout l;
    l.cpi = 15;
    l.linesPerPage = 60;
    l.width = kWidth;
    l.pageHeader = {
        Line{Field::text(firm, 0, kWidth).centred().strong()},
        Line{Field::text("Financial Ledger From", 0), Field::date("FDate", 22, 10), Field::text("To", 33),
             Field::date("TDate", 36, 10), Field::groupPageNumber(kAccount, 110, 18).right()},
        Line{Field::fill('=', 0, kWidth)},
    };
    Group account;
    account.name = kAccount;
    // A new page begins when the code changes from one row to the next, so the rows must arrive
    // with each account's lines together.
    account.keys = {"PARTY_CD"};
    account.newPage = true;
    account.header = {
        Line{Field::text("Client :", 0), Field::value("PARTY_CD", 9, 10), Field::value("PAR_NAME", 20, 50).strong()},
        Line{Field::value("ADD1", 9, 80)},
        Line{Field::value("ADD2", 9, 80)},
        Line{Field::text("Phone :", 0), Field::value("PHNOS", 9, 40)},
        Line{},
        Line{Field::text("Date", 0), Field::text("Particulars", 11), Field::text("Bill No", 46),
             Field::text("Chq No", 69), Field::text("Debit", 80, 14).right(), Field::text("Credit", 95, 14).right(),
             Field::text("Balance", 110, 18).right()},
        Line{Field::fill('-', 0, kWidth)},
    };
    account.footer = {Line{Field::fill('-', 0, kWidth)}, amountsLine("Closing Balance"),
                      balanceLine("Margin A/c Balance", "MARGIN_BAL")};
    if (cashIncluded) account.footer.lines.push_back(balanceLine("Cash Margin A/c Balance", "CashBal"));
    // This band belongs to the account's last page only, so the footer text and the lines to sign
    // do not repeat on a ledger of several pages.
    account.lastPageBand = {Line{Field::value("ReportMsg", 0, kWidth).wrapped()}};
    if (ack) {
        account.lastPageBand.lines.push_back(Line{});
        account.lastPageBand.lines.push_back(
            Line{Field::text("We confirm the above balance as correct.", 0)});
        account.lastPageBand.lines.push_back(Line{});
        account.lastPageBand.lines.push_back(
            Line{Field::fill('_', 0, 30), Field::text("Date :", 60), Field::fill('_', 67, 15)});
        account.lastPageBand.lines.push_back(Line{Field::text("Signature of the client", 0)});
    }
    if (footerNote) account.lastPageBand.lines.push_back(Line{Field::text("E. & O.E.", 0)});
    l.groups = {account};
    // The positions repeat those of the column headings above and must be moved together with
    // them. Narration fills 11 to 44, the cheque number 69 to 78, and the bill number must end
    // before 69.
    l.detail = {Line{Field::date("WDATE", 0, 10), Field::value("NARR", 11, 34), Field::value("BILLNO", 46, kBillNumberWidth),
                     Field::value("CHQNO", 69, 10), Field::number("Debit", 80, 14, 2),
                     Field::number("Credit", 95, 14, 2),
                     Field::runningSum("Total", kAccount, 110, 18, 2).drCrMarked()}};
    return l;
}

}  // namespace

// False sorts before true, so the opening row, whose narration is not distinct from the marker,
// comes first. A missing narration compares as distinct and stays among the lines. The margin
// balance gets a second name because f.* already returns MARGINBAL, which may be null.
QString ComFinledSql(const LedgerStatement& statement) {
    // By account, its opening row first, then by date as written.
    return "SELECT f.*, COALESCE(f.MARGINBAL, 0) AS MARGIN_BAL FROM (" + statement.sql +
           ") f ORDER BY f.PARTY_CD, f.NARR IS DISTINCT FROM '***Opening Balance', f.WDATE, f.BILLNO";
}

report::Report ComFinledReport(const QString& firm, report::ReportTable table) {
    report::Report r;
    r.title = QStringLiteral("Financial Ledger");
    r.table = std::move(table);
    // Reads r.table, since the parameter has already been moved from. Only the first row is asked,
    // so the flags hold for the whole report, and an empty table switches every optional part off.
    const auto flag = [&](const char* column) {
        const int c = r.table.columnIndex(column);
        return r.table.rowCount() > 0 && r.table.row(0)[c].toString() == QLatin1String("Y");
    };
    r.layout = layoutFor(firm, flag("ACK"), flag("Footernote"), flag("INCDCASH"));
    return r;
}

report::Report ComFinled(Session& s, const LedgerStatement& statement) {
    return ComFinledReport(s.CompanyName,
                           report::ReportTable::fromQuery(s.con3, ComFinledSql(statement), statement.params));
}

}  // namespace tarvex
