/*
 * Keeps the cheque register in CHEQUEFILE: adds ranges of leaves, lists them and stores edited
 * payees and issue dates. Bank names and codes come from PARTYMST, by separate queries for the
 * entry and the detail window. Input that breaks a rule comes back as a Refusal carrying the
 * message and usually the field to correct, while database errors travel as exceptions to the
 * caller. Both writing functions work in one transaction and commit only at their end, so a return
 * before that keeps none of their rows. Saving edits relies on the values that ChequeLeaves
 * returned earlier, which the caller must hand back unchanged.
 */
#include "accounts/cheque_books.h"

#include "common/date_format.h"
#include "common/entry_helpers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

namespace tarvex {

namespace {

constexpr const char* kUniqueViolation = "23505";

// A cheque number typed into a box: a number without sign, rounded to a whole one; nothing for anything else.
std::optional<Decimal> typedChequeNo(const QString& text) {
    const std::optional<Decimal> n = ReadStrictNumber(text, SignRule::None);
    if (!n) return std::nullopt;
    // No sign is accepted, so a half goes up: 100.5 becomes 101 and 100.4 becomes 100.
    return n->rounded(0, RoundingMode::HalfAwayFromZero);
}

// Unlike ChequeBookBankCode, this accepts bank groups only, so a typed client name gives an empty
// code, which RegisterChequeBook refuses.
QString bankCodeOfTypedName(Session& s, const QString& name) {
    return s.con3.scalarText("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                 " WHERE PAR_NAME = $1::text AND GROUPLEVEL1 LIKE 'Bank%' ORDER BY PAR_CODE LIMIT 1",
                             {name});
}

}  // namespace

QStringList ChequeBookBankNames(Session& s) {
    QStringList names;
    // A name once, however often the master holds its account.
    for (const Row& r : s.con3.rows("SELECT DISTINCT PAR_NAME FROM " + s.table("PARTYMST") +
                                    " WHERE GROUPLEVEL1 LIKE 'Bank%' ORDER BY PAR_NAME"))
        names << r.text(0);
    return names;
}

// COALESCE matters for accounts without a group: LIKE on null gives null, and PostgreSQL sorts
// nulls first in descending order, which would put such an account ahead of the real bank.
QString ChequeBookBankCode(Session& s, const QString& name) {
    // Of several accounts bearing the name, a bank account as the list shows them first, then the lowest code: a
    // client bearing a bank's name under a lower code would otherwise get the bank's cheque book, and voucher
    // entry would find no leaf of the bank.
    return s.con3.scalarText("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                 " WHERE PAR_NAME = $1::text ORDER BY COALESCE(GROUPLEVEL1 LIKE 'Bank%', false) DESC,"
                                 " PAR_CODE LIMIT 1",
                             {name});
}

bool IsChequeNoText(const QString& text) { return typedChequeNo(text).has_value(); }

// Missing values are refused before malformed ones, and each refusal names the input box at fault.
// Equal first and last numbers are allowed and register one leaf; 101 to 105 registers five.
Outcome<long long> RegisterChequeBook(Session& s, const ChequeBookRange& range) {
    if (range.bankName.isEmpty()) return ValidateRefusal("Bank Name is Missing!", "Combo1");
    if (range.first.isEmpty()) return ValidateRefusal("Starting Cheque No. is Missing!", "Text1");
    if (range.last.isEmpty()) return ValidateRefusal("Last Cheque No. is Missing!", "Text2");
    const std::optional<Decimal> first = typedChequeNo(range.first);
    if (!first) return ValidateRefusal("Non-Numeric Value!", "Text1");
    const std::optional<Decimal> last = typedChequeNo(range.last);
    if (!last) return ValidateRefusal("Non-Numeric Value!", "Text2");
    // Compares the rounded numbers, so 7.4 to 7.2 passes as 7 to 7.
    if (*first > *last) return ValidateRefusal("Ist Cheque No is above the Last Cheque No.", "Text1");
    const QString bankCode = range.bankCode.isEmpty() ? bankCodeOfTypedName(s, range.bankName) : range.bankCode;
    if (bankCode.isEmpty()) return ValidateRefusal("No bank account is named " + range.bankName + ".", "Combo1");

    // The check and the insert share these values, so both cover exactly the same account and
    // range.
    const QVariantList bound{bankCode, first->toSqlText(), last->toSqlText()};
    Transaction tx(s.con3);
    // One shared number is enough: with 101 to 110 registered, a request for 110 to 120 finds 110
    // and adds nothing.
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("CHEQUEFILE") +
                            " WHERE BANKCODE = $1::text AND CHQNO BETWEEN $2::numeric AND $3::numeric LIMIT 1",
                        bound))
        return ValidateRefusal("Invalid Cheque Nos.", "Text1");
    long long added = 0;
    try {
        // The key refuses a number that another workstation registered after the check above, whole.
        added = s.con3.execAffected("INSERT INTO " + s.table("CHEQUEFILE") +
                                        " (BANKCODE, CHQNO) SELECT $1::text, n"
                                        " FROM generate_series($2::numeric, $3::numeric) AS n ORDER BY n",
                                    bound);
    } catch (const DbError& e) {
        // Only a duplicate key becomes a refusal, the same one the check above gives. Any other
        // database error goes on to the caller.
        if (e.sqlState() != kUniqueViolation) throw;
        return ValidateRefusal("Invalid Cheque Nos.", "Text1");
    }
    tx.commit();
    return added;
}

