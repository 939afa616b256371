/*
 * Checks, saves and posts accounting vouchers, and keeps the list of stock narrations.
 * SaveNewVoucher opens a transaction, CheckVoucherForSave locks the accounts and tests the form,
 * the user is asked, and SAVEDATA writes the lines as 'UnPosted' under one control number. Unless
 * the voucher must wait for release, PostVoucher then draws a number, builds ledger rows from the
 * stored lines, stamps the number on them and logs the ledger rows. Date, type, exchange and
 * control number tie these steps together. SAVEDATA, PostVoucher and WriteVoucherLines require a
 * transaction that is already open, while PrintSavedVoucher belongs after the commit.
 */
#include "accounts/vouchers.h"

#include "accounts/postings.h"
#include "accounts/voucher_entry.h"
#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/entry_helpers.h"
#include "common/exchange_params.h"
#include "common/lookups.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <optional>
#include <tuple>

namespace tarvex {

// Relies on a first word of four letters and a space: in "Bank Payment Voucher" the seven
// characters from index 5 are "Payment". A type name with a longer or shorter first word would not
// match, and the case must match too.
bool isPaymentVoucher(const QString& d) { return d.mid(5, 7) == "Payment"; }
bool isReceiptVoucher(const QString& d) { return d.mid(5, 7) == "Receipt"; }
// The journal type has no leading bank or cash word, so its name is tested from index 0 instead of
// 5.
bool isJournalVoucher(const QString& d) { return d.left(7) == "Journal"; }
bool isBankVoucher(const QString& d) { return d.startsWith("Bank"); }

namespace {

constexpr const char* kUnposted = "UnPosted";
// A cancelled line keeps its control number but never reaches the ledger.
const QString kNotCancelled = " AND (STATUS IS NULL OR STATUS <> 'Cancel')";

// The values a voucher's posting binds: its date, type, exchange, control number and the number drawn.
SqlParams postingParams(const QDate& date, const QString& type, const QString& exchange, long long controlNo,
                        const QString& number) {
    // The names bound here are the ones the SQL builders below look up with p["..."], so renaming
    // one means changing those builders as well. The statements built from them must be sent with
    // this object's values().
    SqlParams p;
    p.bind("date", date, "date");
    p.bind("type", type, "text");
    p.bind("exchange", exchange, "text");
    p.bind("controlNo", controlNo, "numeric");
    p.bind("number", number, "text");
    return p;
}

// The voucher's lines still unposted and not cancelled, as v; `join` adds to the FROM clause.
QString unpostedLinesOf(const Session& s, const SqlParams& p, const QString& join = {}) {
    // The 'UnPosted' test is what keeps a line from being posted twice: once the number is stamped
    // on it, this clause no longer finds it. A null STATUS counts as not cancelled and needs its
    // own test, because NULL <> 'Cancel' is not true in SQL.
    return " FROM " + s.table("VOUFILE") + " v" + join + " WHERE v.VOUDATE = " + p["date"] + " AND v.VOUTYPE = " +
           p["type"] + " AND v.EXCHANGE = " + p["exchange"] + " AND v.CONTROLNO = " + p["controlNo"] +
           " AND v.VOUNO = 'UnPosted' AND (v.STATUS IS NULL OR v.STATUS <> 'Cancel')";
}

// What every voucher row of the ledger carries beside its account, date, amounts, narration and value date.
ColumnValues voucherRowColumns(const SqlParams& p) {
    // The entries starting with v. need a FROM clause that names the voucher lines v, as
    // unpostedLinesOf does. The drawn number goes into both bill columns, and the trade columns
    // are zero because a voucher has no quantity or rate.
    return {{"BILLNO", p["number"]}, {"SBILLNO", p["number"]}, {"TRN_TYPE", "'V'"},  {"TRN_FLAG", "'V'"},
            {"POSTED", "'Y'"},       {"CHQNO", "v.CHQNO"},     {"BRANCHCODE", "v.BRANCHCODE"},
            {"USERID", "v.USERID"},  {"CONTROLNO", "v.CONTROLNO"}, {"QTY", "0"}, {"RATE", "0"},
            {"MKT_RATE", "0"},       {"BROK", "0"},            {"STAX", "0"},        {"TRNSLNO", "0"}};
}

// Two rows per line, the account's first: a payment debits the account and credits the bank or cash account
// with the line's debit, a receipt the other way round with its credit.
void postBankCashLines(Session& s, PostingBatch& books, const SqlParams& p, bool payment) {
    // Example for a line on account C with bank B and an amount of 500. In a payment side 1 is on
    // debit, so C gets debit 500 and B credit 500. In a receipt side 2 is on debit, so B gets
    // debit 500 and C credit 500. The unused amount column is null in the voucher line, hence the
    // choice by type.
    const QString amount = payment ? "COALESCE(v.DEBIT, 0)" : "COALESCE(v.CREDIT, 0)";
    const QString onDebit = payment ? "side.n = 1" : "side.n = 2";
    // The account's row keeps the typed narration, while the bank or cash row shows the name of
    // the account on the other side. LIMIT 1 keeps that subquery to one value even if several
    // PARTYMST rows share the code, since a second row would make the statement fail.
    ColumnValues columns = {
        {"PARTY_CD", "CASE WHEN side.n = 1 THEN v.CLIENTCODE ELSE v.BANKCASHCD END"},
        {"WDATE", "v.VOUDATE"},
        {"DEBIT", "CASE WHEN " + onDebit + " THEN " + amount + " ELSE 0 END"},
        {"CREDIT", "CASE WHEN " + onDebit + " THEN 0 ELSE " + amount + " END"},
        {"NARR", "CASE WHEN side.n = 1 THEN v.NARR ELSE (SELECT p.PAR_NAME FROM " + s.table("PARTYMST") +
                     " p WHERE p.PAR_CODE = v.CLIENTCODE ORDER BY p.PAR_NAME NULLS LAST LIMIT 1) END"},
        {"VALUE_DATE", "v.VOUDATE"},
        {"EXCHANGE", p["exchange"]},
        {"SETTNO", "v.SETTNO"},
    };
    for (const ColumnValue& c : voucherRowColumns(p)) columns.push_back(c);
    // The cross join with (1), (2) doubles the lines, so three lines give six ledger rows, and the
    // ordering keeps the two rows of a line together. This has to run before the update below,
    // which overwrites the 'UnPosted' mark that selects the lines.
    books.postLedgerLinesFrom(
        columns, unpostedLinesOf(s, p, " CROSS JOIN (VALUES (1), (2)) AS side(n)") + " ORDER BY v.ROW_ID, side.n",
        p.values());
    // Every line of the voucher on an account just posted carries the number.
    s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET VOUNO = " + p["number"] +
                    ", RELDATE = LOCALTIMESTAMP(0) WHERE VOUDATE = " + p["date"] + " AND VOUTYPE = " + p["type"] +
                    " AND EXCHANGE = " + p["exchange"] + " AND CONTROLNO = " + p["controlNo"] +
                    " AND CLIENTCODE IN (SELECT v.CLIENTCODE" + unpostedLinesOf(s, p) + ")" + kNotCancelled,
                p.values());
}

// One row per line with its own debit and credit; the value date is the line's entry date and no settlement.
void postJournalLines(Session& s, PostingBatch& books, const SqlParams& p) {
    // No cross join here: a journal line names one account and carries its own amounts, so the
    // balance comes from the lines taken together and not from a pair of rows per line.
    ColumnValues columns = {
        {"PARTY_CD", "v.CLIENTCODE"}, {"WDATE", "v.VOUDATE"},          {"DEBIT", "v.DEBIT"},
        {"CREDIT", "v.CREDIT"},       {"NARR", "v.NARR"},              {"VALUE_DATE", "v.ENTRYDATE::date"},
        {"EXCHANGE", "v.EXCHANGE"},
    };
    for (const ColumnValue& c : voucherRowColumns(p)) columns.push_back(c);
    books.postLedgerLinesFrom(columns, unpostedLinesOf(s, p) + " ORDER BY v.ROW_ID", p.values());
    // Stamps the number on the voucher's lines that are not cancelled, found by date, exchange and
    // control number. The comparison of the bound type with 'JV' adds no filtering, but the
    // statement is sent with all of p's values, and PostgreSQL cannot infer the type of a
    // parameter that the text never mentions.
    s.con3.exec("UPDATE " + s.table("VOUFILE") + " SET VOUNO = " + p["number"] +
                    ", RELDATE = LOCALTIMESTAMP(0) WHERE VOUTYPE = 'JV' AND VOUDATE = " + p["date"] +
                    " AND EXCHANGE = " + p["exchange"] + " AND CONTROLNO = " + p["controlNo"] + " AND " + p["type"] +
                    " = 'JV'" + kNotCancelled,
                p.values());
}

// Copies the voucher's rows from the ledger into the change log with status ADD. The rows are
// found by date, exchange and control number, so the ledger rows must already be written when this
// runs.
void logLedgerRows(Session& s, const QDate& date, const QString& exchange, long long controlNo) {
    SqlParams p;
    const ColumnValues columns = {
        {"EXCHANGE", "EXCHANGE"},     {"WDATE", "WDATE"},
        {"BILLNO", "BILLNO"},         {"PARTY_CD", "PARTY_CD"},
        {"NARR", "NARR"},             {"DEBIT", "DEBIT"},
        {"CREDIT", "CREDIT"},         {"CONTROLNO", "CONTROLNO"},
        {"SETTNO", "SETTNO"},         {"VALUE_DATE", "VALUE_DATE"},
        {"USERID", "USERID"},         {"CHQNO", "CHQNO"},
        {"STATUS", "'ADD'"},          {"CHNGDATE", "CURRENT_DATE"},
        {"CHNGTIME", "to_char(LOCALTIMESTAMP, 'HH24:MI:SS')"},
        {"MACHINEIP", p.bind("machineIp", s.MachineIp, "text")},
    };
    // Goes on binding into the same p that already holds the machine address, so that the column
    // list and this clause share one set of parameters and one values() call.
    const QString rows = " FROM " + s.table("PARTYTRN") + " WHERE WDATE = " + p.bind("date", date, "date") +
                         " AND EXCHANGE = " + p.bind("exchange", exchange, "text") +
                         " AND CONTROLNO = " + p.bind("controlNo", controlNo, "numeric") + " ORDER BY ROW_ID";
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), columns, rows), p.values());
}

}  // namespace

