/*
 * Turns one selection of accounts, dates and row filters into SQL for opening balances, ledger
 * lines, period totals and net balances, and streams the lines with a running balance. Net amounts
 * are credit less debit, so a positive figure is a credit balance. Sums come from the day totals
 * in BALANCEFILE when no filter needs single rows, otherwise from PARTYTRN; lines come from
 * PARTYTRN. The condition builders return empty text for "no filter", which andAll() drops, and
 * they add their values to the caller's SqlParams, which has to be run together with the finished
 * SQL.
 */
#include "accounts/ledger_query.h"

#include "common/lookups.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/session.h"

#include <QStringList>

#include <utility>

namespace tarvex {

namespace {

// The bill numbers the daily margin rows go by, as a list for IN.
QString dailyMarginBills() { return QString("'%1', '%2'").arg(kDailyMarginBillNo, kDailyMarginOtherBillNo); }

// The condition of each kind of line on PARTYTRN p; empty for every line.
QString kindCondition(LineKind kind) {
    // A row with a NULL bill number fails each of the bill number tests, so it shows up only under
    // kinds that do not look at the number. DateSummary has no condition because it changes how
    // lines are grouped, not which rows are read.
    switch (kind) {
        case LineKind::DailyMtm: return "p.BILLNO LIKE 'DLYMTM%'";
        case LineKind::ExpiryBills: return "substr(p.BILLNO, 1, 6) IN ('DLYEXP', 'MTMEDY')";
        case LineKind::BankEntries: return "p.BILLNO LIKE 'B%' AND p.TRN_TYPE = 'V'";
        case LineKind::CashEntries: return "p.BILLNO LIKE 'C%' AND p.TRN_TYPE = 'V'";
        case LineKind::JournalEntries: return "p.BILLNO LIKE 'JV%' AND p.TRN_TYPE = 'V'";
        case LineKind::Margin: return QString("p.BILLNO = '%1'").arg(kDailyMarginBillNo);
        case LineKind::FoMargin: return "p.BILLNO IN (" + dailyMarginBills() + ")";
        case LineKind::AdditionalMargin: return QString("p.BILLNO = '%1'").arg(kAdditionalMarginBillNo);
        case LineKind::DeliveryBills: return "p.BILLNO LIKE 'DLV%'";
        case LineKind::Vouchers: return "p.TRN_TYPE = 'V'";
        case LineKind::DebitEntries: return "COALESCE(p.DEBIT, 0) <> 0";
        case LineKind::CreditEntries: return "COALESCE(p.CREDIT, 0) <> 0";
        // Narrower than ExpiryBills on one side and wider on the other: it takes the DLYMTM bills
        // but leaves out MTMEDY.
        case LineKind::CoBills: return "substr(p.BILLNO, 1, 6) IN ('DLYMTM', 'DLYEXP')";
        case LineKind::All:
        case LineKind::DateSummary: return {};
    }
    return {};
}

// The bill numbers of margin rows a rule leaves out of the lines, and out of the opening.
QString marginBills(MarginRows rule) {
    // Callers test for MarginRows::In before using the list: its empty text would give "NOT IN
    // ()", which is not valid SQL.
    switch (rule) {
        case MarginRows::OutOfClientLedger: return QString("'%1', '%2'").arg(kDailyMarginBillNo, kAdditionalMarginBillNo);
        case MarginRows::OutOfFinancialLedger: return dailyMarginBills();
        case MarginRows::OutOfBatchLedger: return dailyMarginBills() + QString(", '%1'").arg(kAdditionalMarginBillNo);
        case MarginRows::In: return {};
    }
    return {};
}

QString orderColumn(LineOrder order) {
    // These are column names of the combined rows in statement(), not of PARTYTRN. CHQNO_NUMBER
    // exists there only for sorting, so that cheque 99 comes before cheque 100, which text order
    // would reverse.
    switch (order) {
        case LineOrder::Narration: return "NARR";
        case LineOrder::ValueDate: return "VALUE_DATE";
        case LineOrder::BillNo: return "BILLNO";
        case LineOrder::ChequeNo: return "CHQNO_NUMBER";
        case LineOrder::Date: return "WDATE";
    }
    return "WDATE";
}

QString andAll(const QStringList& conditions) {
    // With nothing left the result is "true", so a WHERE in front of it stays valid. The
    // conditions are joined without brackets, so one that contains an OR has to bring its own.
    QStringList kept;
    for (const QString& c : conditions)
        if (!c.isEmpty()) kept << c;
    return kept.isEmpty() ? QStringLiteral("true") : kept.join("\n   AND ");
}

// The streamed statement's columns, in this order.
enum StreamColumn {
    // Positions in the outer SELECT of statement(), counted from 0. forEachLine() reads by these
    // numbers, so a column added or moved there has to be added or moved here as well, or values
    // land in the wrong fields.
    cAccount, cKind, cDate, cValueDate, cRealDate, cNarr, cBillNo, cChqNo, cTrnType, cTrnFlag, cExchange,
    cControlNo, cRowId, cDebit, cCredit, cOpening
};

}  // namespace

LineKind lineKindOfTypeCode(const QString& code) {
    static const std::pair<const char*, LineKind> kinds[] = {
        {"MTM", LineKind::DailyMtm},        {"EXP", LineKind::ExpiryBills},   {"MARG", LineKind::FoMargin},
        {"BANK", LineKind::BankEntries},    {"CASH", LineKind::CashEntries},  {"JV", LineKind::JournalEntries},
        {"V", LineKind::Vouchers},          {"DEBIT", LineKind::DebitEntries}, {"CREDIT", LineKind::CreditEntries},
        {"DATE", LineKind::DateSummary},    {"ADMG", LineKind::AdditionalMargin}, {"DLV", LineKind::DeliveryBills},
    };
    // The match is exact and case-sensitive. An empty or unknown code falls through to All, which
    // means no filter rather than no lines. Margin and CoBills have no code here and can only be
    // set directly.
    for (const auto& [name, kind] : kinds)
        if (code == QLatin1String(name)) return kind;
    return LineKind::All;
}

LedgerQuery::LedgerQuery(const Session& s, LedgerSelection selection) : s_(s), sel_(std::move(selection)) {}

QString LedgerQuery::bind(SqlParams& p, const QString& name, const QVariant& value, const QString& type) const {
    // Each name stands for one field of the selection, so the opening, the lines and the activity
    // check can ask for "ledger.from" in the same statement and mean the same value.
    return p.shared(name, value, type);
}

// Without a row filter the opening is the day totals' sum: a few rows a day instead of every line.
bool LedgerQuery::openingFromDayTotals() const { return sel_.margin == MarginRows::In; }

QString LedgerQuery::exchangeCondition(SqlParams& p, const QString& column) const {
    // Only the kAllExchanges text lifts the filter; an empty exchange is still compared with the
    // column.
    if (sel_.exchange == QLatin1String(kAllExchanges)) return {};
    return column + " = " + bind(p, "ledger.exchange", sel_.exchange, "text");
}

QString LedgerQuery::accountCondition(SqlParams& p, const QString& alias) const {
    // The alias has to be that of the account master, since the group, branch and name columns are
    // read from it. A single account takes precedence over a range, and a last code without a
    // first one sets no condition.
    const QString a = alias + ".";
    QStringList c;
    if (!sel_.account.isEmpty()) {
        c << a + "PAR_CODE = " + bind(p, "ledger.account", sel_.account, "text");
    } else if (!sel_.firstAccount.isEmpty()) {
        // An empty last code binds NULL, and the range then holds no account.
        c << a + "PAR_CODE BETWEEN " + bind(p, "ledger.firstAccount", sel_.firstAccount, "text") + " AND " +
                 bind(p, "ledger.lastAccount", sel_.lastAccount, "text");
    }
    const std::pair<const QString*, const char*> texts[] = {
        {&sel_.branch, "BRANCHIND"},
        {&sel_.accountGroup, "GROUPCODE"},
        {&sel_.subGroup, "GROUPLEVEL1"},
        {&sel_.clientGroup, "GROUPCLIENT"},
    };
    for (const auto& [value, column] : texts)
        if (!value->isEmpty()) c << a + column + " = " + bind(p, QString("ledger.") + column, *value, "text");
    // A missing name is read as '', which matches none of the prefixes, so an account without a
    // name is kept. Without the COALESCE the test would be NULL and the account would vanish.
    if (sel_.companionAccountsOut)
        c << "COALESCE(" + a + "PAR_NAME, '') NOT LIKE 'DM-%' AND COALESCE(" + a + "PAR_NAME, '') NOT LIKE 'CM-%'"
             " AND COALESCE(" + a + "PAR_NAME, '') NOT LIKE 'SM-%'";
    return andAll(c);
}

namespace {

// The account had day totals in the period; for its lines, day totals that moved.
QString activeCondition(const LedgerQuery& q, SqlParams& p, const QString& table, const QString& alias,
                        bool moving) {
    // The check reads BALANCEFILE for the same period and exchange as the selection. With `moving`
    // set, days whose totals are zero do not count: an account with only such days can still have
    // an opening but lists no lines.
    const LedgerSelection& sel = q.selection();
    if (!sel.activeOnly) return {};
    QString exchange = q.exchangeCondition(p, "a.EXCHANGE");
    return "EXISTS (SELECT 1 FROM " + table + " a WHERE a.PARTY_CODE = " + alias + ".PAR_CODE" +
           " AND a.BDATE BETWEEN " + p.shared("ledger.from", sel.from, "date") + " AND " +
           p.shared("ledger.to", sel.to, "date") +
           (moving ? " AND COALESCE(a.DEBIT, 0) + COALESCE(a.CREDIT, 0) <> 0" : "") +
           (exchange.isEmpty() ? QString() : " AND " + exchange) + ")";
}

}  // namespace

QString LedgerQuery::openingRowConditions(SqlParams& p, const QString& alias) const {
    QStringList c;
    if (sel_.margin == MarginRows::OutOfClientLedger) {
        // A row without a type is no margin row: it counts.
        c << "COALESCE(" + alias + ".TRN_TYPE, '') <> 'M'";
    } else if (sel_.margin != MarginRows::In) {
        // A NULL bill number is compared as ''. Left NULL, NOT IN would give NULL and the row
        // would be missing from the opening.
        c << "COALESCE(" + alias + ".BILLNO, '') NOT IN (" + marginBills(sel_.margin) + ")";
    }
    c << exchangeCondition(p, alias + ".EXCHANGE");
    return andAll(c);
}

QString LedgerQuery::openingRow(const QString& alias) const {
    // The first condition is the opening rows' index's own, so the few rows are read by it.
    const QString rows = alias + ".NARR LIKE 'Op.B%'";
    // "Op.B/F" passes under OpB only, while "Op.Balance" passes under both settings. For a row
    // without narration the result is NULL, not false, so code that negates this condition wraps
    // it in COALESCE.
    return sel_.openingNarration == OpeningNarration::OpB ? rows : rows + " AND " + alias + ".NARR LIKE 'Op.Bal%'";
}

QString LedgerQuery::openingPosting(const QString& alias) const {
    // A voucher's line narrated like an opening (an "Op.Bal transfer" journal) is an entry of its day: listed, and
    // in the opening only of a period after it.
    return openingRow(alias) + " AND COALESCE(" + alias + ".TRN_TYPE, '') <> 'V'";
}

QString LedgerQuery::openingSql(SqlParams& p) const {
    // No rows, but with the usual column names and types, so statement() can still place it in its
    // UNION.
    if (sel_.ignoreOpening) return "SELECT NULL::text AS PARTY_CD, NULL::numeric AS OPENING WHERE false";
    // The opening is the net of everything before the first day plus the opening postings dated
    // within the period; the two date ranges do not overlap, so nothing counts twice. With 500
    // credit before the period and an opening posting of 200 debit inside it, the result is 300.
    // Kind and flag filters are not applied: a list of cash entries still starts from the
    // account's whole balance.
    const QString from = bind(p, "ledger.from", sel_.from, "date");
    const QString to = bind(p, "ledger.to", sel_.to, "date");
    const QString active = activeCondition(*this, p, s_.table("BALANCEFILE"), "m", false);
    const QString master = " JOIN " + OneAccountRows(s_) + " m ON m.PAR_CODE = ";
    QString before;
    // Both branches yield one signed amount per source row and are summed per account at the end.
    // The inner join to the master leaves out codes it does not have, unlike accountsOfMaster().
    if (openingFromDayTotals()) {
        before = "SELECT b.PARTY_CODE AS PARTY_CD, COALESCE(b.CREDIT, 0) - COALESCE(b.DEBIT, 0) AS OPENING\n"
                 "  FROM " + s_.table("BALANCEFILE") + " b" + master + "b.PARTY_CODE\n WHERE " +
                 andAll({"b.BDATE < " + from, exchangeCondition(p, "b.EXCHANGE"), accountCondition(p, "m"), active});
    } else {
        before = "SELECT p.PARTY_CD, COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0) AS OPENING\n"
                 "  FROM " + s_.table("PARTYTRN") + " p" + master + "p.PARTY_CD\n WHERE " +
                 andAll({"p.WDATE < " + from, openingRowConditions(p, "p"), accountCondition(p, "m"), active});
    }
    // Opening rows dated inside the period are no lines: they count here.
    const QString inside = "SELECT p.PARTY_CD, COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0)\n"
                           "  FROM " + s_.table("PARTYTRN") + " p" + master + "p.PARTY_CD\n WHERE " +
                           andAll({openingPosting("p"), "p.WDATE BETWEEN " + from + " AND " + to,
                                   openingRowConditions(p, "p"), accountCondition(p, "m"), active});
    return "SELECT o.PARTY_CD, SUM(o.OPENING) AS OPENING FROM (\n" + before + "\nUNION ALL\n" + inside +
           "\n) o GROUP BY o.PARTY_CD";
}

bool LedgerQuery::movementsFromDayTotals() const {
    // The day totals are read by account, date and exchange only, so any filter on bill number,
    // flag or type needs the single rows. DateSummary passes, because its condition is empty.
    return sel_.margin == MarginRows::In && kindCondition(sel_.kind).isEmpty() && !sel_.flaggedXOut &&
           !sel_.typeORowsOut;
}

// The row filters of the sums on PARTYTRN p: margin bills, flags, kind, type and exchange.
QString LedgerQuery::rowFilters(SqlParams& p, const QString& alias) const {
    QStringList c;
    if (sel_.margin != MarginRows::In)
        c << "COALESCE(" + alias + ".BILLNO, '') NOT IN (" + marginBills(sel_.margin) + ")";
    if (sel_.flaggedXOut) c << "COALESCE(" + alias + ".TRN_FLAG, '') <> 'X'";
    if (sel_.typeORowsOut) c << "COALESCE(" + alias + ".TRN_TYPE, '') <> 'O'";
    // kindCondition() writes its columns with the prefix "p.", so the alias given to this method
    // has to be "p" whenever a kind is set.
    c << kindCondition(sel_.kind);
    c << exchangeCondition(p, alias + ".EXCHANGE");
    return andAll(c);
}

// The sums per account of `inner`, kept for the accounts of the selection. Filtered after summing: a code the
// master lacks keeps its sums when no account filter is set.
QString LedgerQuery::accountsOfMaster(SqlParams& p, const QString& inner, const QString& columns) const {
    // A code the master lacks has NULL in every m column. Comparisons with an account, range,
    // branch or group then reject it, and so does the activity check, but the companion name test
    // lets it through. OneAccountRows must give at most one row per code, or the joined sums would
    // repeat.
    return "SELECT " + columns + " FROM (\n" + inner + "\n) t LEFT JOIN " + OneAccountRows(s_) +
           " m ON m.PAR_CODE = t.PARTY_CD\n WHERE " +
           andAll({accountCondition(p, "m"), activeCondition(*this, p, s_.table("BALANCEFILE"), "m", false)});
}

QString LedgerQuery::totalsSql(SqlParams& p) const {
    // A valid first date selects range mode: the opening is what lies before it and the movements
    // run from it to the last date. Without one the figures are as on the last date, and only
    // opening rows make up the opening.
    const bool range = sel_.from.isValid();
    const QString to = bind(p, "ledger.to", sel_.to, "date");
    const QString from = range ? bind(p, "ledger.from", sel_.from, "date") : QString();
    const QString credit = "COALESCE(%1.CREDIT, 0)", debit = "COALESCE(%1.DEBIT, 0)";
    // As on a date an opening counts whatever its date; a voucher line narrated like one, dated after the date,
    // is a later entry, its other side not counted either.
    const QString laterOpening = "p.TRN_TYPE = 'O'";
    QString rows;
    if (movementsFromDayTotals()) {
        // Summed per account in one pass over the day totals, a few rows an account a day.
        const QString b = "b", before = range ? "b.BDATE < " + from : QString("false");
        // Each day total goes either to the opening or to the movements, split at the first date.
        // For a period from 1 April, 31 March with 500 credit and 200 debit gives an opening of
        // 300, and 2 April with 50 debit gives a movement of 50 debit. Without a first date the
        // opening is 0 here and comes from the rows added below.
        rows = "SELECT b.PARTY_CODE AS PARTY_CD, " +
               (range ? "SUM(CASE WHEN " + before + " THEN " + credit.arg(b) + " - " + debit.arg(b) + " ELSE 0 END)"
                      : QString("0")) +
               " AS OPENING, SUM(" + (range ? "CASE WHEN " + before + " THEN 0 ELSE " + debit.arg(b) + " END" : debit.arg(b)) +
               ") AS DEBIT, SUM(" + (range ? "CASE WHEN " + before + " THEN 0 ELSE " + credit.arg(b) + " END" : credit.arg(b)) +
               ") AS CREDIT\n  FROM " + s_.table("BALANCEFILE") + " b WHERE " +
               andAll({"b.BDATE <= " + to, exchangeCondition(p, "b.EXCHANGE")}) + " GROUP BY b.PARTY_CODE";
        // The opening rows leave the movements for the opening: in range mode those dated inside the period
        // (the earlier ones are in the opening already), as on a date all of them, an opening (type "O") whatever
        // its date.
        const QString moved = range ? QString("true") : "p.WDATE <= " + to;
        // An opening row of 1000 credit in the period adds 1000 to the opening and -1000 to the
        // credits, cancelling what its day total put there. An opening dated after an as-on date
        // adds to the opening only: its day total was not read, so there is nothing to cancel.
        rows += "\nUNION ALL\nSELECT p.PARTY_CD, " + credit.arg("p") + " - " + debit.arg("p") + ", CASE WHEN " + moved +
                " THEN -" + debit.arg("p") + " ELSE 0 END, CASE WHEN " + moved + " THEN -" + credit.arg("p") +
                " ELSE 0 END\n  FROM " + s_.table("PARTYTRN") + " p WHERE " +
                andAll({openingRow("p"),
                        range ? "p.WDATE BETWEEN " + from + " AND " + to : "(" + moved + " OR " + laterOpening + ")",
                        exchangeCondition(p, "p.EXCHANGE")});
    } else {
        // A row without narration makes the test NULL; read as false, it remains a movement.
        // Putting a row in the opening instead of the movements does not alter opening plus
        // credits less debits.
        const QString op = "COALESCE(" + openingRow("p") + ", false)";
        const QString opening = range ? "(p.WDATE < " + from + " OR " + op + ")" : op;
        // The three CASEs share one condition, so a row fills either OPENING or DEBIT and CREDIT,
        // never both. Changing the test in one of them alone would count rows twice or lose them.
        rows = "SELECT p.PARTY_CD, CASE WHEN " + opening + " THEN " + credit.arg("p") + " - " + debit.arg("p") +
               " ELSE 0 END AS OPENING, CASE WHEN " + opening + " THEN 0 ELSE " + debit.arg("p") +
               " END AS DEBIT, CASE WHEN " + opening + " THEN 0 ELSE " + credit.arg("p") + " END AS CREDIT\n  FROM " +
               s_.table("PARTYTRN") + " p WHERE " +
               andAll({range ? "p.WDATE <= " + to : "(p.WDATE <= " + to + " OR (" + op + " AND " + laterOpening + "))",
                       rowFilters(p, "p")});
    }
    // Both branches can return several rows for an account, the day totals because of the
    // correcting rows, so a sum over the union is needed before the master is joined.
    const QString summed = "SELECT u.PARTY_CD, SUM(u.OPENING) AS OPENING, SUM(u.DEBIT) AS DEBIT, SUM(u.CREDIT) AS CREDIT"
                           " FROM (\n" + rows + "\n) u GROUP BY u.PARTY_CD";
    return accountsOfMaster(p, summed, "t.PARTY_CD, t.OPENING, t.DEBIT, t.CREDIT");
}

QString LedgerQuery::balanceSql(SqlParams& p) const {
    // One net figure per account over the dates given, with no separate opening. Either date may
    // be invalid and then sets no limit; with both invalid the whole history is summed.
    const bool dayTotals = movementsFromDayTotals();
    const QString a = dayTotals ? "b" : "p";
    const QString day = dayTotals ? "b.BDATE" : "p.WDATE";
    QStringList c;
    if (sel_.from.isValid()) c << day + " >= " + bind(p, "ledger.from", sel_.from, "date");
    if (sel_.to.isValid()) c << day + " <= " + bind(p, "ledger.to", sel_.to, "date");
    // rowFilters() includes the exchange, so only the day totals need it added on its own.
    c << (dayTotals ? exchangeCondition(p, "b.EXCHANGE") : rowFilters(p, "p"));
    const QString summed = "SELECT " + a + (dayTotals ? ".PARTY_CODE" : ".PARTY_CD") + " AS PARTY_CD, SUM(COALESCE(" +
                           a + ".CREDIT, 0) - COALESCE(" + a + ".DEBIT, 0)) AS BALANCE\n  FROM " +
                           s_.table(dayTotals ? "BALANCEFILE" : "PARTYTRN") + " " + a + " WHERE " + andAll(c) +
                           " GROUP BY 1";
    return accountsOfMaster(p, summed, "t.PARTY_CD, t.BALANCE");
}

QString LedgerQuery::lineConditions(SqlParams& p) const {
    // On the Real basis a row without a REALDATE fails the BETWEEN and is not listed.
    const QString dateColumn = sel_.basis == DateBasis::Real ? "p.REALDATE" : "p.WDATE";
    QStringList c;
    c << dateColumn + " BETWEEN " + bind(p, "ledger.from", sel_.from, "date") + " AND " +
             bind(p, "ledger.to", sel_.to, "date");
    // The COALESCE keeps rows without a bill number. The opening test below needs its own for the
    // same reason: NOT NULL is NULL, which would drop each line without narration.
    if (sel_.margin != MarginRows::In) c << "COALESCE(p.BILLNO, '') NOT IN (" + marginBills(sel_.margin) + ")";
    // Opening-balance postings stand in the opening, never among the lines.
    c << "NOT COALESCE(" + openingPosting("p") + ", false)";
    if (sel_.flaggedXOut) c << "COALESCE(p.TRN_FLAG, '') <> 'X'";
    c << exchangeCondition(p, "p.EXCHANGE");
    c << kindCondition(sel_.kind);
    c << accountCondition(p, "m");
    c << activeCondition(*this, p, s_.table("BALANCEFILE"), "m", true);
    return andAll(c);
}

QString LedgerQuery::linesSql(SqlParams& p) const {
    const QString from = " FROM " + s_.table("PARTYTRN") + " p JOIN " + OneAccountRows(s_) +
                         " m ON m.PAR_CODE = p.PARTY_CD\n WHERE " + lineConditions(p);
    // Lines are merged per account, date and value date, so one day with two value dates gives two
    // lines. The typed NULLs keep the columns the same as in the plain list, because statement()
    // selects them by name from either form.
    if (sel_.kind == LineKind::DateSummary) {
        return "SELECT p.PARTY_CD, p.WDATE, p.VALUE_DATE, NULL::date AS REALDATE, NULL::text AS NARR,"
               " NULL::text AS BILLNO, NULL::text AS CHQNO, NULL::text AS TRN_TYPE, NULL::text AS TRN_FLAG,"
               " NULL::text AS EXCHANGE, NULL::numeric AS CONTROLNO, NULL::bigint AS ROW_ID,"
               " SUM(COALESCE(p.DEBIT, 0)) AS DEBIT, SUM(COALESCE(p.CREDIT, 0)) AS CREDIT\n" +
               from + "\n GROUP BY p.PARTY_CD, p.WDATE, p.VALUE_DATE";
    }
    return "SELECT p.PARTY_CD, p.WDATE, p.VALUE_DATE, p.REALDATE, p.NARR, p.BILLNO, p.CHQNO::text AS CHQNO,"
           " p.TRN_TYPE, p.TRN_FLAG, p.EXCHANGE, p.CONTROLNO, p.ROW_ID,"
           " COALESCE(p.DEBIT, 0) AS DEBIT, COALESCE(p.CREDIT, 0) AS CREDIT\n" + from;
}

// Sums opening rows whatever their date. Rows of zero amount are skipped, but an account whose
// rows cancel out, such as 100 credit and 100 debit, is still returned with an opening of 0.
QString LedgerQuery::openingRowsSql(SqlParams& p) const {
    const QString amount = "COALESCE(p.CREDIT, 0) - COALESCE(p.DEBIT, 0)";
    const QString summed = "SELECT p.PARTY_CD, SUM(" + amount + ") AS OPENING FROM " + s_.table("PARTYTRN") +
                           " p WHERE " + andAll({openingRow("p"), amount + " <> 0", rowFilters(p, "p")}) +
                           " GROUP BY p.PARTY_CD";
    return accountsOfMaster(p, summed, "t.PARTY_CD, t.OPENING");
}

LedgerStatement LedgerQuery::statement(LineOrder order) const {
    SqlParams p;
    const QString opening = openingSql(p);
    const QString lines = linesSql(p);
    // ROW_KIND 0 puts the opening, dated on the first day, ahead of the lines, whose kind is 1,
    // whichever order is chosen. Its sign decides the side: an opening of -250 becomes 250 debit
    // and 0 credit, so credit less debit gives -250 again. Sorting by account first is what lets
    // forEachLine() restart its balance at each change of account.
    const QString from = p.shared("ledger.from", sel_.from, "date");
    // The opening row first, then the lines; equal sort values keep the order they were written in.
    const QString sql =
        "SELECT PARTY_CD, ROW_KIND, WDATE, VALUE_DATE, REALDATE, NARR, BILLNO, CHQNO, TRN_TYPE, TRN_FLAG, EXCHANGE,"
        " CONTROLNO, ROW_ID, DEBIT, CREDIT, OPENING FROM (\n"
        "SELECT o.PARTY_CD, 0 AS ROW_KIND, " + from + " AS WDATE, NULL::date AS VALUE_DATE, NULL::date AS REALDATE,"
        " NULL::text AS NARR, NULL::text AS BILLNO, NULL::text AS CHQNO, NULL::numeric AS CHQNO_NUMBER,"
        " NULL::text AS TRN_TYPE, NULL::text AS TRN_FLAG, NULL::text AS EXCHANGE, NULL::numeric AS CONTROLNO,"
        " NULL::bigint AS ROW_ID, CASE WHEN o.OPENING < 0 THEN -o.OPENING ELSE 0 END AS DEBIT,"
        " CASE WHEN o.OPENING > 0 THEN o.OPENING ELSE 0 END AS CREDIT, o.OPENING\n"
        "  FROM (" + opening + ") o\n"
        "UNION ALL\n"
        "SELECT l.PARTY_CD, 1, l.WDATE, l.VALUE_DATE, l.REALDATE, l.NARR, l.BILLNO, l.CHQNO, l.CHQNO::numeric,"
        " l.TRN_TYPE, l.TRN_FLAG, l.EXCHANGE, l.CONTROLNO, l.ROW_ID, l.DEBIT, l.CREDIT, NULL\n"
        "  FROM (" + lines + ") l\n"
        ") r ORDER BY PARTY_CD, ROW_KIND, " + orderColumn(order) + ", WDATE, VALUE_DATE, ROW_ID";
    // The values are taken last, once the opening, the lines and the shared date have all been
    // bound.
    return {sql, p.values()};
}

void LedgerQuery::forEachLine(Db& db, LineOrder order, const std::function<void(const LedgerQueryLine&)>& fn) const {
    const LedgerStatement st = statement(order);
    // One line object is refilled for each row and passed by reference, so a callback that keeps
    // lines has to copy them.
    LedgerQueryLine line;
    QString account;
    Decimal balance;
    db.forEach(st.sql, st.params, [&](const Row& r) {
        line.account = r.text(cAccount);
        // Works only because rows arrive grouped by account; an account that came back later would
        // start again from zero.
        if (line.account != account) {
            account = line.account;
            balance = Decimal();
        }
        line.opening = r.integer(cKind) == 0;
        line.date = r.date(cDate);
        line.valueDate = r.date(cValueDate);
        line.realDate = r.date(cRealDate);
        line.narration = r.text(cNarr);
        line.billNo = r.text(cBillNo);
        line.chequeNo = r.text(cChqNo);
        line.trnType = r.text(cTrnType);
        line.trnFlag = r.text(cTrnFlag);
        line.exchange = r.text(cExchange);
        line.controlNo = r.integer(cControlNo);
        line.rowId = r.integer(cRowId);
        // Amounts travel as text into Decimal, which avoids the rounding a double would bring to a
        // long running sum.
        line.debit = Decimal::fromText(r.text(cDebit));
        line.credit = Decimal::fromText(r.text(cCredit));
        // The opening comes first and goes through the same sum, so it needs no special case: 300
        // credit brought forward and a line of 120 debit leave 180. The balance covers the lines
        // as filtered and in the chosen order.
        balance += line.credit - line.debit;
        line.balance = balance;
        fn(line);
    });
}

std::map<QString, Decimal> LedgerQuery::openingBalances(Db& db) const {
    SqlParams p;
    const QString sql = openingSql(p);
    std::map<QString, Decimal> out;
    // An account with neither earlier entries nor opening postings has no key in the map, so
    // callers have to take a missing key as zero.
    db.forEach(sql, p.values(), [&](const Row& r) { out[r.text(0)] = Decimal::fromText(r.text(1)); });
    return out;
}

std::map<QString, Decimal> LedgerQuery::balancesOn(Db& db, const QDate& day) const {
    // Gets the balance at the end of a day by asking for the opening of the next. For 31 March the
    // period runs from 1 April back to 31 March: everything before 1 April counts, and the BETWEEN
    // for postings inside the period matches nothing. The work is done on a copy, leaving this
    // query's own dates alone.
    LedgerSelection through = sel_;
    through.from = day.addDays(1);
    through.to = day;  // no opening row after the day
    // Left set, this flag would make openingSql() return no rows and the map would be empty.
    through.ignoreOpening = false;
    return LedgerQuery(s_, through).openingBalances(db);
}

}  // namespace tarvex
