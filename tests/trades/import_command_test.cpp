#include "import_fixture.h"
#include "support/admin_run.h"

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

}  // namespace
}  // namespace tarvex::test
