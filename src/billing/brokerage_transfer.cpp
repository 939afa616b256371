#include "billing/brokerage_transfer.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "platform/db.h"
#include "platform/named_sql.h"
#include "platform/session.h"

#include <utility>

namespace tarvex::billing {

namespace {

void show(const BrokerageTransferStep& step, const QString& text) {
    if (step) step(text);
}

SqlParams dayParams(const QString& exchange, const QDate& from, const QDate& to) {
    SqlParams p;
    p.bind("exchange", exchange, "text");
    p.bind("from", from, "date");
    p.bind("to", to, "date");
    return p;
}

SqlParams rangeParams(const QString& exchange, const QDate& from, const QDate& to, const BrokerageAccounts& a) {
    SqlParams p = dayParams(exchange, from, to);
    p.bind("brokerage", a.brokerage, "text");
    p.bind("payable", a.payable, "text");
    return p;
}

// The ledger's brokerage of each day and ledger date: charge rows naming a client and "G" rows left out.
QString ledgerSums(Session& s, SqlParams& p) {
    return "SELECT t.VALUE_DATE AS DAY, t.WDATE, sum(t.BROK) AS S FROM " + s.table("PARTYTRN") +
           " t WHERE t.VALUE_DATE BETWEEN " + p["from"] + " AND " + p["to"] + " AND t.EXCHANGE = " + p["exchange"] +
           " AND COALESCE(t.ETAX_CLIENT, '') = '' AND t.TRN_TYPE IS DISTINCT FROM 'G'"
           " GROUP BY t.VALUE_DATE, t.WDATE HAVING sum(t.BROK) <> 0";
}

// The contract side's brokerage of each day, ledger date and symbol.
QString stockSums(Session& s, SqlParams& p) {
    return "SELECT t.VALUE_DATE AS DAY, t.WDATE, t.SYMBOL, sum(t.BROK) AS T FROM " + s.table("COSTOCKTRN") +
           " t WHERE t.VALUE_DATE BETWEEN " + p["from"] + " AND " + p["to"] + " AND t.EXCHANGE = " + p["exchange"] +
           " AND t.BROK <> 0 GROUP BY t.VALUE_DATE, t.WDATE, t.SYMBOL HAVING sum(t.BROK) <> 0";
}

// The account a sum goes to: the brokerage account for a gain, the payable account for a loss.
QString accountOf(SqlParams& p, const QString& sum) {
    return "CASE WHEN " + sum + " > 0 THEN " + p["brokerage"] + " ELSE " + p["payable"] + " END";
}

std::optional<BrokerageAccounts> accountsOf(Session& s, const QString& exchange) {
    const auto row = s.con3.firstRow("SELECT trim(BROKACCOUNT), trim(FOBROKPAYCODE) FROM " + s.table("PARA") +
                                         " WHERE EXCHANGE = $1::text ORDER BY BROKACCOUNT LIMIT 1",
                                     {exchange});
    if (!row || row->text(0).isEmpty()) return std::nullopt;
    return BrokerageAccounts{row->text(0), row->text(1)};
}

bool needsPayable(Session& s, const QString& exchange, const QDate& from, const QDate& to) {
    SqlParams p = dayParams(exchange, from, to);
    return s.con3
        .firstRow("SELECT 1 FROM (" + ledgerSums(s, p) + ") l WHERE l.S < 0 UNION ALL SELECT 1 FROM (" +
                      stockSums(s, p) + ") k WHERE k.T < 0 LIMIT 1",
                  p.values())
        .has_value();
}

// The transfer's marks on either book, as its removal finds its rows.
const QString kLedgerMarks = " AND upper(PARTYTRN.NARR) = 'BROKERAGE FOR THE DAY' AND PARTYTRN.BILLNO = 'Brok.Trf'";
const QString kStockMarks = " AND COSTOCKTRN.NARR = 'Trf. To Brokerage A/c' AND COSTOCKTRN.TRXTYPE = 'FUTBRK'";

// The ledger dates the run removes rows from and, unless it only removes, writes rows on.
QList<QDate> ledgerDates(Session& s, const BrokerageTransferRequest& r) {
    SqlParams p = dayParams(r.exchange, r.from, r.to);
    const QString range = " BETWEEN " + p["from"] + " AND " + p["to"] + " AND ";
    QString sql = "SELECT WDATE FROM " + s.table("PARTYTRN") + " PARTYTRN WHERE PARTYTRN.VALUE_DATE" + range +
                  "PARTYTRN.EXCHANGE = " + p["exchange"] + kLedgerMarks + " UNION SELECT WDATE FROM " +
                  s.table("COSTOCKTRN") + " COSTOCKTRN WHERE COSTOCKTRN.VALUE_DATE" + range +
                  "COSTOCKTRN.EXCHANGE = " + p["exchange"] + kStockMarks;
    if (!r.deleteOnly)
        sql += " UNION SELECT WDATE FROM (" + ledgerSums(s, p) + ") l UNION SELECT WDATE FROM (" + stockSums(s, p) + ") k";
    QList<QDate> dates;
    for (const Row& row : s.con3.rows("SELECT DISTINCT WDATE FROM (" + sql + ") d WHERE WDATE IS NOT NULL ORDER BY 1",
                                      p.values()))
        dates << row.date(0);
    return dates;
}

}  // namespace

std::pair<int, int> TransferBrokerage(Session& s, PostingBatch& books, const QString& exchange, const QDate& from,
                                      const QDate& to, const BrokerageAccounts& accounts,
                                      const BrokerageTransferStep& step) {
    requireTransaction(s.con3, "the brokerage transfer");
    show(step, "Financial");
    SqlParams l = rangeParams(exchange, from, to, accounts);
    const int ledgerRows = books.postLedgerLinesFrom(
        {{"WDATE", "v.WDATE"},
         {"PARTY_CD", accountOf(l, "v.S")},
         {"NARR", QString("'") + kBrokerageTransferLedgerNarr + "'"},
         {"DEBIT", "CASE WHEN v.S > 0 THEN 0 ELSE abs(v.S) END"},
         {"CREDIT", "CASE WHEN v.S > 0 THEN v.S ELSE 0 END"},
         {"BILLNO", QString("'") + kBrokerageTransferBillNo + "'"},
         {"SCRIPCD", QString("'") + kBrokerageTransferKind + "'"},
         {"TRN_TYPE", "'V'"},
         {"VALUE_DATE", "v.DAY"},
         {"TR_DATE", "v.DAY"},
         {"EXCHANGE", l["exchange"]}},
        " FROM (" + ledgerSums(s, l) + ") v ORDER BY v.DAY, v.WDATE", l.values());
    show(step, "Stocks");
    SqlParams k = rangeParams(exchange, from, to, accounts);
    const int stockRows = books.postStockLinesFrom(
        {{"WDATE", "v.WDATE"},
         {"CLIENTCODE", accountOf(k, "v.T")},
         {"NARR", QString("'") + kBrokerageTransferStockNarr + "'"},
         {"CREDIT", "CASE WHEN v.T > 0 THEN 0 ELSE abs(v.T) END"},
         {"DEBIT", "CASE WHEN v.T > 0 THEN v.T ELSE 0 END"},
         {"SYMBOL", "v.SYMBOL"},
         {"TRXTYPE", QString("'") + kBrokerageTransferKind + "'"},
         {"VALUE_DATE", "v.DAY"},
         {"EXCHANGE", k["exchange"]},
         {"INSTRUMENT_TYPE", "'FUTCOM'"},
         {"MULTIPLIER", "0"},
         {"CLOSRATE", "0"}},
        " FROM (" + stockSums(s, k) + ") v ORDER BY v.DAY, v.WDATE, v.SYMBOL", k.values());
    return {ledgerRows, stockRows};
}

std::pair<int, int> BrokAcPost(Session& s, PostingBatch& books, const QDate& day, const QString& exchange,
                               const BrokerageAccounts& accounts) {
    return TransferBrokerage(s, books, exchange, day, day, accounts);
}

BrokerageTransferEnd RunBrokerageTransfer(Session& s, const BrokerageTransferRequest& r,
                                          const BrokerageTransferStep& step) {
    // The rows carry the days of the range; a cancel may still take out what an earlier run left outside the year.
    if (auto refused = ReversedPeriod(r.from, r.to, "DTP1")) return {*refused};
    if (!r.deleteOnly) {
        if (auto refused = OutsideFinancialYear(s, r.from, "From Date", "DTP1")) return {*refused};
        if (auto refused = OutsideFinancialYear(s, r.to, "To Date", "DTP2")) return {*refused};
    }
    if (auto refused = LongPeriod(r.from, r.to, "DTP2")) return {*refused};
    const DayLock day(s, DayUse::Posting, r.exchange, r.from, r.to, "Brokerage A/c Posting");
    if (!day.held()) return {Refusal{day.refusal(), "Message", MsgIcon::Information, {}}};
    // The transfer's rows stand on the ledger dates of the bills it moves, and of the earlier transfer it removes,
    // which may lie before the range: tested as the first day is, and held off a change of the lock date.
    const QList<QDate> dates = ledgerDates(s, r);
    const DayLock earlier(s, DayUse::Trades, LedgerDaysBefore(r.exchange, r.from, dates), day);
    if (!earlier.held()) return {Refusal{earlier.refusal(), "Message", MsgIcon::Information, {}}};
    if (DataLocked(s, r.from, s.LoginUserId, r.exchange))
        return {Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical, "DTP1"}};
    for (const QDate& d : dates)
        if (DataLocked(s, d, s.LoginUserId, r.exchange))
            return {Refusal{kDataLockedMessage, "Validate", MsgIcon::Critical, "DTP1"}};
    const std::optional<BrokerageAccounts> accounts = accountsOf(s, r.exchange);
    if (!accounts)
        return {Refusal{"Brokerage Account Code is Missing in Parameters!", "Validate", MsgIcon::Information, {}}};
    if (!r.deleteOnly && accounts->payable.isEmpty() && needsPayable(s, r.exchange, r.from, r.to))
        return {Refusal{"Brokerage Payable Account Code is Missing in Parameters!", "Validate",
                        MsgIcon::Information, {}}};

