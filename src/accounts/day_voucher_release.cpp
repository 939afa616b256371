/*
 * Lists the unposted lines of VOUFILE and releases one day's lines of one type into the ledger.
 * The listing and the release share one condition for what is live and unposted, so both judge a
 * line alike. A release runs in one transaction: lock test, row locks, numbers drawn, ledger rows
 * posted, balance tested, lines marked with their numbers, commit. The refusals all return before
 * a number is drawn and without a commit.
 */
#include "accounts/day_voucher_release.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/text_report.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

namespace {

// STATUS may be null, and in SQL NULL <> 'Cancel' is not true, so the null case is named on its
// own; without it, lines that never got a status would drop out. The alias v must stand for
// VOUFILE in the query that uses this.
constexpr const char* kDayLiveUnposted = "v.VOUNO = 'UnPosted' AND (v.STATUS IS NULL OR v.STATUS <> 'Cancel')";

// Gives a PostgreSQL array literal such as {12,15}. Nothing is quoted, so it suits the numeric
// ROW_IDs only; the voucher numbers go through TextArrayParameter.
QString arrayOf(const QStringList& items) { return "{" + items.join(',') + "}"; }

// What every ledger row of this release carries beside its account, amounts and narration; journal rows carry
// no cheque number.
ColumnValues commonColumns(const SqlParams& p, bool withCheque) {
    // Each pair is a ledger column and the SQL expression that fills it, so constants carry their
    // own SQL quotes and v must be VOUFILE in the caller's query. The exchange must be bound in p
    // before the call.
    ColumnValues columns = {{"WDATE", "v.VOUDATE"},                   {"TRN_TYPE", "'V'"},
            {"TRN_FLAG", "'V'"},             {"QTY", "0"},                {"RATE", "0"},
            {"MKT_RATE", "0"},               {"BROK", "0"},               {"STAX", "0"},
            {"TRNSLNO", "0"},                {"VALUE_DATE", "v.ENTRYDATE::date"}, {"POSTED", "'Y'"},
            {"USERID", "v.USERID"},          {"CONTROLNO", "v.CONTROLNO"}, {"BRANCHCODE", "v.BRANCHCODE"},
            {"EXCHANGE", p["exchange"]}};
    if (withCheque) columns.push_back({"CHQNO", "v.CHQNO"});
    return columns;
}

}  // namespace

// Each filter in use adds its text and binds its value together, so the placeholders and
// p.values() stay in step. With allDates the date is not used and may be invalid.
std::vector<DayVoucherLine> DayVoucherLines(Session& s, const QString& exchange, const QDate& date, bool allDates,
                                            const QString& type) {
    SqlParams p;
    QString where = " WHERE v.EXCHANGE = " + p.bind("exchange", exchange, "text") + " AND " + kDayLiveUnposted;
    if (!allDates) where += " AND v.VOUDATE = " + p.bind("date", date, "date");
    if (type != "All") where += " AND v.VOUTYPE = " + p.bind("type", type, "text");
    std::vector<DayVoucherLine> lines;
    for (const Row& r : s.con3.rows("SELECT VOUTYPE, CLIENTCODE, NARR, CHQNO, DEBIT, CREDIT, BRANCHID, USERID, ROW_ID"
                                    " FROM " + s.table("VOUFILE") + " v" + where + " ORDER BY v.ROW_ID",
                                    p.values())) {
        DayVoucherLine l;
        l.type = r.text(0);
        l.client = r.text(1);
        l.narration = r.text(2);
        l.chequeNo = r.text(3);
        // A null amount stays an empty cell; a stored one, zero included, goes through the number
        // format.
        l.debit = r.isNull(4) ? QString() : standardNumberText(r.decimal("DEBIT"));
        l.credit = r.isNull(5) ? QString() : standardNumberText(r.decimal("CREDIT"));
        l.branch = r.text(6);
        l.userId = r.text(7);
        l.rowId = r.integer(8);
        lines.push_back(std::move(l));
    }
    return lines;
}

QDate DayVoucherLineDate(Session& s, long long rowId) {
    const auto r = s.con3.firstRow("SELECT VOUDATE FROM " + s.table("VOUFILE") + " WHERE ROW_ID = $1::bigint", {rowId});
    return r ? r->date(0) : QDate();
}

QStringList DayReleaseExchanges(const QString& defaultExchange, const QString& exchangeInUse) {
    QStringList items{"NCDEX", "MCX"};
    // Empty and repeated names are skipped: with "MCX" as default and "NSE" in use the list is
    // NCDEX, MCX, NSE.
    for (const QString& e : {defaultExchange, exchangeInUse})
        if (!e.isEmpty() && !items.contains(e)) items << e;
    return items;
}

