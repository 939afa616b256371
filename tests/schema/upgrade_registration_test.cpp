/*
 * Runs the upgrade group upgradeRegistrationBillTaskMenuUserTables on companies that start with
 * just the base tables, then reads back the catalog, the stored rows and the errors the run
 * collected. Each test prepares its company, makes an UpgradeRun over that company's session,
 * calls the group and checks the result. The state that carries from one run to the next is the
 * database itself, so a test of repeated runs makes a new UpgradeRun over the same company. The
 * group also touches tables it does not create, so a test that expects an error-free run has to
 * call createLaterTables first.
 */
#include "schema/upgrade.h"

#include "platform/identifiers.h"
#include "platform/password_hash.h"
#include "platform/settings.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

int count(TestCompany& c, const QString& table) {
    return c.db().scalar("SELECT count(*) FROM " + c.table(table)).toInt();
}

// The tables that later groups of the upgrade make, as an older schema already has them.
void createLaterTables(TestCompany& c) {
    // Each copy starts with its key column alone, so any further column in a later layout check
    // must have come from the run. The client copies are keyed PAR_CODE, the fixes copies below
    // PARTY_CD.
    for (const char* t : {"PARTYMST_PENDING", "PARTYMST_LOG"})
        c.db().exec(QString("CREATE TABLE %1 (PAR_CODE varchar(10))").arg(c.table(t)));
    for (const char* t : {"PARTYMST_FIXES_PENDING", "PARTYMST_FIXES_LOG"})
        c.db().exec(QString("CREATE TABLE %1 (PARTY_CD varchar(10))").arg(c.table(t)));
    c.db().exec("CREATE TABLE " + c.table("PARAMETERS") + " (LOGO_PATH varchar(100))");
}