    Transaction tx(s.con3);
    // On a code no account has the day's brokerage would leave the clients' books for none.
    if (!r.deleteOnly) {
        const QString from = "Parameters of " + r.exchange;
        if (auto refused = NoAccount(s, accounts->brokerage, "Brokerage Account Code", from)) return {*refused};
        if (!accounts->payable.isEmpty() && needsPayable(s, r.exchange, r.from, r.to))
            if (auto refused = NoAccount(s, accounts->payable, "Brokerage Payable Account Code", from)) return {*refused};
    }
    PostingBatch books(s);
    SqlParams p = dayParams(r.exchange, r.from, r.to);
    // Only the transfer's own rows, by its marks: a row typed by hand on these accounts stays, and a transfer that
    // stood on the accounts the parameters named before goes as well, so a day's brokerage is never moved twice.
    books.removeLedgerLines("PARTYTRN.VALUE_DATE BETWEEN " + p["from"] + " AND " + p["to"] +
                                " AND PARTYTRN.EXCHANGE = " + p["exchange"] + kLedgerMarks,
                            p.values());
    SqlParams q = dayParams(r.exchange, r.from, r.to);
    books.removeStockLines("COSTOCKTRN.VALUE_DATE BETWEEN " + q["from"] + " AND " + q["to"] +
                               " AND COSTOCKTRN.EXCHANGE = " + q["exchange"] + kStockMarks,
                           q.values());
    if (r.deleteOnly) {
        tx.commit();
        return {Refusal{"Brokerage A/c Posting Cancelled ", "Message", MsgIcon::Information, {}}, true};
    }
    const auto [ledgerRows, stockRows] = TransferBrokerage(s, books, r.exchange, r.from, r.to, *accounts, step);
    tx.commit();
    show(step, {});
    return {Refusal{"Brokerage A/c Posting Completed", "Message", MsgIcon::Information, {}}, true, ledgerRows,
            stockRows};
}

}  // namespace tarvex::billing