// Posts a voucher whose lines are already in VOUFILE and returns the number drawn for it. The
// transaction is required because the number, the ledger rows, the stamp on the lines and the log
// entries have to stand or fall together. An imbalance is tested after the rows are posted, so it
// is the rollback that takes them out again.
QString PostVoucher(Session& s, const QDate& voucherDate, const QString& voucherType, const QString& exchange,
                    long long controlNo) {
    requireTransaction(s.con3, "PostVoucher");
    const int running = NextBillNo(s, voucherType, voucherDate.toString(kDateFormat));
    // For type BPV, running number 12 and a voucher date of 5 April this gives "BPV12-0504". The
    // year is not part of the text.
    const QString number = voucherType + QString::number(running) + "-" + voucherDate.toString("ddMM");
    const SqlParams params = postingParams(voucherDate, voucherType, exchange, controlNo, number);
    PostingBatch books(s);
    if (voucherType == "JV")
        postJournalLines(s, books, params);
    else
        postBankCashLines(s, books, params, voucherType == "BPV" || voucherType == "CPV");
    // The entry's own check compares the lines' paise; this one guards every way a voucher reaches the ledger.
    books.requireBalanced();
    // Comes last because it reads back the ledger rows the posting has just written; run earlier,
    // it would find nothing to log.
    logLedgerRows(s, voucherDate, exchange, controlNo);
    return number;
}

