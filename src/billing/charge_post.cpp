#include "billing/charge_post.h"

#include "accounts/postings.h"
#include "accounts/vouchers.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/db_helpers.h"
#include "common/lookups.h"
#include "common/voucher_numbers.h"
#include "platform/db.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QSet>

#include <optional>

namespace tarvex::billing {

namespace {

constexpr const char* kVoucherType = "JV";

// The grid's charge cell holds two decimals within +/-9,999,999.99; a charge with a third place is refused, not
// posted rounded.
std::optional<Decimal> chargeOf(const QString& text) {
    if (text.trimmed().isEmpty()) return Decimal();
    const std::optional<Decimal> amount = ReadStrictNumber(text, SignRule::Allowed);
    if (!amount || amount->rounded(2, RoundingMode::HalfAwayFromZero) != *amount) return std::nullopt;
    if (amount->abs() > Decimal::fromText("9999999.99")) return std::nullopt;
    return amount;
}

// A posted row of the grid: its place and its charge as read.
struct Posted {
    int index = 0;
    Decimal amount{};
};

// The rows to post, or the refusal of the first row that cannot be.
Outcome<std::vector<Posted>> rowsToPost(Session& s, const std::vector<ChargeRow>& rows) {
    std::vector<Posted> posted;
    QStringList codes;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ChargeRow& r = rows[i];
        if (!r.ticked || r.code.trimmed().isEmpty()) continue;
        const std::optional<Decimal> amount = chargeOf(r.amount);
        if (!amount)
            return ValidateRefusal(QString("Invalid Charge in Row %1: %2").arg(i + 1).arg(r.amount.trimmed()), "Grid1",
                                   int(i) + 1);
        posted.push_back({int(i), *amount});
        codes << r.code.trimmed();
    }
    // One query for every code: a client removed since the listing is never posted.
    QSet<QString> known;
    if (!codes.isEmpty())
        for (const Row& row : s.con3.rows("SELECT DISTINCT PAR_CODE FROM " + s.table("PARTYMST") +
                                              " WHERE PAR_CODE = ANY($1::text[])",
                                          {TextArrayParameter(codes)}))
            known.insert(row.text(0));
    for (const Posted& p : posted) {
        const QString code = rows[size_t(p.index)].code.trimmed();
        if (!known.contains(code))
            return ValidateRefusal(QString("Invalid Client Code in Row %1: %2").arg(p.index + 1).arg(code), "Grid1",
                                   p.index + 1);
    }
    return posted;
}

}  // namespace

Outcome<std::vector<ChargeRow>> ListChargeClients(Session& s, const ChargeListRequest& r) {
    if (r.postingDate.trimmed().isEmpty()) return ValidateRefusal("Posting Date is Misssing", "Text1");
    if (r.amount.trimmed().isEmpty()) return ValidateRefusal("Charge is Missing", "Text2");
    // The amount goes into every listed row's charge cell, so it is read as that cell is.
    if (!chargeOf(r.amount)) return ValidateRefusal("Invalid Charge", "Text2");
    if (r.controlAc.trimmed().isEmpty()) return ValidateRefusal("Control A/c is Missing", "Text5");
    if (r.narration.trimmed().isEmpty()) return ValidateRefusal("Narration is Missing", "Text6");

    // Companion margin accounts and the exchanges' clearing accounts are no clients to charge.
    // A code stored twice in the master (an old company's) is one client: listed once, charged once.
    const QString sql =
        "SELECT DISTINCT ON (p.PAR_CODE) p.PAR_CODE, p.PAR_NAME FROM " + s.table("PARTYMST") +
        " p WHERE p.GROUPCODE LIKE 'Sun%' AND COALESCE(p.PAR_NAME, '') NOT LIKE 'DM-%'"
        " AND COALESCE(p.PAR_NAME, '') NOT LIKE 'SM-%'"
        " AND NOT EXISTS (SELECT 1 FROM " + s.table("PARA") + " a WHERE a.COMCMID = p.PAR_CODE)"
        " AND (COALESCE($1::text, '') = '' OR COALESCE(NULLIF(p.BRANCHIND, ''), 'HO') = $1::text)"
        " AND (COALESCE($2::text, '') = '' OR p.PAR_CODE = $2::text)"
        " ORDER BY p.PAR_CODE, p.PAR_NAME";
    std::vector<ChargeRow> rows;
    for (const Row& row : s.con3.rows(sql, {r.branch.trimmed(), r.client.trimmed()}))
        rows.push_back({true, row.text(0), row.text(1), r.narration, r.amount.trimmed()});
    return rows;
}

