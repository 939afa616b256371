#include "schema/day_totals.h"
#include "schema/upgrade.h"

#include "platform/identifiers.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <barrier>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace tarvex {
namespace {

using namespace test;

// Two thousand lines over twenty accounts, five days and four spellings of the exchange (two of them none),
// amounts on either side, on both, empty or 0; a few lines have no account, no date, or neither.
void postBooks(TestCompany& c) {
    c.db().exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT, NARR)"
                " SELECT CASE WHEN n % 97 = 0 THEN NULL ELSE 'A' || lpad((n % 20)::text, 2, '0') END,"
                "        CASE WHEN n % 89 = 0 THEN NULL ELSE DATE '2024-04-01' + n % 5 END,"
                "        (ARRAY['MCX', 'NCDEX', NULL, ''])[1 + n % 4],"
                "        CASE n % 6 WHEN 0 THEN NULL WHEN 1 THEN 0 ELSE (n % 1000) + 0.25 END,"
                "        CASE n % 7 WHEN 0 THEN (n % 300) + 0.5 WHEN 1 THEN NULL ELSE 0 END, 'Line ' || n"
                " FROM generate_series(1, 2000) n");
}

TEST(DayTotals, EqualTheLedgerAfterStatementsOverManyLines) {
    TestCompany c;
    const QString ledger = c.table("PARTYTRN");
    postBooks(c);
    ASSERT_EQ(dayTotalMismatches(c), Lines()) << "after the first posting";
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"many lines inserted at once, some on days that have rows, some on new days",
         "INSERT INTO " + ledger + " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT)"
         " SELECT 'A' || lpad((n % 30)::text, 2, '0'), DATE '2024-04-03' + n % 4, 'MCX', n,"
         " CASE WHEN n % 3 = 0 THEN 7 END FROM generate_series(1, 900) n"},
        {"amounts changed", "UPDATE " + ledger + " SET DEBIT = COALESCE(DEBIT, 0) * 2 + 1, CREDIT = NULL"
                            " WHERE ROW_ID % 3 = 0"},
        {"lines moved to another account", "UPDATE " + ledger + " SET PARTY_CD = 'B' || right(PARTY_CD, 1)"
                                           " WHERE ROW_ID % 5 = 1"},
        {"lines moved to another exchange, and from none to one",
         "UPDATE " + ledger + " SET EXCHANGE = CASE WHEN COALESCE(EXCHANGE, '') = '' THEN 'NCDEX' ELSE NULL END"
         " WHERE ROW_ID % 4 = 2"},
        {"lines moved to another date", "UPDATE " + ledger + " SET WDATE = WDATE + 10 WHERE ROW_ID % 7 = 3"},
        {"account, date, exchange and amounts changed in one statement",
         "UPDATE " + ledger + " SET PARTY_CD = 'C01', WDATE = DATE '2024-05-01', EXCHANGE = 'MCX', DEBIT = 1, "
         "CREDIT = 2 WHERE ROW_ID % 11 = 4"},
        {"lines given no account", "UPDATE " + ledger + " SET PARTY_CD = NULL WHERE ROW_ID % 13 = 5"},
        {"lines given no date", "UPDATE " + ledger + " SET WDATE = NULL WHERE ROW_ID % 17 = 6"},
        {"amounts of lines without an account or a date changed",
         "UPDATE " + ledger + " SET DEBIT = 150, CREDIT = 0 WHERE PARTY_CD IS NULL OR WDATE IS NULL"},
        {"lines without an account or a date inserted",
         "INSERT INTO " + ledger + " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT) VALUES"
         " (NULL, DATE '2024-04-01', 'MCX', 150, 0), ('', DATE '2024-04-01', 'MCX', 5, 0), ('A01', NULL, NULL, 0, 3),"
         " (NULL, NULL, '', 1, 1)"},
        {"lines without an account or a date deleted",
         "DELETE FROM " + ledger + " WHERE COALESCE(PARTY_CD, '') = '' OR WDATE IS NULL"},
        {"a change that moves no amount", "UPDATE " + ledger + " SET NARR = 'Changed' WHERE ROW_ID % 2 = 0"},
        {"many lines deleted", "DELETE FROM " + ledger + " WHERE ROW_ID % 3 = 1"},
        {"every line deleted", "DELETE FROM " + ledger},
    };
    for (const auto& k : cases) {
        c.db().exec(k.sql);
        EXPECT_EQ(dayTotalMismatches(c), Lines()) << k.what;
    }
    EXPECT_EQ(c.db().scalarText("SELECT concat_ws('|', sum(DEBIT), sum(CREDIT)) FROM " + c.table("BALANCEFILE")),
              "0.00|0.00")
        << "an empty ledger leaves every day row at 0";

    // A posting that is rolled back leaves the totals as they were.
    postBooks(c);
    const Lines before = rowsOf(c, "SELECT t::text FROM " + c.table("BALANCEFILE") + " t ORDER BY 1");
    {
        Transaction tx(c.db());
        c.db().exec("UPDATE " + ledger + " SET DEBIT = 1, PARTY_CD = NULL");
        c.db().exec("INSERT INTO " + ledger + " (PARTY_CD, WDATE, DEBIT) VALUES ('Z9', DATE '2024-06-01', 5)");
    }
    EXPECT_EQ(rowsOf(c, "SELECT t::text FROM " + c.table("BALANCEFILE") + " t ORDER BY 1"), before);
}

