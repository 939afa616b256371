/*
 * Runs the upgrade group upgradeServiceTaxGuestClientSettings on companies that start with the
 * base tables and checks the tables, columns, seeded rates, guest account and repaired data it
 * leaves. The group relies on tables that neighbouring groups make, so a test usually calls
 * addNeighbourTables first, then prepares old rows, then calls runGroup with a new UpgradeRun.
 * Errors are collected in the run instead of stopping it, which is why nearly every test checks
 * that list before it trusts the data. Repeated runs share nothing but the database, and several
 * tests run the group twice to show that seeds and repairs are not applied again.
 */
#include "schema/upgrade.h"

#include "app/menu_rights.h"
#include "common/db_helpers.h"
#include "platform/identifiers.h"
#include "platform/password_hash.h"
#include "schema/trn_brok.h"
#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvex {
namespace {

using namespace test;

// The tables of the groups around this one (the menu rights and account defaults of the group before, the
// pending and log copies of the client tables of a later one), as a schema has them from earlier runs.
void addNeighbourTables(TestCompany& c) {
    // Makes MNUFILE, from which the guest's menus are copied. Without it the group reports two
    // errors.
    ensureMenuRightsTable(c.session());
    // The table has two columns and one row: the group then has columns to add, and a row in which
    // their first values can be seen.
    c.db().exec("CREATE TABLE " + c.table("ACFIXES") + " (BROKDEC numeric(1), STAXMETHOD varchar(10))");
    c.db().exec("INSERT INTO " + c.table("ACFIXES") + " VALUES (2, 'Charge')");
    // WITH NO DATA copies the column names and types but no rows, defaults or constraints. The
    // copies are taken before the run, so they lack what it adds to PARTYMST, and the columns
    // checked on them later must come from the group's own steps.
    for (const char* copy : {"PARTYMST_PENDING", "PARTYMST_LOG"})
        c.db().exec("CREATE TABLE " + c.table(copy) + " AS SELECT * FROM " + c.table("PARTYMST") + " WITH NO DATA");
    for (const char* copy : {"PARTYMST_FIXES_PENDING", "PARTYMST_FIXES_LOG"})
        c.db().exec("CREATE TABLE " + c.table(copy) + " AS SELECT * FROM " + c.table("PARTYMST_FIXES") +
                    " WITH NO DATA");
}

// This group runs after the one that last set the step number to 356.
void runGroup(schema::UpgradeRun& run) {
    // The step has to be set before the group starts, because each error text ends with the step
    // number then in force.
    run.setStep(356);
    schema::upgradeServiceTaxGuestClientSettings(run);
}

// Read from the company's settings on each call, so the tests follow whatever guest id is
// configured.
QString guestId(TestCompany& c) { return c.session().settings().value(ProtectedSettings::kGuestUserId); }

TEST(UpgradeServiceTax, CreatesItsTablesAndColumns) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addNeighbourTables(c);
    // Taken before the run, because POS_OPN is expected to hold the columns of POSITION followed
    // by NETQTY. Deriving the list keeps this test right when POSITION changes.
    const Lines position = layoutOf(c, "POSITION");
    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();