QStringList ChequeDetailBankNames(Session& s) {
    QStringList names;
    for (const Row& r : s.con3.rows("SELECT DISTINCT PAR_NAME FROM " + s.table("PARTYMST") +
                                    " WHERE upper(GROUPLEVEL1) LIKE 'BANK ACCOUNT%' ORDER BY PAR_NAME"))
        names << r.text(0);
    return names;
}

QString ChequeDetailBankCode(Session& s, const QString& name) {
    return s.con3.scalarText("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                 " WHERE PAR_NAME = $1::text AND GROUPLEVEL1 = 'Bank Accounts' ORDER BY PAR_CODE LIMIT 1",
                             {name});
}

Outcome<std::vector<ChequeLeaf>> ChequeLeaves(Session& s, const ChequeLeafFilter& filter) {
    // Stays null when the box is blank, and a null $3 turns the number condition off in the query,
    // as a null $2 does for the date.
    QVariant chequeNo;
    if (!filter.chequeNo.trimmed().isEmpty()) {
        const std::optional<Decimal> n = ReadStrictNumber(filter.chequeNo, SignRule::None);
        // A search number is not rounded as in typedChequeNo, because the user would then see a
        // leaf other than the one typed: 12.5 is refused, since truncating gives 12, while 12.0
        // passes.
        if (!n || !(n->rounded(0, RoundingMode::Truncate) == *n))
            return Refusal{"Cheque No. must be a whole number.", "Validate", MsgIcon::Exclamation, "Text1"};
        chequeNo = n->toSqlText();
    }
    std::vector<ChequeLeaf> leaves;
    // The ISSUED text is parsed again with kDateFormat in SaveChequeLeaves, so the pattern in this
    // query and that constant must agree.
    for (const Row& r : s.con3.rows(
             "SELECT CHQNO, NAME, CHQDETAIL, to_char(CHQAMOUNT, 'FM9999999999990.00') AS AMOUNT,"
             " to_char(ISSDATE, 'DD-MM-YYYY') AS ISSUED, ROW_ID FROM " + s.table("CHEQUEFILE") +
                 " WHERE BANKCODE = $1::text AND ($2::date IS NULL OR ISSDATE = $2::date)"
                 " AND ($3::numeric IS NULL OR CHQNO = $3::numeric) ORDER BY CHQNO, ROW_ID",
             {filter.bankCode, filter.issuedOn, chequeNo}))
        leaves.push_back({r.text("CHQNO"), r.text("NAME"), r.text("CHQDETAIL"), r.text("AMOUNT"), r.text("ISSUED"),
                          r.integer("ROW_ID")});
    return leaves;
}

// Name and date must be both filled or both blank; a row with both blank passes, which is how a
// leaf is cleared. Values are trimmed first, so a cell holding only spaces counts as blank.
std::optional<Refusal> ChequeLeafCheck(const std::vector<ChequeLeafEdit>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString name = rows[i].name.trimmed();
        const QString date = rows[i].issueDate.trimmed();
        const int row = static_cast<int>(i) + 1;
        const auto failure = [row](const char* text, const char* field) {
            return Refusal{text, "Validate", MsgIcon::Exclamation, field, row};
        };
        if (!name.isEmpty() && date.isEmpty()) return failure("Issue Date Can't Null, If Account Name Given", "date");
        if (name.isEmpty() && !date.isEmpty()) return failure("Account Name Can't Null, If Issue Date Given", "name");
        if (!date.isEmpty() && !isDateText(date)) return failure("Not Valid Date Format", "date");
    }
    return std::nullopt;
}

Outcome<int> SaveChequeLeaves(Session& s, const std::vector<ChequeLeafEdit>& rows) {
    if (const std::optional<Refusal> failure = ChequeLeafCheck(rows)) return *failure;
    Transaction tx(s.con3);
    int written = 0;
    for (const ChequeLeafEdit& row : rows) {
        const QString name = row.name.trimmed();
        const QString date = row.issueDate.trimmed();
        // Untouched rows are skipped and not counted, and a name that differs only by spaces at
        // its ends counts as untouched.
        if (name == row.shown.name.trimmed() && date == row.shown.issueDate) continue;
        // A blank date is stored as null. The date shown before is converted the same way, and IS
        // NOT DISTINCT FROM treats two nulls as equal, where a plain = would never match a leaf
        // without an issue date.
        const QVariant newDate = date.isEmpty() ? QVariant() : QVariant(QDate::fromString(date, kDateFormat));
        const QVariant shownDate =
            row.shown.issueDate.isEmpty() ? QVariant() : QVariant(QDate::fromString(row.shown.issueDate, kDateFormat));
        // Written only over what the user saw: a leaf another workstation changed since then is not overwritten.
        const int changed = s.con3.execAffected(
            "UPDATE " + s.table("CHEQUEFILE") + " SET NAME = $2::text, ISSDATE = $3::date WHERE ROW_ID = $1::bigint"
            " AND NAME IS NOT DISTINCT FROM $4::text AND ISSDATE IS NOT DISTINCT FROM $5::date",
            {row.shown.rowId, name, newDate, row.shown.name, shownDate});
        // No row matched, so the stored name or date differs from what was shown, or the leaf is
        // gone. Returning here skips the commit, so updates made earlier in the loop are dropped
        // too: if the third changed row fails, the first two are not kept.
        if (changed != 1)
            return Refusal{"Cheque No " + row.shown.chequeNo +
                               " was changed on another workstation after View. Press View again; nothing was saved.",
                           "Validate", MsgIcon::Exclamation};
        ++written;
    }
    tx.commit();
    return written;
}

}  // namespace tarvex