// Adds up the lines that have a code, without rounding the amounts, unlike paiseTotals. With
// includeLastRow false the final row is left out: of three lines the first two are counted.
VoucherTotals totaldrcr(const std::vector<VoucherLine>& lines, bool includeLastRow) {
    VoucherTotals t;
    // The test for an empty list comes before the subtraction because size() is unsigned: 0 - 1
    // would wrap to a huge count and the loop would read past the end.
    const size_t counted = includeLastRow || lines.empty() ? lines.size() : lines.size() - 1;
    for (size_t i = 0; i < counted; ++i) {
        const VoucherLine& l = lines[i];
        if (l.code.isEmpty()) continue;
        if (!l.debit.isEmpty()) t.debit += Val(l.debit);
        if (!l.credit.isEmpty()) t.credit += Val(l.credit);
    }
    return t;
}

// Ties round away from zero, so 2.345 becomes 2.35 and -2.345 becomes -2.35.
QString amountText(const Decimal& amount) { return amount.rounded(2, RoundingMode::HalfAwayFromZero).toText(2); }

// Puts dashes into a date typed as plain digits, day first. Text that already has a dash or slash
// as its third character is returned unchanged, and so is empty text.
QString setdateformat(const QString& text) {
    if (text.isEmpty()) return text;
    if (text.size() >= 3 && (text[2] == '-' || text[2] == '/')) return text;
    // "050424" has six characters, so the century is put in and the result is "05-04-2024".
    // "05042024" already has its century and gives the same text.
    return text.left(2) + "-" + text.mid(2, 2) + "-" + (text.size() == 6 ? "20" : "") + text.mid(4);
}

// True just when the user's row says 'Y'. With no row, a null or another value the exchange's
// release setting decides, as SAVEDATA shows.
bool PostsWithoutRelease(Session& s, const QString& userId) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("USERFILE") + " WHERE USERID = $1::text AND VOUNORELEASE = 'Y'",
                  {userId})
        .has_value();
}

namespace {

// The user is compared without regard to case, the group exactly. A user with no rows in
// VOUUSERFILE is therefore allowed no group.
bool accountGroupAllowed(Session& s, const QString& group) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("VOUUSERFILE") +
                      " WHERE upper(USERID) = upper($1::text) AND GROUPDES = $2::text LIMIT 1",
                  {s.LoginUserId, group})
        .has_value();
}

