/*
 * Builds the SQL of the bank book and the cash book, and turns the rows into laid-out reports or a
 * text file. The options go to BankBookQuery() or CashBookQuery(), whose statement and parameters
 * belong together; ShowBankBook() and ShowCashBook() run them on con3 and attach a layout from
 * bookLayout(), and ExportBookText() pages a report to a file. The SQL gives no balance for each
 * row: the bank book's layout adds up TOTAL line by line, so the order of the rows decides the
 * balance printed beside each.
 */
#include "accounts/bank_book.h"

#include "accounts/ledger_query.h"
#include "common/text_columns.h"
#include "masters/client_tables.h"
#include "platform/named_sql.h"
#include "platform/print_route.h"
#include "platform/report/paginator.h"
#include "platform/report/report_export.h"
#include "platform/session.h"

#include <QStringList>

namespace tarvex {

using namespace report;

// BankBookQuery() selects these names from the union of its parts. A union takes its column names
// from the first part, here openingPart(), so the other parts must match it in number, order and
// type, not in name.
const QStringList kBankBookColumns = {"WDATE", "PARTY_CD", "PAR_NAME", "CLIENTCODE", "CLIENTNAME", "NARR", "DEBIT",
                                      "CREDIT", "BILLNO", "CHQNO", "VOU", "OPENBAL", "TOTAL", "VALUE_DATE"};

namespace {

LedgerSelection bankSelection(const BankBookOptions& o) {
    LedgerSelection sel;
    sel.account = o.bank;
    sel.exchange = o.exchange;
    sel.from = o.from;
    sel.to = o.to;
    sel.kind = LineKind::BankEntries;
    return sel;
}

QString andVoucher(SqlParams& p, const BankBookOptions& o, const QString& column) {
    if (o.voucherNo.isEmpty()) return {};
    return " AND " + column + " = " + p.shared("book.voucherNo", o.voucherNo, "text");
}

QString andCondition(const QString& condition) { return condition.isEmpty() ? QString() : " AND " + condition; }

// Each part's rows carry PART and SEQ after the fourteen columns: the order of the lines when not by date.
QString openingPart(SqlParams& p, const LedgerQuery& q, const BankBookOptions& o) {
    const QString from = p.shared("ledger.from", o.from, "date");
    // The line is dated the day before the period, so it also comes first when ordering by date: a
    // book from 1 April opens with 31 March. The opening amount goes into TOTAL, which starts the
    // running balance, while DEBIT and CREDIT are 0 so the period's totals leave it out.
    return "SELECT (" + from + " - 1) AS WDATE, o.PARTY_CD::text AS PARTY_CD, " +
           p.shared("book.bankName", o.bankName, "text") +
           " AS PAR_NAME, NULL::text AS CLIENTCODE, NULL::text AS CLIENTNAME, 'Opening Balance'::text AS NARR,"
           " 0::numeric AS DEBIT, 0::numeric AS CREDIT, NULL::text AS BILLNO, '0'::text AS CHQNO, NULL::text AS VOU,"
           " COALESCE(o.OPENING, 0) AS OPENBAL, COALESCE(o.OPENING, 0) AS TOTAL, CURRENT_DATE AS VALUE_DATE,"
           " 0 AS PART, 0::bigint AS SEQ\n  FROM (" + q.openingSql(p) + ") o";
}

// The bank's voucher rows, each paired with one voucher line: rows and lines are numbered within the match key
// (control number, exchange, cheque, the bank's debit and credit), so lines that agree in all of it are listed
// once for each of the bank's rows, never once for each pair. On a line where the bank is the line's own account
// the contra is the voucher's own bank.
QString ledgerRowsPart(const Session& s, SqlParams& p, const LedgerQuery& q, const BankBookOptions& o) {
    const QString bank = p.shared("book.bank", o.bank, "text");
    // N numbers the rows that share one match key. With two debits of 500 under one control number
    // and cheque, the rows get 1 and 2, their voucher lines get 1 and 2 as well, and the join on N
    // gives two lines instead of four. A missing cheque number counts as 0 on both sides, because
    // NULL would never compare equal.
    const QString rows =
        "SELECT l.*, COALESCE(l.CHQNO::numeric, 0) AS CHQ, row_number() OVER (PARTITION BY l.CONTROLNO, l.EXCHANGE,"
        " COALESCE(l.CHQNO::numeric, 0), l.DEBIT, l.CREDIT ORDER BY l.ROW_ID) AS N\n  FROM (" + q.linesSql(p) +
        ") l WHERE true" + andVoucher(p, o, "l.BILLNO");
    const QString lineColumns = "f.ROW_ID, f.CLIENTCODE, f.BANKCASHCD, f.NARR, f.CONTROLNO, f.EXCHANGE,"
                                " COALESCE(f.CHQNO, 0) AS CHQ";
    const QString voufile = s.table("VOUFILE");
    // Voucher lines are turned to the bank's point of view before matching. SIDE 0 swaps the
    // amounts, so a client's debit of 500 is the bank's credit of 500; SIDE 1, for lines posted to
    // the bank's own code, keeps them. Ordering by SIDE first gives the swapped readings the lower
    // numbers. Both take only the control numbers found in bank_rows.
    const QString lines =
        "SELECT c.*, row_number() OVER (PARTITION BY c.CONTROLNO, c.EXCHANGE, c.CHQ, c.BANK_DEBIT, c.BANK_CREDIT"
        " ORDER BY c.SIDE, c.ROW_ID) AS N FROM (\n"
        "SELECT 0 AS SIDE, " + lineColumns + ", COALESCE(f.CREDIT, 0) AS BANK_DEBIT, COALESCE(f.DEBIT, 0) AS BANK_CREDIT"
        " FROM " + voufile + " f WHERE (f.BANKCASHCD = " + bank + " OR f.CLIENTCODE = " + bank + ")"
        " AND f.CONTROLNO IN (SELECT CONTROLNO FROM bank_rows)\n"
        "UNION ALL\n"
        "SELECT 1, " + lineColumns + ", COALESCE(f.DEBIT, 0), COALESCE(f.CREDIT, 0)"
        " FROM " + voufile + " f WHERE f.CLIENTCODE = " + bank +
        " AND f.CONTROLNO IN (SELECT CONTROLNO FROM bank_rows)) c";
    // The WITH stands inside the subquery because the text in lines refers to bank_rows. SIDE
    // picks the contra account. TOTAL is credit less debit, so a credit raises the balance: from
    // 1000, a debit of 300 leads to 700.
    return "SELECT r.WDATE, r.PARTY_CD::text, bm.PAR_NAME::text, (CASE WHEN r.SIDE = 1 THEN r.BANKCASHCD ELSE"
           " r.CLIENTCODE END)::text, r.NARR::text, r.LINE_NARR::text, r.DEBIT, r.CREDIT, r.BILLNO::text, r.CHQNO,"
           " to_char(r.WDATE, 'YYYYMMDD'), 0::numeric, r.CREDIT - r.DEBIT, r.VALUE_DATE, 1, r.ROW_ID\n"
           "  FROM (WITH bank_rows AS (" + rows + ")\n"
           "        SELECT b.*, x.SIDE, x.CLIENTCODE, x.BANKCASHCD, x.NARR AS LINE_NARR FROM bank_rows b JOIN (" +
           lines + ") x ON x.CONTROLNO = b.CONTROLNO AND x.EXCHANGE = b.EXCHANGE AND x.CHQ = b.CHQ"
           " AND x.BANK_DEBIT = b.DEBIT AND x.BANK_CREDIT = b.CREDIT AND x.N = b.N) r\n"
           "  JOIN " + OneClientRows(s, "PAR_NAME") + " bm ON bm.PAR_CODE = r.PARTY_CD";
}

// Format-2's voucher lines of the bank, on either side, and the bank's ledger rows that no voucher made.
QString voucherLinesParts(const Session& s, SqlParams& p, const LedgerQuery& q, const BankBookOptions& o) {
    const QString bank = p.shared("book.bank", o.bank, "text");
    const QString bankName = p.shared("book.bankName", o.bankName, "text");
    const QString period = " BETWEEN " + p.shared("ledger.from", o.from, "date") + " AND " +
                           p.shared("ledger.to", o.to, "date");
    // Shared by the two voucher parts below, so both cover the same period, exchange and voucher
    // number and take only numbers beginning with B.
    const QString lineConditions = " AND f.VOUNO LIKE 'B%' AND f.VOUDATE" + period +
                                   andCondition(q.exchangeCondition(p, "f.EXCHANGE")) +
                                   andVoucher(p, o, "f.VOUNO");
    const QString voufile =
        s.table("VOUFILE") + " f JOIN " + OneClientRows(s, "PAR_NAME") + " m ON m.PAR_CODE = f.CLIENTCODE";
    // %1 is the debit and credit pair, %2 the amount for TOTAL, %3 the PART number. %2 must be
    // credit less debit in the order %1 gives them, or the running balance parts from the columns
    // beside it.
    const QString common = ", f.NARR::text, %1, f.VOUNO::text, f.CHQNO::text, to_char(f.VOUDATE, 'YYYYMMDD'),"
                           " 0::numeric, %2, f.ENTRYDATE::date, %3, f.ROW_ID";
    const QString dr = "COALESCE(f.DEBIT, 0)", cr = "COALESCE(f.CREDIT, 0)";
    // Where the bank is BANKCASHCD the line's amounts are swapped: a debit of 500 to the client
    // gives the bank a credit of 500 and a TOTAL of +500. Where the bank is CLIENTCODE they stay
    // as they are, and the LEFT JOIN keeps a line whose other account has no master row. The last
    // part takes ledger rows whose type isn't 'V'; its COALESCE calls matter, since a NULL type or
    // narration would make the condition NULL and drop the row.
    return "SELECT f.VOUDATE, f.BANKCASHCD::text, " + bankName + ", f.CLIENTCODE::text, m.PAR_NAME::text" +
           common.arg(cr + ", " + dr, dr + " - " + cr, "2") + "\n  FROM " + voufile +
           " WHERE f.BANKCASHCD = " + bank + lineConditions +
           "\nUNION ALL\n"
           "SELECT f.VOUDATE, f.CLIENTCODE::text, " + bankName + ", f.BANKCASHCD::text, own.PAR_NAME::text" +
           common.arg(dr + ", " + cr, cr + " - " + dr, "3") + "\n  FROM " + voufile + " LEFT JOIN " +
           OneClientRows(s, "PAR_NAME") + " own ON own.PAR_CODE = f.BANKCASHCD WHERE f.CLIENTCODE = " + bank +
           lineConditions +
           "\nUNION ALL\n"
           // A row without a type is no voucher row: it is listed, so the balance holds every row. An opening-balance
           // row dated inside the period stands in the opening line already.
           "SELECT t.WDATE, t.PARTY_CD::text, " + bankName + ", NULL::text, NULL::text, t.NARR::text,"
           " COALESCE(t.DEBIT, 0), COALESCE(t.CREDIT, 0), t.BILLNO::text, t.CHQNO::text, to_char(t.WDATE, 'YYYYMMDD'),"
           " 0::numeric, COALESCE(t.CREDIT, 0) - COALESCE(t.DEBIT, 0), t.VALUE_DATE, 4, t.ROW_ID\n  FROM " +
           s.table("PARTYTRN") + " t JOIN " + OneClientRows(s, "PAR_NAME") + " bm ON bm.PAR_CODE = t.PARTY_CD"
           " WHERE t.PARTY_CD = " + bank + " AND COALESCE(t.TRN_TYPE, '') <> 'V'"
           " AND NOT COALESCE(t.NARR LIKE 'Op.Bal%', false) AND t.WDATE" + period +
           andCondition(q.exchangeCondition(p, "t.EXCHANGE")) + andVoucher(p, o, "t.BILLNO");
}

}  // namespace

QStringList BankNames(Session& s) {
    QStringList names;
    // By name, so the list keeps one order; a name once, however often the master holds its account.
    for (const Row& r : s.con3.rows("SELECT DISTINCT PAR_NAME FROM " + s.table("PARTYMST") +
                                    " WHERE GROUPLEVEL1 LIKE 'Bank%' AND COALESCE(PAR_NAME, '') <> '' ORDER BY PAR_NAME"))
        names << r.text(0);
    return names;
}

// Of several accounts of one name, a bank account as the box lists them first, then the lowest code: a client
// bearing a bank's name under a lower code would otherwise have its ledger shown as the bank's book.
QString BankCode(Session& s, const QString& name) {
    // The COALESCE is needed for the order: PostgreSQL puts NULL first in a descending sort, so an
    // account without a group would come ahead of the bank.
    const std::optional<Row> r = s.con3.firstRow("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                                     " WHERE PAR_NAME = $1::text"
                                                     " ORDER BY COALESCE(GROUPLEVEL1 LIKE 'Bank%', false) DESC, PAR_CODE"
                                                     " LIMIT 1",
                                                 {name});
    return r ? r->text(0) : QString();
}

void BookFinancialYear(Session& s, const QString& exchange, QDate& from, QDate& to) {
    const std::optional<Row> r = s.con3.firstRow(
        "SELECT FINYRFROM, FINYRTO FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text LIMIT 1", {exchange});
    // Without a row for the exchange, both dates keep what the caller put in them.
    if (!r) return;
    if (r->date(0).isValid()) from = r->date(0);
    if (r->date(1).isValid()) to = r->date(1);
}

BankBookStatement BankBookQuery(const Session& s, const BankBookOptions& o) {
    SqlParams p;
    const LedgerQuery q(s, bankSelection(o));
    const QString opening = openingPart(p, q, o);
    const QString lines = o.format2 ? voucherLinesParts(s, p, q, o) : ledgerRowsPart(s, p, q, o);
    // PART and SEQ settle the order of lines within one day. Without the date, Format-2 lists all
    // of part 2, then 3, then 4, each by ROW_ID, and the running balance follows that order.
    const QString sql = "SELECT " + kBankBookColumns.join(", ") + " FROM (\n" + opening + "\nUNION ALL\n" + lines +
                        "\n) book ORDER BY " + (o.orderByDate ? "WDATE, " : "") + "PART, SEQ";
    return {sql, p.values()};
}

QString BookPeriodText(const QDate& from, const QDate& to) {
    return from.toString("dd-MMM-yyyy") + " To " + to.toString("dd-MMM-yyyy");
}

namespace {

Layout bookLayout(const QString& title, const QString& period, bool valueDate, bool withBalance) {
    // The amounts hold a bank's crores: debit and credit to a thousand crore, the balance with its mark too.
    const int voucher = valueDate ? 68 : 70;
    // Each column starts from the one before it, with a gap of one: debit takes 14 of its 15
    // places. The narration also ends one short of the voucher number in both forms: 44 + 25 = 69
    // before 70, or 44 + 23 = 67 before 68 with value dates.
    constexpr int kCheque = 70 + kVoucherNumberWidth + 1;
    constexpr int kDebit = kCheque + 11;
    constexpr int kCredit = kDebit + 15;
    constexpr int kBalance = kCredit + 15;
    constexpr int kWidth = kBalance + 18;
    Layout l;
    l.cpi = 12;
    l.linesPerPage = 60;
    l.width = kWidth;
    // Text13 holds the period.
    l.pageHeader = {
        Line{Field::value("PAR_NAME", 0, 40).strong(), Field::text(title, 50, 30).centred().strong(),
             Field::pageNumber(kWidth - 20, 20).right()},
        Line{Field::text(period, 0, 40)},
        Line{Field::fill('-', 0, kWidth)},
        Line{Field::text("Date", 0), Field::text("Particulars", 11), Field::text("Narration", 44),
             Field::text("Vou. No.", voucher), Field::text("Chq. No.", kCheque),
             Field::text("Debit", kDebit, 14).right(), Field::text("Credit", kCredit, 14).right(),
             withBalance ? Field::text("Balance", kBalance, 18).right() : Field::text("", kBalance)},
        Line{Field::fill('-', 0, kWidth)},
    };
    Group bank;
    bank.name = "bank";
    bank.keys = {"PARTY_CD"};
    bank.footer = {
        Line{Field::fill('-', kDebit, kWidth - kDebit)},
        Line{Field::text("Total", 44), Field::sum("DEBIT", SumScope::Group, kDebit, 14, 2).blankZero(),
             Field::sum("CREDIT", SumScope::Group, kCredit, 14, 2).blankZero()},
    };
    // The same running sum as on the detail lines, printed after the last of them, so it is the
    // closing balance. It has to be added before l.groups takes its copy of the group.
    if (withBalance)
        bank.footer.lines.back().fields.push_back(Field::runningSum("TOTAL", "bank", kBalance, 18, 2).drCrMarked());
    l.groups = {bank};
    Line detail{Field::date("WDATE", 0), Field::value("CLIENTCODE", 11, 10), Field::value("CLIENTNAME", 22, 21),
                Field::value("NARR", 44, valueDate ? 23 : 25), Field::value("BILLNO", voucher, kVoucherNumberWidth),
                Field::value("CHQNO", kCheque, 10), Field::number("DEBIT", kDebit, 14, 2).blankZero(),
                Field::number("CREDIT", kCredit, 14, 2).blankZero()};
    if (withBalance) detail.fields.push_back(Field::runningSum("TOTAL", "bank", kBalance, 18, 2).drCrMarked());
    l.detail = {detail};
    // Added after l.detail is assigned, as the assignment would overwrite it. Each entry then
    // takes two lines, with the value date under the narration.
    if (valueDate) l.detail.lines.push_back(Line{Field::text("Value date", 44), Field::date("VALUE_DATE", 56)});
    return l;
}

}  // namespace

Layout BankBookRp(const QString& title, const QString& period, bool withBalance) {
    return bookLayout(title, period, false, withBalance);
}

Layout BankBookRp_New_1(const QString& period) { return bookLayout("Bank Book", period, true, true); }

// Pairs ledger rows with voucher lines by number as the bank book does, but with the amounts
// swapped throughout and no cheque number in the key: two credits of 200 under one control number
// get N 1 and 2 and meet the lines with a debit of 200 numbered 1 and 2. The row's own narration
// goes out as CLIENTNAME and the voucher line's as NARR.
BankBookStatement CashBookQuery(const Session& s, const CashBookOptions& o) {
    SqlParams p;
    LedgerSelection sel;
    sel.account = o.account;
    sel.exchange = o.exchange;
    sel.from = o.from;
    sel.to = o.to;
    sel.kind = LineKind::Vouchers;
    const LedgerQuery q(s, sel);
    // A row's mirror line carries its credit as debit and its debit as credit.
    const QString sql =
        "WITH account_rows AS (SELECT l.*, l.CREDIT AS MIRROR_DEBIT, l.DEBIT AS MIRROR_CREDIT, row_number() OVER (PARTITION BY"
        " l.CONTROLNO, l.EXCHANGE, l.CREDIT, l.DEBIT ORDER BY l.ROW_ID) AS N FROM (" + q.linesSql(p) + ") l),\n"
        "mirror_lines AS (SELECT f.CLIENTCODE, f.NARR, f.VOUDATE, f.CONTROLNO, f.EXCHANGE, COALESCE(f.DEBIT, 0) AS MIRROR_DEBIT,"
        " COALESCE(f.CREDIT, 0) AS MIRROR_CREDIT, row_number() OVER (PARTITION BY f.CONTROLNO, f.EXCHANGE,"
        " COALESCE(f.DEBIT, 0), COALESCE(f.CREDIT, 0) ORDER BY f.ROW_ID) AS N FROM " + s.table("VOUFILE") +
        " f WHERE f.CONTROLNO IN (SELECT CONTROLNO FROM account_rows))\n"
        "SELECT r.WDATE, " + p.shared("book.account", o.account, "text") + " AS PARTY_CD, m.PAR_NAME::text AS PAR_NAME,"
        " v.CLIENTCODE::text AS CLIENTCODE, r.NARR::text AS CLIENTNAME, v.NARR::text AS NARR, r.DEBIT, r.CREDIT,"
        " r.BILLNO::text AS BILLNO, r.CHQNO\n"
        "  FROM account_rows r JOIN " + OneClientRows(s, "PAR_NAME") + " m ON m.PAR_CODE = r.PARTY_CD\n"
        "  LEFT JOIN mirror_lines v ON v.CONTROLNO = r.CONTROLNO AND v.EXCHANGE = r.EXCHANGE AND v.MIRROR_DEBIT = r.MIRROR_DEBIT"
        " AND v.MIRROR_CREDIT = r.MIRROR_CREDIT AND v.N = r.N\n"
        " ORDER BY COALESCE(v.VOUDATE, r.WDATE), r.WDATE, r.ROW_ID";
    return {sql, p.values()};
}

report::Report ShowCashBook(Session& s, const CashBookOptions& o) {
    const BankBookStatement st = CashBookQuery(s, o);
    Report r;
    r.title = "Cash Book";
    r.table = ReportTable::fromQuery(s.con3, st.sql, st.params);
    // No balance here: CashBookQuery() gives no TOTAL column for the running sum to add up.
    r.layout = BankBookRp("Cash Book", BookPeriodText(o.from, o.to), false);
    return r;
}

// The book comes by value, so the new page length and pitch don't reach the report the caller may
// still be showing.
QString ExportBookText(report::Report book, int cpi) {
    book.layout.linesPerPage = 60;
    book.layout.cpi = cpi;
    const QString path = reportTextPath();
    exportDocument(paginate(book), path, ExportFormat::Text);
    return path;
}

QString CashBookExport(const report::Report& book) { return ExportBookText(book, 16); }

report::Report ShowBankBook(Session& s, const BankBookOptions& o) {
    const BankBookStatement st = BankBookQuery(s, o);
    const QString period = BookPeriodText(o.from, o.to);
    Report r;
    r.title = "Financial Ledger ";
    r.table = ReportTable::fromQuery(s.con3, st.sql, st.params);
    r.layout = o.newLayout ? BankBookRp_New_1(period) : BankBookRp("Bank Book", period);
    return r;
}

// Runs the query anew from the options, unlike CashBookExport(), which writes a report already
// made.
QString BankBookExport(Session& s, const BankBookOptions& o) { return ExportBookText(ShowBankBook(s, o), 12); }

}  // namespace tarvex
