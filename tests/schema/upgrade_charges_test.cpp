#include "schema/upgrade.h"

#include "support/schema_layout.h"
#include "support/test_company.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

TEST(UpgradeCharges, NumbersTheRateRowsInStoredOrderAndWidensTheTaxFilesAccount) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    c.db().exec("CREATE TABLE " + c.table("TAXMASTER") + " (EXCHANGE varchar(6), TAXTYPE varchar(10))");
    c.db().exec("CREATE TABLE " + c.table("STTFILECO") + " (EXCHANGE varchar(6), CLIENTCODE varchar(6))");
    c.db().exec("INSERT INTO " + c.table("TAXMASTER") + " VALUES ('MCX', 'TAX1'), ('MCX', 'POSTAGE')");
    c.db().exec("INSERT INTO " + c.table("MARGINTABLE") + " (EXCHANGE) VALUES ('MCX')");
    schema::UpgradeRun run(c.session());
    schema::upgradeChargeTables(run);
    EXPECT_TRUE(run.errors().isEmpty()) << run.errors().join('\n').toStdString();
    EXPECT_EQ(test::typeOf(c, "TAXMASTER", "ROW_ID"), "bigint");
    EXPECT_EQ(test::typeOf(c, "MARGINTABLE", "ROW_ID"), "bigint");
    EXPECT_EQ(test::typeOf(c, "STTFILECO", "CLIENTCODE"), "character varying(10)");
    QStringList order;
    for (const Row& r : c.db().rows("SELECT TAXTYPE FROM " + c.table("TAXMASTER") + " ORDER BY ROW_ID"))
        order << r.text(0);
    EXPECT_EQ(order, QStringList({"TAX1", "POSTAGE"}));
    c.db().exec("INSERT INTO " + c.table("TAXMASTER") + " (EXCHANGE, TAXTYPE) VALUES ('MCX', 'STAMPDUTY')");
    EXPECT_EQ(c.db().scalarText("SELECT TAXTYPE FROM " + c.table("TAXMASTER") + " ORDER BY ROW_ID DESC LIMIT 1"),
              "STAMPDUTY");

    schema::UpgradeRun again(c.session());
    schema::upgradeChargeTables(again);
    EXPECT_EQ(again.changes(), 0);
}

}  // namespace
}  // namespace tarvex
