#include "schema/upgrade.h"
#include "support/test_company.h"

#include "platform/db.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// A slab log made by an older upgrade kept the workstation in 20 characters; the upgrade widens it to the slab
// table's 50, keeping the rows.
TEST(UpgradeBrokerageMasters, WidensTheSlabLogsWorkstationColumn) {
    test::TestCompany c;
    const QString log = c.table("COBROKSLAB_LOG");
    c.db().exec("ALTER TABLE " + log + " ALTER COLUMN MACHINEIP TYPE varchar(20)");
    c.db().exec("INSERT INTO " + log + " (STATUS, MACHINEIP) VALUES ('INSERT', '10.0.0.5')");
    schema::UpdateSchema(c.session());
    EXPECT_EQ(c.db().scalar("SELECT character_maximum_length FROM information_schema.columns WHERE table_schema ="
                            " lower($1::text) AND table_name = 'cobrokslab_log' AND column_name = 'machineip'",
                            {c.owner()})
                  .toInt(),
              50);
    EXPECT_EQ(c.db().scalarText("SELECT MACHINEIP FROM " + log), "10.0.0.5");
}

}  // namespace
}  // namespace tarvex
