#include "import_fixture.h"

#include "support/company_rows.h"
#include "trades/trade_utilities.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Numbers drawn afresh and the clock's stamps: an import run's and a trade's serial.
const RowsLeftOut kKept{{}, {"*.RUN_ID", "*.IMPORT_RUN", "*.TRN_SLNO", "*.STARTED", "*.CHNGDATE", "*.CHNGTIME"}};

trades::ImportRequest dgcxDay() { return request("DGCX", "15-01-2010", "Csv File", "dgcx_15012010.csv"); }

Outcome<trades::UtilityDone> deleteDay(TestCompany& c) {
    return trades::DeleteTransactions(c.session(), {"DGCX", "15-01-2010", ""},
                                      [](const QString&, const QString&) { return true; });
}

}  // namespace

// A day imported, deleted and imported again is the day imported once; deleted, the company is as before it but
// for the day's task row, whose import flag is cleared.
TEST(UndoRedoTrades, ADayImportedDeletedAndImportedAgainIsTheDayImportedOnce) {
    TestCompany c;
    c.session().LoginUserId = "ADMIN";
    addDgcxCsvMasters(c);
    const CompanyRows before = companyRows(c, kKept);
    ASSERT_TRUE(runImport(c, dgcxDay()).completed);
    const CompanyRows once = companyRows(c, kKept);
    const auto deleted = deleteDay(c);
    ASSERT_FALSE(deleted.refused()) << deleted.refusal().text.toStdString();
    EXPECT_EQ(rowChanges(before, companyRows(c, kKept)), "");
    const auto again = runImport(c, dgcxDay());
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(rowChanges(once, companyRows(c, kKept)), "");
}

// Mirrors generated a second time find nothing to mirror and write nothing.
TEST(UndoRedoTrades, ReverseSaudaTwiceIsReverseSaudaOnce) {
    TestCompany c;
    c.session().LoginUserId = "ADMIN";
    addDgcxCsvMasters(c);
    ASSERT_TRUE(runImport(c, dgcxDay()).completed);
    // The mirrors of two trades gone, as a file without them leaves the day.
    c.db().exec("DELETE FROM " + c.table("COTRNMAST") + " WHERE CLIENTCODE = 'CLR' AND TRADENO IN (1001, 1002)");
    const auto first = trades::GenerateReverseSauda(c.session(), "DGCX", "15-01-2010");
    ASSERT_FALSE(first.refused()) << first.refusal().text.toStdString();
    const CompanyRows once = companyRows(c, kKept);
    const auto second = trades::GenerateReverseSauda(c.session(), "DGCX", "15-01-2010");
    ASSERT_TRUE(second.refused());
    EXPECT_EQ(second.refusal().text.toStdString(), " No Trades Found For This Date");
    EXPECT_EQ(rowChanges(once, companyRows(c, kKept)), "");
}