    // VOUUSERFILE and OPBALUSERFILE share this layout.
    const Lines groups = v({"USERID character varying(10)", "GROUPCODE character varying(6)",
                                  "GROUPDES character varying(35)"});
    const struct {
        const char* table;
        Lines layout;
    } tables[] = {
        {"POS_OPN", position + v({"NETQTY numeric(10,0)"})},
        {"STAXMST", v({"EXCHANGE character varying(10)", "TAXTYPE character varying(10)", "DATEFROM date",
                       "DATETO date", "TAXPER numeric(14,2)"})},
        {"CONSDLTRX",
         v({"CLIENTID character varying(8)", "WDATE date", "ISIN character varying(12)", "CREDIT numeric(12,0)",
            "SETTNO character varying(7)", "DPID character varying(8)", "DPCLIENTID character varying(8)",
            "NSDL_REFNO character varying(10)", "OUR_REFNO character varying(10)", "CLIENTCODE character varying(10)",
            "SCRIPCODE character varying(6)", "CREDITFLAG character varying(1)", "MKT_TYPE character varying(2)",
            "MKTCODE character varying(2)", "DEBIT numeric(12,0)", "DPFLAG character varying(1)",
            "DELVWITHHELD character varying(1)", "SETTTYPE character varying(2)",
            "CDSLACCOUNTCODE character varying(16)", "DATESLNO numeric(22,0)", "BENFCATG character varying(2)",
            "FLAG character varying(2)", "CONTNAME character varying(35)", "QTY numeric(14,0)",
            "MKT_RATE numeric(14,2)", "BILLNO character varying(18)", "CONTROLNO numeric(14,0)",
            "EXCHANGE character varying(6)"})},
        {"LOGO", v({"LOGO bytea"})},
        {"BANKDETAILS", v({"CLIENTCODE character varying(10)", "BANKACNO character varying(20)",
                           "BANKNAME character varying(35)", "BANKADD1 character varying(35)",
                           "BANKADD2 character varying(35)", "BANKADD3 character varying(35)", "SLNO numeric(2,0)"})},
        {"VOUUSERFILE", groups},
        {"OPBALUSERFILE", groups},
        {"VOUFILE_LOG",
         v({"EXCHANGE character varying(6)", "WDATE date", "BILLNO character varying(25)",
            "PARTY_CD character varying(10)", "NARR character varying(100)", "DEBIT numeric(14,2)",
            "CREDIT numeric(14,2)", "CONTROLNO numeric(14,0)", "SETTNO character varying(6)", "VALUE_DATE date",
            "USERID character varying(10)", "STATUS character varying(10)", "CHNGDATE date",
            "CHNGTIME character varying(10)", "MACHINEIP character varying(20)"})},
    };
    // The whole ordered list is compared, so an additional or misplaced column in a new table
    // fails here.
    for (const auto& t : tables) EXPECT_EQ(layoutOf(c, t.table), t.layout) << t.table;

    // These tables existed before the group ran, so just the named columns are checked. The copies
    // do not all get the same ones: INTAPPL and POSEXP are checked on the pending copy but not on
    // the log, while MARAMT and MARPER are checked on both.
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } added[] = {
        {"COBILL", "STAX_TURN", "numeric(14,2)"},
        {"PARA", "RPTSIZE", "character varying(7)"},
        {"ACFIXES", "SPLMGN", "character varying(1)"},
        {"ACFIXES", "REGMGN", "character varying(1)"},
        {"ACFIXES", "DELVMGN", "character varying(1)"},
        {"ACFIXES", "BROKMETHOD", "character varying(6)"},
        {"PARA", "TRDORDEDIT", "character varying(1)"},
        {"PARTYMST", "BANKACNO1", "character varying(20)"},
        {"PARTYMST", "BANKNAME1", "character varying(35)"},
        {"PARTYMST", "BANKADD11", "character varying(35)"},
        {"PARTYMST", "BANKADD12", "character varying(35)"},
        {"PARA", "VOUCHERFLAG", "character varying(1)"},
        {"USERFILE", "MACHINEIP", "character varying(20)"},
        {"USERFILE", "UNLOCKVOU", "numeric(2,0)"},
        {"USERFILE", "GRPCODE", "character varying(35)"},
        {"USERFILE", "MCXUNLOCKDAYS", "numeric(3,0)"},
        {"USERFILE", "NCDEXUNLOCKDAYS", "numeric(3,0)"},
        {"PARTYMST", "COMMONBANK", "character varying(1)"},
        {"PARTYMST_FIXES", "CL_ENABLED", "character varying(1)"},
        {"PARTYMST_FIXES", "INTAPPL", "character varying(1)"},
        {"PARTYMST_FIXES_PENDING", "INTAPPL", "character varying(1)"},
        {"PARTYMST_FIXES", "POSEXP", "character varying(1)"},
        {"PARTYMST_FIXES_PENDING", "POSEXP", "character varying(1)"},
        {"PARTYMST_FIXES", "MARAMT", "character varying(10)"},
        {"PARTYMST_FIXES_PENDING", "MARAMT", "character varying(10)"},
        {"PARTYMST_FIXES_LOG", "MARAMT", "character varying(10)"},
        {"PARTYMST_FIXES", "MARPER", "character varying(10)"},
        {"PARTYMST_FIXES_PENDING", "MARPER", "character varying(10)"},
        {"PARTYMST_FIXES_LOG", "MARPER", "character varying(10)"},
        {"PARTYMST", "ALTNAME", "character varying(50)"},
        {"PARTYMST_PENDING", "ALTNAME", "character varying(50)"},
        {"PARTYMST_LOG", "ALTNAME", "character varying(50)"},
        {"COTRNMAST", "UNIT", "numeric(8,0)"},
    };
    for (const auto& a : added) EXPECT_EQ(typeOf(c, a.table, a.column), a.type) << a.table << "." << a.column;

    EXPECT_TRUE(IndexExists(c.session(), "COCONTRACTS_CONT", c.owner()));
    // The definition is cut at USING so that the schema and table names drop out: what follows it
    // is the access method and the column list, here btree (contname). An index of the right name
    // over another column would fail.
    EXPECT_EQ(c.db().scalarText("SELECT indexdef FROM pg_catalog.pg_indexes WHERE schemaname = $1::text "
                                "AND indexname = 'cocontracts_cont'",
                                {schemaNameOf(c.owner())})
                  .section(" USING ", 1),
              "btree (contname)");
}