// The triggers on the ledger: name, events, and whether they run once a row.
Lines ledgerTriggers(TestCompany& c) {
    return rowsOf(c, "SELECT upper(t.tgname), (t.tgtype & 1) = 1 AS row_level, (t.tgtype & 4) <> 0 AS on_insert,"
                     " (t.tgtype & 8) <> 0 AS on_delete, (t.tgtype & 16) <> 0 AS on_update"
                     " FROM pg_catalog.pg_trigger t WHERE t.tgrelid = '" + c.table("PARTYTRN") + "'::regclass"
                     " AND NOT t.tgisinternal ORDER BY 1");
}

const Lines kStatementTriggers = QStringList{"BALANCE_UPDATE|false|true|false|false",
                                             "BALANCE_UPDATE_CHANGE|false|false|false|true",
                                             "BALANCE_UPDATE_DELETE|false|false|true|false"};

TEST(DayTotals, ANewCompanyHasTheStatementTriggers) {
    TestCompany c;
    EXPECT_EQ(ledgerTriggers(c), kStatementTriggers);
}

// The day totals as the previous upgrade made them: a key that tells lines without an account or a date apart
// from each other, and a trigger that runs once a row.
void installRowTrigger(TestCompany& c) {
    const QString schema = quoteIdentifier(schemaNameOf(c.owner()));
    c.db().exec("CREATE UNIQUE INDEX BALANCEFILE_KEY ON " + c.table("BALANCEFILE") +
                " (PARTY_CODE, BDATE, (COALESCE(EXCHANGE, '')))");
    c.db().exec("CREATE FUNCTION " + schema + ".BALANCE_UPDATE_FN() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                "BEGIN\n"
                "    IF TG_OP IN ('UPDATE', 'DELETE') THEN\n"
                "        UPDATE " + schema + ".BALANCEFILE b\n"
                "           SET DEBIT = COALESCE(b.DEBIT, 0) - COALESCE(OLD.DEBIT, 0),\n"
                "               CREDIT = COALESCE(b.CREDIT, 0) - COALESCE(OLD.CREDIT, 0)\n"
                "         WHERE b.PARTY_CODE = OLD.PARTY_CD AND b.BDATE = OLD.WDATE\n"
                "           AND COALESCE(b.EXCHANGE, '') = COALESCE(OLD.EXCHANGE, '');\n"
                "    END IF;\n"
                "    IF TG_OP IN ('INSERT', 'UPDATE') THEN\n"
                "        INSERT INTO " + schema + ".BALANCEFILE AS b (PARTY_CODE, BDATE, DEBIT, CREDIT, EXCHANGE)\n"
                "        VALUES (NEW.PARTY_CD, NEW.WDATE, COALESCE(NEW.DEBIT, 0), COALESCE(NEW.CREDIT, 0),\n"
                "                NEW.EXCHANGE)\n"
                "        ON CONFLICT (PARTY_CODE, BDATE, (COALESCE(EXCHANGE, ''))) DO UPDATE\n"
                "           SET DEBIT = COALESCE(b.DEBIT, 0) + EXCLUDED.DEBIT,\n"
                "               CREDIT = COALESCE(b.CREDIT, 0) + EXCLUDED.CREDIT;\n"
                "    END IF;\n"
                "    RETURN NULL;\n"
                "END\n"
                "$$");
    c.db().exec("CREATE TRIGGER BALANCE_UPDATE AFTER INSERT OR UPDATE OR DELETE ON " + c.table("PARTYTRN") +
                " FOR EACH ROW EXECUTE FUNCTION " + schema + ".BALANCE_UPDATE_FN()");
}

