#include "trades/trade_utilities.h"

#include "common/data_lock.h"
#include "common/db_helpers.h"
#include "common/date_format.h"
#include "common/exchange_params.h"
#include "masters/contracts.h"
#include "masters/held_keys.h"
#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"
#include "trades/import_run.h"
#include "trades/trade_book.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace tarvex::trades {

namespace {

// Bill posting writes these; they are no trades of the day.
const QString kNotATrade = QStringLiteral("COALESCE(TRADESTATUS, '') NOT IN ('BF', 'CF', 'CL')");
const QString kUntransferred = QStringLiteral("COALESCE(IMP_FLAG, '') = '' AND COALESCE(POSTINGFLAG, '') = ''");

Refusal lockedDate() { return ValidateRefusal(kDataLockedMessage, {}, 0, MsgIcon::Critical); }

std::optional<QDate> dateOf(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), kDateFormat);
    if (!d.isValid()) return std::nullopt;
    return d;
}

bool hasParaRow(Session& s, const QString& exchange) {
    return s.con3.firstRow("SELECT 1 FROM " + s.table("PARA") + " WHERE EXCHANGE = $1::text", {exchange}).has_value();
}

// A staging table of the company's own schema under its stored name, quoted; nothing when there is none.
std::optional<QString> stagingTable(Session& s, const QString& name) {
    const std::optional<Row> found = s.con3.firstRow(
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text) AND c.relkind IN ('r', 'p')"
        " ORDER BY 1 LIMIT 1",
        {schemaNameOf(s.USER), name});
    if (!found) return std::nullopt;
    return quoteIdentifier(schemaNameOf(s.USER)) + "." + quoteIdentifier(found->text(0));
}

UtilityDone done(const QString& text, int rows = 0) {
    return UtilityDone{.text = text, .caption = "Information", .icon = MsgIcon::Information, .rows = rows};
}

// The day's staging tables the exchange's imports write: its own, and those several exchanges share (an SGX file
// may stage beside DGCX's).
QStringList sharedStagingNames(const QString& exchange, const QDate& day, const QString& own) {
    QStringList shared{own};
    for (const QString& prefix : {exchange.left(4), QString("DGCX"), QString("DG")})
        if (const std::optional<QString> name = StagingTableName(prefix, day); name && !shared.contains(*name))
            shared << *name;
    return shared;
}

// Whether the deletion would remove anything: a trade of the day, a staged line of it, or a staging table it drops.
bool anythingToDelete(Session& s, const TransactionDeletion& r, const QDate& day, const QString& first,
                      const QString& second) {
    const QVariantList exchangeDay{r.exchange, day};
    if (s.con3.firstRow("SELECT 1 FROM " + s.table("COTRNMAST") + " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date"
                        " AND ($3::text IS NULL OR USERID = $3::text) LIMIT 1",
                        {r.exchange, day, r.userId}))
        return true;
    if (stagingTable(s, second)) return true;
    for (const QString& name : sharedStagingNames(r.exchange, day, first)) {
        const std::optional<QString> table = stagingTable(s, name);
        if (!table) continue;
        // Dropped whole when it holds nothing but the day's lines and no user is chosen.
        if (r.userId.isEmpty() &&
            !s.con3.firstRow("SELECT 1 FROM " + *table + " WHERE EXCHANGE IS DISTINCT FROM $1::text"
                             " OR TRADE_DATE IS DISTINCT FROM $2::date LIMIT 1",
                             exchangeDay))
            return true;
        if (s.con3.firstRow("SELECT 1 FROM " + *table + " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date"
                            " AND ($3::text IS NULL OR USERID = $3::text) LIMIT 1",
                            {r.exchange, day, r.userId}))
            return true;
    }
    return false;
}

Refusal nothingToDelete(const TransactionDeletion& r, const QDate& day) {
    return ValidateRefusal("No " + r.exchange + " trade" + (r.userId.isEmpty() ? QString() : " of user " + r.userId) +
                           " for " + dateText(day) + " to delete: nothing was deleted.");
}

}  // namespace

