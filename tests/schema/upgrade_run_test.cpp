#include "schema/catalog_snapshot.h"
#include "schema/upgrade.h"
#include "support/test_company.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::TestCompany;

// The tables a run names before it creates them itself, and the two no run creates.
const QSet<QString> kMadeLaterInTheRun{"expmaster",   "partymst_pending",  "partymst_log", "partymst_fixes_pending",
                                       "partymst_fixes_log", "taxmaster", "parameters"};
const QSet<QString> kNeverMadeByTheUpgrade{"fobranchfile", "symbolmargin"};

// The table a "does not exist" error names; empty for any other error.
QString missingTableOf(const QString& message) {
    static const QRegularExpression re("relation \"[a-z0-9_]+\\.([a-z0-9_$]+)\" does not exist At Line-> \\d+$");
    const auto m = re.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList runOnce(TestCompany& c) {
    c.ui().clear();
    schema::UpdateSchema(c.session());
    return c.ui().texts();
}

TEST(UpgradeRun, TwoRunsCompleteANewSchemaAndAThirdChangesNothing) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);

    const QStringList first = runOnce(c);
    EXPECT_FALSE(first.isEmpty());
    for (const QString& m : first) {
        const QString table = missingTableOf(m);
        EXPECT_TRUE(kMadeLaterInTheRun.contains(table) || kNeverMadeByTheUpgrade.contains(table)) << m.toStdString();
    }

    const QStringList second = runOnce(c);
    const QStringList afterSecond = schema::catalogSnapshot(c.db(), c.owner());
    const QStringList third = runOnce(c);
    EXPECT_EQ(schema::catalogSnapshot(c.db(), c.owner()), afterSecond);
    for (const QStringList& later : {second, third}) {
        ASSERT_EQ(later.size(), 2) << later.join("\n").toStdString();
        for (const QString& m : later) EXPECT_TRUE(kNeverMadeByTheUpgrade.contains(missingTableOf(m))) << m.toStdString();
    }

    // A few of the tables and columns only the upgrade makes.
    for (const char* table : {"SCHEMEMST", "DAYTASK", "MNUFILE", "STAXMST", "PARAMETERS", "EXPMASTER", "TAXMASTER",
                              "PARTYMST_PENDING", "REPORTMSG", "STATEMST", "COBRANCHFILE_CLIENT", "LOGO"})
        EXPECT_TRUE(c.db().firstRow("SELECT 1 FROM information_schema.tables WHERE table_schema = $1::text AND "
                                    "table_name = lower($2::text)",
                                    {c.owner().toLower(), QString(table)}))
            << table;
}

TEST(UpgradeRun, ATableHeldByAnotherUserIsReportedNotWaitedOn) {
    TestCompany c;
    Db other = c.openSecondConnection("other-workstation");
    other.begin();
    other.exec("INSERT INTO " + c.table("PARTYTRN") + " (PARTY_CD, WDATE, DEBIT) VALUES ('C1', DATE '2024-05-02', 10)");
    const QStringList messages = runOnce(c);
    other.rollback();
    other.close();
    bool reported = false;
    for (const QString& m : messages) reported = reported || m.contains("lock timeout");
    EXPECT_TRUE(reported) << messages.join("\n").toStdString();
}

// A company made before the slabs had a row identity gets one, the rows there numbered in their stored order.
TEST(UpgradeRun, GivesTheSlabsOfAnOlderCompanyTheirRowIdentity) {
    TestCompany c(TestCompany::Layout::BaseTablesOnly);
    const QString slabs = c.table("COBROKSLAB");
    c.db().exec("ALTER TABLE " + slabs + " DROP COLUMN ROW_ID");
    c.db().exec("INSERT INTO " + slabs + " (SLB_CLIENTCD, BROKTYPE) VALUES ('FIRST', 'Value'), ('SECOND', 'Unit')");
    runOnce(c);
    EXPECT_EQ(c.db().scalarText("SELECT string_agg(SLB_CLIENTCD || ' ' || ROW_ID, ', ' ORDER BY ROW_ID) FROM " + slabs),
              "FIRST 1, SECOND 2");
    c.db().exec("INSERT INTO " + slabs + " (SLB_CLIENTCD) VALUES ('THIRD')");
    EXPECT_EQ(c.db().scalarText("SELECT ROW_ID FROM " + slabs + " WHERE SLB_CLIENTCD = 'THIRD'"), "3");
}

}  // namespace
}  // namespace tarvex