TEST(DayTotals, TheUpgradeReplacesTheRowTriggerAndRecountsLinesWithoutAKey) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    installRowTrigger(c);
    const QString ledger = c.table("PARTYTRN");
    postBooks(c);
    // What the row trigger made of lines without an account: a new day row for each, never found again.
    c.db().exec("INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES"
                " (90001, NULL, DATE '2024-04-01', 150, 'MCX'), (90002, NULL, DATE '2024-04-01', 20, 'MCX')");
    c.db().exec("UPDATE " + ledger + " SET DEBIT = 100 WHERE ROW_ID = 90001");
    c.db().exec("DELETE FROM " + ledger + " WHERE ROW_ID IN (90001, 90002)");
    ASSERT_NE(dayTotalMismatches(c), Lines()) << "the fixture shows the fault";

    schema::UpgradeRun run(c.session());
    schema::createDayTotalsTriggers(run);
    ASSERT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
    EXPECT_EQ(ledgerTriggers(c), kStatementTriggers);
    EXPECT_EQ(dayTotalMismatches(c), Lines());

    // The same line now leaves its day row as it entered it.
    c.db().exec("INSERT INTO " + ledger + " (ROW_ID, PARTY_CD, WDATE, DEBIT, EXCHANGE) VALUES"
                " (90003, NULL, DATE '2024-04-01', 150, 'MCX')");
    c.db().exec("UPDATE " + ledger + " SET DEBIT = 100, WDATE = NULL WHERE ROW_ID = 90003");
    c.db().exec("DELETE FROM " + ledger + " WHERE ROW_ID = 90003");
    EXPECT_EQ(dayTotalMismatches(c), Lines());
    EXPECT_THROW(c.db().exec("INSERT INTO " + c.table("BALANCEFILE") + " VALUES (NULL, NULL, 1, 1, NULL), "
                             "('', NULL, 1, 1, '')"),
                 DbError)
        << "no account and no date are one key";

    // A second run changes nothing.
    const Lines rows = rowsOf(c, "SELECT t::text FROM " + c.table("BALANCEFILE") + " t ORDER BY 1");
    schema::UpgradeRun again(c.session());
    schema::createDayTotalsTriggers(again);
    EXPECT_TRUE(again.errors().isEmpty()) << again.errors().join('\n').toStdString();
    EXPECT_EQ(rowsOf(c, "SELECT t::text FROM " + c.table("BALANCEFILE") + " t ORDER BY 1"), rows);
    EXPECT_EQ(ledgerTriggers(c), kStatementTriggers);
}

// Two workstations post at the same moment, round after round, each posting one statement of many lines over
// the same accounts and days, listed in opposite orders; the second also posts to accounts of its own, so the
// two do not even share a set of day rows. Taken in the order the lines come, or in any order but one, the day
// rows would be locked crosswise and the server would break the deadlock by failing one of the postings.
TEST(DayTotals, TwoWorkstationsPostingAtOnceDoNotDeadlock) {
    TestCompany c;
    constexpr int kRounds = 15;
    constexpr int kAccounts = 40;
    std::barrier start(2);
    std::mutex lock;
    std::vector<std::string> failures;
    constexpr int kOwnAccounts = 200;
    const auto posting = [&](bool second) {
        QStringList values;
        const auto line = [&](const QString& account, int day) {
            values << QString("('%1', DATE '2024-04-0%2', 'MCX', %3, 0)").arg(account).arg(day).arg(second ? 2 : 1);
        };
        for (int i = 0; i < kAccounts; ++i) {
            const QString account = QString("W%1").arg(second ? kAccounts - i : i + 1, 3, 10, QChar('0'));
            for (int day = 1; day <= 3; ++day) line(account, day);
        }
        if (second)
            for (int i = 0; i < kOwnAccounts; ++i) line(QString("Y%1").arg(i, 3, 10, QChar('0')), 1 + i % 3);
        return "INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT) VALUES " +
               values.join(", ");
    };
    std::vector<std::thread> workstations;
    for (int w = 0; w < 2; ++w) {
        workstations.emplace_back([&, w] {
            Db db;
            try {
                db = c.openSecondConnection(test::uniqueName("post"));
                const QString sql = posting(w == 1);
                for (int round = 0; round < kRounds; ++round) {
                    start.arrive_and_wait();
                    Transaction tx(db);
                    db.exec(sql);
                    db.exec(sql);
                    tx.commit();
                }
            } catch (const DbError& e) {
                std::lock_guard<std::mutex> g(lock);
                failures.push_back(e.text().toStdString());
                start.arrive_and_drop();
            }
            db.close();
        });
    }
    for (std::thread& t : workstations) t.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(dayTotalMismatches(c), Lines());
    EXPECT_EQ(c.db().scalarText("SELECT sum(DEBIT) FROM " + c.table("BALANCEFILE")),
              QString::number(kRounds * 2 * (kAccounts * 3 * (1 + 2) + kOwnAccounts * 2)) + ".00");
}