Outcome<UtilityDone> DeleteTransactions(Session& s, const TransactionDeletion& r, const AskYesNo& ask) {
    if (r.tradeDate.trimmed().isEmpty()) return ValidateRefusal("Trade Date is Missing!", "Text1");
    const std::optional<QDate> day = dateOf(r.tradeDate);
    if (!day) return ValidateRefusal("Invalid Date", "Text1");
    // The staging names come from the exchange: only a plain code of PARA may name a table.
    static const QRegularExpression plainCode("^[A-Z0-9]+$");
    const std::optional<QString> first = StagingTableName(r.exchange, *day);
    const std::optional<QString> second = StagingTableName(r.exchange + "FO", *day);
    if (!plainCode.match(r.exchange).hasMatch() || !first || !second || !hasParaRow(s, r.exchange))
        return ValidateRefusal("Invalid Exchange!", "Combo1");
    if (DataLocked(s, *day, s.LoginUserId, r.exchange)) return lockedDate();
    // Told before the question: a Yes to deleting nothing would only hear so after it.
    if (!anythingToDelete(s, r, *day, *first, *second)) return nothingToDelete(r, *day);
    if (!ask("Are You Sure to Delete Transactions for : " + r.tradeDate, "Confirm"))
        return UtilityDone{.cancelled = true};

    // Held alone, as bill posting holds a day: nobody posts or writes the day between the posted test and the delete.
    const DayLock dayLock(s, DayUse::Posting, r.exchange, *day, *day, "Transaction Deletion");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // Once more under the day's lock: the lock date may have been moved over the day while the question stood.
    if (DataLocked(s, *day, s.LoginUserId, r.exchange)) return lockedDate();
    Transaction tx(s.con3);
    // The import of another day reads and writes the staging tables too; it holds this lock while it runs.
    if (!s.con3.scalar("SELECT pg_try_advisory_xact_lock(hashtextextended($1::text, 0))", {ImportLockKey(s)}).toBool())
        return Refusal{.text = kImportRunningMessage, .caption = "Message", .icon = MsgIcon::Information};
    const QVariantList exchangeDay{r.exchange, *day};
    const QString book = s.table("COTRNMAST");
    const QString ofTheDay = " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date";

    // One read of the day before anything is written: a posted row, whoever's, refuses the whole day. The rows
    // posting generates (BF, CF, CL) come posted, so a day that may go rarely holds any; only when it does must
    // the delete read each row's status to leave them.
    const Row found = *s.con3.firstRow("SELECT count(*) FILTER (WHERE POSTINGFLAG = 'Y'), count(*) FROM " + book +
                                           ofTheDay + " AND (POSTINGFLAG = 'Y' OR NOT " + kNotATrade + ")",
                                       exchangeDay);
    if (found.integer(0) > 0) return ValidateRefusal("Transactions are Posted! Posting must be Cancelled to delete! ");
    const bool keepsRows = found.integer(1) > 0;

    const QString runs = s.table("TRADEIMPORTRUN");
    // Only the staged rows of the trades deleted go: another exchange's, or a line of another day, stay to reject
    // their trades, still booked, from a reimport. A table of nothing else goes whole.
    const QStringList shared = sharedStagingNames(r.exchange, *day, *first);
    int removed = 0;  // trades, staged lines and staging tables gone
    for (const QString& name : shared) {
        const std::optional<QString> table = stagingTable(s, name);
        if (!table) continue;
        if (r.userId.isEmpty() &&
            !s.con3.firstRow("SELECT 1 FROM " + *table + " WHERE EXCHANGE IS DISTINCT FROM $1::text"
                             " OR TRADE_DATE IS DISTINCT FROM $2::date LIMIT 1",
                             exchangeDay)) {
            s.con3.exec("DROP TABLE " + *table);
            ++removed;
            // The runs of a dropped table: a file read before may be read again.
            s.con3.exec("DELETE FROM " + runs + " WHERE upper(STAGING) = $1::text", {name});
            continue;
        }
        removed += s.con3.execAffected("DELETE FROM " + *table + " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date"
                                       " AND ($3::text IS NULL OR USERID = $3::text)",
                                       {r.exchange, *day, r.userId});
        if (ColumnExists(s, name, "IMPORT_RUN")) {
            // A run none of whose rows is left read only trades deleted: its file may be read again.
            s.con3.exec("DELETE FROM " + runs + " r WHERE upper(r.STAGING) = $1::text AND r.EXCHANGE = $2::text"
                            " AND NOT EXISTS (SELECT 1 FROM " + *table + " t WHERE t.IMPORT_RUN = r.RUN_ID)",
                        {name, r.exchange});
        }
    }
    // A file of another day stages its lines of this day with its own day: left there, they would reject this day's
    // trades, deleted now, from every reimport.
    for (const Row& run : s.con3.rows("SELECT DISTINCT upper(STAGING) FROM " + runs +
                                          " WHERE STAGING IS NOT NULL ORDER BY 1")) {
        const QString name = run.text(0);
        if (shared.contains(name, Qt::CaseInsensitive) || name.compare(*second, Qt::CaseInsensitive) == 0) continue;
        const std::optional<QString> table = stagingTable(s, name);
        if (!table || !ColumnExists(s, name, "IMPORT_RUN")) continue;
        const int gone = s.con3.execAffected("DELETE FROM " + *table + " WHERE EXCHANGE = $1::text AND TRADE_DATE ="
                                             " $2::date AND ($3::text IS NULL OR USERID = $3::text)",
                                             {r.exchange, *day, r.userId});
        if (gone == 0) continue;
        removed += gone;
        s.con3.exec("DELETE FROM " + runs + " r WHERE upper(r.STAGING) = $1::text AND r.EXCHANGE = $2::text"
                        " AND NOT EXISTS (SELECT 1 FROM " + *table + " t WHERE t.IMPORT_RUN = r.RUN_ID)",
                    {name, r.exchange});
    }
    if (const std::optional<QString> table = stagingTable(s, *second)) {
        s.con3.exec("DROP TABLE " + *table);
        ++removed;
        s.con3.exec("DELETE FROM " + runs + " WHERE upper(STAGING) = $1::text", {*second});
    }
    // An empty user id reaches the database as NULL: every user.
    removed += s.con3.execAffected("DELETE FROM " + book + ofTheDay + (keepsRows ? " AND " + kNotATrade : QString()) +
                                       " AND ($3::text IS NULL OR USERID = $3::text)",
                                   {r.exchange, *day, r.userId});
    if (removed == 0) return nothingToDelete(r, *day);
    s.con3.exec("UPDATE " + s.table("DAYTASK") + " SET TRDIMP = NULL WHERE EXCHANGE = $1::text AND DDATE = $2::date",
                exchangeDay);
    tx.commit();
    return done("Transaction Successfully Deleted");
}