// The nine tests of one line, in their order; nothing when the line passes.
std::optional<Refusal> checkLine(Session& s, const VoucherForm& f, const VoucherLine& l, int row, int unlockDays) {
    // The row is counted from 1, as the user sees it in the message, and is also handed back in
    // the refusal beside the cell at fault.
    const QString rowText = QString::number(row);
    const QString upper = f.voucherType.toUpper();
    if (!PartyExists(s, l.code))
        return Refusal{"Invalid Client Code At Line No. " + rowText, "", MsgIcon::None, voucher_cell::Code, row, false};
    // Non-zero unlock days mean that the voucher lies before the lock date and the user may still
    // enter it, but then just for the account groups listed for that user. With zero days the
    // group is not looked up at all.
    if (unlockDays != 0 && !accountGroupAllowed(s, GetPartyGroup(s, l.code)))
        return Refusal{"You are not Allowed to Voucher Entry/Edit for this Code!", "Validate", MsgIcon::None,
                       voucher_cell::Code, row};
    if (l.narration.isEmpty())
        return Refusal{"Narration can not blank(Row:" + rowText + ")", "", MsgIcon::None, voucher_cell::Narration, row};
    // The group lookup stands last in the condition, so the database is asked only when the
    // account number is empty, the setting demands one and the voucher is a bank voucher.
    if (l.bankAcNo.isEmpty() && f.bankAcMandatory && isBankVoucher(f.voucherType) &&
        GetPartyGroup(s, l.code) == "Sundry Debtors/Creditors")
        return Refusal{"Bank A/c No is Mandatory(Row:" + rowText + ")", "", MsgIcon::None, voucher_cell::BankAc, row};
    // Compares the full type name, so the setting bears on bank payments alone; a bank receipt
    // without a cheque number passes.
    if (f.voucherType == "Bank Payment Voucher" && f.chequeMandatory && l.chequeNo.isEmpty())
        return Refusal{"Cheque No can not blank(Row:" + rowText + ")", "", MsgIcon::None, voucher_cell::Cheque, row};
    // The cheque column keeps whole numbers of twelve digits: "101.5" would go in as cheque 102, "1e3" as 1000.
    if (!l.chequeNo.isEmpty() && !ChequeNumberOf(l.chequeNo))
        return Refusal{QString("Cheque No \"%1\" is not a cheque number(Row:%2)").arg(l.chequeNo, rowText), "Validate",
                       MsgIcon::None, voucher_cell::Cheque, row};
    // This and the next three tests look for an empty cell, not for a zero: "0" passes. A payment
    // needs its debit and a receipt its credit, the same sides that writeLine stores.
    if (upper.contains("PAYMENT") && l.debit.isEmpty())
        return Refusal{"Debit Amount is Mandatory!", "Validate", MsgIcon::None, voucher_cell::Debit, row};
    if (upper.contains("RECEIPT") && l.credit.isEmpty())
        return Refusal{"Credit Amount is Mandatory!", "Validate", MsgIcon::None, voucher_cell::Credit, row};
    // A journal line needs both cells filled although it usually moves one side: a debit of 500 is
    // entered with 0 as its credit. If both are empty, the debit cell is the one reported.
    if (upper.contains("JOURNAL") && l.debit.isEmpty())
        return Refusal{"Both Debit & Credit Amount is Mandatory!", "Validate", MsgIcon::None, voucher_cell::Debit, row};
    if (upper.contains("JOURNAL") && l.credit.isEmpty())
        return Refusal{"Both Debit & Credit Amount is Mandatory!", "Validate", MsgIcon::None, voucher_cell::Credit, row};
    // The line is stored as the number its cell holds: "1,000" or "12abc" would go in as 1 or 12.
    for (const auto& [text, name, cell] : {std::tuple{&l.debit, "Debit", voucher_cell::Debit},
                                            std::tuple{&l.credit, "Credit", voucher_cell::Credit}})
        if (!text->isEmpty() && !ReadStrictNumber(*text, SignRule::Allowed))
            return Refusal{QString("%1 Amount \"%2\" is not a number(Row:%3)").arg(name, *text, rowText), "Validate",
                           MsgIcon::None, cell, row};
    // The voucher and the ledger keep an amount in numeric(14,2): more would end in the server's overflow.
    const int wholeDigits = ColumnWidths(s, "VOUFILE").value("DEBIT").wholeDigits;
    // The amount is rounded before its digits are counted because rounding can add one:
    // 999999999999.995 becomes 1000000000000.00, thirteen whole digits where numeric(14,2) holds
    // twelve. Val can be used here because the strict test above has already turned away text that
    // is not a number.
    for (const auto& [text, name, cell] : {std::tuple{&l.debit, "Debit", voucher_cell::Debit},
                                            std::tuple{&l.credit, "Credit", voucher_cell::Credit}})
        if (!text->isEmpty() && !HoldsWholeDigits(Val(*text).rounded(2, RoundingMode::HalfAwayFromZero), wholeDigits))
            return Refusal{QString("%1 Amount \"%2\" is more than the %3 whole digits the books hold(Row:%4)")
                               .arg(name, *text)
                               .arg(wholeDigits)
                               .arg(rowText),
                           "Validate", MsgIcon::None, cell, row};
    return std::nullopt;
}

Decimal paise(const QString& cell) { return Val(cell).rounded(2, RoundingMode::HalfAwayFromZero); }

// Every line with a code, each amount rounded to the paisa first.
VoucherTotals paiseTotals(const std::vector<VoucherLine>& lines) {
    // Rounding line by line can change the outcome. Debits of 0.005 and 0.005 against a credit of
    // 0.01 agree as typed, but each debit is stored as 0.01, so the totals here are 0.02 and 0.01.
    VoucherTotals t;
    for (const VoucherLine& l : lines) {
        if (l.code.isEmpty()) continue;
        t.debit += paise(l.debit);
        t.credit += paise(l.credit);
    }
    return t;
}

bool hasAnyLine(const VoucherForm& f) {
    for (const VoucherLine& l : f.lines)
        if (!l.code.isEmpty()) return true;
    return false;
}

// The checks before the question, in their order. Every line with a code is checked, the grid's last row too:
// the save writes every such line, so none goes into the books unchecked.
std::optional<Refusal> checkVoucher(Session& s, const VoucherForm& f, const QDate& date, int unlockDays) {
    // Lines are tested before the voucher's own fields, so a bad line is reported ahead of a
    // missing type. Rows without a code are skipped but still counted: if the second row is blank,
    // an error in the third is reported as row 3.
    for (size_t i = 0; i < f.lines.size(); ++i) {
        if (f.lines[i].code.isEmpty()) continue;
        if (auto refused = checkLine(s, f, f.lines[i], static_cast<int>(i) + 1, unlockDays)) return refused;
    }
    if (f.voucherType.isEmpty()) return Refusal{"Voucher Type  is missing", "Error"};
    // A name no account has any more would post the bank or cash side to no account at all.
    if (!isJournalVoucher(f.voucherType) && (f.bankCashName.isEmpty() || AccountCodeOfName(s, f.bankCashName, f.voucherType).isEmpty()))
        return Refusal{"Bank/Cash Code is Missing", "Error"};
    // An empty voucher would only use up a voucher number.
    if (!hasAnyLine(f)) return Refusal{"There is no voucher line to save!", "Validate"};
    // Each line in paise as its row will keep it, then the sums compared exactly: totals rounded only at the end
    // would pass lines whose stored paise differ.
    if (isJournalVoucher(f.voucherType)) {
        const VoucherTotals t = paiseTotals(f.lines);
        if (t.debit != t.credit) return Refusal{"Amount Doesn't match", "Error"};
    }
    // The type and account tests have passed by now, so this refusal is seen only on a voucher
    // that is otherwise complete.
    if (!InFinancialYear(s, date)) return Refusal{"Voucher Date should be in Financial Year!", "Validate"};
    return std::nullopt;
}