// The later tables are absent here, so the run does collect errors. This test leaves them
// unchecked and looks at what was made in spite of them.
TEST(UpgradeRegistration, NewSchemaGainsColumnsAndTables) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // The account has to exist before the run: it shows that a new column's value also reaches
    // rows already stored, which an account added afterwards could not prove.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE, PAR_NAME) VALUES ('A1', 'Old Client')");
    c.db().exec("INSERT INTO " + c.table("HOLIDAY") + " (HDATE, REASON) VALUES ('2024-08-15', 'Independence Day')");
    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);

    // Types are written as PostgreSQL prints them, not as the DDL may spell them: varchar(50)
    // reads character varying(50), and a numeric without decimals shows its zero scale, as in
    // numeric(10,0).
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } added[] = {
        {"PARTYMST", "ROC_AUTH", "character varying(50)"},
        {"PARTYMST", "ROC_PLACE", "character varying(25)"},
        {"PARTYMST", "ROC_CONTPERSON", "character varying(35)"},
        {"PARTYMST", "ROC_CONTDESG", "character varying(35)"},
        {"PARTYMST", "ROC_CONTADD", "character varying(50)"},
        {"PARTYMST", "ROC_REGNO", "character varying(35)"},
        {"PARTYMST", "ROC_DR_NAME", "character varying(60)"},
        {"PARTYMST", "ROC_DR_ITAXNO", "character varying(10)"},
        {"PARTYMST", "ROC_DR_EMAIL", "character varying(60)"},
        {"PARTYMST", "INTERNET_INTRODATE_FO", "date"},
        {"PARTYMST_FIXES", "INTROBY2", "character varying(10)"},
        {"PARTYMST_FIXES", "INTAMT", "numeric(14,2)"},
        {"PARTYMST_FIXES", "INTAMTPER", "numeric(14,6)"},
        {"PARTYMST_FIXES", "STAXSTAMPFLAG", "character varying(1)"},
        {"PARTYMST_FIXES", "STAXTAX1FLAG", "character varying(1)"},
        {"PARA", "FAXNO", "character varying(35)"},
        {"PARA", "MARCODE", "character varying(1)"},
        {"BRANCHMST", "BRINTROPER", "numeric(14,6)"},
        {"COBILL", "BROK", "numeric(14,2)"},
        {"COBILL", "STAMP", "numeric(14,2)"},
        {"COBILL", "GROSSAMT", "numeric(14,2)"},
        {"COBILL", "NETAMT", "numeric(14,2)"},
        {"COBILL", "NSETAX", "numeric(14,2)"},
        {"COBILL", "STAX", "numeric(14,2)"},
        {"POSITION", "CLOSPRICE", "numeric(14,2)"},
        {"POSITION", "EXCHANGE", "character varying(6)"},
        {"HOLIDAY", "EXCHANGE", "character varying(6)"},
        {"FOMARGIN", "SLNO", "numeric(10,0)"},
    };
    for (const auto& a : added) EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;

    // The existing account is active on every exchange; the existing holiday has no exchange.
    const auto account = c.db().firstRow(
        "SELECT MCX_ACTIVE, NCDEX_ACTIVE, KOTAK_ACTIVE, NMCE_ACTIVE, ICEX_ACTIVE FROM " + c.table("PARTYMST"));
    // An assertion rather than an expectation, because the loop below dereferences the optional
    // row.
    ASSERT_TRUE(account.has_value());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(account->text(i), "Y") << i;
    // A2 names no exchange flag, so its Y has to be supplied by the database on insert and not by
    // a one-time update of old rows.
    c.db().exec("INSERT INTO " + c.table("PARTYMST") + " (PAR_CODE) VALUES ('A2')");
    EXPECT_EQ(c.db().scalarText("SELECT ICEX_ACTIVE FROM " + c.table("PARTYMST") + " WHERE PAR_CODE = 'A2'"), "Y");
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("HOLIDAY") + " WHERE EXCHANGE IS NULL").toInt(), 1);

    // These layouts are compared as whole ordered lists, so an extra, missing or moved column
    // fails. The list above checks single columns of tables that were there before.
    const struct {
        const char* table;
        QStringList layout;
    } created[] = {
        {"DAYTASK", v({"EXCHANGE character varying(6)", "DDATE date", "TRDIMP character varying(2)",
                       "RATEIMP character varying(2)", "DLYMTM character varying(2)", "MARGIMP character varying(2)",
                       "MARGPOST character varying(2)", "CONTNOTE character varying(2)"})},
        {"DBMAST", v({"EXCHANGE character varying(6)", "DBNAME character varying(10)", "LINKNAME character varying(10)",
                      "SEP_DB character varying(1)"})},
        {"ACGROUP", v({"GROUPID character varying(40)", "CLIENTCD character varying(10)"})},
        {"ACFIXES", v({"BROKDEC numeric(1,0)", "MARGPOSTAPP character varying(1)", "STAMPDTAPP character varying(1)",
                       "EMAIL character varying(1)", "CONTNOTE character varying(1)",
                       "STAXMETHOD character varying(10)",
                       "TRNFEE character varying(1)", "STAXTRNFEE character varying(1)",
                       "CMACCOUNT character varying(1)", "DMACCOUNT character varying(1)"})},
        {"MNUFILE", v({"MNUID character varying(10)", "MNUNAME character varying(50)", "USERID character varying(20)",
                       "SECTYPE character varying(5)"})},
    };
    for (const auto& t : created) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;
    // ACFIXES is left out of this loop because creating it also stores one row of defaults, which
    // is checked next.
    for (const char* t : {"DAYTASK", "DBMAST", "ACGROUP", "MNUFILE"}) EXPECT_EQ(count(c, t), 0) << t;

    const auto defaults = c.db().rows("SELECT BROKDEC::text, MARGPOSTAPP, STAMPDTAPP, EMAIL, CONTNOTE, STAXMETHOD, "
                                      "TRNFEE, STAXTRNFEE, CMACCOUNT, DMACCOUNT FROM " + c.table("ACFIXES"));
    ASSERT_EQ(defaults.size(), 1u);
    QStringList got;
    for (int i = 0; i < 10; ++i) got << defaults[0].text(i);
    // The values follow the order of the SELECT: BROKDEC is 2, STAXMETHOD is Charge, CMACCOUNT and
    // DMACCOUNT are Y, and the other six are N.
    EXPECT_EQ(got, v({"2", "N", "N", "N", "N", "Charge", "N", "N", "Y", "Y"}));
}