ChargePostingEnd PostCharges(Session& s, const ChargePostingRequest& r) {
    const QString control = r.controlAc.trimmed();
    if (control.isEmpty()) return {ValidateRefusal("Control A/c is Missing", "Text5")};
    if (!PartyExists(s, control)) return {ValidateRefusal("Invalid Control A/c", "Text5")};
    if (r.postingDate.trimmed().isEmpty()) return {ValidateRefusal("Posting Date is Misssing", "Text1")};
    const QDate date = QDate::fromString(r.postingDate.trimmed(), kDateFormat);
    if (!date.isValid()) return {ValidateRefusal("Invalid Date", "Text1")};
    // Journal vouchers like those of voucher entry: one dated outside the company's year lands in no book it keeps.
    if (auto refused = OutsideFinancialYear(s, date, "Posting Date", "Text1")) return {*refused};

    const DayLock day(s, DayUse::Posting, {{r.exchange, date}}, "Bulk Charges Posting");
    if (!day.held()) return {Refusal{day.refusal(), "Message", MsgIcon::Information, {}}};
    if (VoucherLocked(s, r.exchange, date, s.LoginUserId))
        return {ValidateRefusal(kDataLockedMessage, "Text1", 0, MsgIcon::Critical)};
    const Outcome<std::vector<Posted>> posting = rowsToPost(s, r.rows);
    if (posting.refused()) return {posting.refusal()};
    const std::vector<Posted>& posted = posting.value();

    Transaction tx(s.con3);
    // Once more within the transaction, which holds the lock date to its commit: the day's lock above is taken by a
    // change of the lock date only for the days it closes to trades.
    if (VoucherLocked(s, r.exchange, date, s.LoginUserId))
        return {ValidateRefusal(kDataLockedMessage, "Text1", 0, MsgIcon::Critical)};
    const int count = int(posted.size());
    const std::vector<long long> controls = NextSequences(s, count);
    const int first = NextBillNos(s, kVoucherType, date.toString(kDateFormat), count);
    const QDateTime entered = s.con3.scalar("SELECT LOCALTIMESTAMP(0)").toDateTime();
    const QString user = s.LoginUserId.toUpper();
    std::vector<VoucherFileLine> lines;
    std::vector<LedgerLine> ledger;
    lines.reserve(posted.size() * 2);
    ledger.reserve(posted.size() * 2);
    ChargePostingEnd end;
    const Decimal zero;
    for (size_t i = 0; i < posted.size(); ++i) {
        const ChargeRow& row = r.rows[size_t(posted[i].index)];
        const Decimal& amount = posted[i].amount;
        const QString number = kVoucherType + QString::number(first + int(i)) + "-" + date.toString("ddMM");
        VoucherFileLine line{.exchange = r.exchange,
                             .type = kVoucherType,
                             .date = date,
                             .voucherNo = number,
                             .code = row.code.trimmed(),
                             .narration = row.narration,
                             .cheque = QVariant(),
                             .debit = amount.toSqlText(),
                             .credit = zero.toSqlText(),
                             .entryDate = {},
                             .bankCash = QVariant(),
                             .controlNo = controls[i],
                             .user = user,
                             .branch = QVariant(),
                             .settNo = QVariant(),
                             .acNo = {},
                             .bill = {}};
        lines.push_back(line);
        line.code = control;
        std::swap(line.debit, line.credit);
        lines.push_back(line);

        LedgerLine client;
        client.PARTY_CD = row.code.trimmed();
        client.WDATE = date;
        client.NARR = row.narration;
        client.DEBIT = amount;
        client.CREDIT = zero;
        client.BILLNO = number;
        client.TRN_TYPE = "V";
        client.VALUE_DATE = date;
        client.TRN_FLAG = "V";
        client.POSTED = "Y";
        client.USERID = user;
        client.CONTROLNO = controls[i];
        client.SBILLNO = number;
        client.EXCHANGE = r.exchange;
        LedgerLine account = client;
        account.PARTY_CD = control;
        account.DEBIT = zero;
        account.CREDIT = amount;
        ledger.push_back(client);
        ledger.push_back(account);
        end.postedRows.push_back(posted[i].index);
        end.voucherNos.push_back(number);
    }
    WriteVoucherLines(s, lines, entered);
    PostingBatch books(s);
    books.postLedgerLines(ledger);
    books.requireBalanced();
    tx.commit();
    end.message = Refusal{"Charges Posting Completed Successfully", "Message", MsgIcon::Information, {}};
    end.committed = true;
    return end;
}

}  // namespace tarvex::billing
