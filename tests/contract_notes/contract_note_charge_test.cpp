/*
 * Checks the charges posting_phy books in PARTYTRN for the notes registered in COPARTYCONT. A test
 * builds a company with buildCharges, may change its PARA row, runs a posting or a removal, and
 * compares the whole ledger as text with kUntouched or charged(). Since that takes in the rows a
 * run must leave alone, too wide a deletion fails just as a missing pair does. Both expected lists
 * rest on the rows of buildCharges, so they must change together.
 */
#include "common/data_lock.h"
#include "contract_notes/cont_note.h"
#include "note_day.h"
#include "platform/db.h"
#include "support/workstations.h"

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

using contract_notes::posting_phy;

// Registers a client-day with no trade or master row behind it, so M1 can hold a note without
// being a client. The static counter runs on across tests: CONTNO is unique, but its value depends
// on what ran earlier.
void note(TestCompany& c, const QString& client, const QDate& day, const QString& exchange = "MCX") {
    static int number = 0;
    insertRow(c, "COPARTYCONT", {{"EXCHANGE", exchange}, {"PARTY_CD", client}, {"PDATE", day},
                                 {"CONTNO", QString::number(++number)}});
}

// The debit of 9 and the text "earlier" tell these rows from posted ones, which carry 25. SCRIPCD
// stays unset, so the counts over PhyCnt pass them by.
void ledgerRow(TestCompany& c, const QString& account, const QDate& day, const QString& billNo,
               const QString& exchange) {
    insertRow(c, "PARTYTRN", {{"PARTY_CD", account}, {"WDATE", day}, {"DEBIT", "9"}, {"CREDIT", "0"},
                              {"BILLNO", billNo}, {"TRN_TYPE", "C"}, {"EXCHANGE", exchange}, {"NARR", "earlier"}});
}

// The register's client-days of a range and the ledger rows a charge must leave alone.
void buildCharges(TestCompany& c) {
    c.session().LoginUserId = "ADMIN";
    c.db().exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CHARGES = 25, PHYCONT_CONTROL = 'PHYCTL',"
                " PHYCONT_NARR = NULL WHERE EXCHANGE = 'MCX'");
    insertRow(c, "PARTYMST", {{"PAR_CODE", "PHYCTL"}, {"PAR_NAME", "Contract note charges"}});
    // Of these clients N1, B1 and E1 are charged: the type Normal counts, and so does a blank or
    // empty one. D1 is Digital, L1 differs in letter case and F1 has no settings for the exchange.
    addClient(c, "N1", "Normal");
    addClient(c, "B1", "   ");
    addClient(c, "E1", "");
    addClient(c, "D1", "Digital");
    addClient(c, "L1", "normal");
    addClient(c, "F1", "Normal", {});
    note(c, "N1", kNoteDay);
    note(c, "N1", kNextDay);
    note(c, "N1", kNextDay.addDays(1));  // after the range
    note(c, "N1", kNoteDay, "NCDEX");
    for (const char* client : {"B1", "E1", "D1", "L1", "F1", "M1"}) note(c, client, kNoteDay);
    ledgerRow(c, "N1", kNoteDay, "Phy.Cont", "MCX");             // replaced
    ledgerRow(c, "N1", kNoteDay, "Phy.Cont", "NCDEX");           // another exchange
    ledgerRow(c, "N1", kNoteDay, "OTHER", "MCX");                // another bill number
    ledgerRow(c, "N1", kNextDay.addDays(1), "Phy.Cont", "MCX");  // after the range
}

// concat_ws drops a null column with its separator, so the number of fields varies: an earlier row
// shows no SCRIPCD and no value date, and only the control account's row ends in ETAX_CLIENT. The
// database's order must agree with QStringList::sort, which orders the expected lists.
QStringList ledger(TestCompany& c) {
    QStringList out;
    for (const Row& r : c.db().rows(
             "SELECT concat_ws('|', PARTY_CD, to_char(WDATE, 'DD-MM'), NARR, DEBIT, CREDIT, BILLNO, SCRIPCD, TRN_TYPE,"
             " to_char(VALUE_DATE, 'DD-MM'), to_char(TR_DATE, 'DD-MM'), EXCHANGE, ETAX_CLIENT) FROM " +
             c.table("PARTYTRN") + " ORDER BY 1"))
        out << r.text(0);
    return out;
}

// N1's MCX charge of 27-06, the one other ledger row of buildCharges, is absent because a run that
// is not refused removes it.
const QStringList kUntouched = {
    "N1|27-06|earlier|9.00|0.00|OTHER|C|MCX",
    "N1|27-06|earlier|9.00|0.00|Phy.Cont|C|NCDEX",
    "N1|29-06|earlier|9.00|0.00|Phy.Cont|C|MCX",
};