Outcome<QStringList> ReleaseDayVouchers(Session& s, const QString& exchange, const QDate& date, const QString& type) {
    // One type is needed because it names the number series and decides below how a line is
    // posted.
    if (type.isEmpty() || type == "All") return Refusal{"Choose one voucher type.", "Validate", MsgIcon::Exclamation};
    // As voucher entry: vouchers left unreleased since the year moved on would post into a day no book covers.
    if (auto outside = OutsideFinancialYear(s, date, "Voucher Date")) return *outside;
    Transaction tx(s.con3);
    if (VoucherLocked(s, exchange, date, s.LoginUserId)) return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical};
    // FOR UPDATE holds the lines against other writers until the transaction ends. The ROW_ID
    // order also sets the order in which numbers are given.
    const QString live = "SELECT v.ROW_ID FROM " + s.table("VOUFILE") + " v WHERE v.VOUDATE = $1::date AND v.VOUTYPE ="
                         " $2::text AND v.EXCHANGE = $3::text AND " + kDayLiveUnposted + " ORDER BY v.ROW_ID FOR UPDATE";
    // Looked at again once held: the first look waits for a change of a voucher saved meanwhile but finds only the
    // lines it had before, and a line the change added would stay unposted beside the others of its voucher.
    s.con3.exec(live, {date, type, exchange});
    const std::vector<Row> lines = s.con3.rows(live, {date, type, exchange});
    if (lines.empty())
        return Refusal{"No unposted voucher of this date, type and exchange is left to release.", "Validate",
                       MsgIcon::Exclamation};
    const QString dateText = date.toString(kDateFormat);
    // For 5 April the suffix is "-0504", so number 17 of type BPV becomes "BPV17-0504".
    const QString suffix = "-" + date.toString("ddMM");
    const bool journal = type == "JV";
    QStringList ids, numbers;
    // One number for all of a day's journal lines; one per bank or cash line, in the order entered.
    const QString journalNumber = journal ? type + QString::number(NextBillNo(s, type, dateText)) + suffix : QString();
    // ids and numbers must grow in step, because both statements below pair them by position.
    for (const Row& r : lines) {
        ids << r.text(0);
        numbers << (journal ? journalNumber : type + QString::number(NextBillNo(s, type, dateText)) + suffix);
    }
    SqlParams p;
    p.bind("ids", arrayOf(ids), "bigint[]");
    p.bind("numbers", TextArrayParameter(numbers), "text[]");
    p.bind("exchange", exchange, "text");
    // unnest over two arrays yields one row per position: {12,15} with {BPV7-0504,BPV8-0504} gives
    // (12, BPV7-0504) and (15, BPV8-0504). The join then brings each line its own number.
    const QString released = " FROM " + s.table("VOUFILE") + " v JOIN unnest(" + p["ids"] + ", " + p["numbers"] +
                             ") AS n(id, number) ON v.ROW_ID = n.id";
    PostingBatch books(s);
    ColumnValues columns = commonColumns(p, !journal);
    columns.push_back({"BILLNO", "n.number"});
    columns.push_back({"SBILLNO", "n.number"});
    // A journal line carries its own debit or credit and becomes one ledger row, so the two sides
    // can only meet across all the lines together.
    if (journal) {
        columns.push_back({"PARTY_CD", "v.CLIENTCODE"});
        columns.push_back({"NARR", "v.NARR"});
        columns.push_back({"DEBIT", "v.DEBIT"});
        columns.push_back({"CREDIT", "v.CREDIT"});
        books.postLedgerLinesFrom(columns, released + " ORDER BY v.ROW_ID", p.values());
    } else {
        // A bank or cash line becomes two rows, side 1 for the client and side 2 for BANKCASHCD. A
        // BPV or CPV line with 500 in DEBIT debits the client 500 and credits BANKCASHCD 500.
        // Another type takes its 500 from CREDIT, credits the client and debits BANKCASHCD.
        const bool payment = type == "BPV" || type == "CPV";
        const QString amount = payment ? "COALESCE(v.DEBIT, 0)" : "COALESCE(v.CREDIT, 0)";
        const QString onDebit = payment ? "side.n = 1" : "side.n = 2";
        columns.push_back({"PARTY_CD", "CASE WHEN side.n = 1 THEN v.CLIENTCODE ELSE v.BANKCASHCD END"});
        columns.push_back({"NARR", "CASE WHEN side.n = 1 THEN v.NARR ELSE v.CLIENTCODE END"});
        columns.push_back({"DEBIT", "CASE WHEN " + onDebit + " THEN " + amount + " ELSE 0 END"});
        columns.push_back({"CREDIT", "CASE WHEN " + onDebit + " THEN 0 ELSE " + amount + " END"});
        books.postLedgerLinesFrom(columns, released + " CROSS JOIN (VALUES (1), (2)) AS side(n) ORDER BY v.ROW_ID, side.n",
                                  p.values());
    }
    // Placed after the last posting and before the commit, so an exception here ends the release
    // with nothing saved.
    books.requireBalanced();
    // Writing the number over 'UnPosted' takes the line out of the live condition, so a later
    // release does not find it again.
    s.con3.exec("UPDATE " + s.table("VOUFILE") + " v SET VOUNO = n.number FROM unnest($1::bigint[], $2::text[]) AS"
                " n(id, number) WHERE v.ROW_ID = n.id",
                {arrayOf(ids), TextArrayParameter(numbers)});
    tx.commit();
    // The lines of a journal all hold the same number, which the caller gets once.
    numbers.removeDuplicates();
    return numbers;
}

}  // namespace tarvex