// Shows which statements depend on other groups. The neighbour tables are left out, and the list
// below names the missing table of each failure in the order the group meets them.
TEST(UpgradeServiceTax, OnlyTheTablesOfOtherGroupsFailOnABareSchema) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    schema::UpgradeRun run(c.session());
    runGroup(run);
    // MNUFILE: its probe and its insert; ACFIXES: four columns; the copies: the columns they would take.
    const QStringList missing = v({"mnufile", "mnufile", "acfixes", "acfixes", "acfixes", "acfixes",
                                   "partymst_fixes_pending", "partymst_fixes_pending", "partymst_fixes_pending",
                                   "partymst_pending", "partymst_log", "partymst_fixes_pending",
                                   "partymst_fixes_log", "partymst_fixes_log"});
    // The sizes must agree before the loop, which uses one index for the expected names, the
    // errors and the messages shown.
    ASSERT_EQ(run.errors().size(), missing.size()) << run.errors().join('\n').toStdString();
    for (int i = 0; i < missing.size(); ++i) {
        const QString& e = run.errors()[i];
        // The dot and the closing quote pin the full table name as PostgreSQL prints it after the
        // schema, so a longer name that merely contains this one does not match.
        EXPECT_TRUE(e.contains("." + missing[i] + "\"")) << e.toStdString();
        EXPECT_TRUE(e.endsWith(" At Line-> 356")) << e.toStdString();
        // Each error is also shown to the user, in the same order as in the run's list.
        EXPECT_EQ(c.ui().messages[i].caption, "Message");
    }
    // Everything else was made all the same, the guest included.
    EXPECT_FALSE(layoutOf(c, "VOUFILE_LOG").isEmpty());
    // The guest is added even though the copy of its menus failed, so one failed statement does
    // not undo or block the others.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("USERFILE") + " WHERE USERID = $1::text", {guestId(c)})
                  .toInt(),
              1);
}

