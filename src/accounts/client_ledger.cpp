#include "accounts/client_ledger.h"

#include "accounts/opening_balances.h"
#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/refusal.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

namespace tarvex {

namespace {

constexpr const char* kDefaultNarration = "A/C OPENING CHARGES";

struct OpeningCharge {
    Decimal fee;
    QString chargeAccount;
    QString narration;
    bool exchangeSettled = false;  // the exchange has its settings row, which holds its lock date
};

// What the branch and the exchange say of the fee; nothing when none is due or it cannot be booked.
std::optional<OpeningCharge> openingChargeOf(Session& s, const QString& branch, const QString& exchange,
                                             PendingMessages& told) {
    const std::optional<Row> b = s.con3.firstRow("SELECT BRACOPENCHARGEYN, BRACOPENCHARGE, STAMPPAPERCODE FROM " +
                                                     s.table("BRANCHMST") +
                                                     " WHERE CODE = $1::text ORDER BY NAME NULLS LAST LIMIT 1",
                                                 {branch});
    if (!b || b->text("BRACOPENCHARGEYN") != "Y") return std::nullopt;
    const std::optional<Row> para = s.con3.firstRow("SELECT ACOPENCHARGECODE, ACOPEN_NARR FROM " + s.table("PARA") +
                                                        " WHERE EXCHANGE = $1::text ORDER BY ROW_ID LIMIT 1",
                                                    {exchange});
    OpeningCharge charge;
    charge.exchangeSettled = para.has_value();
    charge.chargeAccount = b->text("STAMPPAPERCODE");
    if (charge.chargeAccount.isEmpty() && para) charge.chargeAccount = para->text("ACOPENCHARGECODE");
    charge.narration = para ? para->text("ACOPEN_NARR") : QString();
    if (charge.narration.isEmpty()) charge.narration = kDefaultNarration;
    // A fee the branch asks for but nobody can receive is not booked one-sided.
    if (b->isNull("BRACOPENCHARGE")) {
        told.say("A/c Opening Charge of branch " + branch + " is not set: no opening charge booked.", "Validate",
                 MsgIcon::Information);
        return std::nullopt;
    }
    if (charge.chargeAccount.isEmpty()) {
        told.say("No account is set to receive the A/c Opening Charge (Stamp Paper Code of branch " + branch +
                     ", or Account Open Charge Code of " + exchange + "): no opening charge booked.",
                 "Validate", MsgIcon::Information);
        return std::nullopt;
    }
    // Credited to a code no account has, the fee would stand on the client alone in every book.
    const QString source = b->text("STAMPPAPERCODE").isEmpty() ? "Account Open Charge Code of " + exchange
                                                               : "Stamp Paper Code of branch " + branch;
    if (auto refused = NoAccount(s, charge.chargeAccount, "A/c Opening Charge account", source)) {
        told.say(refused->text + " No opening charge booked.", "Validate", MsgIcon::Information);
        return std::nullopt;
    }
    charge.fee = b->decimal("BRACOPENCHARGE");
    return charge;
}

LedgerLine ledgerLine(Session& s, const QString& account, const QDate& today, const OpeningCharge& c, bool debit,
                      const QString& voucherNo, long long controlNo, const QString& exchange) {
    LedgerLine l;
    l.PARTY_CD = account;
    l.WDATE = today;
    l.NARR = c.narration;
    l.DEBIT = debit ? c.fee : Decimal();
    l.CREDIT = debit ? Decimal() : c.fee;
    l.BILLNO = voucherNo;
    l.TRN_TYPE = "V";
    l.VALUE_DATE = today;
    l.TRN_FLAG = "V";
    l.POSTED = "Y";
    l.USERID = s.LoginUserId.toUpper();
    l.CONTROLNO = controlNo;
    l.SBILLNO = voucherNo;
    l.EXCHANGE = exchange;
    return l;
}

}  // namespace

void ACOPENCHARGE(Session& s, const QString& code, const QString& branch, const QString& /*openDate*/,
                  const QString& exchange, PendingMessages& told) {
    requireTransaction(s.con3, "ACOPENCHARGE");
    const QDate today = ServerDate(s);
    const std::optional<OpeningCharge> charge = openingChargeOf(s, branch, exchange, told);
    if (!charge) return;
    // A journal dated outside the company's year lands in no book it keeps: the client opens without it.
    if (!InFinancialYear(s, today)) {
        told.say("Today is outside the Financial Year: no opening charge booked.", "Validate", MsgIcon::Information);
        return;
    }
    // Nor into a locked day: a server keeping another zone's date can still stand on the day the firm locked.
    if (charge->exchangeSettled && VoucherLocked(s, exchange, today, s.LoginUserId)) {
        told.say("Data is Locked for today's date: no opening charge booked.", "Validate", MsgIcon::Information);
        return;
    }
    const int running = NextBillNo(s, "JV", today.toString(kDateFormat));
    const QString voucherNo = QString("JV%1-%2").arg(running).arg(today.toString("ddMM"));
    const long long controlNo = NextSequence(s);

    // The client line is debited the fee, the charge line credited it.
    const auto insertLine = [&](const QString& account, bool client) {
        SqlParams p;
        const QString fee = p.bind("fee", charge->fee.toSqlText(), "numeric");
        const ColumnValues columns = {
            {"VOUTYPE", "'JV'"},
            {"VOUDATE", p.bind("date", today, "date")},
            {"VOUNO", p.bind("voucherNo", voucherNo, "text")},
            {"CLIENTCODE", p.bind("account", account, "text")},
            {"NARR", p.bind("narration", charge->narration, "text")},
            {"DEBIT", client ? fee : QString("0")},
            {"CREDIT", client ? QString("0") : fee},
            {"CONTROLNO", p.bind("controlNo", QString::number(controlNo), "numeric")},
            {"SETTNO", "NULL"},
            {"ENTRYDATE", "LOCALTIMESTAMP(0)"},
            {"USERID", "upper(" + p.bind("user", s.LoginUserId, "text") + ")"},
            {"EXCHANGE", p.bind("exchange", exchange, "text")},
        };
        s.con3.exec(insertSelectSql(s.table("VOUFILE"), columns, {}), p.values());
    };
    // The client line first, then the charge line.
    insertLine(code, true);
    insertLine(charge->chargeAccount, false);
    PostingBatch books(s);
    books.postLedgerLines({ledgerLine(s, code, today, *charge, true, voucherNo, controlNo, exchange),
                           ledgerLine(s, charge->chargeAccount, today, *charge, false, voucherNo, controlNo, exchange)});
    books.requireBalanced();
}

void BooksClientLedger::openingBalance(Session& s, const QString& exchange, const QString& account,
                                       const Decimal& amount) {
    SetOpeningBalance(s, exchange, account, amount);
}

void BooksClientLedger::accountOpeningCharge(Session& s, const QString& code, const QString& branch,
                                             const QString& openDate, const QString& exchange,
                                             PendingMessages& told) {
    ACOPENCHARGE(s, code, branch, openDate, exchange, told);
}

void BooksClientLedger::removeOpeningBalances(Session& s, const QStringList& accounts) {
    requireTransaction(s.con3, "removeOpeningBalances");
    // Only the opening lines of accounts being removed: the delete refused accounts with any other entry.
    for (const QString& account : accounts) RemoveOpeningBalances(s, account);
}

ClientLedger& booksClientLedger() {
    static BooksClientLedger ledger;
    return ledger;
}

}  // namespace tarvex
