#include "billing/stt_posting.h"

#include "accounts/postings.h"
#include "billing/bill_posting.h"
#include "charges/stt_file.h"
#include "common/column_widths.h"
#include "common/data_lock.h"
#include "common/date_format.h"
#include "common/lookups.h"
#include "common/refusal.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"
#include "platform/strict_number.h"

#include <QLocale>

namespace tarvex::billing {

namespace {

Refusal done(const QString& text) { return Refusal{text, "Message", MsgIcon::Information, {}}; }

// A date box read strictly: the refusal names the box when it is empty or no date.
std::optional<Refusal> readDate(const QString& text, const QString& field, const char* missing, QDate& date) {
    if (text.trimmed().isEmpty()) return ValidateRefusal(missing, field);
    date = QDate::fromString(text.trimmed(), kDateFormat);
    if (!date.isValid()) return ValidateRefusal("Invalid Date", field);
    return std::nullopt;
}

std::optional<Refusal> dataLocked(Session& s, const QDate& day, const QString& exchange) {
    if (!DataLocked(s, day, s.LoginUserId, exchange)) return std::nullopt;
    return ValidateRefusal(kDataLockedMessage, "Text4", 0, MsgIcon::Critical);
}

// The date's tax rows in the ledger, the rows the posting writes.
const char* kPostedRows = "PARTYTRN.TR_DATE = $1::date AND PARTYTRN.BILLNO = 'FSTT' AND PARTYTRN.EXCHANGE = $2::text";

// The rate box: empty is no tax, as before; any other text must be a plain number.
std::optional<Decimal> readRate(const QString& text) {
    if (text.trimmed().isEmpty()) return Decimal();
    return ReadStrictNumber(text, SignRule::None);
}

bool sttPosted(Session& s, const QDate& day, const QString& exchange) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " + kPostedRows + " LIMIT 1",
                  {day, exchange})
        .has_value();
}

// Whether the day's file holds a client row (record type 20) meeting the condition, a fixed text of this file.
bool anyClientRow(Session& s, const QDate& day, const QString& exchange, const char* condition) {
    return s.con3
        .firstRow("SELECT 1 FROM " + s.table("STTFILECO") +
                      " WHERE RECORDTYPE = '20' AND STTDATE = $1::date AND EXCHANGE = $2::text AND " +
                      QString(condition) + " LIMIT 1",
                  {day, exchange})
        .has_value();
}

// Whether the day's file gives any client a tax: without one there is nothing to post.
bool sttToPost(Session& s, const QDate& day, const QString& exchange) {
    return anyClientRow(s, day, exchange, "TOTALSTT <> 0");
}

bool blankClientCodes(Session& s, const QDate& day, const QString& exchange) {
    return anyClientRow(s, day, exchange, "COALESCE(CLIENTCODE, '') = ''");
}

// The columns every row of the posting shares.
ColumnValues sttMarks(SqlParams& p, ColumnValues c) {
    c.push_back({"EXCHANGE", p["exchange"]});
    c.push_back({"WDATE", p["posting"]});
    c.push_back({"NARR", p["narration"]});
    for (const char* column : {"BILLNO", "CBILLNO", "SBILLNO"}) c.push_back({column, "'FSTT'"});
    c.push_back({"CHQNO", "0"});
    c.push_back({"SCRIPCD", "'F&O'"});
    c.push_back({"TRN_TYPE", "'F'"});
    for (const char* column : {"QTY", "RATE", "MKT_RATE", "BROK", "STAX"}) c.push_back({column, "0"});
    c.push_back({"TR_DATE", p["trade"]});
    c.push_back({"VALUE_DATE", p["trade"]});
    c.push_back({"POSTED", "'Y'"});
    c.push_back({"USERID", p["user"]});
    c.push_back({"CONTROLNO", p["control"]});
    return c;
}

