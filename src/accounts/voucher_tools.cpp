/*
 * Supplies the database work of the voucher tools: counting vouchers, listing and re-marking
 * advance lines, reading the voucher log and copying a voucher to a new date. Statement text and
 * parameter list are built side by side, and an optional condition is added only when its filter
 * is set. The reading functions leave database errors to their caller. SaveAdvanceMarks and
 * CopyVoucher instead run their writes in one transaction, show the errors themselves and report
 * the result through their return value.
 */
#include "accounts/voucher_tools.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/error_reporter.h"
#include "common/voucher_numbers.h"
#include "masters/client_tables.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

// DISTINCT folds voucher types that share a description into one item. The filters look the types
// up by description again, so choosing that item matches all of them.
QStringList VoucherCountTypes(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT DISTINCT VOU_DES FROM " + s.table("VOUTYPE") +
                                    " WHERE VOU_DES IS NOT NULL ORDER BY VOU_DES"))
        out << r.text(0);
    // Added after the query, so it stays last however the descriptions sort. The filters compare
    // with exactly this text.
    out << "ALL";
    return out;
}

// One WHERE clause serves all three counts, so they look at the same lines. Released and
// unreleased need not add up to the total: a line whose VOUNO is null enters the total alone,
// because neither comparison holds for null, and a voucher with lines of both kinds is counted on
// both sides.
VoucherCounts CountVouchers(Session& s, const VoucherCountFilter& f) {
    QString where = " WHERE (STATUS IS NULL OR STATUS = '') AND VOUDATE BETWEEN $1::date AND $2::date";
    QVariantList params{f.from, f.to};
    // The value is pushed first and the condition then takes the new list size as its number. With
    // the two dates already in, the first condition added gets $3 and the next $4. arg replaces
    // only the %1, so the $ before it stays.
    auto add = [&](const QString& condition, const QVariant& value) {
        params << value;
        where += " AND " + QString(condition).arg(params.size());
    };
    if (f.voucherType != "ALL")
        add("VOUTYPE IN (SELECT VOU_TYPE FROM " + s.table("VOUTYPE") + " WHERE VOU_DES = $%1::text)", f.voucherType);
    if (f.exchange != "ALL") add("EXCHANGE = $%1::text", f.exchange);
    // Trimming only decides whether there is a filter; the code is compared as it was typed.
    if (!f.clientCode.trimmed().isEmpty()) add("CLIENTCODE = $%1::text", f.clientCode);
    if (!f.branch.isEmpty()) add("BRANCHCODE = $%1::text", f.branch);
    // Lines without a control number count together as one voucher.
    const QString count = "SELECT count(DISTINCT COALESCE(CONTROLNO, -1)) FROM " + s.table("VOUFILE") + where;
    VoucherCounts c;
    c.total = s.con3.scalar(count, params).toLongLong();
    // upper() lets the test catch 'UnPosted', the spelling CopyVoucher writes for a copy that is
    // not posted.
    c.released = s.con3.scalar(count + " AND upper(VOUNO) <> 'UNPOSTED'", params).toLongLong();
    c.unreleased = s.con3.scalar(count + " AND upper(VOUNO) = 'UNPOSTED'", params).toLongLong();
    return c;
}