// The user's voucher unlock days, when the voucher lies before the lock date the lock test has just read.
int voucherUnlockDays(Session& s, const QDate& date) {
    // A voucher dated on the lock date itself counts as unlocked: with a lock date of 10 April, 9
    // April goes on to read the user's days and 10 April returns 0. Zero also switches off the
    // account group test in checkLine.
    if (!s.VoucherLockDate.isValid() || date >= s.VoucherLockDate) return 0;
    return static_cast<int>(
        s.con3.scalar("SELECT COALESCE(UNLOCKVOU, 0) FROM " + s.table("USERFILE") + " WHERE USERID = $1::text LIMIT 1",
                      {s.LoginUserId})
            .toLongLong());
}

// An empty date becomes a null, so the column stays NULL and ParseDate is not asked to read empty
// text.
QVariant dateOrNull(Session& s, const QString& text) { return text.isEmpty() ? QVariant() : QVariant(ParseDate(s, text)); }

// Stores one line as 'UnPosted', writes its log entry and, for a bank payment, marks the cheque
// leaf. The caller supplies the control number, which is the same for the whole voucher and is how
// PostVoucher later finds the lines.
void writeLine(Session& s, const VoucherForm& f, const VoucherLine& l, const QString& type, const QDate& date,
               const QString& bankCashCode, long long controlNo) {
    const bool journal = type == "JV";
    const bool payment = type == "BPV" || type == "CPV";
    const VoucherBill bill = VoucherBillOf(s, f);
    // CHQNO is numeric, and PostgreSQL does not accept an empty string as a number, so a missing
    // cheque goes in as null.
    const QVariant cheque = l.chequeNo.isEmpty() ? QVariant() : QVariant(l.chequeNo);
    // The amounts are not rounded here. A numeric(14,2) column rounds ties away from zero in
    // PostgreSQL, the same rule as paise(), so the stored figures agree with the ones the journal
    // check compared.
    const QString debit = Val(l.debit).toSqlText();
    const QString credit = Val(l.credit).toSqlText();
    SqlParams p;
    const ColumnValues line = VoucherFileColumns(
        p, {.exchange = f.exchange,
            .type = type,
            .date = date,
            .voucherNo = "UnPosted",
            .code = l.code,
            .narration = l.narration,
            .cheque = cheque,
            // A payment writes its debit only, a receipt its credit only, a journal both.
            .debit = journal || payment ? QVariant(debit) : QVariant(),
            .credit = journal || !payment ? QVariant(credit) : QVariant(),
            .entryDate = "LOCALTIMESTAMP(0)",
            .bankCash = journal ? QVariant() : QVariant(bankCashCode),
            .controlNo = controlNo,
            .user = s.LoginUserId.toUpper(),
            .branch = f.branch,
            .settNo = f.settNo.isEmpty() ? QString("N") : f.settNo,
            .acNo = l.bankAcNo,
            .bill = bill});
    s.con3.exec(insertSelectSql(s.table("VOUFILE"), line, {}), p.values());
    // The log entry needs a parameter set of its own, since it is a separate statement that binds
    // many of the same names. It keeps both amounts whatever the type, and the number shown on the
    // form where the voucher line has 'UnPosted'.
    SqlParams q;
    const ColumnValues log = VoucherLogColumns(q, {.exchange = f.exchange,
                                                   .date = date,
                                                   .shownNo = f.voucherNoShown,
                                                   .code = l.code,
                                                   .narration = l.narration,
                                                   .debit = debit,
                                                   .credit = credit,
                                                   .controlNo = controlNo,
                                                   .settNo = QVariant(),
                                                   .user = s.LoginUserId,
                                                   .status = "ADD",
                                                   .machineIp = s.MachineIp,
                                                   .acNo = l.bankAcNo,
                                                   .cheque = cheque,
                                                   .bill = bill});
    s.con3.exec(insertSelectSql(s.table("VOUFILE_LOG"), log, {}), q.values());
    if (type == "BPV") IssueChequeLeaf(s, f.bankCashCode, l, date);
}

}  // namespace

// Writes the payment onto its cheque leaf, matched by bank and cheque number. Without `was` the
// last four parameters are null, their comparisons cannot be true, and just a free leaf is taken.
// With `was`, a leaf is also rewritten if its date, payee, amount and detail still equal those
// earlier values. If nothing matches, no row changes and no error is raised, so the caller is not
// told.
void IssueChequeLeaf(Session& s, const QString& bankCode, const VoucherLine& l, const QDate& date,
                     const std::optional<ChequeLeafWriting>& was) {
    if (l.chequeNo.isEmpty()) return;
    // Only a free leaf is marked: a leaf offered to two workstations keeps the first cheque written on it. A leaf
    // is written anew only while it holds what the line wrote, never over another payment's or the user's hand.
    s.con3.exec("UPDATE " + s.table("CHEQUEFILE") +
                    " SET ISSDATE = $3::date, CHQAMOUNT = $4::numeric, NAME = $5::text, CHQDETAIL = $6::text"
                    " WHERE BANKCODE = $1::text AND CHQNO = $2::numeric"
                    " AND ((ISSDATE IS NULL AND NAME IS NULL AND CHQDETAIL IS NULL)"
                    " OR (ISSDATE = $7::date AND NAME = $8::text AND CHQAMOUNT = $9::numeric"
                    " AND COALESCE(CHQDETAIL, '') = $10::text))",
                {bankCode, l.chequeNo, date, Val(l.debit).toSqlText(), GetPartyName(s, l.code), l.narration,
                 was ? QVariant(was->date) : QVariant(), was ? QVariant(was->payee) : QVariant(),
                 was ? QVariant(was->amount) : QVariant(), was ? QVariant(was->detail) : QVariant()});
}

