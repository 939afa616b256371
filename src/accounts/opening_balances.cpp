#include "accounts/opening_balances.h"

#include "accounts/postings.h"
#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/exchange_params.h"
#include "platform/db.h"
#include "platform/session.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace tarvex {

namespace {

// The work tables live in the connection's own temporary schema and go with the transaction.
constexpr const char* kSource = "tarvex_opbal_src";
constexpr const char* kWork = "tarvex_opbal_work";

// The split of an amount by its sign: a negative amount is a debit without its sign, a positive one a credit,
// 0 leaves both sides 0. Once for one amount, once as SQL over a column of them; the rebuild's test holds the two
// to the same rows.
Decimal debitOf(const Decimal& amount) { return amount.isNegative() ? -amount : Decimal(); }
Decimal creditOf(const Decimal& amount) { return amount.isNegative() ? Decimal() : amount; }
QString debitOf(const QString& amount) {
    return "CASE WHEN sign(" + amount + ") = -1 THEN -" + amount + " ELSE 0 END";
}
QString creditOf(const QString& amount) {
    return "CASE WHEN sign(" + amount + ") = 1 THEN " + amount + " ELSE 0 END";
}

// The day before the financial year: the session's year, else the company's first settings row. Invalid when
// neither is set.
QDate openingDate(const Session& s) {
    QDate yearFrom = s.FinYearFrom;
    if (!yearFrom.isValid())
        yearFrom = s.con3.scalar(FirstParaRowQuery(s, "FINYRFROM")).toDate();
    return yearFrom.isValid() ? yearFrom.addDays(-1) : QDate();
}

// Held by every opening save and removal, shared, and by the rebuild alone: a rebuild that read the opening rows
// beside a save writing an account's first one would write that account a second.
QString openingsKey(const Session& s) { return "tarvex opening balances " + s.table("PARTYTRN"); }

// A row without a date would fall outside every ledger and balance.
DbError noFinancialYear() { return DbError("P0002", "The financial year is not set: no opening balance written."); }

// An opening dated in a locked period changes books that are locked: refused as a voucher on that date is. An
// exchange without settings has no lock date to honour.
void refuseLockedOpening(Session& s, const QString& exchange, const QDate& date) {
    if (!date.isValid() || !s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text LIMIT 1", {exchange}))
        return;
    if (VoucherLocked(s, exchange, date, s.LoginUserId)) throw DbError("P0001", kDataLockedMessage);
}

}  // namespace

void SetOpeningBalance(Session& s, const QString& exchange, const QString& account, const Decimal& amount) {
    Db& db = s.con3;
    std::optional<Transaction> own;
    if (!db.inTransaction()) own.emplace(db);
    db.exec("SELECT pg_advisory_xact_lock_shared(hashtextextended($1::text, 0))", {openingsKey(s)});
    // Two workstations setting one account's opening at once would each find no row and write one: the opening
    // counted twice. Held to the end of the transaction.
    db.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))",
            {"tarvex opening balance " + s.table("PARTYTRN") + " " + account + " " + exchange});
    // Only a row whose amounts change is tested: saving the account's other fields in a locked year stays open.
    bool found = false;
    for (const Row& r : db.rows("SELECT WDATE, COALESCE(DEBIT, 0) AS DEBIT, COALESCE(CREDIT, 0) AS CREDIT FROM " +
                                    s.table("PARTYTRN") +
                                    " WHERE PARTY_CD = $1::text AND " + kOpeningLineSql +
                                    " AND EXCHANGE IS NOT DISTINCT FROM $2::text",
                                {account, exchange})) {
        found = true;
        if (r.decimal("DEBIT") != debitOf(amount) || r.decimal("CREDIT") != creditOf(amount))
            refuseLockedOpening(s, exchange, r.date("WDATE"));
    }
    if (!found && !amount.isZero() && openingDate(s).isValid()) refuseLockedOpening(s, exchange, openingDate(s));
    const int corrected = db.execAffected(
        "UPDATE " + s.table("PARTYTRN") + " SET DEBIT = $3::numeric, CREDIT = $4::numeric"
        " WHERE PARTY_CD = $1::text AND " + kOpeningLineSql + " AND EXCHANGE IS NOT DISTINCT FROM $2::text",
        {account, exchange, debitOf(amount).toSqlText(), creditOf(amount).toSqlText()});
    if (corrected == 0) {
        LedgerLine line;
        line.WDATE = openingDate(s);
        if (!line.WDATE.isValid()) throw noFinancialYear();
        line.PARTY_CD = account;
        line.NARR = "Op.Balance";
        line.DEBIT = debitOf(amount);
        line.CREDIT = creditOf(amount);
        line.TRN_TYPE = "O";
        line.VALUE_DATE = line.WDATE;
        line.CONTROLNO = NextSequence(s);
        line.EXCHANGE = exchange;
        // An opening balance stands alone: it is the one posting that balances against nothing.
        PostingBatch(s).postLedgerLines({line});
    }
    if (own) own->commit();
}