// The text and params belong together and must be run as a pair. params is assigned, not appended
// to, so whatever the caller had in it is lost. The inner join drops lines whose client code has
// no match in p.
QString AdvanceListQuery(Session& s, const VoucherCountFilter& f, bool clientFirst, QVariantList& params) {
    params = {f.from, f.to};
    // Amounts leave the database as text with two decimals: 12.5 arrives as "12.50" and null as
    // "0.00". AdvanceListRows reads these columns by position, so a change to their order must be
    // made there too.
    QString sql = "SELECT v.VOUNO, to_char(v.VOUDATE, 'DD-MM-YYYY'), v.CLIENTCODE, p.PAR_NAME, v.BANKCASHCD, v.NARR,"
                  " COALESCE(v.DEBIT, 0)::numeric(20,2)::text, COALESCE(v.CREDIT, 0)::numeric(20,2)::text, v.REMARK,"
                  " v.EXCHANGE FROM " + s.table("VOUFILE") + " v JOIN " + OneClientRows(s, "PAR_NAME") +
                  " p ON p.PAR_CODE = v.CLIENTCODE WHERE v.STATUS IS NULL AND COALESCE(v.ADVANCE, 'N') = 'Y'"
                  " AND v.VOUDATE >= $1::date AND v.VOUDATE <= $2::date";
    // Numbers depend on which filters are set: with every voucher type but one exchange chosen,
    // the exchange becomes $3; with a type chosen as well, it becomes $4.
    auto add = [&](const QString& condition, const QVariant& value) {
        params << value;
        sql += " AND " + QString(condition).arg(params.size());
    };
    if (f.voucherType != "ALL")
        add("v.VOUTYPE IN (SELECT VOU_TYPE FROM " + s.table("VOUTYPE") + " WHERE VOU_DES = $%1::text)",
            f.voucherType);
    if (f.exchange != "ALL") add("v.EXCHANGE = $%1::text", f.exchange);
    if (!f.clientCode.trimmed().isEmpty()) add("v.CLIENTCODE = $%1::text", f.clientCode);
    if (!f.branch.isEmpty()) add("v.BRANCHCODE = $%1::text", f.branch);
    // ROW_ID settles ties, so lines of the same client and date come in the same order on each
    // run.
    sql += clientFirst ? " ORDER BY v.CLIENTCODE, v.VOUDATE, v.ROW_ID" : " ORDER BY v.VOUDATE, v.CLIENTCODE, v.ROW_ID";
    return sql;
}

std::vector<AdvanceListRow> AdvanceListRows(Session& s, const VoucherCountFilter& f, bool clientFirst) {
    QVariantList params;
    const QString sql = AdvanceListQuery(s, f, clientFirst, params);
    std::vector<AdvanceListRow> out;
    // Each row is filled by position: the select list and the members of AdvanceListRow must keep
    // the same order, and since all of them are text the compiler would not notice a swap.
    for (const Row& r : s.con3.rows(sql, params))
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
                       r.text(8), r.text(9)});
    return out;
}

// The WHERE clause lets through only lines marked 'Y', so the CASE gives 1 for each row returned.
// The exchange is the only optional condition, which is why its number can be written as a fixed
// $2.
QString AdvanceEntriesQuery(Session& s, const QString& clientCode, const QString& exchange, QVariantList& params) {
    params = {clientCode};
    QString sql = "SELECT v.VOUNO, to_char(v.VOUDATE, 'DD-MM-YYYY'), v.BANKCASHCD, v.NARR,"
                  " COALESCE(v.DEBIT, 0)::numeric(20,2)::text, COALESCE(v.CREDIT, 0)::numeric(20,2)::text, v.EXCHANGE,"
                  " CASE WHEN v.ADVANCE = 'Y' THEN 1 ELSE 0 END, v.ROW_ID::text FROM " + s.table("VOUFILE") +
                  " v JOIN " + OneClientRows(s, "PAR_NAME") + " p ON p.PAR_CODE = v.CLIENTCODE WHERE v.STATUS IS NULL"
                  " AND COALESCE(v.ADVANCE, 'N') = 'Y' AND v.CLIENTCODE = $1::text";
    if (exchange != "ALL") {
        params << exchange;
        sql += " AND v.EXCHANGE = $2::text";
    }
    return sql + " ORDER BY v.VOUDATE DESC, v.ROW_ID";
}

std::vector<AdvanceEntry> AdvanceEntries(Session& s, const QString& clientCode, const QString& exchange) {
    QVariantList params;
    const QString sql = AdvanceEntriesQuery(s, clientCode, exchange, params);
    std::vector<AdvanceEntry> out;
    // The select brings neither client name nor remark, so those two members of the line stay
    // empty.
    for (const Row& r : s.con3.rows(sql, params)) {
        AdvanceEntry e;
        e.line.voucherNo = r.text(0);
        e.line.date = r.text(1);
        e.line.bank = r.text(2);
        e.line.narration = r.text(3);
        e.line.debit = r.text(4);
        e.line.credit = r.text(5);
        e.line.exchange = r.text(6);
        e.advance = r.text(7) == "1";
        // Kept as text for the grid and the digest; SaveAdvanceMarks turns it back into a number
        // for the update.
        e.rowId = r.text(8);
        out.push_back(e);
    }
    return out;
}

