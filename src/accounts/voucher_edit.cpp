/*
 * Loads a voucher for changing, saves the change and deletes vouchers. An unposted voucher is read
 * from its VOUFILE lines, a posted one from its PARTYTRN ledger rows, so load, save and delete
 * each branch on `posted`. The load hands out row ids and, for an unposted voucher, a digest;
 * SaveChangedVoucher compares these with the rows it has locked before it calls UPDATEDATA or
 * updatedata1. Both writers need an open transaction, record their lines in VOUFILE_LOG and carry
 * the printed marks of cheques over the change.
 */
#include "accounts/voucher_edit.h"

#include "accounts/postings.h"
#include "accounts/voucher_entry.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/lookups.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <QSet>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace tarvex {

namespace {

// A code outside the table gives an empty description, which the caller passes on as the voucher
// type.
QString descriptionOfKind(const QString& code) {
    static const std::map<QString, QString> names{{"BPV", "Bank Payment Voucher"}, {"BRV", "Bank Receipt Voucher"},
                                                 {"CPV", "Cash Payment Voucher"}, {"CRV", "Cash Receipt Voucher"},
                                                 {"JV", "Journal Voucher"}};
    const auto it = names.find(code);
    return it == names.end() ? QString() : it->second;
}

// The journal test takes two characters because its code has two: "JV7" cut to three would be
// found nowhere, while "BPV7" cut to three gives BPV and so "Bank Payment Voucher".
QString typeDescriptionOf(Session& s, const QString& kind, long long controlNo) {
    if (kind.left(2) == "JV") return descriptionOfKind("JV");
    // A kind starting with "UnP" does not tell the voucher type, so it is taken from the first
    // stored line of the control number.
    if (kind.left(3) == "UnP")
        return descriptionOfKind(s.con3.scalarText(
            "SELECT VOUTYPE FROM " + s.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric ORDER BY ROW_ID LIMIT 1",
            {controlNo}));
    return descriptionOfKind(kind.left(3));
}

// Fills in the bill part from the voucher's first line. An advance has no bill, so number and date
// stay empty for it; a null ADVANCE counts as "N".
void loadBillDetails(Session& s, LoadedVoucher& v) {
    const auto bill = s.con3.firstRow("SELECT BILLNO, to_char(BILLDATE, 'DD-MM-YYYY') AS BILLDATE,"
                                      " COALESCE(ADVANCE, 'N') AS ADVANCE FROM " + s.table("VOUFILE") +
                                          " WHERE CONTROLNO = $1::numeric ORDER BY ROW_ID LIMIT 1",
                                      {v.controlNo});
    // A voucher another posting wrote has no line here: it loads as a bill voucher without bill details.
    if (!bill) return;
    v.advance = bill->text("ADVANCE") == "Y";
    if (v.advance) return;
    v.billNo = bill->text("BILLNO");
    v.billDate = bill->text("BILLDATE");
}

// Needs v.journal to be set already, since a journal voucher has no bank or cash account. The code
// found here later decides which ledger rows loadLines hides and where realDateOf looks.
void loadBankCash(Session& s, LoadedVoucher& v) {
    if (v.journal) return;
    const auto bank = s.con3.firstRow("SELECT PAR_CODE, PAR_NAME FROM " + s.table("PARTYMST") +
                                          " WHERE PAR_CODE IN (SELECT trim(BANKCASHCD) FROM " + s.table("VOUFILE") +
                                          " WHERE CONTROLNO = $1::numeric) ORDER BY PAR_CODE LIMIT 1",
                                      {v.controlNo});
    if (!bank) return;
    v.bankCashCode = bank->text("PAR_CODE");
    v.bankCashName = bank->text("PAR_NAME");
}

// The voucher's stored lines, each digested whole in a stable order: any change of any column changes it.
QString storedLinesDigest(Session& s, long long controlNo, const QDate& date, const QString& exchange) {
    // The lines are not narrowed by VOUNO, so a release, which changes that column, alters the
    // digest too. With no lines string_agg gives NULL, turned here into an empty string so that
    // two readings can still be compared.
    return s.con3
        .scalar("SELECT COALESCE(string_agg(md5(v::text), ',' ORDER BY v.ROW_ID), '') FROM " + s.table("VOUFILE") +
                    " v WHERE CONTROLNO = $1::numeric AND VOUDATE = $2::date AND EXCHANGE = $3::text",
                {controlNo, date, exchange})
        .toString();
}

// Tells whether at least one unposted line of the voucher carries the status 'Cancel'. The load
// uses it to explain an empty voucher and the save to refuse one.
bool cancelledLines(Session& s, long long controlNo, const QDate& date, const QString& exchange) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("VOUFILE") +
                      " WHERE CONTROLNO = $1::numeric AND VOUDATE = $2::date AND EXCHANGE = $3::text"
                      " AND VOUNO = 'UnPosted' AND STATUS = 'Cancel' LIMIT 1",
                  {controlNo, date, exchange})
        .has_value();
}

QString accountNameSql(const Session& s, const QString& codeColumn) {
    // A subquery with LIMIT 1 instead of a join keeps one row per voucher line: a code that
    // PARTYMST holds twice does not double the line, and one it lacks gives a null name without
    // losing the line.
    return "(SELECT p.PAR_NAME FROM " + s.table("PARTYMST") + " p WHERE p.PAR_CODE = " + codeColumn +
           " ORDER BY p.PAR_NAME LIMIT 1)";
}

// The clearing date of the line's bank or cash row: posting writes it right after the line's account row.
QString realDateOf(Session& s, const LoadedVoucher& v, const QString& accountRowId) {
    if (v.bankCashCode.isEmpty()) return {};
    // With account rows 40 and 42 and their bank rows 41 and 43, the first bank row above 42 is
    // 43, so each account row finds its own partner. An account row without one gives an empty
    // date.
    return s.con3.scalarText("SELECT to_char(REALDATE, 'DD-MM-YYYY') FROM " + s.table("PARTYTRN") +
                                 " WHERE CONTROLNO = $1::numeric AND BILLNO = $2::text AND PARTY_CD = $3::text"
                                 " AND ROW_ID > $4::bigint ORDER BY ROW_ID LIMIT 1",
                             {v.controlNo, v.voucherNo, v.bankCashCode, accountRowId.toLongLong()});
}

QString amountCell(const Row& r, const QString& column) {
    return r.isNull(column) ? QString("0.00") : amountText(r.decimal(column));
}