TEST(UpgradeServiceTax, ServiceTaxRatesAreSeededFromTheExchangeParameters) {
    // The service tax settings of one exchange, as they are written to its PARA row before the
    // run.
    struct Para {
        const char* activate;
        const char* startDate;  // yyyy-mm-dd or empty
        const char* taxCode;
        const char* rate;
    };
    // An active exchange with a start date gets two adjoining periods. For 2012-04-01 and 10.3 the
    // first runs to 2012-03-31 at 0.00 and the second from 2012-04-01 to 2050-12-31 at 10.30, with
    // two decimals because TAXPER is numeric(14,2). Without a start date there is one period at
    // 0.00, and the configured rate is not used. An inactive exchange gets no row and does not
    // hold back the other.
    const struct {
        const char* name;
        Para ncdex;
        Para mcx;
        Lines rows;  // EXCHANGE|TAXTYPE|DATEFROM|DATETO|TAXPER, sorted
    } cases[] = {
        {"start date splits the period",
         {"Y", "2012-04-01", "A", "10.3"},
         {"", "", "", ""},
         v({"NCDEX|A|2000-01-01|2012-03-31|0.00", "NCDEX|A|2012-04-01|2050-12-31|10.30"})},
        {"no start date: rate 0 throughout",
         {"Y", "", "A", "10.3"},
         {"", "", "", ""},
         v({"NCDEX|A|2000-01-01|2050-12-31|0.00"})},
        {"inactive NCDEX, MCX still seeded",
         {"", "2012-04-01", "A", "10.3"},
         {"Y", "2013-06-01", "M", "12.36"},
         v({"MCX|M|2000-01-01|2013-05-31|0.00", "MCX|M|2013-06-01|2050-12-31|12.36"})},
        {"both exchanges",
         {"Y", "", "N1", "5"},
         {"Y", "2016-06-01", "M1", "15"},
         v({"MCX|M1|2000-01-01|2016-05-31|0.00", "MCX|M1|2016-06-01|2050-12-31|15.00",
            "NCDEX|N1|2000-01-01|2050-12-31|0.00"})},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case needs its own company, because the seed works just once, on an empty STAXMST.
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        addNeighbourTables(c);
        // Both exchanges are written in each case, including the inactive one, so no setting is
        // left to what company creation stored.
        for (const auto& [exchange, p] : {std::pair{"NCDEX", k.ncdex}, std::pair{"MCX", k.mcx}})
            c.db().exec("UPDATE " + c.table("PARA") +
                            " SET STAXTURN_ACTIVATE = $1::text, STAXTURN_STARTDATE = $2::date, NSETAXCD = $3::text, "
                            "STAXPER = $4::numeric WHERE EXCHANGE = $5::text",
                        {QString(p.activate), QString(p.startDate), QString(p.taxCode), QString(p.rate),
                         QString(exchange)});
        schema::UpgradeRun run(c.session());
        runGroup(run);
        EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
        // Dates are turned into fixed text so that the comparison does not depend on a date
        // format. Sorting by exchange and then by start puts the zero-rate period first.
        const QString query = "SELECT EXCHANGE, TAXTYPE, to_char(DATEFROM, 'YYYY-MM-DD'), to_char(DATETO, 'YYYY-MM-DD'),"
                              " TAXPER FROM " + c.table("STAXMST") + " ORDER BY 1, 3";
        EXPECT_EQ(rowsOf(c, query), k.rows);

        // A table that holds rows is never seeded again, whatever PARA says by then.
        c.db().exec("UPDATE " + c.table("PARA") + " SET STAXTURN_ACTIVATE = 'Y', STAXPER = 99");
        // The update has just made both exchanges active with a rate of 99. In the first case MCX
        // still has no rows and must get none now, so the test for a seed looks at the table as a
        // whole and not at each exchange.
        schema::UpgradeRun again(c.session());
        runGroup(again);
        EXPECT_EQ(rowsOf(c, query), k.rows);
    }
}

// The row is for NSE, an exchange the seed does not write, and has no dates or rate. Its presence
// alone must be enough to stop the seed.
TEST(UpgradeServiceTax, AnyRowInStaxmstStopsTheSeed) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addNeighbourTables(c);
    c.db().exec("CREATE TABLE " + c.table("STAXMST") +
                " (EXCHANGE varchar(10), TAXTYPE varchar(10), DATEFROM date, DATETO date, TAXPER numeric(14,2))");
    c.db().exec("INSERT INTO " + c.table("STAXMST") + " (EXCHANGE) VALUES ('NSE')");
    // With these settings an empty table would be filled, so the single row left at the end proves
    // that the seed was held back.
    c.db().exec("UPDATE " + c.table("PARA") + " SET STAXTURN_ACTIVATE = 'Y', NSETAXCD = 'A', STAXPER = 10");
    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_EQ(rowsOf(c, "SELECT EXCHANGE FROM " + c.table("STAXMST")), v({"NSE"}));
}