// Without createLaterTables the statements on those five tables fail. The run must carry on after
// each failure and record the step number set at that moment.
TEST(UpgradeRegistration, TablesMadeLaterInTheRunAreReportedWithTheStepInForce) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);

    // Rows 18 to 34, 37 to 40, 44 to 46, 55, 56, 58, 59, 61 and 62, in that order; row 25 too, since row 24 failed.
    const std::vector<int> steps{32,  33,  34,  35,  36,  37,  37,  38,  71,  71,  71,  71,  71,  355, 355,
                                 355, 355, 356, 356, 356, 356, 356, 356, 356, 356, 356, 356, 356, 356, 356};
    // Comparing the whole vector fixes both the number of failures, thirty, and their order. A
    // step repeats when several statements fail under it, as 71 does five times, since a failure
    // does not move the step on.
    EXPECT_EQ(reportedSteps(run), steps);
    // The step numbers alone would accept a failure on some other table under the same step, so
    // each text must also name one of the five. The names are in lower case because PostgreSQL
    // folds unquoted identifiers.
    for (const QString& e : run.errors())
        EXPECT_TRUE(e.contains(QRegularExpression("partymst_pending|partymst_log|partymst_fixes_pending|"
                                                  "partymst_fixes_log|parameters")))
            << e.toStdString();
    for (const auto& m : c.ui().messages) EXPECT_EQ(m.caption, "Message");
}

TEST(UpgradeRegistration, OlderPendingAndLogCopiesGetTheirColumnsAndLaterRunsChangeNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    createLaterTables(c);
    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);
    // The statements that fail in the test above must now succeed, since the one difference in the
    // setup is that their tables exist.
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();

    // Added columns come after PAR_CODE in the order the run adds them, so this list also fixes
    // the order of those steps.
    EXPECT_EQ(layoutOf(c, "PARTYMST_PENDING"),
              v({"PAR_CODE character varying(10)", "INCORPDATE date", "ROC_AUTH character varying(50)",
                 "ROC_PLACE character varying(25)", "ROC_CONTPERSON character varying(35)",
                 "ROC_CONTDESG character varying(35)", "ROC_CONTADD character varying(50)",
                 "ROC_REGNO character varying(35)", "ROC_DR_NAME character varying(60)",
                 "ROC_DR_ADD character varying(60)", "ROC_DR_PHONE character varying(60)",
                 "ROC_DR_ITAXNO character varying(10)", "ROC_DR_EMAIL character varying(60)",
                 "PAR_ADD11 character varying(35)", "PAR_ADD21 character varying(35)",
                 "PAR_ADD31 character varying(35)", "PAR_ADD41 character varying(35)", "INTERNET_INTRODATE_FO date"}));
    // The log copy takes fewer columns than the pending one: the four address lines and the date,
    // but neither INCORPDATE nor the ROC columns.
    EXPECT_EQ(layoutOf(c, "PARTYMST_LOG"),
              v({"PAR_CODE character varying(10)", "PAR_ADD11 character varying(35)", "PAR_ADD21 character varying(35)",
                 "PAR_ADD31 character varying(35)", "PAR_ADD41 character varying(35)", "INTERNET_INTRODATE_FO date"}));
    // The two fixes copies differ as well: the pending one gains INTAMT and INTAMTPER, while the
    // log below gets just the two flags.
    EXPECT_EQ(layoutOf(c, "PARTYMST_FIXES_PENDING"),
              v({"PARTY_CD character varying(10)", "INTAMT numeric(14,2)", "INTAMTPER numeric(14,6)",
                 "STAXSTAMPFLAG character varying(1)", "STAXTAX1FLAG character varying(1)"}));
    EXPECT_EQ(layoutOf(c, "PARTYMST_FIXES_LOG"),
              v({"PARTY_CD character varying(10)", "STAXSTAMPFLAG character varying(1)",
                 "STAXTAX1FLAG character varying(1)"}));
    EXPECT_EQ(typeOf(c, "PARAMETERS", "COMP_LOGO_URL"), "character varying(100)");

    // Taken between the runs, so that a later difference can only come from the second one.
    const QStringList before = schemaObjects(c);
    schema::UpgradeRun again(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(again);
    EXPECT_EQ(schemaObjects(c), before);
    // The comparison above sees the catalog, while this is the run's own count of what it did.
    // Both must agree that nothing happened.
    EXPECT_EQ(again.changes(), 0);
    EXPECT_TRUE(again.errors().isEmpty());
    // Row counts catch what a catalog comparison cannot: a second row of defaults, or a second
    // administrator beside the one from company creation.
    EXPECT_EQ(count(c, "ACFIXES"), 1);
    EXPECT_EQ(count(c, "USERFILE"), 1);
}