// Both statements return the same column names, so a single loop reads either source. The row id
// kept for a line is therefore a VOUFILE id when unposted and a PARTYTRN id when posted, and the
// save must look for it in the same table.
void loadLines(Session& s, LoadedVoucher& v, const QDate& date) {
    QString sql;
    QVariantList params{date, v.voucherNo, v.controlNo, v.exchange};
    if (!v.posted) {
        sql = "SELECT CLIENTCODE AS CODE, " + accountNameSql(s, "v.CLIENTCODE") +
              " AS NAME, NARR, ACNO, CHQNO::text AS CHQNO, DEBIT, CREDIT, ROW_ID::text AS ROWID, SETTNO FROM " +
              s.table("VOUFILE") +
              " v WHERE VOUDATE = $1::date AND VOUNO = $2::text AND CONTROLNO = $3::numeric AND EXCHANGE = $4::text"
              " AND (STATUS IS NULL OR STATUS <> 'Cancel') ORDER BY ROW_ID";
    } else {
        // The bank or cash rows of a posted voucher are left out, as updatedata1 makes them anew
        // from the account rows. For a journal voucher $5 is true and every row is shown. ACNO is
        // given as null here, which updatedata1 makes up for from the stored lines.
        sql = "SELECT PARTY_CD AS CODE, " + accountNameSql(s, "t.PARTY_CD") +
              " AS NAME, NARR, NULL::text AS ACNO, CHQNO::text AS CHQNO, DEBIT, CREDIT, ROW_ID::text AS ROWID,"
              " SETTNO FROM " + s.table("PARTYTRN") +
              " t WHERE WDATE = $1::date AND BILLNO = $2::text AND CONTROLNO = $3::numeric AND EXCHANGE = $4::text"
              " AND ($5::boolean OR PARTY_CD IS DISTINCT FROM $6::text) ORDER BY ROW_ID";
        // Only the ledger statement has $5 and $6; the other one ends at $4.
        params << v.journal << v.bankCashCode;
    }
    for (const Row& r : s.con3.rows(sql, params)) {
        LoadedVoucherLine l;
        l.line = {r.text("CODE"), r.text("NARR"), r.text("ACNO"), r.text("CHQNO"), amountCell(r, "DEBIT"),
                  amountCell(r, "CREDIT")};
        l.accountName = r.text("NAME");
        l.rowId = r.text("ROWID");
        if (v.posted) l.realDate = realDateOf(s, v, l.rowId);
        // The settlement number belongs to the voucher, not the line: each row overwrites it, so
        // the last row's value stands.
        v.settNo = r.text("SETTNO");
        v.lines.push_back(l);
    }
}

}  // namespace

// The steps build on each other: the voucher type settles `journal`, that decides whether
// loadBankCash looks for an account, and loadLines needs both to choose the ledger rows.
LoadedVoucher LoadVoucherForEdit(Session& s, const QString& kind, long long controlNo, const QString& voucherDate,
                                 const QString& voucherNo, bool posted, const QString& exchange) {
    LoadedVoucher v;
    v.controlNo = controlNo;
    v.voucherDate = voucherDate;
    v.voucherNo = voucherNo;
    v.posted = posted;
    v.exchange = exchange;
    v.voucherType = typeDescriptionOf(s, kind, controlNo);
    v.journal = isJournalVoucher(v.voucherType) || kind.left(2) == "JV";
    const QDate date = ParseDate(s, voucherDate);
    // Read before the lines: a change landing in between makes the save refuse, never pass unseen.
    if (!posted) v.storedRows = storedLinesDigest(s, controlNo, date, exchange);
    loadBillDetails(s, v);
    loadBankCash(s, v);
    loadLines(s, v, date);
    // loadLines skips cancelled lines, so a voucher cancelled whole comes back empty; only then is
    // it worth asking whether cancelled lines exist.
    v.cancelled = !posted && v.lines.empty() && cancelledLines(s, controlNo, date, exchange);
    return v;
}

// -- Changes --

namespace {

// Turns the description on screen back into the stored code; if several codes share a description,
// the lowest is taken.
QString typeCode(Session& s, const QString& description) {
    return s.con3.scalarText(
        "SELECT VOU_TYPE FROM " + s.table("VOUTYPE") + " WHERE VOU_DES = $1::text ORDER BY VOU_TYPE LIMIT 1",
        {description});
}

// An account name without a code becomes a null, so that BANKCASHCD is stored as null and not as
// an empty text.
QVariant bankCashCodeOf(Session& s, const VoucherForm& f) {
    const QString code = AccountCodeOfName(s, f.bankCashName, f.voucherType);
    return code.isEmpty() ? QVariant() : QVariant(code);
}

// The cheque cell's leading number as text, "0" when there is none.
QString chequeNumberText(const QString& text) { return Val(text).toSqlText(); }

// Logs the line as the form now has it, with the number shown on screen, for added and changed
// lines alike. An empty cheque cell is logged as null, unlike in UPDATEDATA, where
// chequeNumberText stores "0".
void logLine(Session& s, const VoucherChange& c, const VoucherLine& l, const QString& status, const QDate& date,
             const QVariant& settNo) {
    const VoucherBill bill = VoucherBillOf(s, c.form);
    SqlParams p;
    const ColumnValues columns = VoucherLogColumns(p, {.exchange = c.form.exchange,
                                                       .date = date,
                                                       .shownNo = c.form.voucherNoShown,
                                                       .code = l.code,
                                                       .narration = l.narration,
                                                       .debit = Val(l.debit).toSqlText(),
                                                       .credit = Val(l.credit).toSqlText(),
                                                       .controlNo = c.controlNo,
                                                       .settNo = settNo,
                                                       .user = s.LoginUserId,
                                                       .status = status,
                                                       .machineIp = s.MachineIp,
                                                       .acNo = l.bankAcNo,
                                                       .cheque = l.chequeNo.isEmpty() ? QVariant() : QVariant(l.chequeNo),
                                                       .bill = bill});
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), columns, {}), p.values());
}

