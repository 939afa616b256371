/*
 * Checks the price tables' columns and the rule of one rate row a day, first in a ready company
 * and then by running the upgrade steps by hand over base tables. The second test puts a day with
 * two rates and a factor in place before the closing price step. It then reads back what that step
 * made of them, and runs the step again to prove that it can be repeated.
 */
#include "price_book.h"

#include "platform/db.h"
#include "schema/upgrade.h"
#include "support/schema_layout.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

TEST(PriceSchema, AnUpgradedCompanyHoldsThePriceTablesAsTheirWritersNeedThem) {
    TestCompany c;
    EXPECT_EQ(typeOf(c, "COTRNMAST", "MULTI1"), "numeric(15,7)");
    EXPECT_FALSE(typeOf(c, "CODAILYPRICE", "INSTRUMENT").isEmpty());
    for (const char* table : {"CODAILYPRICE1", "CODAILYPRICE2"}) {
        EXPECT_EQ(typeOf(c, table, "INSTRUMENT"), typeOf(c, "CODAILYPRICE", "INSTRUMENT")) << table;
        EXPECT_EQ(typeOf(c, table, "CLOSPRICE"), "numeric(12,5)") << table;
    }
    EXPECT_EQ(typeOf(c, "COSYMBOLCLOSPRICE", "CLOSPRICE"), "numeric(12,4)");
    c.db().exec("INSERT INTO " + c.table("CONVPRICE") + " (EURO, TRDATE) VALUES (1, DATE '2010-02-05')");
    // The rate differs (2 against 1) and the date is the same, so the date alone must be what
    // makes the second row a duplicate.
    EXPECT_THROW(c.db().exec("INSERT INTO " + c.table("CONVPRICE") + " (EURO, TRDATE) VALUES (2, DATE '2010-02-05')"),
                 DbError);
}

TEST(PriceSchema, TheUpgradeKeepsOneRateRowADayAndTheFactorsDecimals) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    schema::UpgradeRun run(c.session());
    schema::upgradeTradePriceSchemeBankTables(run);
    schema::upgradeWidthSweepsSpanTablesAuditLogs(run);
    // Two rates for 5 February can go in here because the rule of one row a day is not yet in
    // force; the closing price step must settle them itself.
    c.db().exec("INSERT INTO " + c.table("CONVPRICE") +
                " (EURO, TRDATE) VALUES (1, DATE '2010-02-05'), (2, DATE '2010-02-05'), (3, DATE '2010-02-06')");
    c.db().exec("INSERT INTO " + c.table("COTRNMAST") + " (SYMBOL, MULTI1) VALUES ('DINREUR', 90)");
    // Errors recorded by the two earlier steps are not this test's concern: the count taken here
    // is the mark against which the closing price step is judged.
    const auto othersErrors = run.errors().size();
    schema::upgradeClosingPriceTables(run);
    EXPECT_EQ(run.errors().size(), othersErrors) << run.errors().join('\n').toStdString();
    EXPECT_FALSE(typeOf(c, "CODAILYPRICE1", "INSTRUMENT").isEmpty());
    // Of the rates 1 and 2 for 5 February, the row inserted last stays.
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(TRDATE || '=' || EURO, ',' ORDER BY TRDATE) FROM " +
                                c.table("CONVPRICE")),
              "2010-02-05=2,2010-02-06=3");
    EXPECT_EQ(c.db().scalarText("SELECT MULTI1 FROM " + c.table("COTRNMAST")), "90.0000000");
    c.db().exec("UPDATE " + c.table("COTRNMAST") + " SET MULTI1 = 89.6");
    EXPECT_EQ(c.db().scalarText("SELECT MULTI1 FROM " + c.table("COTRNMAST")), "89.6000000");

    const int changes = run.changes();
    schema::upgradeClosingPriceTables(run);
    EXPECT_EQ(run.changes(), changes);  // a second run finds nothing to do
    EXPECT_EQ(run.errors().size(), othersErrors);
}

}  // namespace
}  // namespace tarvex