// A posting that waits for a day row holds none of the day rows after it in key order, so two postings that
// share day rows wait for each other and never each hold what the other needs.
TEST(DayTotals, APostingTakesItsDayRowsInKeyOrder) {
    TestCompany c;
    const auto posting = [&] {
        QStringList values;
        for (int account = 40; account >= 1; --account)
            for (int day = 3; day >= 1; --day)
                values << QString("('W%1', DATE '2024-04-0%2', 'MCX', 1, 0)").arg(account, 3, 10, QChar('0')).arg(day);
        return "INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, EXCHANGE, DEBIT, CREDIT) VALUES " +
               values.join(", ");
    };
    c.db().exec(posting());

    // Another workstation holds one day row in the middle.
    Db holder = c.openSecondConnection(test::uniqueName("hold"));
    holder.begin();
    holder.exec("SELECT 1 FROM " + c.table("BALANCEFILE") +
                " WHERE PARTY_CODE = 'W020' AND BDATE = DATE '2024-04-02' FOR UPDATE");

    std::atomic<int> posterPid{0};
    QString posterError;
    std::thread poster([&] {
        Db db;
        try {
            db = c.openSecondConnection(test::uniqueName("post"));
            posterPid = db.scalar("SELECT pg_backend_pid()").toInt();
            db.exec(posting());
        } catch (const DbError& e) {
            posterError = e.text();
        }
        db.close();
    });
    bool waiting = false;
    for (int i = 0; i < 1200 && !waiting; ++i) {
        if (posterPid != 0)
            waiting = c.db()
                          .firstRow("SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid = $1::int"
                                    " AND wait_event_type = 'Lock'",
                                    {int(posterPid)})
                          .has_value();
        if (!waiting) QThread::msleep(50);
    }
    // The day rows locked now, by the holder and the waiting posting: those a third connection cannot take.
    QStringList locked;
    {
        Transaction tx(c.db());
        QStringList free;
        for (const Row& r : c.db().rows("SELECT PARTY_CODE || ' ' || to_char(BDATE, 'DD') FROM " +
                                        c.table("BALANCEFILE") + " ORDER BY 1 FOR UPDATE SKIP LOCKED"))
            free << r.text(0);
        for (const Row& r : c.db().rows("SELECT PARTY_CODE || ' ' || to_char(BDATE, 'DD') FROM " +
                                        c.table("BALANCEFILE") + " ORDER BY 1"))
            if (!free.contains(r.text(0))) locked << r.text(0);
    }
    holder.commit();
    poster.join();
    holder.close();

    ASSERT_TRUE(waiting) << "the posting did not wait for the held day row";
    EXPECT_TRUE(posterError.isEmpty()) << posterError.toStdString();
    QStringList upToTheHeldRow;
    for (int account = 1; account <= 20; ++account)
        for (int day = 1; day <= 3 && (account < 20 || day <= 2); ++day)
            upToTheHeldRow << QString("W%1 0%2").arg(account, 3, 10, QChar('0')).arg(day);
    EXPECT_EQ(Lines(locked), Lines(upToTheHeldRow));
    EXPECT_EQ(dayTotalMismatches(c), Lines());
}

}  // namespace
}  // namespace tarvex