// The log row of a removed ledger row; `exchange` is the expression of its exchange.
ColumnValues removedLedgerRowLog(Session& s, SqlParams& p, const QString& exchange) {
    // Each pair is a log column and the SQL expression for it, to be selected from PARTYTRN.
    // Binding adds the user and the machine to `p` in this order, so values bound earlier by the
    // caller keep their lower numbers.
    return {
        {"EXCHANGE", exchange},
        {"WDATE", "WDATE"},
        {"BILLNO", "BILLNO"},
        {"PARTY_CD", "PARTY_CD"},
        {"NARR", "NARR"},
        {"DEBIT", "DEBIT"},
        {"CREDIT", "CREDIT"},
        {"CONTROLNO", "CONTROLNO"},
        {"SETTNO", "SETTNO"},
        {"VALUE_DATE", "VALUE_DATE"},
        {"CHQNO", "CHQNO"},
        {"USERID", p.bind("user", s.LoginUserId, "text")},
        {"STATUS", "'DELETE'"},
        {"CHNGDATE", "CURRENT_DATE"},
        {"CHNGTIME", "to_char(LOCALTIMESTAMP, 'HH24:MI:SS')"},
        {"MACHINEIP", p.bind("machineIp", s.MachineIp, "text")},
    };
}

// A VOUFILE line copied into the log as removed.
// `condition` numbers its own values from $4.
void logRemovedLines(Session& s, const QString& exchange, const QString& condition, const QVariantList& params) {
    // p's values go first and the condition's after them, so its $4 holds only while three values
    // are bound here: the exchange as $1 and two more by RemovedVoucherLineLog. Another bound
    // value there would shift every condition passed in.
    SqlParams p;
    const QString exchangeValue = p.bind("exchange", exchange, "text");
    const ColumnValues columns = RemovedVoucherLineLog(s, p, exchangeValue);
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), columns,
                                " FROM " + s.table("VOUFILE") + " WHERE " + condition + " ORDER BY ROW_ID"),
                p.values() + params);
}

// Ledger rows copied into the log as removed.
// `condition` numbers its own values from $4.
void logRemovedLedgerRows(Session& s, const QString& exchange, const QString& condition, const QVariantList& params) {
    // The three values before the condition are the exchange, then the user and the machine bound
    // by removedLedgerRowLog. A further bind in that function means renumbering the conditions of
    // the callers.
    SqlParams p;
    const QString exchangeValue = p.bind("exchange", exchange, "text");
    const ColumnValues columns = removedLedgerRowLog(s, p, exchangeValue);
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), columns,
                                " FROM " + s.table("PARTYTRN") + " WHERE " + condition + " ORDER BY ROW_ID"),
                p.values() + params);
}

// The statement lines matched with these ledger rows lose their match.
void resetReconciliation(Session& s, const QString& condition, const QVariantList& params) {
    // $1 is the user, so the condition numbers its values from $2. The statement lines are found
    // through BANK_CTRLNO of the ledger rows, so this must run while those rows still exist.
    s.con3.exec("UPDATE " + s.table("BANKDATA") +
                    " SET BANK_USER = $1::text, UPD_TYPE = NULL, RECO_FLAG = NULL WHERE CONTROLNO IN (SELECT"
                    " BANK_CTRLNO FROM " + s.table("PARTYTRN") + " WHERE BANK_CTRLNO IS NOT NULL AND " + condition +
                    ")",
                QVariantList{s.LoginUserId} + params);
}

// A printed mark holds for the cheque its line carried when printed. Taken off the voucher's lines (`lines`, its
// values from $1) before a change and given back after it to each line still carrying a printed cheque of the
// same bank: a cheque number or bank the change gives is listed to print, a cheque gone out never again.
std::vector<Row> takePrintedMarks(Session& s, const QString& lines, const QVariantList& params) {
    // Returns the distinct pairs of bank and cheque number that were printed. They must be read
    // before the update below, which removes the mark they are found by.
    const std::vector<Row> printed = s.con3.rows("SELECT DISTINCT trim(BANKCASHCD), CHQNO FROM " + s.table("VOUFILE") +
                                                     " WHERE " + lines + " AND CHQPRINT = 'Y' AND CHQNO IS NOT NULL",
                                                 params);
    s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET CHQPRINT = NULL WHERE " + lines + " AND CHQPRINT = 'Y'", params);
    return printed;
}

void givePrintedMarksBack(Session& s, const std::vector<Row>& printed, const QString& lines,
                          const QVariantList& params) {
    // The two extra placeholders follow the caller's own: after a condition with three values the
    // bank is $4 and the cheque $5, after one with two values $3 and $4. A null cheque or a
    // changed number matches no pair and stays unmarked.
    const QString bank = QString("$%1::text").arg(params.size() + 1);
    const QString cheque = QString("$%1::numeric").arg(params.size() + 2);
    for (const Row& r : printed)
        s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET CHQPRINT = 'Y' WHERE " + lines +
                        " AND trim(BANKCASHCD) = " + bank + " AND CHQNO = " + cheque,
                    params + QVariantList{r.text(0), r.text(1)});
}

// The cheques of the voucher's bank payment lines still to print, each with what its line wrote on its leaf.
struct UnprintedCheque {
    // Trimmed when read, so it can be compared directly with the account code of the form.
    QString bank;
    Decimal cheque;
    // The date, payee name, amount and narration of the line as stored before the change.
    ChequeLeafWriting wrote;
};

// Must run before takePrintedMarks: once the marks are cleared, a printed cheque would count here
// as still to print. Null amounts and narrations are read as 0 and empty text.
std::vector<UnprintedCheque> unprintedCheques(Session& s, const QString& lines, const QVariantList& params) {
    std::vector<UnprintedCheque> out;
    for (const Row& r : s.con3.rows("SELECT trim(BANKCASHCD) AS BANK, CHQNO, CLIENTCODE, COALESCE(DEBIT, 0) AS DEBIT,"
                                    " COALESCE(NARR, '') AS NARR, VOUDATE FROM " + s.table("VOUFILE") + " WHERE " +
                                        lines + " AND VOUTYPE = 'BPV' AND CHQNO IS NOT NULL"
                                                " AND COALESCE(CHQPRINT, 'N') <> 'Y'",
                                    params))
        out.push_back({r.text("BANK"), r.decimal("CHQNO"),
                       {r.date("VOUDATE"), GetPartyName(s, r.text("CLIENTCODE")), r.decimal("DEBIT").toSqlText(),
                        r.text("NARR")}});
    return out;
}