// The defaults row belongs to the creation of the table. A table that is already there is left as
// found, even when it is empty and lacks most of the columns.
TEST(UpgradeRegistration, AnExistingAccountDefaultsTableIsNotSeeded) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("CREATE TABLE " + c.table("ACFIXES") + " (BROKDEC numeric(1))");
    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);
    EXPECT_EQ(count(c, "ACFIXES"), 0);
    EXPECT_EQ(layoutOf(c, "ACFIXES"), v({"BROKDEC numeric(1,0)"}));
}

TEST(UpgradeRegistration, AnAdministratorIsAddedOnlyToAnEmptyUserTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProtectedSettings settings(dir.filePath("settings.conf"));
    // The password mixes upper and lower case on purpose, so that the check further down can show
    // that case does not count when it is matched.
    settings.setValue(ProtectedSettings::kInitialAdminPassword, "Tiger42x");

    const struct {
        const char* name;
        QStringList usersBefore;  // empty: the table is emptied
        QStringList usersAfter;
    } cases[] = {
        {"empty table", {}, v({"ADMIN"})},
        {"another user only", v({"RAVI"}), v({"RAVI"})},
        {"administrator from company creation", v({"ADMIN"}), v({"ADMIN"})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        c.session().settings() = settings;
        // A comparison with ALL over an empty array is true for each row, so {} deletes everyone.
        // With {RAVI} the administrator goes, and with {ADMIN} that row stays together with its
        // stored password.
        c.db().exec("DELETE FROM " + c.table("USERFILE") + " WHERE USERID <> ALL($1::text[])",
                    {QVariant(QString("{" + k.usersBefore.join(',') + "}"))});
        // ADMIN is skipped because company creation has already stored it, and a second insert
        // would put a twin beside it.
        for (const QString& u : k.usersBefore)
            if (u != "ADMIN")
                c.db().exec("INSERT INTO " + c.table("USERFILE") + " (USERID, RECORDID) VALUES ($1, '01')", {u});
        const QString passwordsSql = "SELECT string_agg(PASSWRD, ',') FROM " + c.table("USERFILE");
        // Read before the runs, as the reference for the cases in which no stored password may
        // change.
        const QString storedBefore = c.db().scalarText(passwordsSql);

        // The second pass meets the administrator the first one may have added, and must not add
        // another.
        for (int pass = 0; pass < 2; ++pass) {
            schema::UpgradeRun run(c.session());
            schema::upgradeRegistrationBillTaskMenuUserTables(run);
        }

        QStringList users;
        for (const Row& r : c.db().rows("SELECT USERID FROM " + c.table("USERFILE") + " ORDER BY USERID"))
            users << r.text("USERID");
        EXPECT_EQ(users, k.usersAfter);
        if (k.usersBefore.isEmpty()) {
            const auto admin = c.db().firstRow("SELECT * FROM " + c.table("USERFILE"));
            ASSERT_TRUE(admin.has_value());
            EXPECT_EQ(admin->text("RECORDID"), "00");
            EXPECT_TRUE(isHashedPassword(admin->text("PASSWRD")));
            // A different case of the same password matches, while a shortened one does not, so
            // the whole length counts.
            EXPECT_TRUE(passwordMatches(admin->text("PASSWRD"), "tiger42x"));
            EXPECT_FALSE(passwordMatches(admin->text("PASSWRD"), "Tiger42"));
            for (const char* other : {"USERNAME", "MULTILOGIN", "MACHINEIP", "UNLOCKVOU", "GRPCODE"})
                EXPECT_TRUE(admin->isNull(other)) << other;
        } else {
            // A table that held a user keeps its passwords exactly as stored, even though the
            // settings offer an initial one.
            EXPECT_EQ(c.db().scalarText(passwordsSql), storedBefore);
        }
    }
}

TEST(UpgradeRegistration, WithoutAnInitialPasswordNoAdministratorIsAddedAndTheRunSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    // Nothing is written to this settings file, so the session has no initial administrator
    // password to offer.
    c.session().settings() = ProtectedSettings(dir.filePath("none.conf"));
    c.db().exec("DELETE FROM " + c.table("USERFILE"));
    // With these tables present the missing password is the one thing left to report, which lets
    // the test demand exactly one error.
    createLaterTables(c);

    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);

    EXPECT_EQ(count(c, "USERFILE"), 0);
    ASSERT_EQ(run.errors().size(), 1);
    EXPECT_TRUE(run.errors()[0].contains("initial administrator password")) << run.errors()[0].toStdString();
    EXPECT_EQ(reportedSteps(run), std::vector<int>{356});
}