// The user row and the menu rows are decided separately: either may exist without the other, and
// the run adds just the half that is missing.
TEST(UpgradeServiceTax, GuestGetsUserRowAndTheAdministratorsOpenMenus) {
    const struct {
        const char* name;
        bool guestUserBefore;
        bool guestMenusBefore;
    } cases[] = {
        {"new guest", false, false},
        {"guest user without menu rows", true, false},
        {"guest menu rows without user", false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TestCompany c(TestCompany::Layout::BaseTablesOnly);
        addNeighbourTables(c);
        const QString guest = guestId(c);
        // With an empty id the queries below would look for a user without a name and prove
        // nothing about the guest.
        ASSERT_FALSE(guest.isEmpty()) << "the test settings name no guest user";
        const QString menus = c.table("MNUFILE");
        // The administrator's rows are stored under more than one spelling of its id.
        const char* adminRows[][4] = {
            {"C01", "&Ledger", "admin", "111"},    {"C02", "Cash &Book", "admin", "001"},
            {"C02", "Cash &Book", "ADMIN", "000"}, {"D01", "&Bill Posting", "ADMIN", "011"},
            {"F01", "MIS Summary", "Admin", "111"}, {"I01", "Trial &Balance", "admin", "111"},
            {"A01", "&Masters", "admin", "000"},   {"B01", "Trades", "admin", "000"},
            {"E01", "E&xit", "admin", "000"},      {"G01", "Margins", "admin", "000"},
            {"M01", "Utilities", "admin", "000"},  {"C05", "Other's Ledger", "CLERK", "000"},
        };
        // Bound parameters carry the names, so the apostrophe in one of them needs no escaping.
        // The list gives the administrator two rows for C02 and adds one row of another user, to
        // show that neither leads to an extra guest row.
        for (const auto& r : adminRows)
            c.db().exec("INSERT INTO " + menus + " (MNUID, MNUNAME, USERID, SECTYPE) VALUES ($1, $2, $3, $4)",
                        {QString(r[0]), QString(r[1]), QString(r[2]), QString(r[3])});
        // The name Old is there to be kept: if the run wrote the guest row again, the name would
        // change.
        if (k.guestUserBefore)
            c.db().exec("INSERT INTO " + c.table("USERFILE") + " (USERID, USERNAME, RECORDID) VALUES ($1, 'Old', '01')",
                        {guest});
        // The single row has SECTYPE 111, while copied rows get 000, so an overwritten or copied
        // row can be told from this one.
        if (k.guestMenusBefore)
            c.db().exec("INSERT INTO " + menus + " (MNUID, MNUNAME, USERID, SECTYPE) VALUES ('C01', '&Ledger', $1, '111')",
                        {guest});

        // The second pass finds the guest and its menus in place and must add neither again.
        for (int pass = 0; pass < 2; ++pass) {
            schema::UpgradeRun run(c.session());
            runGroup(run);
            EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
        }

        const Lines guestMenus =
            rowsOf(c, "SELECT MNUID, MNUNAME, SECTYPE FROM " + menus + " WHERE USERID = $1::text ORDER BY 1, 2", {guest});
        // One menu row of its own is enough to stop the copy, so C02 and the rest are not filled
        // in beside it. Otherwise five rows arrive, each with SECTYPE 000 whatever the
        // administrator had. C02 comes once although it was stored twice, and C05, which belongs
        // to CLERK, does not come.
        if (k.guestMenusBefore)
            EXPECT_EQ(guestMenus, v({"C01|&Ledger|111"}));
        else
            EXPECT_EQ(guestMenus, v({"C01|&Ledger|000", "C02|Cash &Book|000", "D01|&Bill Posting|000",
                                     "F01|MIS Summary|000", "I01|Trial &Balance|000"}));

        // The ids are compared without regard to case, so a second guest row in another spelling
        // would be counted too.
        const auto users = c.db().rows("SELECT * FROM " + c.table("USERFILE") + " WHERE upper(USERID) = upper($1::text)",
                                       {guest});
        ASSERT_EQ(users.size(), 1u);
        const Row& u = users.front();
        EXPECT_EQ(u.text("RECORDID"), "01");
        if (k.guestUserBefore) {
            EXPECT_EQ(u.text("USERNAME"), "Old");
        } else {
            EXPECT_EQ(u.text("USERID"), guest);
            // A new guest has no separate name; the id is stored in both columns.
            EXPECT_EQ(u.text("USERNAME"), guest);
            EXPECT_TRUE(isHashedPassword(u.text("PASSWRD")));
            // The password comes from the settings and is stored hashed, so it is checked by
            // matching and not by comparing text.
            EXPECT_TRUE(passwordMatches(u.text("PASSWRD"),
                                        c.session().settings().value(ProtectedSettings::kGuestPassword)));
            EXPECT_TRUE(u.isNull("MULTILOGIN"));
        }
    }
}

// Each table gets rows in good and bad states before the run, so the checks show both what is
// repaired and what is left alone.
TEST(UpgradeServiceTax, OldDataIsRepaired) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addNeighbourTables(c);
    const QString trades = c.table("COTRNMAST");
    {
        // Trades from before the trade trigger filled the net price.
        Transaction tx(c.db());
        // The trade trigger would fill NETPRICE during the insert and hide the old state. It is
        // off for this transaction alone, so the insert must come before the commit.
        schema::disableTrnBrokForTransaction(c.session());
        c.db().exec("INSERT INTO " + trades + " (TRN_SLNO, TRADEPRICE, NETPRICE) VALUES "
                    "(1, 100.5, NULL), (2, 200, 0), (3, 300, 301.25), (4, NULL, NULL)");
        tx.commit();
    }
    // Four states of a symbol: padded, already clean, blank and null.
    c.db().exec("INSERT INTO " + c.table("COCONTRACTS") + " (CONTNAME, SYMBOL) VALUES "
                "('A', '  GOLD '), ('B', 'SILVER'), ('C', '   '), ('D', NULL)");
    c.db().exec("INSERT INTO " + c.table("COBROKSLAB") + " (SLB_CLIENTCD, BROKTYPE) VALUES "
                "('K1', NULL), ('K2', ''), ('K3', 'Qty')");
    // Of these three rows the first two have neither company nor exchange. The third has an
    // exchange, which is enough to keep it.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY) VALUES (NULL, NULL), ('', ''), ('NSE', NULL)");
    // The client needs a row here before the run, or the new columns would have nothing to fill.
    c.db().exec("INSERT INTO " + c.table("PARTYMST_FIXES") + " (PARTY_CD, EXCHANGE) VALUES ('C1', 'MCX')");

    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();

    // A net price of null or 0 takes the trade price: trade 1 becomes 100.5000 and trade 2 becomes
    // 200.0000. Trade 3 keeps its 301.25, and trade 4 has no trade price to take, so it stays
    // null.
    EXPECT_EQ(rowsOf(c, "SELECT TRN_SLNO, NETPRICE FROM " + trades + " ORDER BY 1"),
              v({"1|100.5000", "2|200.0000", "3|301.2500", "4|"}));
    // Padding is trimmed, and a symbol of blanks alone becomes null. The third column is needed
    // because null and empty text both print as nothing in the second.
    EXPECT_EQ(rowsOf(c, "SELECT CONTNAME, SYMBOL, SYMBOL IS NULL FROM " + c.table("COCONTRACTS") + " ORDER BY 1"),
              v({"A|GOLD|false", "B|SILVER|false", "C||true", "D||true"}));
    // A missing or empty BROKTYPE becomes Value, while a type already set, such as Qty, is kept.
    EXPECT_EQ(rowsOf(c, "SELECT SLB_CLIENTCD, BROKTYPE FROM " + c.table("COBROKSLAB") + " ORDER BY 1"),
              v({"K1|Value", "K2|Value", "K3|Qty"}));
    // The firm's rows and the one with an exchange stay; the rows with neither company nor exchange go.
    EXPECT_EQ(rowsOf(c, "SELECT EXCHANGE, COMPANY, RPTSIZE, TRDORDEDIT FROM " + c.table("PARA") + " ORDER BY 1"),
              v({"MCX|Test Commodities Ltd|Maximum|N", "NCDEX|Test Commodities Ltd|Maximum|N", "NSE||Maximum|N"}));
    EXPECT_EQ(rowsOf(c, "SELECT SPLMGN, REGMGN, DELVMGN, BROKMETHOD FROM " + c.table("ACFIXES")), v({"Y|Y|Y|Charge"}));
    // INTAPPL and POSEXP are filled with Y for clients already stored, while MARAMT is added
    // without a value.
    EXPECT_EQ(rowsOf(c, "SELECT INTAPPL, POSEXP, MARAMT FROM " + c.table("PARTYMST_FIXES")), v({"Y|Y|"}));

    // Once RPTSIZE exists, empty rows added later stay and new rows take no size.
    c.db().exec("INSERT INTO " + c.table("PARA") + " (EXCHANGE, COMPANY) VALUES (NULL, NULL)");
    schema::UpgradeRun again(c.session());
    runGroup(again);
    // One count covers both rules: the row must still be there, and its size must still be null.
    EXPECT_EQ(c.db().scalar("SELECT count(*) FROM " + c.table("PARA") + " WHERE EXCHANGE IS NULL AND RPTSIZE IS NULL")
                  .toInt(),
              1);
}