// What the changed line's leaf held from the line before the change, when its cheque was still to print: the
// cheque will be printed from the line, and the register must not name a payee or amount the payment no longer
// has. Nothing when two lines carried the cheque (which one the leaf holds cannot be told).
std::optional<ChequeLeafWriting> wroteOnLeaf(const std::vector<UnprintedCheque>& before, const QString& bank,
                                             const VoucherLine& l) {
    // Without a cheque number on the line there is no leaf to compare.
    const std::optional<long long> number = ChequeNumberOf(l.chequeNo);
    if (!number) return std::nullopt;
    const Decimal cheque = Decimal::fromInteger(*number);
    std::optional<ChequeLeafWriting> out;
    for (const UnprintedCheque& u : before) {
        if (u.bank != bank || !(u.cheque == cheque)) continue;
        // A second match ends the search with nothing, even though the first was already noted.
        if (out) return std::nullopt;
        out = u.wrote;
    }
    return out;
}

// Lines without an account code are passed over, so they are neither written nor logged. The
// pointers lead into c.lines and hold only while the change itself is alive and unaltered.
std::vector<const ChangedVoucherLine*> linesWithCode(const VoucherChange& c) {
    std::vector<const ChangedVoucherLine*> out;
    for (const ChangedVoucherLine& l : c.lines)
        if (!l.line.code.isEmpty()) out.push_back(&l);
    return out;
}

}  // namespace

// Saves the change of an unposted voucher: removed lines are logged and deleted, lines with a row
// id updated in place and the others inserted as 'UnPosted'. The ledger is not touched. Row ids
// survive for kept lines, unlike in updatedata1, which writes all lines anew.
void UPDATEDATA(Session& s, const VoucherChange& c) {
    requireTransaction(s.con3, "UPDATEDATA");
    const VoucherForm& f = c.form;
    const QString type = typeCode(s, f.voucherType);
    const QVariant bankCash = bankCashCodeOf(s, f);
    const QDate date = ParseDate(s, f.voucherDate);
    const VoucherBill bill = VoucherBillOf(s, f);
    const QVariant settNo = f.settNo.isEmpty() ? QVariant() : QVariant(f.settNo);
    // Names the voucher by control number, date, exchange and 'UnPosted', since it has no number
    // of its own yet. It is used with the loaded date and exchange before the change and with the
    // new ones after it.
    const QString held =
        "CONTROLNO = $1::numeric AND VOUDATE = $2::date AND EXCHANGE = $3::text AND VOUNO = 'UnPosted'";
    // The unprinted cheques are collected while the marks still stand, and both reads come before
    // the first change of a line, since they need the old cheques, payees and amounts.
    const std::vector<UnprintedCheque> unprinted =
        unprintedCheques(s, held, {c.controlNo, c.loadedDate, c.loadedExchange});
    const std::vector<Row> printed = takePrintedMarks(s, held, {c.controlNo, c.loadedDate, c.loadedExchange});
    for (const QString& rowId : c.removedRowIds) {
        // The log copies the row by selecting it, so it has to come before the delete with the
        // same key.
        const QVariantList key{rowId.toLongLong(), c.controlNo};
        // Only a line of this voucher: a stale id never removes another voucher's line.
        logRemovedLines(s, f.exchange, "ROW_ID = $4::bigint AND CONTROLNO = $5::numeric", key);
        s.con3.exec("DELETE FROM " + s.table("VOUFILE") + " WHERE ROW_ID = $1::bigint AND CONTROLNO = $2::numeric",
                    key);
    }
    const bool payment = isPaymentVoucher(f.voucherType);
    const bool journal = isJournalVoucher(f.voucherType);
    for (const ChangedVoucherLine* cl : linesWithCode(c)) {
        const VoucherLine& l = cl->line;
        const QString debit = Val(l.debit).toSqlText();
        const QString credit = Val(l.credit).toSqlText();
        // A row id means the line was loaded and is updated; an empty one means it was added on
        // screen.
        if (!cl->rowId.isEmpty()) {
            SqlParams p;
            const ColumnValues changed = {
                {"CLIENTCODE", p.bind("code", l.code, "text")},
                {"EXCHANGE", p.bind("exchange", f.exchange, "text")},
                {"NARR", p.bind("narration", l.narration, "text")},
                // The voucher's one bank or cash account: one chosen anew reaches the kept lines too.
                {"BANKCASHCD", p.bind("bankCash", bankCash, "text")},
                {"ACNO", p.bind("acNo", l.bankAcNo, "text")},
                {"CHQNO", p.bind("cheque", chequeNumberText(l.chequeNo), "numeric")},
                {"DEBIT", p.bind("debit", debit, "numeric")},
                {"CREDIT", p.bind("credit", credit, "numeric")},
                {"ENTRYDATE", "LOCALTIMESTAMP(0)"},
                {"VOUDATE", p.bind("date", date, "date")},
                {"USERID", p.bind("user", s.LoginUserId.toUpper(), "text")},
                {"SETTNO", p.bind("settNo", settNo, "text")},
                {"BILLNO", p.bind("billNo", bill.billNo, "text")},
                {"BILLDATE", p.bind("billDate", bill.billDate, "date")},
                {"ADVANCE", p.bind("advance", bill.advance, "text")},
            };
            // The row id and control number are bound after the column values, so their
            // placeholders continue the numbering. The control number keeps a wrong id from
            // changing another voucher's line. VOUNO is not among the columns, so the line stays
            // unposted.
            s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET " + assignmentsSql(changed) + " WHERE ROW_ID = " +
                            p.bind("rowId", cl->rowId.toLongLong(), "bigint") + " AND CONTROLNO = " +
                            p.bind("controlNo", c.controlNo, "numeric"),
                        p.values());
        } else {
            SqlParams p;
            // A new line stores only the side its type uses: a payment of 500 gets DEBIT 500 and a
            // null CREDIT, a receipt the reverse, while a journal line gets both. An updated line
            // above always gets both values.
            const ColumnValues columns = VoucherFileColumns(
                p, {.exchange = f.exchange,
                    .type = type,
                    .date = date,
                    .voucherNo = "UnPosted",
                    .code = l.code,
                    .narration = l.narration,
                    .cheque = chequeNumberText(l.chequeNo),
                    .debit = journal || payment ? QVariant(debit) : QVariant(),
                    .credit = journal || !payment ? QVariant(credit) : QVariant(),
                    .entryDate = "LOCALTIMESTAMP(0)",
                    .bankCash = bankCash,
                    .controlNo = c.controlNo,
                    .user = s.LoginUserId.toUpper(),
                    .branch = QVariant(),
                    .settNo = settNo,
                    .acNo = l.bankAcNo,
                    .bill = bill});
            s.con3.exec(insertSelectSql(s.table("VOUFILE"), columns, {}), p.values());
        }
        logLine(s, c, l, cl->rowId.isEmpty() ? "ADD" : "CHANGE", date, settNo);
        // A leaf left free under a changed cheque would be proposed to the next payment.
        if (type == "BPV") {
            VoucherLine leaf = l;
            // The leaf gets the number in the form the voucher line stores it, so "123 abc"
            // becomes 123 in both places. An empty cell stays empty and does not turn into cheque
            // 0.
            if (!leaf.chequeNo.isEmpty()) leaf.chequeNo = chequeNumberText(l.chequeNo);
            IssueChequeLeaf(s, bankCash.toString(), leaf, date, wroteOnLeaf(unprinted, bankCash.toString(), leaf));
        }
    }
    // By now the lines carry the new date and exchange; with the loaded ones a voucher moved to
    // another day would not be found and its printed cheques would be listed to print again.
    givePrintedMarksBack(s, printed, held, {c.controlNo, date, f.exchange});
}