// A voucher without bill details is marked as an advance with "Y" and has a null bill number and
// date; one with details gets "N". The result depends on the form alone, so the lines of one
// voucher share it.
VoucherBill VoucherBillOf(Session& s, const VoucherForm& f) {
    if (!f.billDetail) return {QVariant(), QVariant(), "Y"};
    return {f.billNo, dateOrNull(s, f.billDate), "N"};
}

// Binds a line's values into p and pairs them with their columns. The entry date is the exception:
// its text goes into the statement as SQL, so it must be an expression such as LOCALTIMESTAMP(0)
// and never text typed by a user.
ColumnValues VoucherFileColumns(SqlParams& p, const VoucherFileLine& l) {
    return {
        {"EXCHANGE", p.bind("exchange", l.exchange, "text")},
        {"VOUTYPE", p.bind("type", l.type, "text")},
        {"VOUDATE", p.bind("date", l.date, "date")},
        {"VOUNO", p.bind("number", l.voucherNo, "text")},
        {"CLIENTCODE", p.bind("code", l.code, "text")},
        {"NARR", p.bind("narration", l.narration, "text")},
        {"CHQNO", p.bind("cheque", l.cheque, "numeric")},
        {"DEBIT", p.bind("debit", l.debit, "numeric")},
        {"CREDIT", p.bind("credit", l.credit, "numeric")},
        {"BRANCHCODE", p.bind("branch", l.branch, "text")},
        {"ENTRYDATE", l.entryDate},
        {"BANKCASHCD", p.bind("bankCash", l.bankCash, "text")},
        {"CONTROLNO", p.bind("controlNo", l.controlNo, "numeric")},
        {"USERID", p.bind("user", l.user, "text")},
        {"SETTNO", p.bind("settNo", l.settNo, "text")},
        {"ACNO", p.bind("acNo", l.acNo, "text")},
        {"BILLNO", p.bind("billNo", l.bill.billNo, "text")},
        {"BILLDATE", p.bind("billDate", l.bill.billDate, "date")},
        {"ADVANCE", p.bind("advance", l.bill.advance, "text")},
    };
}

// Bulk counterpart of writeLine: one copy fills VOUFILE and a second one the log, and the
// transaction keeps the two in step. It uses `entered` instead of the lines' own entryDate, takes
// the voucher numbers as given, and neither posts nor marks cheque leaves.
int WriteVoucherLines(Session& s, const std::vector<VoucherFileLine>& lines, const QDateTime& entered) {
    requireTransaction(s.con3, "WriteVoucherLines");
    if (lines.empty()) return 0;
    // Position shared by both copies through the capture by reference. The callback hands over one
    // line per call and ends the copy by returning false once this reaches the number of lines.
    size_t next = 0;
    s.con3.copyIn(s.table("VOUFILE"),
                  {"EXCHANGE", "VOUTYPE", "VOUDATE", "VOUNO", "CLIENTCODE", "NARR", "CHQNO", "DEBIT", "CREDIT",
                   "BRANCHCODE", "ENTRYDATE", "BANKCASHCD", "CONTROLNO", "USERID", "SETTNO", "ACNO", "BILLNO",
                   "BILLDATE", "ADVANCE"},
                  [&](QVariantList& row) {
                      if (next == lines.size()) return false;
                      const VoucherFileLine& l = lines[next++];
                      // Values are matched to columns by position alone, so this order must follow
                      // the column list above: `entered` comes eleventh because ENTRYDATE does. A
                      // change to one needs the same change to the other.
                      row << l.exchange << l.type << l.date << l.voucherNo << l.code << l.narration << l.cheque
                          << l.debit << l.credit << l.branch << entered << l.bankCash << l.controlNo << l.user
                          << l.settNo << l.acNo << l.bill.billNo << l.bill.billDate << l.bill.advance;
                      return true;
                  });
    // The first copy leaves the position at the end of the list; without this reset the second
    // would stop at once and no log rows would be written.
    next = 0;
    // Time and date in the log both come from `entered`, so they agree with the entry date in
    // VOUFILE, and the format matches the HH24:MI:SS text of the other log writers.
    const QString time = entered.time().toString("HH:mm:ss");
    s.con3.copyIn(s.table("VOUFILE_LOG"),
                  {"EXCHANGE", "WDATE", "BILLNO", "PARTY_CD", "NARR", "DEBIT", "CREDIT", "CONTROLNO", "SETTNO",
                   "VALUE_DATE", "USERID", "STATUS", "CHNGDATE", "CHNGTIME", "MACHINEIP", "ACNO", "CHQNO", "BILLNO1",
                   "BILLDATE", "ADVANCE"},
                  [&](QVariantList& row) {
                      if (next == lines.size()) return false;
                      const VoucherFileLine& l = lines[next++];
                      // The order differs from the first copy. The voucher number goes into
                      // BILLNO, while the bill's own number goes into BILLNO1 near the end.
                      row << l.exchange << l.date << l.voucherNo << l.code << l.narration << l.debit << l.credit
                          << l.controlNo << l.settNo << entered.date() << l.user << "ADD" << entered.date() << time
                          << s.MachineIp << l.acNo << l.cheque << l.bill.billNo << l.bill.billDate << l.bill.advance;
                      return true;
                  });
    // Counts voucher lines, not rows written: three lines return 3 although six rows went into the
    // two tables.
    return int(lines.size());
}