// The trigger is put on COBILL to show that the group finds it by name, whatever table carries it.
// PostgreSQL needs the table's name to drop a trigger, so it has to be looked up first.
TEST(UpgradeServiceTax, ComtrnBrokIsDroppedWhereverItSits) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addNeighbourTables(c);
    // A trigger cannot be created without a function to call. This one just passes the row
    // through.
    c.db().exec("CREATE FUNCTION " + c.table("COMTRN_BROK_FN") +
                "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
    c.db().exec("CREATE TRIGGER COMTRN_BROK BEFORE INSERT ON " + c.table("COBILL") + " FOR EACH ROW EXECUTE FUNCTION " +
                c.table("COMTRN_BROK_FN") + "()");
    // Without this the check after the run would also succeed if the trigger had never been made.
    ASSERT_TRUE(TriggerExists(c.session(), "COMTRN_BROK"));
    schema::UpgradeRun run(c.session());
    runGroup(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
    EXPECT_FALSE(TriggerExists(c.session(), "COMTRN_BROK"));
    // The dropped name ends in TRN_BROK, so a loose match on the name would take this trigger away
    // too.
    EXPECT_TRUE(TriggerExists(c.session(), "TRN_BROK"));
}

TEST(UpgradeServiceTax, ASecondRunChangesNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    addNeighbourTables(c);
    // Active service tax settings and an administrator's menu row give the first run something to
    // seed. Otherwise the second run would have no seed to repeat.
    c.db().exec("UPDATE " + c.table("PARA") + " SET STAXTURN_ACTIVATE = 'Y', NSETAXCD = 'A', STAXPER = 10");
    c.db().exec("INSERT INTO " + c.table("MNUFILE") + " VALUES ('C01', '&Ledger', 'admin', '111')");
    schema::UpgradeRun first(c.session());
    runGroup(first);
    ASSERT_TRUE(first.errors().isEmpty()) << first.errors().join('\n').toStdString();

    // Joins the catalog objects with the rows of the seven tables the group seeds or repairs. Each
    // row is cast to one text, so a change in any column shows, and the rows are sorted because an
    // update may move them in storage.
    const auto snapshot = [&] {
        Lines all = schemaObjects(c);
        for (const char* t : {"STAXMST", "USERFILE", "MNUFILE", "PARA", "ACFIXES", "COCONTRACTS", "COBROKSLAB"})
            for (const QString& r : rowsOf(c, QString("SELECT t::text FROM %1 t ORDER BY 1").arg(c.table(t))))
                all << QString(t) + ": " + r;
        return all;
    };
    const Lines before = snapshot();
    schema::UpgradeRun second(c.session());
    runGroup(second);
    EXPECT_TRUE(second.errors().isEmpty()) << second.errors().join('\n').toStdString();
    // Equality covers the stored password hashes as well, so a guest password hashed anew by the
    // second run would fail here.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace tarvex