namespace {

// A ledger row as it stood before the change, held in memory because updatedata1 deletes the rows
// and posts new ones. Null amounts are read as 0 so that they compare equal to an empty amount on
// screen.
struct OldLedgerRow {
    long long rowId = 0;
    QString party;
    QDate date;
    Decimal debit;
    Decimal credit;
    // Empty when the row is not matched with a bank statement line.
    std::optional<long long> bankCtrlNo;
    QString updType;
    QString bankUser;
    QString branch;
    // The clearing date; carried over only for a row that has a match.
    QDate realDate;
};

// Reads account rows and bank or cash rows together in row id order. bankRowAfter and
// accountNumbersByLedgerRow both count on that order.
std::vector<OldLedgerRow> oldLedgerRows(Session& s, long long controlNo, const QString& voucherNo) {
    std::vector<OldLedgerRow> out;
    for (const Row& r : s.con3.rows("SELECT ROW_ID, PARTY_CD, WDATE, COALESCE(DEBIT, 0) AS DEBIT,"
                                    " COALESCE(CREDIT, 0) AS CREDIT, BANK_CTRLNO::bigint AS BANK_CTRLNO, UPD_TYPE,"
                                    " BANK_USER, BRANCHCODE, REALDATE FROM " + s.table("PARTYTRN") +
                                        " WHERE CONTROLNO = $1::numeric AND BILLNO = $2::text ORDER BY ROW_ID",
                                    {controlNo, voucherNo})) {
        OldLedgerRow o;
        o.rowId = r.text("ROW_ID").toLongLong();
        o.party = r.text("PARTY_CD");
        o.date = r.date("WDATE");
        o.debit = r.decimal("DEBIT");
        o.credit = r.decimal("CREDIT");
        if (!r.isNull("BANK_CTRLNO")) o.bankCtrlNo = r.text("BANK_CTRLNO").toLongLong();
        o.updType = r.text("UPD_TYPE");
        o.bankUser = r.text("BANK_USER");
        o.branch = r.text("BRANCHCODE");
        o.realDate = r.date("REALDATE");
        out.push_back(o);
    }
    return out;
}

// The pointer leads into the vector, so the vector must not grow or go away while it is in use. A
// row id no longer there gives null.
const OldLedgerRow* findRow(const std::vector<OldLedgerRow>& rows, long long rowId) {
    for (const OldLedgerRow& r : rows)
        if (r.rowId == rowId) return &r;
    return nullptr;
}

// The bank or cash row posted for the account row: the next row of that account.
const OldLedgerRow* bankRowAfter(const std::vector<OldLedgerRow>& rows, long long accountRowId, const QString& bank) {
    // Searching by `bank` needs the account the voucher had before the change: for account row 40
    // with bank row 41 the old code finds 41, while a newly chosen account would find nothing.
    for (const OldLedgerRow& r : rows)
        if (r.rowId > accountRowId && r.party == bank) return &r;
    return nullptr;
}

// An empty cell means no cheque. Anything else must be a whole number once outer blanks are gone,
// so "12A" and a cell of blanks alone both throw. updatedata1 calls this before its first write.
std::optional<long long> chequeOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    if (!ok) throw std::invalid_argument(("The cheque number \"" + text + "\" is not a number").toStdString());
    return n;
}

// An unchanged row keeps its match with the bank statement, and a matched row the date the bank cleared it; the
// old row's match is then not reset.
void carryReconciliation(LedgerLine& line, const OldLedgerRow* old, std::set<long long>& kept) {
    // Unchanged means the same account, date, debit and credit; narration and cheque number do not
    // count. DEBIT and CREDIT of the new line are dereferenced, so they must be set before the
    // call. If 500 became 600, nothing is copied and the row's id stays out of `kept`, which later
    // releases its match.
    if (!old || old->party != line.PARTY_CD || old->date != line.WDATE || old->debit != *line.DEBIT ||
        old->credit != *line.CREDIT)
        return;
    line.BANK_CTRLNO = old->bankCtrlNo;
    line.UPD_TYPE = old->updType;
    line.BANK_USER = old->bankUser;
    // Without a match the new line keeps the clearing date it already has, such as one typed on
    // screen.
    if (old->bankCtrlNo) line.REALDATE = old->realDate;
    kept.insert(old->rowId);
}

// The bank account numbers of the stored lines, in line order, the k-th line with the k-th account row.
std::map<long long, QString> accountNumbersByLedgerRow(Session& s, const VoucherChange& c,
                                                       const std::vector<OldLedgerRow>& old, const QString& bank) {
    // Leaves out the old bank's rows, so that one account row remains per voucher line; with no
    // bank, as in a journal, every ledger row counts.
    std::vector<long long> accountRows;
    for (const OldLedgerRow& r : old)
        if (bank.isEmpty() || r.party != bank) accountRows.push_back(r.rowId);
    std::map<long long, QString> out;
    size_t k = 0;
    for (const Row& r : s.con3.rows("SELECT ACNO FROM " + s.table("VOUFILE") +
                                        " WHERE CONTROLNO = $1::numeric AND VOUNO = $2::text ORDER BY ROW_ID",
                                    {c.controlNo, c.form.voucherNoShown})) {
        // For ledger rows 40, 41, 42 and 43, where 41 and 43 are the bank's, the first stored line
        // goes to 40 and the second to 42. Stored lines beyond the account rows are passed over.
        if (k < accountRows.size()) out[accountRows[k]] = r.text(0);
        ++k;
    }
    return out;
}

}  // namespace

