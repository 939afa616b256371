#include "schema/day_totals.h"

#include "platform/db.h"
#include "platform/identifiers.h"
#include "platform/session.h"
#include "schema/upgrade.h"

#include <QStringList>

namespace tarvex::schema {

namespace {

constexpr const char* kBalanceKey = "BALANCEFILE_KEY";

// A day row's key: account, day and exchange, each NULL-safe, so that a line without an account or a date
// counts in a day row like any other. An empty account or exchange is the same as none. No business date is
// -infinity.
QStringList keyParts(const QString& account, const QString& day, const QString& exchange) {
    return {"COALESCE(" + account + ", '')", "COALESCE(" + day + ", '-infinity'::date)",
            "COALESCE(" + exchange + ", '')"};
}
QStringList dayRowKey(const QString& alias) {
    const QString p = alias.isEmpty() ? QString() : alias + ".";
    return keyParts(p + "PARTY_CODE", p + "BDATE", p + "EXCHANGE");
}
// A line's day is its date without the time, which an older ledger's dates may hold.
const QStringList kLineKey = keyParts("PARTY_CD", "WDATE::date", "EXCHANGE");

// The key as an index and ON CONFLICT name it: each part in brackets.
QString indexParts() {
    QStringList out;
    for (const QString& part : dayRowKey({})) out << "(" + part + ")";
    return out.join(", ");
}

// "the day row of alias has the key KP, KD, KE" (of the relation `of`, when named), in a form the key's index serves.
QString hasKey(const QString& alias, const QString& of = {}) {
    const QStringList parts = dayRowKey(alias);
    const QString k = of.isEmpty() ? QString() : of + ".";
    return parts[0] + " = " + k + "KP AND " + parts[1] + " = " + k + "KD AND " + parts[2] + " = " + k + "KE";
}

// One statement that brings the day rows up to date with the lines a statement took out of the ledger and put
// in. Both sides of a line count, an empty amount as 0. A line leaves its day row and enters its own. A day
// row is opened by the lines that enter it; lines leaving a day that has no row were never counted (they date
// from before the trigger) and are passed over, as before. Day rows are taken in key order, so two postings
// at once wait for each other instead of deadlocking; a day whose totals do not move is not written at all.
QString applyLines(const QString& lines) {
    return "WITH LINES (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT, ENTERS) AS (" + lines + "),\n"
           "DAYS AS (SELECT " + kLineKey[0] + " AS KP, " + kLineKey[1] + " AS KD, " + kLineKey[2] + " AS KE,\n"
           "                max(PARTY_CD) AS PARTY_CD, max(WDATE) AS WDATE, max(EXCHANGE) AS EXCHANGE,\n"
           "                sum(CASE WHEN ENTERS THEN DEBIT ELSE -DEBIT END) AS NET_DEBIT,\n"
           "                sum(CASE WHEN ENTERS THEN CREDIT ELSE -CREDIT END) AS NET_CREDIT,\n"
           "                sum(DEBIT) FILTER (WHERE ENTERS) AS NEW_DEBIT,\n"
           "                sum(CREDIT) FILTER (WHERE ENTERS) AS NEW_CREDIT\n"
           "           FROM LINES GROUP BY 1, 2, 3),\n"
           "KNOWN AS (SELECT DAYS.*,\n"
           "                  EXISTS (SELECT 1 FROM {OWNER}.BALANCEFILE o WHERE " + hasKey("o") + ") AS HAS_ROW\n"
           "             FROM DAYS)\n"
           "INSERT INTO {OWNER}.BALANCEFILE AS b (PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE)\n"
           "SELECT PARTY_CD, WDATE, CASE WHEN HAS_ROW THEN NET_DEBIT ELSE NEW_DEBIT END,\n"
           "       CASE WHEN HAS_ROW THEN NET_CREDIT ELSE NEW_CREDIT END, EXCHANGE\n"
           "  FROM KNOWN\n"
           " WHERE CASE WHEN HAS_ROW THEN NET_DEBIT <> 0 OR NET_CREDIT <> 0 ELSE NEW_DEBIT IS NOT NULL END\n"
           " ORDER BY KP, KD, KE\n"
           "ON CONFLICT (" + indexParts() + ") DO UPDATE\n"
           "   SET DEBIT = COALESCE(b.DEBIT, 0) + EXCLUDED.DEBIT, CREDIT = COALESCE(b.CREDIT, 0) + EXCLUDED.CREDIT";
}

QString linesOf(const QString& transitionTable, bool entering) {
    return "SELECT PARTY_CD, WDATE, EXCHANGE, COALESCE(DEBIT, 0), COALESCE(CREDIT, 0), " +
           QString(entering ? "true" : "false") + " FROM " + transitionTable;
}

QString dayTotalsFunction() {
    const QString entering = linesOf("NEW_LINES", true);
    const QString leaving = linesOf("OLD_LINES", false);
    // Index probes for the day rows always: a day-totals table analysed while empty (a new company's) would
    // otherwise be scanned whole for every day the statement touches, and the first large posting after the
    // first takes minutes instead of seconds.
    return "CREATE OR REPLACE FUNCTION {OWNER}.BALANCE_UPDATE_FN() RETURNS trigger LANGUAGE plpgsql\n"
           "SET enable_seqscan = off AS $$\n"
           "BEGIN\n"
           "    IF TG_OP = 'INSERT' THEN\n" +
           applyLines(entering) + ";\n"
           "    ELSIF TG_OP = 'UPDATE' THEN\n" +
           applyLines(leaving + " UNION ALL " + entering) + ";\n"
           "    ELSE\n" +
           applyLines(leaving) + ";\n"
           "    END IF;\n"
           "    RETURN NULL;\n"
           "END\n"
           "$$";
}

// After the rows are written, so the totals follow what was stored, whatever other triggers did to it. The
// insert keeps the name the row trigger had.
const QStringList& dayTotalsTriggers() {
    static const QStringList statements{
        "CREATE OR REPLACE TRIGGER BALANCE_UPDATE AFTER INSERT ON {OWNER}.PARTYTRN"
        " REFERENCING NEW TABLE AS NEW_LINES FOR EACH STATEMENT EXECUTE FUNCTION {OWNER}.BALANCE_UPDATE_FN()",
        "CREATE OR REPLACE TRIGGER BALANCE_UPDATE_CHANGE AFTER UPDATE ON {OWNER}.PARTYTRN"
        " REFERENCING OLD TABLE AS OLD_LINES NEW TABLE AS NEW_LINES FOR EACH STATEMENT"
        " EXECUTE FUNCTION {OWNER}.BALANCE_UPDATE_FN()",
        "CREATE OR REPLACE TRIGGER BALANCE_UPDATE_DELETE AFTER DELETE ON {OWNER}.PARTYTRN"
        " REFERENCING OLD TABLE AS OLD_LINES FOR EACH STATEMENT EXECUTE FUNCTION {OWNER}.BALANCE_UPDATE_FN()",
    };
    return statements;
}

enum class KeyState { Missing, NotNullSafe, Current };

// The NULL-safe key has an expression for each of its three parts; the one older schemas have keeps account
// and day as plain columns, and NULLs in them make a new row on every posting.
KeyState keyState(const Db& db, const QString& owner) {
    const std::optional<Row> key =
        db.firstRow("SELECT i.indkey::text AS parts FROM pg_catalog.pg_index i "
                    "JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                    "WHERE n.nspname = $1::text AND lower(c.relname) = lower($2::text)",
                    {schemaNameOf(owner), QString(kBalanceKey)});
    if (!key) return KeyState::Missing;
    return key->text("parts") == "0 0 0" ? KeyState::Current : KeyState::NotNullSafe;
}

// Gives BALANCEFILE its NULL-safe key. Day rows doubled under the new key are merged into one (their sums:
// readers add the rows up, so balances stay as they were). The rows of lines without an account or a date are
// counted again from the ledger: the older key never found them again, so a change or a deletion of such a line
// left its amount behind.
void makeKey(const Db& db, const QString& owner, KeyState state) {
    const QString balance = quoteIdentifier(schemaNameOf(owner)) + ".BALANCEFILE";
    const QString ledger = quoteIdentifier(schemaNameOf(owner)) + ".PARTYTRN";
    const QStringList key = dayRowKey({});
    const QString groups = key.join(", ");
    db.exec("DELETE FROM " + balance + " WHERE COALESCE(PARTY_CODE, '') = '' OR BDATE IS NULL");
    db.exec("WITH doubled AS (SELECT " + key[0] + " AS KP, " + key[1] + " AS KD, " + key[2] + " AS KE FROM " +
            balance + " GROUP BY 1, 2, 3 HAVING count(*) > 1), "
            "gone AS (DELETE FROM " + balance + " b USING doubled WHERE " + hasKey("b") + " RETURNING b.*) "
            "INSERT INTO " + balance + " (PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE) "
            "SELECT max(PARTY_CODE), max(BDATE), sum(COALESCE(DEBIT, 0)), sum(COALESCE(CREDIT, 0)), max(EXCHANGE) "
            "FROM gone GROUP BY " + groups);
    db.exec("INSERT INTO " + balance + " (PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE) "
            "SELECT max(PARTY_CD), max(WDATE), sum(COALESCE(DEBIT, 0)), sum(COALESCE(CREDIT, 0)), max(EXCHANGE) "
            "FROM " + ledger + " WHERE COALESCE(PARTY_CD, '') = '' OR WDATE IS NULL GROUP BY " + kLineKey.join(", "));
    if (state == KeyState::NotNullSafe)
        db.exec(QString("DROP INDEX ") + quoteIdentifier(schemaNameOf(owner)) + "." + kBalanceKey);
    db.exec(QString("CREATE UNIQUE INDEX ") + kBalanceKey + " ON " + balance + " (" + indexParts() + ")");
}

// Counts the day rows of the days `days` selects (their keys KP, KD, KE) again from the ledger lines of those
// days: the first row of a key takes the sums, its other rows go (they are in the count), a day of lines without
// a row gets one; a day of no lines keeps its rows.
void recountDays(const Db& db, const QString& owner, const QString& days) {
    const QString balance = quoteIdentifier(schemaNameOf(owner)) + ".BALANCEFILE";
    const QString ledger = quoteIdentifier(schemaNameOf(owner)) + ".PARTYTRN";
    db.exec("WITH days AS (" + days + "),\n"
            "counted AS (SELECT d.KP, d.KD, d.KE, max(l.PARTY_CD) AS PARTY_CD, max(l.WDATE) AS WDATE,"
            " max(l.EXCHANGE) AS EXCHANGE, sum(COALESCE(l.DEBIT, 0)) AS DEBIT, sum(COALESCE(l.CREDIT, 0)) AS CREDIT"
            " FROM " + ledger + " l JOIN days d ON " + kLineKey[0] + " = d.KP AND " + kLineKey[1] + " = d.KD AND " +
            kLineKey[2] + " = d.KE GROUP BY 1, 2, 3),\n"
            "ranked AS (SELECT b.ctid AS AT, row_number() OVER (PARTITION BY KP, KD, KE ORDER BY b.ctid) AS N,"
            " k.DEBIT, k.CREDIT FROM " + balance + " b JOIN counted k ON " + hasKey("b") + "),\n"
            "gone AS (DELETE FROM " + balance + " b USING ranked r WHERE b.ctid = r.AT AND r.N > 1),\n"
            "updated AS (UPDATE " + balance + " b SET DEBIT = r.DEBIT, CREDIT = r.CREDIT FROM ranked r"
            " WHERE b.ctid = r.AT AND r.N = 1)\n"
            "INSERT INTO " + balance + " (PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE)"
            " SELECT k.PARTY_CD, k.WDATE, k.DEBIT, k.CREDIT, k.EXCHANGE FROM counted k"
            " WHERE NOT EXISTS (SELECT 1 FROM " + balance + " b WHERE " + hasKey("b", "k") + ")");
}

// The earlier system's row trigger added an empty amount to its day row as it came, which left that total empty,
// and every amount added to it later too: the day's lines were lost to every balance read from the day totals.
// Such days are counted again. Our triggers never leave a total empty, so a later run finds none.
void recountEmptiedDays(const Db& db, const QString& owner) {
    const QStringList key = dayRowKey({});
    recountDays(db, owner, "SELECT DISTINCT " + key[0] + " AS KP, " + key[1] + " AS KD, " + key[2] + " AS KE FROM " +
                               quoteIdentifier(schemaNameOf(owner)) + ".BALANCEFILE WHERE DEBIT IS NULL OR CREDIT IS NULL");
}

// The earlier system's row trigger passed over a line with both amounts other than 0 (a journal line may carry
// both): its day totals lack the line's net, and ours, which count both sides, would take out what was never put
// in when the line changes. Counted again when the upgrade takes the day totals over from that trigger.
void recountDaysOfTwoSidedLines(const Db& db, const QString& owner) {
    recountDays(db, owner, "SELECT DISTINCT " + kLineKey[0] + " AS KP, " + kLineKey[1] + " AS KD, " + kLineKey[2] +
                               " AS KE FROM " + quoteIdentifier(schemaNameOf(owner)) +
                               ".PARTYTRN WHERE COALESCE(DEBIT, 0) <> 0 AND COALESCE(CREDIT, 0) <> 0");
}

// The earlier system's row trigger compared the exchange with =, so it never found a day row without one again:
// each such line opened a row of its own and a change or a deletion took nothing out (a corrected opening stood at
// both amounts). Counted again when the upgrade takes the day totals over from that trigger.
void recountDaysWithoutExchange(const Db& db, const QString& owner) {
    recountDays(db, owner, "SELECT DISTINCT " + kLineKey[0] + " AS KP, " + kLineKey[1] + " AS KD, " + kLineKey[2] +
                               " AS KE FROM " + quoteIdentifier(schemaNameOf(owner)) +
                               ".PARTYTRN WHERE COALESCE(EXCHANGE, '') = ''");
}

}  // namespace

void createDayTotalsTriggers(UpgradeRun& run) {
    run.setStep(200);
    Db& db = run.session().con3;
    const QString owner = run.session().USER;
    const QString schema = quoteIdentifier(schemaNameOf(owner));
    const auto withOwner = [&](QString sql) { return sql.replace("{OWNER}", schema); };
    try {
        Transaction tx(db);
        // No posting may slip in between the key, the recount and the triggers.
        db.exec(withOwner("LOCK TABLE {OWNER}.PARTYTRN, {OWNER}.BALANCEFILE IN SHARE ROW EXCLUSIVE MODE"));
        recountEmptiedDays(db, owner);
        if (const KeyState state = keyState(db, owner); state != KeyState::Current) {
            recountDaysOfTwoSidedLines(db, owner);
            recountDaysWithoutExchange(db, owner);
            makeKey(db, owner, state);
        }
        db.exec(withOwner(dayTotalsFunction()));
        for (const QString& sql : dayTotalsTriggers()) db.exec(withOwner(sql));
        tx.commit();
    } catch (const DbError& e) {
        // Everything stays as it was, the older triggers included, until the next run.
        run.report(e.text());
    }
}

}  // namespace tarvex::schema
