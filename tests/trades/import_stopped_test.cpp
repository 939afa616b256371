#include "import_fixture.h"
#include "support/stopped_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// tarvex-admin killed at the last statement of its import, once the staged rows are committed on their connection
// and the book's rows are written but not: nothing counts as imported, nothing stands in the book, and the next run
// books every trade once, where a staged row of the killed run read as imported would reject its trade for good.
TEST(ImportStopped, ARunKilledBeforeItsCommitLeavesNothingThatCountsAndTheRerunBooksEveryTrade) {
    TestCompany c;
    addDgcxCsvMasters(c);
    QTemporaryDir home;
    {
        QFile list(QDir(home.path()).filePath("DBLIST.DBL"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(("Test Commodities Ltd|" + c.dataSource() + "|" + c.owner() + "\r\n").toLatin1());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_HOME", home.path());
    {
        StoppedRun run(c.dataSource(), c.session().settings());
        run.stopAt(c.table("TRADEIMPORTRUN"), "UPDATE", "DONE");
        const QString why = run.killWhenHeld(
            QDir(QCoreApplication::applicationDirPath()).filePath("../tarvex-admin"),
            {"import-trades", c.owner(), "DGCX", "15-01-2010", "Csv File", tradeFixture("dgcx_15012010.csv"), "--user",
             "ADMIN"},
            environment);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    ASSERT_TRUE(tableExists(c, "DGCX15012010"));
    EXPECT_GT(rowCount(c, "DGCX15012010"), 0) << "the staged rows were committed";
    EXPECT_EQ(countedStagingRows(c, "DGCX15012010"), 0);
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);

    const trades::ImportResult again = runImport(c, request("DGCX", "15-01-2010", "Csv File", "dgcx_15012010.csv"));
    ASSERT_TRUE(again.completed) << again.message.toStdString();
    EXPECT_EQ(again.rejected, 0);
    EXPECT_EQ(countedStagingRows(c, "DGCX15012010"), rowCount(c, "DGCX15012010"));
    EXPECT_EQ(rowCount(c, "COTRNMAST"), 2 * again.staged);
}

}  // namespace