// Saves the change of a posted voucher by replacing it: the new ledger lines are built in memory
// first, then the old VOUFILE lines and ledger rows are removed and new ones written under the
// same voucher and control number. All that must outlive the old rows, such as bank matches,
// account numbers, branches and printed marks, has to be read before they go.
void updatedata1(Session& s, const VoucherChange& c) {
    requireTransaction(s.con3, "updatedata1");
    const VoucherForm& f = c.form;
    const QString number = f.voucherNoShown;
    const QString type = typeCode(s, f.voucherType);
    const QVariant bankCashVar = bankCashCodeOf(s, f);
    const QString bankCash = bankCashVar.toString();
    const bool bankCashLines = isPaymentVoucher(f.voucherType) || isReceiptVoucher(f.voucherType);
    const QDate date = ParseDate(s, f.voucherDate);
    const QDate today = ServerDate(s);
    const VoucherBill bill = VoucherBillOf(s, f);

    const std::vector<OldLedgerRow> old = oldLedgerRows(s, c.controlNo, number);
    // The bank or cash account as stored, not as chosen on screen: the old ledger pairs can only
    // be found under the old code when the user has picked another one.
    const QString oldBank = s.con3.scalarText("SELECT trim(BANKCASHCD) FROM " + s.table("VOUFILE") +
                                                  " WHERE CONTROLNO = $1::numeric AND BANKCASHCD IS NOT NULL"
                                                  " ORDER BY ROW_ID LIMIT 1",
                                              {c.controlNo});
    const std::map<long long, QString> oldAcNo = accountNumbersByLedgerRow(s, c, old, oldBank);

    std::vector<LedgerLine> ledger;
    // Ids of old ledger rows whose bank match moved to a new line; those missing from it are reset
    // below.
    std::set<long long> kept;
    // What the second loop needs for VOUFILE, settled in the first while the old rows are at hand.
    // `line` points into the change being saved.
    struct NewLine {
        const ChangedVoucherLine* line;
        QString acNo;
        QString branch;
    };
    std::vector<NewLine> newLines;
    for (const ChangedVoucherLine* cl : linesWithCode(c)) {
        const VoucherLine& l = cl->line;
        const Decimal debit = Val(l.debit);
        const Decimal credit = Val(l.credit);
        const long long rowId = cl->rowId.toLongLong();
        const OldLedgerRow* oldAccount = cl->rowId.isEmpty() ? nullptr : findRow(old, rowId);
        NewLine nl{cl, l.bankAcNo, f.branch};
        if (oldAccount) {
            // The posted load shows no account number, so an empty one here means "not entered"
            // and the stored number is kept. In the same way the old row's branch wins over the
            // form's.
            if (nl.acNo.isEmpty() && oldAcNo.count(rowId)) nl.acNo = oldAcNo.at(rowId);
            if (!oldAccount->branch.isEmpty()) nl.branch = oldAccount->branch;
        }
        LedgerLine account;
        account.EXCHANGE = f.exchange;
        account.WDATE = date;
        account.BILLNO = account.SBILLNO = number;
        account.CHQNO = chequeOf(l.chequeNo);
        account.TRN_TYPE = account.TRN_FLAG = "V";
        account.NARR = l.narration;
        account.PARTY_CD = l.code;
        account.DEBIT = debit;
        account.CREDIT = credit;
        account.QTY = account.RATE = account.MKT_RATE = account.BROK = account.STAX = Decimal();
        account.TRNSLNO = 0;
        account.VALUE_DATE = today;
        account.POSTED = "Y";
        account.USERID = s.LoginUserId.toUpper();
        account.CONTROLNO = c.controlNo;
        account.SETTNO = f.settNo;
        account.BRANCHCODE = nl.branch;
        // Must come after party, date and amounts are set, since these are what it compares with
        // the old row.
        carryReconciliation(account, oldAccount, kept);
        ledger.push_back(account);
        // Payments and receipts get a second ledger line for the bank or cash account right after
        // the account line. realDateOf and bankRowAfter rely on this order when the voucher is
        // loaded or changed again.
        if (bankCashLines) {
            LedgerLine bank = account;
            // The copy is taken after the account line may have received its match; that match
            // belongs to the account row and must not appear on the bank row too.
            bank.BANK_CTRLNO.reset();
            bank.UPD_TYPE.clear();
            bank.BANK_USER.clear();
            // The bank row is narrated with the party's name and mirrors its amounts: a payment
            // with 500 debit on the account gives 500 credit on the bank, so the pair comes to
            // zero.
            bank.NARR = GetPartyName(s, l.code);
            bank.PARTY_CD = bankCash;
            bank.DEBIT = credit;
            bank.CREDIT = debit;
            bank.USERID = s.LoginUserId;
            // The typed clearing date goes in before the old row is compared, so for an unchanged
            // row with a match the old clearing date replaces it.
            if (c.realDateUpdate && !cl->realDate.isEmpty()) bank.REALDATE = ParseDate(s, cl->realDate);
            carryReconciliation(bank, oldAccount ? bankRowAfter(old, oldAccount->rowId, oldBank) : nullptr, kept);
            ledger.push_back(bank);
        }
        newLines.push_back(nl);
    }

    // Collects changed and removed rows alike, bank rows included, as none of them is in `kept`.
    // With ids 40 and 41 the condition's array text is "{40,41}"; with no ids the reset is
    // skipped.
    QStringList resetIds;
    for (const OldLedgerRow& r : old)
        if (!kept.count(r.rowId)) resetIds << QString::number(r.rowId);
    if (!resetIds.isEmpty())
        resetReconciliation(s, "ROW_ID = ANY($2::bigint[])", {"{" + resetIds.join(",") + "}"});
    // Only rows the user took off the screen are logged as deleted. Kept lines are also deleted
    // and written again below, but they are logged there as changes.
    for (const QString& rowId : c.removedRowIds)
        logRemovedLedgerRows(s, f.exchange, "ROW_ID = $4::bigint AND CONTROLNO = $5::numeric",
                             {rowId.toLongLong(), c.controlNo});
    // The number of a posted voucher does not change here, so the same condition finds the old
    // lines before the delete and the new ones afterwards.
    const QString lines = "CONTROLNO = $1::numeric AND VOUNO = $2::text";
    const std::vector<UnprintedCheque> unprinted = unprintedCheques(s, lines, {c.controlNo, number});
    const std::vector<Row> printed = takePrintedMarks(s, lines, {c.controlNo, number});
    // The printed marks and unprinted cheques above were read from these lines, so the delete must
    // not move ahead of them.
    s.con3.exec("DELETE FROM " + s.table("VOUFILE") + " WHERE CONTROLNO = $1::numeric AND VOUNO = $2::text",
                {c.controlNo, number});
    PostingBatch books(s);
    // The old rows go out before the new ones are posted, since both carry the same control number
    // and voucher number and the condition would otherwise take the new ones as well. The balance
    // is checked when the batch holds both steps.
    books.removeLedgerLines("CONTROLNO = $1::numeric AND BILLNO = $2::text", {c.controlNo, number});
    books.postLedgerLines(ledger);
    books.requireBalanced();

    const QVariant settNo = f.settNo.isEmpty() ? QVariant() : QVariant(f.settNo);
    // Writes one VOUFILE line for each account line, in the order of the ledger lines.
    // accountNumbersByLedgerRow pairs the two by position at the next change, so the order must
    // stay the same in both.
    for (const NewLine& nl : newLines) {
        const VoucherLine& l = nl.line->line;
        SqlParams p;
        const ColumnValues columns = VoucherFileColumns(
            p, {.exchange = f.exchange,
                .type = type,
                .date = date,
                .voucherNo = number,
                .code = l.code,
                .narration = l.narration,
                .cheque = l.chequeNo.isEmpty() ? QVariant() : QVariant(l.chequeNo),
                .debit = Val(l.debit).toSqlText(),
                .credit = Val(l.credit).toSqlText(),
                .entryDate = "CURRENT_DATE",
                .bankCash = bankCashLines ? bankCashVar : QVariant(),
                .controlNo = c.controlNo,
                .user = s.LoginUserId,
                .branch = nl.branch.isEmpty() ? QVariant() : QVariant(nl.branch),
                .settNo = settNo,
                .acNo = nl.acNo,
                .bill = bill});
        s.con3.exec(insertSelectSql(s.table("VOUFILE"), columns, {}), p.values());
        // Tells an added line from a changed one by the loaded row id, although both were just
        // inserted as new rows.
        logLine(s, c, l, nl.line->rowId.isEmpty() ? "ADD" : "CHANGE", date, QVariant());
        // Only bank payments use up a cheque leaf; the last argument is what the old line had
        // written on it, if that cheque was still to print.
        if (type == "BPV") IssueChequeLeaf(s, bankCash, l, date, wroteOnLeaf(unprinted, bankCash, l));
    }
    givePrintedMarksBack(s, printed, lines, {c.controlNo, number});
}

