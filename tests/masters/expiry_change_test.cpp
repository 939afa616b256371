/*
 * Runs ChangeExpiryDate against a seeded company database and compares the rows of eight tables
 * before and after the call. A snapshot flattens those tables into text lines, so a test states
 * what it expects as an edited copy of the list it took first. A scripted user interface supplies
 * the answer and runs hooks while a question or message stands, which is how the tests slip
 * another user's work into the middle of a change. That other user works through a second
 * connection to the same database.
 */
#include "masters/expiry_change.h"

#include "common/data_lock.h"
#include "support/company_rows.h"
#include "support/day_text.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::d;

using test::TestCompany;

// GOLD of MCX expiring 05-02-2025 in every table that holds an expiry, beside rows the change must not touch:
// another symbol, another exchange, another expiry.
class ExpiryChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must match the USERFILE row whose MCXUNLOCKDAYS the lock date tests set to 0, or those
        // tests would alter a different user's allowance.
        s().LoginUserId = "ADMIN";
        Db& db = company.db();
        // The first two rows are the ones to move. The March contract also serves as the name
        // collision in the refusal test, GOLDM catches a match on the start of a name, and the
        // NCDEX row catches a match on the name without its exchange.
        db.exec("INSERT INTO " + t("COCONTRACTS") +
                " (EXCHANGE, CONTNAME, INSTRUMENT_TYPE, SYMBOL, EXPIRYDATE, MKTLOT) VALUES"
                " ('MCX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD', DATE '2025-02-05', 100),"
                " ('MCX', 'OPTCOMGOLD05FEB2025', 'OPTCOM', 'GOLD', DATE '2025-02-05', 100),"
                " ('MCX', 'FUTCOMGOLD05MAR2025', 'FUTCOM', 'GOLD', DATE '2025-03-05', 100),"
                " ('MCX', 'FUTCOMGOLDM05FEB2025', 'FUTCOM', 'GOLDM', DATE '2025-02-05', 10),"
                " ('NCDEX', 'FUTCOMGOLD05FEB2025', 'FUTCOM', 'GOLD', DATE '2025-02-05', 1)");
        // Both rows of a statement share the one bound exchange, so the loop leaves four trades.
        // GOLD trades on 10-01-2025 and GOLDM a day later, so 10-01-2025 is the day the lock tests
        // use.
        for (const char* exchange : {"MCX", "NCDEX"})
            db.exec("INSERT INTO " + t("COTRNMAST") +
                        " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE, SECURITYNAME) VALUES"
                        " (DATE '2025-01-10', $1::text, 'C1', 'GOLD', DATE '2025-02-05', 'FUTCOMGOLD05FEB2025'),"
                        " (DATE '2025-01-11', $1::text, 'C1', 'GOLDM', DATE '2025-02-05', 'FUTCOMGOLDM05FEB2025')",
                    {QString(exchange)});
        db.exec("INSERT INTO " + t("COSTOCKTRN") + " (WDATE, CLIENTCODE, SYMBOL, EXPIRYDATE, EXCHANGE) VALUES"
                " (DATE '2025-01-10', 'C1', 'GOLD', DATE '2025-02-05', 'MCX'),"
                " (DATE '2025-01-10', 'C1', 'GOLD', DATE '2025-02-05', 'NCDEX')");
        // No symbol is given here, so only the contract name tells the GOLD price from the GOLDM
        // one.
        db.exec("INSERT INTO " + t("CODAILYPRICE") + " (WDATE, EXCHANGE, CONTNAME, EXPIRYDATE) VALUES"
                " (DATE '2025-01-10', 'MCX', 'FUTCOMGOLD05FEB2025', DATE '2025-02-05'),"
                " (DATE '2025-01-10', 'MCX', 'FUTCOMGOLDM05FEB2025', DATE '2025-02-05')");
        for (const char* table : {"POSITION", "POS_OPN"})
            db.exec("INSERT INTO " + t(table) + " (PDATE, EXCHANGE, SYMBOL, EXPIRY_DATE, CONTNAME) VALUES"
                    " (DATE '2025-01-10', 'MCX', 'GOLD', DATE '2025-02-05', 'FUTCOMGOLD05FEB2025'),"
                    " (DATE '2025-01-10', 'NCDEX', 'GOLD', DATE '2025-02-05', 'FUTCOMGOLD05FEB2025')");
        db.exec("INSERT INTO " + t("CODELIVERY") + " (REPORTDATE, EXCHANGE, SYMBOL, EXPDATE) VALUES"
                " (DATE '2025-01-10', 'MCX', 'GOLD', DATE '2025-02-05')");
        // Neither row carries an exchange, and both share the code FEB25. The code stays as it is
        // when GOLD's date moves, and SILVER keeps its date.
        db.exec("INSERT INTO " + t("EXPMASTER") + " (EXPCODE, EXSYMBOL, EXPIRYDATE) VALUES"
                " ('FEB25', 'GOLD', DATE '2025-02-05'), ('FEB25', 'SILVER', DATE '2025-02-05')");
    }

    QString t(const QString& table) { return company.table(table); }
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }

    // Every row of the tables the change visits, as "table|exchange|symbol-or-name|expiry".
    QStringList snapshot() {
        // The expiry column goes by three different names, so each entry lists its columns in a
        // fixed order with the expiry third. The loop below reads them by position.
        const struct {
            const char* table;
            const char* columns;
        } tables[] = {
            {"COCONTRACTS", "EXCHANGE, CONTNAME, EXPIRYDATE"},      {"COTRNMAST", "EXCHANGE, SECURITYNAME, EXPIRYDATE"},
            {"COSTOCKTRN", "EXCHANGE, SYMBOL, EXPIRYDATE"},         {"CODAILYPRICE", "EXCHANGE, CONTNAME, EXPIRYDATE"},
            {"POSITION", "EXCHANGE, CONTNAME, EXPIRY_DATE"},        {"POS_OPN", "EXCHANGE, CONTNAME, EXPIRY_DATE"},
            {"CODELIVERY", "EXCHANGE, SYMBOL, EXPDATE"},            {"EXPMASTER", "EXPCODE, EXSYMBOL, EXPIRYDATE"},
        };
        QStringList out;
        // The ordering lets two snapshots be compared directly when nothing has moved. After a
        // move the order can differ: FUTCOMGOLD10FEB2025 sorts after FUTCOMGOLD05MAR2025, where
        // the 05FEB2025 name came before it. Tests that expect moved rows therefore sort both
        // lists first.
        for (const auto& table : tables)
            for (const Row& r : company.db().rows(QString("SELECT %1 FROM %2 ORDER BY 1, 2, 3").arg(table.columns, t(table.table))))
                out << QString("%1|%2|%3|%4").arg(table.table, r.text(0), r.text(1), r.date(2).toString("dd-MM-yyyy"));
        return out;
    }

    // No seeded contract expires on the tenth, so this change meets no existing name.
    ExpiryChange goldToTenth{"MCX", "GOLD", d("05-02-2025"), d("10-02-2025")};
    TestCompany company;
};

