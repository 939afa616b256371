#include "app/db_list_window.h"
#include "platform/session.h"
#include "app/startup.h"
#include "platform/program_folder.h"
#include "support/test_company.h"
#include "support/quiet_view.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

const QString kWithPassword = "host=/var/run/postgresql dbname=books password=secret";

// The company list shows the line with its password masked, and connecting uses the line as written.
TEST(CompanyListWindow, ShowsADataSourceWithItsPasswordMasked) {
    QFile list(programFile("DBLIST.DBL"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(("Alpha Ltd|" + kWithPassword + "|ALPHA\r\n").toLatin1());
    list.close();
    test::ScriptedUi ui;
    QTemporaryDir dir;
    Session s(ui, ProtectedSettings(dir.filePath("settings.conf")));
    test::QuietView view;
    DbList window(s, view);
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(window.grid()->item(0, 3)->text(), "host=/var/run/postgresql dbname=books password=*****");
    EXPECT_EQ(window.rowAt(0).dataSource, kWithPassword);
}

// Signing in through such a line is refused with one message, before any account is tried or moved past.
TEST(LoginCode, ADataSourceHoldingAPasswordIsRefused) {
    test::ScriptedUi ui;
    QTemporaryDir dir;
    Session s(ui, ProtectedSettings(dir.filePath("settings.conf")));
    test::QuietView view;
    int attempt = 1;
    EXPECT_EQ(LoginCode(s, view, {"Alpha Ltd", kWithPassword, "ALPHA"}, attempt), StartupOutcome::Failed);
    EXPECT_EQ(attempt, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("password")) << ui.messages[0].text.toStdString();
    EXPECT_FALSE(ui.messages[0].text.contains("secret"));
}

}  // namespace
}  // namespace tarvex