// Listing and saving both take their digest here. The two can be compared only if they cover the
// same row ids, so the ids of the listing must be the ones passed to the save.
QString AdvanceLinesDigest(Session& s, const QStringList& rowIds) {
    return RowsDigest(s, "VOUFILE", "t.ROW_ID::text = ANY($1::text[])", {TextArrayParameter(rowIds)});
}

// Works in the order lock, compare, write. If the digest were compared before the rows are locked,
// another session could commit a change between the comparison and the updates. Locking in ROW_ID
// order makes two saves over the same lines queue up instead of each waiting for the other.
bool SaveAdvanceMarks(Session& s, const std::vector<std::pair<QString, bool>>& marks,
                      const std::optional<QString>& shown) {
    // A return inside the lambda ends only the lambda and still counts as having run, so the
    // refusal has to be carried out in this flag.
    bool changedMeanwhile = false;
    const bool ran = RunShowingDbError(s, [&] {
        Transaction tx(s.con3);
        QStringList rowIds;
        for (const auto& mark : marks) rowIds << mark.first;
        // Held to the commit; marks listed before another workstation saved them would put the listed ones back.
        s.con3.exec("SELECT 1 FROM " + s.table("VOUFILE") + " WHERE ROW_ID::text = ANY($1::text[]) ORDER BY ROW_ID"
                    " FOR UPDATE",
                    {TextArrayParameter(rowIds)});
        // Without a digest from the caller the comparison is skipped. The return comes before the
        // first UPDATE and before the commit.
        if (shown && AdvanceLinesDigest(s, rowIds) != *shown) {
            changedMeanwhile = true;
            return;
        }
        // Writes the mark of each line passed in, whether or not the user changed it.
        for (const auto& [rowId, advance] : marks)
            s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET ADVANCE = $1::text WHERE ROW_ID = $2::bigint",
                        {advance ? "Y" : "N", rowId.toLongLong()});
        tx.commit();
    });
    // Told after the lambda has ended, so the transaction object is gone before the user is kept
    // waiting on a message.
    if (ran && changedMeanwhile)
        s.ui().message("Advance lines listed here were changed on another workstation after Show: nothing was saved."
                       " Press Show again and make the change once more.",
                       "Validate", MsgIcon::Exclamation);
    return ran && !changedMeanwhile;
}

QDate FirstLoggedVoucherDate(Session& s) {
    // min() without GROUP BY returns one row even from an empty table, with D null.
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
    // This is the first optional condition, so it can be a fixed $3. The status below is $4 when a
    // number was given and $3 when not, hence its number comes from the list size.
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
    // Filled by position, the ten selected columns into the ten members of VoucherLogRow.
    for (const Row& r : s.con3.rows(sql, params))
        out.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
                       r.text(8), r.text(9)});
    return out;
}

