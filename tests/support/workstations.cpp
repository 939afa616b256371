/*
 * Plays several workstations on one company, each with a database connection of its own, so that
 * tests can watch locks, waits and changes made meanwhile. The waiting functions poll the server's
 * activity view instead of sleeping for a guessed time. Typically one side holds a lock or lingers
 * in a trigger while the other waits here for that state and then acts.
 */
#include "support/workstations.h"

#include "platform/db.h"
#include "support/scripted_ui.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace tarvex::test {

HeldWhileTelling::HeldWhileTelling(TestCompany& c)
    : other_(c.openSecondConnection(uniqueName("watching"))), pid_(c.db().scalarText("SELECT pg_backend_pid()")) {
    // The callback keeps this object's address, so the object has to stay in place for as long as
    // boxes may be shown.
    c.ui().whileTelling([this] {
        // Asked over the other connection: a session that queried its own state would find itself
        // active.
        seen << other_.scalarText("SELECT s.state || ', ' || (SELECT count(*) FROM pg_locks l WHERE l.pid = s.pid"
                                  " AND l.locktype = 'advisory') || ' advisory locks' FROM pg_stat_activity s"
                                  " WHERE s.pid = $1::int",
                                  {pid_});
    });
}

Session anotherWorkstation(TestCompany& c, const QString& userId, const QString& connection) {
    Session other(c.ui(), c.session().settings());
    other.USER = c.session().USER;
    other.LoginUserId = userId;
    other.con3 = c.openSecondConnection(connection);
    return other;
}

std::vector<std::string> runOnWorkstationsAtOnce(TestCompany& c, int count, const QString& name,
                                                 const std::function<void(Session&, int)>& work) {
    std::mutex lock;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int w = 0; w < count; ++w) {
        // The number is captured by value because the loop goes on changing it. The rest is by
        // reference, which holds since every thread is joined before the function returns.
        threads.emplace_back([&, w] {
            ScriptedUi ui;
            Session s(ui, c.session().settings());
            s.USER = c.owner();
            try {
                // Opened inside the try, so a refused connection is reported like an error in the
                // work.
                s.con3 = c.openSecondConnection(uniqueName(name));
                work(s, w);
            } catch (const DbError& e) {
                // Threads may fail at the same moment, and a vector does not allow concurrent
                // appends.
                const std::lock_guard<std::mutex> g(lock);
                failures.push_back(e.text().toStdString());
            }
            s.con3.close();
        });
    }
    for (std::thread& t : threads) t.join();
    return failures;
}

void untilASessionWaitsForALock(Session& ws, const std::atomic<bool>& done) {
    const auto waits = [&ws] {
        // The server keeps one picture of the sessions for a transaction: cleared, each look sees them as they are.
        ws.con3.exec("SELECT pg_stat_clear_snapshot()");
        return ws.con3
            .scalar("SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database()"
                    " AND wait_event_type = 'Lock')")
            .toBool();
    };
    while (!done && !waits()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void untilSessionsWaitForALock(TestCompany& c, int count) {
    ScriptedUi ui;
    Session watch(ui, c.session().settings());
    watch.con3 = c.openSecondConnection(uniqueName("watch"));
    // 6000 looks, 10 ms apart, make at least a minute. Running out of them is not reported, so the
    // caller's own checks have to show that nobody waited.
    for (int i = 0; i < 6000; ++i) {
        watch.con3.exec("SELECT pg_stat_clear_snapshot()");
        if (watch.con3.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                              " AND wait_event_type = 'Lock'").toInt() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    watch.con3.close();
}

void lingerAfter(TestCompany& c, const QString& table, const QString& event) {
    const QString function = c.table("linger_" + table.toLower() + "_" + event.toLower());
    // A statement trigger fires once however many rows are touched: an INSERT of three rows sleeps
    // 0.5 s, not 1.5 s. The result of an AFTER trigger is ignored, hence NULL.
    c.db().exec("CREATE FUNCTION " + function +
                "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END $$");
    c.db().exec("CREATE TRIGGER linger_" + event.toLower() + " AFTER " + event + " ON " + c.table(table) +
                " FOR EACH STATEMENT EXECUTE FUNCTION " + function + "()");
}

void untilAStatementLingers(Session& ws) {
    // 1200 looks, 50 ms apart: a minute. PgSleep is the wait event of pg_sleep, so sessions held
    // up by a lock do not count.
    for (int i = 0; i < 1200; ++i) {
        ws.con3.exec("SELECT pg_stat_clear_snapshot()");
        if (ws.con3.scalar("SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database()"
                           " AND wait_event = 'PgSleep')")
                .toBool())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

SpoolWritingAtFirstMail::SpoolWritingAtFirstMail(TestCompany& c, const QString& spool, QString statement)
    : spool_(spool), other_(c.openSecondConnection(uniqueName("meanwhile"))), statement_(std::move(statement)) {}

MailResult SpoolWritingAtFirstMail::handOver(const MailItem& item) {
    if (!statement_.isEmpty()) other_.exec(statement_);
    // Cleared after its run, so later mails go straight to the spool; the empty text is also what
    // wrote() reports.
    statement_.clear();
    return spool_.handOver(item);
}

}  // namespace tarvex::test
