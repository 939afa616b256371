/*
 * Reads the lists, balances, bank details and cheque data a voucher needs, and derives cheque
 * numbers and default narrations from plain text. The functions keep no state between calls; the
 * caller carries the last cheque number itself. Voucher types are recognised by how their
 * description begins, three characters for the account group and eight for the narration, so the
 * wording of the descriptions matters.
 */
#include "accounts/voucher_entry.h"

#include "common/menu_reach.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QRegularExpression>

namespace tarvex {

QStringList VoucherTypeDescriptions(Session& s) {
    QStringList out;
    // A description shared by several types is placed by the lowest VOU_TYPE among them.
    for (const Row& r : s.con3.rows("SELECT VOU_DES FROM " + s.table("VOUTYPE") +
                                    " WHERE VOU_DES IS NOT NULL GROUP BY VOU_DES ORDER BY min(VOU_TYPE), VOU_DES"))
        out << r.text(0);
    return out;
}

QStringList BankCashNames(Session& s, const QString& voucherType) {
    QStringList out;
    // A name once, however often the master holds its account.
    for (const Row& r : s.con3.rows("SELECT DISTINCT PAR_NAME FROM " + s.table("PARTYMST") +
                                        " WHERE left(GROUPLEVEL1, 3) = $1::text AND PAR_NAME IS NOT NULL ORDER BY PAR_NAME",
                                    {voucherType.left(3)}))
        out << r.text(0);
    return out;
}

QString AccountCodeOfName(Session& s, const QString& name, const QString& voucherType) {
    if (name.isEmpty()) return {};
    // Of accounts sharing the name, one of the group the box lists comes first: a client named as a bank would
    // otherwise take the bank's side of the voucher.
    return s.con3.scalarText("SELECT PAR_CODE FROM " + s.table("PARTYMST") +
                                 " WHERE PAR_NAME = $1::text"
                                 " ORDER BY left(GROUPLEVEL1, 3) IS NOT DISTINCT FROM $2::text DESC, PAR_CODE LIMIT 1",
                             {name, voucherType.left(3)});
}

bool BankAcMandatory(Session& s, const QString& exchange) {
    // Among several rows the lowest ROW_ID decides; an exchange without a row counts as not
    // mandatory.
    const auto r = s.con3.firstRow("SELECT COALESCE(VOUBANKAC, 'Y') AS V FROM " + s.table("PARA") +
                                       " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                   {exchange});
    return r && r->text("V") == "Y";
}

bool VoucherLogOffered(Session& s) {
    if (s.isAdministrator()) return true;
    // Read as the main menu reads the row: among copies of it, one that locks, locks.
    return MenuPathOpen(s, {"Voucher Release"});
}

Decimal AccountBalance(Session& s, const QString& code) {
    // The inner COALESCEs count a null amount as 0, the outer one covers an account without rows.
    // Credits of 500 and debits of 200 give 300; a debit balance is negative.
    const auto r = s.con3.firstRow("SELECT COALESCE(sum(COALESCE(CREDIT, 0) - COALESCE(DEBIT, 0)), 0) AS B FROM " +
                                       s.table("BALANCEFILE") + " WHERE PARTY_CODE = $1::text",
                                   {code});
    return r ? r->decimal("B") : Decimal();
}

QStringList BankAccountsOf(Session& s, const QString& code) {
    QStringList out;
    for (const Row& r : s.con3.rows("SELECT BANKACNO FROM " + s.table("BANKDETAILS") +
                                        " WHERE CLIENTCODE = $1::text ORDER BY BANKACNO",
                                    {code}))
        out << r.text(0);
    return out;
}

PrincipalBank PrincipalBankOf(Session& s, const QString& code) {
    // If several rows carry the code, the first by name is taken, and one without a name only as a
    // last resort.
    const auto r = s.con3.firstRow("SELECT BANKACNO1, BANKNAME1 FROM " + s.table("PARTYMST") +
                                       " WHERE PAR_CODE = $1::text ORDER BY PAR_NAME NULLS LAST LIMIT 1",
                                   {code});
    if (!r) return {};
    return {r->text("BANKACNO1"), r->text("BANKNAME1")};
}

bool BankAccountBelongs(Session& s, const QString& code, const QString& acNo, QString* bankName) {
    const auto r = s.con3.firstRow("SELECT BANKNAME FROM " + s.table("BANKDETAILS") +
                                       " WHERE CLIENTCODE = $1::text AND BANKACNO = $2::text ORDER BY BANKNAME LIMIT 1",
                                   {code, acNo});
    // The caller's string stays untouched when no row matches.
    if (r && bankName) *bankName = r->text("BANKNAME");
    return r.has_value();
}

// A leaf is free while ISSDATE, NAME and CHQDETAIL are all null. With 101, 102 and 105 free, a
// last number of 0 gives 101, 102 gives 105, and 105 gives 0. The read reserves nothing.
long long NextFreeCheque(Session& s, const QString& bankCode, long long lastChequeNo) {
    return s.con3
        .scalar("SELECT COALESCE(min(CHQNO), 0) FROM " + s.table("CHEQUEFILE") +
                    " WHERE BANKCODE = $1::text AND ISSDATE IS NULL AND NAME IS NULL AND CHQDETAIL IS NULL"
                    " AND ($2::numeric = 0 OR CHQNO > $2::numeric)",
                {bankCode, lastChequeNo})
        .toLongLong();
}

std::optional<long long> ChequeNumberOf(const QString& cell) {
    // Twelve digits fit a long long, so the conversion cannot overflow. "000123" gives 123; "12a",
    // "-5" and an empty cell give nothing.
    static const QRegularExpression digits(R"(^\s*[0-9]{1,12}\s*$)");
    if (!digits.match(cell).hasMatch()) return std::nullopt;
    return cell.trimmed().toLongLong();
}

bool ChequeAlreadyEntered(Session& s, long long chequeNo) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("VOUFILE") + " WHERE CHQNO = $1::numeric LIMIT 1", {chequeNo})
        .has_value();
}

QString DefaultNarration(const QString& voucherType) {
    // "Bank Payment Voucher" is cut to "BANK PAY" and so gives "Cheque Paid".
    const QString kind = voucherType.left(8).toUpper();
    if (kind == "BANK PAY") return "Cheque Paid";
    if (kind == "BANK REC") return "Cheque Received";
    if (kind == "CASH PAY") return "Cash Paid";
    if (kind == "CASH REC") return "Cash Received";
    return {};
}

}  // namespace tarvex