// Column list for logging voucher lines as deleted. The unquoted names are read from the selected
// rows, so the select has to run over VOUFILE while the lines are still there. `exchange` is put
// in as SQL, so it must be a column name, a placeholder or a quoted literal. USERID is the user
// who is logged in, not the one who entered the line.
ColumnValues RemovedVoucherLineLog(Session& s, SqlParams& p, const QString& exchange) {
    return {
        {"EXCHANGE", exchange},
        {"WDATE", "VOUDATE"},
        {"BILLNO", "VOUNO"},
        {"PARTY_CD", "CLIENTCODE"},
        {"NARR", "NARR"},
        {"DEBIT", "DEBIT"},
        {"CREDIT", "CREDIT"},
        {"CONTROLNO", "CONTROLNO"},
        {"SETTNO", "SETTNO"},
        {"CHQNO", "CHQNO"},
        {"VALUE_DATE", "ENTRYDATE::date"},
        {"USERID", p.bind("user", s.LoginUserId, "text")},
        {"STATUS", "'DELETE'"},
        {"CHNGDATE", "CURRENT_DATE"},
        {"CHNGTIME", "to_char(LOCALTIMESTAMP, 'HH24:MI:SS')"},
        {"MACHINEIP", p.bind("machineIp", s.MachineIp, "text")},
    };
}

// BILLNO takes the voucher number as shown to the user and BILLNO1 the bill's number. Date and
// time come from the database clock, which PostgreSQL holds at the start of the transaction, so
// the entries of one save carry the same time.
ColumnValues VoucherLogColumns(SqlParams& p, const VoucherLogLine& l) {
    return {
        {"EXCHANGE", p.bind("exchange", l.exchange, "text")},
        {"WDATE", p.bind("date", l.date, "date")},
        {"BILLNO", p.bind("shown", l.shownNo, "text")},
        {"PARTY_CD", p.bind("code", l.code, "text")},
        {"NARR", p.bind("narration", l.narration, "text")},
        {"DEBIT", p.bind("debit", l.debit, "numeric")},
        {"CREDIT", p.bind("credit", l.credit, "numeric")},
        {"CONTROLNO", p.bind("controlNo", l.controlNo, "numeric")},
        {"SETTNO", p.bind("settNo", l.settNo, "text")},
        {"VALUE_DATE", "CURRENT_DATE"},
        {"USERID", p.bind("user", l.user, "text")},
        {"STATUS", p.bind("status", l.status, "text")},
        {"CHNGDATE", "CURRENT_DATE"},
        {"CHNGTIME", "to_char(LOCALTIMESTAMP, 'HH24:MI:SS')"},
        {"MACHINEIP", p.bind("machineIp", l.machineIp, "text")},
        {"ACNO", p.bind("acNo", l.acNo, "text")},
        {"CHQNO", p.bind("cheque", l.cheque, "numeric")},
        {"BILLNO1", p.bind("billNo", l.bill.billNo, "text")},
        {"BILLDATE", p.bind("billDate", l.bill.billDate, "date")},
        {"ADVANCE", p.bind("advance", l.bill.advance, "text")},
    };
}

bool SAVEDATA(Session& s, const VoucherForm& f, SaveVoucherResult& result) {
    requireTransaction(s.con3, "SAVEDATA");
    // Turns the type name on the form into the short code, such as JV or BPV, that writeLine and
    // PostVoucher branch on. The ordering makes the choice repeatable if a name is listed more
    // than once.
    const QString type = s.con3.scalarText("SELECT VOU_TYPE FROM " + s.table("VOUTYPE") +
                                               " WHERE VOU_DES = $1::text ORDER BY VOU_TYPE LIMIT 1",
                                           {f.voucherType});
    const QString bankCashCode = AccountCodeOfName(s, f.bankCashName, f.voucherType);
    const QDate date = ParseDate(s, f.voucherDate);
    // Drawn once, before the loop, so that the lines share it. Posting and logging select by this
    // number, and a new one per line would split the voucher.
    const long long controlNo = NextSequence(s);
    result.controlNo = controlNo;
    for (const VoucherLine& l : f.lines)
        if (!l.code.isEmpty()) writeLine(s, f, l, type, date, bankCashCode, controlNo);

    // The user's right can switch the release step off but not on. While it stays on, the lines
    // remain 'UnPosted' and postedVoucherNo stays empty, which also means that PrintSavedVoucher
    // has nothing to print.
    bool releaseOn = LoadExchangeParams(s, f.exchange).VoucherReleaseOn;
    if (PostsWithoutRelease(s, s.LoginUserId)) releaseOn = false;
    if (!releaseOn) result.postedVoucherNo = PostVoucher(s, date, type, f.exchange, controlNo);
    return true;
}