namespace {

// Locks the voucher's stored rows to the end of the transaction and tells whether they are still those the
// window loaded: a change, release or deletion saved by another workstation since would otherwise be overwritten
// in part (a line updated that no longer exists, lines added twice, posted lines changed without their ledger rows).
bool changedSinceLoaded(Session& s, const VoucherChange& c) {
    QSet<long long> loaded;
    for (const ChangedVoucherLine& l : c.lines)
        if (!l.rowId.isEmpty()) loaded.insert(l.rowId.toLongLong());
    for (const QString& id : c.removedRowIds) loaded.insert(id.toLongLong());
    QSet<long long> stored;
    if (c.posted) {
        for (const Row& r : s.con3.rows("SELECT ROW_ID FROM " + s.table("PARTYTRN") +
                                            " WHERE CONTROLNO = $1::numeric AND BILLNO = $2::text FOR UPDATE",
                                        {c.controlNo, c.form.voucherNoShown}))
            stored.insert(r.value(0).toLongLong());
        // The bank or cash rows are not on screen: every loaded row must still be there.
        return stored.isEmpty() || !stored.contains(loaded);
    }
    bool released = false;
    for (const Row& r : s.con3.rows("SELECT ROW_ID, VOUNO FROM " + s.table("VOUFILE") +
                                        " WHERE CONTROLNO = $1::numeric AND VOUDATE = $2::date AND EXCHANGE = $3::text"
                                        " FOR UPDATE",
                                    {c.controlNo, c.loadedDate, c.loadedExchange})) {
        stored.insert(r.value(0).toLongLong());
        // A line with a voucher number has been posted in the meantime and may no longer be
        // changed as an unposted one.
        if (r.text(1) != "UnPosted") released = true;
    }
    // A line changed in place keeps its row: without its contents compared, the later save would write the
    // other's change back as it was shown here.
    return released || stored != loaded ||
           storedLinesDigest(s, c.controlNo, c.loadedDate, c.loadedExchange) != c.loadedRows;
}

}  // namespace

// Saves a change in one transaction, with the checks in order of refusal: locked period, form,
// cancelled voucher, change by another workstation, and last the user's answer. Each of these
// returns before tx.commit(), so nothing has been written at that point.
SaveVoucherResult SaveChangedVoucher(Session& s, const VoucherChange& c, const VoucherSaveQuestions& ask) {
    SaveVoucherResult result;
    Transaction tx(s.con3);
    // Neither out of a locked period nor into one.
    if (VoucherLocked(s, c.loadedExchange, c.loadedDate, s.LoginUserId)) {
        result.refusal = Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical};
        return result;
    }
    // The assignment inside the condition is intended: a refusal is stored in the result and
    // returned at once.
    if ((result.refusal = CheckVoucherForSave(s, c.form))) return result;
    // Its lines would be written and stay cancelled, never to be released. A cancel after this is seen below.
    if (!c.posted && cancelledLines(s, c.controlNo, c.loadedDate, c.loadedExchange)) {
        result.refusal = Refusal{kCancelledVoucher, "Validate", MsgIcon::Exclamation};
        return result;
    }
    // Takes the row locks that hold until the transaction ends, so what it has compared cannot
    // change before the writers below run.
    if (changedSinceLoaded(s, c)) {
        result.refusal = Refusal{"This voucher was changed, released or deleted on another workstation since it was"
                                 " loaded. Load it again to change it.",
                                 "Validate", MsgIcon::Exclamation};
        return result;
    }
    // The question comes once nothing else stands against the save, so the user is not asked about
    // a change that would then be refused.
    if (!ask.save()) {
        result.outcome = SaveVoucherResult::Cancelled;
        return result;
    }
    if (c.posted)
        updatedata1(s, c);
    else
        UPDATEDATA(s, c);
    tx.commit();
    result.outcome = SaveVoucherResult::Saved;
    result.controlNo = c.controlNo;
    return result;
}