int RemoveOpeningBalances(Session& s, const QString& account) {
    requireTransaction(s.con3, "RemoveOpeningBalances");
    // Held as an opening save holds it: a rebuild under way, which read the account's settings before they were
    // removed, writes its row first, and that row goes too.
    s.con3.exec("SELECT pg_advisory_xact_lock_shared(hashtextextended($1::text, 0))", {openingsKey(s)});
    // Taking away an opening with an amount changes its day's books, as a correction would.
    const QString opening = QString(" WHERE PARTY_CD = $1::text AND ") + kOpeningLineSql;
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXCHANGE, WDATE FROM " + s.table("PARTYTRN") + opening +
                                        " AND EXCHANGE IS NOT NULL AND (COALESCE(DEBIT, 0) <> 0 OR COALESCE(CREDIT, 0) <> 0)",
                                    {account}))
        refuseLockedOpening(s, r.text("EXCHANGE"), r.date("WDATE"));
    return s.con3.execAffected("DELETE FROM " + s.table("PARTYTRN") + opening, {account});
}

RebuildResult RebuildOpeningBalances(Session& s, const RebuildProgress& progress, int batchAccounts) {
    Db& db = s.con3;
    const QString trn = s.table("PARTYTRN");
    const QString src = kSource;
    const QString work = kWork;

    Transaction tx(db);
    // No opening save runs beside the rebuild: the ledger's opening rows are read once below.
    db.exec("SELECT pg_advisory_xact_lock(hashtextextended($1::text, 0))", {openingsKey(s)});
    // One source row per account and exchange. An empty exchange is none, as the service binds it; of doubled
    // rows the last stored wins, as the last call of a loop over them would; a row without a code would only
    // add a ledger row without an account on every run.
    db.exec("CREATE TEMP TABLE " + src + " ON COMMIT DROP AS"
            " SELECT DISTINCT ON (PARTY_CD, NULLIF(EXCHANGE, '')) PARTY_CD, NULLIF(EXCHANGE, '') AS EXCHANGE,"
            " COALESCE(OPBAL, 0) AS AMOUNT FROM " + s.table("PARTYMST_FIXES") +
            " WHERE COALESCE(PARTY_CD, '') <> '' ORDER BY PARTY_CD, NULLIF(EXCHANGE, ''), ctid DESC");
    db.exec("ANALYZE " + src);

    QStringList codes;
    for (const Row& r : db.rows("SELECT PARTY_CD FROM " + src + " GROUP BY PARTY_CD ORDER BY PARTY_CD"))
        codes << r.text(0);
    RebuildResult result;
    result.accounts = static_cast<int>(codes.size());
    // By default some forty steps of progress, and never batches so small that the statements cost more than
    // the rows.
    if (batchAccounts < 1) batchAccounts = std::max(500, (result.accounts + 39) / 40);

    // Each account and exchange with its amounts, its opening rows (none, one, or each of a doubled pair) and
    // its batch: accounts numbered in code order, so a batch is a run of consecutive codes. The ledger is read
    // once here, not once per batch.
    db.exec("CREATE TEMP TABLE " + work + " ON COMMIT DROP AS"
            " SELECT x.PARTY_CD, x.EXCHANGE, " + debitOf("x.AMOUNT") + " AS DEBIT, " + creditOf("x.AMOUNT") +
            " AS CREDIT, o.ROW_ID, (dense_rank() OVER (ORDER BY x.PARTY_CD) - 1) / " +
            QString::number(batchAccounts) + " AS BATCH FROM " + src + " x LEFT JOIN (SELECT ROW_ID, PARTY_CD,"
            " EXCHANGE FROM " + trn + " WHERE " + kOpeningLineSql + ") o ON o.PARTY_CD = x.PARTY_CD"
            " AND o.EXCHANGE IS NOT DISTINCT FROM x.EXCHANGE");
    db.exec("CREATE INDEX ON " + work + " (BATCH)");
    db.exec("ANALYZE " + work);

    const QDate opening = openingDate(s);
    if (!opening.isValid() && db.firstRow("SELECT 1 FROM " + work + " WHERE ROW_ID IS NULL LIMIT 1"))
        throw noFinancialYear();

    // Every day whose opening rows would change, tested before anything is written.
    for (const Row& r : db.rows("SELECT DISTINCT w.EXCHANGE, t.WDATE FROM " + work + " w JOIN " + trn +
                                    " t ON t.ROW_ID = w.ROW_ID WHERE w.EXCHANGE IS NOT NULL AND t.WDATE IS NOT NULL"
                                    " AND (t.DEBIT IS DISTINCT FROM w.DEBIT OR t.CREDIT IS DISTINCT FROM w.CREDIT)"
                                    " UNION SELECT DISTINCT EXCHANGE, $1::date FROM " + work +
                                    " WHERE ROW_ID IS NULL AND EXCHANGE IS NOT NULL AND $1::date IS NOT NULL"
                                    " AND (DEBIT <> 0 OR CREDIT <> 0)",
                                {opening}))
        refuseLockedOpening(s, r.text("EXCHANGE"), r.date("WDATE"));

    const QString update =
        "UPDATE " + trn + " t SET DEBIT = w.DEBIT, CREDIT = w.CREDIT FROM " + work + " w"
        " WHERE w.BATCH = $1::int AND t.ROW_ID = w.ROW_ID AND t.PARTY_CD = w.PARTY_CD"
        " AND t.EXCHANGE IS NOT DISTINCT FROM w.EXCHANGE"
        // A row already at its amounts is left alone: writing the same amounts again changes nothing.
        " AND (t.DEBIT IS DISTINCT FROM w.DEBIT OR t.CREDIT IS DISTINCT FROM w.CREDIT)";
    // Control numbers are drawn in account order, as the calls one by one would draw them.
    const ColumnValues insertColumns{
        {"WDATE", "$2::date"},         {"PARTY_CD", "n.PARTY_CD"}, {"NARR", "'Op.Balance'"},
        {"DEBIT", "n.DEBIT"},          {"CREDIT", "n.CREDIT"},     {"TRN_TYPE", "'O'"},
        {"VALUE_DATE", "$2::date"},    {"CONTROLNO", "nextval('" + s.table("SYSDBSEQUENCE") + "')"},
        {"EXCHANGE", "n.EXCHANGE"},
    };
    const QString insert = " FROM (SELECT PARTY_CD, EXCHANGE, DEBIT, CREDIT FROM " + work +
                           " WHERE BATCH = $1::int AND ROW_ID IS NULL ORDER BY PARTY_CD, EXCHANGE) n";
    PostingBatch books(s);

    for (int batch = 0, done = 0; done < result.accounts; ++batch) {
        done = std::min(done + batchAccounts, result.accounts);
        result.updated += db.execAffected(update, {batch});
        result.inserted += books.postLedgerLinesFrom(insertColumns, insert, {batch, opening});
        result.lastCode = codes[done - 1];
        if (progress) progress(done, result.accounts, result.lastCode);
    }
    tx.commit();
    return result;
}

}  // namespace tarvex