namespace {

// Tests only the form of the request and asks nothing of the database. Missing fields are reported
// before malformed dates, one message at a time. True means the user has already been told, so the
// caller just stops.
bool copyRefused(Session& s, const VoucherCopyRequest& r) {
    // text refers into the request instead of copying it; the request outlives this table.
    const struct {
        const QString& text;
        const char* message;
    } required[] = {{r.existingDate, "Existing Voucher Date is Missing"},
                    {r.existingNo, "Voucher No is Missing"},
                    {r.newDate, "New Voucher Date is Missing"}};
    for (const auto& field : required) {
        if (field.text.isEmpty()) {
            s.ui().message(field.message, "Validate", MsgIcon::Information);
            return true;
        }
    }
    for (const QString& date : {r.existingDate, r.newDate}) {
        // Parsing also turns down days that do not exist, such as 31 February.
        if (!QDate::fromString(date, kDateFormat).isValid()) {
            s.ui().message("Invalid Date", "Validate", MsgIcon::Information);
            return true;
        }
    }
    return false;
}

// The copy's ledger rows from its new lines: the account's row, and for a bank or cash line its bank or cash row.
void postCopiedLines(Session& s, long long controlNo) {
    // The join with (1), (2) offers two ledger rows for each voucher line. Side 1 is the client's
    // row; side 2, kept only for BPV, BRV, CPV and CRV, is the bank or cash row with debit and
    // credit swapped. A BPV line with debit 500 gives the client debit 500 and the bank credit
    // 500. Other types, such as JV, get side 1 alone and must balance among their own lines.
    SqlParams p;
    // The bank or cash row is narrated with the client's name. LIMIT 1 is needed there, as a
    // subquery used as a value fails when several PARTYMST rows share the code.
    const ColumnValues columns{
        {"PARTY_CD", "CASE WHEN side.n = 1 THEN v.CLIENTCODE ELSE v.BANKCASHCD END"},
        {"WDATE", "v.VOUDATE"},
        {"NARR", "CASE WHEN side.n = 1 THEN v.NARR ELSE (SELECT p.PAR_NAME FROM " + s.table("PARTYMST") +
                     " p WHERE p.PAR_CODE = v.CLIENTCODE ORDER BY p.PAR_NAME LIMIT 1) END"},
        {"DEBIT", "CASE WHEN side.n = 1 THEN COALESCE(v.DEBIT, 0) ELSE COALESCE(v.CREDIT, 0) END"},
        {"CREDIT", "CASE WHEN side.n = 1 THEN COALESCE(v.CREDIT, 0) ELSE COALESCE(v.DEBIT, 0) END"},
        {"BILLNO", "v.VOUNO"},
        {"SBILLNO", "v.VOUNO"},
        {"CHQNO", "v.CHQNO"},
        {"TRN_TYPE", "'V'"},
        {"TRN_FLAG", "'V'"},
        {"VALUE_DATE", "CURRENT_DATE"},
        {"SETTNO", "v.SETTNO"},
        {"POSTED", "'Y'"},
        {"USERID", "v.USERID"},
        {"CONTROLNO", "v.CONTROLNO"},
        {"EXCHANGE", "v.EXCHANGE"},
        {"BRANCHCODE", "v.BRANCHCODE"},
    };
    PostingBatch books(s);
    books.postLedgerLinesFrom(columns,
                              " FROM " + s.table("VOUFILE") +
                                  " v CROSS JOIN (VALUES (1), (2)) AS side(n) WHERE v.CONTROLNO = " +
                                  p.bind("controlNo", controlNo, "numeric") +
                                  " AND (side.n = 1 OR v.VOUTYPE IN ('BPV', 'BRV', 'CPV', 'CRV'))"
                                  " ORDER BY v.ROW_ID, side.n",
                              p.values());
    // Runs inside CopyVoucher's transaction, ahead of its commit.
    books.requireBalanced();
}

}  // namespace

