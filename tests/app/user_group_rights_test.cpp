/*
 * Clicks each of the user window's two group buttons and checks that the rights window it opens
 * stores its row in that button's own table, under the login name typed before. The handler given
 * to onModal acts for the person at the dialog, so it is set before the click.
 */
#include "app/create_user_window.h"
#include "app/register.h"
#include "masters/account_groups_window.h"
#include "support/test_company.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The user window's two group buttons open the rights windows, which work on the id typed in "Login Name".
TEST(UserGroupRights, TheUserWindowsButtonsOpenTheRightsWindowsForTheTypedLoginName) {
    test::TestCompany company;
    Session& s = company.session();
    s.LoginUserId = "ADMIN";
    s.LoginUserGrade = "00";
    registerAllWindows();
    FrmCreateUser window(s);
    window.TxtLogonName->setText("clerk");

    for (const auto& [button, name, table] : {std::tuple{"Command5", "GroupHelpNew", "VOUUSERFILE"},
                                              std::tuple{"Command6", "GroupHelp_Opbal", "OPBALUSERFILE"}}) {
        SCOPED_TRACE(name);
        company.ui().onModal(name, [](QDialog& d) {
            auto& rights = static_cast<GroupRightsWindow&>(d);
            rights.setTicked(0, true);  // "Capital"
            rights.Save();
            return d.result();
        });
        auto* b = window.findChild<QPushButton*>(button);
        ASSERT_TRUE(b && b->isEnabled());
        b->click();
        EXPECT_EQ(company.ui().modalsShown.last(), name);
        // The typed clerk comes back as CLERK, and the tick in row 0 gives group code 1 with its
        // name, hence CLERK|1|Capital.
        EXPECT_EQ(company.db().scalarText("SELECT concat(USERID, '|', GROUPCODE, '|', GROUPDES) FROM " +
                                          company.table(table)),
                  "CLERK|1|Capital");
    }
}

}  // namespace
}  // namespace tarvex