// Four client-days give eight rows: 25 debited to the client and 25 credited to PHYCTL, whose row
// names the client in its narration and in ETAX_CLIENT. With the untouched rows the list holds
// eleven.
QStringList charged() {
    QStringList rows = kUntouched;
    for (const auto& [client, day] : std::vector<std::pair<QString, QString>>{
             {"N1", "27-06"}, {"N1", "28-06"}, {"B1", "27-06"}, {"E1", "27-06"}}) {
        rows << client + "|" + day + "|Physical Contract Note|25.00|0.00|Phy.Cont|PhyCnt|C|" + day + "|" + day + "|MCX";
        rows << "PHYCTL|" + day + "|Physical Contract Note-" + client + "|0.00|25.00|Phy.Cont|PhyCnt|C|" + day + "|" +
                    day + "|MCX|" + client;
    }
    rows.sort();
    return rows;
}

TEST(ContractNoteCharge, PostsOnePairAClientDayAndReplacesTheRangesCharges) {
    TestCompany c;
    buildCharges(c);
    // The second run must replace the pairs of the first; if it only added its own, the ledger
    // would hold nineteen rows instead of eleven.
    for (int run = 0; run < 2; ++run) {
        const Outcome<QString> posted = posting_phy(c.session(), "MCX", kNoteDay, kNextDay, false);
        ASSERT_FALSE(posted.refused()) << posted.refusal().text.toStdString();
        EXPECT_EQ(posted.value(), "Successfully Posted");
        EXPECT_EQ(ledger(c), charged()) << "run " << run;
    }
    // Each pair carries a control number of its own, its two rows the same one.
    const auto numbers = c.db().firstRow("SELECT count(DISTINCT CONTROLNO) AS PAIRS, count(*) AS N FROM " +
                                         c.table("PARTYTRN") + " WHERE SCRIPCD = 'PhyCnt'");
    EXPECT_EQ(numbers->integer("PAIRS"), 4);
    EXPECT_EQ(numbers->integer("N"), 8);
    // Totals over the whole ledger would hide a pair split between two control numbers, so debit
    // and credit are compared within each number.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM (SELECT CONTROLNO FROM " + c.table("PARTYTRN") +
                            " WHERE SCRIPCD = 'PhyCnt' GROUP BY CONTROLNO HAVING sum(DEBIT) = sum(CREDIT)"
                            " AND count(*) = 2) p").toInt(), 4);
}

