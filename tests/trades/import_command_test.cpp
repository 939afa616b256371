#include "import_fixture.h"

#include "common/data_lock.h"
#include "platform/session.h"
#include "support/admin_run.h"
#include "support/company_rows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex::test {
namespace {

// The import window refuses a clearing code (the account of the mirror rows) or a pro code that no account holds
// before it runs; the command ran, and booked the file's mirror rows on an account that is not there.
TEST(ImportCommand, AClearingOrProCodeNoAccountHoldsIsRefusedAndNothingIsBooked) {
    TestCompany c;
    addDgcxCsvMasters(c);
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, c));
    const QStringList import = {"import-trades", c.owner(), "DGCX", "15-01-2010", "Csv File",
                                tradeFixture("dgcx_15012010.csv")};
    const struct {
        QStringList options;
        QString said;
    } cases[] = {
        {{"--exchange-code", "NOSUCH"},
         "Invalid Client Code! The exchange code \"NOSUCH\" (--exchange-code) is no account; nothing was imported."},
        {{"--exchange-code", ""},
         "Invalid Client Code! The exchange code \"\" (--exchange-code) is no account; nothing was imported."},
        {{"--pro", "NOSUCH"},
         "Invalid Client Code! The pro code \"NOSUCH\" (--pro) is no account; nothing was imported."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.options.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), import + k.options);
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(k.said)) << run.err.toStdString();
        EXPECT_EQ(rowCount(c, "COTRNMAST"), 0);
    }
    // The exchange's own clearing and pro codes, and no pro code at all, are accounts or none.
    for (const QStringList& options : {QStringList{}, QStringList{"--pro", ""}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const AdminRun run = runAdmin(home.path(), import + options);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    }
    EXPECT_GT(rowCount(c, "COTRNMAST"), 0);
}

// A day the window's bill posting holds alone: the command's writers of that day refuse it and name the posting, as
// the windows' own writers do, and write nothing under it; once the posting has let go the import books the file.
TEST(ImportCommand, ADayTheWindowsPostingHoldsIsRefusedAndNothingIsWrittenUnderIt) {
    TestCompany c;
    addDgcxCsvMasters(c);
    // The fixture's day in the books' year, so that the posting's own checks pass up to its day.
    c.db().exec("UPDATE " + c.table("PARA") + " SET FINYRFROM = DATE '2009-04-01', FINYRTO = DATE '2010-03-31'");
    QTemporaryDir home;
    ASSERT_TRUE(listCompany(home, c));
    const QStringList commands[] = {
        {"import-trades", c.owner(), "DGCX", "15-01-2010", "Csv File", tradeFixture("dgcx_15012010.csv")},
        {"post-bills", c.owner(), "DGCX", "15-01-2010", "DLYMTM"},
        {"post-bills", c.owner(), "DGCX", "15-01-2010", "DLYMTM", "--delete-only"},
        {"contract-notes", c.owner(), "DGCX", "15-01-2010", "15-01-2010", "--post-charges"},
    };
    const CompanyRows before = companyRows(c);
    {
        c.session().LoginUserId = "CLERK";
        const DayLock posting(c.session(), DayUse::Posting, "DGCX", QDate(2010, 1, 15), QDate(2010, 1, 15),
                              "Bill Posting DLYMTM");
        ASSERT_TRUE(posting.held());
        for (const QStringList& command : commands) {
            SCOPED_TRACE(command.join(' ').toStdString());
            const AdminRun run = runAdmin(home.path(), command);
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
            EXPECT_TRUE(
                run.err.contains("Another run is using this day: Bill Posting DLYMTM of DGCX 15-01-2010 by CLERK"))
                << run.err.toStdString();
        }
    }
    EXPECT_EQ(rowChanges(before, companyRows(c)), "");
    EXPECT_EQ(runAdmin(home.path(), commands[0]).exitCode, 0);
    EXPECT_GT(rowCount(c, "COTRNMAST"), 0);
}

}  // namespace
}  // namespace tarvex::test
