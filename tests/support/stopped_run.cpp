/*
 * Holds a run of the program at a chosen SQL statement and kills it there, so that a test can look
 * at what the earlier commits left. For a registered run the test program starts itself again:
 * prepareChildRun passes the run's name and company through the environment, and runAsChild looks
 * the run up and calls it. In the database, stops are rows of a table that triggers read, sleeping
 * on a match. killWhenHeld watches for that sleep, kills the child, ends its connections and
 * deletes the stops, so they must be set again before each run.
 */
#include "support/stopped_run.h"

#include "platform/connection.h"
#include "platform/local_cluster.h"
#include "schema/company.h"
#include "support/scripted_ui.h"
#include "support/test_company.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <map>
#include <string>

namespace tarvex::test {

namespace {

// Built at first use, so a registration made while static objects are being initialised finds the
// map ready.
std::map<std::string, ChildRun>& childRuns() {
    static std::map<std::string, ChildRun> runs;
    return runs;
}

// prepareChildRun sets these four for the child and runAsChild reads them. The first also tells a
// child from an ordinary start of the test program.
constexpr const char* kRunVariable = "TARVEX_CHILD_RUN";
constexpr const char* kOwnerVariable = "TARVEX_CHILD_OWNER";
constexpr const char* kSourceVariable = "TARVEX_CHILD_SOURCE";
constexpr const char* kLabelVariable = "TARVEX_CHILD_LABEL";

// The stops live in a database of the test's own, where the child's connections alone run statements while they
// stand. A stop's trigger sleeps in a statement of the chosen text; a table the run makes gets its stop as it is made.
// (A connection's name is no way to tell the child's: a run names its connection after itself while it holds a day.)
const char* const kStopsSetup[] = {
    "CREATE TABLE public.tarvex_stops (id serial, tbl text, events text, statement text)",
    "GRANT SELECT ON public.tarvex_stops TO PUBLIC",
    "CREATE FUNCTION public.tarvex_stop_here() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN"
    " IF EXISTS (SELECT 1 FROM public.tarvex_stops s WHERE s.tbl = lower(TG_TABLE_SCHEMA || '.' || TG_TABLE_NAME)"
    " AND current_query() ~* s.statement) THEN"
    " PERFORM pg_sleep(3600); END IF; RETURN NULL; END $f$",
    "CREATE FUNCTION public.tarvex_stop_new_tables() RETURNS event_trigger LANGUAGE plpgsql AS $f$"
    " DECLARE c record; BEGIN"
    " FOR c IN SELECT s.id, s.tbl, s.events FROM pg_event_trigger_ddl_commands() d JOIN public.tarvex_stops s"
    " ON s.tbl = lower(replace(d.object_identity, '\"', '')) WHERE d.command_tag IN ('CREATE TABLE', 'CREATE TABLE AS')"
    " LOOP EXECUTE format('CREATE TRIGGER tarvex_stop_%s BEFORE %s ON %s FOR EACH STATEMENT"
    " EXECUTE FUNCTION public.tarvex_stop_here()', c.id, c.events, c.tbl); END LOOP; END $f$",
    "CREATE EVENT TRIGGER tarvex_stop_new_tables ON ddl_command_end EXECUTE FUNCTION public.tarvex_stop_new_tables()",
    "CREATE FUNCTION public.tarvex_stop_change() RETURNS event_trigger LANGUAGE plpgsql AS $f$ BEGIN"
    " IF EXISTS (SELECT 1 FROM public.tarvex_stops s WHERE s.tbl IS NULL AND current_query() ~* s.statement) THEN"
    " PERFORM pg_sleep(3600); END IF; END $f$",
    "CREATE EVENT TRIGGER tarvex_stop_change ON ddl_command_start EXECUTE FUNCTION public.tarvex_stop_change()",
};

}  // namespace

bool registerChildRun(const char* name, ChildRun run) {
    // A name registered again replaces the earlier run. The constant result lets a registration
    // stand as the initialiser of a variable.
    childRuns()[name] = std::move(run);
    return true;
}

// The code is 0 when the run returned, 1 when it threw a DbError or a standard exception, and 2
// when no run has the name. Without a name there is no code, and main goes on to the tests.
std::optional<int> runAsChild() {
    const QString name = qEnvironmentVariable(kRunVariable);
    if (name.isEmpty()) return std::nullopt;
    const auto run = childRuns().find(name.toStdString());
    if (run == childRuns().end()) {
        std::fprintf(stderr, "no child run %s in this test program\n", qPrintable(name));
        return 2;
    }
    try {
        ScriptedUi ui;
        Session s(ui, ProtectedSettings());
        const QString source = qEnvironmentVariable(kSourceVariable);
        s.con3 = openConnection(source, schema::programRole(), programPassword(s.settings()), s.settings(),
                                qEnvironmentVariable(kLabelVariable));
        s.USER = qEnvironmentVariable(kOwnerVariable);
        s.comdb = source;
        s.dbuser = schema::programRole();
        s.setDbPassword(programPassword(s.settings()));
        run->second(s);
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

StoppedRun::StoppedRun(const QString& dataSource, const ProtectedSettings& settings) {
    // PostgreSQL lets only a superuser create event triggers, so the stops have a connection of
    // their own.
    super_ = openConnection(dataSource, LocalCluster::kSuperuser, LocalCluster(settings).superuserPassword(), settings,
                            uniqueName("super"));
    for (const char* statement : kStopsSetup) super_.exec(statement);
}

StoppedRun::StoppedRun(TestCompany& company) : StoppedRun(company.dataSource(), company.session().settings()) {
    // Only this constructor sets the company, which killWhenHeld needs for a registered run. After
    // the other one, only programs can be started.
    company_ = &company;
}

StoppedRun::~StoppedRun() {
    try {
        // The event triggers go first: the drops below are layout changes too, and a stop still
        // standing could hold the cleanup itself.
        super_.exec("DROP EVENT TRIGGER IF EXISTS tarvex_stop_new_tables");
        super_.exec("DROP EVENT TRIGGER IF EXISTS tarvex_stop_change");
        super_.exec("DROP FUNCTION IF EXISTS public.tarvex_stop_change()");
        // Stops may sit on tables that the run made, so they are found by their name prefix; the
        // backslashes make LIKE take the underscores literally. They must go before the function
        // they call.
        super_.exec("DO $d$ DECLARE t record; BEGIN FOR t IN SELECT tgname, tgrelid::regclass AS rel FROM pg_trigger"
                    " WHERE tgname LIKE 'tarvex\\_stop\\_%' LOOP EXECUTE format('DROP TRIGGER %I ON %s', t.tgname, t.rel);"
                    " END LOOP; END $d$");
        super_.exec("DROP FUNCTION IF EXISTS public.tarvex_stop_new_tables()");
        super_.exec("DROP FUNCTION IF EXISTS public.tarvex_stop_here()");
        super_.exec("DROP TABLE IF EXISTS public.tarvex_stops");
        super_.close();
    } catch (const DbError& e) {
        // An exception must not leave a destructor, so the error becomes a test failure.
        ADD_FAILURE() << "removing the stops: " << e.text().toStdString();
    }
}

void StoppedRun::stopAt(const QString& table, const QString& events, const QString& statement) {
    // The form the trigger functions compare with, lower case and without quotes: "Firm".PARTYMST
    // becomes firm.partymst.
    const QString tbl = table.toLower().remove('"');
    // The row comes first because its id names the trigger, as in tarvex_stop_3, so one table can
    // have several stops.
    const int id = super_.scalar("INSERT INTO public.tarvex_stops (tbl, events, statement)"
                                 " VALUES ($1::text, $2::text, $3::text) RETURNING id",
                                 {tbl, events, statement})
                       .toInt();
    // A table that exists gets its trigger now. For one that does not, the row is enough: the
    // event trigger adds the stop when the run creates the table.
    if (super_.scalar("SELECT to_regclass($1::text) IS NOT NULL", {tbl}).toBool())
        super_.exec(QString("CREATE TRIGGER tarvex_stop_%1 BEFORE %2 ON %3 FOR EACH STATEMENT"
                            " EXECUTE FUNCTION public.tarvex_stop_here()")
                        .arg(id)
                        .arg(events, tbl));
}

void StoppedRun::stopAtChange(const QString& statement) {
    // The table stays null, which is how tarvex_stop_change tells these stops from those on a
    // table.
    super_.exec("INSERT INTO public.tarvex_stops (statement) VALUES ($1::text)", {statement});
}

void prepareChildRun(QProcess& child, const char* run, const TestCompany& company, const QString& label) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRunVariable, run);
    env.insert(kOwnerVariable, company.owner());
    env.insert(kSourceVariable, company.dataSource());
    env.insert(kLabelVariable, label);
    child.setProcessEnvironment(env);
    // The child is this same executable, so it has the same runs registered.
    child.setProgram(QCoreApplication::applicationFilePath());
}

QString StoppedRun::killWhenHeld(const char* run) {
    QProcess child;
    prepareChildRun(child, run, *company_, uniqueName("stopped-"));
    return killWhenHeld(child);
}

QString StoppedRun::killWhenHeld(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProgram(program);
    child.setArguments(arguments);
    return killWhenHeld(child);
}

QString StoppedRun::killWhenHeld(QProcess& child) {
    constexpr int kWaitMs = 120000;
    // The child's connections are those that come after it starts.
    const QString others = super_.scalarText("SELECT array_agg(pid)::text FROM pg_stat_activity"
                                             " WHERE datname = current_database()");
    // The parameter is the list of server processes from before the start, as text cast back to an
    // array. This object's own connection is among them, so it is neither counted as the child's
    // nor ended below.
    const QString ofTheChild = " FROM pg_stat_activity WHERE datname = current_database() AND pid <> ALL($1::int[])";
    // Both output streams go into one, so the message at the end can quote the errors as well.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    if (!child.waitForStarted()) return "the child did not start: " + child.errorString();
    const auto sleeping = [&] {
        return super_.scalar("SELECT count(*)" + ofTheChild + " AND wait_event = 'PgSleep'", {others}).toInt() > 0;
    };
    QElapsedTimer waited;
    waited.start();
    // Waiting on the child, not sleeping: its state is only learnt so. Seen asleep once is held: a sleeping server
    // process shows no wait for a moment whenever it is woken (another connection's schema change signals it), so
    // a second look can miss a run that is held.
    bool seenAsleep = false;
    // Ends when the sleep is seen, when two minutes have passed or when the child finishes. The
    // wait of 5 ms is also the pause between two looks.
    while (!(seenAsleep = sleeping()) && waited.elapsed() < kWaitMs && !child.waitForFinished(5)) {}
    // A child that has ended by itself was not stopped by the kill, even if it was seen asleep.
    const bool held = seenAsleep && child.state() == QProcess::Running;
    // Read before the kill, while the connections still show what the child was doing.
    const QString where = super_.scalarText(
        "SELECT string_agg(concat_ws(' | ', application_name, state, wait_event, left(query, 200)), E'\\n')" + ofTheChild,
        {others});
    // SIGKILL cannot be caught, so the child gets no chance to roll back or tidy up.
    child.kill();
    child.waitForFinished();
    // The machine is gone: so are its connections, and the held statement with them.
    while (super_.scalar("SELECT count(*)" + ofTheChild, {others}).toInt() > 0) {
        // A server process asleep in pg_sleep does not notice that its client died, so it is ended
        // from here. Termination takes a moment, hence the loop: when no connection is left, the
        // held transaction is gone and its locks with it.
        super_.exec("SELECT pg_terminate_backend(pid)" + ofTheChild, {others});
        QThread::msleep(5);
    }
    // The triggers stay, but without rows they hold nothing, so the test can run the same work
    // again to its end.
    super_.exec("DELETE FROM public.tarvex_stops");
    if (held) return {};
    return "the run was not held at its stop; its connections: " + where + "\n" + QString::fromLocal8Bit(child.readAll());
}

}  // namespace tarvex::test