// A charge of 0, a missing control account and a range without a charged client-day are no
// refusals: the earlier charge is still removed and nothing takes its place. A refusal leaves the
// ledger whole, earlier charge included.
TEST(ContractNoteCharge, RemovalZeroChargeAndRefusalsAsATable) {
    struct Case {
        const char* name;
        std::function<void(TestCompany&)> before;
        QString exchange;
        QDate from, to;
        bool remove;
        QString message;   // shown after the commit
        QString refusal;   // or the refusal
        bool earlierChargeKept;
    };
    // From 27-06-2024 to 27-06-2054 is 10958 days with both ends counted. A posting that long is
    // stopped by the financial year first, while a removal skips that check and meets the limit of
    // 366 days. In the lock case DATABLOCKDATE reaches only the first day, yet the whole range is
    // refused.
    const std::vector<Case> cases = {
        {"removal", {}, "MCX", kNoteDay, kNextDay, true, "Posting Successfully Deleted", {}, false},
        {"a charge of 0",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CHARGES = 0 WHERE EXCHANGE = 'MCX'"); },
         "MCX", kNoteDay, kNextDay, false, "", {}, false},
        {"no control account",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CONTROL = NULL WHERE EXCHANGE = 'MCX'"); },
         "MCX", kNoteDay, kNextDay, false, "", {}, false},
        // The charges would leave the clients' books for no account.
        {"a control account no account has",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET PHYCONT_CONTROL = 'NOSUCH' WHERE EXCHANGE = 'MCX'"); },
         "MCX", kNoteDay, kNextDay, false, {},
         "Physical Cont. Control Code NOSUCH (Parameters of MCX) is not in the Account Master!", true},
        {"no charged client-day in the range",
         [](TestCompany& c) { c.db().exec("DELETE FROM " + c.table("COPARTYCONT") + " WHERE PDATE <= $1::date", {kNextDay}); },
         "MCX", kNoteDay, kNextDay, false,
         "No client-day of the range takes the Phy Contract Note Charges: nothing was posted.", {}, false},
        {"From after To", {}, "MCX", kNextDay, kNoteDay, false, {}, "From Date cannot be after To Date", true},
        {"no exchange parameters", {}, "DGCX", kNoteDay, kNextDay, false, {}, "Exchange Parameters not defined", true},
        {"the lock",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET DATABLOCKDATE = $1::date WHERE EXCHANGE = 'MCX'", {kNoteDay}); },
         "MCX", kNoteDay, kNextDay, false, {}, kDataLockedMessage, true},
        // A year that begins on the range's last day, or ends on its first: charges dated outside it belong to no
        // book the company keeps. What an earlier run left there can still be removed.
        {"a first day before the year",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = $1::date", {kNextDay}); },
         "MCX", kNoteDay, kNextDay, false, {}, "From Date should be in Financial Year!", true},
        {"a last day after the year",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRTO = $1::date", {kNoteDay}); },
         "MCX", kNoteDay, kNextDay, false, {}, "To Date should be in Financial Year!", true},
        {"a removal outside the year",
         [](TestCompany& c) { c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRTO = $1::date", {kNoteDay.addDays(-1)}); },
         "MCX", kNoteDay, kNextDay, true, "Posting Successfully Deleted", {}, false},
        // Open outside the year, a removal could be given decades of days, each of them held: it never ended.
        {"a removal over more than a year", {}, "MCX", kNoteDay, kNoteDay.addYears(30), true, {},
         "The range holds 10958 days; at most 366 are taken at a time!", true},
        {"a posting over more than a year", {}, "MCX", kNoteDay, kNoteDay.addYears(30), false, {},
         "To Date should be in Financial Year!", true},
    };
    for (const Case& t : cases) {
        TestCompany c;
        buildCharges(c);
        if (t.before) t.before(c);
        const Outcome<QString> done = posting_phy(c.session(), t.exchange, t.from, t.to, t.remove);
        if (t.refusal.isEmpty()) {
            ASSERT_FALSE(done.refused()) << t.name << ": " << done.refusal().text.toStdString();
            EXPECT_EQ(done.value(), t.message) << t.name;
        } else {
            ASSERT_TRUE(done.refused()) << t.name;
            EXPECT_TRUE(done.refusal().text.startsWith(t.refusal)) << t.name << ": " << done.refusal().text.toStdString();
        }
        QStringList expected = kUntouched;
        if (t.earlierChargeKept) expected << "N1|27-06|earlier|9.00|0.00|Phy.Cont|C|MCX";
        expected.sort();
        EXPECT_EQ(ledger(c), expected) << t.name;
    }
}

// The posting and the removal hold every day of the range alone: a run of the range's last day on another
// workstation, a posting or a trade writer, refuses them, naming it, with the ledger left as it was.
TEST(ContractNoteCharge, AnotherRunOnADayOfTheRangeRefusesThePostingAndTheRemoval) {
    TestCompany c;
    buildCharges(c);
    QStringList before = kUntouched;
    before << "N1|27-06|earlier|9.00|0.00|Phy.Cont|C|MCX";
    before.sort();
    Session other = anotherWorkstation(c, "clerk", uniqueName("other"));
    for (const auto& [use, run] :
         {std::pair{DayUse::Posting, "Bill Posting DLYMTM"}, std::pair{DayUse::Trades, "Trade Entry"}})
        for (const bool remove : {false, true}) {
            SCOPED_TRACE(std::string(run) + (remove ? ", removal" : ", posting"));
            // Only 28-06 is held, yet 27-06 must stay unchanged too: the range is posted or
            // removed as a whole. The lock ends with each pass, which lets the next one take the
            // day for its own use.
            const DayLock held(other, use, "MCX", kNextDay, kNextDay, run);
            ASSERT_TRUE(held.held());
            const Outcome<QString> done = posting_phy(c.session(), "MCX", kNoteDay, kNextDay, remove);
            ASSERT_TRUE(done.refused());
            EXPECT_EQ(done.refusal().text, QString("Another run is using this day: %1 of MCX 28-06-2024 by clerk. Try"
                                                   " again when it has ended.").arg(run));
            EXPECT_EQ(ledger(c), before);
        }
    // The same call passes once the locks are gone, so the refused runs left no hold of their own
    // on the range.
    ASSERT_FALSE(posting_phy(c.session(), "MCX", kNoteDay, kNextDay, false).refused());
    EXPECT_EQ(ledger(c), charged());
}

TEST(ContractNoteCharge, AFailureAfterTheRemovalLeavesTheChargesAsTheyWere) {
    TestCompany c;
    buildCharges(c);
    const QStringList before = ledger(c);
    // The trigger lets the deletion through and fails the first PhyCnt row inserted, when the
    // earlier charge is gone and no new one stands yet.
    c.db().exec("CREATE FUNCTION " + c.table("refuse_phy") + "() RETURNS trigger LANGUAGE plpgsql AS"
                " $$BEGIN RAISE EXCEPTION 'injected failure'; END$$");
    c.db().exec("CREATE TRIGGER refuse_phy BEFORE INSERT ON " + c.table("PARTYTRN") + " FOR EACH ROW WHEN"
                " (NEW.SCRIPCD = 'PhyCnt') EXECUTE FUNCTION " + c.table("refuse_phy") + "()");
    EXPECT_THROW(posting_phy(c.session(), "MCX", kNoteDay, kNextDay, false), DbError);
    // PostgreSQL refuses further statements in a failed transaction, so without a rollback the
    // ledger could not even be read below.
    EXPECT_FALSE(c.db().inTransaction());
    EXPECT_EQ(ledger(c), before);
}

}  // namespace
}  // namespace tarvex::test