Outcome<UtilityDone> DeleteContractNotes(Session& s, const QString& exchange, const QString& fromDate) {
    if (fromDate.trimmed().isEmpty()) return ValidateRefusal("Date is Missing!", "Text1");
    const std::optional<QDate> from = dateOf(fromDate);
    if (!from) return ValidateRefusal("Invalid Date", "Text1");
    // The first day shared as its trade writers share it, which a change of the lock date closing it holds alone: the
    // lock date, tested under it, cannot move over the day before the commit; a later day closes only with it.
    const DayLock dayLock(s, DayUse::Trades, exchange, *from, *from, "Contracts Deletion");
    if (auto busy = DayInUse(dayLock)) return *busy;
    if (DataLocked(s, *from, s.LoginUserId, exchange)) return lockedDate();
    Transaction tx(s.con3);
    // A note run filling the register meanwhile is waited for: its notes go too, rather than staying behind.
    HoldContractRegister(s, exchange);
    const int rows = s.con3.execAffected(
        "DELETE FROM " + s.table("COPARTYCONT") + " WHERE EXCHANGE = $1::text AND PDATE >= $2::date", {exchange, *from});
    if (rows == 0)
        return ValidateRefusal("No contract note of " + exchange + " from " + dateText(*from) +
                               " to delete: nothing was deleted.");
    tx.commit();
    return done("Contracts Successfully Deleted", rows);
}