// The returned function holds a reference to `ui`, which must outlive it.
std::function<bool()> ConfirmDeleteThrough(UiPort& ui) {
    return [&ui] { return ui.question("The Whole Voucher will be Deleted!,Are You Sure?", "Confirm?", MsgIcon::Question); };
}

// Deletes one voucher with its ledger rows in a single transaction: confirm, lock, check, log,
// reset the bank matches, delete. A refusal returns before the commit and before the first write.
Outcome<DeleteVoucherOutcome> DeleteVoucher(Session& s, const LoadedVoucherKey& v,
                                            const std::function<bool()>& confirm) {
    // Asked before the transaction starts, so no row is locked while the user makes up their mind.
    if (!confirm()) return DeleteVoucherOutcome::Cancelled;
    Transaction tx(s.con3);
    // Only the loaded voucher's rows: the other vouchers of its control number are not on screen.
    const QString ledgerKey = "CONTROLNO = $1::numeric AND BILLNO = $2::text";
    // A posted voucher is found by its number; an unposted one has none, so its date and exchange
    // stand in. Each key list below has just the values its condition numbers, so condition and
    // list must be changed together.
    const QString lineKey = v.posted ? "CONTROLNO = $1::numeric AND VOUNO = $2::text"
                                     : "CONTROLNO = $1::numeric AND VOUDATE = $2::date AND EXCHANGE = $3::text";
    const QVariantList key = v.posted ? QVariantList{v.controlNo, v.voucherNo}
                                      : QVariantList{v.controlNo, v.date, v.exchange};
    // The voucher's rows held first, its ledger rows before its lines as a change of a posted voucher takes them: a
    // change or release saved meanwhile is waited for, and every statement below then sees the voucher as it left
    // it. Otherwise the lines a change added, or a changed posted voucher whole, stayed behind a "Voucher Deleted",
    // and lines released meanwhile went without their ledger rows.
    int ledgerRows = 0;
    // The ledger condition fits `key` only in the posted case, where $2 is the voucher number; for
    // an unposted voucher $2 is the date.
    if (v.posted)
        ledgerRows = static_cast<int>(
            s.con3.rows("SELECT 1 FROM " + s.table("PARTYTRN") + " WHERE " + ledgerKey + " FOR UPDATE", key).size());
    const int lines = static_cast<int>(
        s.con3.rows("SELECT 1 FROM " + s.table("VOUFILE") + " WHERE " + lineKey + " FOR UPDATE", key).size());
    // Either kind of row is enough to go on: a voucher written by another posting has ledger rows
    // and no lines.
    if (ledgerRows == 0 && lines == 0)
        return Refusal{"This voucher was changed, released or deleted on another workstation since it was loaded."
                       " Load it again to delete it.",
                       "Validate", MsgIcon::Exclamation};
    // The days are read from the stored rows, not taken from the window, so each exchange and date
    // the voucher really touches is checked against the lock.
    const QString days = v.posted ? "SELECT DISTINCT EXCHANGE, WDATE AS D FROM " + s.table("PARTYTRN") + " WHERE " +
                                        ledgerKey
                                  : "SELECT DISTINCT EXCHANGE, VOUDATE AS D FROM " + s.table("VOUFILE") + " WHERE " +
                                        lineKey;
    for (const Row& r : s.con3.rows(days, key)) {
        if (VoucherLocked(s, r.text("EXCHANGE"), r.date("D"), s.LoginUserId))
            return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical};
    }
    // An unposted voucher released since it was loaded keeps its lines: without them its ledger rows could not
    // be found to change or delete.
    if (!v.posted && s.con3
                         .firstRow("SELECT 1 FROM " + s.table("VOUFILE") + " WHERE " + lineKey +
                                       " AND VOUNO <> 'UnPosted' LIMIT 1",
                                   key)
                         .has_value())
        return Refusal{"This voucher was released on another workstation since it was loaded. Load it again to"
                       " delete it.",
                       "Validate", MsgIcon::Exclamation};
    // Each line logged once; a voucher another posting wrote has only its ledger rows to log.
    SqlParams p;
    // This condition is built anew with bound values rather than from lineKey, because the log
    // columns bind values into the same list and the placeholders have to be numbered together.
    QString lineRows = " FROM " + s.table("VOUFILE") + " WHERE CONTROLNO = " +
                       p.bind("controlNo", v.controlNo, "numeric");
    lineRows += v.posted ? " AND VOUNO = " + p.bind("voucherNo", v.voucherNo, "text")
                         : " AND VOUDATE = " + p.bind("date", v.date, "date") +
                               " AND EXCHANGE = " + p.bind("exchange", v.exchange, "text");
    lineRows += " ORDER BY ROW_ID";
    ColumnValues lineLog = RemovedVoucherLineLog(s, p, "EXCHANGE");
    // The bank account number is added for a whole deletion; logRemovedLines uses the columns
    // without it.
    lineLog.emplace_back("ACNO", "ACNO");
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), lineLog, lineRows), p.values());
    if (v.posted) {
        // With lines present the voucher is in the log already, and logging its ledger rows too
        // would record it twice.
        if (lines == 0) {
            SqlParams q;
            const QString rows = " FROM " + s.table("PARTYTRN") + " WHERE CONTROLNO = " +
                                 q.bind("controlNo", v.controlNo, "numeric") +
                                 " AND BILLNO = " + q.bind("voucherNo", v.voucherNo, "text") + " ORDER BY ROW_ID";
            const ColumnValues ledgerLog = removedLedgerRowLog(s, q, "EXCHANGE");
            s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), ledgerLog, rows), q.values());
        }
        // $1 is taken by the user inside the reset, so the same key is numbered from $2 here. It
        // must precede the removal, as the matches are found through the ledger rows.
        resetReconciliation(s, "CONTROLNO = $2::numeric AND BILLNO = $3::text", key);
        PostingBatch(s).removeLedgerLines(ledgerKey, key);
    }
    // Comes after the log has copied the lines. For a voucher with ledger rows only it deletes
    // nothing.
    s.con3.exec("DELETE FROM " + s.table("VOUFILE") + " WHERE " + lineKey, key);
    tx.commit();
    return DeleteVoucherOutcome::Deleted;
}

}  // namespace tarvex