TEST_F(ExpiryChangeTest, MovesTheSymbolsRowsOfTheExchangeInEveryTableAndRenamesThem) {
    QStringList expected = snapshot();
    // Nine rows in eight tables, because both the future and the option are contracts of GOLD.
    // Every other line of the snapshot has to come through unchanged.
    const QStringList moved{
        "COCONTRACTS|MCX|FUTCOMGOLD05FEB2025|05-02-2025", "COCONTRACTS|MCX|OPTCOMGOLD05FEB2025|05-02-2025",
        "COTRNMAST|MCX|FUTCOMGOLD05FEB2025|05-02-2025",   "COSTOCKTRN|MCX|GOLD|05-02-2025",
        "CODAILYPRICE|MCX|FUTCOMGOLD05FEB2025|05-02-2025", "POSITION|MCX|FUTCOMGOLD05FEB2025|05-02-2025",
        "POS_OPN|MCX|FUTCOMGOLD05FEB2025|05-02-2025",     "CODELIVERY|MCX|GOLD|05-02-2025",
        "EXPMASTER|FEB25|GOLD|05-02-2025"};
    for (const QString& row : moved) {
        // Stops the test if the seed and this list disagree, since indexOf would then give -1 and
        // the replace below would use it as an index.
        ASSERT_TRUE(expected.contains(row)) << row.toStdString();
        QString now = row;
        // Rewrites the date inside a contract name and the expiry at the end of the line. A line
        // that shows only the symbol, such as COSTOCKTRN|MCX|GOLD|05-02-2025, changes in its last
        // field alone.
        now.replace("05FEB2025", "10FEB2025").replace("|05-02-2025", "|10-02-2025");
        expected.replace(expected.indexOf(row), now);
    }
    ui().answer(true);
    const ExpiryChangeOutcome outcome = ChangeExpiryDate(s(), goldToTenth);
    ASSERT_EQ(outcome.result, ExpiryChangeResult::Changed);
    QStringList after = snapshot();
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);

    std::vector<int> counts;
    for (const ExpiryChangeCount& c : outcome.counts) counts.push_back(c.rows);
    // One count for each table, contracts first with two, adding up to the nine rows listed above.
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ui().questions, QStringList{"Change the Expiry Date of GOLD on MCX from 05-02-2025 to 10-02-2025?"});
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].text.startsWith("Expiry Date Changed.")) << ui().messages[0].text.toStdString();
}