SqlParams postingParams(Session& s, const SttPostingRequest& r, const QDate& trade, const QDate& posting,
                        long long control) {
    SqlParams p;
    p.bind("exchange", r.exchange, "text");
    p.bind("posting", posting, "date");
    p.bind("narration", r.narration, "text");
    p.bind("trade", trade, "date");
    p.bind("user", s.LoginUserId.toUpper(), "text");
    p.bind("control", QVariant(control), "bigint");
    return p;
}

}  // namespace

QString SttNarration(const QString& tradeDateText) { return "Security Transaction Tax(F&O)-" + tradeDateText; }

SttEnd CalculateStt(Session& s, const SttCalculationRequest& r) {
    QDate trade;
    if (auto refused = readDate(r.tradeDate, "Text4", "Trade Date is Missing!", trade)) return {*refused};
    const std::optional<Decimal> rate = readRate(r.rate);
    if (!rate) return {ValidateRefusal("Invalid STT Rate: " + r.rate.trimmed(), "Text3")};
    const DayLock day(s, DayUse::Posting, {{r.exchange, trade}}, "STT Calculation");
    if (auto refused = DayInUse(day)) return {*refused};
    Transaction tx(s.con3);
    if (auto refused = dataLocked(s, trade, r.exchange)) return {*refused};
    if (sttPosted(s, trade, r.exchange)) return {ValidateRefusal("STT Posted for this Date!,Changes Not Allowed")};
    makesttfile(s, r.exchange, trade, *rate, r.brokerCode1.trimmed(), r.brokerCode2.trimmed());
    tx.commit();
    return {done("STT Calculated Successfully for :" + QLocale::c().toString(trade, "dd-MMM-yyyy")), true};
}