// Ids that differ only in case are one user to sign-in: the key comes only over a table without such pairs.
TEST(UpgradeRegistration, UserIdsBecomeUniqueWhateverTheirCase) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString users = c.table("USERFILE");
    // Together with the ADMIN row from company creation this makes four users. Only clerk and
    // CLERK collide; Ravi has no twin.
    c.db().exec("INSERT INTO " + users + " (USERID, RECORDID) VALUES ('clerk', '01'), ('CLERK', '01'), ('Ravi', '01')");
    // PostgreSQL stores unquoted names in lower case, so the schema name is lowered and the index
    // name is written that way.
    const QString keyed = "SELECT count(*) FROM pg_indexes WHERE schemaname = lower($1::text) "
                          "AND indexname = 'userfile_userid_key'";
    {
        schema::UpgradeRun run(c.session());
        schema::upgradeRegistrationBillTaskMenuUserTables(run);
        EXPECT_EQ(c.db().scalar(keyed, {c.owner()}).toInt(), 0);
        // The later tables are missing here too and bring errors of their own, so the message is
        // searched for rather than expected alone.
        bool reported = false;
        for (const QString& e : run.errors())
            reported = reported || e.startsWith("USERFILE holds user ids that differ only in case (CLERK, clerk)");
        EXPECT_TRUE(reported) << run.errors().join("\n").toStdString();
        EXPECT_EQ(count(c, "USERFILE"), 4);  // nothing merged
    }

    // The comparison is case-sensitive, so CLERK stays. With the pair gone, the next run can
    // create the key that the first one had to leave out.
    c.db().exec("DELETE FROM " + users + " WHERE USERID = 'clerk'");
    schema::UpgradeRun run(c.session());
    schema::upgradeRegistrationBillTaskMenuUserTables(run);
    EXPECT_EQ(c.db().scalar(keyed, {c.owner()}).toInt(), 1);
    // Each id differs in case from a stored one: Ravi, CLERK and ADMIN. A key over the plain text
    // would let them in.
    for (const char* id : {"ravi", "Clerk", "admin"}) {
        try {
            c.db().exec("INSERT INTO " + users + " (USERID) VALUES ($1)", {QString(id)});
            ADD_FAILURE() << id << " was stored beside its upper-case twin";
        } catch (const DbError& e) {
            // 23505 is PostgreSQL's code for a unique violation, so an insert that failed for
            // another reason would not pass as proof of the key.
            EXPECT_EQ(e.sqlState(), "23505") << id;
        }
    }
}

}  // namespace
}  // namespace tarvex