TEST_F(ExpiryChangeTest, RefusedCancelledOrFailedChangesMoveNothing) {
    const QStringList before = snapshot();
    // A failure in the last table the change writes.
    company.db().exec("CREATE FUNCTION " + t("refuse_change") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$");
    // The trigger fires after the other tables have been updated, so an unchanged snapshot proves
    // that those updates were rolled back and not merely skipped.
    company.db().exec("CREATE TRIGGER refuse_change BEFORE UPDATE ON " + t("EXPMASTER") +
                      " FOR EACH ROW EXECUTE FUNCTION " + t("refuse_change") + "()");
    ui().answer(true);
    EXPECT_THROW(ChangeExpiryDate(s(), goldToTenth), DbError);
    EXPECT_EQ(snapshot(), before);
    // With the trigger left in place, a change that wrongly went ahead further down would end in
    // an exception and not show up as moved rows.
    company.db().exec("DROP TRIGGER refuse_change ON " + t("EXPMASTER"));

    ui().answer(false);
    EXPECT_EQ(ChangeExpiryDate(s(), goldToTenth).result, ExpiryChangeResult::Cancelled);
    EXPECT_EQ(snapshot(), before);

    // The first case would rename FUTCOMGOLD05FEB2025 to the seeded March name. A symbol of one
    // space counts as missing, and a null QDate as an unspecified date.
    const struct {
        ExpiryChange change;
        const char* message;
    } refusals[] = {
        {{"MCX", "GOLD", d("05-02-2025"), d("05-03-2025")}, "Contract FUTCOMGOLD05MAR2025 already exists"},
        {{"MCX", "GOLD", d("06-02-2025"), d("10-02-2025")}, "No contract of GOLD on MCX expires on 06-02-2025"},
        {{"MCX", "GOLD", d("05-02-2025"), d("05-02-2025")}, "The new Expiry Date is the old one"},
        {{"", "GOLD", d("05-02-2025"), d("10-02-2025")}, "Please select the Exchange"},
        {{"MCX", " ", d("05-02-2025"), d("10-02-2025")}, "Please Specify the Symbol"},
        {{"MCX", "GOLD", QDate(), d("10-02-2025")}, "Please Specify both Expiry Dates"},
    };
    for (const auto& r : refusals) {
        ui().clear();
        EXPECT_EQ(ChangeExpiryDate(s(), r.change).result, ExpiryChangeResult::Refused) << r.message;
        EXPECT_EQ(ui().texts(), QStringList{r.message});
    }

    // A trade of the contract on a locked date stops it.
    ui().clear();
    // The lock date equals the date of the GOLD trade, so this also fixes that a lock covers its
    // own date and not just the days before it.
    company.db().exec("UPDATE " + t("PARA") + " SET DATABLOCKDATE = DATE '2025-01-10' WHERE EXCHANGE = 'MCX'");
    company.db().exec("UPDATE " + t("USERFILE") + " SET MCXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    EXPECT_EQ(ChangeExpiryDate(s(), goldToTenth).result, ExpiryChangeResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"Data is Locked for this date! Contact ADMIN to Release Lock "});
    // The lock is tested before the user is asked, so no question may have been put.
    EXPECT_TRUE(ui().questions.empty());
    EXPECT_EQ(snapshot(), before);
}

// The lock date moved over a day the change rewrites while its question stood: tested again under the days' lock,
// it refuses the change, which writes nothing.
TEST_F(ExpiryChangeTest, ALockDateSetWhileTheQuestionStoodRefusesTheChange) {
    const QStringList before = snapshot();
    // Set before the call, so that the lock date is the only thing that changes while the question
    // stands.
    company.db().exec("UPDATE " + t("USERFILE") + " SET MCXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    ui().whileAsking([&] {
        company.db().exec("UPDATE " + t("PARA") + " SET DATABLOCKDATE = DATE '2025-01-10' WHERE EXCHANGE = 'MCX'");
    });
    ui().answer(true);
    EXPECT_EQ(ChangeExpiryDate(s(), goldToTenth).result, ExpiryChangeResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{kDataLockedMessage});
    EXPECT_EQ(snapshot(), before);
}

// The change holds the days of the trades, bill lines and prices it moves as their writers do: a posting or a price
// import of such a day on another workstation refuses it, naming the run; a trade writer shares the day.
TEST_F(ExpiryChangeTest, ADayAnotherRunHoldsRefusesTheChange) {
    // Shares the interface, settings and USER with the first session but has its own connection
    // and login name. The refusal text has to name that login, dealer.
    Session other(ui(), s().settings());
    other.USER = s().USER;
    other.LoginUserId = "dealer";
    other.con3 = company.openSecondConnection("other");
    const QString held = "Another run is using this day: %1 of MCX 10-01-2025 by dealer. Try again when it has ended.";
    // The trade entry case comes last because it is the one that moves rows. The two before it
    // compare with the untouched snapshot, and the change back below starts from the state it
    // leaves.
    const struct {
        DayUse use;
        const char* run;
        QString message;  // empty: the change is made
    } holders[] = {
        {DayUse::Posting, "Bill Posting DLYMTM", held.arg("Bill Posting DLYMTM")},
        {DayUse::Prices, "Closing Price Import", held.arg("Closing Price Import")},
        {DayUse::Trades, "Trade Entry", {}},
    };
    const QStringList before = snapshot();
    for (const auto& h : holders) {
        SCOPED_TRACE(h.run);
        ui().clear();
        ui().answer(true);
        // Covers just 10-01-2025, the date of the GOLD trade, stock row and price. It lives until
        // the end of the loop body, so it is held throughout the change and gone before the next
        // holder.
        const DayLock day(other, h.use, "MCX", d("10-01-2025"), d("10-01-2025"), h.run);
        ASSERT_TRUE(day.held());
        const ExpiryChangeResult result = ChangeExpiryDate(s(), goldToTenth).result;
        if (h.message.isEmpty()) {
            EXPECT_EQ(result, ExpiryChangeResult::Changed);
            EXPECT_NE(snapshot(), before);
        } else {
            EXPECT_EQ(result, ExpiryChangeResult::Refused);
            EXPECT_EQ(ui().texts(), QStringList{h.message});
            EXPECT_EQ(snapshot(), before);
        }
    }

    // The days are read once the question is answered: a trade booked while it was shown moves with the rest.
    const ExpiryChange back{"MCX", "GOLD", d("10-02-2025"), d("05-02-2025")};
    ui().clear();
    // The new trade falls on 12-01-2025, a day with no earlier GOLD row, and already carries the
    // 10FEB2025 name. A list of days or rows gathered before the question would miss it.
    ui().whileAsking([&] {
        other.con3.exec("INSERT INTO " + t("COTRNMAST") + " (TRADE_DATE, EXCHANGE, CLIENTCODE, SYMBOL, EXPIRYDATE,"
                        " SECURITYNAME) VALUES (DATE '2025-01-12', 'MCX', 'C2', 'GOLD', DATE '2025-02-10',"
                        " 'FUTCOMGOLD10FEB2025')");
    });
    ui().answer(true);
    EXPECT_EQ(ChangeExpiryDate(s(), back).result, ExpiryChangeResult::Changed);
    QStringList now = snapshot();
    QStringList expected = before;
    // The late trade joins the original rows under the 05FEB2025 name, which shows that it was
    // moved back with them.
    expected << "COTRNMAST|MCX|FUTCOMGOLD05FEB2025|05-02-2025";
    now.sort();
    expected.sort();
    EXPECT_EQ(now, expected);
}

// While the user reads the question nothing is held; a change another user makes meanwhile is found before
// anything moves.
TEST_F(ExpiryChangeTest, TheQuestionHoldsNothingAndWhatChangedMeanwhileIsCaught) {
    Db other = company.openSecondConnection("other");
    QStringList meanwhile;
    ui().whileAsking([&] {
        EXPECT_FALSE(company.db().inTransaction());
        other.begin();
        // The hook runs inside the call under test, so waiting on a lock held by that call would
        // never end. The timeout turns such a wait into an error that the next check reports. SET
        // LOCAL lasts only for the transaction begun above.
        other.exec("SET LOCAL lock_timeout = '200ms'");
        EXPECT_NO_THROW(other.exec("UPDATE " + t("COCONTRACTS") + " SET EXPIRYDATE = DATE '2025-02-06'"
                                   " WHERE EXCHANGE = 'MCX' AND trim(SYMBOL) = 'GOLD' AND EXPIRYDATE = DATE '2025-02-05'"))
            << "the contracts are free while the question is shown";
        other.commit();
        // Taken after the commit, so it holds the other user's 06-02-2025 dates. The refused
        // change is measured against this state and not against the seed.
        meanwhile = snapshot();
    });
    ui().answer(true);
    // The answer was yes and the contracts existed when the question was put, so this refusal can
    // only come from looking for them again afterwards.
    EXPECT_EQ(ChangeExpiryDate(s(), goldToTenth).result, ExpiryChangeResult::Refused);
    EXPECT_EQ(ui().texts(), QStringList{"No contract of GOLD on MCX expires on 05-02-2025"});
    EXPECT_EQ(snapshot(), meanwhile);
}

// A box left up must not keep the days from the other workstations: the change's word, done or refused after the
// days were taken, is shown once they are let go and the transaction has ended.
TEST_F(ExpiryChangeTest, ItsWordIsShownOnceTheDaysAreLetGo) {
    Session other(ui(), s().settings());
    other.USER = s().USER;
    other.LoginUserId = "dealer";
    other.con3 = company.openSecondConnection("other");
    QStringList whileShown;
    // Tries to take the day for a posting, a use that conflicts with the change, while the message
    // is up. It records the outcome instead of asserting it, so the comparison at the end of each
    // case also fails if no message was shown or more than one was.
    ui().whileTelling([&] {
        const DayLock posting(other, DayUse::Posting, "MCX", d("10-01-2025"), d("10-01-2025"), "Bill Posting DLYMTM");
        whileShown << (posting.held() ? QString("the day free") : posting.refusal());
    });
    const ExpiryChange back{"MCX", "GOLD", d("10-02-2025"), d("05-02-2025")};
    // The second case runs on what the first leaves behind, so it has to change the tenth back to
    // the fifth to find its contracts.
    const struct {
        const char* why;
        ExpiryChange change;
        bool lockDateWhileAsked;
        const char* shown;
    } cases[] = {
        {"changed", goldToTenth, false, "Expiry Date Changed."},
        {"a lock date set while asked", back, true, kDataLockedMessage},
    };
    company.db().exec("UPDATE " + t("USERFILE") + " SET MCXUNLOCKDAYS = 0 WHERE upper(USERID) = 'ADMIN'");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        ui().clear();
        whileShown.clear();
        // Set again on each pass because it refers to that pass's case.
        ui().whileAsking([&] {
            if (k.lockDateWhileAsked)
                other.con3.exec("UPDATE " + t("PARA") + " SET DATABLOCKDATE = DATE '2025-01-10' WHERE EXCHANGE = 'MCX'");
        });
        ui().answer(true);
        ChangeExpiryDate(s(), k.change);
        // Stops the case here if there is no message, since the next line reads the first one.
        ASSERT_EQ(ui().texts().size(), 1);
        EXPECT_TRUE(ui().texts()[0].startsWith(k.shown)) << ui().texts()[0].toStdString();
        EXPECT_EQ(whileShown.join('|').toStdString(), "the day free");
    }
}

// Changed and changed back, every table of the company is as it was.
TEST_F(ExpiryChangeTest, AChangeUndoneByTheChangeBackLeavesTheCompanyAsItWas) {
    // Takes in the whole company and not just the eight tables of snapshot(), so a leftover in a
    // table the other tests never look at would show as well.
    const test::CompanyRows before = test::companyRows(company);
    ui().answer(true);
    ASSERT_EQ(ChangeExpiryDate(s(), goldToTenth).result, ExpiryChangeResult::Changed);
    ui().answer(true);
    // Swaps the two dates of the first change. The second call succeeds only if the first left the
    // contracts findable under the new expiry and the old names free.
    ASSERT_EQ(ChangeExpiryDate(s(), {"MCX", "GOLD", goldToTenth.newExpiry, goldToTenth.oldExpiry}).result,
              ExpiryChangeResult::Changed)
        << ui().texts().join('|').toStdString();
    EXPECT_EQ(test::rowChanges(before, test::companyRows(company)), "");
}

}  // namespace
}  // namespace tarvex