// Goes from checks of the request through the user's confirmation to checks against the database,
// and opens the transaction last. Each refusal shows its own message. copiedNo is set only after
// the commit and is left untouched by every other outcome.
VoucherCopyOutcome CopyVoucher(Session& s, const VoucherCopyRequest& r, QString* copiedNo) {
    if (copyRefused(s, r)) return VoucherCopyOutcome::Refused;
    // Every unposted voucher shares that number: a copy must take the lines of one voucher only.
    if (r.existingNo.compare("UnPosted", Qt::CaseInsensitive) == 0) {
        s.ui().message("Voucher No does not Exist", "Error", MsgIcon::Critical);
        return VoucherCopyOutcome::Refused;
    }
    if (!s.ui().question("Are you sure to Copy Voucher to New Date", "Confirm", MsgIcon::Question))
        return VoucherCopyOutcome::Cancelled;
    // Declared outside the try block because the caller receives it after the commit.
    QString number;
    try {
        const QDate existingDate = ParseDate(s, r.existingDate);
        const QDate newDate = ParseDate(s, r.newDate);
        const QString flag = s.con3.scalarText(
            "SELECT VOUCHERFLAG FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
            {r.exchange});
        // An empty flag counts as "N": the copy gets a real number and ledger rows. Any other flag
        // leaves it as "UnPosted", with voucher lines only.
        const bool postAtOnce = flag.isEmpty() || flag == "N";
        // Shared by the existence test and the insert, so both must be given the date, number and
        // exchange in this order.
        const QString lines = " FROM " + s.table("VOUFILE") +
                              " WHERE VOUDATE = $1::date AND VOUNO = $2::text AND EXCHANGE = $3::text";
        if (!s.con3.firstRow("SELECT 1" + lines, {existingDate, r.existingNo, r.exchange})) {
            s.ui().message("Voucher No does not Exist", "Error", MsgIcon::Critical);
            return VoucherCopyOutcome::Refused;
        }
        // As voucher entry: a copy dated outside the year would stand in the ledger outside the year's books.
        if (!InFinancialYear(s, newDate)) {
            s.ui().message("Voucher Date should be in Financial Year!", "Validate", MsgIcon::Information);
            return VoucherCopyOutcome::Refused;
        }
        Transaction tx(s.con3);
        if (postAtOnce && VoucherLocked(s, r.exchange, newDate, s.LoginUserId)) {
            s.ui().message(kDataLockedMessage, "Validate", MsgIcon::Critical);
            return VoucherCopyOutcome::Refused;
        }
        number = "UnPosted";
        if (postAtOnce) {
            // The type is the first three characters, except for JV, which has two: "JV7-0504" cut
            // at three would give "JV7". Copying "BPV12-0104" to 5 April, with 15 as the next
            // number, gives "BPV15-0504".
            const QString type = r.existingNo.startsWith("JV") ? QString("JV") : r.existingNo.left(3);
            number = type + QString::number(NextBillNo(s, type, r.newDate)) + "-" + newDate.toString("ddMM");
        }
        const long long controlNo = NextSequence(s);
        SqlParams p({existingDate, r.existingNo, r.exchange});  // $1 to $3 pick the copied lines
        ColumnValues columns;
        // These columns are their own source, so the copy takes them over unchanged, including the
        // USERID of the existing voucher.
        for (const char* kept : {"VOUTYPE", "BANKCASHCD", "CLIENTCODE", "NARR", "CHQNO", "DEBIT", "CREDIT", "SETTNO",
                                 "USERID", "BILLNO", "ACNO", "RELDATE", "BILLDATE", "ADVANCE", "EXCHANGE",
                                 "BRANCHCODE"})
            columns.emplace_back(kept, kept);
        columns.emplace_back("VOUDATE", p.bind("newDate", newDate, "date"));
        columns.emplace_back("VOUNO", p.bind("number", number, "text"));
        columns.emplace_back("CONTROLNO", p.bind("controlNo", controlNo, "numeric"));
        columns.emplace_back("ENTRYDATE", "LOCALTIMESTAMP(0)");
        // Whatever the source line's STATUS, the copy starts with null, which is what the advance
        // lists require of a line.
        columns.emplace_back("STATUS", "NULL");
        // The copied lines are inserted in the order of the originals.
        s.con3.exec(insertSelectSql(s.table("VOUFILE"), columns, lines + " ORDER BY ROW_ID"), p.values());
        // Must follow the insert: it finds the new lines by their control number.
        if (postAtOnce) postCopiedLines(s, controlNo);
        tx.commit();
    } catch (const std::exception& e) {
        ShowDbError(s, e);
        return VoucherCopyOutcome::Failed;
    }
    if (copiedNo) *copiedNo = number;
    s.ui().message("Voucher Copied Successfully", "Messsage", MsgIcon::Information);
    return VoucherCopyOutcome::Copied;
}

}  // namespace tarvex