Outcome<UtilityDone> GenerateReverseSauda(Session& s, const QString& exchange, const QString& tradeDate) {
    if (tradeDate.trimmed().isEmpty()) return ValidateRefusal("Trade Date is Missing!", "Text1");
    const QString clearing = GetCmId(s, exchange);
    // A mirror row without an account would leave the day unbalanced under nobody.
    if (clearing.trimmed().isEmpty())
        return ValidateRefusal("The exchange " + exchange + " has no clearing member code (COMCMID). Set it in Parameters first.");
    const std::optional<QDate> day = dateOf(tradeDate);
    if (!day) return ValidateRefusal("Invalid Date", "Text1");
    // Alone on the day: two runs at once would each mirror the same trades.
    const DayLock dayLock(s, DayUse::Posting, exchange, *day, *day, "Reverse Sauda Generate");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // Tested under the day's lock, which a change of the lock date takes too.
    if (DataLocked(s, *day, s.LoginUserId, exchange)) return lockedDate();
    Transaction tx(s.con3);
    // Held to the commit: a deletion of the clearing account meanwhile waits, then finds the mirror rows.
    HoldAccounts(s, {clearing});
    const QString book = s.table("COTRNMAST");
    const QString ofTheDay = " WHERE EXCHANGE = $1::text AND TRADE_DATE = $2::date AND " + kUntransferred;
    if (!s.con3.firstRow("SELECT 1 FROM " + book + ofTheDay + " LIMIT 1", {exchange, *day}))
        return Refusal{.text = " No Trades Found For This Date", .caption = "Information", .icon = MsgIcon::Information};
    const int mirrors = s.con3.execAffected(
        "INSERT INTO " + book +
            " (TRADENO, TRADE_DATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRADEPRICE,"
            " TRADE_TIME, TRN_QTY, BRANCHID, USERID, ORDERNO, ORGCLIENTID, CLIENTCODE, SECURITYNAME, BOOKTYPE,"
            " BOOKTYPENAME, MKT_TYPE, OPENCLOSFLAG, EXCHANGE, NETPRICE, TRN_SLNO, IMP_FLAG, TRADESTATUS, MULTIPLIER,"
            " TRN_BROK, BROKROUND)"
            " SELECT TRADENO, TRADE_DATE, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, STRIKEPRICE, OPTIONTYPE, TRADEPRICE,"
            " TRADE_TIME, 0 - TRN_QTY, BRANCHID, USERID, ORDERNO, ORGCLIENTID, $3::text, SECURITYNAME, BOOKTYPE,"
            " BOOKTYPENAME, MKT_TYPE, OPENCLOSFLAG, EXCHANGE, NETPRICE, nextval($4::regclass), IMP_FLAG, TRADESTATUS,"
            " MULTIPLIER, 0, BROKROUND FROM " +
            book + ofTheDay + " AND " + kNotATrade + " ORDER BY TRN_SLNO",
        {exchange, *day, clearing, s.table("SYSDBSEQUENCE")});
    s.con3.exec("UPDATE " + book + " SET IMP_FLAG = 'Y'" + ofTheDay + " AND " + kNotATrade, {exchange, *day});
    tx.commit();
    return done(QString::number(mirrors) + " Trade Transferred Successfully", mirrors);
}

std::vector<std::pair<QDate, QString>> ExistingDetails(Session& s, const QDate& tradeDate) {
    std::vector<std::pair<QDate, QString>> pairs;
    for (const Row& r : s.con3.rows("SELECT DISTINCT EXPIRYDATE, SECURITYNAME FROM " + s.table("COTRNMAST") +
                                        " WHERE TRADE_DATE = $1::date ORDER BY 1, 2",
                                    {tradeDate}))
        pairs.emplace_back(r.date(0), r.text(1));
    return pairs;
}

namespace {

struct ExchangeRows {
    QString exchange;
    long long billed = 0;
};

}  // namespace