// Both questions hold a reference to ui, so ui must live for as long as they may be asked. Since
// the save takes them as a parameter, a caller can supply other answers without a window.
VoucherSaveQuestions AskingThrough(UiPort& ui) {
    return {[&ui] { return ui.question("Do you want to save it", "", MsgIcon::None); },
            [&ui] { return ui.question("Do You Want to Print this Voucher", "Confirm", MsgIcon::Question); }};
}

std::optional<Refusal> CheckVoucherForSave(Session& s, const VoucherForm& f) {
    // The voucher's accounts held shared to the commit, before the checks look for them: an account head deleted
    // meanwhile then waits for the voucher and finds its lines, or is gone before the checks run.
    QStringList codes;
    for (const VoucherLine& l : f.lines)
        if (!l.code.isEmpty()) codes << l.code;
    // FOR KEY SHARE lets several vouchers hold the same account at once but makes a deletion wait.
    // The locks last until the transaction ends, so the caller must have opened one that also
    // covers the save. The bank or cash account is found by name because the form's check goes by
    // its name too.
    s.con3.exec("SELECT 1 FROM " + s.table("PARTYMST") +
                    " WHERE PAR_CODE = ANY($1::text[]) OR PAR_NAME = $2::text FOR KEY SHARE",
                {TextArrayParameter(codes), f.bankCashName});
    const QDate date = ParseDate(s, f.voucherDate);
    // Has to come before voucherUnlockDays, which relies on the lock date that this call has just
    // read into the session.
    if (VoucherLocked(s, f.exchange, date, s.LoginUserId))
        return Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical};
    return checkVoucher(s, f, date, voucherUnlockDays(s, date));
}

// Runs check, question and save in one transaction, so the account locks taken by the check still
// hold while the user decides and until the lines are committed. A refusal or a "no" returns
// without a commit, before any voucher line is written.
SaveVoucherResult SaveNewVoucher(Session& s, const VoucherForm& f, const VoucherSaveQuestions& ask) {
    SaveVoucherResult result;
    Transaction tx(s.con3);
    if ((result.refusal = CheckVoucherForSave(s, f))) return result;
    if (!ask.save()) {
        result.outcome = SaveVoucherResult::Cancelled;
        return result;
    }
    SAVEDATA(s, f, result);
    tx.commit();
    // Set after the commit, so a failure in the save or in the commit itself cannot leave a result
    // that says Saved.
    result.outcome = SaveVoucherResult::Saved;
    return result;
}

std::optional<Refusal> PrintSavedVoucher(Session& s, const VoucherForm& f, const SaveVoucherResult& saved,
                                         const VoucherSaveQuestions& ask) {
    // The question stands last in the condition, so the user is asked only if the form wants a
    // print and the voucher has a number. A voucher waiting for release has none yet.
    if (!f.printVoucher || saved.postedVoucherNo.isEmpty() || !ask.print()) return std::nullopt;
    try {
        Vou_Printing(s, f.exchange, saved.postedVoucherNo, f.voucherDate);
    } catch (const std::exception& e) {
        // The voucher is committed; only the print is reported as failed.
        const auto* db = dynamic_cast<const DbError*>(&e);
        // A database error gives its own text, any other exception its what(). Returning it as a
        // refusal keeps the failed print from looking like a failed save.
        return Refusal{db ? db->text() : QString::fromUtf8(e.what()), "Error", MsgIcon::Information};
    }
    return std::nullopt;
}

// Leaves out null narrations, whereas NarrationChoices below keeps their rows. Neither query
// sorts, so the order is whatever the database returns.
QStringList LoadNarrations(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT NARRATION FROM " + s.table("NARRATION") + " WHERE NARRATION IS NOT NULL"))
        out << r.text(0);
    return out;
}

QStringList NarrationChoices(Session& s) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT NARRATION FROM " + s.table("NARRATION"))) out << r.text(0);
    return out;
}

// Replaces the whole stored list with the given one. The lengths are tested before the transaction
// starts, so a single line that is too long leaves the old list untouched; the message quotes its
// first 30 characters.
std::optional<Refusal> SaveNarrations(Session& s, const QStringList& lines) {
    for (const QString& line : lines) {
        if (line.size() > kNarrationLength)
            return Refusal{QString("A narration may hold at most %1 characters: \"%2...\"")
                               .arg(kNarrationLength)
                               .arg(line.left(30)),
                           "Validate", MsgIcon::Information};
    }
    Transaction tx(s.con3);
    // One save at a time: a second save beside this one would not see the rows this one writes, remove only the
    // old ones and leave both lists standing.
    s.con3.exec("LOCK TABLE " + s.table("NARRATION") + " IN EXCLUSIVE MODE");
    // The deletion is not visible to others before the commit, and the EXCLUSIVE lock still allows
    // plain reads, so another workstation sees either the old list or the new one.
    s.con3.exec("DELETE FROM " + s.table("NARRATION"));
    std::vector<QVariantList> rows;
    for (const QString& line : lines)
        if (!line.isEmpty()) rows.push_back({line});
    // Blank lines have been dropped by now. If none is left the copy is skipped, and the commit
    // leaves the table empty.
    if (!rows.empty()) s.con3.copyIn(s.table("NARRATION"), {"NARRATION"}, rows);
    tx.commit();
    return std::nullopt;
}

}  // namespace tarvex