SttEnd PostStt(Session& s, const SttPostingRequest& r, const SttRepostQuestion& repost) {
    QDate trade, posting;
    if (auto refused = readDate(r.tradeDate, "Text4", "Trade Date is Missing!", trade)) return {*refused};
    if (!r.deleteOnly) {
        if (auto refused = readDate(r.postingDate, "Text5", "Posting Date is Missing!", posting)) return {*refused};
        // The rows carry both dates; a cancel may still take out what an earlier run left outside the year.
        if (auto refused = OutsideFinancialYear(s, trade, "Trade Date", "Text4")) return {*refused};
        if (auto refused = OutsideFinancialYear(s, posting, "Posting Date", "Text5")) return {*refused};
    }
    const DayLock day(s, DayUse::Posting, {{r.exchange, trade}}, "CTT Posting");
    if (auto refused = DayInUse(day)) return {*refused};
    if (auto refused = dataLocked(s, trade, r.exchange)) return {*refused};
    PostingBatch books(s);
    const QVariantList dayParams{trade, r.exchange};
    // The ledger dates the run writes or removes, each under the exchange's data lock as the trade date is.
    QList<QDate> ledgerDates;
    if (!r.deleteOnly) ledgerDates << posting;
    for (const Row& row : s.con3.rows("SELECT DISTINCT WDATE FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE " +
                                          kPostedRows + " AND WDATE IS NOT NULL",
                                      dayParams))
        ledgerDates << row.date(0);
    // A change of the lock date closing an earlier ledger date alone is held off to the commit, the repost question
    // between.
    const DayLock earlier(s, DayUse::Trades, LedgerDaysBefore(r.exchange, trade, ledgerDates), day);
    if (auto refused = DayInUse(earlier)) return {*refused};
    for (const QDate& date : ledgerDates)
        if (DataLocked(s, date, s.LoginUserId, r.exchange))
            return {ValidateRefusal(kDataLockedMessage, "Text5", 0, MsgIcon::Critical)};

    if (r.deleteOnly) {
        if (!sttPosted(s, trade, r.exchange))
            return {ValidateRefusal("No STT Posting for " + dateText(trade) + " to cancel: nothing was cancelled.")};
        Transaction tx(s.con3);
        books.removeLedgerLines(kPostedRows, dayParams);
        tx.commit();
        return {done("STT Posting for " + r.tradeDate + " Cancelled Successfully"), true};
    }
    // Every check before the old posting goes: a refused repost keeps it.
    if (sttPosted(s, trade, r.exchange) && !(repost && repost("STT already Posted!,Do you Want to RePost?"))) return {};
    if (blankClientCodes(s, trade, r.exchange))
        return {ValidateRefusal("Blank Client Codes Exist in STT Records!,Go to STT Edit to Change.")};
    // A zero bank line would only mark the day posted, shutting it to the tax calculation.
    if (!sttToPost(s, trade, r.exchange)) return {ValidateRefusal("No STT to Post for this Date!")};
    if (r.bankCode.trimmed().isEmpty()) return {ValidateRefusal("Bank A/c is Missing!", "Text2")};
    // A longer narration would fail the posting with the database's own words.
    if (const std::optional<QString> tooLong = LongerThanKept(r.narration, ColumnWidths(s, "PARTYTRN").value("NARR"),
                                                              "The narration holds %1 characters; the ledger keeps %2"))
        return {ValidateRefusal(*tooLong, "Text1")};
    // The bank line on a code without an account would take the day's tax out of every book and balance.
    if (!PartyExists(s, r.bankCode.trimmed()))
        return {ValidateRefusal("Bank A/c " + r.bankCode.trimmed() + " is not in the Account Master!", "Text2")};

    Transaction tx(s.con3);
    // A client code no account has would take its tax out of every book, and the bank's share with it.
    if (const auto missing = s.con3.firstRow(
            "SELECT f.CLIENTCODE FROM " + s.table("STTFILECO") + " f WHERE f.RECORDTYPE = '20' AND f.STTDATE = $1::date"
            " AND f.EXCHANGE = $2::text AND f.TOTALSTT <> 0 AND NOT EXISTS (SELECT 1 FROM " + s.table("PARTYMST") +
            " p WHERE p.PAR_CODE = f.CLIENTCODE) ORDER BY f.CLIENTCODE LIMIT 1",
            {trade, r.exchange}))
        if (auto refused = NoAccount(s, missing->text(0), "Client Code", "STT Records of " + dateText(trade)))
            return {ValidateRefusal(refused->text + " Go to STT Edit to Change.")};
    books.removeLedgerLines(kPostedRows, dayParams);
    const long long control =
        s.con3.scalar("SELECT nextval($1::regclass)", {s.table("SYSDBSEQUENCE")}).toLongLong();
    SqlParams c = postingParams(s, r, trade, posting, control);
    books.postLedgerLinesFrom(sttMarks(c, {{"PARTY_CD", "f.CLIENTCODE"},
                                           {"DEBIT", "GREATEST(f.TOTALSTT, 0)"},
                                           {"CREDIT", "GREATEST(-f.TOTALSTT, 0)"}}),
                              " FROM " + s.table("STTFILECO") + " f WHERE f.RECORDTYPE = '20' AND f.STTDATE = " +
                                  c["trade"] + " AND f.EXCHANGE = " + c["exchange"] +
                                  " AND f.TOTALSTT <> 0 ORDER BY f.CLIENTCODE",
                              c.values());
    // The bank takes what the clients carry: credited with what they owe, debited with what they are paid.
    SqlParams b = postingParams(s, r, trade, posting, control);
    const Decimal owed = Decimal() - books.difference();
    b.bind("owed", owed.toExactText(), "numeric");
    b.bind("bank", r.bankCode.trimmed(), "text");
    books.postLedgerLinesFrom(sttMarks(b, {{"PARTY_CD", b["bank"]},
                                           {"DEBIT", "GREATEST(-" + b["owed"] + ", 0)"},
                                           {"CREDIT", "GREATEST(" + b["owed"] + ", 0)"}}),
                              {}, b.values());
    books.requireBalanced();
    tx.commit();
    return {done("STT Posted Successfully"), true};
}

}  // namespace tarvex::billing