Outcome<UtilityDone> RectifyDetails(Session& s, const Rectification& r) {
    bool newExpiry = !r.rectifiedExpiry.trimmed().isEmpty();
    std::optional<QDate> rectified;
    if (newExpiry) {
        rectified = dateOf(r.rectifiedExpiry);
        if (!rectified) return ValidateRefusal("Invalid Date", "Text2");
    }
    // A listed expiry that is no date (nothing listed) matches no row, as the update itself would.
    const QDate existing = QDate::fromString(r.existingExpiry.trimmed(), kDateFormat);
    // The window leaves a copy of each existing value in its rectified box: a copy kept as it was rewrites no row,
    // so the rows that merely share it are neither tested for bills and lock dates nor held.
    newExpiry = newExpiry && *rectified != existing;
    const bool newContract = !r.rectifiedContract.isEmpty() && r.rectifiedContract != r.existingContract;
    if (!newExpiry && !newContract) return UtilityDone{};
    const QVariantList params{r.tradeDate, newExpiry, existing, newContract, r.existingContract};
    const QString changed = " WHERE TRADE_DATE = $1::date AND (($2::boolean AND EXPIRYDATE = $3::date)"
                            " OR ($4::boolean AND SECURITYNAME = $5::text))";
    const QString book = s.table("COTRNMAST");
    const auto exchangesChanged = [&] {
        std::vector<ExchangeRows> out;
        for (const Row& row : s.con3.rows("SELECT COALESCE(EXCHANGE, ''), count(*) FILTER (WHERE POSTINGFLAG = 'Y')"
                                          " FROM " + book + changed + " GROUP BY 1 ORDER BY 1",
                                          params))
            out.push_back({row.text(0), row.integer(1)});
        return out;
    };
    const std::vector<ExchangeRows> exchanges = exchangesChanged();
    std::vector<ExchangeDay> days;
    for (const ExchangeRows& e : exchanges) {
        if (e.exchange.isEmpty()) continue;  // a row of no exchange has no lock date and no day to hold
        if (DataLocked(s, r.tradeDate, s.LoginUserId, e.exchange)) return lockedDate();
        days.push_back({e.exchange, r.tradeDate});
    }
    const DayLock dayLock(s, DayUse::Trades, days, "Rectifing Details");
    if (auto busy = DayInUse(dayLock)) return *busy;
    // Once more under the days' lock, which a change of the lock date takes too.
    for (const ExchangeDay& d : days)
        if (DataLocked(s, d.day, s.LoginUserId, d.exchange)) return lockedDate();
    Transaction tx(s.con3);
    // The exchanges' contract names are held to the commit: a contract deleted or renamed meanwhile waits, then
    // finds the rectified trades.
    QStringList exchangeNames;
    for (const ExchangeDay& d : days) exchangeNames << d.exchange;
    ShareContractNames(s, exchangeNames);
    // A day of an exchange not held above could be posted while it is rewritten.
    const std::vector<ExchangeRows> held = exchangesChanged();
    const auto namesOf = [](const std::vector<ExchangeRows>& list) {
        QStringList names;
        for (const ExchangeRows& e : list) names << e.exchange;
        return names;
    };
    if (namesOf(held) != namesOf(exchanges))
        return Refusal{.text = "Trades of the date changed meanwhile. Nothing was changed; try again.",
                       .caption = "Message", .icon = MsgIcon::Information};
    long long billed = 0;
    for (const ExchangeRows& e : held) billed += e.billed;
    if (billed > 0)
        return ValidateRefusal(QString("%1 of the trades to rectify %2 billed. Delete the day's bills first (bill posting's "
                                       "\"Delete Only\"); nothing was changed.")
                                   .arg(billed)
                                   .arg(billed == 1 ? "is" : "are"));
    if (newExpiry)
        s.con3.exec("UPDATE " + book + " SET EXPIRYDATE = $3::date WHERE TRADE_DATE = $1::date AND EXPIRYDATE = $2::date",
                    {r.tradeDate, existing, *rectified});
    if (newContract)
        s.con3.exec("UPDATE " + book + " SET SECURITYNAME = $3::text WHERE TRADE_DATE = $1::date AND SECURITYNAME = $2::text",
                    {r.tradeDate, r.existingContract, r.rectifiedContract});
    tx.commit();
    return UtilityDone{};
}

}  // namespace tarvex::trades
